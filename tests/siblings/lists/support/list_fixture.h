// The payroll the list tests open their lists over, a fresh headless Display per test, and the
// lists themselves described once for the tests that go over all of them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rt/ui/headless.h"
#include "vord55/fixture.h"

namespace liststest {

// Fills `db` with payrolls, periods of two payrolls, concepts, employees, groupings, the
// employee's code tables, policies of two types and structure elements of two companies.
void fill_payroll(vord55::Fixture& db);

struct ListInfo {
  const char* name;   // "NOM:SLCNOM"
  void (*proc)();     // the library's function
  const char* table;  // the exchange buffer's table, "NOM"
  const char* layout;
};
const std::vector<ListInfo>& all_lists();

// Every field of the calling thread's record buffer of `table`, as one text.
std::string buffer_text(const std::string& table);
// Clears the calling thread's buffers of every table the lists use.
void clear_buffers();

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void install(rt::ui::Script script);
  // Calls the list as a window does: the buffer was prepared, the request is set, the response
  // comes back in GLOBALRESPONSE.
  rt::BYTE call(void (*proc)(), rt::BYTE request, rt::ui::Script script);

  std::unique_ptr<vord55::Fixture> db;
  std::shared_ptr<rt::ui::HeadlessDisplay> headless;
};

}  // namespace liststest
