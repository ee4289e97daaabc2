// The checks of the benchmark's outputs against the database: every LineFile line against one
// query of the rows the report must print, in its order; the PDF's and the page files' page count
// and page numbers; the workbook's rows.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>

#include "rt/data/connection.h"
#include "rt/report/wmf.h"
#include "scale_bench.h"

namespace scale {

namespace {

// The concept is paid in kind and the rule is on: its rows are left out.
const char* const kNotInKind =
    " AND NOT ((SELECT MAX(VALOR) FROM VSV WHERE IDVARIABLE = 'Zelk:CtrolEspecie') = 'S' AND EXISTS (SELECT 1 "
    "FROM CVR V WHERE V.CONCEPTO = A.CONCEPTO AND V.VARIABLE_ = 'Especie' AND TRIM(V.DATO) <> ''))";
// Needs the aliases A and T. A VALOR of 500 counts as 500 under TIPO '1' and as -500 otherwise; a
// concept for which a LEFT JOIN found no CPT row has a null TIPO and so turns negative too.
const char* const kNet = "CASE WHEN T.TIPO = '1' THEN A.VALOR ELSE -A.VALOR END";

// A LineFile's lines against a query: its first columns are the line's text fields, the rest its
// number fields, each in the report's order. Fields count from 0; a negative field counts from the
// line's end (the line ends with ",", so -2 is the last value).
struct ExpectedLines {
  // The columns must be those of texts first, then those of numbers: check_line_file reads them
  // with one running index, so a column moved without its field compares the wrong pair.
  std::string sql;
  std::vector<int> texts;
  std::vector<std::pair<int, double>> numbers;  // field, tolerance
  int closing_lines = 0;                       // lines after the rows (the report's closing line)
};

std::string payroll(const char* t) {
  return std::string(" ") + t + ".TIPO_NOM = '01' AND " + t + ".CLASE_NOM = '01'";
}

// The ORDER BY is part of the expectation: lines and rows are compared pair by pair, so the right
// rows in another order still fail.
std::optional<ExpectedLines> expected_lines(const std::string& id) {
  // The prefix lets ids such as 610R-Disco share this query. For 610R-todas, 1 = 1 gives the AND
  // that opens kNotInKind a condition to follow.
  if (id.rfind("610R", 0) == 0)  // "610R-todas": every payroll (GLO:SINNOM 1)
    return ExpectedLines{"SELECT A.ANO, A.MES, A.PERIODO, A.CONCEPTO, A.EMPLEADO, A.HORAS, " + std::string(kNet) +
                        " FROM ACU A JOIN CPT T ON T.CONCEPTO = A.CONCEPTO WHERE" +
                        (id == "610R-todas" ? std::string(" 1 = 1") : payroll("A")) + kNotInKind +
                        " ORDER BY A.CONCEPTO, A.ANO, A.MES, A.PERIODO, A.EMPLEADO",
                    {0, 1, 2, 6, 8},
                    {{-5, 0.005}, {-2, 0.5}}};
  // One line a concept. The join keeps only periods with a CPR row in the same payroll, and the
  // tolerances are double those of 610R, since a sum gathers the rounding of its rows.
  if (id == "610SR")
    return ExpectedLines{"SELECT A.CONCEPTO, SUM(A.HORAS), SUM(" + std::string(kNet) +
                        ") FROM ACU A JOIN CPT T ON T.CONCEPTO = A.CONCEPTO JOIN CPR P ON" + payroll("P") +
                        " AND P.ANO = A.ANO AND P.MES = A.MES AND P.PERIODO = A.PERIODO WHERE" + payroll("A") +
                        kNotInKind + " GROUP BY A.CONCEPTO ORDER BY A.CONCEPTO",
                    {0},
                    {{-5, 0.01}, {-2, 1}}};
  if (id == "650R")
    return ExpectedLines{"SELECT A.CONCEPTO, A.EMPLEADO, A.ANO, A.MES, A.PERIODO, A.HORAS, " + std::string(kNet) +
                        " FROM ACU A JOIN EMP E ON E.EMPLEADO = A.EMPLEADO LEFT JOIN CPT T ON T.CONCEPTO = "
                        "A.CONCEPTO WHERE" +
                        payroll("A") + " AND" + payroll("E") + kNotInKind +
                        " ORDER BY A.CONCEPTO, A.EMPLEADO, A.ANO, A.MES, A.PERIODO",
                    {0, 2, 4, 5, 6},
                    {{-5, 0.005}, {-2, 0.005}}};
  if (id == "680R") {
    // The amount weighted by its CAD row: 1000 with SIGNO '-' and PORCENT 50 gives -500, which the
    // CASE on TIPO keeps for '1' and turns to 500 otherwise. A PORCENT of 0 or null leaves the
    // amount whole. The 100.0 forces a real division; with integers 50 / 100 would be 0.
    const std::string v =
        "(A.VALOR * (CASE WHEN G.SIGNO = '+' THEN 1 ELSE -1 END) * (CASE WHEN G.PORCENT > 0 THEN G.PORCENT / "
        "100.0 ELSE 1 END))";
    // Without kNotInKind, concepts paid in kind stay in. EMPLEADO sorts without being selected,
    // which settles the order of rows that agree in the other keys.
    return ExpectedLines{"SELECT A.CONCEPTO, A.ANO, A.MES, A.PERIODO, A.HORAS, CASE WHEN T.TIPO = '1' THEN " + v +
                        " ELSE -" + v +
                        " END FROM ACU A JOIN CAD G ON G.AGRUPACION = 'DEVS' AND G.CONCEPTO = A.CONCEPTO JOIN CPT "
                        "T ON T.CONCEPTO = A.CONCEPTO WHERE" +
                        payroll("A") + " ORDER BY A.CONCEPTO, A.ANO, A.MES, A.PERIODO, A.EMPLEADO",
                    {0, 2, 3, 4},
                    {{-5, 0.005}, {-2, 0.006}},
                    1};
  }
  // The payroll is the employee's own, matched between A and E, instead of the fixed '01'. Hours
  // are not compared here.
  if (id.rfind("630R", 0) == 0)
    return ExpectedLines{"SELECT A.EMPLEADO, A.CONCEPTO, A.ANO, A.MES, A.PERIODO, " + std::string(kNet) +
                        " FROM ACU A JOIN CPR P ON P.TIPO_NOM = A.TIPO_NOM AND P.CLASE_NOM = A.CLASE_NOM AND "
                        "P.ANO = A.ANO AND P.MES = A.MES AND P.PERIODO = A.PERIODO JOIN EMP E ON E.EMPLEADO = "
                        "A.EMPLEADO LEFT JOIN CPT T ON T.CONCEPTO = A.CONCEPTO WHERE A.TIPO_NOM = E.TIPO_NOM AND "
                        "A.CLASE_NOM = E.CLASE_NOM" +
                        std::string(kNotInKind) + " ORDER BY A.EMPLEADO, A.CONCEPTO, A.ANO, A.MES, A.PERIODO",
                    {0, 3, 5, 6, 7},
                    {{-2, 0.5}}};
  return std::nullopt;
}

// The end of the line closes a field as a comma does, so "a,b," gives a, b and an empty third, and
// -2 reaches b. The views point into the caller's line and must not outlive its text.
std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= line.size(); ++i)
    if (i == line.size() || line[i] == ',') {
      out.push_back(line.substr(from, i - from));
      from = i + 1;
    }
  return out;
}

