// KEP55:WINEXPEXCEL: the export dialog over the rows a report collected, then the grid exporter.
#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "dialog.h"
#include "kep55/export.h"
#include "kep55/kep55.h"
#include "notice.h"

namespace kep55 {

namespace {

// What one export needs, gathered once for the dialog. The rows are borrowed, not copied, so the
// caller's source must outlive it.
struct Export {
  std::vector<ExportColumn> columns;
  const ExportRows* rows = nullptr;
  ExportOptions options;
  std::string title;
};

// The callers join the folder and the document name with "\" as the payroll code writes paths.
std::string local_path(std::string_view path) {
  std::string out = rt::clip(rt::trim_left(path));
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

// The values behind the window's controls. They are bound to the window by name and read again by
// the dialog, so they must outlive both.
struct Fields {
  CString<101> titulo;
  CString<21> formato;
  CString<256> archivo;
  CString<21> extension;
  CString<61> filas;
};

// Lets the user pick a format and a file name, and writes the export on acceptance. A failed
// attempt is remembered until a later one succeeds, so the caller can record the final outcome
// once the dialog has ended.
class ExportDialog : public detail::Dialog {
 public:
  ExportDialog(rt::ui::Window& w, Fields& f, const Export& e) : Dialog(w, "?Exportar"), f_(f), e_(e) {}
  // The last export that failed, when none was written after it.
  const std::optional<ExportResult>& failed() const { return failed_; }

  int Init() override {
    if (int level = Dialog::Init(); level != rt::Level::GoOn) return level;
    std::string items;
    for (ExportFormat fmt : e_.options.offered) items += std::string(export_format_name(fmt)) + "|";
    // Drops the bar after the last name: "A|B|" becomes "A|B". At least one format must be
    // offered, as pop_back on an empty string is undefined.
    items.pop_back();
    window()->set_items(window()->number("?Formato"), items);
    // The format is already set when the window opens, so its extension is shown without waiting
    // for a change.
    show_extension();
    return rt::Level::GoOn;
  }

 protected:
  int TakeControl() override {
    if (field() == window()->number("?Formato")) show_extension();
    return rt::Level::GoOn;
  }

  bool Accept() override {
    // The user may have typed backslashes or outer blanks, so the path is cleaned again here.
    std::string base = local_path(f_.archivo.view());
    if (base.empty()) {
      Tell("Indique el nombre del archivo de la exportación.", "Exportación de Datos",
           window()->number("?Archivo"));
      return false;
    }
    ExportResult r = write_export(format(), e_.columns, *e_.rows, e_.options, e_.title, base);
    if (!r.ok) {
      // Kept for the caller, which records it only if no later attempt succeeds.
      failed_ = r;
      Tell("No se pudo exportar el informe.|" + r.message, "Exportación de Datos",
           window()->number("?Archivo"));
      return false;
    }
    // A success after a failure clears the old result; otherwise the caller would record the
    // export as not written.
    failed_.reset();
    record_written_file(r.file);
    rt::ui::display().offer_file(r.file, "Exportación: " + e_.title);
    return true;
  }

 private:
  ExportFormat format() const {
    // A name that matches no known format falls back to the first one offered, the same one the
    // dialog starts with.
    return export_format_from_name(f_.formato.view()).value_or(e_.options.offered.front());
  }
  void show_extension() {
    f_.extension = export_extension(format());
    window()->display(window()->number("?Extension"));
  }

  Fields& f_;
  const Export& e_;
  std::optional<ExportResult> failed_;
};

// The queue's rows, read where they are.
class QueueRows final : public ExportRows {
 public:
  explicit QueueRows(rt::Queue<QDAT_t>& q) : q_(q) {}
  std::size_t size() const override { return q_.records(); }
  bool read(std::size_t i, ExportRow& row) const override {
    // Export rows count from 0 and queue rows from 1, so index 0 reads queue row 1.
    row = q_.row(i + 1).cells;
    return true;
  }

 private:
  rt::Queue<QDAT_t>& q_;
};

void record_not_written(const ExportResult& r, std::string_view path) {
  // The result's own file name is preferred; the requested path stands in when the export failed
  // without naming a file.
  record_output(OutputState::NotWritten, r.file.empty() ? std::string(path) : r.file, r.message);
}

}  // namespace

void KEP55_WINEXPEXCEL(rt::Queue<QHL_t>& columns, rt::Queue<QDAT_t>& rows, rt::Queue<Q_t>& options, SHORT s0,
                       std::string_view title, BYTE b0, BYTE b1, std::string_view path_without_ext) {
  // The temporary row source lives until this call returns, which is long enough because the
  // dialog runs inside it.
  KEP55_WINEXPEXCEL(columns, QueueRows(rows), options, s0, title, b0, b1, path_without_ext);
}

// Options and grid are checked before anything is shown. After that the export is either written
// at once, in web host mode, or left to the dialog.
void KEP55_WINEXPEXCEL(rt::Queue<QHL_t>& columns, const ExportRows& rows, rt::Queue<Q_t>& options, SHORT,
                       std::string_view title, BYTE, BYTE, std::string_view path_without_ext) {
  const std::string caption = "Exportación de Datos";
  Export e;
  e.title = rt::clip(title);
  for (const QHL_t& c : columns.rows())
    e.columns.push_back({c.ID, c.NOMBRE.clip(), c.LONGITUD, c.PICT.clip()});
  e.rows = &rows;
  std::vector<std::string> lines;
  for (const Q_t& q : options.rows()) lines.push_back(q.FIELDPAR.str());
  ExportOptionsResult parsed = parse_export_options(lines);
  if (!parsed.ok) {
    record_output(OutputState::NotWritten, local_path(path_without_ext), parsed.message);
    detail::notice("No se puede exportar el informe.|" + parsed.message, caption);
    return;
  }
  e.options = std::move(parsed.options);
  // The grid is built here only to learn whether it can be, and is then discarded. Columns or
  // options that do not fit are reported before the user is asked for a file name.
  if (auto grid = ExportGrid::make(e.columns, rows, e.options, e.title); !grid.ok) {
    record_output(OutputState::NotWritten, local_path(path_without_ext), grid.message);
    detail::notice("No se puede exportar el informe.|" + grid.message, caption);
    return;
  }

  Fields f;
  f.titulo = e.title;
  f.formato = export_format_name(e.options.offered.front());
  f.archivo = local_path(path_without_ext);
  f.filas = fmt::format("{} filas, {} columnas", rows.size(), e.columns.size());
  if (web_host_mode()) {  // no dialog: the first format offered, under the given name
    // No window may open in this mode, so a failure is recorded and not shown.
    ExportResult r =
        write_export(e.options.offered.front(), e.columns, rows, e.options, e.title, f.archivo.str());
    if (r.ok)
      record_written_file(r.file);
    else
      record_not_written(r, f.archivo.view());
    return;
  }
  rt::Bindings vars;
  // These names must match the ones the window layout uses for its controls.
  vars.bind_value("LOC:TITULO", f.titulo);
  vars.bind_value("LOC:FORMATO", f.formato);
  vars.bind_value("LOC:ARCHIVO", f.archivo);
  vars.bind_value("LOC:EXTENSION", f.extension);
  vars.bind_value("LOC:FILAS", f.filas);
  auto made = rt::ui::Window::create("KEPEXPORT", "WINDOW", vars, {"KEP55:WINEXPEXCEL"});
  if (!made) {
    detail::notice("No se pudo abrir la ventana de exportación|" + made.error, caption, rt::ui::Icon::Hand);
    return;
  }
  ExportDialog dialog(*made.window, f, e);
  dialog.Run();
  // Reached once the dialog is over, so a failure the user put right by trying again is not
  // recorded. Leaving without any attempt records nothing here.
  if (dialog.failed()) record_not_written(*dialog.failed(), f.archivo.view());
}

}  // namespace kep55
