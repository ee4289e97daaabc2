/*
 * Plays scripted users against a dialog window built from a DialogSpec and checks what
 * zelk::DialogManager leaves in the controls, the globals and the record buffers. The fixture
 * seeds tables and buffers and builds the form; a test then grants a right, writes a Script and
 * calls run, which opens the window and keeps its manager for inspection. The form's selection
 * lists are FakeList objects, so a test decides how a list answers. A second fixture adds
 * cost-centre lookups that open the real list windows. Globals and buffers keep their values
 * between runs of one test, and several tests build on that.
 */
#include "zelk/dialog_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "rt/data/manager.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/library.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

using rt::ui::Script;
using zelk::DialogSpec;

// A selection list that answers as the test says and remembers the request it was opened with.
struct FakeList {
  // Gets one entry per opening, so its size counts how often the list opened and an empty vector
  // means it stayed shut.
  std::vector<rt::BYTE> requests;
  bool choose = true;
  std::function<void()> pick;  // puts the chosen key into the record buffer
  std::function<void()> look;  // sees the record buffer as the list opens
  // The function holds a pointer to this object, not a copy. A test can therefore change choose,
  // pick or look after the form is built, and the object must live as long as the form that calls
  // it.
  std::function<void()> as_function() {
    return [this] {
      requests.push_back(rt::GLOBALREQUEST.get());
      // look runs before pick, because pick overwrites the key that the manager prepared for the
      // list.
      if (look) look();
      rt::GLOBALRESPONSE = choose ? rt::RequestCompleted : rt::RequestCancelled;
      if (choose && pick) pick();
    };
  }
};

