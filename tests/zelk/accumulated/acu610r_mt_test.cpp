// Two WEL:ACU610R runs at once on two threads write the same files as two runs one after the
// other: neither writes into, removes or checks the other's LineFile, page images or page list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "report_case.h"
#include "rt/registry.h"
#include "rt/thread.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings as written, so the comparison is byte for byte. A file that
// cannot be opened gives an empty string, not a failure.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Holds the rows for a long report, runs it in sequence or at once, and collects what each run
// wrote in a form that can be compared between folders.
class Acu610rTwoThreads : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    grant("wel:acu610r");
    // The range covers concepts 0001 to 0003 and January to March 2024, which takes in all the
    // rows added below. The result of find is dereferenced unchecked, so each name must be
    // registered.
    const std::pair<const char*, const char*> globals[] = {
        {"GLO:DESDE", "0001"},  {"GLO:HASTA", "0003"},   {"GLO:ANO_D", "2024"}, {"GLO:MES_D", "01"},
        {"GLO:PRD_D", "01"},    {"GLO:ANO_H", "2024"},   {"GLO:MES_H", "03"},   {"GLO:PRD_H", "01"},
        {"GLO:TIPO_NOM", "01"}, {"GLO:CLASE_NOM", "M1"}, {"GLO:SINNOM", "0"},   {"GLO:DRIVERPEGAR", "||"}};
    for (const auto& [name, value] : globals) rt::Registry::global().find(name)->set_text(value);
    for (const char* c : {"0001", "0002", "0003"})
      add("CPT", {{"CONCEPTO", c},
                  {"DESCRIPCION", std::string("Concepto ") + c},
                  {"TIPO", c[3] == '2' ? "2" : "1"}});
    for (const char* m : {"01", "02", "03"})
      add("CPR", {{"TIPO_NOM", "01"},
                  {"CLASE_NOM", "M1"},
                  {"ANO", "2024"},
                  {"MES", m},
                  {"PERIODO", "01"},
                  {"DESCRIPCION", std::string("Mes ") + m}});
    // 40 employees x 3 concepts x 3 months make 360 ACU rows, the number the test later expects as
    // a minimum. Codes run from E101 to E140, all of one width, so text order is number order. The
    // value tells employees apart: 1007 for the first, 40007 for the last.
    for (int e = 1; e <= 40; ++e) {
      const std::string emp = "E" + std::to_string(100 + e);
      add("EMP", {{"EMPLEADO", emp}, {"APELLIDO", "Apellido" + std::to_string(e)}, {"NOMBRE", "Nombre"}});
      for (const char* c : {"0001", "0002", "0003"})
        for (const char* m : {"01", "02", "03"})
          add("ACU", {{"EMPLEADO", emp},
                      {"CONCEPTO", c},
                      {"ANO", "2024"},
                      {"MES", m},
                      {"PERIODO", "01"},
                      {"TIPO_NOM", "01"},
                      {"CLASE_NOM", "M1"},
                      {"HORAS", "8"},
                      {"VALOR", std::to_string(e * 1000 + 7)}});
    }
  }

  // The base name is "B" in each folder, so two runs differ in the folder alone, and written()
  // takes that out.
  std::string out(const std::string& name) {
    fs::create_directories(dir->file(name));
    return dir->file(name) + "/B";
  }
  static void destination(rt::ui::Script& s, const std::string& destino, const std::string& base) {
    s.window("Destino del Informe")
        .choose("?KEP:DESTINO", destino)
        .type("?KEP:TMPFILE", base)
        .press("?Aceptar");
  }
  // The whole script is installed before the first start, with one destination dialog per run. In
  // sequence, each run is waited for before the next starts; at once, the only wait is after the
  // last start. An ASSERT here leaves this helper, not the test that called it.
  void run(const std::vector<std::string>& bases, const std::string& destino, bool at_once) {
    rt::ui::Script s;
    for (const auto& b : bases) destination(s, destino, b);
    install(s);
    for (std::size_t i = 0; i < bases.size(); ++i) {
      ASSERT_EQ(zelk::start_procedure("WEL:ACU610R"), zelk::CallResult::Done);
      if (!at_once) {
        ASSERT_TRUE(rt::wait_for_threads(60000));
      }
    }
    ASSERT_TRUE(rt::wait_for_threads(60000));
    EXPECT_TRUE(headless->errors().empty());
  }
  // What a run wrote, with its own folder taken out of the texts.
  std::vector<std::string> written(const std::string& base) {
    const std::string folder = fs::path(base).parent_path().string();
    std::vector<std::string> out;
    for (const char* ext : {".syt", ".wsy"}) {
      std::string text = slurp(base + ext);
      // The search resumes at the replaced spot, which works because "$OUT" does not contain the
      // folder. The folder must not be empty, since an empty text would match forever.
      for (std::size_t p = 0; (p = text.find(folder, p)) != std::string::npos;)
        text.replace(p, folder.size(), "$OUT");
      out.push_back(ext + std::string(":") + text);
    }
    // Pages are read from 001 upwards until a number is missing, so page 7 is "B007.wmf". Their
    // lines come after the two text entries.
    for (int k = 1;; ++k) {
      char num[16];
      std::snprintf(num, sizeof num, "%03d", k % 1000);
      const std::string page = base + num + ".wmf";
      if (!fs::exists(page)) break;
      out.push_back("== page " + std::to_string(k));
      for (const auto& l : zelktest::page_lines(page, 1625)) out.push_back(l);
    }
    return out;
  }
};

TEST_F(Acu610rTwoThreads, AtOnceWriteWhatOneAfterTheOtherWrite) {
  for (const std::string destino : {"Archivo", "MetaFile"}) {
    const std::string a = out(destino + "-seq1"), b = out(destino + "-seq2");
    const std::string c = out(destino + "-par1"), d = out(destino + "-par2");
    run({a, b}, destino, false);
    run({c, d}, destino, true);
    const auto one = written(a);
    // The two texts are always entries 0 and 1, even for missing files, so "Archivo" needs at
    // least 2 entries and "MetaFile" at least one per ACU row.
    ASSERT_GE(one.size(), destino == "Archivo" ? 2u : 360u) << destino;  // every printed row
    // Guards against equal but empty output: the text that matters is entry 0 for "Archivo" and
    // entry 1 for "MetaFile".
    EXPECT_GT(one[destino == "Archivo" ? 0 : 1].size(), 100u) << destino;
    EXPECT_EQ(written(b), one) << destino;
    // Both parallel outputs are compared with the same reference, so it does not matter which
    // thread took which dialog.
    EXPECT_EQ(written(c), one) << destino;
    EXPECT_EQ(written(d), one) << destino;
  }
}

}  // namespace
