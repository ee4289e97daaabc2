/*
 * Tests the report export from its option lines to the finished file. Options are parsed, cells
 * are read under their pictures, the chosen columns form a grid, and write_export writes it in one
 * of five formats. Besides comparing text, the tests open the files with separate readers: Python
 * scripts for the spreadsheet and the RTF, xmllint for HTML and XML. A shared fixture supplies
 * columns, rows and options, and single tests change what they need. The failure tests also check
 * what is left in the folder, since a failed export must neither leave a partial file nor replace
 * an earlier one.
 */
#include "kep55/export.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "rt/date.h"
#include "support/test_support.h"

namespace kep55 {
namespace {

using kep55_test::read_file;
using kep55_test::run_program;
using kep55_test::TempDir;
using nlohmann::json;

// The position of a line gives its meaning, and tests replace lines by index: 0 holds the column
// numbers, 1 the delimiter, 2 the language, 4 the title line switch, 6 the column count, 7 the
// offered formats and 8 the grid name.
const std::vector<std::string> kStandardOptions = {
    "1,2,3,4,5,6,", ";", "Spanish", "", "1", "", "6", "HTML|EXCEL|WORD|ASCII|XML|", "REPORT"};

// Date cells hold the day number as decimal text, which is the form that a @d picture reads.
std::string day(int y, int m, int d) {
  return std::to_string(rt::date_from_ymd(y, m, d));
}

// Columns and rows shaped like a detailed accumulated-values report, with the hostile cells
// every format must keep as texts.
struct Fixture {
  // The first value is the number that the option line's column list refers to, and the last is
  // the picture its cells are read under.
  std::vector<ExportColumn> columns = {{1, "CONCEPTO", 100, "@s4"}, {2, "DESCRIPCION", 100, "@s60"},
                                       {3, "FECHA", 100, "@d6."},   {4, "DEVENGA", 100, "@n-11"},
                                       {5, "NETO", 100, "@n-15.2"}, {6, "HORAS", 100, "@n-15b"}};
  // The second and third rows hold texts that begin like formulas (=, +, @, -), markup, quotes,
  // the delimiter and a line break. They also hold an empty date, the word "abc" in a number
  // column and a date from 1850.
  std::vector<ExportRow> rows = {
      {"0010", "Sueldo básico", day(2024, 3, 5), "1234.56", "-98.765", "0"},
      {"=1+1", "+5 <b>&\"'", "", "-3", "abc", ""},
      {"@x", "-neg; with \"quote\"\nline2", day(1850, 6, 1), "12", "0.1", "7.5"},
  };
  ExportOptions options = parse_export_options(kStandardOptions).options;
  // The blank at the end is deliberate: the grid has to trim it, and the tests expect the title
  // without it.
  std::string title = "Reporte Acumulados por Concepto Detallado ";
};

TEST(ExportOptions, ReadsTheNineLines) {
  ExportOptionsResult r = parse_export_options(kStandardOptions);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.options.columns, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(r.options.delimiter, ';');
  EXPECT_EQ(r.options.language, "Spanish");
  EXPECT_TRUE(r.options.title_line);
  EXPECT_EQ(r.options.column_count, 6);
  EXPECT_EQ(r.options.offered,
            (std::vector<ExportFormat>{ExportFormat::Html, ExportFormat::Excel, ExportFormat::Word,
                                       ExportFormat::Ascii, ExportFormat::Xml}));
  EXPECT_EQ(r.options.grid_name, "REPORT");

  std::vector<std::string> summary = kStandardOptions;
  summary[4] = "0";
  // Names are matched without regard to case or surrounding blanks, unknown ones are dropped and
  // repeated ones count once, so this line leaves Excel and Xml.
  summary[7] = "excel|FOO|EXCEL| xml |";
  // This text is not taken as a grid name, and REPORT is used in its place.
  summary[8] = "Hoja de <datos>";
  r = parse_export_options(summary);
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(r.options.title_line);
  EXPECT_EQ(r.options.offered, (std::vector<ExportFormat>{ExportFormat::Excel, ExportFormat::Xml}));
  EXPECT_EQ(r.options.grid_name, "REPORT");

  // No lines at all is valid input: the column list stays empty, the delimiter is a semicolon and
  // all five formats are offered.
  r = parse_export_options({});
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.options.columns.empty());
  EXPECT_EQ(r.options.delimiter, ';');
  EXPECT_EQ(r.options.offered.size(), 5u);
}

// Column numbers run from 1 to 140, with blanks and a closing comma allowed. A delimiter is at
// most one character and may be neither a quote nor a line break, which the delimited format needs
// for itself.
TEST(ExportOptions, RefusesBadColumnListsAndDelimiters) {
  struct Case {
    std::string line1, line2;
    bool ok;
  } cases[] = {
      {"1, 2 ,3,", ";", true}, {"1,x,", ";", false}, {"0,", ";", false},  {"141,", ";", false},
      {"140,", ";", true},     {"-1,", ";", false},  {"1,", ";;", false}, {"1,", "\"", false},
      {"1,", "\n", false},     {"1,", "\t", true},   {"1,", "", true},    {"1,", "|", true},
  };
  for (const Case& c : cases) {
    ExportOptionsResult r = parse_export_options({c.line1, c.line2});
    EXPECT_EQ(r.ok, c.ok) << "\"" << c.line1 << "\" \"" << c.line2 << "\": " << r.message;
    if (!c.ok) {
      EXPECT_FALSE(r.message.empty());
    }
  }
}

TEST(ExportCells, ReadUnderTheirPictures) {
  using K = ExportCell::Kind;
  // Texts are cut at 255 characters, here 250 a's and five ñ. The cut counts characters and not
  // bytes, and the 60 of the @s60 picture does not shorten the cell.
  const std::string long_text = std::string(250, 'a') + "ñññññññññ";
  // Halves round away from zero, so -98.765 shows as -98.77. A cell that does not fit its picture
  // stays a text instead of being lost: "abc" under a number picture, or "12.5" and a day number
  // out of range under a date picture.
  struct Case {
    std::string picture, cell;
    K kind;
    std::string shown;
  } cases[] = {
      {"@n-15.2", "1234.5", K::Number, "1234.50"},
      {"@n-15.2", "-98.765", K::Number, "-98.77"},
      {"@n-11", "1234.56", K::Number, "1235"},
      {"@n-15b", "0", K::Number, ""},
      {"@n-15.2", "", K::Empty, ""},
      {"@n-15.2", "abc", K::Text, "abc"},
      {"@d6.", day(2024, 3, 5), K::Date, "05.03.2024"},
      {"@D6.", day(1801, 1, 1), K::Date, "01.01.1801"},
      {"@d6.", "0", K::Empty, ""},
      {"@d6.", "12.5", K::Text, "12.5"},
      {"@d6.", "99999999", K::Text, "99999999"},
      {"@s4", "=1+1", K::Text, "=1+1"},
      {"@s4", "abc   ", K::Text, "abc"},
      {"@s4", "   ", K::Empty, ""},
      {"@s60", long_text, K::Text, std::string(250, 'a') + "ñññññ"},
  };
  for (const Case& c : cases) {
    rt::Picture p = rt::Picture::parse(c.picture);
    // Kind and shown text are checked apart because they can differ: "0" under @n-15b is a Number
    // that shows nothing, while an empty cell shows nothing because it is Empty.
    ExportCell cell = read_export_cell(p, c.cell);
    EXPECT_EQ(cell.kind, c.kind) << c.picture << " " << c.cell;
    EXPECT_EQ(shown_export_text(cell, p), c.shown) << c.picture << " " << c.cell;
  }
}

TEST(ExportCells, SpreadsheetNumberFormats) {
  // In "0;-0;" the third section, the one for zero, is empty, so a zero stays a number in the
  // sheet but looks blank. @n015 asks for leading zeros and so gives fifteen of them; a text
  // picture has no number format.
  std::pair<const char*, const char*> cases[] = {
      {"@n-15.2", "0.00"},    {"@n-11", "0"},         {"@n12.2", "0.00"}, {"@n-15b", "0;-0;"},
      {"@d6.", "dd.mm.yyyy"}, {"@D6.", "dd.mm.yyyy"}, {"@s20", ""},       {"@n015", "000000000000000"},
  };
  for (auto [picture, format] : cases)
    EXPECT_EQ(excel_number_format(rt::Picture::parse(picture)), format) << picture;
}

TEST(ExportGrid, RefusesColumnsThatAreNotDescribed) {
  Fixture f;
  ExportOptions o = f.options;
  // The columns are numbered 1 to 6, so 7 has no description, and the message has to name it.
  o.columns = {1, 7};
  ExportGrid::Result r = ExportGrid::make(f.columns, f.rows, o, f.title);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("7"), std::string::npos) << r.message;

