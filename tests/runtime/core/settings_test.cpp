#include "rt/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "rt/paths.h"

namespace fs = std::filesystem;

namespace {

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zelk-settings-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "cfg");
    paths_ = {dir_ / "cfg", dir_ / "data", dir_ / "out"};
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, const std::string& text, mode_t mode = 0644) {
    fs::path p = dir_ / "cfg" / name;
    std::ofstream(p) << text;
    ::chmod(p.c_str(), mode);
    return p;
  }
  rt::SettingsResult load(const std::string& text) {
    return rt::load_settings(write("zelk.conf", text), paths_);
  }

  fs::path dir_;
  rt::UserPaths paths_;
};

TEST_F(SettingsTest, MissingFileGivesTheDefaults) {
  auto r = rt::load_settings(rt::Settings::default_file(paths_), paths_);
  EXPECT_TRUE(r.ok());
  EXPECT_FALSE(r.file_found);
  EXPECT_EQ(rt::Settings::default_file(paths_), dir_ / "cfg" / "zelk.conf");
  EXPECT_EQ(r.settings.database.kind, rt::DatabaseKind::SQLite);
  EXPECT_EQ(r.settings.database.path, dir_ / "data" / "zelk.db");
  EXPECT_EQ(r.settings.output.folder, dir_ / "out");
  EXPECT_TRUE(r.settings.output.web_folder.empty());  // the host takes <folder>/web and <folder>/RRU.TXT
  EXPECT_TRUE(r.settings.output.run_log.empty());
  EXPECT_FALSE(r.settings.mail.configured());
  EXPECT_FALSE(r.settings.user.user.empty());  // the login name
  EXPECT_FALSE(r.settings.database_target("HISTORICO"));
}

TEST_F(SettingsTest, ReadsEverySection) {
  write("mail.pass", "secreto\n", 0600);
  auto r = load(
      "[database]\n"
      "kind = SQLite\n"
      "path = datos/nomina.db\n"
      "[user]\n"
      "user = clerk\napplication = NOMINA\ngroup = ADMIN\ncompany = 01\ncnfopcion = 5.2\n"
      "company-name = Compañía Ñandú S.A.\n"
      "company-level = Sucursal\ncompany-structure = S\n"
      "[output]\n"
      "folder = ~/informes\n"
      "web-folder = anfitrion\n"
      "run-log = /var/tmp/rru.txt\n"
      "[mail]\n"
      "server = smtp.example.com\nport = 2525\nstarttls = no\nsender = nomina@example.com\n"
      "recipients = a@example.com; b@example.com ,, c@example.com\n"
      "user = nomina\npassword-file = mail.pass\n"
      "[databases]\n"
      "Historico = /srv/historico.db\n"
      "ARCHIVO = viejo.db\n");
  ASSERT_TRUE(r.ok()) << r.errors.front();
  EXPECT_TRUE(r.file_found);
  EXPECT_TRUE(r.warnings.empty());
  const rt::Settings& s = r.settings;
  EXPECT_EQ(s.database.kind, rt::DatabaseKind::SQLite);
  EXPECT_EQ(s.database.path, dir_ / "cfg" / "datos/nomina.db");
  EXPECT_EQ(s.user.user, "clerk");
  EXPECT_EQ(s.user.application, "NOMINA");
  EXPECT_EQ(s.user.group, "ADMIN");
  EXPECT_EQ(s.user.company, "01");
  EXPECT_EQ(s.user.cnfopcion, "5.2");
  EXPECT_EQ(s.user.company_name, "Compañía Ñandú S.A.");
  EXPECT_EQ(s.user.company_level + "/" + s.user.company_structure, "Sucursal/S");
  EXPECT_EQ(s.output.folder, rt::home_dir() / "informes");
  EXPECT_EQ(s.output.web_folder, dir_ / "cfg" / "anfitrion");
  EXPECT_EQ(s.output.run_log, "/var/tmp/rru.txt");
  EXPECT_TRUE(s.mail.configured());
  EXPECT_EQ(s.mail.server, "smtp.example.com");
  EXPECT_EQ(s.mail.port, 2525);
  EXPECT_FALSE(s.mail.starttls);
  EXPECT_EQ(s.mail.sender, "nomina@example.com");
  EXPECT_EQ(s.mail.recipients, (std::vector<std::string>{"a@example.com", "b@example.com", "c@example.com"}));
  EXPECT_EQ(s.mail.user, "nomina");
  EXPECT_EQ(s.mail.password_file, dir_ / "cfg" / "mail.pass");
  EXPECT_EQ(s.database_target("historico"), "/srv/historico.db");
  EXPECT_EQ(s.database_target("Archivo "), (dir_ / "cfg" / "viejo.db").string());
  EXPECT_FALSE(s.database_target("OTRA"));
  EXPECT_FALSE(s.database_target("histor"));

  auto secret = rt::read_password_file(s.mail.password_file);
  ASSERT_TRUE(secret.ok) << secret.error;
  EXPECT_EQ(secret.value, "secreto");
}

