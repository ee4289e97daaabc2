// Classification entries for the tests, and GLO:QCL set to them or read back in one step.
#pragma once

#include <vector>

#include "vord55/globals.h"

namespace zelktest {

inline vord55::QCL_Record qcl_entry(long cns, const char* name, const char* campo, const char* desde = "",
                                    const char* hasta = "") {
  vord55::QCL_Record e;
  e.CNS = cns;
  e.ORD_CNS = cns;
  e.CLASIFICA = name;
  e.ORD_CLASIFICA = name;
  e.CAMPO = campo;
  e.DESDE = desde;
  e.HASTA = hasta;
  e.NOMBRE = name;
  return e;
}

inline void preset_qcl(const std::vector<vord55::QCL_Record>& entries) {
  vord55::GLO_QCL.with([&](rt::Queue<vord55::QCL_Record>& q) {
    q.free();
    for (const vord55::QCL_Record& e : entries) {
      q.buffer = e;
      q.add();
    }
  });
}

inline std::vector<vord55::QCL_Record> qcl_rows() {
  return vord55::GLO_QCL.with([](rt::Queue<vord55::QCL_Record>& q) { return q.rows(); });
}

}  // namespace zelktest