  std::vector<ExportColumn> wide = f.columns;
  // Here the description itself breaks the limit of 140. The list is emptied below, so the refusal
  // cannot come from a listed number.
  wide.push_back({141, "X", 100, "@s4"});
  o.columns.clear();
  EXPECT_FALSE(ExportGrid::make(wide, f.rows, o, f.title).ok);

  // No list: every described column, in the description's order.
  r = ExportGrid::make(f.columns, f.rows, o, f.title);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.grid->column_count(), 6u);
  EXPECT_EQ(r.grid->title(), "Reporte Acumulados por Concepto Detallado");
}

// Has a Python script print the workbook as JSON. If the script fails, the test is marked as
// failed and an empty object is returned, so its output is not parsed.
json read_xlsx(const std::string& file) {
  kep55_test::RunResult r =
      run_program({kep55_test::kPython, kep55_test::support_file("read_xlsx.py"), file});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.exit_code == 0 ? json::parse(r.out) : json::object();
}

TEST(ExportExcel, NumbersDatesAndTextsAsTheSpreadsheetReadsThem) {
  TempDir dir;
  Fixture f;
  ExportResult r =
      write_export(ExportFormat::Excel, f.columns, f.rows, f.options, f.title, dir.file("wel_acu610r"));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.file, dir.file("wel_acu610r.xlsx"));
  // The folder holds only the finished file, so nothing temporary is left after a successful
  // export.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"wel_acu610r.xlsx"});

  json book = read_xlsx(r.file);
  ASSERT_TRUE(book.contains("rows"));
  EXPECT_EQ(book["sheets"], json::array({"REPORT"}));
  EXPECT_EQ(book["title"], "Reporte Acumulados por Concepto Detallado");
  const json& rows = book["rows"];
  // Title, headings and three data rows: the data therefore starts at rows[2].
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0][0]["value"], "Reporte Acumulados por Concepto Detallado");
  EXPECT_EQ(rows[1][5]["value"], "HORAS");

  const json& first = rows[2];
  EXPECT_EQ(first[0]["kind"], "string");
  EXPECT_EQ(first[0]["value"], "0010");
  EXPECT_EQ(first[1]["value"], "Sueldo básico");
  EXPECT_EQ(first[2]["kind"], "date");
  EXPECT_EQ(first[2]["value"], "2024-03-05");
  EXPECT_EQ(first[2]["format"], "dd.mm.yyyy");
  EXPECT_EQ(first[3]["kind"], "number");
  // The cell keeps the full value and leaves rounding to the format: 1234.56 is stored, and the
  // format "0" shows it as 1235.
  EXPECT_DOUBLE_EQ(first[3]["value"].get<double>(), 1234.56);
  EXPECT_EQ(first[3]["format"], "0");
  EXPECT_DOUBLE_EQ(first[4]["value"].get<double>(), -98.765);
  EXPECT_EQ(first[4]["format"], "0.00");
  EXPECT_EQ(first[5]["kind"], "number");
  EXPECT_EQ(first[5]["format"], "0;-0;");

  const json& hostile = rows[3];
  for (int c : {0, 1}) {
    EXPECT_EQ(hostile[c]["kind"], "string");
    // The value alone would not tell a text from a formula, so the cell's stored type is checked
    // as well.
    EXPECT_EQ(hostile[c]["data_type"], "s") << "a text became a formula";
  }
  EXPECT_EQ(hostile[0]["value"], "=1+1");
  EXPECT_EQ(hostile[1]["value"], "+5 <b>&\"'");
  // An empty date produces no cell value at all, not a zero date.
  EXPECT_TRUE(hostile[2].is_null());
  EXPECT_DOUBLE_EQ(hostile[3]["value"].get<double>(), -3);
  EXPECT_EQ(hostile[4]["value"], "abc");

  const json& last = rows[4];
  EXPECT_EQ(last[0]["value"], "@x");
  EXPECT_EQ(last[0]["data_type"], "s");
  EXPECT_EQ(last[1]["value"], "-neg; with \"quote\"\nline2");
  // Before the spreadsheets' calendar: kept as the date's text.
  EXPECT_EQ(last[2]["kind"], "string");
  EXPECT_EQ(last[2]["value"], "01.06.1850");
}

