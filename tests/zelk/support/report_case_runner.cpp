// The generic report-case driver: fixture rows, parameters, the destination dialog answered by
// the headless Display, then the files, pages, export rows and boxes compared with the file's
// expectations.
#include "report_case_runner.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "kep55/kep55.h"
#include "kep55/rights.h"
#include "pasko/pasko.h"
#include "rt/data/connection.h"
#include "rt/registry.h"
#include "rt/thread.h"
#include "vord55/globals.h"
#include "zelk/procedures.h"

namespace zelktest {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The text of a PDF, as pdftotext lays it out.
std::vector<std::string> pdf_lines(const std::string& pdf) {
  // Comes back empty when pdftotext is not installed or can't read the file, since its error text
  // is dropped; the caller reports an empty result as a failure of its own. The path stands
  // between single quotes, so it must not hold one.
  std::vector<std::string> out;
  const std::string cmd = "pdftotext -layout '" + pdf + "' - 2>/dev/null";
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    ::pclose(p);
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
  }
  return out;
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains `from` isn't
  // replaced again. `from` must not be empty: it would be found at each position and the loop
  // wouldn't end.
  for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size())
    s.replace(p, from.size(), to);
  return s;
}

// Every parameter a case may set starts blank, so that no case sees what an earlier one left.
const char* kParameters[] = {"GLO:DESDE",     "GLO:HASTA",       "GLO:ANO_D",       "GLO:MES_D",
                             "GLO:PRD_D",     "GLO:ANO_H",       "GLO:MES_H",       "GLO:PRD_H",
                             "GLO:TIPO_NOM",  "GLO:CLASE_NOM",   "GLO:SINNOM",      "GLO:EMPRESA",
                             "GLO:USUARIO",   "GLO:TIPO_INF",    "GLO:CLASIF_INF",  "GLO:CPT_D",
                             "GLO:CPT_H",     "GLO:E_D",         "GLO:E_H",         "GLO:SALTO",
                             "GLO:CLAAPELL",  "GLO:AGRUP_CPT_D", "GLO:AGRUP_CPT_H", "GLO:CCOSTO_D",
                             "GLO:CCOSTO_H",  "GLO:DET_SUM",     "GLO:ORIGEN_INF",  "GLO:TIPO_INFOR",
                             "GLO:F_D",       "GLO:F_H",         "GLO:TIPODATO",    "GLO:FANTG",
                             "GLO:TIPO_NOM91", "GLO:CLASE_NOM91", "GLO:CLASIFICADO91", "GLO:FILTRADO",
                             "GLO:ORDEN",     "GLO:TRCINDICECIA", "GLO:ACTIVAEMPRESTRUC", "GLO:CIAUSR",
                             "GLO:DISPONIBLE", "GLO:TIPO_D",     "GLO:TIPO_H",      "GLO:CLASE_D",
                             "GLO:CLASE_H",   "GLO:TABGEN_D",    "GLO:TABGEN_H"};

}  // namespace

