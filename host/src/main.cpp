// zelk: the host program of the reports module.
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "batch.h"
#include "module.h"
#include "options.h"
#include "setup.h"
#include "stop_signals.h"
#include "web_run.h"

namespace host {
namespace {

// Prints a table with the name column two wider than the longest name, then a line of totals.
int list(ModuleLibrary& module) {
  auto all = module.procedures();
  std::size_t width = 0;
  for (auto& p : all) width = std::max(width, p.name.size());
  int exported = 0, built = 0, entries = 0;
  for (auto& p : all) {
    std::cout << std::left << std::setw(static_cast<int>(width) + 2) << p.name << std::setw(19) << p.kind
              << std::setw(10) << (p.exported ? "exported" : "internal") << (p.built ? "built" : "not built")
              << "\n";
    // Each flag adds 0 or 1. The summary subtracts the entry points from the exported names, so it
    // counts on each entry point being exported: 10 exported with 3 entry points reads as 3 and 7.
    exported += p.exported;
    built += p.built;
    entries += p.entry_point();
  }
  std::cout << all.size() << " names: " << exported << " exported (" << entries << " entry points and "
            << exported - entries << " procedures), " << all.size() - exported << " internal; " << built
            << " built\n";
  return kExitDone;
}

// demo_target settles the kind and the target from the options or fills `errors`. Messages print
// `shown`; `target` itself goes only to write_demo.
int demo_db(const Options& o) {
  rt::data::Kind kind = rt::data::Kind::SQLite;
  std::string target, shown;
  std::vector<std::string> errors;
  if (!demo_target(o, kind, target, shown, errors)) {
    for (auto& e : errors) std::cerr << "zelk: " << e << "\n";
    return kExitSetup;
  }
  vord55::DemoStats stats;
  rt::data::Status st = write_demo(kind, target, o.scale, &stats);
  if (!st.ok()) {
    std::cerr << "zelk: no se pudo escribir " << shown << ": " << st.message() << "\n";
    return kExitSetup;
  }
  std::cout << shown << ": " << stats.employees << " empleados, " << stats.concepts << " conceptos, "
            << stats.periods << " periodos, " << stats.acu_rows << " acumulados, " << stats.rows
            << " filas en " << std::fixed << std::setprecision(1) << stats.seconds << " s\n";
  return kExitDone;
}

// The name is checked in full before prepare is called, so a wrong name is told without needing
// usable settings or a database.
int run(const Options& o, bool web) {
  ModuleLibrary module;
  std::string error;
  if (!module.load(o.library, error)) {
    std::cerr << "zelk: " << error << "\n";
    return kExitSetup;
  }
  // Needs only the loaded library, so it comes before the checks on a name, which this command
  // does not have.
  if (o.command == "list") return list(module);

  std::optional<Procedure> p = module.find(o.name);
  if (!p) {
    std::cerr << "zelk: " << o.name << " no es un procedimiento del módulo ZELK (zelk list los muestra)\n";
    return kExitUsage;
  }
  // Tested ahead of `exported`, because an exported entry point would pass that test.
  if (p->entry_point()) {
    std::cerr << "zelk: " << p->name
              << " es una entrada del módulo, no un procedimiento: el programa la llama él mismo\n";
    return kExitUsage;
  }
  if (!p->exported) {
    std::cerr << "zelk: " << p->name << " es interno del módulo: solo lo llama otro procedimiento\n";
    return kExitUsage;
  }
  if (o.command == "open" && p->kind != "window" && p->kind != "selection list" && p->kind != "form") {
    std::cerr << "zelk: open muestra una ventana, lista o formulario; " << p->name << " es un " << p->kind << "\n";
    return kExitUsage;
  }
  // Comes after the tests of name and kind, so this exit code is given only for a procedure that
  // could otherwise have been run.
  if (!p->built) {
    std::cerr << "zelk: " << p->name << " no está en esta versión del módulo\n";
    return kExitNotBuilt;
  }
  Setup setup;
  std::vector<std::string> errors, notes;
  bool ok = prepare(o, setup, errors, notes);
  // Notes are printed whether or not the preparation succeeded; errors only when it failed.
  for (auto& n : notes) std::cerr << "zelk: " << n << "\n";
  if (!ok) {
    for (auto& e : errors) std::cerr << "zelk: " << e << "\n";
    return kExitSetup;
  }
  // `module` is a local here, but its destructor does not unload the library; run_batch does so
  // itself when no thread is left.
  return web ? run_web(o, module, *p, setup) : run_batch(o, module, *p, setup);
}

}  // namespace
}  // namespace host

int main(int argc, char** argv) {
  // A file-size limit is a write error the program tells, never a silent end.
  host::ignore_file_size_signal();
  // Drops the program's name. With nothing after it the list is empty, and parse_options turns
  // that into a run of the menu.
  std::vector<std::string> args(argv + 1, argv + argc);
  host::Parsed parsed = host::parse_options(args);
  if (!parsed.error.empty()) {
    std::cerr << "zelk: " << parsed.error << "\n" << host::usage();
    return host::kExitUsage;
  }
  const host::Options& o = parsed.options;
  if (o.command == "help") {
    std::cout << host::usage();
    return host::kExitDone;
  }
  // Handled before run, because writing the demo database needs no module library.
  if (o.command == "demo-db") return host::demo_db(o);
  // "open" goes to the web side in any case, while for "run" web_wanted decides from the options
  // and the raw arguments. "list" passes here too, but run returns before the flag matters.
  return host::run(o, o.command == "open" || host::web_wanted(o, args));
}
