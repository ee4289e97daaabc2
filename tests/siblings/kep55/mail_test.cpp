/*
 * Follows a report's page images from the list file to a mailbox: checking addresses, reading the
 * list, building an account from settings and a password file, and sending over SMTP. Pages writes
 * the images and their list, account_for points at a local port, and SmtpSink stands there as the
 * server and stores what arrives, so a test can compare the delivered parts with the original
 * bytes. The functions under test report failure through a false ok and a message. Those messages
 * must name the cause but never contain the password.
 */
#include "kep55/mail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <random>

#include "support/test_support.h"

namespace kep55 {
namespace {

using kep55_test::read_file;
using kep55_test::SmtpSink;
using kep55_test::TempDir;
using kep55_test::write_file;
using nlohmann::json;

const char* const kGeometry = "#REPORT,AT(375,1625,7813,8729),PAPER(PAPER:LETTER)#DETAIL,AT(,,,198)";
const char* const kPassword = "s3cr3t-Contraseña";

// Writes the password with a line break at its end, which the reader has to strip: the tests
// expect the password without it. The mode is set by chmod after writing, so the umask has no say
// in it and even a 0400 file can be filled first.
std::string secret_file(const TempDir& dir, const std::string& name, const std::string& password,
                        mode_t mode) {
  const std::string path = dir.file(name);
  write_file(path, password + "\n");
  chmod(path.c_str(), mode);
  return path;
}

// The fixed seed gives the same bytes on each run, and they span the whole range from 0 to 255,
// including zeros and line breaks.
std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(gen() & 0xff);
  return s;
}

rt::MailSettings settings_for(int port) {
  rt::MailSettings s;
  s.server = "127.0.0.1";
  s.port = port;
  // Off because the sink offers no STARTTLS; the test that requires it turns it on itself.
  s.starttls = false;
  s.sender = "nomina@empresa.example";
  s.recipients = {"ana@empresa.example", "luis@otra.example"};
  return s;
}

MailAccount account_for(int port) {
  MailAccount a;
  a.settings = settings_for(port);
  // Bounded waits, so a server that stops answering fails the test instead of hanging it.
  a.connect_timeout = 5;
  a.timeout = 20;
  return a;
}

// Three page images and their list, as the report's page delivery leaves them.
struct Pages {
  std::vector<std::string> files, contents;
  std::string list;
  explicit Pages(const TempDir& dir) {
    const std::string names[] = {"wel_acu610r001.wmf", "wel_acu610r002.wmf", "nómina 003.wmf"};
    // Contents that are easily damaged on the way: binary data, a text opening with a lone dot,
    // which ends the message in SMTP if sent as it is, and an empty file. The third name adds an
    // accent and a space to test how file names are encoded.
    contents = {random_bytes(7000, 1), std::string(".\r\n.\r\nFrom x\r\n") + random_bytes(300, 2), ""};
    list = dir.file("wel_acu610r.wsy");
    // The geometry must be the first line, followed by one page path per line in sending order.
    std::string text = std::string(kGeometry) + "\n";
    for (int k = 0; k < 3; ++k) {
      files.push_back(dir.file(names[k]));
      write_file(files.back(), contents[k]);
      text += files.back() + "\n";
    }
    write_file(list, text);
  }
};

TEST(MailAddresses, PlainAddressesOnly) {
  // Just the bare local@domain form passes. A line break would start a new SMTP command, and a
  // comma would make two recipients out of one, so both are refused along with display names,
  // spaces and letters outside ASCII.
  std::pair<const char*, bool> cases[] = {
      {"ana@empresa.example", true},
      {"a.b-c+d@x.y", true},
      {"", false},
      {"ana", false},
      {"@x.y", false},
      {"ana@", false},
      {"a@b@c", false},
      {"Ana <a@b.c>", false},
      {"a@b.c\r\nRCPT", false},
      {"a b@c.d", false},
      {"a@b.c,d@e.f", false},
      {"ñ@b.c", false},
  };
  for (auto [address, ok] : cases) EXPECT_EQ(valid_mail_address(address), ok) << address;
}

TEST(MailPageList, ReadsTheGeometryAndThePages) {
  TempDir dir;
  // Mixes CR LF endings, trailing blanks, an empty line and a last line without a line break;
  // exactly two clean paths must come out.
  write_file(dir.file("a.wsy"), std::string(kGeometry) + "\r\n/x/B001.wmf  \r\n\r\n/x/B002.wmf");
  PageList list = read_page_list(dir.file("a.wsy"));
  ASSERT_TRUE(list.ok) << list.message;
  EXPECT_EQ(list.geometry, kGeometry);
  EXPECT_EQ(list.pages, (std::vector<std::string>{"/x/B001.wmf", "/x/B002.wmf"}));

  struct Case {
    std::string content, says;
  } bad[] = {
      {"", "vacía"},
      {std::string(kGeometry) + "\n", "ninguna página"},
      {"/x/B001.wmf\n", "#REPORT"},
  };
  for (const Case& c : bad) {
    write_file(dir.file("b.wsy"), c.content);
    list = read_page_list(dir.file("b.wsy"));
    EXPECT_FALSE(list.ok);
    EXPECT_NE(list.message.find(c.says), std::string::npos) << list.message;
  }
  list = read_page_list(dir.file("missing.wsy"));
  EXPECT_FALSE(list.ok);
  EXPECT_NE(list.message.find("missing.wsy"), std::string::npos) << list.message;
}

TEST(MailAccount, PasswordFileOnlyItsOwnerMayRead) {
  TempDir dir;
  rt::MailSettings s = settings_for(25);
  s.user = "clerk";
  s.password_file = secret_file(dir, "mail.pass", kPassword, 0600);
  MailAccountResult r = mail_account(s);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.account.password, kPassword);

