// PASKO's classification services: a column text rewritten (OCHGCAMPO), the code-table level of a
// classification (VERDTR), and the eighteen default classification fields of GLO:QCL with the
// company preset (FillDefaultClassifications, O_CREARQCL).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/queue.h"
#include "rt/text.h"
#include "vord55/globals.h"

namespace pasko {

// The text with every `from` replaced by `to` (OCHGCAMPO(campo, ".", ":") gives a column's label
// form); an empty `from` leaves the text as it is.
std::string OCHGCAMPO(std::string_view text, std::string_view from, std::string_view to);

// The level of DTR whose INDICE is the classification (both clipped, compared without regard to
// case; an exact match first) is left in this thread's DTR buffer, and its INDICE is the answer.
// Blank, with the buffer cleared, when there is none; a DTR that cannot be read is reported and
// answers blank. The byte is taken and not used.
std::string VERDTR(std::string_view classification, rt::BYTE flag = 0);

// One default classification field: its name (QCL:CLASIFICA), its column after the table prefix
// and ".", and its display name (QCL:NOMBRE).
struct DefaultClassification {
  const char* name;
  const char* column;  // empty for "Nomina": the payroll pair
  const char* display;
};
// The eighteen, in the order they are added.
const std::vector<DefaultClassification>& default_classifications();

// The column text of a default with the table prefix ("ACU" gives "ACU.AREA"; "Nomina" gives
// "ACU.TIPO_NOM,ACU.CLASE_NOM").
std::string default_column(std::string_view prefix, const DefaultClassification& d);

// Empties `q` and fills it with the eighteen defaults for the table prefix, priority 0 and blank
// ranges; QCL:IND_CIA from the DTR level that VERDTR finds for the name (0 when none). Company
// preset: when GLO:TRCINDICECIA names the entry (clipped, any case) and GLO:ACTIVAEMPRESTRUC is
// not blank, the entry takes priority 1 and the range GLO:CIA_TRC_D..GLO:CIA_TRC_H. The queue is
// then sorted by vord55::qcl_order(), so the company entry comes first.
void FillDefaultClassifications(rt::Queue<vord55::QCL_Record>& q, std::string_view prefix);

// GLO:QCL holding exactly the eighteen defaults for the prefix, as FillDefaultClassifications
// makes them; the queue is replaced in one locked step.
void O_CREARQCL(std::string_view prefix);

}  // namespace pasko
