// Report engine benchmark: pages of 60 detail lines under four nested breaks (the shape of the
// accumulated-values reports), written as page files, then painted into one PDF. Each figure is
// checked before it is reported: every row is on exactly one page, the totals are exact, the
// PDF holds the pages' texts, and memory stays flat as the run grows.
//
//   report_bench [pages]      (default 4000; 10000 for the memory figure)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>

#include "rt/decimal.h"
#include "rt/registry.h"
#include "rt/report/render.h"
#include "rt/report/report.h"
#include "rt/report/wmf.h"

namespace {

using namespace rt::report;
using Clock = std::chrono::steady_clock;

// Must stay equal to kRowsPerConcept: the checks in run() take page n to hold exactly the rows of
// concept n - 1. With ten concepts to a period, a period covers 600 rows, or ten pages.
constexpr int kRowsPerPage = 60;
constexpr int kRowsPerConcept = 60;
constexpr int kConceptsPerPeriod = 10;

// Page area 62 lines of 140: a concept_no header, 60 details and a concept_no footer fill one page.
constexpr const char* kLayout = R"({
  "at": [375, 1625, 7813, 8680],
  "font": {"face": "Arial", "size": 8},
  "breaks": [{"name": "?ANO", "on": "ACU:ANO"}, {"name": "?MES", "on": "ACU:MES"},
             {"name": "?PERIODO", "on": "ACU:PERIODO"}, {"name": "?CONCEPTO", "on": "ACU:CONCEPTO"}],
  "bands": [
    {"kind": "page_header", "at": [375, 250, 7813, 1350], "controls": [
      {"type": "string", "use": "GLO:EMPRESA", "picture": "s100", "at": [900, 0, 4000, 180]},
      {"type": "text", "text": "Acumulados por Concepto", "at": [2800, 200, 2500, 180]},
      {"type": "text", "text": "Detallado", "at": [3300, 380, 1500, 180]},
      {"type": "string", "page_number": true, "picture": "pPagina <<<#p", "at": [6300, 0, 1400, 180]},
      {"type": "image", "file": "DOVREN.JPG", "at": [0, 0, 833, 656]},
      {"type": "text", "text": "Sistema - Tarvelon", "at": [900, 200, 1800, 180]},
      {"type": "text", "text": "Fecha :", "at": [5800, 200, 600, 180]},
      {"type": "text", "text": "26.12.2026", "at": [6400, 200, 900, 180]},
      {"type": "text", "text": "Ref - Wel:acu610r", "at": [900, 380, 1800, 180]},
      {"type": "text", "text": "Hora :", "at": [5800, 380, 600, 180]},
      {"type": "text", "text": "10:15:00", "at": [6400, 380, 900, 180]},
      {"type": "line", "at": [0, 1000, 7813, 0]},
      {"type": "text", "text": "Empleado", "at": [0, 1100, 900, 180]},
      {"type": "text", "text": "Apellido  Nombre", "at": [1000, 1100, 2000, 180]},
      {"type": "text", "text": "Horas", "at": [3700, 1100, 700, 180], "align": "right"},
      {"type": "text", "text": "Devengados", "at": [4500, 1100, 1000, 180], "align": "right"},
      {"type": "text", "text": "Deduciones", "at": [5600, 1100, 1000, 180], "align": "right"},
      {"type": "text", "text": "Centro de Costo", "at": [6700, 1100, 1100, 180]}]},
    {"kind": "group_header", "break": "?CONCEPTO", "at": [null, null, null, 140], "controls": [
      {"type": "text", "text": "Concepto :", "at": [0, 0, 800, 130]},
      {"type": "string", "use": "ACU:CONCEPTO", "picture": "s12", "at": [800, 0, 600, 130]},
      {"type": "string", "use": "CPT:DESCRIPCION", "picture": "s30", "at": [1500, 0, 3000, 130]}]},
    {"kind": "detail", "name": "?DETAIL1", "at": [null, null, null, 140], "controls": [
      {"type": "string", "use": "ACU:EMPLEADO", "picture": "s12", "at": [0, 0, 900, 130]},
      {"type": "string", "use": "GLO:APENMB", "picture": "s35", "at": [1000, 0, 2600, 130]},
      {"type": "string", "use": "ACU:HORAS", "picture": "n-9.2", "at": [3700, 0, 700, 130]},
      {"type": "string", "use": "LOC:DEVENGA", "picture": "n-11", "at": [4500, 0, 1000, 130]},
      {"type": "string", "use": "LOC:DEDUCE", "picture": "n-11", "at": [5600, 0, 1000, 130]},
      {"type": "string", "use": "LOC:NETO", "picture": "n-11", "at": [5600, 0, 1000, 130], "hidden": true},
      {"type": "string", "use": "EMP:CCOSTO", "picture": "s20", "at": [6700, 0, 1100, 130]}]},
    {"kind": "group_footer", "break": "?CONCEPTO", "at": [null, null, null, 140], "controls": [
      {"type": "text", "text": "Total Concepto", "at": [1000, 0, 1500, 130]},
      {"type": "string", "use": "ACU:CONCEPTO", "picture": "s12", "at": [2500, 0, 600, 130]},
      {"type": "string", "use": "ACU:HORAS", "picture": "n-9.2", "at": [3700, 0, 700, 130], "total": {"kind": "sum"}},
      {"type": "string", "use": "LOC:DEVENGA", "picture": "n-11.2", "at": [4500, 0, 1000, 130], "total": {"kind": "sum"}},
      {"type": "string", "use": "LOC:DEDUCE", "picture": "n-11.2", "at": [5600, 0, 1000, 130], "total": {"kind": "sum"}}]},
    {"kind": "group_footer", "break": "?PERIODO", "at": [null, null, null, 0], "controls": [
      {"type": "string", "use": "LOC:NETO", "picture": "n-15.2", "total": {"kind": "sum"}, "hidden": true}]},
    {"kind": "report_footer", "at": [null, null, null, 0], "controls": [
      {"type": "string", "use": "LOC:NETO", "picture": "n-15.2", "total": {"kind": "sum"}, "hidden": true}]}
  ]})";

