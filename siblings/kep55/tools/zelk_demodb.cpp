// zelk-demodb PATH [--scale N]: writes the demo payroll database.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kep55/demo.h"

// Exits with 0 when the database is written, 1 when writing fails and 2 for a bad command line.
int main(int argc, char** argv) {
  std::string path;
  int scale = 1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // A final --scale without a number does not match here and, as it begins with a dash, ends in
    // the usage message.
    if (a == "--scale" && i + 1 < argc) {
      char* end = nullptr;
      long n = std::strtol(argv[++i], &end, 10);
      // Text after the digits, as in "5x", leaves *end non-zero. An empty argument gives 0 and a
      // huge one the largest long, so the range test refuses both.
      if (!end || *end || n < 1 || n > 100) {
        std::fprintf(stderr, "zelk-demodb: --scale espera un número de 1 a 100\n");
        return 2;
      }
      scale = static_cast<int>(n);
    } else if (path.empty() && !a.empty() && a[0] != '-') {
      // A second path finds this one already set and gets the usage message.
      path = a;
    } else {
      std::fprintf(stderr, "uso: zelk-demodb RUTA [--scale N]\n");
      return 2;
    }
  }
  if (path.empty()) {
    std::fprintf(stderr, "uso: zelk-demodb RUTA [--scale N]\n");
    return 2;
  }
  vord55::DemoStats stats;
  rt::data::Status st = kep55::write_demo_database(path, scale, &stats);
  if (!st.ok()) {
    std::fprintf(stderr, "zelk-demodb: %s\n", st.message().c_str());
    return 1;
  }
  std::printf(
      "%s: %llu empleados, %llu periodos, %llu conceptos, %llu filas de ACU, %llu filas en total, %.1f s\n",
      path.c_str(), static_cast<unsigned long long>(stats.employees),
      static_cast<unsigned long long>(stats.periods), static_cast<unsigned long long>(stats.concepts),
      static_cast<unsigned long long>(stats.acu_rows), static_cast<unsigned long long>(stats.rows),
      stats.seconds);
  return 0;
}