class DialogManagerTest : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // These globals belong to the process, not to the window, so values left by an earlier test
    // would otherwise decide whether a blank entry or a blank range end is seen.
    for (auto* g : {"GLO:TIPO_NOM", "GLO:CLASE_NOM", "GLO:ANO_D", "GLO:MES_D", "GLO:PRD_D", "GLO:ANO_H",
                    "GLO:MES_H", "GLO:PRD_H", "GLO:DESDE", "GLO:HASTA", "GLO:TIPO_INF", "GLO:CLASIF_INF"})
      rt::Registry::global().find(g)->set_text("");
    add("NOM", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "Q1"}, {"DESCRIPCION", "Quincenal"}});
    add("CPR", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "Q1"}, {"ANO", "2024"}, {"MES", "03"}, {"PERIODO", "02"}});
    add("CPT", {{"CONCEPTO", "0001"}, {"DESCRIPCION", "Sueldo"}});
    add("EMP", {{"EMPLEADO", "10000001"}, {"APELLIDO", "Gómez"}});
    // The buffers start with known keys because a lookup can copy from them without reading a row:
    // a blank payroll entry puts this Q1 into GLO:CLASE_NOM.
    vord55::NOM = {};
    vord55::CPR = {};
    vord55::NOM.CLASE_NOM = "Q1";
    vord55::CPR.TIPO_NOM = "01";
    vord55::CPR.CLASE_NOM = "Q1";
    vord55::CPR.MES = "03";
    vord55::CPR.PERIODO = "02";
    // The lists choose keys that differ from the seeded rows, 02/M1 here against 01/Q1 in the
    // table. A global's value then shows whether it came from a key lookup or from a list.
    payrolls.pick = [] {
      vord55::NOM.TIPO_NOM = "02";
      vord55::NOM.CLASE_NOM = "M1";
    };
    periods.pick = [] {
      vord55::CPR.ANO = "2023";
      vord55::CPR.MES = "12";
      vord55::CPR.PERIODO = "01";
    };
    concepts.pick = [] { vord55::CPT.CONCEPTO = "0007"; };
    employees.pick = [] { vord55::EMP.EMPLEADO = "10000009"; };
    make_spec();
  }

  void make_spec() {
    form = DialogSpec{};
    form.procedure_key = "Wel:prueba";
    form.procedure = "WEL:PRUEBA";
    form.module = "DIALOGTEST";
    // These are the names offered to the control rules. Their case may differ from the entry names
    // used by the lookups, as ?glo:ano_d does from ?GLO:ANO_D, and the spelling given here is the
    // one kept in KEPQUEUECTL.
    form.control_names = {"?GLO:TIPO_NOM", "?GLO:CLASE_NOM", "?CallLookup", "?glo:ano_d", "?CallLookup:2",
                          "?glo:desde",    "?Button5",       "?Button3",    "?Close"};
    form.close_button = "?Close";
    form.relate_file = "CPR";
    form.use_files = {"EMP", "NOM", "CPT"};
    // With these two values an "Informe" pressed before any choice already meets the first route
    // below.
    form.ask_defaults = {{"GLO:CLASIF_INF", "Concepto"}, {"GLO:TIPO_INF", "Detallado"}};
    // The index is the number that a file lookup gives as its list, and also the number passed to
    // Run to open that list directly.
    form.lists[1] = payrolls.as_function();
    form.lists[2] = periods.as_function();
    form.file_lookups.push_back({.entry = "?GLO:TIPO_NOM",
                                 .button = "?CallLookup",
                                 .list = 1,
                                 .file = "NOM",
                                 .key = "NOM:NOMLLAVE",
                                 .key_field = "NOM:TIPO_NOM",
                                 .dependents = {{"GLO:CLASE_NOM", "NOM:CLASE_NOM"}}});
    // The first pair decides and all the pairs are copied together: a blank GLO:ANO_H takes year,
    // month and period, while a filled one leaves all three alone.
    zelk::RangeRule period_range{
        zelk::RangeRule::When::ToBlank,
        {{"GLO:ANO_H", "GLO:ANO_D"}, {"GLO:MES_H", "GLO:MES_D"}, {"GLO:PRD_H", "GLO:PRD_D"}}};
    // In both lists of pairs the target comes first and the source second. The dependents go from
    // the record to the globals after a lookup; the last list goes from the globals into the
    // record buffer before it, so that the year is searched within the payroll, month and period
    // on the window.
    form.file_lookups.push_back({"?GLO:ANO_D",
                                 "?CallLookup:2",
                                 2,
                                 "CPR",
                                 "CPR:CPRLLAVE",
                                 "CPR:ANO",
                                 {{"GLO:MES_D", "CPR:MES"}, {"GLO:PRD_D", "CPR:PERIODO"}},
                                 period_range,
                                 {},
                                 {{"CPR:TIPO_NOM", "GLO:TIPO_NOM"},
                                  {"CPR:CLASE_NOM", "GLO:CLASE_NOM"},
                                  {"CPR:MES", "GLO:MES_D"},
                                  {"CPR:PERIODO", "GLO:PRD_D"}}});
    // One target for each classification that has a list. A value of GLO:CLASIF_INF that is not
    // named here leaves the code unchecked.
    std::vector<zelk::DirectTarget> by_class = {
        {"Concepto", "CPT", "CPT:CPTLLAVE", "CPT:CONCEPTO", concepts.as_function()},
        {"Empleado", "EMP", "EMP:EMPLLAVE", "EMP:EMPLEADO", employees.as_function()}};
    form.direct_lookups.push_back(
        {"?GLO:DESDE", "?Button5", "GLO:CLASIF_INF", by_class,
         zelk::RangeRule{zelk::RangeRule::When::ToNotAbove, {{"GLO:HASTA", "GLO:DESDE"}}}});
    // The end of the range has no button and no range rule of its own, but it shares the targets,
    // so an entry left blank opens the same list as the start would.
    form.direct_lookups.push_back({.entry = "?GLO:HASTA", .selector = "GLO:CLASIF_INF", .targets = by_class});
    // Control 1 governs the others: while it holds "Sumario" they are hidden. They can be given by
    // number or by name, and the number 3 stands for a prompt.
    form.toggles.push_back({1, {2, 3, "?GLO:DESDE", "?Button5", "?GLO:HASTA"}, {"Sumario"}});
    // The first route whose conditions all hold is taken. "Detallado" with "Concepto" meets the
    // first two, so the narrower one must stay ahead of the general one or it would never be
    // reached.
    form.routers.push_back(
        {.button = "?Button3",
         .routes = {{{{"GLO:TIPO_INF", "Detallado"}, {"GLO:CLASIF_INF", "Concepto"}}, "WEL:NOM652BR"},
                    {{{"GLO:TIPO_INF", "Detallado"}}, "WEL:RPTCCUCONT"},
                    {{{"GLO:TIPO_INF", "Sumario"}}, not_built()}}});
  }

  // A catalogue report that is not in this build.
  static std::string not_built() {
    for (const char* name : {"WEL:HCM644SR", "WEL:HCM643SR", "WEL:RDV678R", "WEL:RPTCCUCONTR"})
      if (!zelk::is_built(name)) return name;
    return {};
  }

  // Runs the window on this thread and keeps the manager for a look afterwards.
  rt::BYTE run(Script script) {
    // The script is taken by value, so a test can play the same one in several runs.
    install(std::move(script));
    manager.reset();  // before the window it manages
    // Each run opens a new window from the form as it is now, so changes made to the form between
    // two runs take effect in the second.
    window = zelk::OpenDialogWindow(form, vars);
    EXPECT_NE(window, nullptr);
    manager = std::make_unique<zelk::DialogManager>(*window, form, &vars);
    return manager->Run();
  }
  std::string global(const char* name) { return rt::Registry::global().find(name)->text(); }
  void set(const char* name, const char* value) { rt::Registry::global().find(name)->set_text(value); }
  rt::ui::WindowView last() { return *headless->last_view("WEL:PRUEBA"); }

  DialogSpec form;
  rt::Bindings vars;
  FakeList payrolls, periods, concepts, employees;
  std::unique_ptr<rt::ui::Window> window;
  // Declared last and therefore destroyed first, while the window, the form and the bindings it
  // was given still exist.
  std::unique_ptr<zelk::DialogManager> manager;
};