// With 12 fields, -2 becomes index 10. An index outside the line gives an empty field, so a short
// line surfaces as a mismatch wherever a value was expected.
std::string_view field(const std::vector<std::string_view>& f, int i) {
  const int n = static_cast<int>(f.size());
  const int k = i < 0 ? n + i : i;
  return k >= 0 && k < n ? f[static_cast<std::size_t>(k)] : std::string_view();
}

std::string clip(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

bool configure_database(const std::string& db, std::string& why) {
  // A connection string is told from a path by its equals sign, so a SQLite path must not contain
  // one.
  const bool server = db.find('=') != std::string::npos;
  rt::data::Status st = rt::data::configure(server ? rt::data::Kind::PostgreSQL : rt::data::Kind::SQLite, db);
  if (!st.ok()) why = st.message();
  return st.ok();
}

// Walks the query and the file in step, one row to one line, and stops at the first difference.
// configure_database must have run before, as the connection comes from the data layer.
std::string check_line_file(const std::string& report_id, const fs::path& line_file) {
  std::optional<ExpectedLines> expected = expected_lines(report_id);
  if (!expected) return "no check for " + report_id;
  rt::data::Status st;
  auto c = rt::data::thread_connection(st);
  if (!c) return st.message();
  auto cur = c->prepare(expected->sql, st);
  if (!cur) return "the expected rows: " + st.message();
  std::ifstream in(line_file, std::ios::binary);
  if (!in) return "no LineFile " + line_file.string();
  std::string line;
  long n = 0;
  for (;;) {
    rt::data::Step s = cur->step();
    if (s == rt::data::Step::Error) return "the expected rows: " + cur->status().message();
    if (s == rt::data::Step::End) break;
    ++n;
    if (!std::getline(in, line)) return "the LineFile ends at line " + std::to_string(n) + " of more";
    const auto f = split(line);
    int col = 0;
    for (int i : expected->texts) {
      const std::string want = clip(cur->column_text(col++));
      if (clip(field(f, i)) != want)
        return "line " + std::to_string(n) + " field " + std::to_string(i) + ": \"" + std::string(field(f, i)) +
               "\", the database says \"" + want + "\": " + line;
    }
    for (auto [i, tolerance] : expected->numbers) {
      const double want = cur->column_real(col++);
      const std::string got(field(f, i));
      char* end = nullptr;
      const double v = std::strtod(got.c_str(), &end);
      // strtod turns an empty field into 0 and stops quietly inside "12x", hence the two tests
      // before the comparison. The relative part widens the limit for large amounts: for
      // 2,000,000,000 with a tolerance of 0.5 it is 2.5.
      if (got.empty() || *end != '\0' || std::fabs(v - want) > tolerance + 1e-9 * std::fabs(want))
        return "line " + std::to_string(n) + " field " + std::to_string(i) + ": " + got + ", the database says " +
               std::to_string(want) + ": " + line;
    }
  }
  long extra = 0;
  while (std::getline(in, line)) ++extra;
  if (extra != expected->closing_lines)
    return std::to_string(extra) + " lines after the " + std::to_string(n) + " rows, expected " +
           std::to_string(expected->closing_lines);
  // An empty file can agree with an empty result in everything above, so zero rows count as a
  // failure.
  if (n == 0) return "the database has no rows for the report: nothing was checked";
  return {};
}

std::string check_pdf(const fs::path& pdf, int pages) {
  if (pages <= 0) return "the run had no pages";
  fs::path info = pdf;
  info += ".info";
  if (run_program({"pdfinfo", pdf.string()}, info).code != 0) return "pdfinfo cannot read " + pdf.string();
  std::smatch m;
  const std::string text = read_text(info);
  if (!std::regex_search(text, m, std::regex(R"(Pages:\s+(\d+))")) || std::stoi(m[1]) != pages)
    return "the PDF has not the run's " + std::to_string(pages) + " pages";
  // First and last page only; a document of one page has that page tested twice.
  for (int page : {1, pages}) {
    fs::path txt = pdf;
    txt += ".txt";
    run_program({"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page), pdf.string(), txt.string()},
                info);
    // "Pagina N", and "de TOTAL" where the layout shows the total.
    const std::regex number("Pagina\\s+" + std::to_string(page) + "(\\s+de\\s+" + std::to_string(pages) + ")?\\b(?!\\s+de)");
    // When page 1 of 12 is sought, "Pagina 1" and "Pagina 1 de 12" pass, "Pagina 1 de 13" fails at
    // the lookahead and "Pagina 12" at the word boundary.
    if (!std::regex_search(read_text(txt), number))
      return "page " + std::to_string(page) + " of the PDF does not say \"Pagina " + std::to_string(page) + "\" (of " +
             std::to_string(pages) + ")";
  }
  return {};
}

std::string check_page_files(const fs::path& folder, const fs::path& base, int pages, long rows) {
  std::vector<fs::path> files;
  const std::string stem = base.filename().string();
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".wmf" && e.path().filename().string().rfind(stem, 0) == 0) files.push_back(e.path());
  if (static_cast<int>(files.size()) != pages)
    return std::to_string(files.size()) + " page files for " + std::to_string(pages) + " pages";
  // Directory order is unspecified and the first file with a code decides code_x. Pages are ticked
  // off by the number in their text, so name order need not be page order.
  std::sort(files.begin(), files.end());
  // Every printed row shows its employee's code (eight digits) once.
  static const std::regex stamp("Pagina\\s+(\\d+)(\\s+de\\s+(\\d+))?\\s*$");
  long codes = 0;
  int code_x = -1;
  std::vector<bool> seen(static_cast<std::size_t>(pages) + 1);
  for (const fs::path& f : files) {
    rt::report::WmfPage page;
    if (rt::report::Status s = rt::report::read_wmf_file(f.string(), page); !s) return f.string() + ": " + s.message;
    for (const rt::report::WmfOp& op : page.ops) {
      if (op.kind != rt::report::WmfOp::Kind::Text) continue;
      const std::string& t = op.text;
      // The column of the first code is the employee's; totals of eight digits stand elsewhere.
      if (t.size() == 8 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Set once for the whole run: the code column must keep the same x from page to page for
        // the count to match the rows.
        if (code_x < 0) code_x = op.x;
        if (op.x == code_x) ++codes;
      }
      std::smatch m;
      if (t.rfind("Pagina", 0) != 0 || !std::regex_search(t, m, stamp)) continue;
      const int n = std::stoi(m[1]);
      // The range test keeps the index inside seen. "Pagina 3 de 12" ticks page 3 only when the
      // run has 12 pages.
      if (n >= 1 && n <= pages && (!m[3].matched || std::stoi(m[3]) == pages))
        seen[static_cast<std::size_t>(n)] = true;
    }
  }
  for (int p = 1; p <= pages; ++p)
    if (!seen[static_cast<std::size_t>(p)])
      return "no page says \"Pagina " + std::to_string(p) + "\" (of " + std::to_string(pages) + ")";
  if (codes != rows)
    return "the pages show " + std::to_string(codes) + " rows, the LineFile " + std::to_string(rows);
  return {};
}

std::string check_excel(const fs::path& xlsx, long rows) {
  if (!fs::exists(xlsx)) return "no workbook " + xlsx.string();
  fs::path out = xlsx;
  out += ".rows";
  // Reads the sheet in blocks of 1 MiB, so a large one need not fit in memory. The last 8 bytes
  // are carried over: a block ending in "<ro" before one starting with "w " counts 1 in the joined
  // text and 0 in the tail, so 1 is added, while a tag wholly inside the tail is not counted
  // twice. The space in '<row ' keeps longer tag names out.
  const char* count =
      "import sys, zipfile\n"
      "n = 0\n"
      "with zipfile.ZipFile(sys.argv[1]) as z, z.open('xl/worksheets/sheet1.xml') as f:\n"
      "    tail = b''\n"
      "    while True:\n"
      "        b = f.read(1 << 20)\n"
      "        if not b: break\n"
      "        n += (tail + b).count(b'<row ') - tail.count(b'<row ')\n"
      "        tail = b[-8:]\n"
      "print(n)\n";
  if (run_program({"/usr/bin/python3", "-c", count, xlsx.string()}, out).code != 0) return "the workbook cannot be read";
  const long got = std::atol(read_text(out).c_str());
  // The title line and the headings above the rows.
  if (got != rows + 2) return "the sheet has " + std::to_string(got) + " rows for " + std::to_string(rows) + " printed";
  return {};
}

}  // namespace scale