TEST(ExportExcel, WithoutTitleLineOrRowsTheHeadingsRemain) {
  TempDir dir;
  Fixture f;
  // With the title line off and no rows, the headings are the sheet's only row.
  f.options.title_line = false;
  ExportResult r = write_export(ExportFormat::Excel, f.columns, {}, f.options, f.title, dir.file("vacio"));
  ASSERT_TRUE(r.ok) << r.message;
  json book = read_xlsx(r.file);
  ASSERT_EQ(book["rows"].size(), 1u);
  EXPECT_EQ(book["rows"][0][0]["value"], "CONCEPTO");
}

TEST(ExportExcel, RefusesMoreRowsThanASheetHolds) {
  TempDir dir;
  Fixture f;
  kep55_test::write_file(dir.file("grande.xlsx"), "earlier export");
  // Title and headings take two rows, so one data row fewer than this fits.
  std::vector<ExportRow> rows(kExcelMaxRows - 1);
  ExportResult r = write_export(ExportFormat::Excel, f.columns, rows, f.options, f.title, dir.file("grande"));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("1048576"), std::string::npos) << r.message;
  // The refused export has left no second file, and the next check shows that the earlier one is
  // untouched.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"grande.xlsx"});
  EXPECT_EQ(read_file(dir.file("grande.xlsx")), "earlier export");

  // One row fewer fills the sheet to its last row.
  rows.pop_back();
  // A row may have fewer cells than there are columns. This one marks the last row, so a lost or
  // shifted row would show.
  rows.back() = {"LAST"};
  r = write_export(ExportFormat::Excel, f.columns, rows, f.options, f.title, dir.file("grande"));
  ASSERT_TRUE(r.ok) << r.message;
  // With --last the script reports the row count and the last row, which spares parsing about a
  // million rows of JSON.
  kep55_test::RunResult read =
      run_program({kep55_test::kPython, kep55_test::support_file("read_xlsx.py"), "--last", r.file});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  json last = json::parse(read.out);
  EXPECT_EQ(last["max_row"], kExcelMaxRows);
  EXPECT_EQ(last["last"][0], "LAST");
}