TEST_F(DialogManagerTest, WithoutTheRightTheWindowNeverOpensAndItsNameIsCleared) {
  // A right on another procedure shows that the check goes by this window's own key and not by the
  // user having some right.
  grant("Otra:ventana");
  EXPECT_EQ(run(Script{}), rt::RequestCancelled);
  EXPECT_FALSE(headless->last_view("WEL:PRUEBA").has_value());
  EXPECT_EQ(zelk::CurrentErrors()->procedure_name(), "");
  EXPECT_FALSE(vord55::Access_CPR.IsOpen());
}

TEST_F(DialogManagerTest, SalirEndsCancelledAndClosesTheFilesTheWindowOpened) {
  grant("Wel:prueba");
  Script s;
  s.window("Ventana de Prueba").press("Salir");
  EXPECT_EQ(run(s), rt::RequestCancelled);
  // The counter of opened files has to be back at zero, and the main file and the additional ones
  // closed, once the window has ended.
  EXPECT_TRUE(manager->FilesOpened == 0);
  EXPECT_FALSE(vord55::Access_CPR.IsOpen());
  EXPECT_FALSE(vord55::Access_NOM.IsOpen());
  EXPECT_EQ(last().find("?GLO:TIPO_INF")->value, "Detallado");  // Ask's defaults
  EXPECT_EQ(kep55::KEP_PROCESO.get().str(), "Wel:prueba");
  EXPECT_TRUE(headless->unused_steps().empty());
}

TEST_F(DialogManagerTest, AltF12AsksWithTheVersionCaptionAndAltF11NamesTheDocument) {
  grant("Wel:prueba");
  Script s;
  // Alt+F12 is answered with Cancel, so the run goes on with Alt+F11 in the same window.
  s.window("Ventana de Prueba").key("Alt+F12").answer(rt::ui::ButtonCancel).key("Alt+F11").press("?Close");
  s.on_message("No hay documento", rt::ui::ButtonOk);
  run(s);
  auto msgs = headless->messages();
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs[0].request.box.text, "Define Seguridad en ZELK| para el Procedimiento :| ? Wel:prueba");
  EXPECT_EQ(msgs[0].request.box.caption, "ZELK VERSION 7.2");
  // The document is named after the procedure key with its colon turned into an underscore.
  EXPECT_EQ(manager->DocumentName.clip(), "Wel_prueba");
}

TEST_F(DialogManagerTest, ControlRulesHideDisableOrDisableOnlyForAChange) {
  grant("Wel:prueba");
  // Two columns decide together. "1" applies whatever the request: with "d" the control is
  // disabled, with a blank it is hidden. "2" with "X" disables it only when the window was opened
  // for a change.
  rule("Wel:prueba", "?GLO:TIPO_NOM", "1", "d");
  rule("Wel:prueba", "?CallLookup", "1", " ");
  rule("Wel:prueba", "?Button3", "2", "X");
  rule("Wel:prueba", "?Close", "2", " ");
  struct Case {
    rt::BYTE request;
    bool informe_disabled;
  } cases[] = {{0, false}, {rt::RequestChange, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.request));
    // Set before each run because the manager takes its request from this global as the window
    // opens.
    rt::GLOBALREQUEST = c.request;
    run(Script{});
    auto v = last();
    EXPECT_TRUE(v.find("?GLO:TIPO_NOM")->disabled);
    EXPECT_FALSE(v.find("?GLO:TIPO_NOM")->hidden);
    EXPECT_TRUE(v.find("?CallLookup")->hidden);
    EXPECT_EQ(v.find("?Button3")->disabled, c.informe_disabled);
    EXPECT_FALSE(v.find("?Close")->disabled);  // "2" with a blank SCCVER does nothing
    EXPECT_EQ(manager->KEPQUEUECTL.records(), form.control_names.size());
  }
}

TEST_F(DialogManagerTest, WithoutRulesNothingChangesButTheEditorStillGetsEveryName) {
  grant("Wel:prueba");
  run(Script{});
  auto v = last();
  for (const auto& c : v.controls) EXPECT_TRUE(c.visible && !c.disabled) << c.name;
  // Rows count from 1, so row 4 is the fourth name of the form, in the form's spelling.
  ASSERT_EQ(manager->KEPQUEUECTL.records(), 9u);
  EXPECT_EQ(manager->KEPQUEUECTL.row(4).NOMBRECONTROL.clip(), "?glo:ano_d");
}

TEST_F(DialogManagerTest, APayrollFoundByItsKeyOpensNoListAndFillsItsClass) {
  grant("Wel:prueba");
  Script s;
  // Payroll 01 is in the table, so the lookup ends at the key and the class comes from the row
  // through the dependents.
  s.window("Ventana de Prueba").type("?GLO:TIPO_NOM", "01").press("?Close");
  run(s);
  EXPECT_TRUE(payrolls.requests.empty());
  EXPECT_EQ(global("GLO:CLASE_NOM"), "Q1");
}

