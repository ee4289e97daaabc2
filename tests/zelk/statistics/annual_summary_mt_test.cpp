// Two classified runs of WEL:ACU655DR at once on two threads write what two runs one after the
// other write: each works on its own copy of the classification, and the company that the
// company level gives each page's header stays inside its own run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "report_case.h"
#include "rt/registry.h"
#include "rt/thread.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

namespace fs = std::filesystem;

// Read as binary so that the comparison sees the bytes as written. A file that cannot be opened
// gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Gives both runs the same selection over three branches, each with a company name of its own, so
// that a company crossing from one run to the other would show in a page header.
class AnnualSummaryTwoThreads : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    grant("wel:acu655dr");
    vord55::GLO_EMPRESA = "Compañía de Pruebas";
    vord55::GLO_CIAUSR = "01";
    vord55::GLO_TRCINDICECIA = "Sucursal";
    vord55::GLO_DRIVERPEGAR = "||";
    const std::pair<const char*, const char*> globals[] = {
        {"GLO:CPT_D", "0001"},
        {"GLO:CPT_H", "0002"},
        {"GLO:ANO_D", "2024"},
        {"GLO:MES_D", "1"},
        {"GLO:ANO_H", "2024"},
        {"GLO:MES_H", "3"},
        {"GLO:FILTRADO",
         " ACU.CONCEPTO  >= '0001' AND  ACU.CONCEPTO <= '0002' AND  ACU.ANO || ACU.MES   >= "
         "'202401' AND  ACU.ANO || ACU.MES  <= '202403' AND ACU.SUC_CIA >= 'S1' AND "
         "ACU.SUC_CIA <= 'S3'"},
        {"GLO:ORDEN", "ACU.SUC_CIA,ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO,ACU.EMPLEADO"}};
    // The result of find is used unchecked, so each name in the list must be a registered global.
    for (const auto& [name, value] : globals) rt::Registry::global().find(name)->set_text(value);
    // Leaves exactly one classification level, by branch. Its column is also the first of
    // GLO:ORDEN, so the rows of a branch arrive together and the level changes only between
    // branches.
    vord55::GLO_QCL.with([](rt::Queue<vord55::QCL_Record>& q) {
      q.free();
      q.clear();
      q.buffer.CNS = 1;
      q.buffer.CLASIFICA = "Sucursal";
      q.buffer.CAMPO = "ACU.SUC_CIA";
      q.add();
    });
    add("VSV", {{"IDVARIABLE", "Rpt:Logo"}});
    add("DTR", {{"INDICE", "Sucursal"}, {"IND_CIA", "1"}});
    // The codes S1 to S3 are the values ACU.SUC_CIA takes below, and EMPRESA differs for each, for
    // example "Empresa S1".
    for (const char* s : {"S1", "S2", "S3"})
      add("DTX", {{"CIA", "01"},
                  {"INDICE", "Sucursal"},
                  {"CODIGO", s},
                  {"DESCRIPCION", std::string("Sucursal ") + s},
                  {"EMPRESA", std::string("Empresa ") + s}});
    add("CPT", {{"CONCEPTO", "0001"}, {"DESCRIPCION", "Sueldo"}, {"TIPO", "1"}});
    add("CPT", {{"CONCEPTO", "0002"}, {"DESCRIPCION", "Retencion"}, {"TIPO", "2"}});
    // 30 employees, 2 concepts and 3 months make 180 rows, all inside the filter. The remainder of
    // e by 3 spreads the employees evenly: E101 goes to S2 with 107, E102 to S3 with 207, E103 to
    // S1 with 307.
    for (int e = 1; e <= 30; ++e)
      for (const char* c : {"0001", "0002"})
        for (const char* m : {"01", "02", "03"})
          add("ACU", {{"EMPLEADO", "E" + std::to_string(100 + e)},
                      {"CONCEPTO", c},
                      {"ANO", "2024"},
                      {"MES", m},
                      {"PERIODO", "01"},
                      {"TIPO_NOM", "01"},
                      {"CLASE_NOM", "M1"},
                      {"HORAS", "8"},
                      {"VALOR", std::to_string(e * 100 + 7)},
                      {"SUC_CIA", "S" + std::to_string(1 + e % 3)}});
  }
  // These globals outlive the fixture, so the classification and the branch index are emptied for
  // the tests that follow.
  void TearDown() override {
    vord55::GLO_QCL.free();
    vord55::GLO_TRCINDICECIA = "";
    ModuleTest::TearDown();
  }
  // Each run gets a folder of its own with the same base name "B", so the runs cannot overwrite
  // each other and their file names differ only in the folder.
  std::string out(const std::string& name) {
    fs::create_directories(dir->file(name));
    return dir->file(name) + "/B";
  }
  // Scripts one destination window per base, then starts one run for each. With at_once false each
  // run ends before the next starts; with true all are started before the wait. Which thread takes
  // which base does not matter, because both results are compared with the same reference.
  void run(const std::vector<std::string>& bases, const std::string& destino, bool at_once) {
    rt::ui::Script s;
    for (const auto& b : bases)
      s.window("Destino del Informe")
          .choose("?KEP:DESTINO", destino)
          .type("?KEP:TMPFILE", b)
          .press("?Aceptar");
    install(s);
    for (std::size_t i = 0; i < bases.size(); ++i) {
      ASSERT_EQ(zelk::start_procedure("WEL:ACU655DR"), zelk::CallResult::Done);
      if (!at_once) {
        ASSERT_TRUE(rt::wait_for_threads(60000));
      }
    }
    ASSERT_TRUE(rt::wait_for_threads(60000));
    EXPECT_TRUE(headless->errors().empty());
  }
  // What a run wrote: its files with its own folder taken out, each page's company and rows.
  std::vector<std::string> written(const std::string& base) {
    const std::string folder = fs::path(base).parent_path().string();
    std::vector<std::string> out;
    for (const char* ext : {".syt", ".wsy"}) {
      std::string text = slurp(base + ext);
      // The folder is the one part that may differ between equal runs. The search resumes at the
      // inserted "$OUT", which does not contain the folder, so the loop moves on.
      for (std::size_t p = 0; (p = text.find(folder, p)) != std::string::npos;)
        text.replace(p, folder.size(), "$OUT");
      out.push_back(ext + std::string(":") + text);
    }
    // Pages are numbered from 001, as in B001.wmf, and the first number without a file ends the
    // list.
    for (int k = 1;; ++k) {
      char num[16];
      std::snprintf(num, sizeof num, "%03d", k);
      const std::string page = base + num + ".wmf";
      if (!fs::exists(page)) break;
      const std::string top = zelktest::page_lines(page, 0).front();
      // The header is cut before "  Fecha" and kept whole if that text is absent.
      out.push_back("== page " + std::to_string(k) + " " + top.substr(0, top.find("  Fecha")));
      for (const auto& l : zelktest::page_lines(page, 1625)) out.push_back(l);
    }
    return out;
  }
};

