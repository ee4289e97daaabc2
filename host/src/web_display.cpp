/*
 * Links the threads that run procedures with the threads that serve browser requests. The first
 * kind report windows, boxes, files and previews, which are kept under m_ and logged by push()
 * with a running number; the second kind take a snapshot from state() and then follow it with
 * events_after(). Input for a window or box is checked against that record and passed on to
 * rt::ui. Preview work is queued as jobs instead, run by the thread blocked in show_preview, and
 * its result comes back through a promise. Once shutdown() sets stopping_, the waits on changed_
 * end.
 */
#include "web_display.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>

#include "kep55/kep55.h"
#include "rt/print_preview.h"
#include "rt/report/printer.h"
#include "rt/report/render.h"
#include "rt/ui/layout.h"

namespace host::web {

namespace {

using nlohmann::json;
using rt::ui::UserInput;

// Events kept for browsers that lag behind. With seq_ at 2500 the log starts at 501, so a reader
// at 500 still catches up, while one at 499 has lost an event and gets a reset.
constexpr std::size_t kLogLimit = 2000;

json rect_json(const rt::ui::Rect& r) {
  return json::array({r.x, r.y, r.w, r.h});
}

// A file that cannot be opened reads as an empty string, without an error.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A value of another type counts as absent: get<std::string> would throw on it.
std::string text_field(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A missing key, text or a fraction gives `otherwise`. get<int> narrows silently, so callers run
// past_int over the same keys first.
int int_field(const json& j, const char* key, int otherwise = 0) {
  auto it = j.find(key);
  return it != j.end() && it->is_number_integer() ? it->get<int>() : otherwise;
}

// A whole number in the body that no int holds: refused, never cut down to another number.
bool past_int(const json& j, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) continue;
    // Unsigned values are compared as unsigned, since 18446744073709551615 read as int64 would be
    // -1 and pass. So 2147483647 is accepted and 2147483648 refused; unchecked, 4294967297 would
    // arrive as 1.
    if (it->is_number_unsigned() ? it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX)
                                 : it->get<std::int64_t>() < INT32_MIN || it->get<std::int64_t>() > INT32_MAX)
      return true;
  }
  return false;
}

// The parser marks just non-negative whole numbers as unsigned, so -5, "5" and a missing key all
// give 0.
std::uint64_t id_field(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_number_unsigned() ? it->get<std::uint64_t>() : 0;
}

// A new empty file of our own in the temporary folder, named ...<suffix>; empty when none could be
// made.
std::string temp_file(const char* suffix) {
  std::error_code ec;
  std::string path = (std::filesystem::temp_directory_path(ec) / "zelk-web-XXXXXX").string();
  if (ec) path = "/tmp/zelk-web-XXXXXX";
  path += suffix;
  // mkstemps replaces the X's in place and creates the file; it needs the suffix length to find
  // them, 4 for ".pdf". The file stays on disk for a writer to fill by name, and the caller
  // removes it.
  int fd = ::mkstemps(path.data(), static_cast<int>(std::strlen(suffix)));
  if (fd < 0) return {};
  ::close(fd);
  return path;
}

// Where "print" sends the pages: a file ("Disco"), a print queue, or nowhere (empty).
std::string printer_in_use() {
  // Printing to a file wins over a device: with to_file set and no file name the result is empty
  // even if a queue is configured, and preview_action then refuses "print".
  rt::report::PrintSettings s = rt::report::Printer::global().settings();
  if (s.to_file) return s.file.empty() ? std::string() : "archivo " + s.file;
  return s.device.empty() ? rt::report::default_printer() : s.device;
}

}  // namespace