  // Read-only for the owner is enough: the rule concerns what others may do, not the exact mode
  // 0600.
  s.password_file = secret_file(dir, "ro.pass", kPassword, 0400);
  EXPECT_TRUE(mail_account(s).ok);

  // Each mode lets the group, other users or both read the file. The refusal must leave the
  // password out of the message and out of the returned account too.
  for (mode_t mode : {0644, 0640, 0604, 0660}) {
    s.password_file = secret_file(dir, "open.pass", kPassword, mode);
    r = mail_account(s);
    EXPECT_FALSE(r.ok) << std::oct << mode;
    EXPECT_NE(r.message.find("otros usuarios"), std::string::npos) << r.message;
    EXPECT_EQ(r.message.find(kPassword), std::string::npos);
    EXPECT_TRUE(r.account.password.empty());
  }
  // Giving a file away takes root, so other users skip this part. Root can read the file whatever
  // its mode, and 0600 is a good mode, so the refusal can only come from checking the owner.
  if (geteuid() == 0) {
    s.password_file = secret_file(dir, "theirs.pass", kPassword, 0600);
    ASSERT_EQ(chown(s.password_file.c_str(), 65534, 65534), 0);
    r = mail_account(s);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("otro usuario"), std::string::npos) << r.message;
  }
}

TEST(MailAccount, RefusesIncompleteSettings) {
  struct Case {
    // Lambdas without captures convert to this plain function pointer. Each one spoils a single
    // setting.
    void (*change)(rt::MailSettings&);
    const char* says;
  } cases[] = {
      {[](rt::MailSettings& s) { s.server.clear(); }, "servidor"},
      {[](rt::MailSettings& s) { s.sender.clear(); }, "remitente"},
      {[](rt::MailSettings& s) { s.sender = "Nómina <n@e.x>"; }, "remitente"},
      {[](rt::MailSettings& s) { s.recipients.clear(); }, "destinatarios"},
      {[](rt::MailSettings& s) { s.recipients.push_back("sin-arroba"); }, "sin-arroba"},
      {[](rt::MailSettings& s) { s.user = "clerk"; }, "password-file"},
      {[](rt::MailSettings& s) { s.user = "clerk", s.password_file = "/nonexistent/mail.pass"; },
       "mail.pass"},
  };
  for (const Case& c : cases) {
    // Fresh, complete settings for each case, so the change just made is the only cause of the
    // refusal.
    rt::MailSettings s = settings_for(25);
    c.change(s);
    MailAccountResult r = mail_account(s);
    EXPECT_FALSE(r.ok) << c.says;
    EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
  }
}

