#include "zelk/output_files.h"

#include <fmt/format.h>

#include "kep55/kep55.h"
#include "rt/number.h"
#include "rt/picture.h"
#include "rt/ui/display.h"
#include "zelk/globals.h"

namespace zelk {

OutputTarget output_target(std::string_view destino) {
  // "Disco" only as stored: another case prints as usual.
  if (rt::clip(destino) == "Disco") return OutputTarget::Disco;
  const std::string d = rt::upper(rt::clip(destino));
  if (d == "ARCHIVO") return OutputTarget::Archivo;
  if (d == "METAFILE") return OutputTarget::MetaFile;
  if (d == "EMAIL") return OutputTarget::Email;
  return OutputTarget::Preview;
}

OutputTarget current_output_target() {
  return output_target(kep55::KEP_DESTINO.get().view());
}

static std::string base_name() {
  return kep55::KEP_TMPFILE.get().clip();
}

std::string line_file_name() {
  return base_name() + ".syt";
}
std::string page_image_name(int k) {
  return base_name() + fmt::format("{:03d}", k) + ".wmf";
}
std::string page_list_name() {
  return base_name() + ".wsy";
}
std::string disk_print_file_name() {
  return base_name();
}

void OutputFaults::tell(const std::string& file, const rt::data::Status& st) {
  ++count_;
  if (told_) return;
  told_ = true;
  std::string text = "No se pudo escribir el archivo " + file + "|" + st.message() + "|El informe continúa.";
  rt::ui::message(text, procedure_.empty() ? std::string("ZELK") : procedure_, rt::ui::Icon::Exclamation);
}

bool recreate_empty(rt::data::TextFile& asc4, const std::string& name, OutputFaults& faults) {
  GLO_NOMBRE_ASC4 = name;
  asc4.close();
  asc4.set_name(name);
  // The first open takes the file from anyone still writing it; its result tells nothing yet.
  if (asc4.exists() && asc4.open_read_write()) asc4.close();
  if (asc4.exists()) asc4.remove();
  rt::data::Status st = asc4.create();
  if (st) st = asc4.open_read_write();
  if (!st) {
    faults.tell(name, st);
    return false;
  }
  return true;
}

void add_record(rt::data::TextFile& asc4, OutputFaults& faults) {
  if (!asc4.is_open()) return;  // already told when it could not be made
  if (rt::data::Status st = asc4.add(); !st) faults.tell(asc4.name(), st);
}

LineBuilder& LineBuilder::text(std::string_view s) {
  record_ += rt::clip(s);
  record_ += ',';
  return *this;
}

LineBuilder& LineBuilder::heading(std::string_view s) {
  record_ += s;
  record_ += ',';
  return *this;
}

LineBuilder& LineBuilder::number(std::string_view picture, double v) {
  return text(rt::format_picture(picture, v));
}

LineBuilder& LineBuilder::date(rt::LONG day) {
  return text(day == 0 ? std::string() : rt::format_picture("D6.", static_cast<double>(day)));
}

LineBuilder& LineBuilder::plain(double v) {
  return text(rt::plain_number(v));
}

}  // namespace zelk
