// A report procedure built on the class library the way the module's reports are, over a small
// table of concepts in a fixture database: a runner (ReportManager), a record processor
// (ProcessClass), a page viewer with the export command (PrintPreviewClass) and the stepper.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rt/data/manager.h"
#include "rt/data/table.h"
#include "rt/ini.h"
#include "rt/print_preview.h"
#include "rt/process.h"
#include "rt/report/pages.h"
#include "rt/report_manager.h"
#include "rt/step_string.h"
#include "rt/text.h"

namespace rptcls {

inline constexpr const char* kModule = "RPTCLS01";
inline constexpr const char* kProcedure = "TST:RPTCON";

// The concepts: code, name, group, value.
struct CON_Record {
  using Self = CON_Record;
  rt::CString<5> CODIGO;
  rt::CString<31> NOMBRE;
  rt::CString<3> GRUPO;
  rt::REAL VALOR = 0;
  static const rt::data::TableDef& table();
  static const rt::RecordLayout& layout() { return table().layout(); }
};
// The calling thread's buffer and file.
CON_Record& CON();
rt::data::FileManager& Access_CON();
const rt::data::KeyDef& CON_CONLLAVE();   // CODIGO
const rt::data::KeyDef& CON_CONLLAVE2();  // GRUPO, CODIGO

struct Row {
  std::string codigo, nombre, grupo;
  double valor;
};
// 0001..0008 in group A (10, 20, .. 80), 0009..0017 in B (100 each), 0018..0023 in C (5.25 each,
// except 0020 at -99).
std::vector<Row> standard_rows();

// A folder of its own, removed at the end.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A database with the table CON and the rows, the data layer configured to it.
class TestDb {
 public:
  explicit TestDb(const std::vector<Row>& rows = standard_rows());
  const std::string& path() const { return path_; }

 private:
  Scratch dir_;
  std::string path_;
};

// The texts of a page file in drawing order (one item per text drawn).
std::vector<std::string> page_texts(const std::string& page_file);
std::string read_file(const std::string& path);
// Runs a program; its exit status, and what it wrote to its standard output.
int run_command(const std::string& command, std::string* output = nullptr);

// ---- the report procedure ----

struct RunOptions {
  std::string filter = "CON:CODIGO >= '0002'";
  std::string order;
  bool stepper = true;
  bool viewer = true;
  bool export_command = true;
  bool print_without_preview = false;
  int timer = 10;
  int per_cycle = 0;
  int zoom = 0;
  int inner_loop = 0;  // ProcessPendingEvents calls per record, like a report's own SQL loop
  int copies = 0;
  bool take_pages = false;  // the report keeps the page files after its preview
  rt::INIClass* ini = nullptr;
  rt::report::PageFiles* page_files = nullptr;
};

struct RunResult {
  rt::BYTE response = 0;
  rt::BYTE final_progress = 0;
  std::vector<int> progress;                        // the thermometer's byte as each record was taken
  std::vector<std::vector<std::string>> delivered;  // texts of each page in the queue at AskPreview
  std::vector<std::string> queue;                   // the queue's page files at AskPreview
  std::string final_pct_text;                       // ?Progress:PctText at the end
  int records_taken = 0;
  int inner_stopped = 0;  // inner loops that stopped because the run was cancelled
  int exports = 0;        // "Exportacion" reached the viewer's TakeEvent
  int export_attribute = 0;
  std::vector<rt::PrintPreviewClass::Command> commands;  // the viewer's commands when shown
  std::vector<rt::PrintPreviewClass::Shown> shown;
  bool queue_empty_after = false;
  std::shared_ptr<rt::report::PageSet> taken;  // the pages the report took
};

// The procedure's body: progress window and REPORT from RPTCLS01, the objects made, Run().
RunResult run_report(const RunOptions& options);

}  // namespace rptcls