// Needs no m_, as it works from the view it is given; the instance number, which does need the
// lock, is added by window_json.
json view_json(const rt::ui::WindowView& v) {
  json controls = json::array();
  // Entries take what is typed through their pictures; the browser checks typing against them.
  const rt::ui::WindowDef* def = rt::ui::find_window(v.module, v.structure);
  for (const auto& c : v.controls) {
    json o = {{"number", c.number},     {"parent", c.parent},      {"kind", rt::ui::kind_name(c.kind)},
              {"name", c.name},         {"text", c.text},          {"value", c.value},
              {"tip", c.tip},           {"icon", c.icon},          {"hidden", c.hidden},
              {"visible", c.visible},   {"disabled", c.disabled},  {"readonly", c.readonly},
              {"required", c.required}, {"default", c.is_default}, {"selected", c.selected},
              {"checked", c.checked},   {"progress", c.progress},  {"rect", rect_json(c.rect)}};
    // A control without items, headings or rows gets no such key, so a missing key means an empty
    // list.
    if (!c.items.empty()) o["items"] = c.items;
    if (!c.headings.empty()) o["headings"] = c.headings;
    if (!c.rows.empty()) o["rows"] = c.rows;
    const rt::ui::ControlDef* d = def ? def->control(c.number) : nullptr;
    // The picture comes from the window's definition, not from the view. It is left out when no
    // definition is found or when the control with that number is of another kind there.
    if (d && d->kind == c.kind && !d->picture.empty()) o["picture"] = d->picture;
    controls.push_back(std::move(o));
  }
  return {{"id", v.id},
          {"module", v.module},
          {"structure", v.structure},
          {"title", v.title},
          {"procedure", v.procedure},
          {"rect", rect_json(v.rect)},
          {"font", {{"face", v.font.face}, {"size", v.font.size}, {"style", v.font.style}}},
          {"focus", v.focus},
          {"version", v.version},
          {"controls", std::move(controls)}};
}

// One thing the browser asked a preview to do; done on the preview's own thread.
struct WebDisplay::PreviewJob {
  std::string action;
  // For "viewport" these are width and height; otherwise `number` is the page, the zoom or the
  // command id, and number2 is not used.
  int number = 0, number2 = 0;
  // Set once by show_preview, either after the work or when the preview ends with the job still
  // queued.
  std::promise<Outcome> done;
  // Written before `done` is set and read only after a successful result, so it needs no lock.
  std::string bytes;  // render, pdf: what was made
};

// Shared by previews_ and the running show_preview call. The model belongs to that call's caller,
// so both pointers hold only until show_preview returns; the entry leaves previews_ before that.
struct WebDisplay::PreviewEntry {
  std::uint64_t id = 0;
  rt::ui::PreviewModel* model = nullptr;
  rt::ui::PagePreviewModel* pages = nullptr;  // null when the model cannot draw pages
  // Filled by browser threads and emptied in order by the preview's thread, both under m_.
  std::deque<std::shared_ptr<PreviewJob>> jobs;
  nlohmann::json desc;  // made on the preview's thread: the browser's threads never touch the model
  std::string printer;  // where "print" sends the pages; empty: the browser prints the PDF
  int instance = 1;     // the number of its thread's windows
  bool running = true;
};

namespace {

// A page as PNG (render) or every page as one PDF, made in a file of our own and read back.
Outcome make_document(rt::ui::PagePreviewModel& pages, bool pdf, int page, std::string& bytes) {
  std::vector<std::string> files;
  if (pdf) {
    // A PDF is built from page files, which come from PrintPreviewClass; another model may render
    // PNG pages and still get 409 here.
    auto* own = dynamic_cast<rt::PrintPreviewClass*>(&pages);
    if (!own) return Outcome::fail(409, "esta vista previa no da sus páginas");
    for (int n = 1; n <= own->page_count(); ++n) files.push_back(own->PageFile(n));
    if (files.empty()) return Outcome::fail(404, "el informe no tiene páginas");
  }
  std::string path = temp_file(pdf ? ".pdf" : ".png");
  if (path.empty()) return Outcome::fail(500, "no se pudo crear un archivo temporal");
  Outcome out;
  std::string error;
  if (pdf) {
    rt::report::Status st = rt::report::write_pdf(files, path);
    if (!st.ok()) out = Outcome::fail(500, st.message);
  } else if (!pages.render_png(page, path, &error)) {
    out = Outcome::fail(404, error.empty() ? "la página no existe" : error);
  }
  // The bytes are read before the file is removed, and only on success. Removal happens either
  // way, with an error code so that a failure neither throws nor changes the outcome.
  if (out.status == 200) bytes = read_bytes(path);
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return out;
}

}  // namespace

