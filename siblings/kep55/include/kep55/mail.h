// The mailer: the page images of a page list (.wsy) sent as one MIME message through SMTP.
//
// The server, port, STARTTLS, sender, recipients and user come from zelk.conf [mail]
// (rt::MailSettings); the password from the file named by password-file, which only its owner may
// read. The password goes to the SMTP server's login and nowhere else: not into a message, a log
// or curl's verbose output (which stays off).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "rt/settings.h"

namespace kep55 {

// The settings with their password, ready to send.
struct MailAccount {
  rt::MailSettings settings;
  std::string password;      // empty when settings.user is empty (no login)
  int connect_timeout = 15;  // seconds
  int timeout = 300;         // seconds for the whole delivery
};

struct MailAccountResult {
  bool ok = false;
  MailAccount account;
  std::string message;  // why the mail cannot be sent with these settings
};

// Checks the settings and reads the password file. Refused: no server, no sender or recipients,
// an address that is not one, a user without a password file, a password file that another user
// may read or that is not the user's own.
MailAccountResult mail_account(const rt::MailSettings& settings);
// The same from a settings file (zelk.conf).
MailAccountResult load_mail_account(const std::filesystem::path& settings_file, const rt::UserPaths& paths);

// "ana@example.com": one address without a display name, blanks, quotes or brackets.
bool valid_mail_address(std::string_view address);

struct PageList {
  bool ok = false;
  std::string geometry;            // line 1, "#REPORT,AT(...)..."
  std::vector<std::string> pages;  // the page-image files, in order
  std::string message;
};

// A page list: line 1 the page geometry beginning with "#REPORT", then one page-image file name
// per line (blank lines skipped). Refused: a file that cannot be read, another first line, no page.
PageList read_page_list(const std::filesystem::path& file);

struct MailAttachment {
  std::string filename;      // the name shown to the recipient
  std::string content_type;  // "image/wmf" for .wmf, else "application/octet-stream"
  std::string data;          // the bytes
};

struct MailMessage {
  std::string from;
  std::vector<std::string> to;
  std::string subject;  // any text: control characters are dropped, non-ASCII is encoded
  std::string body;     // plain text, UTF-8
  std::vector<MailAttachment> attachments;
};

// What O_ENVIARMAIL mails: the company and the procedure name it names in the text.
struct PageMail {
  std::string company;
  std::string procedure;
  std::filesystem::path page_list;
};

struct MailResult {
  bool ok = false;
  std::string message;    // for the user; names the server and its answer, never the password
  long smtp_code = 0;     // the server's last reply code, 0 when there was none
  std::size_t pages = 0;  // attachments sent
};

// The message for a page list: subject "Reporte <procedure> - <company>", a short Spanish text,
// and every listed page as an attachment.
struct PageMailMessage {
  bool ok = false;
  MailMessage message;
  std::string error;
};
PageMailMessage page_mail_message(const MailAccount& account, const PageMail& mail);

// Sends the message as one multipart/mixed MIME message (the text part first, every attachment in
// base64 with its file name) from message.from to every address of message.to, through the
// account's server. An SMTP server
// that is down or refuses comes back as a message, never as a crash.
MailResult send_mail(const MailAccount& account, const MailMessage& message);

// Reads the page list, builds the message and sends it.
MailResult send_page_list(const MailAccount& account, const PageMail& mail);

}  // namespace kep55