TEST(MailAccount, FromTheSettingsFile) {
  TempDir dir;
  const rt::UserPaths paths = rt::user_paths_for(dir.path(), "", "");
  const std::string conf = dir.file("zelk.conf");
  // The password file is given by its bare name, so loading has to find it in the folder that also
  // holds zelk.conf.
  auto write_conf = [&](const std::string& extra) {
    write_file(
        conf,
        "[mail]\nserver = 127.0.0.1\nport = 2525\nstarttls = no\nsender = nomina@empresa.example\n"
        "recipients = ana@empresa.example, luis@otra.example\nuser = clerk\npassword-file = mail.pass\n" +
            extra);
  };
  write_conf("");
  secret_file(dir, "mail.pass", kPassword, 0600);
  MailAccountResult r = load_mail_account(conf, paths);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.account.settings.port, 2525);
  EXPECT_FALSE(r.account.settings.starttls);
  EXPECT_EQ(r.account.settings.recipients.size(), 2u);
  EXPECT_EQ(r.account.password, kPassword);

  chmod(dir.file("mail.pass").c_str(), 0644);
  r = load_mail_account(conf, paths);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("otros usuarios"), std::string::npos) << r.message;
  EXPECT_EQ(r.message.find(kPassword), std::string::npos);

  // The mode is put right again first, so that the next refusal can only be due to the password
  // line.
  chmod(dir.file("mail.pass").c_str(), 0600);
  write_conf(std::string("password = ") + kPassword + "\n");
  r = load_mail_account(conf, paths);
  EXPECT_FALSE(r.ok) << "a password in zelk.conf itself";
  EXPECT_EQ(r.message.find(kPassword), std::string::npos);
}

TEST(MailSend, ThePagesArriveAsAttachmentsOfOneMessage) {
  TempDir dir, mailbox;
  Pages pages(dir);
  const std::string server_pass = secret_file(dir, "server.pass", kPassword, 0600);
  // The sink asks for a login and takes the expected password from a file, the same text the
  // account is given below.
  SmtpSink sink(mailbox.path(), {"--user", "clerk", "--password-file", server_pass});
  ASSERT_NE(sink.port(), 0) << sink.log();

  MailAccount account = account_for(sink.port());
  account.settings.user = "clerk";
  account.password = kPassword;
  MailResult r = send_page_list(account, {"Compañía Ñandú", "WEL:ACU610R", pages.list});
  ASSERT_TRUE(r.ok) << r.message << "\n" << sink.log();
  EXPECT_EQ(r.pages, 3u);
  // 250 is the SMTP reply for a message the server has accepted.
  EXPECT_EQ(r.smtp_code, 250);

  const std::string manifest = sink.wait_for_message(1);
  ASSERT_FALSE(manifest.empty()) << sink.log();
  json m = json::parse(read_file(manifest));
  EXPECT_EQ(m["mail_from"], "nomina@empresa.example");
  // The envelope recipients decide who gets the mail and the To header only what is shown, so the
  // two are checked separately.
  EXPECT_EQ(m["rcpt_tos"], json::array({"ana@empresa.example", "luis@otra.example"}));
  EXPECT_EQ(m["login"], "clerk");
  EXPECT_EQ(m["from"], "nomina@empresa.example");
  EXPECT_EQ(m["to"], "ana@empresa.example, luis@otra.example");
  EXPECT_EQ(m["subject"], "Reporte WEL:ACU610R - Compañía Ñandú");
  EXPECT_EQ(m["mime_version"], "1.0");
  EXPECT_EQ(m["content_type"], "multipart/mixed");
  EXPECT_NE(m["date"], "None");
  // The message id must end in the domain of the sender's address.
  EXPECT_NE(m["message_id"].get<std::string>().find("@empresa.example>"), std::string::npos);

  const json& parts = m["parts"];
  // One text part and three pages, so page k is found in part k + 1.
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0]["content_type"], "text/plain");
  EXPECT_EQ(parts[0]["charset"], "utf-8");
  const std::string text = read_file(parts[0]["file"]);
  EXPECT_NE(text.find("Se adjuntan las 3 páginas del reporte WEL:ACU610R de la compañía Compañía Ñandú."),
            std::string::npos)
      << text;
  const char* names[] = {"wel_acu610r001.wmf", "wel_acu610r002.wmf", "nómina 003.wmf"};
  for (int k = 0; k < 3; ++k) {
    const json& p = parts[k + 1];
    EXPECT_EQ(p["content_type"], "image/wmf");
    EXPECT_EQ(p["disposition"], "attachment");
    EXPECT_EQ(p["encoding"], "base64");
    EXPECT_EQ(p["filename"], names[k]);
    // Compared inside EXPECT_TRUE so that a failure does not print thousands of binary bytes.
    EXPECT_TRUE(read_file(p["file"]) == pages.contents[k]) << "attachment " << k << " differs";
  }
  const std::string raw = read_file(mailbox.file("msg-1.eml"));
  EXPECT_EQ(raw.find(kPassword), std::string::npos);
}