TEST_F(DialogManagerTest, AMissingValueOpensTheListAndTakesTheChoiceOrKeepsTheFocusWhenCancelled) {
  grant("Wel:prueba");
  Script s;
  s.window("Ventana de Prueba").type("?GLO:TIPO_NOM", "99").press("?Close");
  run(s);
  EXPECT_EQ(payrolls.requests, std::vector<rt::BYTE>{rt::RequestSelect});
  EXPECT_EQ(global("GLO:TIPO_NOM"), "02");
  EXPECT_EQ(global("GLO:CLASE_NOM"), "M1");

  payrolls.choose = false;
  // Cleared so that the second run can show a copy: the M1 left by the first run would look the
  // same as a class filled after the cancel.
  rt::Registry::global().find("GLO:CLASE_NOM")->set_text("");
  run(s);
  EXPECT_EQ(global("GLO:TIPO_NOM"), "99");  // as typed
  EXPECT_EQ(global("GLO:CLASE_NOM"), "");   // no dependents after a cancelled lookup
  EXPECT_EQ(last().focus, window->number("?GLO:TIPO_NOM"));
}

TEST_F(DialogManagerTest, ABlankOptionalEntryOpensNoListButABlankRequiredOneDoes) {
  grant("Wel:prueba");
  Script s;
  // Pressing an entry accepts it as it stands, here blank. That is enough to set off its lookup,
  // and the two entries differ only in whether a blank is allowed.
  s.window("Ventana de Prueba").press("?GLO:TIPO_NOM").press("?GLO:HASTA").press("?Close");
  run(s);
  EXPECT_TRUE(payrolls.requests.empty());
  EXPECT_EQ(global("GLO:CLASE_NOM"), "Q1");  // still copied from the record buffer
  EXPECT_EQ(concepts.requests.size(), 1u);   // GLO:HASTA is required
  EXPECT_EQ(global("GLO:HASTA"), "0007");
}

TEST_F(DialogManagerTest, TheFirstPeriodCarriesOverToABlankLastPeriodOnly) {
  grant("Wel:prueba");
  set("GLO:TIPO_NOM", "01");
  set("GLO:CLASE_NOM", "Q1");
  set("GLO:MES_D", "03");
  set("GLO:PRD_D", "02");
  Script s;
  // With month 03 and period 02 already on the window, 2024 completes the key of the seeded
  // period, so it is found without a list. The last period is blank and takes all three parts.
  s.window("Ventana de Prueba").type("?GLO:ANO_D", "2024").press("?Close");
  run(s);
  EXPECT_TRUE(periods.requests.empty());
  EXPECT_EQ(global("GLO:MES_D") + global("GLO:PRD_D"), "0302");
  EXPECT_EQ(global("GLO:ANO_H") + global("GLO:MES_H") + global("GLO:PRD_H"), "20240302");

  // Picked while the last year is filled: the last period is left alone, though it lies before.
  Script pick;
  pick.window("Ventana de Prueba").press("?CallLookup:2").press("?Close");
  run(pick);
  EXPECT_EQ(periods.requests, std::vector<rt::BYTE>{rt::RequestSelect});
  // The choice replaces year, month and period together, 2024/03/02 becoming 2023/12/01.
  EXPECT_EQ(global("GLO:ANO_D") + global("GLO:MES_D") + global("GLO:PRD_D"), "20231201");
  EXPECT_EQ(global("GLO:ANO_H") + global("GLO:MES_H") + global("GLO:PRD_H"), "20240302");
}

// A year is looked up within the window's payroll with the month and period the window shows
// beside it, whatever an earlier lookup left in the record buffer; what the window cannot decide
// opens the list, and a cancelled list leaves the window as it was.
TEST_F(DialogManagerTest, AYearIsLookedUpWithWhatTheWindowShowsBesideIt) {
  grant("Wel:prueba");
  struct Case {
    const char* what;
    const char *mes, *prd;  // shown by the window
    bool typed;             // the year typed, else "..."
    const char* year;
    bool choose;
    const char* listed;  // payroll and key in the buffer as the list opened; "" when none opened
    const char* after;   // GLO:ANO_D + GLO:MES_D + GLO:PRD_D
  } cases[] = {
      {"found with the month and period shown", "03", "02", true, "2024", true, "", "20240302"},
      {"no month shown: the list decides", "", "", true, "2024", true, "01Q12024", "20231201"},
      {"a month shown that the year lacks", "05", "01", true, "2024", true, "01Q120240501", "20231201"},
      {"cancelled: as typed, month and period kept", "03", "02", true, "1999", false, "01Q119990302", "19990302"},
      {"... cancelled: month and period kept", "03", "02", false, "1999", false, "01Q119990302", "19990302"},
      {"... within the window's payroll", "", "", false, "", true, "01Q1", "20231201"},
  };
  // All the cases run on one fixture, so each one first sets again what the previous one may have
  // changed: the list's answer, the record buffer and the globals.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    periods.requests.clear();
    periods.choose = c.choose;
    std::string listed;
    periods.look = [&] {
      // Payroll type, class, year, month and period are joined without separators: "01Q120240501"
      // is payroll 01/Q1, year 2024, month 05, period 01.
      listed = vord55::CPR.TIPO_NOM.clip() + vord55::CPR.CLASE_NOM.clip() + vord55::CPR.ANO.clip() +
               vord55::CPR.MES.clip() + vord55::CPR.PERIODO.clip();
    };
    // What another window's lookup left: another payroll and another period.
    vord55::CPR.TIPO_NOM = "03";
    // If the manager did not fill the buffer from the window, these values would show up in
    // listed, for instance 03M1 where 01Q1 is expected.
    vord55::CPR.CLASE_NOM = "M1";
    vord55::CPR.MES = "12";
    vord55::CPR.PERIODO = "09";
    set("GLO:TIPO_NOM", "01");
    set("GLO:CLASE_NOM", "Q1");
    set("GLO:ANO_D", c.typed ? "" : c.year);
    set("GLO:MES_D", c.mes);
    set("GLO:PRD_D", c.prd);
    set("GLO:ANO_H", "2030");  // the range rule stays out of it
    Script s;
    if (c.typed)
      s.window("Ventana de Prueba").type("?GLO:ANO_D", c.year).press("?Close");
    else
      s.window("Ventana de Prueba").press("?CallLookup:2").press("?Close");
    run(s);
    // An empty text in listed means that no list may open; otherwise exactly one must.
    EXPECT_EQ(periods.requests.size(), *c.listed ? 1u : 0u);
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(global("GLO:ANO_D") + global("GLO:MES_D") + global("GLO:PRD_D"), c.after);
  }
}

