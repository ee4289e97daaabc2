// libzelk.so, loaded at run time: its entry table and its procedure table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "zelk/module_abi.h"

namespace host {

struct Procedure {
  std::string name, key, module, kind;
  int subsystem = 0;
  bool exported = false, built = false;
  int argument = 0;
  bool entry_point() const { return kind == "entry point"; }
};

class ModuleLibrary {
 public:
  ModuleLibrary() = default;
  ~ModuleLibrary();
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;

  // Loads the library; `path` empty: the one beside the program (../lib, then its own folder).
  bool load(const std::string& path, std::string& error);
  // Unloads it (its globals and queues go with it). Only when no procedure thread is left.
  void unload();
  bool loaded() const { return handle_ != nullptr; }
  const std::string& path() const { return path_; }

  const ZelkModule& entry() const { return *module_; }
  std::vector<Procedure> procedures() const;
  // Without regard to case; nullopt when the module has no such name.
  std::optional<Procedure> find(const std::string& name) const;

 private:
  void* handle_ = nullptr;
  const ZelkModule* module_ = nullptr;
  std::string path_;
};

}  // namespace host
