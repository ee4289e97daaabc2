// The accounting definitions by concept: WEL:RPTCPTCONT (detailed) and WEL:RPTCPTCONTR (summary),
// one procedure of two shapes. For each concept of the range: its line, the accounts it is booked
// on with their destinations and, in the detailed report, under each account its substitution
// parameters, then its cost-centre accounts. Each account is checked by its own cost centre; a
// hidden one leaves no trace. The LineFile puts every kind of line in its own block of columns.
#include <stdexcept>
#include <vector>

#include "account_destinations.h"
#include "pasko/pasko.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/reference_listing.h"
#include "zelk/report_summary.h"

namespace zelk {
namespace {

using namespace vord55;
using Names = std::vector<std::string_view>;

// What makes the two reports differ besides their layouts.
struct ConceptAccountingShape {
  bool detailed = false;          // parameters, cost centres and the grid export
  // One heading per column: the concept fields, the account fields and one for the destination,
  // plus the 13 parameter and 8 cost-centre fields when detailed. That makes 8 + 15 + 1 + 13 + 8 =
  // 45 headings in kDetailed and 3 + 11 + 1 = 15 in kSummary.
  Names headings;                 // the LineFile's heading line
  Names concept_fields;           // the concept line
  Names account_fields;           // the account line, before its destination text
};

// The order follows the headings from "Cns" to "NitAlterno", and the length sets where the
// cost-centre block starts. A field added here needs its heading in the same place.
const Names kParameterFields = {"CPS:CNSCPS", "CPS:PRIORIDAD",      "CPS:P_INI",  "CPS:LONGITUD", "CPS:VARIABLE_",
                                "CPS:AGRUPACION", "CPS:DATO", "CPS:INDRESTRICCION", "CPS:INDICE", "CPS:CODIGO",
                                "CPS:COMPARA", "CPS:CONCATENA", "CPS:NIT_ALTERNO"};
const Names kCostCentreFields = {"CCC:CCOSTO",      "CCO:DESCRIPCION", "CCC:COD_CONTABLE", "CCC:CUENTA_CR",
                                 "CCC:CUENTA_DB_FP", "CCC:CUENTA_CR_FP", "CCC:CUENTA_DB_SI", "CCC:CUENTA_CR_SI"};
// The export row: the concept and the account, then one substitution parameter.
const Names kExportAccountCells = {"CPT:CONCEPTO", "CPT:DESCRIPCION", "CPT:TIPO",         "CPT:PRIORIDAD",
                                   "CPT:POL_PERIOD", "CPT:POL_DEF",   "CCU:TIPOCTAAMA",   "CCU:CUENTA",
                                   "CCU:TIPO",     "CCU:IND_TERCERO", "CCU:NIT",          "CCU:COD_FISCAL",
                                   "CCU:COMPROBANTE", "CCU:TP_FTE",   "CCU:CUENTA_DIF",   "CCU:IDF_PRV",
                                   "CCU:ESTRUCTURA"};
// The first nine of kParameterFields; the last four go to the LineFile but not to the export.
const Names kExportParameterCells = {"CPS:CNSCPS", "CPS:PRIORIDAD", "CPS:P_INI",          "CPS:LONGITUD", "CPS:VARIABLE_",
                                     "CPS:AGRUPACION", "CPS:DATO",  "CPS:INDRESTRICCION", "CPS:INDICE"};

// The base class walks CPT and calls PrintRecord for each concept; this class then reads CCU, CPS
// under each account, and CCC by statements of its own. Fields are fetched by name from the
// current record buffers, so each line must be written before its table steps to the next row, and
// an inner read must leave the outer buffers alone. A Print that returns false ends the work on
// that concept at once.
class ConceptAccounting final : public ReferenceListing {
 public:
  ConceptAccounting(const ListingMember& member, const ConceptAccountingShape& shape)
      : ReferenceListing(member), shape_(shape) {
    // A field name the registry does not know throws here, before anything is opened or printed.
    // The export and parameter names are checked for the summary too, although it never writes
    // them.
    for (const Names* names : {&shape.concept_fields, &shape.account_fields, &kParameterFields, &kCostCentreFields,
                               &kExportAccountCells, &kExportParameterCells})
      for (std::string_view n : *names)
        if (!rt::Registry::global().find(n))
          throw std::invalid_argument("el informe nombra el campo desconocido " + std::string(n));
  }

