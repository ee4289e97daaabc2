// Sending through SMTP with libcurl: the envelope, the header lines and the MIME parts.
#include <curl/curl.h>
#include <fmt/format.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <random>

#include "kep55/mail.h"
#include "rt/text.h"

namespace kep55 {

namespace {

// The limit applies to the text before encoding; a subject sent as encoded words takes more room
// in the header.
constexpr std::size_t kMaxSubjectChars = 150;

// libcurl's global setup must run once before its handles are used, and `call_once` makes other
// threads wait until the first one has finished it.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Packs up to three bytes into 24 bits and writes them as four 6-bit digits, with `=` for the
// digits that have no input byte. "Ma" becomes 0x4D6100 and so "TWE=". Empty input gives an empty
// string.
std::string base64(std::string_view s) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < s.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(s[i]) << 16;
    if (i + 1 < s.size()) v |= static_cast<unsigned char>(s[i + 1]) << 8;
    if (i + 2 < s.size()) v |= static_cast<unsigned char>(s[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < s.size() ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < s.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

// A header value from any text: control characters (line breaks above all, which would start a
// header of their own) are dropped; a text that is not plain ASCII goes as encoded words.
std::string header_value(std::string_view text, std::size_t max_chars) {
  std::string clean;
  for (char c : rt::cut(rt::sanitize_utf8(text), max_chars)) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7f) clean += c;
  }
  bool ascii = true;
  for (char c : clean) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // Plain text that contains `=?` is encoded too, because a mail reader could otherwise take it
  // for an encoded word and decode it.
  if (ascii && clean.find("=?") == std::string::npos) return clean;
  // Encoded words of at most 45 bytes of text each (75 characters), cut between characters.
  std::string out;
  std::size_t i = 0;
  while (i < clean.size()) {
    // 45 is a multiple of 3, so a full piece has no padding: 60 digits plus 12 characters of
    // wrapping make 72, within the 75 that RFC 2047 allows. The next line moves the cut back while
    // it falls on a UTF-8 continuation byte, so a two-byte letter at bytes 44 and 45 goes whole
    // into the next word.
    std::size_t end = std::min(clean.size(), i + 45);
    while (end < clean.size() && (static_cast<unsigned char>(clean[end]) & 0xC0) == 0x80) --end;
    // Readers drop the space between two adjacent encoded words, so it does not show up in the
    // subject.
    if (!out.empty()) out += ' ';
    out += "=?UTF-8?B?" + base64(std::string_view(clean).substr(i, end - i)) + "?=";
    i = end;
  }
  return out;
}

// A file name for Content-Disposition: quoted when plain ASCII, else in the RFC 2231 form.
std::string disposition(std::string_view filename) {
  std::string name;
  for (char c : rt::sanitize_utf8(filename)) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Quotes and backslashes would break the quoted form and a slash would read as a folder, so
    // each becomes `_`, as do control characters. `a"b.wmf` is sent as `a_b.wmf`.
    name += (u < 0x20 || u == 0x7f || c == '"' || c == '\\' || c == '/') ? '_' : c;
  }
  if (name.empty()) name = "pagina";
  bool ascii = true;
  for (char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return "Content-Disposition: attachment; filename=\"" + name + "\"";
  // Bytes outside letters, digits, dot, hyphen and underscore are percent-encoded one by one, so
  // the two UTF-8 bytes of "ó" become `%C3%B3`.
  std::string encoded;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '.' || c == '-' ||
        c == '_')
      encoded += c;
    else
      encoded += fmt::format("%{:02X}", u);
  }
  return "Content-Disposition: attachment; filename*=UTF-8''" + encoded;
}

// The day and month names are spelled out here because the mail format wants English ones whatever
// the locale of the program.
std::string rfc5322_date() {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // The zone offset in minutes, split into sign, hours and minutes. The sign is written apart and
  // both parts use the absolute value: -12600 seconds is -210 minutes and gives `-0330`.
  const long off = t.tm_gmtoff / 60;
  return fmt::format("{}, {:02d} {} {} {:02d}:{:02d}:{:02d} {}{:02d}{:02d}", kDays[t.tm_wday], t.tm_mday,
                     kMonths[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec, off < 0 ? '-' : '+',
                     std::abs(off) / 60, std::abs(off) % 60);
}

// A random 64-bit number and the current second make the id, followed by the sender's domain. Each
// thread has its own generator, so no lock is needed. `send_mail` checks the sender address before
// calling this.
std::string message_id(std::string_view sender) {
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  return fmt::format("<{:016x}.{}@{}>", gen(), std::time(nullptr), sender.substr(sender.find('@') + 1));
}

// A host name or an address the URL can carry as it is.
bool plain_host(std::string_view h) {
  if (h.empty() || h.size() > 253) return false;
  if (h.front() == '[') {
    if (h.back() != ']' || h.size() < 3) return false;
    for (char c : h.substr(1, h.size() - 2))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    return true;
  }
  for (char c : h)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
  return true;
}

std::string what_failed(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "no se encuentra el servidor";
    case CURLE_COULDNT_CONNECT:
      return "no se pudo conectar con el servidor (¿está en marcha?)";
    case CURLE_OPERATION_TIMEDOUT:
      return "el servidor no respondió a tiempo";
    case CURLE_LOGIN_DENIED:
      return "el servidor rechazó el usuario o la contraseña";
    case CURLE_USE_SSL_FAILED:
      return "el servidor no ofrece STARTTLS y la configuración lo exige";
    case CURLE_PEER_FAILED_VERIFICATION:
      return "no se pudo verificar el certificado del servidor";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return "se cortó la conexión con el servidor";
    default:
      return "el servidor no aceptó el mensaje";
  }
}

