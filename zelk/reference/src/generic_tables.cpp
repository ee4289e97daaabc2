// WEL:RPTWAD, "TABLAS GENERICAS": the reference listing over the generic-table policies of a
// range, each table under a header with its column titles and one detail per row, the columns
// read from the policy's definitions and formatted by their types (PrintGenericTable).
#include "zelk/generic_tables.h"

#include <cctype>

#include "pasko/pasko.h"
#include "rt/date.h"
#include "rt/picture.h"
#include "vord55/files.h"
#include "vord55/tables_reference.h"
#include "zelk/globals.h"
#include "zelk/reference_listing.h"

namespace zelk {

namespace {

constexpr std::size_t kValueWidth = 20;

// Blanks on both sides go before measuring, so the padding a picture adds does not count against
// the width. "  1.250" becomes 5 characters behind 15 blanks; 21 characters after trimming return
// the original value.
std::string right_aligned(const std::string& formatted, std::string_view value) {
  const std::string t = rt::clip(rt::trim_left(formatted));
  if (t.size() > kValueWidth) return std::string(value);
  return std::string(kValueWidth - t.size(), ' ') + t;
}

// A whole number of days within the calendar the dates know.
bool day_number(std::string_view value, double& day) {
  const std::string t = rt::clip(rt::trim_left(value));
  // At most 7 characters, and below only digits, keep std::stol within range and free of
  // exceptions. "-5" and "12.5" fail on the digit test, and on failure `day` is left untouched.
  if (t.empty() || t.size() > 7) return false;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  const long d = std::stol(t);
  if (d < 1 || d > rt::date_from_ymd(9999, 12, 31)) return false;
  day = static_cast<double>(d);
  return true;
}

}  // namespace

GenericColumns list_generic_columns(const std::vector<GenericDefinition>& definitions) {
  GenericColumns out;
  std::size_t read = 0;
  for (const GenericDefinition& d : definitions) {
    // Counts each definition, key columns and unlisted kinds included. With 2 keys followed by 5
    // data columns, the data columns at places 3 to 6 are kept and the one at place 7 is dropped.
    // Keys have no such limit here.
    ++read;
    auto column = [&](std::size_t number) {
      return GenericColumn{static_cast<int>(number), rt::cut(rt::clip(d.pic_screen), 6),
                           rt::cut(rt::clip(d.prompt_col), 40), rt::cut(rt::clip(d.t_dato), 8)};
    };
    if (d.llave == 1) out.keys.push_back(column(out.keys.size() + 1));
    if (d.llave == 0 && read <= kGenericSlots) out.data.push_back(column(out.data.size() + 1));
  }
  return out;
}

// With 4 keys and 3 data columns, slots 1 to 4 take the keys, the fourth with a title but no
// value, and slots 5 and 6 take the first two data columns. Unused slots stay blank.
std::array<GenericSlot, kGenericSlots> generic_slots(const GenericColumns& columns,
                                                     const std::array<std::string, 3>& keys,
                                                     const std::array<std::string, 6>& data) {
  std::array<GenericSlot, kGenericSlots> slots;
  std::size_t slot = 0;
  auto fill = [&](const GenericColumn& c, const std::string* value) {
    if (slot >= kGenericSlots) return;
    GenericSlot& s = slots[slot++];
    s.title = rt::cut(c.prompt, kValueWidth);
    // The raw value is cut to 20 before formatting, so the fallbacks in FormatGenericValue, which
    // return the value as given, also fit the slot.
    if (value) s.value = FormatGenericValue(c.data_type, c.picture, rt::cut(*value, kValueWidth));
  };
  for (std::size_t i = 0; i < columns.keys.size(); ++i)
    fill(columns.keys[i], i < keys.size() ? &keys[i] : nullptr);
  // A data column takes its value by its place among the data columns, not by its place among the
  // definitions: the first one reads CAMPO_D1 even when two keys precede it.
  for (std::size_t j = 0; j < columns.data.size() && j < data.size(); ++j) fill(columns.data[j], &data[j]);
  return slots;
}

std::string FormatGenericValue(std::string_view type, std::string_view picture, std::string_view value) {
  const std::string t = rt::clip(type);
  if (t == "Long" || t == "Real") return right_aligned(rt::format_picture(rt::clip(picture), value), value);
  double day = 0;
  // The day is converted only if the type matches, and a failed conversion falls through to the
  // plain value below.
  if (t == "Fecha" && day_number(value, day)) return right_aligned(rt::format_picture("@d6.", day), value);
  return std::string(value);
}

namespace {

const ListingMember RPTWAD_member{
    .procedure = "WEL:RPTWAD",
    .primary = "PLT",
    .sort_key = "PLTLLAVE2",
    .open_related = true,
    .step_field = "PLT:TIPO",
    .cancel_rights = true,
};

// The primary table supplies one policy per record, and PrintRecord is replaced so that each
// record prints a whole table of WAD rows instead of one line.
class RPTWAD final : public ReferenceListing {
 public:
  RPTWAD() : ReferenceListing(RPTWAD_member) {}

