// O_TRAERTF: a procedure's document, one file per document key in the documents folder
// (<folder>/<module>/<key>.<ext>, else <folder>/<key>.<ext>). Texts are shown in a window; other
// formats are offered to the user to open.
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "dialog.h"
#include "kep55/kep55.h"
#include "notice.h"

namespace kep55 {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxKeyChars = 100;
constexpr std::size_t kMaxShownChars = 100000;
// Checked against the file's size before reading, so an oversized document never reaches memory.
constexpr std::uintmax_t kMaxTextBytes = 4u << 20;

// A document key names a file in the folder and nothing else: no separators, no "..".
bool plain_key(std::string_view key) {
  // Refusing a leading dot rules out ".." and hidden files; dots further in are harmless because
  // no separator gets through.
  if (key.empty() || key.size() > kMaxKeyChars || key.front() == '.') return false;
  for (char c : key) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

constexpr std::array<const char*, 6> kExtensions = {".txt", ".md", ".html", ".htm", ".pdf", ".rtf"};

// The folder outranks the spelling, and the spelling outranks the extension. For key "Ventas" with
// a usable module, every extension of "Ventas" and then of "ventas" is tried in the module's
// folder before the root, so a .rtf there wins over a .txt in the root. A module that is not a
// plain key is skipped, not reported.
fs::path find_document(const std::string& key, const std::string& module) {
  const fs::path root = documents_folder();
  std::vector<fs::path> folders;
  if (plain_key(module)) folders.push_back(root / module);
  folders.push_back(root);
  std::error_code ec;
  for (const fs::path& dir : folders)
    for (const std::string& name : {key, rt::lower(key)})
      for (const char* ext : kExtensions) {
        fs::path p = dir / (name + ext);
        if (fs::is_regular_file(p, ec)) return p;
      }
  return {};
}

bool is_text(const fs::path& p) {
  std::string ext = rt::lower(p.extension().string());
  return ext == ".txt" || ext == ".md";
}

bool read_text(const fs::path& p, std::string& out) {
  std::error_code ec;
  // On error file_size returns the largest value, so a file that vanished since the search fails
  // this test too.
  if (fs::file_size(p, ec) > kMaxTextBytes || ec) return false;
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  // Repairs invalid UTF-8 so that the character counting and cutting done later work on whole
  // characters.
  out = rt::sanitize_utf8(ss.str());
  return !in.bad();
}

struct DocumentFields {
  CString<256> documento;
  CString<kMaxShownChars + 1> texto;
};

}  // namespace

// Does nothing under a web host, where no user can answer a window, nor for a blank key. A key
// that is not plain never touches the disk and gets the same notice as a missing document.
void O_TRAERTF(std::string_view document, std::string_view, std::string_view module,
               std::string_view procedure) {
  if (web_host_mode()) return;
  const std::string key = rt::clip(rt::trim_left(document)), proc = rt::clip(procedure);
  if (key.empty()) return;
  const std::string caption = "Ayuda";
  fs::path found = plain_key(key) ? find_document(key, rt::clip(module)) : fs::path();
  if (found.empty()) {
    detail::notice("No hay documento de ayuda para el procedimiento " + proc + ".|Se busca el archivo " +
                       key + " (.txt, .md, .html, .pdf o .rtf) en la carpeta " + documents_folder().string(),
                   caption, rt::ui::Icon::Information);
    return;
  }
  if (!is_text(found)) {
    rt::ui::display().offer_file(found.string(), "Documento de " + proc);
    return;
  }
  DocumentFields f;
  std::string text;
  if (!read_text(found, text)) {
    detail::notice("No se pudo leer el documento|" + found.string(), caption, rt::ui::Icon::Hand);
    return;
  }
  if (rt::char_count(text) > kMaxShownChars) {
    const std::string more = "\n[…] El documento sigue en " + found.string();
    // The cut leaves room for the pointer to the file, so the result still fits the limit and the
    // field bound to the window.
    text = rt::cut(text, kMaxShownChars - rt::char_count(more)) + more;
  }
  f.documento = found.string();
  f.texto = text;
  rt::Bindings vars;
  vars.bind_value("LOC:DOCUMENTO", f.documento);
  vars.bind_value("LOC:TEXTO", f.texto);
  auto made = rt::ui::Window::create("KEPDOC", "WINDOW", vars, {"O_TRAERTF"});
  if (!made) {
    detail::notice("No se pudo abrir la ventana del documento|" + made.error, caption, rt::ui::Icon::Hand);
    return;
  }
  made.window->set_title("Ayuda - " + proc);
  // The close button takes the accepting role; the inherited Accept() agrees at once, so pressing
  // it ends the dialog.
  detail::Dialog dialog(*made.window, "?Cerrar", "");
  dialog.Run();
}

}  // namespace kep55