// Rows that exist only when asked for, counting every read; from row `fail_at` on they cannot be read.
class CountedRows final : public ExportRows {
 public:
  CountedRows(std::size_t n, std::size_t fail_at) : n_(n), fail_at_(fail_at) {}
  std::size_t size() const override { return n_; }
  // Counts the attempt before deciding whether it fails, so a refused read is counted too. A good
  // row fills only the first two columns.
  bool read(std::size_t i, ExportRow& row) const override {
    ++reads;
    if (i >= fail_at_) return false;
    row = {"000" + std::to_string(i % 10), "Sueldo"};
    return true;
  }
  std::string error() const override { return failed_up_front ? "disco lleno" : ""; }
  // Mutable because read() is const, as the interface requires, and still has to count.
  mutable std::size_t reads = 0;
  bool failed_up_front = false;

 private:
  std::size_t n_, fail_at_;
};

TEST(ExportRowSource, ASheetTooTallIsRefusedBeforeAnyRowIsReadAndAnUnreadableRowFailsTheExport) {
  TempDir dir;
  Fixture f;
  // -1 converted to size_t is the largest value, so no index reaches fail_at and each read would
  // succeed.
  CountedRows tall(kExcelMaxRows + 500000, static_cast<std::size_t>(-1));
  ExportResult r = write_export(ExportFormat::Excel, f.columns, tall, f.options, f.title, dir.file("alta"));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("1048576"), std::string::npos) << r.message;
  // No read at all shows that the refusal rests on size() alone, before any work is spent on rows.
  EXPECT_EQ(tall.reads, 0u);
  EXPECT_TRUE(dir.entries().empty());

  for (ExportFormat format : {ExportFormat::Excel, ExportFormat::Ascii, ExportFormat::Html}) {
    // Rows 0 to 599 can be read and index 600 cannot. The message counts from 1, hence "fila 601".
    // By then hundreds of rows have been read, which makes the empty folder worth checking.
    CountedRows broken(1000, 600);
    r = write_export(format, f.columns, broken, f.options, f.title, dir.file("rota"));
    EXPECT_FALSE(r.ok) << export_format_name(format);
    EXPECT_NE(r.message.find("fila 601"), std::string::npos) << r.message;
    EXPECT_TRUE(dir.entries().empty()) << export_format_name(format);  // nothing half-written is kept
  }
  // With fail_at equal to the size no read would fail, so the export can fail only because error()
  // is not empty before the first read.
  CountedRows lost(10, 10);
  lost.failed_up_front = true;
  r = write_export(ExportFormat::Ascii, f.columns, lost, f.options, f.title, dir.file("perdida"));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("disco lleno"), std::string::npos) << r.message;
  EXPECT_EQ(lost.reads, 0u);

  // Read in order, once per file written.
  CountedRows fine(2000, static_cast<std::size_t>(-1));
  r = write_export(ExportFormat::Ascii, f.columns, fine, f.options, f.title, dir.file("bien"));
  ASSERT_TRUE(r.ok) << r.message;
  // Exactly one pass: a second one, for instance to measure widths, would double the count.
  EXPECT_EQ(fine.reads, 2000u);
  const std::string text = read_file(r.file);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2002);  // the title, the headings, the rows
}