TEST_F(DialogManagerTest, TheRangeEndFollowsItsStartOnlyWhenNotAbove) {
  grant("Wel:prueba");
  struct Case {
    const char *clasif, *desde, *hasta_before, *desde_after, *hasta_after;
    std::size_t concept_lists, employee_lists;
  } cases[] = {
      {"Concepto", "0001", "", "0001", "0001", 0, 0},      // found; a blank end follows
      {"Concepto", "0005", "0001", "0007", "0007", 1, 0},  // missing: the list's choice
      {"Concepto", "0001", "0009", "0001", "0009", 0, 0},  // the end above the start stays
      {"Empleado", "10000001", "", "10000001", "10000001", 0, 0},
      {"Empleado", "2", "3", "10000009", "3", 0, 1},  // "3" lies above "10000009" as text
      {"Periodo", "ZZ", "", "ZZ", "ZZ", 0, 0},        // no list for another classification
  };
  // The range rule looks at the code that the lookup left, not at the typed one. In the second
  // case 0005 is missing, the list gives 0007, and the end 0001 is then compared with 0007 and
  // replaced by it. With "Periodo" nothing is looked up, yet the rule still runs and the blank end
  // takes ZZ.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.clasif) + " " + c.desde);
    // The lists collect their requests over the whole test, so the counts have to start again for
    // each case.
    concepts.requests.clear();
    employees.requests.clear();
    rt::Registry::global().find("GLO:HASTA")->set_text(c.hasta_before);
    // The classification is chosen before the code is typed because it decides which table the
    // code is checked in and which list opens.
    Script s;
    s.window("Ventana de Prueba")
        .choose("?GLO:CLASIF_INF", c.clasif)
        .type("?GLO:DESDE", c.desde)
        .press("?Close");
    run(s);
    EXPECT_EQ(global("GLO:DESDE"), c.desde_after);
    EXPECT_EQ(global("GLO:HASTA"), c.hasta_after);
    EXPECT_EQ(concepts.requests.size(), c.concept_lists);
    EXPECT_EQ(employees.requests.size(), c.employee_lists);
  }
}

TEST_F(DialogManagerTest, AViewOnlyUserOpensEveryListViewOnly) {
  // The window may be opened, but the four further rights are all zero. Their sum is what turns
  // each list request from a selection into a view.
  grant("Wel:prueba", 0, 0, 0, 0);
  Script s;
  s.window("Ventana de Prueba")
      .type("?GLO:TIPO_NOM", "99")
      .press("?CallLookup")
      .type("?GLO:DESDE", "0005")
      .press("?Button5")
      .press("?Close");
  payrolls.choose = concepts.choose = false;
  run(s);
  EXPECT_EQ(manager->RightsSum, 0);
  // Two openings for each list: one from the typed code that is missing, one from its button.
  EXPECT_EQ(payrolls.requests, (std::vector<rt::BYTE>{rt::RequestViewOnly, rt::RequestViewOnly}));
  EXPECT_EQ(concepts.requests, (std::vector<rt::BYTE>{rt::RequestViewOnly, rt::RequestViewOnly}));
}

TEST_F(DialogManagerTest, AWindowOpenedViewOnlyOpensNoListThroughRun) {
  grant("Wel:prueba");
  // Here the request itself restricts the window, unlike a user whose rights are zero: such a user
  // still gets the lists for viewing, while this window opens none.
  rt::GLOBALREQUEST = rt::RequestViewOnly;
  Script s;
  s.window("Ventana de Prueba").type("?GLO:TIPO_NOM", "99").press("?Close");
  run(s);
  EXPECT_EQ(manager->Request, rt::RequestViewOnly);
  EXPECT_TRUE(payrolls.requests.empty());
  // Even a direct call of list 1 that asks for a selection answers cancelled without running the
  // list, so requests stays empty and the typed 99 is kept.
  EXPECT_EQ(manager->Run(1, rt::RequestSelect), rt::RequestCancelled);
  EXPECT_EQ(global("GLO:TIPO_NOM"), "99");
}

