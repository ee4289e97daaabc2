// The grouping check of the windows that run a report over one concept grouping.
#include "pasko/pasko.h"
#include "rt/ui/display.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/groupings.h"

namespace zelk {

// The refusal callback returns false, which makes CheckGroupingConcepts give up. The second
// callback holds the window by reference, so the window must outlive the returned object; the
// entry name is kept as its own copy.
GroupingCheckTelling WindowGroupingTelling(rt::ui::Window& window, std::string grouping_entry) {
  return {[](const rt::data::Status& st, const std::string& statement) {
            rt::ui::stop_box(st.text + " " + st.driver_text + " " + statement);
            return false;
          },
          [&window, entry = std::move(grouping_entry)](const std::string& agrupacion) {
            rt::ui::message(rt::ui::MessageBox{GroupingWithoutConceptsText(agrupacion), "Revise",
                                               rt::ui::Icon::Question, rt::ui::ButtonOk});
            window.select(window.number(entry));
          }};
}

std::string GroupingCheckStatement(std::string_view agrupacion) {
  return " SELECT * FROM CAD  WHERE  CAD.AGRUPACION = " + pasko::FNSQLFMT(agrupacion) + " AND " +
         " CAD.CONCEPTO   > " + pasko::FNSQLFMT(" ") + " ORDER BY CAD.CONCEPTO";
}

// Runs the report only when the grouping has at least one concept that is not blank, and returns
// true only then. If the refusal callback returns true, the check goes on with nothing found and
// ends in the message about missing concepts.
bool CheckGroupingConcepts(std::string& scratch, const GroupingCheckTelling& tell,
                           const std::function<void()>& report) {
  using namespace vord55;
  const std::string agrupacion = GLO_AGRUP_CPT_D.get().str();
  scratch = GroupingCheckStatement(agrupacion);
  const std::string text = rt::clip(scratch);
  bool found = false;
  if (rt::data::Status st = Access_CAD.set_sql(text); !st) {
    if (!tell.refused(st, text)) return false;
  } else {
    rt::data::Step step;
    while ((step = Access_CAD.next()) == rt::data::Step::Row) {
      if (CAD.AGRUPACION.clip() != rt::clip(agrupacion)) break;
      if (!CAD.CONCEPTO.clip().empty()) {
        found = true;
        break;
      }
    }
    // Leaving the loop by break keeps the step at Row, so this concerns only a read that failed
    // before a concept was found.
    if (step == rt::data::Step::Error &&
        !tell.refused({Access_CAD.error_code(), Access_CAD.error_text(), Access_CAD.driver_error_text()}, text))
      return false;
  }
  if (!found) {
    tell.without_concepts(agrupacion);
    return false;
  }
  report();
  return true;
}

}  // namespace zelk