// Runs xmllint with the file as the last argument and returns what it prints. A nonzero exit fails
// the test even if the caller asks for the exit code.
std::string xmllint(std::vector<std::string> args, const std::string& file, int* exit_code = nullptr) {
  args.insert(args.begin(), "/usr/bin/xmllint");
  args.push_back(file);
  kep55_test::RunResult r = run_program(args);
  if (exit_code) *exit_code = r.exit_code;
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // xmllint ends what it prints with a line break of its own.
  if (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
  return r.out;
}

TEST(ExportHtml, IsATableWithEveryTextEscaped) {
  TempDir dir;
  Fixture f;
  f.rows[0][1] = "<script>alert(1)</script> ñ";
  ExportResult r =
      write_export(ExportFormat::Html, f.columns, f.rows, f.options, f.title, dir.file("wel_acu610r"));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.file, dir.file("wel_acu610r.html"));
  const std::string html = read_file(r.file);
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  // The raw tag must be absent and its escaped form present; the first check alone would also pass
  // if the cell had been dropped.
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos);

  kep55_test::RunResult lint = run_program({"/usr/bin/xmllint", "--html", "--noout", r.file});
  EXPECT_EQ(lint.exit_code, 0);
  // The HTML reader can recover from errors and still exit with 0, so its error output has to be
  // empty as well.
  EXPECT_EQ(lint.err, "") << "the HTML reader complained";
  EXPECT_EQ(xmllint({"--html", "--xpath", "string(/html/head/title)"}, r.file),
            "Reporte Acumulados por Concepto Detallado");
  EXPECT_EQ(xmllint({"--html", "--xpath", "count(//tbody/tr)"}, r.file), "3");
  EXPECT_EQ(xmllint({"--html", "--xpath", "string(//thead/tr/th[6])"}, r.file), "HORAS");
  // XPath's string() gives the text after the escapes are resolved, so the original cell must come
  // back unchanged.
  EXPECT_EQ(xmllint({"--html", "--xpath", "string(//tbody/tr[1]/td[2])"}, r.file),
            "<script>alert(1)</script> ñ");
  EXPECT_EQ(xmllint({"--html", "--xpath", "string(//tbody/tr[2]/td[2])"}, r.file), "+5 <b>&\"'");
  EXPECT_EQ(xmllint({"--html", "--xpath", "string(//tbody/tr[1]/td[4])"}, r.file), "1235");
  EXPECT_EQ(xmllint({"--html", "--xpath", "string(//tbody/tr[1]/td[3])"}, r.file), "05.03.2024");
}