TEST_F(DialogManagerTest, SumarioHidesTheClassificationAndTheRangeAndDetalladoShowsThemAgain) {
  grant("Wel:prueba");
  std::vector<bool> shown;
  Script s;
  s.window("Ventana de Prueba").choose("?GLO:TIPO_INF", "Sumario").press("?Button5").press("?Close");
  run(s);
  auto v = last();
  for (const char* n : {"?GLO:CLASIF_INF", "?GLO:DESDE", "?Button5", "?GLO:HASTA"})
    EXPECT_FALSE(v.find(n)->visible) << n;
  // The view's controls count from 0 and the form's from 1, so index 2 is the control 3 of the
  // toggle.
  EXPECT_TRUE(v.controls[2].hidden);  // the prompt, by number
  EXPECT_TRUE(v.find("?GLO:TIPO_NOM")->visible);
  EXPECT_EQ(headless->errors().size(), 1u);  // the hidden button refused the press
  // The second run hides the controls and shows them again within one window, so being visible at
  // the end proves the way back and not just the state at opening.
  Script back;
  back.window("Ventana de Prueba")
      .choose("?GLO:TIPO_INF", "Sumario")
      .choose("?GLO:TIPO_INF", "Detallado")
      .press("?Close");
  run(back);
  for (const char* n : {"?GLO:CLASIF_INF", "?GLO:DESDE", "?Button5", "?GLO:HASTA"})
    EXPECT_TRUE(last().find(n)->visible) << n;
}

TEST_F(DialogManagerTest, InformeCallsTheRoutedReportOnTheWindowsThreadAndStaysOpen) {
  grant("Wel:prueba");
  // Shared with the bodies, which the table keeps after the test.
  auto called = std::make_shared<std::vector<std::string>>();
  // Each body compares the thread it runs on with this one, which tells a direct call from a
  // report started on a thread of its own.
  auto me = std::this_thread::get_id();
  zelk::register_procedure("WEL:NOM652BR", [called, me](std::string_view) {
    called->push_back(std::this_thread::get_id() == me ? "NOM652BR here" : "NOM652BR elsewhere");
  });
  zelk::register_procedure("WEL:RPTCCUCONT", [called](std::string_view) { called->push_back("RPTCCUCONT"); });
  // Three presses and two calls: "Detallado" with "Concepto" takes the first route, with
  // "Empleado" it falls through to the second, and "Resumido" meets none, which is silent and
  // shows no message.
  Script s;
  s.window("Ventana de Prueba")
      .press("Informe")  // Ask's defaults: Detallado, Concepto
      .choose("?GLO:CLASIF_INF", "Empleado")
      .press("Informe")
      .choose("?GLO:TIPO_INF", "Resumido")
      .press("Informe")  // no route
      .press("?Close");
  run(s);
  EXPECT_EQ(*called, (std::vector<std::string>{"NOM652BR here", "RPTCCUCONT"}));
  EXPECT_TRUE(headless->messages().empty());
  EXPECT_TRUE(headless->unused_steps().empty());
}

TEST_F(DialogManagerTest, InformeRoutedToAReportNotInThisBuildTellsTheUser) {
  if (not_built().empty()) GTEST_SKIP() << "every candidate report is built";
  grant("Wel:prueba");
  Script s;
  s.window("Ventana de Prueba")
      .choose("?GLO:TIPO_INF", "Sumario")
      .press("Informe")
      .answer(rt::ui::ButtonOk)
      .press("?Close");
  // The script still has a close after the message, so the check that no step is left over also
  // proves that the window survived the refused report.
  run(s);
  auto msgs = headless->messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].request.box.text, zelk::not_built_text(not_built()));
  EXPECT_TRUE(headless->unused_steps().empty());
}

}  // namespace