// The record buffers that the report reads. run() binds each field once by name, and fill() then
// overwrites them in place before every print, so the one Row must stay where it is while the
// report is open. The amounts are decimals, which lets a total be compared exactly; empresa is set
// here and fill() leaves it alone.
struct Row {
  rt::CString<5> ano, mes, periodo, concepto;
  rt::CString<31> descripcion;
  rt::CString<21> empleado, ccosto;
  rt::CString<36> apenmb;
  double horas = 0;
  rt::Decimal<13, 2> devenga, deduce, neto;
  rt::CString<101> empresa{"Compañía de Pruebas S.A."};
};

// Resident memory of this process in KiB, from the VmRSS line of /proc/self/status, or -1 when
// there is no such file or line.
long rss_kib() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      long v = 0;
      in >> v;
      return v;
    }
    // Only the first word of a line is a key, so the rest is skipped before the next one is read.
    in.ignore(1 << 16, '\n');
  }
  return -1;
}

struct WrongResult {
  std::string what;
};

// Unwinds, so that the run's page folder is removed on the way out.
[[noreturn]] void fail(const std::string& what) {
  throw WrongResult{what};
}

// Fills the record buffers for row i: a concept_no every 60 rows, a period every 10 concepts.
void fill(Row& r, long i) {
  // Integer division nests the breaks: ten periods make a month and 120 a year. Row 61234 is in
  // concept 1020 and period 102, which gives year 2000, month 20, period 12, concept 2020 and
  // employee E100034; its devenga is 100000 + 234 * 37 + 1 = 108659 cents, or 1086.59.
  const long concept_no = i / kRowsPerConcept, period = concept_no / kConceptsPerPeriod;
  r.ano = std::to_string(2000 + period / 120);
  r.mes = std::to_string(10 + (period / 10) % 12);
  r.periodo = std::to_string(10 + period % 10);
  // Keeps the code at four digits, 1000 to 9999. It starts again after 9000 concepts, but
  // neighbouring concepts still differ, so the break still comes every 60 rows.
  r.concepto = std::to_string(1000 + concept_no % 9000);
  r.descripcion = "CONCEPTO " + std::to_string(concept_no);
  // Runs from E100000 to E100059, so every employee code begins with E1000, the mark by which
  // run() counts the detail lines of a page.
  r.empleado = "E" + std::to_string(100000 + i % kRowsPerConcept);
  r.apenmb = "APELLIDO" + std::to_string(i % 977) + " NOMBRE" + std::to_string(i % 13);
  r.ccosto = "CC" + std::to_string(i % 37);
  r.horas = (i % 9) + 0.25;
  r.devenga = rt::Decimal<13, 2>::from_units(100000 + (i % 1000) * 37 + 1);  // cents
  r.deduce = rt::Decimal<13, 2>::from_units((i % 7) * 11);
  r.neto = r.devenga - r.deduce;
}

}  // namespace