TEST(ExportXml, IsWellFormedWithOneElementPerRowAndColumn) {
  TempDir dir;
  Fixture f;
  // U+0001 and U+FFFF are not allowed in XML even as escapes, so they are dropped, while "&" and
  // "]]>" must survive: the cell reads back as "bell&]]>".
  f.rows[1][4] = std::string("bell\x01") + "\xEF\xBF\xBF" + "&]]>";
  ExportResult r =
      write_export(ExportFormat::Xml, f.columns, f.rows, f.options, f.title, dir.file("wel_acu610r"));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.file, dir.file("wel_acu610r.xml"));
  xmllint({"--noout"}, r.file);
  // The grid name serves as the root element. Each row holds elements named after the column
  // number, such as c3 for column 3.
  EXPECT_EQ(xmllint({"--xpath", "count(/REPORT/row)"}, r.file), "3");
  EXPECT_EQ(xmllint({"--xpath", "string(/REPORT/@title)"}, r.file),
            "Reporte Acumulados por Concepto Detallado");
  EXPECT_EQ(xmllint({"--xpath", "string(/REPORT/columns/column[@id='5'])"}, r.file), "NETO");
  // Unlike the HTML table, XML carries the data and not its shown form: the date in year-month-day
  // order and -98.765 unrounded.
  EXPECT_EQ(xmllint({"--xpath", "string(/REPORT/row[1]/c3)"}, r.file), "2024-03-05");
  EXPECT_EQ(xmllint({"--xpath", "string(/REPORT/row[1]/c5)"}, r.file), "-98.765");
  EXPECT_EQ(xmllint({"--xpath", "string(/REPORT/row[2]/c1)"}, r.file), "=1+1");
  EXPECT_EQ(xmllint({"--xpath", "string(/REPORT/row[2]/c2)"}, r.file), "+5 <b>&\"'");
  EXPECT_EQ(xmllint({"--xpath", "string(/REPORT/row[2]/c5)"}, r.file), "bell&]]>");
  EXPECT_EQ(xmllint({"--xpath", "string(/REPORT/row[3]/c2)"}, r.file), "-neg; with \"quote\"\nline2");
}