namespace {

// The cost-centre range through the code tables of the classification "Ccosto" of GLO:QCL.
class CodeTableLookupTest : public DialogManagerTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it builds the form anew; the files and lookups added
    // below would be lost if it ran after them.
    DialogManagerTest::SetUp();
    form.use_files.insert(form.use_files.end(), {"DTS", "DTX"});
    zelk::AddCostCentreLookups(form, "?Button7", "?Button8");
    for (auto* g : {"GLO:CCOSTO_D", "GLO:CCOSTO_H", "GLO:INDICE"})
      rt::Registry::global().find(g)->set_text("");
    // The company whose rows count in DTX. The 3101 of company 02 and the 1105 of the table "Area"
    // are there to be ignored by the lookups.
    vord55::GLO_CIAUSR = "01";
    add("DTS", {{"INDICE", "Ccosto"}, {"CODIGO", "1101"}, {"DESCRIPCION", "Gerencia"}});
    add("DTS", {{"INDICE", "Ccosto"}, {"CODIGO", "1102"}, {"DESCRIPCION", "Contabilidad"}});
    add("DTS", {{"INDICE", "Area"}, {"CODIGO", "1105"}, {"DESCRIPCION", "Otra tabla"}});
    add("DTX", {{"CIA", "01"}, {"INDICE", "Ccosto"}, {"CODIGO", "2101"}, {"DESCRIPCION", "Planta"}});
    add("DTX", {{"CIA", "01"}, {"INDICE", "Ccosto"}, {"CODIGO", "2102"}, {"DESCRIPCION", "Planta 2"}});
    add("DTX", {{"CIA", "02"}, {"INDICE", "Ccosto"}, {"CODIGO", "3101"}, {"DESCRIPCION", "De otra"}});
  }
  void TearDown() override {
    // The queue is global, so its entry has to go or the next test would start with a
    // classification it did not set.
    vord55::GLO_QCL.free();
    DialogManagerTest::TearDown();
  }
  // GLO:QCL holds one entry of that name, kept per company or not.
  static void classification(const char* name, rt::BYTE per_company) {
    vord55::GLO_QCL.with([&](rt::Queue<vord55::QCL_Record>& q) {
      q.free();
      q.clear();
      q.buffer.CLASIFICA = name;
      q.buffer.CAMPO = "EMP.CCOSTO";
      // Zero has the codes checked in DTS, shared by all companies; one has them checked in DTX
      // under the company of GLO:CIAUSR.
      q.buffer.IND_CIA = per_company;
      q.add();
    });
  }
};

