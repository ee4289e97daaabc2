/*
 * Defines the variables that the test window's controls work on and gives them known values:
 * reset_vars() blanks the texts, zeroes the byte and sets the copies to 1, so a test can start
 * without values left by the one before.
 */
#include "classlib_test_vars.h"

namespace cltest {

rt::Global<rt::CString<21>> TST_TIPO_INF{"TST:TIPO_INF"};
rt::Global<rt::CString<21>> TST_CLASIF_INF{"TST:CLASIF_INF"};
rt::Global<rt::BYTE> TST_SINNOM{"TST:SINNOM"};
rt::Global<rt::CString<5>> TST_TIPO_NOM{"TST:TIPO_NOM"};
rt::Global<rt::CString<5>> TST_CLASE_NOM{"TST:CLASE_NOM"};
rt::Global<rt::CString<21>> TST_DESDE{"TST:DESDE"};
rt::Global<rt::CString<21>> TST_HASTA{"TST:HASTA"};
rt::Global<rt::SHORT> TST_COPIAS{"TST:COPIAS"};

void reset_vars() {
  TST_TIPO_INF = "";
  TST_CLASIF_INF = "";
  TST_SINNOM = 0;
  TST_TIPO_NOM = "";
  TST_CLASE_NOM = "";
  TST_DESDE = "";
  TST_HASTA = "";
  TST_COPIAS = 1;
}

}  // namespace cltest
