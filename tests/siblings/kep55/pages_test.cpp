// CONTEOPAGINAS on real page files, and O_ENVIARMAIL through the settings file to an SMTP server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "kep55/kep55.h"
#include "rt/paths.h"
#include "rt/report/wmf.h"
#include "support/store_fixture.h"

namespace kep55 {
namespace {

using kep55_test::read_file;
using kep55_test::TempDir;
using kep55_test::write_file;

// A page file as the report engine writes it, with the page-number text in its header.
void write_page(const std::string& path, const std::string& header) {
  // The header goes in first and the body line second, so texts() gives them back as entries 0 and
  // 1. The second line is there to show that stamping leaves the other text alone.
  rt::report::WmfWriter w;
  w.begin(8500, 11000);
  w.set_font(rt::report::WmfFont{"Arial", 111});
  w.text(375, 400, rt::report::Align::Left, {0, 0, 8500, 11000}, header);
  w.text(375, 1700, rt::report::Align::Left, {0, 0, 8500, 11000}, "Sueldo basico");
  // The bytes belong to the writer or to this binding until the function ends. The output stream
  // is a temporary that closes at the end of the statement, so the page is complete on disk when
  // the caller stamps or reads it.
  const auto& bytes = w.finish();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads a page back and returns its text records in order. EXPECT is used because an ASSERT macro
// cannot return from a function with a result; after a failed read the test carries on with
// whatever the page object holds.
std::vector<std::string> texts(const std::string& path) {
  rt::report::WmfPage page;
  EXPECT_TRUE(rt::report::read_wmf_file(path, page).ok()) << path;
  return page.texts();
}

TEST(PageNumbers, EveryPageGetsItsNumberAndTheCount) {
  TempDir dir;
  std::vector<std::string> pages;
  for (int i = 1; i <= 3; ++i) {
    pages.push_back(dir.file("pagina" + std::to_string(i) + ".wmf"));
    // Each run of five x's is a field of fixed width. A number is set right-aligned in it: 1
    // becomes four blanks and the digit.
    write_page(pages.back(), "Pagina xxxxx de xxxxx");
  }
  // This header has no x's to fill, so stamping must leave the file the same byte for byte, which
  // is why the whole content is kept and not just its size.
  const std::string plain = dir.file("sin_numero.wmf");
  write_page(plain, "Ref - wel:acu610r");
  const std::string plain_before = read_file(plain);
  const std::size_t size_before = read_file(pages[0]).size();

  for (int i = 1; i <= 3; ++i)  // the name as the reports hold it: 255 characters, blank-padded
    CONTEOPAGINAS(rt::pad_right(pages[static_cast<std::size_t>(i - 1)], 255), 3, i);
  CONTEOPAGINAS(plain, 3, 2);
  CONTEOPAGINAS(dir.file("no_existe.wmf"), 3, 3);  // nothing to stamp, nothing breaks
  CONTEOPAGINAS(pages[0], 0, 1);                   // nonsense counts leave the page alone

  // With the blank before the field, page 1 of 3 shows five blanks before each digit. This also
  // proves that the call with a count of 0, made after the good one, did not undo the stamp.
  EXPECT_EQ(texts(pages[0]), (std::vector<std::string>{"Pagina     1 de     3", "Sueldo basico"}));
  EXPECT_EQ(texts(pages[2]), (std::vector<std::string>{"Pagina     3 de     3", "Sueldo basico"}));
  // Number and placeholder have the same width, so the file length must not change.
  EXPECT_EQ(read_file(pages[0]).size(), size_before);
  EXPECT_EQ(read_file(plain), plain_before);

  // Numbered again (a second run over the same files): the new numbers replace the old.
  CONTEOPAGINAS(pages[0], 12, 7);
  // The x's are gone by now, so the second stamp has to find the fields by what the first one left
  // there. 7 takes four leading blanks and 12 takes three, again five characters each.
  EXPECT_EQ(texts(pages[0])[0], "Pagina     7 de    12");
}

// Prepares a report list with two pages and points the mail settings at a file in the temporary
// folder. A test writes that file itself, then calls send() and looks at the box shown and at what
// the server received.
class PageMailTest : public kep55_test::StoreTest {
 protected:
  void SetUp() override {
    // The base goes first because it creates dir, and every path below is built from it.
    StoreTest::SetUp();
    rt::set_user_paths({dir->file("conf"), dir->file("datos"), dir->file("salida")});
    conf = dir->file("zelk.conf");
    set_settings_file(conf);
    list = dir->file("wel_acu610r.wsy");
    // The list starts with a line describing the report and its layout; after it comes one page
    // path to a line. The pages are written before the list that names them.
    std::string text = "#REPORT,AT(375,1625,7813,8729),PAPER(PAPER:LETTER)#DETAIL,AT(,,,198)\n";
    for (int k = 1; k <= 2; ++k) {
      std::string page = dir->file("wel_acu610r00" + std::to_string(k) + ".wmf");
      write_page(page, "Pagina xxxxx de xxxxx");
      text += page + "\n";
    }
    write_file(list, text);
  }
  void TearDown() override {
    // The settings path is reset while the folder still exists, so no later test keeps a path into
    // a removed folder.
    set_settings_file({});
    StoreTest::TearDown();
  }
  // Text passed as extra lands at the end of the [mail] section, since no other section is opened
  // after it.
  void mail_settings(int port, const std::string& extra = "") {
    write_file(conf,
               "[mail]\nserver = 127.0.0.1\nport = " + std::to_string(port) +
                   "\nstarttls = no\nsender = nomina@empresa.example\nrecipients = ana@empresa.example, "
                   "luis@empresa.example\n" +
                   extra);
  }
  // The list name carries trailing blanks, as a fixed-width field would, and the mail routine must
  // still find the file.
  void send() { O_ENVIARMAIL(0, "ACME", "", "", "", list + "   ", "wel:acu610r", 1, ""); }
  std::string conf, list;
};

TEST_F(PageMailTest, ThePagesOfTheListArriveAsOneMessage) {
  TempDir mailbox;
  kep55_test::SmtpSink sink(mailbox.path());
  // A port of 0 means that the sink never reported one, and the log is the place to see why.
  ASSERT_NE(sink.port(), 0) << sink.log();
  mail_settings(sink.port());
  send();
  const std::string manifest = sink.wait_for_message(1);
  ASSERT_FALSE(manifest.empty()) << sink.log();
  nlohmann::json m = nlohmann::json::parse(read_file(manifest));
  EXPECT_EQ(m["subject"], "Reporte wel:acu610r - ACME");
  EXPECT_EQ(m["rcpt_tos"].size(), 2u);
  // Part 0 is not a page; the two pages follow at 1 and 2, in the order of the list and under
  // their bare file names.
  ASSERT_EQ(m["parts"].size(), 3u);
  EXPECT_EQ(m["parts"][1]["filename"], "wel_acu610r001.wmf");
  EXPECT_EQ(m["parts"][2]["filename"], "wel_acu610r002.wmf");
  auto boxes = box_texts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "El informe wel:acu610r fue enviado por correo a ana@empresa.example, "
            "luis@empresa.example (2 páginas).");
}

TEST_F(PageMailTest, EveryFailureIsToldAndTheCallerGoesOn) {
  const std::string pass = dir->file("correo.pass");
  write_file(pass, "secreto-del-correo\n");
  // The password file is made readable for group and others, and the third case expects a
  // complaint that names the password-file setting.
  chmod(pass.c_str(), 0644);
  struct Case {
    std::string settings;
    const char* says;
  } cases[] = {
      {"", "falta el servidor de correo"},  // no [mail] section at all
      {"[mail]\nserver = 127.0.0.1\nport = " + std::to_string(kep55_test::closed_port()) +
           "\nstarttls = no\nsender = nomina@empresa.example\nrecipients = ana@empresa.example\n",
       "no se pudo conectar"},
      {"[mail]\nserver = 127.0.0.1\nsender = nomina@empresa.example\nrecipients = ana@empresa.example\n"
       "user = nomina\npassword-file = " +
           pass + "\n",
       "password-file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    // A fresh display for each case empties the list of boxes, so the count of one below covers
    // this case alone.
    install(rt::ui::Script{});
    write_file(conf, c.settings);
    send();
    auto boxes = box_texts();
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks the prefix; the reason of
    // the case is looked for separately.
    EXPECT_EQ(boxes[0].rfind("No se envió el informe wel:acu610r por correo.|", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find(c.says), std::string::npos) << boxes[0];
    // The password must not leak into the text shown to the user, even when its own file is the
    // reason for the failure.
    EXPECT_EQ(boxes[0].find("secreto-del-correo"), std::string::npos);
  }
}

}  // namespace
}  // namespace kep55
