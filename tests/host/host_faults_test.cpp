// The zelk program under the faults an operator meets: a file-size limit, a folder in the way, a
// read-only folder, a file held by another run, a signal, a mail server that is down, settings
// that are no settings. Each case ends with its exit status and transcript, and leaves no file
// that looks complete without being so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/batch_program.h"

namespace {

namespace fs = std::filesystem;
using hosttest::Ran;
using hosttest::run_program;
using hosttest::Launch;

// Runs the report WEL:ACU610R once for each row of a table, each time with one thing arranged to
// go wrong, and compares exit status, output and remaining files with the row. The cases share one
// demo database made for the suite, while the output folder and the settings file are cleared
// before each of them. A row's prepare step runs in the test process before the child starts. The
// rows are written with $OUT, $DB and $CONF, which replace_all fills in; it goes on searching
// after the inserted text, so a replacement is not itself replaced.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t i = 0; (i = s.find(from, i)) != std::string::npos; i += to.size()) s.replace(i, from.size(), to);
  return s;
}

// A TCP port of this machine on which nothing listens.
int closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, which makes bind choose a free one; getsockname then tells which. Once the
  // socket is closed nothing listens there, and a connection to it is refused.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  // The port is held in network byte order and is turned round before it is written as a decimal
  // number in the settings.
  return ntohs(a.sin_port);
}

// The folder is static because SetUpTestSuite runs once, before a fixture object exists, and its
// demo database serves all the cases.
class HostFaults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string tmpl = (fs::temp_directory_path() / "zelk-faults-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    suite_ = tmpl;
    Ran made = run_program({.args = {"demo-db", (suite_ / "demo.db").string()}, .home = suite_});
    ASSERT_EQ(made.code, 0) << made.err;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(suite_, ec);
  }

  static fs::path suite_;
};
fs::path HostFaults::suite_;

// One fault and what must be seen of it. The defaults stand for an ordinary run, so a row names
// only what differs, and it must name the members in the order they are declared here.
struct FaultCase {
  const char* name = "";
  std::vector<std::string> args = {};  // after "run WEL:ACU610R"; $OUT, $DB and $CONF are replaced
  std::function<void(const fs::path& out, const fs::path& conf)> prepare = nullptr;
  rlim_t file_limit = 0;
  int signal = 0;
  // Null in the rows without a signal; the loop then leaves the child's own default alone.
  const char* signal_when = nullptr;  // in $OUT
  bool in_out_folder = false;         // the program runs in $OUT
  int code = 0;
  // Pieces that must each appear somewhere in the stream; their order is not checked.
  std::vector<std::string> stdout_has = {}, stderr_has = {};
  // An empty list is a condition too: nothing may be left in $OUT.
  std::vector<std::string> left = {};  // every file left in $OUT, sorted
};

// Cases add further pairs after these and may repeat a name, as GLO:HASTA=0001 does, so they
// depend on the later value being the one that counts.
const std::vector<std::string> kQuarter = {
    "--set", "GLO:DESDE=0001",  "--set", "GLO:HASTA=0099", "--set", "GLO:TIPO_NOM=01", "--set", "GLO:CLASE_NOM=01",
    "--set", "GLO:ANO_D=2024",  "--set", "GLO:MES_D=01",   "--set", "GLO:PRD_D=01",    "--set", "GLO:ANO_H=2024",
    "--set", "GLO:MES_H=03",    "--set", "GLO:PRD_H=01"};

// args is a copy, so shared lists such as kQuarter stay unchanged. The additions go to the end,
// where they can override.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// B001.wmf .. Bnnn.wmf
std::vector<std::string> page_images(const std::string& base, int n) {
  std::vector<std::string> out;
  for (int k = 1; k <= n; ++k) {
    // 16 bytes are enough for any page number: ten digits, ".wmf" and the final zero take 15.
    // Padding to three digits also keeps the names in page order when sorted, as the comparison
    // with the folder needs.
    char name[16];
    std::snprintf(name, sizeof name, "%03d.wmf", k);
    out.push_back(base + name);
  }
  return out;
}

