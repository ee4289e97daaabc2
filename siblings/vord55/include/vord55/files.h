// Every file of VORD55 (tables and work files), for whoever needs them all: the error manager
// hand-over, the schema, the demo and fixture writers.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "rt/data/manager.h"
#include "rt/error.h"

namespace vord55 {

struct FileEntry {
  const rt::data::TableDef* def;
  void* (*buffer)();                       // the calling thread's record buffer
  rt::data::FileManager& (*access)();      // its file manager
  rt::data::RelationManager& (*relate)();  // its relation manager
};

// In label order.
const std::vector<FileEntry>& files();
const FileEntry* find_file(std::string_view label);  // without regard to case

// SetErrors on the calling thread's instance of every file manager; answers how many.
std::size_t SetErrorsAll(rt::ErrorClass* errors);

namespace detail {
// Adds a file and registers its fields ("ACU:CONCEPTO") by name; each name reaches the calling
// thread's buffer when it is used.
bool register_file(FileEntry e);
}  // namespace detail

}  // namespace vord55
