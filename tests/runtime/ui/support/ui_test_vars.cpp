/*
 * Gives the bound variables their storage and their names, and sets all seven back to empty or
 * zero so that values from one test do not leak into the next.
 */
#include "ui_test_vars.h"

namespace uitest {

rt::Global<rt::CString<8>> UIT_NOMBRE{"UIT:NOMBRE"};
rt::Global<rt::LONG> UIT_CANTIDAD{"UIT:CANTIDAD"};
rt::Global<rt::REAL> UIT_IMPORTE{"UIT:IMPORTE"};
rt::Global<rt::CString<21>> UIT_TIPO{"UIT:TIPO"};
rt::Global<rt::BYTE> UIT_SALTO{"UIT:SALTO"};
rt::Global<rt::CString<2>> UIT_DET_SUM{"UIT:DET_SUM"};
rt::Global<rt::BYTE> UIT_AVANCE{"UIT:AVANCE"};

void reset_vars() {
  UIT_NOMBRE = "";
  UIT_CANTIDAD = 0;
  UIT_IMPORTE = 0.0;
  UIT_TIPO = "";
  UIT_SALTO = 0;
  UIT_DET_SUM = "";
  UIT_AVANCE = 0;
}

}  // namespace uitest