// What the run depends on is laid down first: folder, settings, right, visibility, blanked
// parameters and then the case's own, queue and table rows. The dialog answers are scripted and
// installed next, since the call plays them. After the call the results are compared block by
// block; a failed ASSERT in this body ends the case, a failed EXPECT lets the other blocks be
// compared.
void ReportCases::run_case(const ReportCase& c) {
  const std::string out = dir->file("out");
  fs::create_directories(out);
  kep55::set_settings_file(dir->file("zelk.conf"));  // no mail account: the mailer says so
  if (c.right)
    grant(zelk::find_procedure(c.procedure) ? std::string(zelk::find_procedure(c.procedure)->key) : "");
  for (const auto& v : c.visible) {
    rt::data::Status st;
    auto conn = rt::data::thread_connection(st);
    ASSERT_TRUE(conn) << st.message();
    ASSERT_TRUE(kep55::put_visibility_rule(*conn, "ana", {v.slot, v.from, v.to}).ok());
  }
  // The rules were written straight to the database, so any the process already holds in memory
  // must be dropped before the report asks for them.
  pasko::ForgetVisibilityRules();
  for (const char* g : kParameters)
    if (rt::Variable* v = rt::Registry::global().find(g))
      if (!v->set_text("")) v->set_real(0);  // a flag takes no empty text
  // Set after the blanking and before the case's own globals, so that a case can still choose
  // another value with a "set" line.
  rt::Registry::global().find("GLO:DRIVERPEGAR")->set_text("||");
  for (const auto& [name, value] : c.globals) {
    rt::Variable* v = rt::Registry::global().find(name);
    ASSERT_NE(v, nullptr) << name;
    v->set_text(value);
  }
  vord55::GLO_QCL.free();
  for (const auto& q : c.queues) {
    ASSERT_EQ(q.name, "GLO:QCL") << c.file << ": only the classification queue is known";
    for (const auto& row : q.rows)
      vord55::GLO_QCL.with([&](rt::Queue<vord55::QCL_Record>& qcl) {
        qcl.clear();
        // parse_case has refused rows whose cell count differs from the columns, so one index
        // serves both lists here and in the table rows below.
        for (std::size_t i = 0; i < row.size(); ++i) {
          auto field = qcl.field("QCL:" + q.columns[i]);
          ASSERT_TRUE(field) << c.file << ": QCL has no field " << q.columns[i];
          field->set_text(row[i]);
        }
        qcl.add();
      });
  }
  for (const auto& t : c.tables)
    for (const auto& row : t.rows) {
      vord55::FieldValues fields;
      for (std::size_t i = 0; i < row.size(); ++i) fields.push_back({t.columns[i], row[i]});
      add(t.name, fields);
    }

  rt::ui::Script s;
  if (c.destino == "cancel") {
    s.window("Destino del Informe").press("?Cancelar");
  } else {
    // The base name B decides the names looked for after the run: B.syt, B.wsy, the pages B001.wmf
    // onward, and plain B for the PDF.
    s.window("Destino del Informe")
        .choose("?KEP:DESTINO", c.destino)
        .type("?KEP:TMPFILE", out + "/B")
        .press("?Aceptar");
  }
  if (!c.export_format.empty()) {
    s.preview(c.procedure).command("Exportacion").close_preview();
    s.window("Exportación de Datos")
        .choose("?Formato", c.export_format)
        .type("?Archivo", out + "/export")
        .press("?Exportar");
  }
  // "Disco" prints into its file when the preview says print.
  if (c.expect.count("pdf")) s.preview(c.procedure).print();
  for (const auto& a : c.answers) s.on_message(a.contains, a.button);
  install(s);
  // Cleared so that the "response" block sees what this call left and not the value of an earlier
  // one.
  rt::GLOBALRESPONSE = 0;
  ASSERT_EQ(zelk::call_procedure(c.procedure), zelk::CallResult::Done);

  // A block the case doesn't name is not compared, while one named without lines demands an empty
  // result. The output folder differs between runs, so its path becomes $OUT before the
  // comparison: a file there reads as $OUT/B001.wmf.
  auto check = [&](const std::string& what, std::vector<std::string> got) {
    auto it = c.expect.find(what);
    if (it == c.expect.end()) return;
    for (auto& l : got) l = replace_all(l, out, "$OUT");
    EXPECT_EQ(got, it->second) << c.file << ": expect " << what;
  };
  check("linefile", read_lines(out + "/B.syt"));
  check("pagelist", read_lines(out + "/B.wsy"));
  std::vector<std::string> printed, images;
  // Pages are taken from 001 up to the first number without a file. Each adds a heading to the
  // printed lines, so a case must hold "== page 1" before that page's rows.
  for (int k = 1;; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "/B%03d.wmf", k);
    if (!fs::exists(out + name)) break;
    images.push_back(out + name);
    printed.push_back("== page " + std::to_string(k));
    for (auto& l : zelktest::page_lines(out + name, c.printed_top)) printed.push_back(l);
  }
  check("printed", printed);
  if (auto it = c.expect.find("pdf"); it != c.expect.end()) {
    // Each expected line's words, in order, on one line of the PDF's text.
    const std::vector<std::string> pdf = pdf_lines(out + "/B");
    EXPECT_FALSE(pdf.empty()) << c.file << ": no PDF text in " << out << "/B";
    for (const std::string& want : it->second) {
      // Comparing words makes the layout's blanks irrelevant, but they must stand next to each
      // other: "Total General 11567338068" isn't found on a line with another word between General
      // and the number.
      const std::vector<std::string> w = words(want);
      bool found = false;
      for (const std::string& l : pdf) {
        const std::vector<std::string> have = words(l);
        found = found || std::search(have.begin(), have.end(), w.begin(), w.end()) != have.end();
      }
      EXPECT_TRUE(found) << c.file << ": expect pdf: \"" << want << "\" is not in the PDF";
    }
  }
  // The copies go to a folder beside the output and not into it, or the "files" block below would
  // list them.
  const std::string svg_dir = dir->file("svg");  // wmf2svg leaves the logo beside its input
  fs::create_directories(svg_dir);
  for (const auto& img : images) {  // every page image opens in another program
    const std::string copy = svg_dir + "/" + fs::path(img).filename().string();
    fs::copy_file(img, copy, fs::copy_options::overwrite_existing);
    std::string cmd = "wmf2svg -o '" + copy + ".svg' '" + copy + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << img;
    EXPECT_GT(fs::file_size(copy + ".svg"), 0u) << img;
  }
  // The export is found by the start of its name, so the case doesn't depend on the extension the
  // chosen format gives it.
  std::vector<std::string> exported;
  for (const auto& e : fs::directory_iterator(out))
    if (e.path().filename().string().rfind("export", 0) == 0)
      for (auto& l : read_lines(e.path().string())) exported.push_back(l);
  check("export", exported);
  std::vector<std::string> boxes, clip;
  for (const auto& m : headless->messages()) boxes.push_back(m.request.box.text);
  check("messages", boxes);
  for (const auto& w : headless->clipboard_writes()) clip.push_back(w);
  check("clipboard", clip);
  check("response", {std::to_string(rt::GLOBALRESPONSE.get())});
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(out)) files.push_back(e.path().filename().string());
  // Sorted because the directory's order isn't fixed; a case lists the bare names in this order.
  std::sort(files.begin(), files.end());
  check("files", files);
  std::vector<std::string> previews;
  for (const auto& p : headless->previews()) previews.push_back(std::to_string(p.pages));
  check("previews", previews);
  EXPECT_TRUE(headless->errors().empty())
      << c.file << ": " << (headless->errors().empty() ? "" : headless->errors()[0]);
}

// Googletest takes only letters, digits and underscores in a parameter's name, so "acu-610.case"
// becomes acu_610. Names must also be unique within the suite: two files that differ only in a
// replaced character can't stand side by side.
std::string case_test_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string n = fs::path(info.param).stem().string();
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

}  // namespace zelktest