// One deleter for the three libcurl types; the overload chosen by the pointer type calls the
// matching free function.
struct CurlDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};

}  // namespace

// Settings and addresses are checked before libcurl is touched, so a bad one costs no connection.
// The handle, lists and MIME tree are owned by `unique_ptr`, which frees them on each return. The
// handle is declared first and therefore outlives the lists and the MIME tree made for it.
MailResult send_mail(const MailAccount& account, const MailMessage& message) {
  MailResult r;
  const rt::MailSettings& s = account.settings;
  const std::string where = fmt::format("{}:{}", s.server, s.port);
  if (!plain_host(s.server) || s.port < 1 || s.port > 65535) {
    r.message =
        fmt::format("No se puede enviar el correo: \"{}\" no es un servidor de correo válido.", where);
    return r;
  }
  if (!valid_mail_address(message.from)) {
    r.message = fmt::format("No se puede enviar el correo: el remitente \"{}\" no es una dirección válida.",
                            message.from);
    return r;
  }
  if (message.to.empty()) {
    r.message = "No se puede enviar el correo: no tiene destinatarios.";
    return r;
  }
  for (const std::string& to : message.to) {
    if (!valid_mail_address(to)) {
      r.message =
          fmt::format("No se puede enviar el correo: el destinatario \"{}\" no es una dirección válida.", to);
      return r;
    }
  }

  global_init();
  std::unique_ptr<CURL, CurlDeleter> h(curl_easy_init());
  if (!h) {
    r.message = "No se puede enviar el correo: no se pudo preparar la conexión.";
    return r;
  }
  CURL* c = h.get();
  char error[CURL_ERROR_SIZE] = "";
  const std::string url = fmt::format("smtp://{}/", where);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Keeps the handle to SMTP, whatever other protocols the library was built with.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);  // its trace would show the login
  // Stops libcurl from using signals for its timeouts, which would not suit a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(account.connect_timeout));
  // This limit, in seconds, covers the whole transfer with its attachments, while the one above
  // covers connecting alone.
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(account.timeout));
  // `CURLUSESSL_ALL` makes the transfer fail when the server offers no STARTTLS, instead of going
  // on in clear text.
  if (s.starttls) curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  if (!s.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, s.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, account.password.c_str());
  }

  const std::string from = "<" + message.from + ">";
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  std::unique_ptr<curl_slist, CurlDeleter> rcpt;
  std::string to_line;
  for (const std::string& to : message.to) {
    // `release` gives the list up before appending, so `reset` has no old pointer to free. With
    // `get` it would free the list that was just extended.
    rcpt.reset(curl_slist_append(rcpt.release(), ("<" + to + ">").c_str()));
    to_line += (to_line.empty() ? "" : ", ") + to;
  }
  // libcurl keeps the pointer and does not copy the list, so `rcpt` must live until the transfer
  // is over; the same holds for `headers`.
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

  std::unique_ptr<curl_slist, CurlDeleter> headers;
  for (const std::string& line : {"Date: " + rfc5322_date(), "From: " + message.from, "To: " + to_line,
                                  "Subject: " + header_value(message.subject, kMaxSubjectChars),
                                  "Message-ID: " + message_id(message.from)})
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_mime, CurlDeleter> mime(curl_mime_init(c));
  bool built = mime != nullptr;
  if (built) {
    curl_mimepart* text = curl_mime_addpart(mime.get());
    built = text && curl_mime_data(text, message.body.data(), message.body.size()) == CURLE_OK &&
            curl_mime_type(text, "text/plain; charset=UTF-8") == CURLE_OK &&
            curl_mime_encoder(text, "quoted-printable") == CURLE_OK;
  }
  for (const MailAttachment& a : message.attachments) {
    if (!built) break;
    curl_mimepart* part = curl_mime_addpart(mime.get());
    curl_slist* part_headers = curl_slist_append(nullptr, disposition(a.filename).c_str());
    // The final 1 in `curl_mime_headers` hands the header list to the part. `&&` stops at the
    // first failure, so when `built` is false the list still belongs to this loop and is freed
    // below.
    built = part && part_headers && curl_mime_data(part, a.data.data(), a.data.size()) == CURLE_OK &&
            curl_mime_type(part, a.content_type.c_str()) == CURLE_OK &&
            curl_mime_encoder(part, "base64") == CURLE_OK &&
            curl_mime_headers(part, part_headers, 1) == CURLE_OK;
    if (!built) curl_slist_free_all(part_headers);
  }
  if (!built) {
    r.message = "No se puede enviar el correo: no se pudo preparar el mensaje (falta memoria).";
    return r;
  }
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

  const CURLcode code = curl_easy_perform(c);
  // Read before the result is tested, so that a refusal also carries the server's code; one of 400
  // or more is added to the text, as in `; respuesta 550`.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.smtp_code);
  if (code != CURLE_OK) {
    // libcurl does not fill the error buffer for every failure; its general text for the code
    // stands in then.
    std::string detail = error[0] ? error : curl_easy_strerror(code);
    r.message =
        fmt::format("No se pudo enviar el correo por el servidor {}: {} ({}{}).", where, what_failed(code),
                    detail, r.smtp_code >= 400 ? fmt::format("; respuesta {}", r.smtp_code) : "");
    return r;
  }
  r.ok = true;
  r.pages = message.attachments.size();
  return r;
}

// The message is built completely before any connection is opened, so an unreadable list or page
// is reported without contacting the server.
MailResult send_page_list(const MailAccount& account, const PageMail& mail) {
  PageMailMessage m = page_mail_message(account, mail);
  if (!m.ok) {
    MailResult r;
    r.message = m.error;
    return r;
  }
  return send_mail(account, m.message);
}

}  // namespace kep55
