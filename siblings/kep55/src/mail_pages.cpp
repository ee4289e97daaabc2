// The mail of a page list: the list read, its pages made attachments, the Spanish text.
#include <fmt/format.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include "kep55/mail.h"
#include "rt/text.h"

namespace kep55 {

namespace {

// Folds just A to Z, without consulting the locale, so that `.WMF` and `.wmf` compare alike below;
// other bytes, accented UTF-8 ones included, pass unchanged.
std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A name for one line of text: control characters, line breaks above all, dropped.
std::string one_line(std::string_view s) {
  std::string out;
  for (char c : rt::sanitize_utf8(s))
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
  return rt::clip(out);
}

// A whole file; false when it cannot be read to its end.
bool read_whole(const std::filesystem::path& file, std::string& out, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = std::error_code(errno, std::generic_category()).message();
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) {
    why = "error de lectura";
    return false;
  }
  out = std::move(s).str();
  return true;
}

}  // namespace

// The file is read whole and then cut at line breaks: the first line is kept as the geometry, and
// each later non-empty line is one page path. `ok` is set at the very end, so every early return
// carries its reason in `message` instead.
PageList read_page_list(const std::filesystem::path& file) {
  PageList r;
  std::string text, why;
  if (!read_whole(file, text, why)) {
    r.message = fmt::format("No se puede leer la lista de páginas \"{}\": {}.", file.string(), why);
    return r;
  }
  std::size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // A list with CRLF line ends leaves a `\r` on each line once it is cut at `\n`; kept, it would
    // become part of the page's path.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = rt::clip(line);
    start = end + 1;
    if (first) {
      // `rfind` with position 0 tests the start of the line alone, so a blank first line is
      // refused as well.
      if (line.rfind("#REPORT", 0) != 0) {
        r.message = fmt::format(
            "El archivo \"{}\" no es una lista de páginas: su primera línea no empieza con #REPORT.",
            file.string());
        return r;
      }
      r.geometry = line;
      first = false;
    } else if (!line.empty()) {
      r.pages.push_back(std::move(line));
    }
  }
  // Still true when the file had no bytes, because the loop did not run; a list with its `#REPORT`
  // line but no pages is told apart below.
  if (first) {
    r.message = fmt::format("La lista de páginas \"{}\" está vacía.", file.string());
    return r;
  }
  if (r.pages.empty()) {
    r.message = fmt::format("La lista de páginas \"{}\" no nombra ninguna página.", file.string());
    return r;
  }
  r.ok = true;
  return r;
}

PageMailMessage page_mail_message(const MailAccount& account, const PageMail& mail) {
  PageMailMessage r;
  PageList list = read_page_list(mail.page_list);
  if (!list.ok) {
    r.error = list.message;
    return r;
  }
  MailMessage& m = r.message;
  for (const std::string& page : list.pages) {
    MailAttachment a;
    std::string why;
    // One unreadable page gives up the whole message, so a report is not mailed with pages
    // missing.
    if (!read_whole(page, a.data, why)) {
      r.error = fmt::format("No se puede leer la página \"{}\" de la lista \"{}\": {}.", page,
                            mail.page_list.string(), why);
      return r;
    }
    const std::filesystem::path p(page);
    a.filename = p.filename().string();
    a.content_type = lower_ascii(p.extension().string()) == ".wmf" ? "image/wmf" : "application/octet-stream";
    m.attachments.push_back(std::move(a));
  }
  // Both names reach the subject and the body, so they are reduced to one line first. Procedure
  // VENTAS with company Norte gives `Reporte VENTAS - Norte`; with an empty company, `Reporte
  // VENTAS`.
  const std::string procedure = one_line(mail.procedure);
  const std::string company = one_line(mail.company);
  m.from = account.settings.sender;
  m.to = account.settings.recipients;
  m.subject = company.empty() ? fmt::format("Reporte {}", procedure)
                              : fmt::format("Reporte {} - {}", procedure, company);
  const std::size_t n = m.attachments.size();
  const std::string of_company = company.empty() ? std::string() : fmt::format(" de la compañía {}", company);
  m.body = n == 1 ? fmt::format("Se adjunta la página del reporte {}{}.\r\n", procedure, of_company)
                  : fmt::format("Se adjuntan las {} páginas del reporte {}{}.\r\n", n, procedure, of_company);
  m.body += "\r\nCorreo enviado por ZELK, Módulo de Informes.\r\n";
  r.ok = true;
  return r;
}

}  // namespace kep55