 private:
  // Held by reference, so the shape must outlive the report; kDetailed and kSummary last as long
  // as the program.
  const ConceptAccountingShape& shape_;
  bool heading_written_ = false;

  // The concept band is lower than the account band whose height the page list names.
  std::string_view PageListDetail() const override { return "?DETAIL3"; }
  void BindFilterNames(rt::Bindings& names) override {
    names.bind("glo:cpt_d", &GLO_CPT_D);
    names.bind("glo:cpt_h", &GLO_CPT_H);
  }
  rt::data::Status OpenFiles() override {
    if (rt::data::Status st = ReferenceListing::OpenFiles(); !st) return st;
    // Must come before Open, which acts on this setting.
    Relate_CCC.SetOpenRelated();
    if (rt::data::Status st = Relate_CCC.Open(); !st) return st;
    for (rt::data::FileManager* f : {&Access_CCU, &Access_CPS, &Access_CCO, &Access_PUC, &Access_PUCR})
      if (rt::data::Status st = f->UseFile(); !st) return st;
    return {};
  }
  void CloseFiles() override {
    // Undoes what this class opened through the relation before the base closes its own files, the
    // reverse of the opening order.
    Relate_CCC.Close();
    ReferenceListing::CloseFiles();
  }
  // The concept range, both ends included.
  bool BuildFilter(std::string& filter, std::string&) override {
    // The two glo: names are resolved through BindFilterNames, so a name changed here must be
    // changed there as well.
    filter = "CPT:CONCEPTO >= glo:cpt_d AND CPT:CONCEPTO <= glo:cpt_h";
    return true;
  }

  // Export rows are added only by PrintSubstitutionParameters, which runs only in the detailed
  // report.
  bool HasExport() const override { return shape_.detailed; }
  void FillExportColumns() override {
    // The 26 columns match the export cells by position: 17 from kExportAccountCells, then 9 from
    // kExportParameterCells. Moving a column means moving its cell.
    static const std::vector<ExportColumn> columns = {
        {"CONCEPTO DE PAGO/DEDUCCIóN", "@s4"},
        {"DESCRIPCION", "@s60"},
        {"TIPO", "@s1"},
        {"PRIORIDAD LIQUIDACION PERIODICA", "@n-13"},
        {"POLíTICA DE CáLCULO PERIODICA", "@s5"},
        {"POLíTICA PARA LIQUIDACIóN DEFINITIVA", "@s5"},
        {"TIPOCTAAMA", "@s20"},
        {"CUENTA", "@s30"},
        {"TIPO", "@s1"},
        {"IND_TERCERO", "@s1"},
        {"NIT", "@s15"},
        {"COD_FISCAL", "@s30"},
        {"COMPROBANTE", "@s20"},
        {"TP_FTE", "@s1"},
        {"CUENTA_DIF", "@s30"},
        {"IDF_PRV", "@s1"},
        {"ESTRUCTURA", "@s20"},
        {"CNSCPS", "@n14"},
        {"PRIORIDAD", "@n2"},
        {"P_INI", "@n2"},
        {"LONGITUD", "@n2"},
        {"VARIABLE_", "@s2"},
        {"AGRUPACION", "@s20"},
        {"DATO", "@s20"},
        {"INDRESTRICCION", "@s10"},
        {"INDICE", "@s20"}};
    Export().FillExportColumns(columns, "Report the CPT");
  }

  // One LineFile line: `before` empty columns, the named fields, then `last` when given.
  void WriteBlock(std::size_t before, const Names& fields, const std::string* last = nullptr) {
    ASC4().record().clear();
    if (!WritesLineFile()) return;
    LineBuilder line = Line();
    // Empty cells push the block to the right, under its own headings, so concept, account,
    // parameter and cost-centre lines never share a column.
    for (std::size_t i = 0; i < before; ++i) line.text("");
    for (std::string_view f : fields) line.text(field_text(f));
    if (last) line.text(*last);
    AddLine();
  }
  std::size_t AccountColumn() const { return shape_.concept_fields.size(); }
  // The extra 1 is the destination text, which ends the account block without being in
  // account_fields. In the detailed layout accounts start after 8 columns, parameters after 8 + 15
  // + 1 = 24 and cost centres after 24 + 13 = 37.
  std::size_t ParameterColumn() const { return AccountColumn() + shape_.account_fields.size() + 1; }
  std::size_t CostCentreColumn() const { return ParameterColumn() + kParameterFields.size(); }

