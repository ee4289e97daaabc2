// The rights store of KEP55, in the payroll database: users and their groups, each user's right
// per application and procedure with its four flags, the per-control rules of a group, and the
// row-visibility rules that PASKO's O_VERSELFSV applies.
//
//   KUS  users              USUARIO, NOMBRE, GRUPO
//   KGR  groups             GRUPO, DESCRIPCION
//   KDE  rights             USUARIO, APLICACION, PROCEDIMIENTO, A_ADI, A_MOD, A_BOR, A_VERONLY
//   KSC  per-control rules  APLICACION, PROCEDIMIENTO, CONTROL, GRUPO, SCCNOEJEC, SCCVER
//   KVS  visibility rules   USUARIO, CASILLA (slot 1..20), DESDE, HASTA
//
// The tables are part of the payroll schema (they are created with it). Names of users, groups,
// applications, procedures and controls are kept upper-cased and matched without regard to case.
// A right whose procedure is "*" is the user's right to every procedure of the application that
// has no right of its own. Readers use the calling thread's connection; writers take a connection
// (the demo writer's, or the thread's).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/data/backend.h"
#include "rt/data/status.h"
#include "rt/text.h"
#include "vord55/table_macros.h"

namespace kep55 {

// clang-format off
#define VORD55_FIELDS_KUS(X)                 \
  X(rt::CString<21>, USUARIO, Auto)          \
  X(rt::CString<61>, NOMBRE, Auto)           \
  X(rt::CString<21>, GRUPO, Auto)
#define VORD55_FIELDS_KGR(X)                 \
  X(rt::CString<21>, GRUPO, Auto)            \
  X(rt::CString<61>, DESCRIPCION, Auto)
#define VORD55_FIELDS_KDE(X)                 \
  X(rt::CString<21>, USUARIO, Auto)          \
  X(rt::CString<21>, APLICACION, Auto)       \
  X(rt::CString<41>, PROCEDIMIENTO, Auto)    \
  X(rt::BYTE, A_ADI, Auto)                   \
  X(rt::BYTE, A_MOD, Auto)                   \
  X(rt::BYTE, A_BOR, Auto)                   \
  X(rt::BYTE, A_VERONLY, Auto)
#define VORD55_FIELDS_KSC(X)                 \
  X(rt::CString<21>, APLICACION, Auto)       \
  X(rt::CString<41>, PROCEDIMIENTO, Auto)    \
  X(rt::CString<65>, CONTROL, Auto)          \
  X(rt::CString<21>, GRUPO, Auto)            \
  X(rt::CString<2>, SCCNOEJEC, Auto)         \
  X(rt::CString<2>, SCCVER, Auto)
#define VORD55_FIELDS_KVS(X)                 \
  X(rt::CString<21>, USUARIO, Auto)          \
  X(rt::SHORT, CASILLA, Auto)                \
  X(rt::CString<21>, DESDE, Auto)            \
  X(rt::CString<21>, HASTA, Auto)
// clang-format on

VORD55_DECLARE_TABLE(KUS)
VORD55_DECLARE_TABLE(KGR)
VORD55_DECLARE_TABLE(KDE)
VORD55_DECLARE_TABLE(KSC)
VORD55_DECLARE_TABLE(KVS)

// The text a name is kept and compared as: blanks around it removed, upper-cased.
std::string store_key(std::string_view name);

// Makes the store's tables and their indexes when they are missing (they also come with the
// payroll schema; this serves a database made before them).
rt::data::Status create_tables(rt::data::Connection& c);

struct Rights {
  bool granted = false;
  rt::BYTE adi = 0, mod = 0, bor = 0, veronly = 0;
};
// The user's right to the procedure: its own, else the application's "*" right, else none. A
// user who is not in KUS has no right.
rt::data::Status find_rights(std::string_view user, std::string_view application, std::string_view procedure,
                             Rights& out);

struct ControlRule {
  std::string control;    // as kept: upper-cased
  std::string sccnoejec;  // "1": not for this group (hidden, or disabled when SCCVER is "D");
                          // "2": disabled when the window was opened for a change
  std::string sccver;     // "D", or blank
};
rt::data::Status has_control_rules(std::string_view application, std::string_view procedure, bool& out);
// The group's rule for the control; `found` false when it has none.
rt::data::Status find_control_rule(std::string_view application, std::string_view procedure,
                                   std::string_view control, std::string_view group, ControlRule& out,
                                   bool& found);
// Every rule of the group for the procedure.
rt::data::Status control_rules(std::string_view application, std::string_view procedure,
                               std::string_view group, std::vector<ControlRule>& out);
// Replaces the group's rules of the named controls: a rule with SCCNOEJEC "0" or blank removes the
// control's rule. One transaction: all rules are saved, or none.
rt::data::Status save_control_rules(rt::data::Connection& c, std::string_view application,
                                    std::string_view procedure, std::string_view group,
                                    const std::vector<ControlRule>& rules);

rt::data::Status group_names(std::vector<std::string>& out);  // KGR, in name order
// The user's group as the store keeps it ("" when the user is not in KUS).
rt::data::Status user_group(std::string_view user, std::string& out);

struct VisibilityRule {
  int slot = 0;          // 1..20
  std::string from, to;  // the allowed range, both ends included, upper-cased
};
rt::data::Status visibility_rules(std::string_view user, std::vector<VisibilityRule>& out);

// Writers: each replaces the row of the same key.
rt::data::Status put_user(rt::data::Connection& c, std::string_view user, std::string_view name,
                          std::string_view group);
rt::data::Status put_group(rt::data::Connection& c, std::string_view group, std::string_view description);
rt::data::Status put_rights(rt::data::Connection& c, std::string_view user, std::string_view application,
                            std::string_view procedure, const Rights& rights);
rt::data::Status put_control_rule(rt::data::Connection& c, std::string_view application,
                                  std::string_view procedure, std::string_view group,
                                  const ControlRule& rule);
rt::data::Status put_visibility_rule(rt::data::Connection& c, std::string_view user,
                                     const VisibilityRule& rule);

// The demo database's rights: ADMIN may run everything of the application with every flag;
// CONSULTA may run the menu, the period-range window and its reports only to view, sees some menus
// and buttons hidden or disabled and only the employees from "10000000" to "10000999".
struct DemoRights {
  std::string application = "ZELK";
  std::string full_user = "admin";
  std::string limited_user = "consulta";
};
rt::data::Status write_demo_rights(rt::data::Connection& c, const DemoRights& demo = {});

}  // namespace kep55