TEST_F(HostFaults, EachFaultEndsWithItsStatusAndNoFileThatLooksComplete) {
  const bool root = ::geteuid() == 0;
  // Lives outside the loop because a prepare step opens it and the loop closes it after the run;
  // -1 means that nothing is held.
  int held = -1;  // a partial file another run holds
  // The longer range gives the report more to write, as the signal has to reach it while its
  // partial file is there.
  const std::vector<std::string> two_years = with(kQuarter, {"--set", "GLO:ANO_D=2023", "--set", "GLO:MES_H=12"});
  // Builds the row for one signal. The exit status follows the shell's custom of 128 plus the
  // signal number, so SIGTERM, which is 15, gives 143. The partial file may stay, but only under
  // its .incompleto name.
  auto signalled = [&](int sig, const char* name) {
    return FaultCase{.name = name,
                     .args = with({"--dest", "Archivo", "--tmpfile", "$OUT/s"}, two_years),
                     .signal = sig,
                     .signal_when = "s.syt.incompleto",
                     .code = 128 + sig,
                     .stdout_has = {std::string("  detenido por ") + name, "  archivo (incompleto): $OUT/s.syt.incompleto"},
                     .stderr_has = {"no se completó: detenido por"},
                     .left = {"s.syt.incompleto"}};
  };
  // In this table 5 goes with output that could not be delivered and 4 with settings that were
  // refused. The file limit of 128 << 10 is 131072 bytes, which the output of both limited runs
  // must exceed for the fault to happen.
  std::vector<FaultCase> cases = {
      {.name = "a file-size limit on the LineFile",
       .args = with({"--dest", "Archivo", "--tmpfile", "$OUT/a"}, kQuarter),
       .file_limit = 128 << 10,
       .code = 5,
       .stdout_has = {"  archivo no escrito: $OUT/a.syt (", "File too large", "  completado con errores"},
       .stderr_has = {"se completó con errores"}},
      {.name = "a file-size limit on the PDF of \"Disco\"",
       .args = with({"--dest", "Disco", "--tmpfile", "$OUT/d"}, kQuarter),
       .file_limit = 128 << 10,
       .code = 5,
       .stdout_has = {"56 páginas, no impresa", "  no impreso: $OUT/d (", "  completado con errores"}},
      {.name = "a folder in the way of the LineFile",
       .args = with({"--dest", "Archivo", "--tmpfile", "$OUT/f"}, kQuarter),
       .prepare = [](const fs::path& out, const fs::path&) { fs::create_directory(out / "f.syt"); },
       .code = 5,
       .stdout_has = {"  archivo no escrito: $OUT/f.syt (hay una carpeta con ese nombre", "  completado con errores"},
       .left = {"f.syt"}},
      {.name = "the LineFile held by another run",
       .args = with({"--dest", "Archivo", "--tmpfile", "$OUT/h"}, kQuarter),
       .prepare =
           [&held](const fs::path& out, const fs::path&) {
             // The lock lasts as long as this descriptor is open, so it is kept through the
             // child's run and closed only afterwards.
             held = ::open((out / "h.syt.incompleto").c_str(), O_WRONLY | O_CREAT, 0644);
             ::flock(held, LOCK_EX);
           },
       .code = 5,
       .stdout_has = {"  archivo no escrito: $OUT/h.syt (", "en uso", "  completado con errores"},
       .left = {"h.syt.incompleto"}},
      {.name = "a mail server that is down",
       .args = with({"--dest", "Email", "--tmpfile", "$OUT/m", "--config", "$CONF"},
                    with(kQuarter, {"--set", "GLO:HASTA=0001"})),
       .prepare =
           [](const fs::path&, const fs::path& conf) {
             // The stream is a temporary and closes at the end of the statement, so the file is
             // complete before the child starts.
             std::ofstream(conf) << "[mail]\nserver = 127.0.0.1\nport = " << closed_port()
                                 << "\nstarttls = no\nsender = nomina@example.com\nrecipients = jefe@example.com\n";
           },
       .code = 5,
       .stdout_has = {"  correo no enviado: $OUT/m.wsy (", "127.0.0.1", "  archivo: $OUT/m001.wmf",
                      "  completado con errores"},
       .left = with({"m.wsy"}, page_images("m", 11))},
      signalled(SIGTERM, "SIGTERM"),
      signalled(SIGINT, "SIGINT"),
      signalled(SIGHUP, "SIGHUP"),
      {.name = "a FIFO as the settings file",
       .args = with({"--dest", "Archivo", "--tmpfile", "$OUT/c", "--config", "$CONF"}, kQuarter),
       .prepare = [](const fs::path&, const fs::path& conf) { ::mkfifo(conf.c_str(), 0600); },
       .code = 4,
       .stderr_has = {"no es un archivo normal"}},
      {.name = "a binary file as the settings file",
       .args = with({"--dest", "Archivo", "--tmpfile", "$OUT/c", "--config", "$CONF"}, kQuarter),
       .prepare =
           [](const fs::path&, const fs::path& conf) {
             std::ofstream(conf, std::ios::binary) << "[user]\nuser = admin\n"
                                                   << std::string("\x7f" "ELF\x02\x01\0\0", 8);
           },
       .code = 4,
       .stderr_has = {"línea 3: tiene caracteres de control"}},
  };
  if (!root)  // the superuser writes into any folder
    cases.push_back({.name = "a read-only folder for the export",
                     .args = with({"--export", "HTML"}, with(kQuarter, {"--set", "GLO:HASTA=0001"})),
                     .prepare = [](const fs::path& out, const fs::path&) { ::chmod(out.c_str(), 0555); },
                     .in_out_folder = true,
                     .code = 5,
                     .stdout_has = {"  archivo no escrito: $OUT/wel_acu610r.html (", "  completado con errores"}});
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = suite_ / "out", conf = suite_ / "zelk.conf";
    std::error_code ec;
    // The read-only case takes the write permission from this folder, and files in it could not be
    // removed without giving it back. On the first round there is no folder yet; ec takes that
    // error.
    fs::permissions(out, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(out, ec);
    fs::remove(conf, ec);
    fs::create_directories(out);
    if (c.prepare) c.prepare(out, conf);
    // Used on the arguments and on the expected texts alike, so the transcript is compared with
    // the real paths.
    auto expand = [&](const std::string& s) {
      return replace_all(replace_all(replace_all(s, "$OUT", out.string()), "$DB", (suite_ / "demo.db").string()),
                         "$CONF", conf.string());
    };
    Launch child{.home = suite_};
    child.args = {"run", "WEL:ACU610R", "--db", expand("$DB"), "--user", "admin"};
    for (const auto& a : c.args) child.args.push_back(expand(a));
    child.file_limit = c.file_limit;
    child.signal = c.signal;
    // Set only when there is a name, since a path cannot be built from a null pointer.
    if (c.signal_when) child.signal_when = out / c.signal_when;
    if (c.in_out_folder) child.cwd = out;
    Ran r = run_program(child);
    // Lets go of the lock once the child has ended. The -1 keeps later cases from closing the same
    // number again, which might by then belong to another file.
    if (held >= 0) ::close(held), held = -1;
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    for (const auto& s : c.stdout_has) EXPECT_NE(r.out.find(expand(s)), std::string::npos) << expand(s) << "\n" << r.out;
    for (const auto& s : c.stderr_has) EXPECT_NE(r.err.find(expand(s)), std::string::npos) << s << "\n" << r.err;
    // The newline is part of the search, so "  completado con errores" does not match and only the
    // plain success line is ruled out.
    if (c.code != 0) {
      EXPECT_EQ(r.out.find("  completado\n"), std::string::npos) << r.out;
    }
    fs::permissions(out, fs::perms::owner_all, fs::perm_options::add, ec);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(out)) left.push_back(e.path().filename().string());
    // A folder's entries come in no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left);
  }
}

}  // namespace