  void AddAccountExportRow(bool with_parameter) {
    ExportQueues::Row row;
    for (std::string_view c : kExportAccountCells) row.text(field_text(c));
    // Without a parameter the row ends after its 17 account cells.
    if (with_parameter)
      for (std::string_view c : kExportParameterCells) row.text(field_text(c));
    Export().AddExportRow(row);
  }

  void PrintRecord() override {
    if (Print("?DETAIL1")) PrintConceptDefinition();
  }

  void PrintConceptDefinition() {
    if (!heading_written_) {
      ASC4().record().clear();
      if (WritesLineFile()) {
        LineBuilder line = Line();
        for (std::string_view h : shape_.headings) line.heading(h);
        AddLine();
      }
      // Set even when no LineFile is written, so the heading is tried once per run, at the first
      // concept printed.
      heading_written_ = true;
    }
    WriteBlock(0, shape_.concept_fields);
    // Accounts come before cost centres, and a stopped run skips the latter.
    if (!PrintConceptAccounts()) return;
    if (shape_.detailed) PrintCostCentreAccounts();
  }

  // False when the run stopped.
  bool PrintConceptAccounts() {
    const std::string statement = "SELECT * FROM CCU  WHERE  CCU.CONCEPTO = " + pasko::FNSQLFMT(CPT.CONCEPTO.view()) +
                                  " ORDER BY CCU.TP_FTE,CCU.CUENTA";
    // A refused statement does not end the report by itself: unless the run was stopped, the
    // concept counts as having no accounts and its cost centres still follow.
    if (!RunSql(Access_CCU, statement, {RefusalText::Table, false, "CCU"})) return !Stopped();
    bool heading = false;
    while (Access_CCU.next() == rt::data::Step::Row) {
      // Tested before the heading band, so a concept whose accounts are all hidden prints no
      // account heading either.
      if (!code_visible(19, CCU.CCOSTO.view())) continue;
      if (!heading && !Print("?DETAIL2")) return false;
      heading = true;
      if (!Print("?DETAIL3")) return false;
      // Reads PUCR only, so the CCU row stays current for the account line below and for the
      // parameters after it.
      const std::string destino = LoadAccountDestinations(CCU.CUENTA.view(), kDestinationWhole);
      WriteBlock(AccountColumn(), shape_.account_fields, &destino);
      if (shape_.detailed && !PrintSubstitutionParameters()) return false;
    }
    return !Stopped();
  }

  // The account's parameters, each with the account's export row; an account without any has
  // one export row with the parameter columns blank.
  bool PrintSubstitutionParameters() {
    // Keyed by the current CCU row, so this must run inside the account loop.
    const std::string statement = "SELECT * FROM CPS  WHERE  CPS.CONCEPTO = " + pasko::FNSQLFMT(CCU.CONCEPTO.view()) +
                                  " AND " + " CPS.CUENTA   = " + pasko::FNSQLFMT(CCU.CUENTA.view()) +
                                  " ORDER BY CPS.CNSCPS";
    // Serves twice: it prints the heading band once, before the first parameter, and tells
    // afterwards whether the account still needs its single export row.
    bool any = false;
    if (RunSql(Access_CPS, statement, {RefusalText::Table, false, "CPS"})) {
      while (Access_CPS.next() == rt::data::Step::Row) {
        if (!any && !Print("?DETAIL4")) return false;
        any = true;
        if (!Print("?DETAIL5")) return false;
        WriteBlock(ParameterColumn(), kParameterFields);
        AddAccountExportRow(true);
      }
    }
    // Also reached when the CPS statement was refused, so the account still appears in the export.
    if (!any) AddAccountExportRow(false);
    return !Stopped();
  }

