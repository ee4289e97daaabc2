// A report's preview under the headless Display: moving through the pages, zooming, the report's
// export command reaching its TakeEvent, the settings kept in the INI manager.
#include <gtest/gtest.h>

#include "rptcls_test.h"
#include "rt/ini.h"
#include "rt/thread.h"
#include "rt/ui/preview.h"

namespace {

using rptcls::RunOptions;
using rptcls::RunResult;
using rt::PrintPreviewClass;
using rt::ui::Script;
using Shown = rt::PrintPreviewClass::Shown;
using PreviewSessionTest = rptcls::ReportTest;

TEST_F(PreviewSessionTest, PagesZoomsAndTheExportCommand) {
  Script s;
  s.preview(rptcls::kProcedure)
      .command("Página siguiente")
      .command("150%")
      .command("Última página")
      .command("Página siguiente")  // stays on the last page
      .command("Exportacion")
      .command("Primera página")
      .command("Exportacion")
      .close_preview();
  install(s);
  RunResult r = rptcls::run_report({});
  ASSERT_EQ(r.response, rt::RequestCompleted);
  EXPECT_EQ(r.exports, 2);
  // the item's number: the preview's highest control (its own eleven items) plus 300
  EXPECT_EQ(r.export_attribute, PrintPreviewClass::kLastOwnItem + 300);
  ASSERT_FALSE(r.commands.empty());
  EXPECT_EQ(r.commands.back().id, PrintPreviewClass::kExportCommand);
  EXPECT_EQ(r.commands.back().text, "Exportacion");
  EXPECT_EQ(r.shown,
            (std::vector<Shown>{
                {1, rt::ui::kZoomPageWidth}, {2, rt::ui::kZoomPageWidth}, {2, 150}, {3, 150}, {1, 150}}));
  auto previews = headless->previews();
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_EQ(previews[0].title, "Vista previa");
  EXPECT_EQ(previews[0].commands.size(), 7u);
  EXPECT_EQ(previews[0].answer, rt::ui::PreviewAnswer::Close);
  EXPECT_TRUE(headless->errors().empty());
}

TEST_F(PreviewSessionTest, WithoutTheExportCommandTheMenuHasOnlyThePreviewsItems) {
  Script s;
  s.preview(rptcls::kProcedure).command("Exportacion").close_preview();
  install(s);
  RunOptions o;
  o.export_command = false;
  RunResult r = rptcls::run_report(o);
  EXPECT_EQ(r.exports, 0);
  auto errors = headless->errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("no command \"Exportacion\""), std::string::npos) << errors[0];
}

TEST_F(PreviewSessionTest, TheReportsZoomAndTheZoomKeptInTheIni) {
  rptcls::Scratch dir;
  rt::INIClass ini;
  ASSERT_TRUE(ini.Init(dir.file("ZELK.INI")));
  RunOptions o;
  o.ini = &ini;

  // the user's zoom is kept
  Script s;
  s.preview(rptcls::kProcedure).command("75%").close_preview();
  install(s);
  RunResult r = rptcls::run_report(o);
  ASSERT_FALSE(r.shown.empty());
  EXPECT_EQ(r.shown.back().zoom, 75);
  EXPECT_EQ(ini.read(PrintPreviewClass::kIniSection, "Zoom"), "75");

  // and the next preview opens with it, unless the report sets its own zoom
  install(Script{});
  r = rptcls::run_report(o);
  ASSERT_FALSE(r.shown.empty());
  EXPECT_EQ(r.shown.front().zoom, 75);
  o.zoom = rt::ui::kZoomWholePage;
  install(Script{});
  r = rptcls::run_report(o);
  ASSERT_FALSE(r.shown.empty());
  EXPECT_EQ(r.shown.front().zoom, rt::ui::kZoomWholePage);
  ini.Kill();
}

}  // namespace
