// The accounting definitions by account: WEL:RPTCCUCONT (detailed) and WEL:RPTCCUCONTR
// (summary). One group per account of CCU, its attributes in the group header, one line per
// concept of the range booked on it. The walk goes by account, then concept, so that each account
// is one group. A concept the user may not see is left out; the LineFile opens with its headings
// at the first row of the range.
#include "account_destinations.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/reference_listing.h"

namespace zelk {
namespace {

using namespace vord55;

class AccountListing final : public ReferenceListing {
 public:
  AccountListing(const ListingMember& member, bool detailed) : ReferenceListing(member), detailed_(detailed) {}

 private:
  const bool detailed_;
  String<30> LOC_DESTINO;
  CString<20> LOC_APLICA;
  bool heading_written_ = false;

  void BindLocals(rt::Bindings& vars) override {
    vars.bind_value("LOC:DESTINO", LOC_DESTINO);
    vars.bind_value("LOC:APLICA", LOC_APLICA);
  }
  // Bound as the window's names; no filter uses them.
  void BindFilterNames(rt::Bindings& names) override {
    names.bind("glo:cpt_d", &GLO_CPT_D);
    names.bind("glo:cpt_h", &GLO_CPT_H);
  }
  rt::data::Status OpenFiles() override {
    if (rt::data::Status st = ReferenceListing::OpenFiles(); !st) return st;
    return Access_PUCR.UseFile();
  }
  bool BuildFilter(std::string& filter, std::string& order) override {
    filter = " ";
    order = "CCU:CUENTA,CCU:CONCEPTO";
    return true;
  }

  static std::string application_text(std::string_view kind) {
    const std::string k = rt::clip(kind);
    if (k == "1") return "No";
    if (k == "2") return "Cta X Pagar";
    if (k == "3") return "Cta X Cobrar";
    if (k == "4") return "Bancos";
    return {};
  }

  void PrintRecord() override {
    const std::string code = CCU.CONCEPTO.clip();
    if (code < GLO_CPT_D.get().clip() || code > GLO_CPT_H.get().clip()) return;
    if (!heading_written_) {
      WriteHeading();
      heading_written_ = true;
    }
    Access_CPT.clear();
    CPT.CONCEPTO = CCU.CONCEPTO.view();
    if (!Access_CPT.Fetch(CPT_CPTLLAVE)) Access_CPT.clear();
    Access_PUC.clear();
    PUC.CUENTA = CCU.CUENTA.view();
    if (!Access_PUC.Fetch(PUC_PUCLLAVE)) Access_PUC.clear();
    LOC_DESTINO = LoadAccountDestinations(CCU.CUENTA.view(), kDestinationCut);
    if (detailed_) LOC_APLICA = application_text(CCU.IND_APLICA.view());
    if (!PrintDetail()) return;
    ASC4().record().clear();
    if (!WritesLineFile()) return;
    LineBuilder line = Line();
    line.text(CCU.CUENTA.view())
        .text(PUC.NOMCUENTA.view())
        .text(CCU.TIPO.view())
        .text(CCU.IND_TERCERO.view())
        .text(CCU.NIT.view())
        .text(CCU.COMPROBANTE.view())
        .text(CCU.TP_FTE.view())
        .text(CCU.IDF_PRV.view());
    if (detailed_) line.text(CCU.TIPOCTAAMA.view());
    line.text(LOC_DESTINO.view()).text(CCU.CONCEPTO.view()).text(CPT.DESCRIPCION.view());
    if (detailed_) line.text(CCU.ESTRUCTURA.view()).text(CCU.IND_CCO.view()).text(CCU.CCOSTO.view());
    AddLine();
  }

  void WriteHeading() {
    ASC4().record().clear();
    if (!WritesLineFile()) return;
    LineBuilder line = Line();
    for (const char* h : {"CUENTA", "Descripcion", "TIPO", "IndTercero", "NIT", "Comprobante", "FUENTE",
                          "Contabiliza por"})
      line.heading(h);
    if (detailed_) line.heading("Autoliquidacion");
    line.heading("Destino").heading("CONCEPTO").heading("Descripcion");
    if (detailed_) line.heading("Estructura").heading("Tipo").heading("Default");
    AddLine();
  }
};

ListingMember account_member(std::string_view procedure) {
  return {
      .procedure = procedure,
      .primary = "CCU",
      .open_related = true,
      .progress_field = "CCU:CONCEPTO",
      .visibility_slot = 3,
      .visibility_field = "CCU:CONCEPTO",
  };
}

const ListingMember RPTCCUCONT = account_member("WEL:RPTCCUCONT");
const ListingMember RPTCCUCONTR = account_member("WEL:RPTCCUCONTR");

const ProcedureRegistration detailed{"WEL:RPTCCUCONT",
                                     [](std::string_view) { AccountListing(RPTCCUCONT, true).Run(); }};
const ProcedureRegistration summary{"WEL:RPTCCUCONTR",
                                    [](std::string_view) { AccountListing(RPTCCUCONTR, false).Run(); }};

}  // namespace
}  // namespace zelk