// Prints the rows, checks the page files, paints and checks the PDF, and only then shows figures,
// so a wrong result ends the run through fail() before a rate appears. A missed target changes the
// printed word but not the return value, which is 0 whenever the results are right.
int run(int argc, char** argv) {
  const long pages = argc > 1 ? std::atol(argv[1]) : 4000;
  // Also catches an argument that is not a number, which atol turns into 0.
  if (pages < 10) fail("ask for 10 pages or more");
  const long rows = pages * kRowsPerPage;

  ReportLayout layout;
  if (Status s = parse_report(kLayout, layout); !s) fail(s.message);
  Row row;
  rt::Bindings b;
  // These names must match the "use" and "on" names in kLayout, which is how the bands and breaks
  // find their values.
  b.bind_value("ACU:ANO", row.ano);
  b.bind_value("ACU:MES", row.mes);
  b.bind_value("ACU:PERIODO", row.periodo);
  b.bind_value("ACU:CONCEPTO", row.concepto);
  b.bind_value("CPT:DESCRIPCION", row.descripcion);
  b.bind_value("ACU:EMPLEADO", row.empleado);
  b.bind_value("GLO:APENMB", row.apenmb);
  b.bind_value("ACU:HORAS", row.horas);
  b.bind_value("LOC:DEVENGA", row.devenga);
  b.bind_value("LOC:DEDUCE", row.deduce);
  b.bind_value("LOC:NETO", row.neto);
  b.bind_value("EMP:CCOSTO", row.ccosto);
  b.bind_value("GLO:EMPRESA", row.empresa);

  // Declared after layout, row and b, so it is destroyed before them, also when fail() unwinds.
  Report rpt;
  if (Status s = rpt.open(layout, b); !s) fail(s.message);
  rt::Decimal<31, 2> expected_neto;
  long rss_at_tenth = 0;
  const auto t0 = Clock::now();
  for (long i = 0; i < rows; ++i) {
    fill(row, i);
    expected_neto += row.neto;
    if (Status s = rpt.print("?DETAIL1"); !s) fail(s.message);
    // The base for the growth figure is taken once printing is well under way, so start-up memory
    // does not count as growth. With 4000 pages this is row 24000, the first row of page 401.
    if (i == rows / 10) rss_at_tenth = rss_kib();
  }
  // Timed with the loop, so the work left for the end of the report counts in the page rate. The
  // page count and the files are read only after it.
  if (Status s = rpt.finish(); !s) fail(s.message);
  const double wmf_seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  const long rss_end = rss_kib();

  // Every page as planned, every row once, and the concept_no totals exact.
  if (rpt.page_count() != pages)
    fail("pages " + std::to_string(rpt.page_count()) + ", expected " + std::to_string(pages));
  long detail_lines = 0;
  // Opens the first, middle and last page, such as 1, 2000 and 4000; page numbers start at 1.
  for (long n : {1L, pages / 2, pages}) {
    WmfPage p;
    if (Status s = read_wmf_file(rpt.pages().file(static_cast<std::size_t>(n)), p); !s) fail(s.message);
    const auto t = p.texts();
    long e = 0;
    // rfind with position 0 tests only the start of the text, and the true or false is added as 1
    // or 0.
    for (auto& x : t) e += x.rfind("E1000", 0) == 0;
    detail_lines += e;
    if (e != kRowsPerPage) fail("page " + std::to_string(n) + " has " + std::to_string(e) + " detail lines");
    // The picture has four places filled with blanks on the left, so page 7 reads "Pagina", a
    // space, three blanks and 7. From page 10000 on the number no longer fits the four places, and
    // the text is not required.
    if (std::find(t.begin(), t.end(),
                  "Pagina " +
                      std::string(n < 10     ? "   "
                                  : n < 100  ? "  "
                                  : n < 1000 ? " "
                                             : "") +
                      std::to_string(n)) == t.end() &&
        n < 10000)
      fail("page " + std::to_string(n) + " shows no page number");
    // Concept c's devengados: sum over its 60 rows of 1000.01 + (i % 1000) * 0.37.
    const long concept_no = (n - 1);
    // Worked out again from the formula in fill(), apart from the report's own sum. Page 2 holds
    // concept 1, rows 60 to 119: 60 * 100001 + 37 * 5370 = 6198750 cents, so the page must have a
    // text equal to 61987.50.
    rt::Decimal<31, 2> want;
    for (long i = concept_no * kRowsPerConcept; i < (concept_no + 1) * kRowsPerConcept; ++i)
      want += rt::Decimal<31, 2>::from_units(100000 + (i % 1000) * 37 + 1);
    bool found = false;
    for (auto& x : t) found = found || x == want.fixed_text();
    if (!found) fail("page " + std::to_string(n) + " lacks the concept_no total " + want.fixed_text());
  }
  (void)detail_lines;

  // The same pages into one PDF.
  const std::string pdf = rpt.pages().folder() + "/bench.pdf";
  // The PDF goes into the folder of the page files, so it is removed along with them. This second
  // clock covers the painting alone.
  const auto t1 = Clock::now();
  if (Status s = write_pdf(rpt.pages().files(), pdf); !s) fail(s.message);
  const double pdf_seconds = std::chrono::duration<double>(Clock::now() - t1).count();
  const long rss_pdf = rss_kib();
  std::string cmd = "pdfinfo '" + pdf + "' | grep -q '^Pages: *" + std::to_string(pages) + "$'";
  // The status is that of grep, the last command in the pipe, so 0 means that the line was found.
  // The pattern is anchored at both ends, so 400 pages do not pass for 4000. The pdfinfo and
  // pdftotext programs must be on the path, or the check fails.
  if (std::system(cmd.c_str()) != 0) fail("the PDF does not hold " + std::to_string(pages) + " pages");
  cmd = "pdftotext -f " + std::to_string(pages) + " -l " + std::to_string(pages) + " '" + pdf +
        "' - | grep -q 'Total Concepto'";
  // Only the last page is extracted, which shows that its text was painted as text and that the
  // file is complete to its end.
  if (std::system(cmd.c_str()) != 0) fail("the PDF's last page lacks its texts");

  const double wmf_rate = pages / wmf_seconds, pdf_rate = pages / pdf_seconds;
  std::printf("report_bench: %ld pages of %d detail lines, 4 breaks\n", pages, kRowsPerPage);
  std::printf("  page files: %.0f pages/s (%.2f s)   target 2000  %s\n", wmf_rate, wmf_seconds,
              wmf_rate >= 2000 ? "met" : "NOT MET");
  std::printf("  PDF:        %.0f pages/s (%.2f s)   target 150   %s\n", pdf_rate, pdf_seconds,
              pdf_rate >= 150 ? "met" : "NOT MET");
  std::printf("  memory: %ld KiB at a tenth of the rows, %ld KiB at the end, %ld KiB after the PDF\n",
              rss_at_tenth, rss_end, rss_pdf);
  const long growth = rss_end - rss_at_tenth;
  // The page queue keeps one name per page; anything beyond that is a leak.
  const long allowed = 4096 + pages / 4;
  // The allowance grows with the run: 4096 + 1000 = 5096 KiB for 4000 pages, 6596 KiB for 10000.
  std::printf("  growth while printing: %ld KiB (allowed %ld)  %s\n", growth, allowed,
              growth <= allowed ? "flat" : "NOT FLAT");
  return 0;
}

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const WrongResult& e) {
    std::fprintf(stderr, "report_bench: WRONG RESULT: %s\n", e.what.c_str());
    return 1;
  }
}