WebDisplay::WebDisplay() = default;

// Waiters are woken but not waited for, so threads inside show_preview or events_after must have
// left before the object is destroyed.
WebDisplay::~WebDisplay() {
  shutdown();
}

// Numbers start at 1 and have no gaps, which events_after relies on to detect lost events.
// Everyone is notified because previews waiting for jobs and browsers waiting for events share
// changed_.
void WebDisplay::push(json event) {
  event["seq"] = ++seq_;
  log_.emplace_back(seq_, std::move(event));
  while (log_.size() > kLogLimit) log_.pop_front();
  changed_.notify_all();
}

int WebDisplay::enter_desk(const std::string& procedure) {
  auto [it, fresh] = desks_.try_emplace(std::this_thread::get_id());
  Desk& d = it->second;
  if (fresh) {
    d.procedure = procedure;
    // A new desk takes the lowest number free among threads with the same procedure: with 1 and 3
    // taken it gets 2. Later windows of the thread keep that number, whatever their procedure.
    std::set<int> taken;
    for (auto& [thread, other] : desks_)
      if (&other != &d && other.procedure == procedure) taken.insert(other.instance);
    while (taken.count(d.instance)) ++d.instance;
  }
  // Each call must be matched by one leave_desk, or the number is never freed.
  ++d.open;
  return d.instance;
}

// The thread is passed in because a window counts for the thread that opened it, whichever one
// closes it.
void WebDisplay::leave_desk(std::thread::id thread) {
  auto it = desks_.find(thread);
  if (it != desks_.end() && --it->second.open <= 0) desks_.erase(it);
}

json WebDisplay::window_json(const rt::ui::WindowView& v) const {
  json o = view_json(v);
  auto t = window_thread_.find(v.id);
  // desks_.end() stands for both misses, an unknown window and a thread without a desk; either
  // gives instance 1.
  auto d = t == window_thread_.end() ? desks_.end() : desks_.find(t->second);
  o["instance"] = d == desks_.end() ? 1 : d->second.instance;
  return o;
}

void WebDisplay::window_opened(const rt::ui::WindowView& view) {
  std::lock_guard lock(m_);
  // This also runs for every change, so only an id not seen before enters the desk; otherwise the
  // open count would grow with each repaint. It must come before window_json, which looks up the
  // instance through window_thread_.
  if (!windows_.count(view.id)) {
    enter_desk(view.procedure);
    window_thread_[view.id] = std::this_thread::get_id();
  }
  windows_[view.id] = view;
  push({{"type", "window"}, {"view", window_json(view)}});
}

// A change is sent as the whole view, not as a difference, so the browser replaces what it has.
void WebDisplay::window_changed(const rt::ui::WindowView& view) {
  window_opened(view);
}

void WebDisplay::window_closed(rt::ui::WindowId id) {
  std::lock_guard lock(m_);
  windows_.erase(id);
  // The count drops only while the window has a recorded thread, so a repeated close cannot free a
  // desk that other windows still use.
  if (auto t = window_thread_.find(id); t != window_thread_.end()) {
    leave_desk(t->second);
    window_thread_.erase(t);
  }
  push({{"type", "closed"}, {"id", id}});
}

void WebDisplay::message_shown(const rt::ui::MessageRequest& r) {
  std::lock_guard lock(m_);
  json buttons = json::array();
  // Buttons are single-bit flags; doubling b from ButtonOk to ButtonCancel lists their names in
  // bit order.
  for (unsigned b = rt::ui::ButtonOk; b <= rt::ui::ButtonCancel; b <<= 1)
    if (r.box.buttons & b) buttons.push_back(rt::ui::button_name(b));
  unsigned def = r.box.default_button;
  json e = {{"type", "message"},
            {"id", r.id},
            {"owner", r.owner},
            {"caption", r.box.caption},
            {"lines", r.lines},
            {"icon", static_cast<int>(r.box.icon)},
            {"buttons", std::move(buttons)},
            {"default", def ? std::string(rt::ui::button_name(def)) : std::string()}};
  // The stored copy lets state() show the box to a browser that connects while it waits;
  // message_closed removes it.
  messages_[r.id] = e;
  push(std::move(e));
}

