#include "zelk/output_files.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "kep55/kep55.h"
#include "rt/picture.h"
#include "rt/ui/display.h"
#include "rt/whole_file.h"
#include "zelk/globals.h"
#include "zelk/number_text.h"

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
  // Asked for every row: the destination's text is read again only when it changes.
  thread_local std::optional<std::string> destino;
  thread_local OutputTarget target = OutputTarget::Preview;
  const auto& now = kep55::KEP_DESTINO.ref();  // the thread's own value
  if (destino != now.view()) {
    target = output_target(now.view());
    destino = now.str();
  }
  return target;
}

static std::string base_name() {
  return kep55::KEP_TMPFILE.get().clip();
}

std::string line_file_name() {
  return base_name() + ".syt";
}
std::string page_image_name(int k) {
  return page_image_name(base_name(), k);
}
std::string page_image_name(std::string_view base, int k) {
  return fmt::format("{}{:03d}.wmf", base, k);
}
std::string page_list_name() {
  return base_name() + ".wsy";
}
std::string disk_print_file_name() {
  return base_name();
}

void OutputFaults::tell(const std::string& file, const rt::data::Status& st) {
  tell(file, st.message());
}

void OutputFaults::tell(const std::string& file, const std::string& why) {
  ++count_;
  kep55::record_output(kep55::OutputState::NotWritten, file, why);
  if (told_) return;
  told_ = true;
  std::string text = "No se pudo escribir el archivo " + file + "|" + why + "|El informe continúa.";
  rt::ui::message(text, procedure_.empty() ? std::string("ZELK") : procedure_, rt::ui::Icon::Exclamation);
}

namespace {

// The name a partial file stands for.
std::string final_name(const std::string& partial) {
  const std::string_view suffix = rt::kIncompleteSuffix;
  if (partial.size() > suffix.size() && partial.compare(partial.size() - suffix.size(), suffix.size(), suffix) == 0)
    return partial.substr(0, partial.size() - suffix.size());
  return partial;
}

void abandon(rt::data::TextFile& asc4) {
  const std::string partial = asc4.name();
  asc4.close();
  ::unlink(partial.c_str());
}

}  // namespace

bool recreate_empty(rt::data::TextFile& asc4, const std::string& name, OutputFaults& faults) {
  GLO_NOMBRE_ASC4 = name;
  asc4.close();
  std::string why;
  if (!rt::replaceable(name, why)) {
    faults.tell(name, why + ": " + name);
    return false;
  }
  asc4.set_name(rt::incomplete_name(name));
  // Created empty, then held: another run writing the same name is refused, not mixed in.
  rt::data::Status st = asc4.create();
  if (st) st = asc4.open_read_write();
  if (st) {
    rt::data::TextFile old(asc4.record_chars());
    old.set_name(name);
    if (old.exists()) st = old.remove();  // refused while another program holds it
    if (!st) abandon(asc4);
  }
  if (!st) {
    faults.tell(name, st);
    return false;
  }
  return true;
}

void add_record(rt::data::TextFile& asc4, OutputFaults& faults) {
  if (!asc4.is_open()) return;  // already told when it could not be made
  if (rt::data::Status st = asc4.add(); !st) {
    const std::string name = final_name(asc4.name());
    abandon(asc4);
    faults.tell(name, st);
  }
}

bool finish_output(rt::data::TextFile& asc4, bool whole, OutputFaults& faults) {
  if (!asc4.is_open()) return false;  // never made, or given up: already told
  const std::string partial = asc4.name();
  const std::string name = final_name(partial);
  if (!whole) {
    asc4.close();
    kep55::record_output(kep55::OutputState::Incomplete, partial);
    return false;
  }
  std::string why;
  // Renamed while it is held, so that no other run takes the partial file meanwhile.
  if (!rt::replaceable(name, why) || ::rename(partial.c_str(), name.c_str()) != 0) {
    if (why.empty()) why = std::strerror(errno);
    abandon(asc4);
    faults.tell(name, why + ": " + name);
    return false;
  }
  asc4.set_name(name);
  if (rt::data::Status st = asc4.close(); !st) {
    ::unlink(name.c_str());
    faults.tell(name, st);
    return false;
  }
  kep55::record_written_file(name);
  return true;
}

LineBuilder& LineBuilder::text(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;  // trailing blanks left out
  record_.append(s.data(), n);
  record_ += separator_;
  return *this;
}

LineBuilder& LineBuilder::heading(std::string_view s) {
  record_ += s;
  record_ += ',';
  return *this;
}

LineBuilder& LineBuilder::number(std::string_view picture, double v) {
  return text(rt::parsed_picture(picture).format(v));
}

LineBuilder& LineBuilder::date(rt::LONG day) {
  if (day == 0) return text({});
  // A run's rows share the few hundred days of its periods: each day's text is made once.
  thread_local std::unordered_map<rt::LONG, std::string> texts;
  auto it = texts.find(day);
  if (it == texts.end()) {
    if (texts.size() >= 4096) texts.clear();
    it = texts.emplace(day, rt::parsed_picture("D6.").format(static_cast<double>(day))).first;
  }
  return text(it->second);
}

LineBuilder& LineBuilder::plain(double v) {
  return text(plain_number_text(v));
}

}  // namespace zelk
