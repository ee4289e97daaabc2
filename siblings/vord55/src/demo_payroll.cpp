// The demo's payroll: payrolls and calendars, employees with their history, accumulated values,
// cost-centre histories and distributions; and the writer that puts it all in one database.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "demo_internal.h"
#include "rt/date.h"

namespace vord55::demo {

namespace {

// One payroll, identified by tipo and clase together. A fortnightly one has two periods a month,
// and its monthly amounts are halved per period.
struct Payroll {
  const char *tipo, *clase, *name;
  bool fortnightly;
};
// The position is used as a key: Period and Employee store it, and the code below treats 1 as the
// operative payroll and 2 as the one with integral salary. Reordering the rows would change
// salaries, cost centres and concepts.
const Payroll kPayrolls[] = {{"01", "01", "Nómina mensual administrativa", false},
                             {"02", "01", "Nómina quincenal operativa", true},
                             {"03", "01", "Nómina mensual salario integral", false}};
constexpr int kLastYear = 2024;

const char* kMonths[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                         "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};

// The fixed width makes month and period strings sort in time order and lets accumulated_values
// cut its keys at fixed positions.
std::string two(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// The calendar covers two years per unit of scale and ends in kLastYear: scale 1 gives 2023 and
// 2024, scale 2 gives 2021 to 2024.
int first_year(int scale) {
  return kLastYear - 2 * scale + 1;
}

}  // namespace

// Writes the calendar and also fills periods, which accumulated_values reads later. Periods are
// appended payroll by payroll, in time order within each. Scale 1 gives 24 + 48 + 24 = 96 of them.
void Generator::payrolls_and_calendars() {
  Writer<NOM_Record> n(c, st, stats.rows);
  Writer<TNM_Record> t(c, st, stats.rows);
  Writer<CPR_Record> p(c, st, stats.rows);
  const char* tnm_names[] = {"Mensual", "Quincenal", "Salario integral"};
  for (int i = 0; i < 3; ++i) {
    const Payroll& pay = kPayrolls[i];
    n.clear();
    n.rec.TIPO_NOM = pay.tipo;
    n.rec.CLASE_NOM = pay.clase;
    n.rec.DESCRIPCION = pay.name;
    n.rec.CALENDARIO = pay.fortnightly ? "" : "C";
    n.add();
    t.clear();
    t.rec.TIPO_NOM = pay.tipo;
    t.rec.DESCRIPCION = tnm_names[i];
    t.rec.HRS_DIA = 8;
    t.rec.DIVISOR = pay.fortnightly ? 15 : 30;
    t.add();
    for (int y = first_year(scale); y <= kLastYear; ++y) {
      for (int m = 1; m <= 12; ++m) {
        // The day before the first of the next month, so month lengths and leap years need no
        // table: for February 2024 it is 1 March minus 1, the 29th. December moves on to January
        // of the next year.
        rt::LONG month_end = rt::date_from_ymd(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1) - 1;
        for (int q = 1; q <= (pay.fortnightly ? 2 : 1); ++q) {
          // A fortnightly month splits into days 1 to 15 and 16 to the month's end; a monthly
          // period runs from day 1 to the month's end.
          Period per{i,
                     std::to_string(y),
                     two(m),
                     two(q),
                     rt::date_from_ymd(y, m, q == 1 ? 1 : 16),
                     pay.fortnightly && q == 1 ? rt::date_from_ymd(y, m, 15) : month_end};
          p.clear();
          p.rec.TIPO_NOM = pay.tipo;
          p.rec.CLASE_NOM = pay.clase;
          p.rec.ANO = per.ano;
          p.rec.MES = per.mes;
          p.rec.PERIODO = per.periodo;
          p.rec.DESCRIPCION = (pay.fortnightly ? (q == 1 ? "1a quincena " : "2a quincena ") : "") +
                              std::string(kMonths[m - 1]) + " " + per.ano;
          p.rec.MENSAJE = "Periodo liquidado y cerrado";
          p.rec.F_INI = per.f_ini;
          p.rec.F_FIN = per.f_fin;
          p.rec.F_CIERRE_DATE = per.f_fin + 2;
          p.rec.MES_CONTABLE = per.mes;
          p.rec.F_CIERRE_TIME = rt::time_from_hms(18, 30, 0);
          p.rec.CON_PER_01 = pay.fortnightly ? "15" : "30";
          p.rec.VAR_PER_01 = 1300000;
          p.rec.VAR_PER_02 = 162000;
          p.rec.VAR_PER_03 = 47065;
          // Exactly one period per payroll gets ESTADO A: December of the last year, and its
          // second half where the payroll is fortnightly.
          bool last = y == kLastYear && m == 12 && q == (pay.fortnightly ? 2 : 1);
          p.rec.ESTADO = last ? "A" : "C";
          p.add();
          periods.push_back(per);
        }
      }
    }
  }
  stats.periods = periods.size();
}

// Needs concepts, cost_centres and departments filled, since a pick from an empty vector divides
// by zero. Every draw comes from the one rng sequence, so adding, removing or moving a draw
// changes all the data generated after it.
void Generator::employees_and_history() {
  const std::vector<std::string> women = {"Ana",   "María",  "Lucía",     "Carmen",  "Isabel",
                                          "Paola", "Sofía",  "Valentina", "Juliana", "Natalia",
                                          "Diana", "Andrea", "Marcela",   "Claudia", "Beatriz",
                                          "Rocío", "Elena",  "Gloria",    "Adriana", "Patricia"};
  const std::vector<std::string> men = {"José",   "Luis",     "Carlos",    "Andrés",    "Juan",
                                        "Jorge",  "Miguel",   "Santiago",  "Felipe",    "Camilo",
                                        "Diego",  "Óscar",    "Fernando",  "Ricardo",   "Héctor",
                                        "Julián", "Mauricio", "Alejandro", "Sebastián", "Iván"};
  const std::vector<std::string> surnames = {
      "García",  "Rodríguez", "Martínez", "López",  "González", "Hernández", "Pérez",  "Sánchez",
      "Ramírez", "Torres",    "Flórez",   "Rivera", "Gómez",    "Díaz",      "Moreno", "Muñoz",
      "Rojas",   "Jiménez",   "Vargas",   "Castro", "Ortiz",    "Rubio",     "Suárez", "Castaño",
      "Álvarez", "Quintero",  "Peña",     "Ibáñez", "Salazar",  "Cárdenas",  "Núñez",  "Ospina"};
  // Repeated entries act as weights: IND comes up in half of the draws.
  const std::vector<std::string> rel = {"IND", "IND", "IND", "FIJ", "OBR", "APR"};
  const std::vector<std::string> trades = {"AUXCON", "ANANOM", "OPEMAQ", "SOLDAD", "ELECTR", "VENDED",
                                           "CONDUC", "ALMACE", "INGSIS", "SECRET", "JEFPRO", "GERENT"};
  const std::vector<std::string> areas = {"DIR", "OPE", "SOP"};
  const std::vector<std::string> ccf = {"C01", "C02", "C03"};
  const std::vector<std::string> regions = {"R1", "R2", "R3"};
  const std::vector<std::string> banks = {"001", "002", "003"};

  // Concepts every employee has; the rest of the 15 are drawn per employee.
  std::vector<int> optional;
  // Concepts of kind C stay out of the random draw, as do the codes whose assignment depends on
  // payroll or salary or that everyone gets.
  for (int i = 0; i < static_cast<int>(concepts.size()); ++i) {
    const std::string& k = concepts[static_cast<std::size_t>(i)].code;
    if (k != "0001" && k != "0026" && k != "0100" && k != "0101" && k != "0007" &&
        concepts[static_cast<std::size_t>(i)].kind != 'C')
      optional.push_back(i);
  }
  // An unknown code yields 0, the index of the first concept, so the codes asked for below have to
  // exist in concepts.
  auto index_of = [&](const char* code) {
    for (std::size_t i = 0; i < concepts.size(); ++i)
      if (concepts[i].code == code) return static_cast<int>(i);
    return 0;
  };

  Writer<EMP_Record> w(c, st, stats.rows);
  Writer<HSL_Record> h(c, st, stats.rows);
  Writer<BCU_Record> b(c, st, stats.rows);
  Writer<EMR_Record> r(c, st, stats.rows);
  Writer<VAC_Record> v(c, st, stats.rows);
  const rt::LONG calendar_start = rt::date_from_ymd(first_year(scale), 1, 1);
  const rt::LONG calendar_end = rt::date_from_ymd(kLastYear, 12, 31);
  const int count = 300 * scale;
  for (int i = 0; i < count; ++i) {
    Employee e;
    // Steps of 7 keep the codes unique and ascending: 10000003, 10000010, 10000017.
    e.code = std::to_string(10000000 + i * 7 + 3);
    bool woman = rng.chance(0.45);
    e.sexo = woman ? 'F' : 'M';
    e.nombre = rng.pick(woman ? women : men);
    if (rng.chance(0.3)) e.nombre += " " + rng.pick(woman ? women : men);
    e.apellido = rng.pick(surnames) + " " + rng.pick(surnames);
    // Every 20 employees split into 10, 7 and 3 over the payrolls, so the 300 of scale 1 give 150,
    // 105 and 45.
    int slot = i % 20;
    e.payroll = slot < 10 ? 0 : slot < 17 ? 1 : 2;
    // Operative staff get only entries 3 to 5 of cost_centres, which therefore needs at least six
    // entries in a stable order.
    e.ccosto =
        e.payroll == 1 ? cost_centres[3 + static_cast<std::size_t>(rng.range(0, 2))] : rng.pick(cost_centres);
    // The department follows from the first digit of the cost centre, so the two agree. Only the
    // remaining centres other than 5101 draw one at random.
    e.dpto = e.ccosto[0] == '2'   ? "PRO"
             : e.ccosto[0] == '3' ? "COM"
             : e.ccosto[0] == '4' ? "LOG"
             : e.ccosto == "5101" ? "TEC"
                                  : rng.pick(departments);
    e.area = rng.pick(areas);
    double base = e.payroll == 0   ? rng.range(1500, 8000)
                  : e.payroll == 1 ? rng.range(1300, 2500)
                                   : rng.range(13000, 25000);
    e.salary = base * 1000;
    // About a tenth join during the calendar, from 30 days after its start to 60 days before its
    // end, which gives them periods without pay. The others joined in an earlier year; days stop
    // at 28 so that the date exists in every month.
    e.f_ingreso = rng.chance(0.1) ? calendar_start + rng.range(30, calendar_end - calendar_start - 60)
                                  : rt::date_from_ymd(rng.range(2005, first_year(scale) - 1),
                                                      rng.range(1, 12), rng.range(1, 28));
    // About one in twenty leaves, 20 to 300 days before the calendar ends but no sooner than 60
    // days after joining. 0 marks an active employee.
    e.f_retiro = rng.chance(0.05) ? std::max(e.f_ingreso + 60, calendar_end - rng.range(20, 300)) : 0;
    if (e.f_retiro > calendar_end) e.f_retiro = 0;
    if (rng.chance(0.15)) {
      e.second_cc = rng.pick(cost_centres);
      // A second cost centre equal to the first would split the pay onto one centre twice, so it
      // counts as none.
      if (e.second_cc == e.ccosto) e.second_cc.clear();
    }
    // Concept 0026 takes the place of 0001 for integral salaries, so an employee has one or the
    // other as basic salary.
    e.concepts = {index_of(e.payroll == 2 ? "0026" : "0001"),
                  index_of("0100"),
                  index_of("0101"),
                  index_of("0200"),
                  index_of("0201"),
                  index_of("0202"),
                  index_of("0203")};
    if (e.salary < 2600000) e.concepts.push_back(index_of("0007"));
    // Seven or eight concepts are fixed and the rest are drawn until the list has 15. A repeated
    // draw is discarded, so the loop ends only if optional holds enough concepts that aren't in
    // the list yet.
    while (e.concepts.size() < 15) {
      int k = rng.pick(optional);
      if (std::find(e.concepts.begin(), e.concepts.end(), k) == e.concepts.end()) e.concepts.push_back(k);
    }

    w.clear();
    EMP_Record& x = w.rec;
    x.EMPLEADO = e.code;
    x.APELLIDO = e.apellido;
    x.NOMBRE = e.nombre;
    x.TIPO_NOM = kPayrolls[e.payroll].tipo;
    x.CLASE_NOM = kPayrolls[e.payroll].clase;
    x.REL_LABORAL = e.payroll == 2 ? "IND" : rng.pick(rel);
    // The draw happens only for payroll 1, because && stops early; the number of values taken from
    // rng thus differs between employees.
    x.REL_SINDICAL = e.payroll == 1 && rng.chance(0.4) ? "SIN" : "NOS";
    x.AREA = e.area;
    x.DPTO = e.dpto;
    x.CCOSTO = e.ccosto;
    x.OFICIO = rng.pick(trades);
    x.UBICACION = rng.pick(regions);
    x.GRUPO = tag("G", 1 + e.payroll);
    x.SUBGRUPO = tag("S", rng.range(1, 4));
    x.NIVEL = std::to_string(rng.range(1, 9));
    x.SUC_CIA = rng.pick(regions);
    x.SECCION = e.ccosto.substr(0, 2);
    x.CLASE_EMP = e.payroll == 2 ? "DIR" : "OPE";
    x.DIVISION = "01";
    x.SUBDIVISION = tag("01", rng.range(1, 3));
    x.PROYECTO = rng.chance(0.2) ? tag("PRY", rng.range(100, 105)) : "";
    x.CDG_CCF = rng.pick(ccf);
    x.DOCTO_IDENT = std::to_string(1000000000LL + static_cast<long long>(rng.next() % 99999999));
    x.F_INGRESO = e.f_ingreso;
    x.F_ANTIGUEDAD = e.f_ingreso;
    x.ESTADO = e.f_retiro ? "R" : "";
    x.F_RETIRO = e.f_retiro;
    x.TIPO_CONTRATO = x.REL_LABORAL == "FIJ"   ? "02"
                      : x.REL_LABORAL == "OBR" ? "03"
                      : x.REL_LABORAL == "APR" ? "04"
                                               : "01";
    x.SEXO = std::string(1, e.sexo);
    w.add();
    // The writer's record is cleared for the next employee, so a copy is kept for the
    // classification columns of ACU.
    e.row = w.rec;

    // One salary a year, raised every January.
    for (int y = first_year(scale) - 1; y <= kLastYear; ++y) {
      // The pass for the year before the calendar stands for the salary held when the calendar
      // opens. It is dated from the hiring date and skipped for those who join later.
      bool before_calendar = y < first_year(scale);
      if (before_calendar && e.f_ingreso >= calendar_start) continue;
      if (!before_calendar && rt::date_from_ymd(y, 12, 31) < e.f_ingreso) continue;
      h.clear();
      h.rec.EMPLEADO = e.code;
      h.rec.F_INICIAL = before_calendar ? e.f_ingreso : std::max(e.f_ingreso, rt::date_from_ymd(y, 1, 1));
      // e.salary is the salary of the last year, and earlier years are worked back at 8 percent a
      // year, rounded to thousands: 2000000 in 2024 gives 1852000 in 2023. accumulated_values
      // repeats this formula, and both must change together or the pay won't match the history.
      h.rec.SALARIO = std::round(e.salary / std::pow(1.08, kLastYear - y) / 1000) * 1000;
      h.rec.PORCENTAJE = e.payroll == 2 ? 70 : 0;
      // The row that starts on the hiring date has no reason code; later rows are raises.
      h.rec.COD_MOTIVO = h.rec.F_INICIAL == e.f_ingreso ? "" : "01";
      h.add();
    }
    b.clear();
    b.rec.EMPLEADO = e.code;
    b.rec.BANCO = rng.pick(banks);
    b.rec.TIPO_CTA = rng.chance(0.8) ? "AH" : "CC";
    b.rec.CUENTA = std::to_string(400000000 + i * 11);
    b.add();
    if (e.f_retiro) {
      r.clear();
      r.rec.EMPLEADO = e.code;
      r.rec.F_RETIRO = e.f_retiro;
      r.rec.COD_MOTIVO = "01";
      r.add();
    }
    if (rng.chance(0.3)) {
      v.clear();
      v.rec.EMPLEADO = e.code;
      v.rec.F_INICIAL = calendar_end - rng.range(60, 300);
      // Both ends count, so 14 days later makes the 15 days of DIAS.
      v.rec.F_FINAL = v.rec.F_INICIAL + 14;
      v.rec.DIAS = 15;
      v.add();
    }
    employees.push_back(std::move(e));
  }
  stats.employees = employees.size();
}

// Runs after the calendar and the employees are in memory. One pass over employees writes a row
// per period and concept, adds it to the sums and splits recent pay over cost centres; the sums
// are written at the end. ACU rows are counted apart in stats.acu_rows.
void Generator::accumulated_values() {
  Writer<ACU_Record> a(c, st, stats.acu_rows);
  Writer<RDV_Record> d(c, st, stats.rows);
  Writer<EMPM_Record> m(c, st, stats.rows);
  struct Sum {
    double hours = 0, value = 0;
    // Tells a combination that occurred from one that didn't, which a zero sum could not.
    bool used = false;
  };
  // Dense sums by (period, cost centre, concept) and (month, cost centre, concept), indexed in key
  // order so that they are written sorted.
  std::map<std::string, int> period_at, month_at;
  // Payrolls share keys: the monthly period 01 and the first fortnight of January 2024 are both
  // "20240101", so their values add up in one sum. Numbers are given only once the maps are
  // complete, because a position in key order isn't known before.
  for (const Period& p : periods) {
    period_at.emplace(p.ano + p.mes + p.periodo, 0);
    month_at.emplace(p.ano + p.mes, 0);
  }
  int n = 0;
  for (auto& [k, v] : period_at) v = n++;
  n = 0;
  for (auto& [k, v] : month_at) v = n++;
  const std::size_t ncc = cost_centres.size(), nk = concepts.size();
  // The index is (period * ncc + centre) * nk + concept. With 10 centres and 20 concepts, period
  // 2, centre 3 and concept 4 land at (20 + 3) * 20 + 4 = 464.
  std::vector<Sum> hcc(period_at.size() * ncc * nk), hcm(month_at.size() * ncc * nk);
  // The binary search needs cost_centres sorted and the code present in it; employees take theirs
  // from this same vector.
  auto cc_at = [&](const std::string& cc) {
    return static_cast<std::size_t>(std::lower_bound(cost_centres.begin(), cost_centres.end(), cc) -
                                    cost_centres.begin());
  };
  const rt::LONG distributed_from = rt::date_from_ymd(kLastYear, 7, 1);
  // These pointers refer into periods, which must not grow while they are in use.
  std::vector<std::vector<const Period*>> by_payroll(3);
  for (const Period& p : periods) by_payroll[static_cast<std::size_t>(p.payroll)].push_back(&p);

  for (const Employee& e : employees) {
    const Payroll& pay = kPayrolls[e.payroll];
    double per_month = pay.fortnightly ? 2 : 1;
    ACU_Record& r = a.rec;
    // Cleared once per employee, not per row: the employee and classification columns stay in the
    // record, and the loops below overwrite the period, concept, hours and value for each row.
    a.clear();
    r.EMPLEADO = e.code;
    r.TIPO_NOM = pay.tipo;
    r.CLASE_NOM = pay.clase;
// The classification list expands to one assignment per column, so a column added to that list is
// copied here without further change.
#define VORD55_COPY(T, N, AS) r.N = e.row.N;
    VORD55_CLASSIFICATION(VORD55_COPY)
#undef VORD55_COPY
    const std::size_t cc = cc_at(e.ccosto);
    for (const Period* p : by_payroll[static_cast<std::size_t>(e.payroll)]) {
      // Only periods wholly before the hiring or wholly after the retirement are skipped; one that
      // overlaps in part is paid in full.
      if (p->f_fin < e.f_ingreso || (e.f_retiro && p->f_ini > e.f_retiro)) continue;
      const std::size_t pi = static_cast<std::size_t>(period_at[p->ano + p->mes + p->periodo]);
      const std::size_t mi = static_cast<std::size_t>(month_at[p->ano + p->mes]);
      int year = std::stoi(p->ano);
      double salary = std::round(e.salary / std::pow(1.08, kLastYear - year) / 1000) * 1000;
      double period_salary = salary / per_month;
      r.ANO = p->ano;
      r.MES = p->mes;
      r.PERIODO = p->periodo;
      r.F_P = p->f_fin;
      for (int ci : e.concepts) {
        const Concept& k = concepts[static_cast<std::size_t>(ci)];
        double hours = 0, value = 0;
        switch (k.kind) {
          case 'S':
            hours = 240 / per_month;
            value = period_salary;
            break;
          case 'H':
            // Half-hour steps from 0.5 to 16 hours. The hourly rate divides the monthly salary by
            // 240 even for a fortnightly payroll: 10 hours at 2400000 with factor 1.25 give
            // 125000.
            hours = rng.range(1, 32) / 2.0;
            value = hours * salary / 240 * k.factor;
            break;
          case 'P':
          case 'C':
            // A percentage of the period's salary: 4 percent of 1200000 is 48000. Concepts 0008
            // and 0009 vary by a factor from 0.7 up to 1.3, and only they take a draw.
            value = period_salary * k.factor / 100 *
                    (k.code == "0008" || k.code == "0009" ? 0.7 + rng.unit() * 0.6 : 1);
            break;
          default:
            // The factor is a monthly amount here, so a fortnightly payroll gets half of it each
            // time. Hours stay 0.
            value = k.factor / per_month;
            break;
        }
        r.CONCEPTO = k.code;
        r.HORAS = hours;
        // Rounded before it is summed, so the totals by cost centre equal the sum of the ACU rows.
        r.VALOR = std::round(value);
        a.add();
        // Both sums go to the employee's own cost centre; the split over a second one affects only
        // RDV.
        for (Sum* s : {&hcc[(pi * ncc + cc) * nk + static_cast<std::size_t>(ci)],
                       &hcm[(mi * ncc + cc) * nk + static_cast<std::size_t>(ci)]}) {
          s->hours += r.HORAS;
          s->value += r.VALOR;
          s->used = true;
        }
        if (p->f_ini >= distributed_from) {
          // With a second cost centre the first takes 70 percent and the second the rest: 100000
          // becomes 70000 and 30000. Without one, a single row carries the full value.
          double share = e.second_cc.empty() ? 1.0 : 0.7;
          for (int part = 0; part < (e.second_cc.empty() ? 1 : 2); ++part) {
            d.clear();
            d.rec.TIPO_NOM = pay.tipo;
            d.rec.CLASE_NOM = pay.clase;
            d.rec.ANO = p->ano;
            d.rec.MES = p->mes;
            d.rec.PERIODO = p->periodo;
            d.rec.EMPLEADO = e.code;
            d.rec.CONCEPTO = k.code;
            d.rec.CCOSTO = part == 0 ? e.ccosto : e.second_cc;
            double f = part == 0 ? share : 1 - share;
            d.rec.HORAS = r.HORAS * f;
            d.rec.VALOR = std::round(r.VALOR * f);
            d.add();
          }
        }
      }
    }
    if (!e.f_retiro) {
      m.clear();
      m.rec.EMPLEADO = e.code;
      m.rec.ANO = std::to_string(kLastYear);
      m.rec.MES = "12";
      m.rec.SALARIO = e.salary;
      m.rec.CCOSTO = e.ccosto;
      m.add();
    }
    // The writers already do nothing after an error; returning here also spares the remaining
    // calculation and the sums.
    if (!st.ok()) return;
  }
  Writer<HCC_Record> w1(c, st, stats.rows);
  for (auto& [key, pi] : period_at)
    for (std::size_t cc = 0; cc < ncc; ++cc)
      for (std::size_t k = 0; k < nk; ++k) {
        const Sum& s = hcc[(static_cast<std::size_t>(pi) * ncc + cc) * nk + k];
        if (!s.used) continue;
        w1.clear();
        // The key is cut by position, so "20240702" gives year 2024, month 07 and period 02.
        w1.rec.ANO = key.substr(0, 4);
        w1.rec.MES = key.substr(4, 2);
        w1.rec.PERIODO = key.substr(6, 2);
        w1.rec.CCOSTO = cost_centres[cc];
        w1.rec.CONCEPTO = concepts[k].code;
        w1.rec.HORAS = s.hours;
        w1.rec.VALOR = s.value;
        w1.add();
      }
  Writer<HCM_Record> w2(c, st, stats.rows);
  for (auto& [key, mi] : month_at)
    for (std::size_t cc = 0; cc < ncc; ++cc)
      for (std::size_t k = 0; k < nk; ++k) {
        // The month sums hold both fortnights together with the monthly payrolls.
        const Sum& s = hcm[(static_cast<std::size_t>(mi) * ncc + cc) * nk + k];
        if (!s.used) continue;
        w2.clear();
        w2.rec.ANO = key.substr(0, 4);
        w2.rec.MES = key.substr(4, 2);
        w2.rec.CCOSTO = cost_centres[cc];
        w2.rec.CONCEPTO = concepts[k].code;
        w2.rec.HORAS = s.hours;
        w2.rec.VALOR = s.value;
        w2.add();
      }
  // Added once at the end, so that rows includes the ACU rows too.
  stats.rows += stats.acu_rows;
}

}  // namespace vord55::demo

namespace vord55 {

// An invalid scale is refused before any file is touched, and then, as when the database can't be
// opened, out stays unchanged. In other cases out is filled even on failure.
rt::data::Status write_demo_database(const std::string& path, int scale, DemoStats* out) {
  auto start = std::chrono::steady_clock::now();
  DemoStats stats;
  if (scale < 1 || scale > kMaxDemoScale)
    return rt::data::Status::error(rt::data::kInvalidStatement,
                                   "escala fuera de 1.." + std::to_string(kMaxDemoScale));
  // Written beside the target and renamed over it only when complete.
  const std::string tmp = path + ".tmp";
  std::error_code ec;
  // Removes what an interrupted run may have left. The error code is ignored because a missing
  // file is the normal case.
  std::filesystem::remove(tmp, ec);
  rt::data::Status st;
  {
    auto conn = rt::data::open_connection({rt::data::Kind::SQLite, tmp, {}}, st, true);
    if (!conn) return st;
    // Without a journal or syncs SQLite writes faster but can't roll back or survive a crash. That
    // is acceptable because a failed temporary file is deleted rather than repaired.
    st = conn->exec(
        "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144; "
        "PRAGMA temp_store=MEMORY; PRAGMA locking_mode=EXCLUSIVE; PRAGMA threads=4;");
    if (st.ok()) st = create_tables(*conn);
    if (st.ok()) st = conn->exec("BEGIN");
    if (st.ok()) {
      // The generator holds references to st and stats, so its results appear here directly. The
      // order matters: employees need concepts and cost centres, definition_listing_rows updates
      // concept and account rows that must already exist, and accumulated_values needs periods and
      // employees. Moving a step that draws random numbers also shifts the later ones.
      demo::Generator g{*conn, st, stats, scale};
      g.reference_tables();
      g.cost_centre_code_table();
      g.reference_listing_rows();
      g.classification_tables();
      g.concepts_and_groupings();
      g.accounting();
      g.definition_listing_rows();
      g.system_variables();
      g.payrolls_and_calendars();
      g.employees_and_history();
      g.equipment_and_generic_tables();
      g.accumulated_values();
      g.calendar_listing_rows();
    }
    if (st.ok()) st = conn->exec("COMMIT");
    if (st.ok()) st = create_indexes(*conn);
  }
  // The inner block has ended, so the connection is closed before the file is renamed. An existing
  // target is replaced only now and survives any earlier failure.
  if (st.ok()) {
    std::filesystem::rename(tmp, path, ec);
    if (ec) st = rt::data::Status::error(rt::data::kFileSystemError, ec.message() + ": " + path);
  }
  if (!st.ok()) std::filesystem::remove(tmp, ec);
  stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (out) *out = stats;
  return st;
}

}  // namespace vord55