void WebDisplay::message_closed(std::uint64_t id) {
  std::lock_guard lock(m_);
  // A box already gone sends no second event.
  if (messages_.erase(id)) push({{"type", "message_closed"}, {"id", id}});
}

void WebDisplay::set_clipboard(const std::string& text) {
  std::lock_guard lock(m_);
  clipboard_ = text;
  push({{"type", "clipboard"}, {"text", text}});
}

std::string WebDisplay::clipboard() const {
  std::lock_guard lock(m_);
  return clipboard_;
}

// Positions in this list are the "index" values of offered files, so both must come from the same
// record.
std::vector<std::string> WebDisplay::run_files() {
  return kep55::written_files();
}

namespace {

// What the link of a file the run wrote says, by the kind of file its name tells.
std::string describe_file(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // Lowercased so that "P1.WMF" is matched as ".wmf". The cast to unsigned char is needed because
  // tolower is undefined for negative values, which accented bytes can give.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".syt") return "Archivo de líneas del informe";
  if (ext == ".wsy") return "Lista de las páginas del informe";
  if (ext == ".wmf") return "Página del informe (imagen)";
  if (ext.empty()) return "Informe impreso en archivo (Disco)";
  return "Archivo del informe";
}

}  // namespace

void WebDisplay::offer(const std::string& path, const std::string& description,
                       std::optional<std::size_t> index) {
  // The index identifies a file, so a second offer updates the entry and sends it again. Without
  // an index there is nothing to match by and each offer adds an entry.
  if (index)
    for (json& o : offered_)
      if (o.contains("index") && o["index"] == *index) {
        o["description"] = description;
        push(o);
        return;
      }
  json f = {{"type", "file"},
            {"name", std::filesystem::path(path).filename().string()},
            {"description", description}};
  // Only a file the run recorded as written can be fetched; others are named, not served.
  if (index) f["index"] = *index;
  offered_.push_back(f);
  push(f);
}

void WebDisplay::offer_file(const std::string& path, const std::string& description) {
  std::error_code ec;
  // The path is made absolute and normalized for comparison with the record; the loop below also
  // tries it as given.
  std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec) full = path;
  auto files = run_files();
  std::optional<std::size_t> index;
  // Runs from the newest record down, so a path recorded at 0 and 2 gives 2. Testing before the
  // decrement keeps an empty list from wrapping around.
  for (std::size_t i = files.size(); i-- > 0;)
    if (files[i] == full || files[i] == path) {
      index = i;
      break;
    }
  std::lock_guard lock(m_);
  offer(path, description, index);
}

void WebDisplay::file_written(const std::string& path, std::size_t index) {
  std::lock_guard lock(m_);
  offer(path, describe_file(path), index);
}

// Calls into the model, so it may run only on the preview's thread; others read the result from
// desc. Page and zoom are present only for models that draw pages.
json WebDisplay::preview_json(const PreviewEntry& p) const {
  json o = {{"id", p.id},
            {"title", p.model->title()},
            {"procedure", p.model->procedure()},
            {"pages", p.model->page_count()},
            {"printer", p.printer},
            {"instance", p.instance}};
  json commands = json::array();
  for (auto& c : p.model->commands()) commands.push_back({{"id", c.id}, {"text", c.text}});
  o["commands"] = std::move(commands);
  if (p.pages) {
    o["page"] = p.pages->current_page();
    o["zoom"] = p.pages->zoom();
    o["zoom_name"] = rt::ui::zoom_name(p.pages->zoom());
  }
  return o;
}

