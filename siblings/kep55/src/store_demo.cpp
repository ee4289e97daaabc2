// The demo database's rights store: one user who may do everything and one who may only look at
// a few reports, so that each kind of rule can be seen at work.
#include "kep55/rights.h"

namespace kep55 {

using rt::data::Status;

Status write_demo_rights(rt::data::Connection& c, const DemoRights& demo) {
  Status st = create_tables(c);
  auto step = [&](Status s) {
    if (st.ok()) st = std::move(s);
  };
  const std::string& app = demo.application;
  step(put_group(c, "ADMIN", "Administradores de la nómina"));
  step(put_group(c, "CONSULTA", "Consulta de informes"));
  step(put_user(c, demo.full_user, "Administrador de la nómina", "ADMIN"));
  step(put_user(c, demo.limited_user, "Usuario de consulta", "CONSULTA"));

  step(put_rights(c, demo.full_user, app, "*", Rights{true, 1, 1, 1, 1}));
  // View only; the last report is granted with no flag at all, which still runs it.
  const Rights view{true, 0, 0, 0, 1};
  for (const char* proc : {"welk:Mnu", "Wel:men03052", "wel:acu610r", "wel:acu610sr", "wel:acu620r",
                           "wel:acu620rr", "Wel:nom608", "wel:nom606"})
    step(put_rights(c, demo.limited_user, app, proc, view));
  // The reference listings.
  for (const char* proc : {"Wel:nom605", "wel:nom607", "wel:nom619", "Wel:nom620", "Wel:NomRptOfi",
                           "Wel:RptCIU", "wel:nom614", "wel:nom616"})
    step(put_rights(c, demo.limited_user, app, proc, view));
  // The concept and accounting definition listings.
  for (const char* proc : {"wel:nom650", "Wel:nom651", "wel:nom653", "Wel:Hrm631", "wel:nom652a", "wel:nom652b",
                           "wel:nom652br", "wel:WinCptCont", "wel:RptCcuCont", "wel:RptCcuContR", "wel:RptCptCont",
                           "wel:RptCptContR", "Zelk:WinCptCVR", "Zelk:RptCptCVR"})
    step(put_rights(c, demo.limited_user, app, proc, view));
  // The calendars, the generic tables and the equipment inventory with its lists.
  for (const char* proc : {"Wel:nom601", "wel:nom601r", "Wel:WinRptWAD", "Wel:RptWAD", "Wel:nom602Eqp",
                           "wel:nom602rEqp", "Wel:EstadoEqp", "Wel:SexoEqp"})
    step(put_rights(c, demo.limited_user, app, proc, view));
  step(put_rights(c, demo.limited_user, app, "wel:acu610rr", Rights{true, 0, 0, 0, 0}));

  struct Rule {
    const char *procedure, *control, *noejec, *ver;
  };
  for (const Rule& r :
       {Rule{"welk:Mnu", "?TablasdeReferencia", "1", ""},
        Rule{"welk:Mnu", "?InformesAcumuladosSalarioPromedio", "1", "D"},
        Rule{"welk:Mnu", "?InformesDistribucióndeCentrosdeCosto", "1", ""},
        Rule{"Wel:men03052", "?Button6", "1", "D"}, Rule{"Wel:men03052", "?GLO:CLASE_NOM", "2", "D"},
        Rule{"wel:acu610rr", "?Progress:Cancel", "1", "D"}, Rule{"wel:nom606", "?Progress:Cancel", "1", ""}})
    step(put_control_rule(c, app, r.procedure, "CONSULTA", ControlRule{r.control, r.noejec, r.ver}));

  // The limited user sees only the first employees of the demo, the cost centres of the first
  // two lines and three departments.
  step(put_visibility_rule(c, demo.limited_user, VisibilityRule{1, "10000000", "10000999"}));
  step(put_visibility_rule(c, demo.limited_user, VisibilityRule{19, "1101", "2201"}));
  step(put_visibility_rule(c, demo.limited_user, VisibilityRule{18, "ADM", "FIN"}));
  return st;
}

}  // namespace kep55
