// KEP55, the system-services library: user rights and per-control rules, the output-destination
// dialog, page numbering, page mail, grid export, documents and the calendar, and the KEP:
// globals. The user context is one process-wide copy; what a running procedure keeps for itself
// (its name, the output options of its destination dialog, the visibility slots) is per thread.
//
// Every dialog is an rt::ui window of this library's layouts (KEPDEST, KEP045, KEPEXPORT, KEPCAL,
// KEPDOC), opened on the caller's thread, so that the Display in use shows it and a script of the
// headless Display answers it by its control names. docs/kep55.md lists the names.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/global.h"
#include "rt/library.h"
#include "rt/queue.h"
#include "rt/text.h"

namespace kep55 {

using rt::BYTE;
using rt::CString;
using rt::LONG;
using rt::SHORT;
using rt::String;

// User context, set by the host.
extern rt::Global<CString<21>> KEP_USUARIO;
extern rt::Global<CString<21>> KEP_APLICACION;
extern rt::Global<CString<21>> KEP_GRUPO;
extern rt::Global<CString<21>> KEP_COMPANIA;
extern rt::Global<CString<21>> KEP_CNFOPCION;
extern rt::Global<CString<21>> KEP_PROCESO_WEB;
extern rt::Global<CString<256>> KEP_PATHVESTRAL;

// The program hosting the calling thread: the name the host set for this thread when it set one,
// else KEP:PROCESO_WEB (process-wide). Web-host mode is that name, trailing blanks removed, equal
// to "Quib.exe" without regard to case: then no window and no box may be shown on the thread. A
// host that serves a web call on one thread sets the name there alone, so the clerk's windows on
// the other threads go on as they are.
void set_thread_host_name(std::string_view name);
void clear_thread_host_name();
std::string host_name();
bool web_host_mode();

// The procedure now running on this thread.
extern rt::ThreadGlobal<CString<41>> KEP_PROCESO;
// Rights of the user for the procedure last asked about (O_VERIFI), on this thread.
extern rt::ThreadGlobal<BYTE> KEP_A_ADI;
extern rt::ThreadGlobal<BYTE> KEP_A_MOD;
extern rt::ThreadGlobal<BYTE> KEP_A_BOR;
extern rt::ThreadGlobal<BYTE> KEP_A_VERONLY;

// Output options of the destination dialog (O_GETDEV), per thread. KEP_TMPFILE holds at most 60
// characters, so that every file named after it (".syt", "001.wmf", ".wsy") fits the 80 characters
// of the reports' text-file name; the dialog refuses a longer base name rather than cut it.
extern rt::ThreadGlobal<String<9>> KEP_DESTINO;
extern rt::ThreadGlobal<String<60>> KEP_TMPFILE;
extern rt::ThreadGlobal<SHORT> KEP_NCOPIAS;
extern rt::ThreadGlobal<CString<31>> KEP_GENPRINT;
extern rt::ThreadGlobal<String<30>> KEP_SAVPRINTER;
extern rt::ThreadGlobal<CString<256>> KEP_LOGO;
extern rt::ThreadGlobal<BYTE> KEP_SLCFONT;
extern rt::ThreadGlobal<String<20>> KEP_TYPEFACE;
extern rt::ThreadGlobal<LONG> KEP_FONTSIZE;
extern rt::ThreadGlobal<LONG> KEP_FONTCOLOR;  // 0x00BBGGRR
extern rt::ThreadGlobal<LONG> KEP_FONTSTYLE;  // weight in the low 12 bits, italic 0x1000
extern rt::ThreadGlobal<BYTE> KEP_LANDSCAPE;

// The visibility slots checked by PASKO's O_VERSELFSV, 20 codes of 20 characters. The slots the
// procedures fill: 1 employee, 3 concept, 8 area, 18 department, 19 cost centre.
inline constexpr int kSelfsvSlots = 20;
struct SELFSV_t {
  using Self = SELFSV_t;
  CString<21> EMPLEADO, SLOT02, CONCEPTO, SLOT04, SLOT05, SLOT06, SLOT07, AREA, SLOT09, SLOT10, SLOT11,
      SLOT12, SLOT13, SLOT14, SLOT15, SLOT16, SLOT17, DPTO, CCOSTO, SLOT20;
  // Slot n (1..20) by position; any other n is a programming error (std::out_of_range).
  CString<21>& slot(int n);
  const CString<21>& slot(int n) const;
  static const rt::RecordLayout& layout();
};
extern rt::ThreadLocal<SELFSV_t> KEP_SELFSV;

// The control names a window hands to the security editor.
struct KEPQUEUECTL_t {
  using Self = KEPQUEUECTL_t;
  String<64> NOMBRECONTROL;  // wide enough for every control name of the module
  static const rt::RecordLayout& layout();
};
struct KEPQUEUECMP_t {
  using Self = KEPQUEUECMP_t;
  String<41> NOMBRECAMPO;
  String<41> ARCHIVO;
  static const rt::RecordLayout& layout();
};

// The export queues a report fills for the grid exporter.
struct QHL_t {
  using Self = QHL_t;
  SHORT ID = 0;
  String<100> NOMBRE;
  SHORT LONGITUD = 0;
  String<50> PICT;
  static const rt::RecordLayout& layout();
};
struct Q_t {
  using Self = Q_t;
  CString<200> FIELDPAR;
  static const rt::RecordLayout& layout();
};
inline constexpr int kExportCells = 140;
inline constexpr std::size_t kExportCellChars = 255;
// One export row: only the cells a report fills are kept (cell k = column k, at most 255
// characters). Its layout names the cells QDAT:C1 .. QDAT:C140, so a cell is also reachable by
// name or position through the queue.
struct QDAT_t {
  using Self = QDAT_t;
  std::vector<std::string> cells;
  // Cell k (1..140), cut to 255 characters; any other k is ignored.
  void set(int k, std::string_view text);
  // "" for a cell that was never set.
  const std::string& get(int k) const;
  static const rt::RecordLayout& layout();
};

// Start-up and shut-down; the host calls them (the module's ZELK:INIT does not).
void KEP55_INIT(rt::ErrorClass* errors, rt::INIClass* ini);
void KEP55_KILL();
rt::LibraryServices& services();

// Rights: 0 = the user may not run `procedure` (a box says so); otherwise the four flags above
// are set. Names are matched without regard to case.
BYTE O_VERIFI(std::string_view user, std::string_view application, std::string_view procedure);
// "1" when per-control rules exist for the procedure, else "0".
std::string LEERSPR(std::string_view application, std::string_view procedure);
// Two characters: SCCNOEJEC then SCCVER; "0 " when the group has no rule for the control.
std::string LEERSCC(std::string_view application, std::string_view procedure, std::string_view control,
                    std::string_view group);
// The per-control security editor of the procedure in KEP_PROCESO, over the names in `controls`.
void KEP045(rt::Queue<KEPQUEUECTL_t>& controls, rt::Queue<KEPQUEUECMP_t>& fields);
// Shows the procedure's document (a file of the documents folder named after `document`).
void O_TRAERTF(std::string_view document, std::string_view application, std::string_view module,
               std::string_view procedure);
// The output-destination dialog: fills the output options; GLOBALREQUEST 2 or a blank
// KEP_PROCESO afterwards means cancelled (the options then stay as they were).
void O_GETDEV();
// Writes the page number and count into a page file ("Pagina xxxxx de xxxxx").
void CONTEOPAGINAS(std::string_view page_file, LONG total, LONG page);
// Mails the page images listed in a page-list file; a box tells the user what happened.
void O_ENVIARMAIL(BYTE b0, std::string_view company, std::string_view t1, std::string_view t2,
                  std::string_view t3, std::string_view page_list, std::string_view procedure, BYTE b1,
                  std::string_view t4);
// The grid exporter over the rows collected in a run.
void KEP55_WINEXPEXCEL(rt::Queue<QHL_t>& columns, rt::Queue<QDAT_t>& rows, rt::Queue<Q_t>& options, SHORT s0,
                       std::string_view title, BYTE b0, BYTE b1, std::string_view path_without_ext);
class ExportRows;  // kep55/export.h
// The same over rows kept elsewhere (a report's file of rows), read in order, never copied.
void KEP55_WINEXPEXCEL(rt::Queue<QHL_t>& columns, const ExportRows& rows, rt::Queue<Q_t>& options, SHORT s0,
                       std::string_view title, BYTE b0, BYTE b1, std::string_view path_without_ext);
// A date picked in the calendar; the date given (0 when none) when the user cancels.
LONG O_CALENDAR(LONG date = 0);

// Every file a run of this process wrote (the web front end serves only these), as absolute
// paths, each once, in the order they were first recorded.
void record_written_file(const std::string& path);
std::vector<std::string> written_files();
// Told of each file as it is first recorded, written or incomplete (its absolute path and its index
// in written_files()), on the thread that recorded it; the host's web Display offers it for
// download. Empty: nobody.
void set_written_file_listener(std::function<void(const std::string& path, std::size_t index)> listener);

// What became of every output the runs of this process asked for, in the order it happened, so
// that a run says "completado" only when all was delivered.
enum class OutputState {
  Written,     // what: the file
  Incomplete,  // what: the file, kept under a name that says so (the run was stopped)
  NotWritten,  // what: the file; nothing of it is left under its name
  NotPrinted,  // what: the printer or the file printed into
  NotSent,     // what: the page list mailed
  Sent,        // what: the recipients
};
struct OutputRecord {
  OutputState state = OutputState::Written;
  std::string what;
  std::string why;  // the reason of a failure, or what was sent
};
// A file recorded Written or Incomplete is also one of written_files().
void record_output(OutputState state, const std::string& what, const std::string& why = {});
std::vector<OutputRecord> run_outputs();
bool delivered(OutputState state);

// Where KEP55 finds what it needs; the host sets them, else these defaults serve:
//   settings file    zelk.conf of the user's configuration folder (the [mail] section)
//   documents folder <data folder>/docs
void set_settings_file(std::filesystem::path file);
std::filesystem::path settings_file();
void set_documents_folder(std::filesystem::path folder);
std::filesystem::path documents_folder();

}  // namespace kep55