// Blocks the calling thread until the user prints or closes, or until shutdown. Meanwhile that
// thread runs the queued jobs one at a time.
rt::ui::PreviewAnswer WebDisplay::show_preview(rt::ui::PreviewModel& model) {
  auto entry = std::make_shared<PreviewEntry>();
  entry->model = &model;
  entry->pages = dynamic_cast<rt::ui::PagePreviewModel*>(&model);
  entry->printer = printer_in_use();  // asked once, outside the lock: CUPS may take its time
  std::unique_lock lock(m_);
  // Nothing is registered yet, so there is nothing to undo.
  if (stopping_) return rt::ui::PreviewAnswer::Close;
  entry->id = next_preview_++;
  entry->instance = enter_desk(model.procedure());
  previews_[entry->id] = entry;
  entry->desc = preview_json(*entry);
  push({{"type", "preview"}, {"preview", entry->desc}});

  rt::ui::PreviewAnswer answer = rt::ui::PreviewAnswer::Close;
  for (;;) {
    // Every push() wakes this wait too, hence the test of the entry's own queue.
    changed_.wait(lock, [&] { return stopping_ || !entry->jobs.empty(); });
    if (stopping_) break;
    auto job = entry->jobs.front();
    entry->jobs.pop_front();
    // Ends the loop without running what was queued behind it; those jobs get 409 below.
    if (job->action == "print" || job->action == "close") {
      answer = job->action == "print" ? rt::ui::PreviewAnswer::Print : rt::ui::PreviewAnswer::Close;
      job->done.set_value(Outcome::ok());
      break;
    }
    // The model runs unlocked: a command may open windows and boxes of its own.
    lock.unlock();
    Outcome out;
    if (job->action == "command") {
      model.take_command(job->number);
    } else if (!entry->pages) {
      out = Outcome::fail(409, "esta vista previa no muestra páginas");
    } else if (job->action == "page") {
      entry->pages->go_to_page(job->number);
    } else if (job->action == "zoom") {
      if (!rt::ui::valid_zoom(job->number)) out = Outcome::fail(400, "zoom no válido");
      entry->pages->set_zoom(job->number);
    } else if (job->action == "viewport") {
      if (job->number > 0 && job->number2 > 0 && job->number <= 10000 && job->number2 <= 10000)
        entry->pages->set_viewport(job->number, job->number2);
      else
        out = Outcome::fail(400, "tamaño no válido");
    } else if (job->action == "render" || job->action == "pdf") {
      out = make_document(*entry->pages, job->action == "pdf", job->number, job->bytes);
    } else {
      out = Outcome::fail(400, "acción desconocida");
    }
    lock.lock();
    // Rendering changes nothing the browser shows, so it sends no event. For the rest, desc is
    // refreshed before the promise is set, so whoever gets the reply finds state() up to date.
    if (job->action != "render" && job->action != "pdf") {
      entry->desc = preview_json(*entry);
      push({{"type", "preview"}, {"preview", entry->desc}});
    }
    job->done.set_value(out);
  }
  // Without an answer these requesters would wait out their whole time limit. The lock is held
  // from here through the erase, so no job can be added to a queue that nobody reads.
  for (auto& job : entry->jobs) job->done.set_value(Outcome::fail(409, "la vista previa se cerró"));
  entry->jobs.clear();
  entry->running = false;
  previews_.erase(entry->id);
  leave_desk(std::this_thread::get_id());
  push({{"type", "preview_closed"}, {"id", entry->id}});
  return answer;
}

// The number and the contents are read under one lock, so events_after(seq) continues with no gap
// and no repeat.
json WebDisplay::state() const {
  std::lock_guard lock(m_);
  json windows = json::array(), messages = json::array(), previews = json::array();
  for (auto& [id, v] : windows_) windows.push_back(window_json(v));
  for (auto& [id, e] : messages_) messages.push_back(e);
  for (auto& [id, p] : previews_) previews.push_back(p->desc);
  return {{"seq", seq_},          {"windows", windows}, {"messages", messages},
          {"previews", previews}, {"files", offered_},  {"clipboard", clipboard_}};
}

