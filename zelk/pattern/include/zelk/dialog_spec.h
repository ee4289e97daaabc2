// What a parameter window states about itself: its procedure key, layout, rights control names,
// files, defaults, selection lists, lookups, range rules, option toggles and routing table. The
// DialogManager does the rest, so a window's source is this table and whatever it alone does.
//
//   zelk::DialogSpec form;
//   form.procedure_key = "Wel:men03052";
//   form.module = "ZELK015";
//   form.control_names = {"?GLO:TIPO_NOM", ..., "?Close"};
//   form.close_button = "?Close";
//   form.relate_file = "CPR";
//   form.use_files = {"EMP", "NOM", "CPT"};
//   form.ask_defaults = {{"GLO:CLASIF_INF", "Concepto"}, {"GLO:TIPO_INF", "Detallado"}};
//   form.lists[1] = telvin::NOM_SLCNOM;
//   form.file_lookups.push_back({.entry = "?GLO:TIPO_NOM", .button = "?CallLookup", .list = 1,
//                                .file = "NOM", .key = "NOM:NOMLLAVE", .key_field = "NOM:TIPO_NOM",
//                                .dependents = {{"GLO:CLASE_NOM", "NOM:CLASE_NOM"}}});
//   form.routers.push_back({.button = "?Button3",
//                           .routes = {{{{"GLO:TIPO_INF", "Detallado"}, {"GLO:CLASIF_INF", "Concepto"}},
//                                       "WEL:ACU610R"}, ...}});
//
// Designated initializers leave out what a window does not use without a warning.
//
// Variables are named as the code names them: globals ("GLO:ANO_D") and record-buffer fields
// ("CPR:ANO"), found without regard to case through the procedure's bindings, then the registry.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rt/text.h"
#include "rt/ui/window.h"

namespace zelk {

// A control of the window by its name ("?GLO:DESDE") or by its number.
struct Ctl {
  Ctl() = default;
  Ctl(const char* control_name) : name(control_name) {}             // NOLINT(implicit)
  Ctl(std::string control_name) : name(std::move(control_name)) {}  // NOLINT(implicit)
  Ctl(int control_number) : number(control_number) {}               // NOLINT(implicit)

  std::string name;
  int number = 0;

