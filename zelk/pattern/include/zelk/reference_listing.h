// The reference listing: the standard report reduced to one walk of a process view, every row of
// one table (or of a table joined to its class table) in key order, one detail per row. A listing
// is its member record and its layout; the frame does the rest.
//
//   const ListingMember NOM608{.procedure = "WEL:NOM608", .primary = "ASO", .sort_key = "ASOLLAVE",
//                              .step_field = "ASO:ASOCIACION", .progress_field = "ASO:ASOCIACION",
//                              .line = {{"ASO:ASOCIACION"}, {"ASO:DESCRIPCION"}}};
//   const ListingRegistration registration{NOM608};
//
// A listing told by difference derives from ReferenceListing and overrides what differs: its own
// print step (PrintRecord), a LineFile heading line (LineFileHeading), a filter over bound names
// and an order text in place of a key (BindFilterNames, BuildFilter), several details per record
// (PrintRecord with its own statements).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zelk/procedures.h"
#include "zelk/report_frame.h"

namespace zelk {

// A field of the current row by its name, with the picture of its LineFile text ("@n015"); none:
// the text without trailing blanks.
struct ListingField {
  std::string_view name;
  std::string_view picture = {};
};

// A class table joined to every row by its key.
struct ListingJoin {
  std::string_view file;  // "CIU"
  std::string_view key;   // "CIULLAVE1"
  // A row without its class row: listed with the class fields blank, or left out.
  rt::data::View::Unmatched unmatched = rt::data::View::Unmatched::Kept;
};

struct ListingExport {
  std::string_view title;
  std::vector<ExportColumn> columns;
  std::vector<std::string_view> cells;  // the field of each column, its whole text
};

// The fixed values that make a listing itself. Its ProcedureKey and layout module are the
// catalogue's.
struct ListingMember {
  std::string_view procedure = {};  // "WEL:NOM608"
  std::string_view primary = {};    // the table walked
  std::string_view sort_key = {};   // its key; empty: the order text alone
  std::vector<ListingJoin> joins = {};
  bool open_related = false;               // the relation manager opens the related tables too
  std::string_view step_field = {};        // progress along the key; empty: no ProgressStepper
  std::string_view progress_field = {};    // the progress window's text line per row; empty: none
  int visibility_slot = 0;                 // KEP:SELFSV slot of the row's code; 0: every row is seen
  std::string_view visibility_field = {};  // the code checked
  bool cancel_rights = false;              // the group's rules reach "?Progress:Cancel"
  std::vector<ListingField> line = {};     // the LineFile line of a printed row
  std::optional<ListingExport> grid_export = {};
  std::string_view detail = "?DETAIL";  // the detail band printed once per row
};

class ReferenceListing : public StandardReport {
 public:
  explicit ReferenceListing(const ListingMember& member);

  std::string_view ProcedureKey() const override;
  std::string_view ProcedureName() const override { return member_.procedure; }
  std::string_view Module() const override;

 protected:
  const ListingMember& Member() const { return member_; }

  // The print step of a row that passed the validation: the detail once, the LineFile line, the
  // export row.
  virtual void PrintRecord();
  // Its pieces, for a listing with a print step of its own.
  bool PrintDetail();
  void WriteLine();
  void AddMemberExportRow();
  // The current row's field (record buffers and globals by name).
  static std::string field_text(std::string_view name);

  rt::data::Status OpenFiles() override;
  void CloseFiles() override;
  ReportDriver Driver() override;
  // With a class table: the primary's key order, then the joined rows in their keys' order.
  bool BuildFilter(std::string& filter, std::string& order) override;
  int ValidateRecord() override;
  void TakeRecord() override { PrintRecord(); }
  int LogoControl() const override { return 1; }
  bool HasExport() const override { return member_.grid_export.has_value(); }
  void FillExportColumns() override;
  bool CancelButtonRights() const override { return member_.cancel_rights; }

 private:
  const ListingMember& member_;
  const ProcedureInfo& info_;
};

// Registers a listing that is its member record alone.
struct ListingRegistration {
  explicit ListingRegistration(const ListingMember& member);
};

}  // namespace zelk