json WebDisplay::events_after(std::uint64_t after, std::chrono::milliseconds wait) const {
  std::unique_lock lock(m_);
  changed_.wait_for(lock, wait, [&] { return stopping_ || seq_ > after; });
  // Two cases need a fresh state: a number ahead of ours, such as 40 when seq_ is 12, and a next
  // event already dropped from the log. Testing the first one first also keeps after + 1 from
  // overflowing.
  if (after > seq_ || (!log_.empty() && log_.front().first > after + 1)) return {{"reset", true}};
  json events = json::array();
  for (auto& [seq, e] : log_)
    if (seq > after) events.push_back(e);
  // After a timeout the list is empty and seq unchanged, so the browser simply asks again unless
  // "ended" is true.
  return {{"seq", seq_}, {"events", std::move(events)}, {"ended", stopping_}};
}

Outcome WebDisplay::input(const json& r) {
  if (!r.is_object()) return Outcome::fail(400, "se esperaba un objeto");
  if (past_int(r, {"control", "number", "number2"})) return Outcome::fail(400, "número fuera de rango");
  rt::ui::WindowId id = id_field(r, "window");
  std::string kind = text_field(r, "kind"), control = text_field(r, "control");
  UserInput in;
  {
    std::lock_guard lock(m_);
    auto w = windows_.find(id);
    if (w == windows_.end()) return Outcome::fail(404, "la ventana no está abierta");
    auto number = r.find("control");
    if (number != r.end() && number->is_number_integer()) {
      // Numbers are taken to run from 1 to the count: with 12 controls, 0 and 13 are refused.
      int n = number->get<int>();
      if (n < 1 || n > static_cast<int>(w->second.controls.size()))
        return Outcome::fail(400, "la ventana no tiene el control " + std::to_string(n));
      in.control = n;
    } else if (!control.empty()) {
      const rt::ui::ControlView* c = w->second.find(control);
      if (!c) return Outcome::fail(400, "la ventana no tiene el control " + control);
      in.control = c->number;
    }
  }
  static const std::map<std::string, UserInput::Kind> kinds = {
      {"press", UserInput::Kind::Press},   {"type", UserInput::Kind::Type},
      {"choose", UserInput::Kind::Choose}, {"choose_row", UserInput::Kind::ChooseRow},
      {"check", UserInput::Kind::Check},   {"focus", UserInput::Kind::Focus},
      {"key", UserInput::Kind::Key},       {"close", UserInput::Kind::Close},
      {"resize", UserInput::Kind::Resize}};
  auto k = kinds.find(kind);
  if (k == kinds.end()) return Outcome::fail(400, "entrada desconocida \"" + kind + "\"");
  in.kind = k->second;
  // Keys, closing and resizing may go to the window as a whole; the other kinds need a control,
  // and 0 means none was named.
  bool needs_control = in.kind != UserInput::Kind::Key && in.kind != UserInput::Kind::Close &&
                       in.kind != UserInput::Kind::Resize;
  if (needs_control && in.control == 0) return Outcome::fail(400, "falta el control");
  in.text = text_field(r, "text");
  in.number = int_field(r, "number");
  in.number2 = int_field(r, "number2");
  auto on = r.find("on");
  in.on = on != r.end() && on->is_boolean() && on->get<bool>();
  if (in.kind == UserInput::Kind::Key) {
    auto key = rt::ui::parse_key(text_field(r, "key"));
    if (!key) return Outcome::fail(400, "tecla desconocida");
    in.key = *key;
  }
  // The lock was released after the check, so the window may have closed since; a false result
  // reports that.
  if (!rt::ui::post_input(id, std::move(in))) return Outcome::fail(409, "la ventana ya se cerró");
  return Outcome::ok();
}

Outcome WebDisplay::answer(const json& r) {
  if (!r.is_object()) return Outcome::fail(400, "se esperaba un objeto");
  std::uint64_t id = id_field(r, "id");
  unsigned button = rt::ui::parse_button(text_field(r, "button"));
  if (button == 0) return Outcome::fail(400, "botón desconocido");
  {
    std::lock_guard lock(m_);
    // The box stays in messages_ until message_closed is called; answering does not remove it.
    if (!messages_.count(id)) return Outcome::fail(404, "el mensaje ya no espera respuesta");
  }
  rt::ui::answer_message(id, button);
  return Outcome::ok();
}