  // The control's number in `w`; 0 when there is none.
  int in(const rt::ui::Window& w) const { return number ? number : (name.empty() ? 0 : w.number(name)); }
  bool empty() const { return number == 0 && name.empty(); }
};

// A value copied from one variable into another: `to` := `from`.
struct Copy {
  std::string to{};
  std::string from{};
};

// A variable set to a fixed text.
struct Preset {
  std::string variable{};
  std::string value{};
};

// "To" follows "from": after a "from" entry or its button, the copies are made when the first
// pair's "to" is blank (ToBlank), compares less than or equal to its "from" (ToNotAbove), or
// strictly less (ToBelow: an equal "to" stays), or every time (Always: a blank "from" blanks "to"
// too).
struct RangeRule {
  enum class When { ToBlank, ToNotAbove, ToBelow, Always };
  When when = When::ToBlank;
  std::vector<Copy> copies{};
};

// A lookup whose list the window opens through Run(list, 4): the typed value goes into the key
// field of the file's record buffer and is fetched by the key; when it is missing the list opens.
struct FileLookup {
  Ctl entry{};
  Ctl button{};  // the "..." next to it; empty when none
  rt::USHORT list = 0;
  std::string file{};              // "NOM"
  std::string key{};               // "NOM:NOMLLAVE"
  std::string key_field{};         // "NOM:TIPO_NOM": the typed value in, the chosen value out
  std::vector<Copy> dependents{};  // after the lookup: {"GLO:CLASE_NOM", "NOM:CLASE_NOM"}
  std::optional<RangeRule> range{};
  // The button's own rule, where it is not the entry's: `range` then serves the entry alone.
  std::optional<RangeRule> button_range{};
  // Put into the record buffer before the typed value is looked up or the list opens, so that the
  // other key fields are what the window shows, not what an earlier lookup left: the window's
  // payroll and the month and period beside the year.
  std::vector<Copy> prime{};
};

// One file a direct lookup reads, chosen by the text of its selector.
struct DirectTarget {
  std::string when{};            // "Concepto"
  std::string file{};            // "CPT"
  std::string key{};             // "CPT:CPTLLAVE"
  std::string key_field{};       // "CPT:CONCEPTO"
  std::function<void()> list{};  // FSK:SLCCPT: reads GLOBALREQUEST, leaves GLOBALRESPONSE
};

// A lookup whose file and list depend on another value (the concept or employee range by
// GLO:CLASIF_INF). For any other value of the selector no list opens.
struct DirectLookup {
  Ctl entry{};
  Ctl button{};
  std::string selector{};  // "GLO:CLASIF_INF"
  std::vector<DirectTarget> targets{};
  std::optional<RangeRule> range{};
};

// An entry whose code comes from the code table of a classification of GLO:QCL ("Ccosto"): the
// entry of that name is fetched from the queue and its range end carries the code. A typed code
// is checked (CheckCodeTableValue: the list opens only when the code is missing), the "..."
// always opens the list (PickCodeTableValue). When the queue has no such entry nothing is
// checked and the "..." does nothing. After a cancelled list the focus goes back to the entry.
struct CodeTableLookup {
  enum class End { Desde, Hasta };
  Ctl entry{};
  Ctl button{};
  std::string classification{};  // "Ccosto"
  End end = End::Desde;          // the entry's range end the code travels in
  std::optional<RangeRule> range{};
};

// A drop list of options shows or hides a group of controls: the group is shown, then hidden
// again when the option holds one of `hide_when`.
struct Toggle {
  Ctl control{};
  std::vector<Ctl> group{};
  std::vector<std::string> hide_when{};
};

// One row of a routing table: every condition holds (a variable's text, trailing blanks ignored,
// equals the given text) and the procedure is called. A row without conditions always holds.
struct Route {
  std::vector<Preset> when{};
  std::string procedure{};  // "WEL:ACU610R"
};

// A button that calls the first route whose conditions hold, on the window's thread.
struct Router {
  Ctl button{};
  std::vector<Route> routes{};
  bool ignore_case = false;  // compares exact unless the window says otherwise
};

struct DialogSpec {
  std::string procedure_key{};                          // "Wel:men03052"
  std::string procedure{};                              // catalogue name "WEL:MEN03052", for the Display
  std::string module{};                                 // layout module "ZELK015"
  std::string structure = "WINDOW";                     // "MenuWindow" for the menu
  std::vector<std::string> control_names{};             // per-control rules, in their order
  Ctl close_button{};                                   // ends the window cancelled; empty: none
  std::string relate_file{};                            // opened with its related files
  std::vector<std::string> use_files{};                 // opened alone
  std::vector<Preset> ask_defaults{};                   // set every time the window opens
  std::map<rt::USHORT, std::function<void()>> lists{};  // what Run(number, request) opens
  std::vector<FileLookup> file_lookups{};
  std::vector<DirectLookup> direct_lookups{};
  std::vector<CodeTableLookup> code_table_lookups{};
  std::vector<Toggle> toggles{};
  std::vector<Router> routers{};
  bool resizer = true;  // a WindowResizer (a few windows have none)
};

// The payroll of a window: its type looked up in NOM, which fills its class.
inline void AddPayrollLookup(DialogSpec& s, Ctl button, rt::USHORT list) {
  s.file_lookups.push_back({"?GLO:TIPO_NOM", std::move(button), list, "NOM", "NOM:NOMLLAVE", "NOM:TIPO_NOM",
                            {{"GLO:CLASE_NOM", "NOM:CLASE_NOM"}}, {}});
}

// The concept grouping of a window ("?GLO:AGRUP_CPT_D") looked up in AGC; the key holds four
// characters, so only those of the entry are looked up.
inline void AddGroupingLookup(DialogSpec& s, Ctl button, rt::USHORT list) {
  s.file_lookups.push_back({.entry = "?GLO:AGRUP_CPT_D",
                            .button = std::move(button),
                            .list = list,
                            .file = "AGC",
                            .key = "AGC:AGCLLAVE",
                            .key_field = "AGC:AGRUPACION"});
}

// What a period's year is looked up with: the window's payroll and the month and period it shows.
inline std::vector<Copy> PeriodLookupPrime(const char* mes, const char* prd) {
  return {{"CPR:TIPO_NOM", "GLO:TIPO_NOM"}, {"CPR:CLASE_NOM", "GLO:CLASE_NOM"}, {"CPR:MES", mes}, {"CPR:PERIODO", prd}};
}

// The first and last payroll period of a window: a year lookup each in CPR, which fills its month
// and period; an empty last year takes the whole first period. Each looks within the window's
// payroll and with the month and period the window shows beside the year: a year typed alone
// where none is shown opens the list.
inline void AddPeriodLookups(DialogSpec& s, Ctl from_button, Ctl to_button, rt::USHORT list) {
  s.file_lookups.push_back(
      {"?GLO:ANO_D", std::move(from_button), list, "CPR", "CPR:CPRLLAVE", "CPR:ANO",
       {{"GLO:MES_D", "CPR:MES"}, {"GLO:PRD_D", "CPR:PERIODO"}},
       RangeRule{RangeRule::When::ToBlank,
                 {{"GLO:ANO_H", "GLO:ANO_D"}, {"GLO:MES_H", "GLO:MES_D"}, {"GLO:PRD_H", "GLO:PRD_D"}}},
       {}, PeriodLookupPrime("GLO:MES_D", "GLO:PRD_D")});
  s.file_lookups.push_back({"?GLO:ANO_H", std::move(to_button), list, "CPR", "CPR:CPRLLAVE", "CPR:ANO",
                            {{"GLO:MES_H", "CPR:MES"}, {"GLO:PRD_H", "CPR:PERIODO"}}, {}, {},
                            PeriodLookupPrime("GLO:MES_H", "GLO:PRD_H")});
}

// A range of codes of one file ("GLO:CPT_D".."GLO:CPT_H" in CPT:CONCEPTO): a lookup for each bound;
// after the lower bound the upper one follows it when `follow` holds (by default only when it is
// empty).
inline void AddCodeRangeLookups(DialogSpec& s, const std::string& from_var, Ctl from_button,
                                const std::string& to_var, Ctl to_button, rt::USHORT list,
                                const std::string& file, const std::string& key, const std::string& field,
                                RangeRule::When follow = RangeRule::When::ToBlank) {
  s.file_lookups.push_back({"?" + from_var, std::move(from_button), list, file, key, field, {},
                            RangeRule{follow, {{to_var, from_var}}}});
  s.file_lookups.push_back({"?" + to_var, std::move(to_button), list, file, key, field, {}, {}});
}

// The cost-centre range of a window ("?GLO:CCOSTO_D".."?GLO:CCOSTO_H"): each end checked against
// the "Ccosto" code table; after the first, the last takes it when it lies below it.
inline void AddCostCentreLookups(DialogSpec& s, Ctl from_button, Ctl to_button) {
  s.code_table_lookups.push_back(
      {"?GLO:CCOSTO_D", std::move(from_button), "Ccosto", CodeTableLookup::End::Desde,
       RangeRule{RangeRule::When::ToNotAbove, {{"GLO:CCOSTO_H", "GLO:CCOSTO_D"}}}});
  s.code_table_lookups.push_back(
      {"?GLO:CCOSTO_H", std::move(to_button), "Ccosto", CodeTableLookup::End::Desde, {}});
}

}  // namespace zelk