TEST_F(AnnualSummaryTwoThreads, AtOnceWriteWhatOneAfterTheOtherWrite) {
  for (const std::string destino : {"Archivo", "MetaFile"}) {
    const std::string a = out(destino + "-seq1"), b = out(destino + "-seq2");
    const std::string c = out(destino + "-par1"), d = out(destino + "-par2");
    // The two runs in sequence come first and supply the reference for the two at once.
    run({a, b}, destino, false);
    run({c, d}, destino, true);
    const auto one = written(a);
    if (destino == "MetaFile") {
      // Entries 0 and 1 are the .syt and .wsy texts, so entry 2 is the header of page 1. The size
      // is asserted first because one[2] is read next.
      ASSERT_GE(one.size(), 6u);
      EXPECT_NE(one[2].find("Empresa S1"), std::string::npos) << one[2];  // the first row's branch
      bool later = false;
      for (const auto& l : one) later = later || l.find("Empresa S3") != std::string::npos;
      EXPECT_TRUE(later) << "a later page heads with the company of its own rows";
    } else {
      // 180 rows at more than 30 characters each, so over 5400 in all; an empty or cut file cannot
      // pass as the reference.
      EXPECT_GT(one[0].size(), 180u * 30u);  // every row's line
    }
    EXPECT_EQ(written(b), one) << destino;
    EXPECT_EQ(written(c), one) << destino;
    EXPECT_EQ(written(d), one) << destino;
  }
  // The runs put branch companies in their headers, yet this thread's value must still be the one
  // SetUp gave.
  EXPECT_EQ(vord55::GLO_EMPRESA.get().str(), "Compañía de Pruebas");
}

}  // namespace
