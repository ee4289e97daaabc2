// The progress window of a report moves with the report's own loop (a one-pass report reads all
// its rows in one record of its view) and ends, full, before the preview opens.
#include <gtest/gtest.h>

#include <mutex>

#include "rt/registry.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

// The headless Display, also keeping what the thermometer showed and whether the progress window
// was still open when the preview opened.
class WatchedDisplay : public rt::ui::HeadlessDisplay {
 public:
  using HeadlessDisplay::HeadlessDisplay;
  // The base class records the view first, then seen takes its sample. Opening and change are both
  // sampled, so a bar that already stands above zero when the window opens is not missed.
  void window_opened(const rt::ui::WindowView& v) override {
    HeadlessDisplay::window_opened(v);
    seen(v);
  }
  void window_changed(const rt::ui::WindowView& v) override {
    HeadlessDisplay::window_changed(v);
    seen(v);
  }
  void window_closed(rt::ui::WindowId id) override {
    HeadlessDisplay::window_closed(id);
    std::lock_guard lock(m_);
    // Other windows close during a run too, such as the destination dialog, so the flag drops only
    // for the id that seen stored last.
    if (id == progress_window_) progress_open_ = false;
  }
  rt::ui::PreviewAnswer show_preview(rt::ui::PreviewModel& preview) override {
    {
      // The lock ends with this inner block. The mutex is not recursive, so holding it through the
      // base preview would block any window callback that needs it meanwhile.
      std::lock_guard lock(m_);
      open_at_preview_ = progress_open_;
    }
    return HeadlessDisplay::show_preview(preview);
  }
  std::vector<int> shown;
  // Starts true, so a run that never reaches show_preview cannot satisfy the check that the window
  // was closed by then.
  bool open_at_preview_ = true;

 private:
  void seen(const rt::ui::WindowView& v) {
    if (v.title != "Generando Reportes...") return;
    const rt::ui::ControlView* bar = v.find("?Progress:Thermometer");
    std::lock_guard lock(m_);
    progress_window_ = v.id;
    progress_open_ = true;
    // A view can change without the bar moving, so equal neighbours collapse: 0, 0, 25, 25, 50 is
    // kept as 0, 25, 50. A view without the bar still marks the window as open.
    if (bar && (shown.empty() || shown.back() != static_cast<int>(bar->progress)))
      shown.push_back(static_cast<int>(bar->progress));
  }
  std::mutex m_;
  rt::ui::WindowId progress_window_ = 0;
  bool progress_open_ = false;
};

class ReportProgress : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    const std::pair<const char*, const char*> globals[] = {
        {"GLO:DESDE", "E100"},  {"GLO:HASTA", "E199"},   {"GLO:E_D", "E100"},   {"GLO:E_H", "E199"},
        {"GLO:CPT_D", "0001"},  {"GLO:CPT_H", "0004"},   {"GLO:ANO_D", "2024"}, {"GLO:MES_D", "01"},
        {"GLO:PRD_D", "01"},    {"GLO:ANO_H", "2024"},   {"GLO:MES_H", "03"},   {"GLO:PRD_H", "01"},
        {"GLO:TIPO_NOM", "01"}, {"GLO:CLASE_NOM", "M1"}, {"GLO:SINNOM", "0"},   {"GLO:DRIVERPEGAR", "||"}};
    for (const auto& [name, value] : globals) rt::Registry::global().find(name)->set_text(value);
    add("VSV", {{"IDVARIABLE", "Rpt:Logo"}});
    for (const char* c : {"0001", "0002", "0003", "0004"})
      add("CPT", {{"CONCEPTO", c}, {"DESCRIPCION", "Concepto"}, {"TIPO", "1"}});
    for (const char* m : {"01", "02", "03"})
      add("CPR", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"ANO", "2024"}, {"MES", m}, {"PERIODO", "01"}});
    // 40 employees by 4 concepts by 3 months give 480 ACU rows, all inside the ranges set above,
    // so the bar has room for intermediate values.
    for (int e = 100; e < 140; ++e) {
      const std::string emp = "E" + std::to_string(e);
      add("EMP", {{"EMPLEADO", emp}, {"APELLIDO", "Apellido"}, {"NOMBRE", "Nombre"}, {"TIPO_NOM", "01"},
                  {"CLASE_NOM", "M1"}});
      for (const char* c : {"0001", "0002", "0003", "0004"})
        for (const char* m : {"01", "02", "03"})
          add("ACU", {{"EMPLEADO", emp}, {"CONCEPTO", c}, {"ANO", "2024"}, {"MES", m}, {"PERIODO", "01"},
                      {"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"HORAS", "1"}, {"VALOR", "10"}});
    }
  }
};

TEST_F(ReportProgress, MovesWithTheReportsLoopAndEndsBeforeThePreview) {
  // One statement over every row; a loop over the concepts; a loop over the employees.
  for (const char* procedure : {"WEL:ACU650R", "WEL:ACU651R", "WEL:ACU620R"}) {
    SCOPED_TRACE(procedure);
    grant(std::string(zelk::find_procedure(procedure)->key));
    rt::ui::Script s;
    s.window("Destino del Informe").choose("?KEP:DESTINO", "Vista previa").press("?Aceptar");
    // A new display for each procedure starts with an empty shown and fresh flags. The fixture's
    // headless points to the same object, so the errors and previews checked below belong to the
    // same run.
    auto watched = std::make_shared<WatchedDisplay>(std::move(s));
    headless = watched;
    rt::ui::install_display(watched);
    ASSERT_EQ(zelk::call_procedure(procedure), zelk::CallResult::Done);
    ASSERT_TRUE(headless->errors().empty()) << headless->errors()[0];
    ASSERT_EQ(headless->previews().size(), 1u);
    const std::vector<int>& shown = watched->shown;
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.back(), 100);
    // The values are sorted and free of equal neighbours, so this counts distinct positions: 0,
    // 25, 50, 75, 100 passes with three, while 0, 50, 100 fails with one.
    EXPECT_GE(std::count_if(shown.begin(), shown.end(), [](int p) { return p > 0 && p < 100; }), 3)
        << "the thermometer never moved while the rows were read";
    EXPECT_FALSE(watched->open_at_preview_) << "the progress window stays behind the preview";
  }
}

}  // namespace
