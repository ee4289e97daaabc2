#include "zelk/report_sql.h"

#include "rt/data/connection.h"
#include "rt/data/sql_text.h"
#include "rt/text.h"
#include "rt/ui/display.h"

namespace zelk {

std::string refusal_text(const rt::data::Status& st, std::string_view statement, const SqlOptions& opt) {
  switch (opt.form) {
    case RefusalText::Statement:
      return st.text + "  " + st.driver_text + " " + std::string(statement);
    case RefusalText::Table:
      return st.text + " " + std::string(opt.table_label) + " " + st.driver_text;
    case RefusalText::Number:
      return std::to_string(st.code) + " " + st.driver_text;
    case RefusalText::TableStatement:
      return st.text + " " + std::string(opt.table_label) + " " + st.driver_text + " " +
             std::string(statement);
    case RefusalText::Joined:
      return st.text + " " + st.driver_text + " " + std::string(statement);
    case RefusalText::Driver:
      break;
  }
  return st.text + " " + st.driver_text;
}

bool run_sql(rt::data::File& file, std::string_view statement, const SqlOptions& opt) {
  const std::string text = rt::clip(statement);
  rt::data::Status st = file.set_sql(text);
  if (st) return true;
  if (opt.copy_to_clipboard) rt::ui::set_clipboard(text);
  rt::ui::stop_box(refusal_text(st, text, opt));
  return false;
}

long count_rows(std::string_view statement) {
  std::string sql;
  if (!rt::data::prepare_statement_text(rt::clip(statement), sql).ok()) return -1;
  rt::data::Status st;
  auto conn = rt::data::thread_connection(st);
  if (!conn) return -1;
  // Counted without the outer ORDER BY: the sort costs as much as the rows and changes no count.
  auto cur = conn->prepare("SELECT COUNT(*) FROM (" + std::string(rt::data::rows_part(sql)) + "\n) counted_rows", st);
  if (!cur || cur->step() != rt::data::Step::Row) return -1;
  return static_cast<long>(cur->column_int(0));
}

}  // namespace zelk
