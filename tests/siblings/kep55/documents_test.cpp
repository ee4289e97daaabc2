// O_TRAERTF (the procedure's document) and O_CALENDAR, answered by the headless Display.
#include <gtest/gtest.h>

#include <filesystem>

#include "kep55/kep55.h"
#include "rt/date.h"
#include "support/store_fixture.h"

namespace kep55 {
namespace {

using kep55_test::write_file;
using rt::ui::Script;

// Gives each test a documents folder of its own with a ZELK module folder in it. The folder is a
// setting outside the fixture, so TearDown clears it before the store is taken down.
class DocumentTest : public kep55_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    folder = dir->file("docs");
    std::filesystem::create_directories(folder + "/ZELK");
    set_documents_folder(folder);
  }
  void TearDown() override {
    set_documents_folder({});
    StoreTest::TearDown();
  }
  std::string folder;
};

TEST_F(DocumentTest, ATextDocumentIsShownInItsWindow) {
  write_file(folder + "/ZELK/wel_acu610r.txt", "Acumulados por concepto.\nEl informe lista...\n");
  write_file(folder + "/Wel_men03052.md", "# Ventana por periodos\n");
  // The steps are laid down beforehand because each call runs its window to the end before it
  // returns. A step finds its window by title, which is "Ayuda - " followed by the call's last
  // argument.
  Script s;
  s.window("Ayuda - wel:acu610r").press("?Cerrar");
  s.window("Ayuda - Wel:men03052").press("?Cerrar");
  install(s);
  // The blanks at the end of the key are not part of the file name: this finds wel_acu610r.txt.
  O_TRAERTF("wel_acu610r  ", "ZELK", "ZELK", "wel:acu610r");
  O_TRAERTF("Wel_men03052", "ZELK", "ZELK", "Wel:men03052");  // beside the module's folder, any case
  // A step left over means that a window never came up. The text after << is evaluated only when
  // the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(headless->unused_steps().empty()) << headless->unused_steps().front();
  auto first = headless->last_view("Ayuda - wel:acu610r");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->procedure, "O_TRAERTF");
  EXPECT_EQ(first->find("?Texto")->value, "Acumulados por concepto.\nEl informe lista...\n");
  EXPECT_EQ(first->find("?Documento")->value, folder + "/ZELK/wel_acu610r.txt");
  auto second = headless->last_view("Ayuda - Wel:men03052");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->find("?Texto")->value, "# Ventana por periodos\n");
  EXPECT_TRUE(box_texts().empty());
}

TEST_F(DocumentTest, OtherFormatsAreOfferedAndAMissingOneIsTold) {
  write_file(folder + "/ZELK/wel_acu620r.pdf", "%PDF-1.4");
  // This file lies one level above the documents folder, where "../secreto" would lead if the key
  // were simply appended to that folder. The loop below expects the key to count as a missing
  // document.
  write_file(dir->file("secreto.txt"), "no es un documento");
  O_TRAERTF("wel_acu620r", "ZELK", "ZELK", "wel:acu620r");
  auto files = headless->files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].first, folder + "/ZELK/wel_acu620r.pdf");
  EXPECT_TRUE(headless->windows().empty());

  for (const char* key : {"wel_acu999r", "../secreto", "/tmp/secreto"}) {
    // A new display for each key, so that exactly one box can be expected every time.
    install(Script{});
    O_TRAERTF(key, "ZELK", "ZELK", "wel:acu999r");
    EXPECT_TRUE(headless->windows().empty()) << key;
    auto boxes = box_texts();
    ASSERT_EQ(boxes.size(), 1u) << key;
    // rfind with position 0 tests for a prefix, so the message may go on after this sentence.
    EXPECT_EQ(boxes[0].rfind("No hay documento de ayuda para el procedimiento wel:acu999r.", 0), 0u)
        << boxes[0];
  }
  install(Script{});
  O_TRAERTF("   ", "ZELK", "ZELK", "wel:acu999r");  // no document key: nothing to show
  EXPECT_TRUE(box_texts().empty());
}

class CalendarTest : public kep55_test::StoreTest {};

// Each call of O_CALENDAR uses up one line of the script, in order, so the five windows and the
// five calls below must stay in step.
TEST_F(CalendarTest, ADayOfTheMonthIsPicked) {
  const rt::LONG start = rt::date_from_ymd(2024, 3, 1);
  Script s;
  s.window("Calendario").choose("?Dias", "15.03.2024").press("?Aceptar");
  // February has no 31st, so the day is cut to the month's last one: 29 in the leap year 2024.
  s.window("Calendario").press("?MesSiguiente").press("?Aceptar");  // 31 January, a month on
  s.window("Calendario").type("?Fecha", "05.06.2023").press("?Aceptar");
  // Choosing a month and a year keeps the day: 1 March 2024 becomes 1 December 2022.
  s.window("Calendario").choose("?Mes", "Diciembre").type("?Ano", "2022").press("?Aceptar");
  s.window("Calendario").choose("?Dias", "20.03.2024").press("?Cancelar");
  install(s);
  EXPECT_EQ(O_CALENDAR(start), rt::date_from_ymd(2024, 3, 15));
  EXPECT_EQ(O_CALENDAR(rt::date_from_ymd(2024, 1, 31)), rt::date_from_ymd(2024, 2, 29));
  EXPECT_EQ(O_CALENDAR(start), rt::date_from_ymd(2023, 6, 5));
  EXPECT_EQ(O_CALENDAR(start), rt::date_from_ymd(2022, 12, 1));
  EXPECT_EQ(O_CALENDAR(start), start);  // cancelled: the date given
  EXPECT_TRUE(headless->unused_steps().empty()) << headless->unused_steps().front();
  EXPECT_TRUE(headless->errors().empty()) << headless->errors().front();

  // Here the window is looked up by its procedure name instead of its title. The last call started
  // in March 2024, hence 31 rows, each with a date and its weekday.
  auto view = headless->last_view("O_CALENDAR");
  ASSERT_TRUE(view);
  const auto& days = view->find("?Dias")->rows;
  ASSERT_EQ(days.size(), 31u);
  EXPECT_EQ(days[0], (std::vector<std::string>{"01.03.2024", "viernes"}));
}

TEST_F(CalendarTest, WithoutADateTodayIsOfferedAndABadYearIsTold) {
  Script s;
  s.window("Calendario").press("?Aceptar");
  // Year 0 brings up the box with the allowed range. After Ok the window is still open, and
  // accepting it returns the date it started with.
  s.window("Calendario").type("?Ano", "0").answer(rt::ui::ButtonOk, "entre 1801 y 9999").press("?Aceptar");
  install(s);
  EXPECT_EQ(O_CALENDAR(), rt::today());
  EXPECT_EQ(O_CALENDAR(rt::date_from_ymd(2024, 3, 15)), rt::date_from_ymd(2024, 3, 15));
  EXPECT_TRUE(headless->unused_steps().empty()) << headless->unused_steps().front();
}

}  // namespace
}  // namespace kep55