TEST(ExportAscii, DelimitedTextQuotedWhereACellNeedsIt) {
  TempDir dir;
  Fixture f;
  ExportResult r =
      write_export(ExportFormat::Ascii, f.columns, f.rows, f.options, f.title, dir.file("wel_acu610r"));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.file, dir.file("wel_acu610r.csv"));
  // Cells appear as shown, so 1234.56 becomes 1235 and 7.5 becomes 8, and HORAS is blank for zero.
  // A cell with the delimiter, a quote or a line break is put in quotes and its own quotes are
  // doubled: the second row's description is quoted because of its quote.
  EXPECT_EQ(read_file(r.file),
            "Reporte Acumulados por Concepto Detallado\n"
            "CONCEPTO;DESCRIPCION;FECHA;DEVENGA;NETO;HORAS\n"
            "0010;Sueldo básico;05.03.2024;1235;-98.77;\n"
            "=1+1;\"+5 <b>&\"\"'\";;-3;abc;\n"
            "@x;\"-neg; with \"\"quote\"\"\nline2\";01.06.1850;12;0.10;8\n");

  // Chosen columns in the chosen order, another delimiter, no title line.
  f.options = parse_export_options({"5,1,", "|", "Spanish", "", "0"}).options;
  r = write_export(ExportFormat::Ascii, f.columns, f.rows, f.options, f.title, dir.file("dos"));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(read_file(r.file), "NETO|CONCEPTO\n-98.77|0010\nabc|=1+1\n0.10|@x\n");
}

TEST(ExportWord, AWordProcessorReaderSeesTheTable) {
  TempDir dir;
  Fixture f;
  // Braces and the backslash are RTF's own control characters, and the others lie outside ASCII,
  // so each of them needs an escape to come back unchanged.
  f.rows[0][1] = "Año {x}\\ € – 中";
  f.title = "Concepto Empleado Resumido";
  ExportResult r =
      write_export(ExportFormat::Word, f.columns, f.rows, f.options, f.title, dir.file("wel_acu650rr"));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.file, dir.file("wel_acu650rr.rtf"));
  kep55_test::RunResult read =
      run_program({kep55_test::kPython, kep55_test::support_file("read_rtf.py"), r.file});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  json doc = json::parse(read.out);
  EXPECT_NE(doc["text"].dump().find("Concepto Empleado Resumido"), std::string::npos) << doc["text"].dump();
  const json& rows = doc["rows"];
  // The headings and three data rows. The title is looked for in the document's text and is not a
  // row of the table.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], json::array({"CONCEPTO", "DESCRIPCION", "FECHA", "DEVENGA", "NETO", "HORAS"}));
  EXPECT_EQ(rows[1], json::array({"0010", "Año {x}\\ € – 中", "05.03.2024", "1235", "-98.77", ""}));
  EXPECT_EQ(rows[2][1], "+5 <b>&\"'");
  EXPECT_EQ(rows[3][1], "-neg; with \"quote\"\nline2");
}

TEST(ExportFailures, AFolderThatCannotTakeTheFile) {
  TempDir dir;
  Fixture f;
  kep55_test::write_file(dir.file("plain"), "x");
  mkdir(dir.file("wel_acu610r.csv").c_str(), 0755);  // the target name is taken by a folder
  // Each message must point to its cause. The first folder is missing, and in the second case
  // "plain" is a file, so both count as a folder that does not exist. In the third the target is
  // named, and an empty path asks for a name.
  struct Case {
    std::string path, says;
  } cases[] = {
      {dir.file("missing/wel_acu610r"), "no existe"},
      {dir.file("plain/wel_acu610r"), "no existe"},
      {dir.file("wel_acu610r"), "wel_acu610r.csv"},
      {"", "nombre"},
  };
  for (const Case& c : cases) {
    ExportResult r = write_export(ExportFormat::Ascii, f.columns, f.rows, f.options, f.title, c.path);
    EXPECT_FALSE(r.ok) << c.path;
    EXPECT_NE(r.message.find(c.says), std::string::npos) << c.path << ": " << r.message;
  }
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"plain", "wel_acu610r.csv"}))
      << "a temporary file was left";
}