Outcome WebDisplay::preview_action(std::uint64_t preview, const json& r) {
  if (!r.is_object()) return Outcome::fail(400, "se esperaba un objeto");
  if (past_int(r, {"number", "width", "height"})) return Outcome::fail(400, "número fuera de rango");
  // "render" and "pdf" are left out because they return bytes, which go through preview_page and
  // preview_pdf.
  static const char* known[] = {"page", "zoom", "viewport", "command", "print", "close"};
  auto job = std::make_shared<PreviewJob>();
  job->action = text_field(r, "action");
  if (std::find(std::begin(known), std::end(known), job->action) == std::end(known))
    return Outcome::fail(400, "acción desconocida");
  job->number = int_field(r, job->action == "viewport" ? "width" : "number");
  job->number2 = int_field(r, "height");
  auto done = job->done.get_future();
  {
    std::lock_guard lock(m_);
    auto p = previews_.find(preview);
    if (p == previews_.end() || stopping_) return Outcome::fail(404, "la vista previa no está abierta");
    // Without a printer the preview stays open and the browser prints its PDF.
    if (job->action == "print" && p->second->printer.empty())
      return Outcome::fail(409, "No hay ninguna impresora instalada: imprima el PDF desde el navegador");
    p->second->jobs.push_back(job);
    changed_.notify_all();
  }
  // A command may open a dialog that waits for the user: the answer does not wait for it.
  if (job->action == "command") return Outcome::ok();
  // On a timeout the job stays queued and may still run later; shared ownership keeps its promise
  // alive for that.
  if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
    return Outcome::fail(503, "la vista previa está ocupada");
  return done.get();
}

Outcome WebDisplay::run_job(std::uint64_t preview, const std::shared_ptr<PreviewJob>& job,
                            std::chrono::milliseconds wait) {
  auto done = job->done.get_future();
  {
    std::lock_guard lock(m_);
    auto p = previews_.find(preview);
    if (p == previews_.end() || stopping_) return Outcome::fail(404, "la vista previa no está abierta");
    // The page is checked against desc, not the model, which belongs to the other thread. With 8
    // pages, 0 and 9 are refused without queuing anything.
    if (job->action == "render" && (job->number < 1 || job->number > p->second->desc.value("pages", 0)))
      return Outcome::fail(404, "la página no existe");
    p->second->jobs.push_back(job);
    changed_.notify_all();
  }
  if (done.wait_for(wait) != std::future_status::ready)
    return Outcome::fail(503, "la vista previa está ocupada");
  return done.get();
}

Outcome WebDisplay::preview_page(std::uint64_t preview, int page, std::string& png,
                                 std::chrono::milliseconds wait) {
  auto job = std::make_shared<PreviewJob>();
  job->action = "render";
  job->number = page;
  Outcome out = run_job(preview, job, wait);
  // After a 503 the preview's thread may still be writing these bytes, so they are touched only on
  // success and `png` otherwise stays as it was.
  if (out.status == 200) png = std::move(job->bytes);
  return out;
}

Outcome WebDisplay::preview_pdf(std::uint64_t preview, std::string& pdf, std::chrono::milliseconds wait) {
  auto job = std::make_shared<PreviewJob>();
  job->action = "pdf";
  Outcome out = run_job(preview, job, wait);
  if (out.status == 200) pdf = std::move(job->bytes);
  return out;
}

// Returns at once, without waiting for the previews to end. stopping_ is never cleared, so a
// second call, as from the destructor, changes nothing.
void WebDisplay::shutdown() {
  std::lock_guard lock(m_);
  stopping_ = true;
  changed_.notify_all();
}

// A copy taken under the lock; a window may close before the caller uses its id.
std::vector<rt::ui::WindowId> WebDisplay::open_windows() const {
  std::lock_guard lock(m_);
  std::vector<rt::ui::WindowId> ids;
  for (auto& [id, v] : windows_) ids.push_back(id);
  return ids;
}

}  // namespace host::web
