/*
 * Opens the module's shared library, checks that its table has the expected ABI and answers
 * questions about its procedures. load keeps the handle, the table and the path only once both
 * checks have passed. procedures copies the table's entries and find searches such a copy, so
 * their results stay valid after unload. entry needs a loaded library, as it dereferences the
 * table pointer.
 */
#include "module.h"

#include <dlfcn.h>

#include <filesystem>

#include "rt/text.h"

namespace host {

namespace {
std::vector<std::string> candidates() {
  std::vector<std::string> out;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    auto dir = exe.parent_path();
    // For a program at /opt/x/bin/zelk this gives /opt/x/lib first, then /opt/x/bin.
    out.push_back((dir.parent_path() / "lib" / ZELK_LIBRARY_NAME).string());
    out.push_back((dir / ZELK_LIBRARY_NAME).string());
  }
  out.push_back(ZELK_LIBRARY_NAME);  // the system's library path
  return out;
}
}  // namespace

ModuleLibrary::~ModuleLibrary() = default;  // a library still in use is left loaded

bool ModuleLibrary::load(const std::string& path, std::string& error) {
  std::vector<std::string> tries = path.empty() ? candidates() : std::vector<std::string>{path};
  std::string why;
  for (const std::string& p : tries) {
    // Only a path with a slash can be tested for existence; a bare name is left to dlopen's own
    // search.
    if (p.find('/') != std::string::npos && !std::filesystem::exists(p)) continue;
    void* h = ::dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      const char* e = ::dlerror();
      // Read at once, since a later dl call can replace the text. When several candidates fail to
      // open, the last reason is the one told.
      why = e ? e : "dlopen failed";
      continue;
    }
    auto fn = reinterpret_cast<ZelkModuleFunction>(::dlsym(h, "zelk_module"));
    const ZelkModule* m = fn ? fn() : nullptr;
    if (!m) {
      // A library that opens but is not the right one ends the search; later candidates are not
      // tried.
      error = p + " no es la biblioteca del módulo ZELK (falta zelk_module)";
      ::dlclose(h);
      return false;
    }
    if (m->abi != ZELK_MODULE_ABI) {
      error = p + " es de otra versión del módulo (" + std::to_string(m->abi) + ", se esperaba " +
              std::to_string(ZELK_MODULE_ABI) + ")";
      ::dlclose(h);
      return false;
    }
    handle_ = h;
    module_ = m;
    path_ = p;
    return true;
  }
  error = "no se encontró la biblioteca " + std::string(ZELK_LIBRARY_NAME) + (why.empty() ? "" : ": " + why);
  return false;
}

void ModuleLibrary::unload() {
  if (!handle_) return;
  ::dlclose(handle_);
  // module_ points into the library just closed, so both are cleared; a second unload then returns
  // at once.
  handle_ = nullptr;
  module_ = nullptr;
}

std::vector<Procedure> ModuleLibrary::procedures() const {
  std::vector<Procedure> out;
  if (!module_) return out;
  std::size_t n = module_->procedure_count();
  for (std::size_t i = 0; i < n; ++i) {
    ZelkProcedureEntry e{};
    // If the table refuses an index, the list ends there with the entries read so far.
    if (!module_->procedure_at(i, &e)) break;
    out.push_back({e.name, e.key, e.module, e.kind, e.subsystem, e.exported != 0, e.built != 0, e.argument});
  }
  return out;
}

std::optional<Procedure> ModuleLibrary::find(const std::string& name) const {
  // Only the wanted name is upper-cased and the comparison is exact, so the table's names must be
  // in upper case to be found: "zelk:wincla" finds "ZELK:WINCLA".
  std::string want = rt::upper(rt::clip(rt::trim_left(name)));
  for (auto& p : procedures())
    if (p.name == want) return p;
  return std::nullopt;
}

}  // namespace host