TEST(MailSend, ATextCannotAddHeaderLines) {
  TempDir dir, mailbox;
  Pages pages(dir);
  SmtpSink sink(mailbox.path());
  ASSERT_NE(sink.port(), 0) << sink.log();
  MailResult r = send_page_list(account_for(sink.port()),
                                {"ACME\r\nBcc: intruso@fuera.example", "WEL:ACU610R\n", pages.list});
  ASSERT_TRUE(r.ok) << r.message;
  json m = json::parse(read_file(sink.wait_for_message(1)));
  EXPECT_EQ(m["rcpt_tos"].size(), 2u);
  // The line breaks are removed and the rest is kept: "ACME\r\nBcc: ..." becomes "ACMEBcc: ..."
  // within the subject, and the trailing break of the report name goes too. The text stays visible
  // but no longer starts a header line, and the envelope still has its two recipients.
  EXPECT_EQ(m["subject"], "Reporte WEL:ACU610R - ACMEBcc: intruso@fuera.example");
  EXPECT_EQ(read_file(mailbox.file("msg-1.eml")).find("\r\nBcc:"), std::string::npos);
}

TEST(MailSend, AServerThatIsDownOrRefusesGivesAClearMessage) {
  TempDir dir, mailbox;
  Pages pages(dir);
  const PageMail mail{"01", "WEL:ACU610R", pages.list};

  // A port where nobody listens, so the connection itself fails; the message must say which server
  // and port were tried.
  const int port = kep55_test::closed_port();
  MailResult r = send_page_list(account_for(port), mail);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("no se pudo conectar"), std::string::npos) << r.message;

  // The server refuses at two different stages, at a recipient and at the message data. In both,
  // its reply code must reach the result and the text.
  struct Case {
    const char* mode;
    long code;
  } refusals[] = {{"refuse-rcpt", 550}, {"refuse-data", 554}};
  for (const Case& c : refusals) {
    TempDir box;
    SmtpSink sink(box.path(), {"--mode", c.mode});
    ASSERT_NE(sink.port(), 0) << sink.log();
    r = send_page_list(account_for(sink.port()), mail);
    EXPECT_FALSE(r.ok) << c.mode;
    EXPECT_EQ(r.smtp_code, c.code) << r.message;
    EXPECT_NE(r.message.find(std::to_string(c.code)), std::string::npos) << r.message;
  }

  // A listed page that is gone: nothing is sent.
  std::remove(pages.files[1].c_str());
  // The port is still the closed one, so a message naming the missing page, not the connection,
  // shows that the pages are read before the server is contacted.
  r = send_page_list(account_for(port), mail);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("wel_acu610r002.wmf"), std::string::npos) << r.message;
}

TEST(MailSend, LoginAndStarttlsFailuresNeverShowThePassword) {
  TempDir dir, mailbox;
  Pages pages(dir);
  const std::string server_pass = secret_file(dir, "server.pass", kPassword, 0600);
  SmtpSink sink(mailbox.path(), {"--user", "clerk", "--password-file", server_pass});
  ASSERT_NE(sink.port(), 0) << sink.log();
  MailAccount account = account_for(sink.port());
  account.settings.user = "clerk";
  account.password = "wrong-Contraseña-123";
  MailResult r = send_page_list(account, {"01", "WEL:ACU610R", pages.list});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("rechazó el usuario o la contraseña"), std::string::npos) << r.message;
  EXPECT_EQ(r.message.find(account.password), std::string::npos) << r.message;

  // STARTTLS required, the server offers none: the login is never sent in the clear.
  account.password = kPassword;
  // With the right password in place, the missing STARTTLS is the only reason left for this send
  // to fail.
  account.settings.starttls = true;
  r = send_page_list(account, {"01", "WEL:ACU610R", pages.list});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("STARTTLS"), std::string::npos) << r.message;
  EXPECT_EQ(r.message.find(kPassword), std::string::npos);
  // Neither of the two failed sends may have left a message in the mailbox.
  EXPECT_TRUE(sink.wait_for_message(1, 0).empty());
}

}  // namespace
}  // namespace kep55
