// Helpers of the report-engine tests: pages read back as lines of text, scratch folders, and
// variables of the types the payroll reports bind.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "rt/decimal.h"
#include "rt/registry.h"
#include "rt/report/report.h"
#include "rt/text.h"

namespace rt::report::test {

// The texts of a page file, one line per text row (same top), left to right, joined by " | ".
std::vector<std::string> page_lines(const std::string& page_file);
// Every page of a run, as lines.
std::vector<std::vector<std::string>> run_lines(const PageSet& pages);

// A folder of its own for one test, removed at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Variables by name and type ("text", "real", "decimal", "long"), bound into one Bindings.
class Vars {
 public:
  Status add(const std::string& name, const std::string& type);
  bool set(const std::string& name, const std::string& value);
  rt::Bindings& bindings() { return bindings_; }
  Variable* find(const std::string& name) const { return bindings_.find(name); }

 private:
  std::deque<rt::CString<256>> texts_;
  std::deque<double> reals_;
  std::deque<rt::Decimal<15, 2>> decimals_;
  std::deque<rt::LONG> longs_;
  rt::Bindings bindings_;
};

// Runs a program: exit status, and what it wrote to its standard output.
int run_command(const std::string& command, std::string* output = nullptr);

std::string read_text_file(const std::string& path);

}  // namespace rt::report::test

namespace rt::report::test {

// A JPEG or PNG of one colour, made for a test.
bool write_jpeg(const std::string& path, int width, int height, std::uint8_t r, std::uint8_t g,
                std::uint8_t b);
bool write_png_file(const std::string& path, int width, int height, std::uint8_t r, std::uint8_t g,
                    std::uint8_t b);

// Dark pixels of a PNG inside [x0, x1) x [y0, y1) (pixels).
long dark_pixels(const std::string& png, int x0, int y0, int x1, int y1);

}  // namespace rt::report::test