TEST_F(SettingsTest, PostgresqlWithSchemasAndPasswordFile) {
  write("db.pass", "clave\r\nresto", 0400);
  auto r = load(
      "[database]\nkind=postgresql\nconnection=host=db1 dbname=nomina user=clerk\npassword-file=db.pass\n"
      "[databases]\nHISTORICO=historico_2019\n");
  ASSERT_TRUE(r.ok()) << r.errors.front();
  EXPECT_EQ(r.settings.database.kind, rt::DatabaseKind::PostgreSQL);
  EXPECT_EQ(r.settings.database.connection, "host=db1 dbname=nomina user=clerk");
  EXPECT_EQ(r.settings.database_target("historico"), "historico_2019");
  auto secret = rt::read_password_file(r.settings.database.password_file);
  ASSERT_TRUE(secret.ok) << secret.error;
  EXPECT_EQ(secret.value, "clave");
}

TEST_F(SettingsTest, ErrorsNameTheSectionAndKey) {
  write("open.pass", "x\n", 0644);
  struct Case {
    const char* text;
    const char* error;  // part of the one error expected
  } cases[] = {
      {"[database]\nkind=oracle\n", "[database] kind"},
      {"[database]\nkind=postgresql\n", "[database] connection"},
      {"[database]\nkind=postgresql\nconnection=host=x password=abc\n", "[database] connection"},
      {"[database]\nkind=postgresql\nconnection=postgresql://clerk:abc@db1/nomina\n",
       "[database] connection"},
      {"[database]\npassword=abc\n", "[database] password"},
      {"[database]\npassword-file=open.pass\n", "otros usuarios pueden leerlo"},
      {"[mail]\npassword-file=missing.pass\n", "[mail] password-file"},
      {"[mail]\npassword=abc\n", "[mail] password"},
      {"[mail]\nport=smtp\n", "[mail] port"},
      {"[mail]\nport=70000\n", "[mail] port"},
      {"[mail]\nstarttls=quizá\n", "[mail] starttls"},
      {"[databases]\n1BAD=x.db\n", "[databases] 1BAD"},
      {"[databases]\nmal-nombre=x.db\n", "[databases] mal-nombre"},
      {"[databases]\nVACIO=\n", "[databases] VACIO"},
      {"[database]\nkind=postgresql\nconnection=dbname=n\n[databases]\nH=public; drop\n", "[databases] H"},
  };
  for (auto& c : cases) {
    auto r = load(c.text);
    ASSERT_EQ(r.errors.size(), 1u) << c.text;
    EXPECT_NE(r.errors[0].find(c.error), std::string::npos) << c.text << " -> " << r.errors[0];
  }
  // A connection option that merely contains the word is no password.
  auto fine = load("[database]\nkind=postgresql\nconnection=host=x application_name=no_password_here\n");
  EXPECT_TRUE(fine.ok()) << fine.errors.front();
}

TEST_F(SettingsTest, UnknownSectionsAndKeysAreWarnings) {
  auto r = load("[user]\nusr=ana\n[colores]\nfondo=azul\n");
  EXPECT_TRUE(r.ok());
  ASSERT_EQ(r.warnings.size(), 2u);
  EXPECT_NE(r.warnings[0].find("usr"), std::string::npos);
  EXPECT_NE(r.warnings[1].find("colores"), std::string::npos);
  EXPECT_EQ(r.settings.database.path, dir_ / "data" / "zelk.db");
  // A [database] whose key is misspelt names no database: the run would use the demo's.
  auto meant = load("[database]\npaht=x.db\n");
  ASSERT_EQ(meant.warnings.size(), 1u);
  EXPECT_NE(meant.warnings[0].find("paht"), std::string::npos);
  ASSERT_EQ(meant.errors.size(), 1u);
  EXPECT_NE(meant.errors[0].find("no nombra ninguna base de datos"), std::string::npos) << meant.errors[0];
}