 protected:
  void BindLocals(rt::Bindings& vars) override {
    for (std::size_t i = 0; i < kGenericSlots; ++i) {
      // The bound names count from 1 while the arrays count from 0: PROMPT_COL_1 is PROMPT_COL[0].
      const std::string n = std::to_string(i + 1);
      vars.bind_value("QLOC:C_LOC:PROMPT_COL_" + n, PROMPT_COL[i]);
      vars.bind_value("QLOC:C_LOC:CAMPO_" + n, CAMPO[i]);
    }
  }
  void BindFilterNames(rt::Bindings& names) override {
    names.bind("glo:tabgen_d", &GLO_TABGEN_D);
    names.bind("glo:tabgen_h", &GLO_TABGEN_H);
    names.bind_value("loc:filter", LOC_FILTER);
  }
  bool BuildFilter(std::string& filter, std::string& order) override {
    // The names in this text must match those bound in BindFilterNames. Both ends of the policy
    // range are included.
    filter =
        "UPPER(PLT:tipo) = 'TABLA GENERICA' AND "
        "PLT:politica >= glo:tabgen_d and PLT:politica <= glo:tabgen_h";
    order.clear();  // the sort key's order
    return true;
  }
  void PrintRecord() override { PrintGenericTable(); }

 private:
  void PrintGenericTable() {
    using namespace vord55;
    ShowProgress(PLT.POLITICA.clip());
    const std::string policy = pasko::FNSQLFMT(PLT.POLITICA.view());
    std::vector<GenericDefinition> definitions;
    // The sequence order matters: list_generic_columns judges the first six by the order it
    // receives. A policy without definitions gives no columns, and its rows print with blank
    // slots.
    if (RunSql(Access_PLX, " SELECT * FROM PLX WHERE  PLX.POLITICA = " + policy + " ORDER BY PLX.CNS"))
      while (Access_PLX.next() == rt::data::Step::Row)
        definitions.push_back({PLX.LLAVE, PLX.T_DATO.str(), PLX.PIC_SCREEN.str(), PLX.PROMPT_COL.str()});
    const GenericColumns columns = list_generic_columns(definitions);
    if (!RunSql(Access_WAD, " SELECT * FROM WAD WHERE  WAD.POLITICA = " + policy + " ORDER BY WAD.CAMPO_K1"))
      return;
    // Stopped is asked before the next row is fetched, so a cancelled run ends between two rows of
    // a long table.
    while (!Stopped() && Access_WAD.next() == rt::data::Step::Row) {
      const auto slots = generic_slots(columns, {WAD.CAMPO_K1.str(), WAD.CAMPO_K2.str(), WAD.CAMPO_K3.str()},
                                       {WAD.CAMPO_D1.str(), WAD.CAMPO_D2.str(), WAD.CAMPO_D3.str(),
                                        WAD.CAMPO_D4.str(), WAD.CAMPO_D5.str(), WAD.CAMPO_D6.str()});
      for (std::size_t i = 0; i < kGenericSlots; ++i) {
        // The slots go into the bound members before PrintDetail, which takes no arguments and
        // would otherwise meet the previous row's texts.
        PROMPT_COL[i] = slots[i].title;
        CAMPO[i] = slots[i].value;
      }
      if (!PrintDetail()) return;
      LineBuilder line = Line();
      for (const rt::String<20>& v : CAMPO) line.text(v.view());
      AddLine();
    }
  }

  std::array<rt::String<20>, kGenericSlots> PROMPT_COL, CAMPO;
  rt::CString<256> LOC_FILTER;
};

// A new object for each call, so no titles or values carry over from an earlier run.
const ProcedureRegistration registration{"WEL:RPTWAD", [](std::string_view) { RPTWAD().Run(); }};

}  // namespace
}  // namespace zelk