TEST(ExportFailures, AReadOnlyFolder) {
  TempDir dir;
  Fixture f;
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  // Permission bits do not stop a superuser, so the test is skipped where the folder can still be
  // written to.
  if (access(dir.path().c_str(), W_OK) == 0) GTEST_SKIP() << "this user writes into read-only folders";
  ExportResult r = write_export(ExportFormat::Html, f.columns, f.rows, f.options, f.title, dir.file("x"));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("No se puede escribir en la carpeta"), std::string::npos) << r.message;
}

// Runs write_export in a child whose files may not grow past 64 KiB, as on a full disk; the
// child reports through its exit code and a pipe.
std::pair<bool, std::string> export_on_full_disk(ExportFormat format, const std::string& path) {
  Fixture f;
  std::vector<ExportRow> rows;
  // The description alone comes to more than 500 KB over 20000 rows, far past the limit as plain
  // text.
  for (int i = 0; i < 20000; ++i)
    rows.push_back({std::to_string(i), "Descripción larga de la fila", "80000", "1.5"});
  int fds[2];
  // Reporting success here makes the caller's EXPECT_FALSE fail, so a broken setup cannot pass for
  // the expected export failure.
  if (pipe(fds) != 0) return {true, "pipe"};
  // The size limit and the ignored signal apply to the whole process, so they are set in a child
  // and the test program keeps its own.
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // By default this signal ends the process when a file grows past the limit. Ignored, it lets
    // the write fail with an error that write_export can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    ExportResult r = write_export(format, f.columns, rows, f.options, f.title, path);
    ssize_t ignored = write(fds[1], r.message.data(), r.message.size());
    (void)ignored;
    // _exit leaves at once, without running exit handlers or flushing buffers copied from the test
    // program.
    _exit(r.ok ? 0 : 1);
  }
  // The parent's copy of the writing end must be closed, or the read loop below would never see
  // the end of the pipe.
  close(fds[1]);
  std::string message;
  char buf[512];
  // The pipe is emptied before waitpid, so a child blocked on a full pipe cannot leave both
  // processes waiting for each other.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) message.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Only a normal exit with code 0 counts as success. A crash also gives false, but with no
  // message, which the caller's check of the text tells apart.
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, message};
}

TEST(ExportFailures, AFullDiskLeavesNoHalfFileAndKeepsTheEarlierOne) {
  for (ExportFormat format : {ExportFormat::Ascii, ExportFormat::Excel}) {
    TempDir dir;
    // write_export adds the extension to the path it is given, so the earlier file has to carry it
    // to stand exactly where the new one would go.
    const std::string earlier = dir.file("wel_acu610r") + std::string(export_extension(format));
    kep55_test::write_file(earlier, "earlier export");
    auto [ok, message] = export_on_full_disk(format, dir.file("wel_acu610r"));
    EXPECT_FALSE(ok) << export_format_name(format);
    EXPECT_NE(message.find("No se pudo escribir"), std::string::npos) << message;
    // One entry means that the earlier export is alone in the folder and no temporary file
    // remains.
    EXPECT_EQ(dir.entries().size(), 1u);
    EXPECT_TRUE(read_file(earlier) == "earlier export") << "the earlier export was replaced";
  }
}

TEST(ExportFormats, NamesAndExtensions) {
  // Each offered format must survive the trip from its name and back. Its extension includes the
  // dot, so it can be appended to a path directly.
  for (ExportFormat f : parse_offered_formats("HTML|EXCEL|WORD|ASCII|XML|")) {
    EXPECT_EQ(export_format_from_name(export_format_name(f)), f);
    EXPECT_EQ(export_extension(f).front(), '.');
  }
  // Blanks and case do not matter in a name, and an unknown name gives no value instead of a
  // default format.
  EXPECT_EQ(export_format_from_name(" excel "), ExportFormat::Excel);
  EXPECT_FALSE(export_format_from_name("PDF").has_value());
}

}  // namespace
}  // namespace kep55
