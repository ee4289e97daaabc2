// ZELK:DISRMPTO, the break-group text builder of the classified reports, and the steps the
// monthly statistics share with it: the label form of a column, the structure code of the
// selected levels, the company of the row and the company level's element.
//
// For the current row and the selected entries (priority above 0, in queue order) it sets
//   GLO:RPMTO     the values of the selected columns joined without separator (the group value),
//   GLO:CAMRPMTO  the selected columns in label form separated by ",",
//   GLO:DESCPMTO  "label code description" for each classification with a description table.
// Inside a classified report (ClassifiedRun) it reads the run's copy of GLO:QCL and replaces the
// run's company; called by itself it reads GLO:QCL as it stands and replaces the globals.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zelk/classification.h"

namespace zelk {

// The label form of a classification column: every "." turned into ":" (OCHGCAMPO) and every ","
// into "&", so that the payroll pair is evaluated as its two values joined.
std::string label_form(std::string_view campo);

// Whether the upper-cased name is one of the thirteen structure levels whose elements are kept in
// the code tables ("AREA", "DEPTO", "CCOSTO", ... "SUCURSAL", "SECCION").
bool IsStructureLevelName(std::string_view name);

// The description of a code in the table of an employee classification, by the upper-cased name:
// "RELACION LABORAL" (REL), "RELACION SINDICAL" (RSI), "CAJA DE COMPENSACION" (CCF), "OFICIO"
// (OFI), "TIPO CONTRATO" (CTB). Blank, with the table's buffer cleared, when the code has no row;
// nullopt for a name without such a table.
std::optional<std::string> CodeTableDescription(std::string_view name, std::string_view code);

// The value of a field expression over the current record buffers; blank when it cannot be
// evaluated.
std::string row_value(std::string_view expression);

// The structure code of the selected levels: each level joined with "&" to those before it, so
// that an element of a second level is found by the first and second values joined.
class StructureCode {
 public:
  // Adds the next level (in label form); answers the code so far (first 20 characters).
  std::string add(std::string_view level);
  const std::string& expression() const { return expression_; }

 private:
  std::string expression_;
};

// GLO:CIA_TRC := GLO:CIAUSR; then every entry (whatever its priority) whose name is
// GLO:TRCINDICECIA (clipped, any case) sets it to the value of its column for the current row.
void SetStructureCompany(const std::vector<QCL>& entries);

// An element of a classification's code table.
struct StructureElement {
  std::string codigo, descripcion, logo, nit, empresa;
};
// The element of the level `index` with this code, from DTX of `company` when the level is kept
// per company, else from DTS; all blank when it is missing. False when VERDTR knows no code
// table for the level (nothing is read).
bool ReadStructureElement(std::string_view index, std::string_view code, std::string_view company,
                          StructureElement& out);

// For the company level (GLO:TRCINDICECIA names the entry): its element with the code `valor` of
// the user's company GLO:CIAUSR gives the company name, logo and tax id that are not blank; they
// replace the company of the report running on this thread, or, when none runs, GLO:EMPRESA,
// KEP:LOGO and GLO:NIT.
void ApplyCompanyLevel(const QCL& entry, std::string_view valor);

// ZELK:DISRMPTO: the three group texts of the current row.
void ZELK_DISRMPTO();

}  // namespace zelk
