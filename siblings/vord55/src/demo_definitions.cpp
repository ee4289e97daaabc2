// Rows that give the concept and accounting listings their point: policies and priorities that
// differ, variables that reorder the concepts by priority, rule texts and a date, accounts with
// cost centres, destinations past the 30 characters the page shows, several substitution
// parameters, a cost centre that is missing, a concept without accounting and a percentage with
// a fraction.
#include "demo_internal.h"
#include "rt/date.h"

namespace vord55::demo {

void Generator::definition_listing_rows() {
  if (!st.ok()) return;
  st = c.exec(
      "UPDATE CPT SET POL_DEF = 'PD001', PRIOR_DEF = 15, POL_CONSOL = 'PC001', POL_FCT = 'PF010', "
      "POL_RESTRIC = 'PR001', TIEMPO = 30 WHERE CONCEPTO IN ('0001', '0026');"
      "UPDATE CPT SET POL_DEF = 'PD002', PRIOR_DEF = -5, POL_CONSOL = 'PC002', POL_FCT = 'PF020', "
      "POL_RESTRIC = 'PR002', TIEMPO = 8 WHERE CONCEPTO IN ('0010', '0027', '0103');"
      // Two concepts of one type with the same stored priority.
      "UPDATE CPT SET PRIORIDAD = 250 WHERE CONCEPTO = '0024';"
      // Priorities in the concept variable that differ from the stored ones.
      "UPDATE CVR SET DATO = '5' WHERE CONCEPTO = '0030' AND VARIABLE_ = 'Prioridad';"
      "UPDATE CVR SET DATO = '15' WHERE CONCEPTO = '0020' AND VARIABLE_ = 'Prioridad';"
      "UPDATE CVR SET DATO = '999' WHERE CONCEPTO = '0001' AND VARIABLE_ = 'Prioridad';"
      "UPDATE CVR SET DATO = '1' WHERE CONCEPTO = '0110' AND VARIABLE_ = 'Prioridad';"
      // A rule text that wraps over three lines, and one that repeats its description.
      "UPDATE CVR SET REGLA = 'La prioridad ordena el cálculo de la nómina: los conceptos de menor número se "
      "liquidan primero, de modo que el sueldo básico queda disponible como base para las horas extra, los "
      "recargos y los aportes que se calculan sobre el salario.' "
      "WHERE CONCEPTO = '0001' AND VARIABLE_ = 'Prioridad';"
      "UPDATE CVR SET REGLA = DESCRIPCION WHERE CONCEPTO = '0002' AND VARIABLE_ = 'Prioridad';"
      // Accounts with a cost centre (the first account of 0002 in one the limited user cannot see)
      // and an application kind outside 1 to 4.
      "UPDATE CCU SET CCOSTO = '1101' WHERE CONCEPTO = '0001' AND CUENTA = '51050001';"
      "UPDATE CCU SET CCOSTO = '3101' WHERE CONCEPTO = '0002' AND CUENTA = '250505';"
      "UPDATE CCU SET CCOSTO = '1102' WHERE CONCEPTO = '0002' AND CUENTA = '51050002';"
      "UPDATE CCU SET IND_APLICA = '7' WHERE CONCEPTO = '0003' AND CUENTA = '51050003';"
      // The FP and SI account pairs of one concept.
      "UPDATE CCC SET CUENTA_DB_FP = '51100002', CUENTA_CR_FP = '25100002', CUENTA_DB_SI = '51200002', "
      "CUENTA_CR_SI = '25200002' WHERE CONCEPTO = '0002';");
  if (!st.ok()) return;

  Writer<CPT_Record> k(c, st, stats.rows);
  k.clear();
  k.rec.CONCEPTO = "0031";
  k.rec.DESCRIPCION = "Bonificación de fin de año";  // no accounting definition
  k.rec.TIPO = "1";
  k.rec.PRIORIDAD = 310;
  k.rec.POL_PERIOD = "PP001";
  k.rec.ACUMULA = "S";
  k.rec.ESTADO = "A";
  k.add();
  ++stats.concepts;

  Writer<CVR_Record> v(c, st, stats.rows);
  struct Var {
    const char *concepto, *relacion, *argumento, *variable, *tipo, *descripcion, *regla;
    std::string dato;
  };
  for (const Var& r : {Var{"0001", "=", "", "Vigencia", "Fecha", "Fecha de vigencia", "",
                           std::to_string(rt::date_from_ymd(2024, 1, 1))},
                       Var{"0103", ">=", "1000000", "Tarifa", "Numerica", "Tarifa de retención",
                           "Sin retención por debajo de la base mínima", "0"},
                       Var{"0103", ">=", "4000000", "Tarifa", "Numerica", "Tarifa de retención",
                           "Porcentaje sobre la base gravable mensual", "3.5"}}) {
    v.clear();
    v.rec.CONCEPTO = r.concepto;
    v.rec.RELACION = r.relacion;
    v.rec.ARGUMENTO = r.argumento;
    v.rec.VARIABLE_ = r.variable;
    v.rec.TP_VARIABLE = r.tipo;
    v.rec.DATO = r.dato;
    v.rec.DESCRIPCION = r.descripcion;
    v.rec.REGLA = r.regla;
    v.add();
  }

  Writer<PUCR_Record> d(c, st, stats.rows);  // the joined destinations pass 30 characters
  d.clear();
  d.rec.CUENTA = "250505";
  d.rec.CNS = 3;
  d.rec.DESTINO = "Auditoría interna";
  d.add();

  Writer<CPS_Record> p(c, st, stats.rows);  // three parameters of one account
  for (rt::LONG cns : {2, 3}) {
    p.clear();
    p.rec.CONCEPTO = "0001";
    p.rec.CUENTA = "51050001";
    p.rec.CNSCPS = cns;
    p.rec.PRIORIDAD = static_cast<rt::SHORT>(cns);
    p.rec.P_INI = static_cast<rt::SHORT>(cns * 2 + 1);
    p.rec.LONGITUD = 2;
    p.rec.VARIABLE_ = cns == 2 ? "AR" : "DP";
    p.rec.AGRUPACION = cns == 2 ? "SBAS" : "";
    p.rec.DATO = cns == 2 ? "AREA" : "DPTO";
    p.rec.INDRESTRICCION = cns == 2 ? "S" : "N";
    p.rec.INDICE = cns == 2 ? "ARE" : "DPT";
    p.rec.CODIGO = cns == 2 ? "A1" : "D1";
    p.rec.NIT_ALTERNO = cns == 2 ? "800123456" : "";
    p.rec.COMPARA = cns == 2 ? "=" : "<>";
    p.rec.CONCATENA = cns == 2 ? "CC+AR" : "";
    p.add();
  }

  Writer<CCC_Record> cc(c, st, stats.rows);  // a cost centre that is not in CCO
  cc.clear();
  cc.rec.CONCEPTO = "0001";
  cc.rec.CCOSTO = "9901";
  cc.rec.GRUPO = "G1";
  cc.rec.COD_CONTABLE = "51050001";
  cc.rec.CUENTA_CR = "250505";
  cc.add();

  Writer<CAD_Record> g(c, st, stats.rows);  // a percentage with a fraction
  g.clear();
  g.rec.AGRUPACION = "PROM";
  g.rec.CONCEPTO = "0022";
  g.rec.SIGNO = "+";
  g.rec.PORCENT = 12.5;
  g.add();
}

}  // namespace vord55::demo
