// WEL:NOM602REQP, "Informe de Equipos": the reference listing over EQP in the order and with the
// filter the window built, a group per break value of the classification with its count, and the
// running count at the foot of every page. Started by the window, it runs with the selection the
// window handed it when "Informe" was pressed; started by the host, with the globals as they are.
#include "rt/text.h"
#include "vord55/globals.h"
#include "vord55/tables_reference.h"
#include "zelk/equipment.h"
#include "zelk/reference_listing.h"

namespace zelk {
namespace {

// What a window hands the report it starts, taken by the report on its own thread.
thread_local std::optional<EquipmentSelection> t_handed_over;

EquipmentSelection take_selection() {
  if (!t_handed_over) return EquipmentSelection::from_globals();
  EquipmentSelection s = std::move(*t_handed_over);
  t_handed_over.reset();
  return s;
}

const ListingMember NOM602REQP_member{
    .procedure = "WEL:NOM602REQP",
    .primary = "EQP",
};

class NOM602REQP final : public ReferenceListing {
 public:
  explicit NOM602REQP(EquipmentSelection selection)
      : ReferenceListing(NOM602REQP_member), selection_(std::move(selection)) {
    GLO_CLASIF_INF_ = selection_.classification;
    GLO_DESDE_ = selection_.desde;
    GLO_HASTA_ = selection_.hasta;
    GLO_DISPONIBLE_ = selection_.disponible;
  }

 protected:
  void BindLocals(rt::Bindings& vars) override {
    vars.bind_value("LO:STRING100", LO_STRING100);
    vars.bind_value("LOC:ROMPTO", LOC_ROMPTO);
    vars.bind_value("LOC:NRO", LOC_NRO);
    vars.bind_value("LOC:NRO_GRUPO", LOC_NRO_GRUPO);
  }

  // The range ends are the selection's: the window may change the globals while the report runs.
  void BindFilterNames(rt::Bindings& names) override {
    names.bind_value("glo:disponible", GLO_DISPONIBLE_);
    names.bind_value("glo:clasif_inf", GLO_CLASIF_INF_);
    names.bind_value("glo:desde", GLO_DESDE_);
    names.bind_value("glo:hasta", GLO_HASTA_);
    names.bind_value("lo:string100", LO_STRING100);
    names.bind_value("loc:rompto", LOC_ROMPTO);
    names.bind("GLO:CAMRPMTO", &vord55::GLO_CAMRPMTO);
    names.bind("GLO:RPMTO", &vord55::GLO_RPMTO);
    names.bind("GLO:DESCPMTO", &vord55::GLO_DESCPMTO);
    names.bind_value("loc:nro", LOC_NRO);
    names.bind_value("loc:filter", LOC_FILTER);
  }

  void SetUp() override { LO_STRING100 = "Clasificado por " + rt::clip(selection_.classification); }

  bool BuildFilter(std::string& filter, std::string& order) override {
    filter = selection_.filter;
    order = selection_.order;
    return true;
  }

  void PrintRecord() override {
    using vord55::EQP;
    ShowProgress(EQP.CODEQUIPO.clip() + " " + EQP.DESCRIPCION.clip());
    set_equipment_group_text(selection_.classification);
    LOC_ROMPTO = vord55::GLO_CAMRPMTO.get().clip() + " " + vord55::GLO_RPMTO.get().clip() + " " +
                 vord55::GLO_DESCPMTO.get().clip();
    if (!PrintDetail()) return;
    // The running count over the report, this item included.
    Line()
        .number("@n015", LOC_NRO)
        .text(EQP.EMPLEADO.view())
        .text(EQP.NRO_ACTIVO.view())
        .text(EQP.ESTADO.view())
        .text(EQP.NRO_INV.view())
        .text(EQP.SEXO.view())
        .text(EQP.CODEQUIPO.view())
        .text(EQP.DESCRIPCION.view())
        .number("@n015.2", EQP.COSTO)
        .text(EQP.NOM_TEC.view());
    AddLine();
  }

 private:
  EquipmentSelection selection_;
  rt::CString<21> GLO_CLASIF_INF_, GLO_DESDE_, GLO_HASTA_;
  rt::CString<2> GLO_DISPONIBLE_;
  rt::String<40> LO_STRING100;
  rt::CString<61> LOC_ROMPTO;
  rt::LONG LOC_NRO = 0;        // items printed so far in the run (page footer, LineFile)
  rt::LONG LOC_NRO_GRUPO = 0;  // items of the current group (group footer)
  rt::CString<256> LOC_FILTER;
};

const ProcedureRegistration registration{"WEL:NOM602REQP",
                                         [](std::string_view) { NOM602REQP(take_selection()).Run(); }};

}  // namespace

CallResult start_equipment_report(const EquipmentSelection& selection) {
  return start_procedure("WEL:NOM602REQP", {}, [selection] { t_handed_over = selection; });
}

}  // namespace zelk