TEST_F(CodeTableLookupTest, ATypedCodeIsCheckedInItsTableAndTheListOpensOnlyWhenItIsMissing) {
  grant("Wel:prueba");
  enum Answer { None, Choose, Cancel };
  struct Case {
    // Names the case in the trace; the list column says whether the typed code must open a list
    // and how that list is answered.
    const char* what;
    const char* entry;  // "" when the queue has no "Ccosto"
    rt::BYTE per_company;
    const char* typed;
    const char* hasta_before;
    Answer list;
    const char *desde_after, *hasta_after;
    bool focus_back;
  } cases[] = {
      {"shared, found", "Ccosto", 0, "1102", "", None, "1102", "1102", false},
      {"shared, found, the last above stays", "Ccosto", 0, "1101", "1102", None, "1101", "1102", false},
      {"shared, another table's code is missing", "Ccosto", 0, "1105", "", Choose, "1102", "1102", false},
      {"shared, missing and cancelled", "Ccosto", 0, "1199", "", Cancel, "1199", "", true},
      {"per company, found", "Ccosto", 1, "2101", "", None, "2101", "2101", false},
      {"per company, another company's code", "Ccosto", 1, "3101", "9999", Choose, "2102", "9999", false},
      {"per company, missing and cancelled", "Ccosto", 1, "2199", "", Cancel, "2199", "", true},
      {"no Ccosto entry: taken unchecked", "Area", 0, "ZZ", "", None, "ZZ", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    classification(c.entry, c.per_company);
    rt::Registry::global().find("GLO:CCOSTO_H")->set_text(c.hasta_before);
    Script s;
    s.window("Ventana de Prueba").type("?GLO:CCOSTO_D", c.typed).press("?Close");
    const char* list = c.per_company ? "QUENTO:BRWDTX" : "QUENTO:BRWDTS";
    // The second row of the list is 1102 in the shared table and 2102 in the company's, which are
    // the codes expected after a choice.
    if (c.list == Choose) s.window(list).choose_row("?List", 2).press("?Select");
    if (c.list == Cancel) s.window(list).press("?Cancel");
    run(s);
    EXPECT_EQ(global("GLO:CCOSTO_D"), c.desde_after);
    EXPECT_EQ(global("GLO:CCOSTO_H"), c.hasta_after);
    EXPECT_EQ(manager->LookupCancelled, c.list == Cancel ? 1 : 0);
    EXPECT_EQ(last().focus == window->number("?GLO:CCOSTO_D"), c.focus_back);
    // The lookup leaves the classification's name in GLO:INDICE when the queue has the entry.
    // Without one nothing is set, and the blank end of the range stays blank too.
    EXPECT_EQ(global("GLO:INDICE"), std::string(c.entry) == "Ccosto" ? "Ccosto" : "");
    EXPECT_TRUE(headless->unused_steps().empty());
    EXPECT_TRUE(headless->errors().empty()) << (headless->errors().empty() ? "" : headless->errors()[0]);
    // Cleared for the next case, since the one without an entry expects to find it still blank.
    rt::Registry::global().find("GLO:INDICE")->set_text("");
  }
}

TEST_F(CodeTableLookupTest, TheButtonAlwaysOpensTheListAndACancelLeavesTheCodeAndAnswersTheWindow) {
  grant("Wel:prueba");
  classification("Ccosto", 0);
  rt::Registry::global().find("GLO:CCOSTO_H")->set_text("1101");
  // The typed 1101 exists and opens nothing, so the two list windows below belong to the two
  // buttons, in the order pressed. The first is cancelled and keeps 1101; the second chooses 1102
  // for the start, and the end at 1101 is not above that and follows.
  Script s;
  s.window("Ventana de Prueba")
      .type("?GLO:CCOSTO_H", "1101")
      .press("?Button8")
      .press("?Button7")
      .press("?Close");
  s.window("QUENTO:BRWDTS").press("?Cancel");
  s.window("QUENTO:BRWDTS").choose_row("?List", 2).press("?Select");
  run(s);
  EXPECT_EQ(global("GLO:CCOSTO_H"), "1102");  // the first followed by the last, which lay below
  EXPECT_EQ(global("GLO:CCOSTO_D"), "1102");
  EXPECT_EQ(manager->LookupCancelled, 0);
  EXPECT_TRUE(headless->unused_steps().empty());

  // Without the entry the button does nothing.
  classification("Area", 0);
  // No list window is scripted here, and the start keeps the 1102 of the first run.
  Script none;
  none.window("Ventana de Prueba").press("?Button7").press("?Close");
  run(none);
  EXPECT_EQ(global("GLO:CCOSTO_D"), "1102");
  EXPECT_TRUE(headless->unused_steps().empty());
}

TEST_F(CodeTableLookupTest, TheRoutinesSetTheWindowsResponseToTheLists) {
  grant("Wel:prueba");
  classification("Ccosto", 1);
  Script s;
  s.window("Ventana de Prueba").press("?Close");
  // The window itself opens no list in this run. These two steps wait for the direct calls made
  // after it, the first for PickCodeTableValue and the second for CheckCodeTableValue.
  s.window("QUENTO:BRWDTX").press("?Cancel");
  s.window("QUENTO:BRWDTX").choose_row("?List", 1).press("?Select");
  run(s);
  // This is a copy of the queue's row, so the routines change only the local entry.
  vord55::QCL_Record entry = vord55::GLO_QCL.with([](rt::Queue<vord55::QCL_Record>& q) { return q.row(1); });
  entry.HASTA = "2150";
  // Picking opens the list without checking the code first. The cancel goes into the window's
  // Response and the value stays at 2150.
  manager->PickCodeTableValue(entry, entry.HASTA);
  EXPECT_EQ(manager->Response, rt::RequestCancelled);
  EXPECT_EQ(entry.HASTA.str(), "2150");
  manager->CheckCodeTableValue(entry, entry.HASTA);  // missing: the list, a choice
  EXPECT_EQ(manager->Response, rt::RequestCompleted);
  EXPECT_EQ(entry.HASTA.str(), "2101");
  EXPECT_EQ(manager->LookupCancelled, 0);
  // Only the field handed to the routines is written; the other end of the entry's range stays
  // untouched.
  EXPECT_EQ(entry.DESDE.str(), "");
}

// The "to" of a range follows its "from" when blank, when not above it, or only when strictly
// below it; a lookup's button may have a rule of its own while its entry keeps the lookup's.
TEST_F(DialogManagerTest, RangeRulesByKindAndByTrigger) {
  grant("Wel:prueba");
  // An empty script is enough: it leaves a manager on which the rule can be applied directly,
  // without a lookup in between.
  run(Script{});
  using When = zelk::RangeRule::When;
  struct Case {
    When when;
    const char* to;
    bool copies;
  } cases[] = {{When::ToBlank, "", true},        {When::ToBlank, "2023", false},
               {When::ToNotAbove, "2024", true}, {When::ToNotAbove, "2025", false},
               {When::ToBelow, "2023", true},    {When::ToBelow, "2024", false},
               {When::ToBelow, "", true}};
  // An equal year separates the last two kinds: with 2024 on both sides ToNotAbove copies and
  // ToBelow does not. A blank end counts as below.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.to) + " " + std::to_string(int(c.when)));
    for (auto [g, v] :
         {std::pair{"GLO:ANO_D", "2024"}, {"GLO:MES_D", "06"}, {"GLO:ANO_H", c.to}, {"GLO:MES_H", "01"}})
      rt::Registry::global().find(g)->set_text(v);
    // Only the years are compared. The end's month 01 lies before 06 in each case, yet it changes
    // only when its year does.
    manager->ApplyRangeRule({c.when, {{"GLO:ANO_H", "GLO:ANO_D"}, {"GLO:MES_H", "GLO:MES_D"}}});
    EXPECT_EQ(global("GLO:ANO_H") + global("GLO:MES_H"), c.copies ? "202406" : std::string(c.to) + "01");
  }

  form.file_lookups[1].button_range = zelk::RangeRule{When::ToBelow, {{"GLO:ANO_H", "GLO:ANO_D"}}};
  // 2022 is filled, which holds back the entry's rule, and below the years in play, which triggers
  // the button's rule; the two can be told apart by this one value.
  rt::Registry::global().find("GLO:ANO_H")->set_text("2022");
  Script typed;
  typed.window("Ventana de Prueba").type("?GLO:ANO_D", "2024").press("?Close");
  run(typed);
  EXPECT_EQ(global("GLO:ANO_H"), "2022");  // the entry's rule: only a blank last year follows
  Script picked;
  picked.window("Ventana de Prueba").press("?CallLookup:2").press("?Close");
  run(picked);
  EXPECT_EQ(global("GLO:ANO_D") + global("GLO:ANO_H"), "20232023");  // the button's: 2022 lay below
}

}  // namespace