// What does not parse is refused with its line, never read as far as it goes.
TEST_F(SettingsTest, AFileThatIsNoSettingsTextIsRefusedWithItsLine) {
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), "línea 1: tiene caracteres de control"},
      {"[user]\nuser=ana\ncompany=\xff\xfe\n", "línea 3: no es texto UTF-8"},
      {"; nómina\n[database\npath=x.db\n", "línea 2: la sección \"[database\" no se cierra"},
      {"[database] path=x.db\n", "línea 1: después de \"[database]\" no puede seguir nada"},
      {"[database]\n\npath x.db\n", "línea 3: se esperaba clave = valor"},
      {"path=x.db\n[database]\n", "línea 1: la clave path no está en ninguna [sección]"},
      {"[]\n", "línea 1: la sección no tiene nombre"},
      {"[user]\n= ana\n", "línea 2: falta la clave"},
  };
  for (const Case& c : cases) {
    auto r = load(c.text);
    ASSERT_EQ(r.errors.size(), 1u) << c.error;
    EXPECT_NE(r.errors[0].find(c.error), std::string::npos) << r.errors[0];
  }
  // Comments, blanks, CR LF line ends, a BOM and a comment after a section stay readable.
  auto fine = load("\xEF\xBB\xBF# zelk\r\n\r\n[user] ; quien\r\n\tuser = \"ana\" \r\n");
  ASSERT_TRUE(fine.ok()) << fine.errors.front();
  EXPECT_EQ(fine.settings.user.user, "ana");
}

TEST_F(SettingsTest, OnlyARegularFileIsReadNeverAFifoThatWouldHang) {
  const fs::path fifo = dir_ / "cfg" / "fifo.conf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto r = rt::load_settings(fifo, paths_);  // no writer: a blocking read would never return
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("no es un archivo normal"), std::string::npos) << r.errors[0];
  auto folder = rt::load_settings(dir_ / "cfg", paths_);
  ASSERT_EQ(folder.errors.size(), 1u);
  EXPECT_NE(folder.errors[0].find("carpeta"), std::string::npos) << folder.errors[0];
  EXPECT_FALSE(rt::read_password_file(fifo).ok);
}

TEST_F(SettingsTest, OwnerOnlyCheck) {
  struct Case {
    mode_t mode;
    bool ok;
  } cases[] = {{0600, true},  {0400, true},  {0700, true},  {0640, false}, {0604, false},
               {0620, false}, {0602, false}, {0200, false}, {0000, false}};
  for (auto& c : cases) {
    fs::path p = write("p.pass", "x\n", c.mode);
    std::string why;
    EXPECT_EQ(rt::readable_only_by_owner(p, &why), c.ok) << std::oct << c.mode;
    EXPECT_EQ(why.empty(), c.ok) << std::oct << c.mode;
    EXPECT_EQ(rt::read_password_file(p).ok, c.ok) << std::oct << c.mode;
  }
  std::string why;
  EXPECT_FALSE(rt::readable_only_by_owner(dir_ / "cfg", &why));
  EXPECT_FALSE(rt::readable_only_by_owner(dir_ / "none", &why));
  EXPECT_FALSE(rt::read_password_file(dir_ / "none").ok);

  // Owned by somebody else (only root can hand a file over).
  fs::path p = write("other.pass", "x\n", 0600);
  if (::chown(p.c_str(), 12345, 12345) == 0) {
    EXPECT_FALSE(rt::readable_only_by_owner(p, &why));
    EXPECT_NE(why.find("otro usuario"), std::string::npos);
    EXPECT_FALSE(rt::read_password_file(p).ok);
  }
}

TEST(UserPaths, XdgFoldersAndFallbacks) {
  auto p = rt::user_paths_for("/home/ana", "/x/config", "/x/data");
  EXPECT_EQ(p.config, "/x/config/zelk");
  EXPECT_EQ(p.data, "/x/data/zelk");
  EXPECT_EQ(p.output, "/home/ana/zelk-output");
  // Empty or relative XDG values are ignored.
  for (const char* bad : {"", "relative/config"}) {
    auto q = rt::user_paths_for("/home/ana", bad, bad);
    EXPECT_EQ(q.config, "/home/ana/.config/zelk");
    EXPECT_EQ(q.data, "/home/ana/.local/share/zelk");
  }
  EXPECT_EQ(rt::expand_home("~"), rt::home_dir());
  EXPECT_EQ(rt::expand_home("~/a/b"), rt::home_dir() / "a/b");
  EXPECT_EQ(rt::expand_home("~ana/a"), "~ana/a");
  EXPECT_EQ(rt::expand_home("/abs"), "/abs");
}

TEST(UserPaths, EnsurePrivateDirMakesMissingFoldersOnly) {
  fs::path base = fs::temp_directory_path() / ("zelk-paths-" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::create_directories(base);
  ::chmod(base.c_str(), 0755);
  std::string why;
  ASSERT_TRUE(rt::ensure_private_dir(base / "a" / "b/", &why)) << why;
  struct stat st {};
  ASSERT_EQ(::stat((base / "a" / "b").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(base.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);  // an existing folder keeps its mode
  EXPECT_TRUE(rt::ensure_private_dir(base / "a", &why));
  std::ofstream(base / "file") << "x";
  EXPECT_FALSE(rt::ensure_private_dir(base / "file" / "sub", &why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(rt::ensure_private_dir("", &why));
  fs::remove_all(base);
}

}  // namespace
