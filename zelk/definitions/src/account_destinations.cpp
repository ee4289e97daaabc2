/*
 * Joins the PUCR destinations of one account, read in CNS order, into one text of limited length
 * for the account listings.
 */
#include "account_destinations.h"

#include "pasko/pasko.h"
#include "rt/text.h"
#include "vord55/vord55.h"
#include "zelk/report_sql.h"

namespace zelk {

std::string LoadAccountDestinations(std::string_view account, std::size_t limit) {
  using namespace vord55;
  std::string destino;
  const std::string statement =
      "SELECT * FROM PUCR  WHERE  PUCR.CUENTA = " + pasko::FNSQLFMT(account) + " ORDER BY PUCR.CNS";
  if (run_sql(Access_PUCR, statement, {RefusalText::Table, false, "PUCR"})) {
    while (Access_PUCR.next() == rt::data::Step::Row)
      destino = rt::cut(rt::clip(destino) + PUCR.DESTINO.clip(), limit);
  }
  // Catches three cases alike: no rows, only blank destinations, and a refused statement.
  if (rt::clip(destino).empty()) destino = "Contabilidad";
  return destino;
}

}  // namespace zelk