  // Returns nothing because it is the last step of a concept: on a refusal or a failed Print there
  // is nothing left to skip.
  void PrintCostCentreAccounts() {
    const std::string statement = "SELECT * FROM CCC  WHERE  CCC.CONCEPTO = " + pasko::FNSQLFMT(CPT.CONCEPTO.view()) +
                                  " ORDER BY CCC.CCOSTO,CCC.GRUPO";
    if (!RunSql(Access_CCC, statement, {RefusalText::Table, false, "CCC"})) return;
    bool heading = false;
    while (Access_CCC.next() == rt::data::Step::Row) {
      if (!heading && !Print("?DETAIL6")) return;
      heading = true;
      // The buffer is emptied before the key is set and again when the fetch fails, so a cost
      // centre missing from CCO prints a blank description instead of the previous row's. Its code
      // still shows, since the line takes it from CCC.
      Access_CCO.clear();
      CCO.CCOSTO = CCC.CCOSTO.view();
      if (!Access_CCO.Fetch(CCO_CCOLLAVE)) Access_CCO.clear();
      if (!Print("?DETAIL7")) return;
      WriteBlock(CostCentreColumn(), kCostCentreFields);
    }
  }
};

// Both reports share the table, key and visibility check and differ only in procedure name, so a
// change here affects the two.
ListingMember concept_member(std::string_view procedure) {
  return {
      .procedure = procedure,
      .primary = "CPT",
      .sort_key = "CPTLLAVE",
      .step_field = "CPT:CONCEPTO",
      .progress_field = "CPT:CONCEPTO",
      .visibility_slot = 3,
      .visibility_field = "CPT:CONCEPTO",
  };
}

const ListingMember RPTCPTCONT = concept_member("WEL:RPTCPTCONT");
const ListingMember RPTCPTCONTR = concept_member("WEL:RPTCPTCONTR");

// Every heading stands over its own value: the cost centre's description has one too.
const ConceptAccountingShape kDetailed{
    .detailed = true,
    .headings = {"CONCEPTO ", "DESCRIPCION", "TIPO", "PRIORIDAD", "PERIODICA", "DEFINTIVA", "PRIORIDAD",
                 "CONSOLIDACION", "Cuenta", "Tipo", "ReqNit", "Nit", "Fiscal", "Comprobante", "Fuente",
                 "Cta Diferida", "Contabilidad por", "Estructura", "TipoEstructura", "Default", "Equivalente",
                 "Autoliquida", "TipoTercero", "Destino", "Cns", "Prioridad", "Inicial", "Longitud", "Variable",
                 "Agrupación", "Dato", "Restriccion", "Estructura", "Codigo", "Compara", "Concatena", "NitAlterno",
                 "Centro de Costos", "Descripcion", "Debito", "Credito", "Debito", "Credito", "Debito", "Credito"},
    .concept_fields = {"CPT:CONCEPTO", "CPT:DESCRIPCION", "CPT:TIPO", "CPT:PRIORIDAD", "CPT:POL_PERIOD",
                       "CPT:POL_DEF", "CPT:PRIOR_DEF", "CPT:POL_CONSOL"},
    .account_fields = {"CCU:CUENTA", "CCU:TIPO", "CCU:IND_TERCERO", "CCU:NIT", "CCU:COD_FISCAL",
                       "CCU:COMPROBANTE", "CCU:TP_FTE", "CCU:CUENTA_DIF", "CCU:IDF_PRV", "CCU:ESTRUCTURA",
                       "CCU:IND_CCO", "CCU:CCOSTO", "CCU:EQUIVALENTE", "CCU:TIPOCTAAMA", "CCU:TIPO_TERCERO"},
};

// Without parameters or cost centres the line ends at the destination, column 15.
const ConceptAccountingShape kSummary{
    .detailed = false,
    .headings = {"CONCEPTO ", "DESCRIPCION", "TIPO", "Cuenta", "Tipo", "IndNIT", "NIT", "Comprobante", "Fuente",
                 "Contabilidad por", "Estructura", "TipoEstructura", "Codigo", "Autoliquida", "Destino"},
    .concept_fields = {"CPT:CONCEPTO", "CPT:DESCRIPCION", "CPT:TIPO"},
    .account_fields = {"CCU:CUENTA", "CCU:TIPO", "CCU:IND_TERCERO", "CCU:NIT", "CCU:COMPROBANTE", "CCU:TP_FTE",
                       "CCU:IDF_PRV", "CCU:ESTRUCTURA", "CCU:IND_CCO", "CCU:CCOSTO", "CCU:TIPOCTAAMA"},
};

// Each call builds a new report, so heading_written_ starts false on every run.
const ProcedureRegistration detailed{"WEL:RPTCPTCONT",
                                     [](std::string_view) { ConceptAccounting(RPTCPTCONT, kDetailed).Run(); }};
const ProcedureRegistration summary{"WEL:RPTCPTCONTR",
                                    [](std::string_view) { ConceptAccounting(RPTCPTCONTR, kSummary).Run(); }};

}  // namespace
}  // namespace zelk
