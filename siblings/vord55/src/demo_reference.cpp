// The demo's master data: code tables, structure, concepts, groupings, accounting, system
// variables, equipment and generic tables.
#include <utility>

#include "demo_internal.h"
#include "rt/date.h"

namespace vord55::demo {

namespace {
using Pairs = std::vector<std::pair<const char*, const char*>>;

// Writes one row per pair, in list order. The two member pointers choose which field takes the
// code and which the text, so one template serves tables whose fields have different names and
// types. Both pointers must belong to the same record type R. The other fields keep what clear()
// leaves in them.
template <class R, class C, class D>
void code_table(Generator& g, C R::*code, D R::*desc, const Pairs& rows) {
  Writer<R> w(g.c, g.st, g.stats.rows);
  for (auto& [k, v] : rows) {
    w.clear();
    w.rec.*code = k;
    w.rec.*desc = v;
    w.add();
  }
}
}  // namespace

// Besides writing rows, this fills departments, cost_centres and cost_centre_names. It must run
// before cost_centre_code_table(), which walks the two cost-centre lists, and before accounting(),
// which reads cost_centres[0] and cost_centres[3] without checking the size.
void Generator::reference_tables() {
  code_table(*this, &REL_Record::REL_LABORAL, &REL_Record::DESCRIPCION,
             {{"IND", "Contrato a término indefinido"},
              {"FIJ", "Contrato a término fijo"},
              {"OBR", "Contrato por obra o labor"},
              {"APR", "Contrato de aprendizaje"}});
  code_table(*this, &RSI_Record::REL_SINDICAL, &RSI_Record::DESCRIPCION,
             {{"NOS", "No sindicalizado"},
              {"SIN", "Sindicato de trabajadores de la industria"},
              {"ASO", "Asociación sindical de base"}});
  code_table(*this, &CCF_Record::CDG_CCF, &CCF_Record::DESCRIPCION,
             {{"C01", "Caja de Compensación del Centro"},
              {"C02", "Caja de Compensación del Norte"},
              {"C03", "Caja de Compensación de Occidente"}});
  code_table(*this, &OFI_Record::OFICIO, &OFI_Record::DESCRIPCION,
             {{"AUXCON", "Auxiliar contable"},
              {"ANANOM", "Analista de nómina"},
              {"OPEMAQ", "Operario de máquina"},
              {"SOLDAD", "Soldador"},
              {"ELECTR", "Electricista de mantenimiento"},
              {"VENDED", "Asesor comercial"},
              {"CONDUC", "Conductor"},
              {"ALMACE", "Almacenista"},
              {"INGSIS", "Ingeniero de sistemas"},
              {"SECRET", "Secretaria ejecutiva"},
              {"JEFPRO", "Jefe de producción"},
              {"GERENT", "Gerente de área"}});
  code_table(
      *this, &CTB_Record::TIPO_CONTRATO, &CTB_Record::DESCRIPCION,
      {{"01", "Indefinido"}, {"02", "Fijo a un año"}, {"03", "Obra o labor"}, {"04", "Aprendizaje SENA"}});
  // Holds the same seven codes as the rows written next. A code added to one list must be added to
  // the other, or the member would name a department that has no row.
  departments = {"ADM", "PRO", "COM", "LOG", "TEC", "FIN", "RHU"};
  code_table(*this, &DPT_Record::DPTO, &DPT_Record::DESCRIPCION,
             {{"ADM", "Administración"},
              {"PRO", "Producción"},
              {"COM", "Comercial"},
              {"LOG", "Logística"},
              {"TEC", "Tecnología"},
              {"FIN", "Financiera"},
              {"RHU", "Talento Humano"}});
  code_table(*this, &ARE_Record::AREA, &ARE_Record::DESCRIPCION,
             {{"DIR", "Dirección"}, {"OPE", "Operaciones"}, {"SOP", "Soporte"}});
  code_table(*this, &ASO_Record::ASOCIACION, &ASO_Record::DESCRIPCION,
             {{"01", "Fondo de empleados"}, {"02", "Cooperativa multiactiva"}, {"03", "Club deportivo"}});
  code_table(*this, &TUR_Record::TURNO, &TUR_Record::DESCRIPCION,
             {{"T1", "Diurno 6 a 14"}, {"T2", "Tarde 14 a 22"}, {"T3", "Nocturno 22 a 6"}});
  code_table(*this, &BCO_Record::BANCO, &BCO_Record::DESCRIPCION,
             {{"001", "Banco Nacional de Ahorro"},
              {"002", "Banco del Pacífico Sur"},
              {"003", "Banco Cooperativo Central"}});
  code_table(*this, &BCT_Record::TIPO_CTA, &BCT_Record::DESCRIPCION,
             {{"AH", "Cuenta de ahorros"}, {"CC", "Cuenta corriente"}});
  code_table(*this, &CNM_Record::CIA, &CNM_Record::DESCRIPCION, {{"01", "Manufacturas del Valle S.A.S."}});
  code_table(*this, &TMT_Record::COD_MOTIVO, &TMT_Record::MOTIVO,
             {{"01", "Incremento anual de salario"},
              {"02", "Ascenso"},
              {"03", "Reclasificación del cargo"},
              {"04", "Ajuste por desempeño"}});
  {
    // Written out by hand because these rows set two constant fields besides the code and the
    // text, which code_table() cannot do.
    Writer<ENV_Record> w(c, st, stats.rows);
    for (auto& [k, v] :
         Pairs{{"01", "Dispersión bancaria"}, {"02", "Planilla de aportes"}, {"03", "Interfaz contable"}}) {
      w.clear();
      w.rec.ENVIO = k;
      w.rec.DESCRIPCION = v;
      w.rec.MODULO_ = "N";
      w.rec.DLL_GEN = "ENVGEN";
      w.add();
    }
  }
  // The first digit matters: centres beginning with 2 get a different account prefix here and in
  // accounting(). The order matters too, since accounting() picks centres by position.
  cost_centres = {"1101", "1102", "1201", "2101", "2102", "2201",
                  "3101", "3102", "3201", "4101", "4102", "5101"};
  {
    // Paired with cost_centres by index, so both lists need the same length and order: index 3
    // joins "2101" to "Producción planta 1". The loops run to the size of cost_centres, and a
    // shorter list of names would be read past its end.
    cost_centre_names = {"Gerencia general",
                         "Contabilidad",
                         "Talento humano",
                         "Producción planta 1",
                         "Producción planta 2",
                         "Mantenimiento",
                         "Ventas nacionales",
                         "Ventas exportación",
                         "Mercadeo",
                         "Logística y despachos",
                         "Almacén",
                         "Sistemas"};
    Writer<CCO_Record> w(c, st, stats.rows);
    for (std::size_t i = 0; i < cost_centres.size(); ++i) {
      w.clear();
      w.rec.CCOSTO = cost_centres[i];
      w.rec.DESCRIPCION = cost_centre_names[i];
      // The prefix is joined to the whole centre code, not added as a number: "2101" gives
      // "72052101" and "1101" gives "51051101".
      w.rec.COD_CONTABLE = (cost_centres[i][0] == '2' ? "7205" : "5105") + cost_centres[i];
      w.add();
    }
  }
  // Company structure: the company level, regions per company.
  {
    Writer<DTR_Record> w(c, st, stats.rows);
    // The third value goes to IND_CIA and goes together with where the codes of an index are
    // stored. "CIA" has 0 and its code goes to DTS_Record, which is given no company; "REG" has 1
    // and its codes go to DTX_Record under company "01". "SED" is defined here without codes.
    for (auto [k, v, cia] :
         {std::tuple{"CIA", "Compañía", 0}, std::tuple{"REG", "Regional", 1}, std::tuple{"SED", "Sede", 1}}) {
      w.clear();
      w.rec.INDICE = k;
      w.rec.DESCRIPCION = v;
      w.rec.IND_CIA = static_cast<rt::BYTE>(cia);
      w.add();
    }
    Writer<DTS_Record> s(c, st, stats.rows);
    s.clear();
    s.rec.INDICE = "CIA";
    s.rec.CODIGO = "01";
    s.rec.DESCRIPCION = "Manufacturas del Valle";
    s.rec.LOGO = "DOVREN.JPG";
    s.rec.NIT = "900123456-7";
    s.rec.EMPRESA = "Manufacturas del Valle S.A.S.";
    s.add();
    Writer<DTX_Record> x(c, st, stats.rows);
    Writer<TRC_Record> t(c, st, stats.rows);
    for (auto [k, v] :
         Pairs{{"R1", "Regional Centro"}, {"R2", "Regional Occidente"}, {"R3", "Regional Norte"}}) {
      x.clear();
      x.rec.CIA = "01";
      x.rec.INDICE = "REG";
      x.rec.CODIGO = k;
      x.rec.DESCRIPCION = v;
      x.rec.EMPRESA = "Manufacturas del Valle S.A.S.";
      x.add();
    }
    // One row for the pair of company and index, not one per region, which is why it stands
    // outside the loop.
    t.clear();
    t.rec.CIA = "01";
    t.rec.INDICE = "REG";
    t.rec.DESCRIPCION = "Regionales de la compañía";
    t.add();
    // Only "R1" gets a dated row, valid from 1 January 2020; "R2" and "R3" exist just as undated
    // codes.
    Writer<DTRV_Record> v(c, st, stats.rows);
    v.clear();
    v.rec.INDICE = "REG";
    v.rec.CODIGO = "R1";
    v.rec.F_VIGENCIA = rt::date_from_ymd(2020, 1, 1);
    v.rec.DESCRIPCION = "Regional Centro";
    v.add();
  }
  // Geography.
  {
    // DPTO holds a geographic code here, unrelated to the company departments written to
    // DPT_Record under the same field name.
    Writer<DEP_Record> d(c, st, stats.rows);
    for (auto [k, v] : Pairs{{"05", "Antioquia"},
                             {"08", "Atlántico"},
                             {"11", "Bogotá D.C."},
                             {"68", "Santander"},
                             {"76", "Valle del Cauca"}}) {
      d.clear();
      d.rec.DPTO = k;
      d.rec.NOMBRE = v;
      d.rec.PAIS = "Colombia";
      d.add();
    }
    // Each city names a DPTO written just above, and its own code starts with that value: "05360"
    // belongs to "05". A new city needs its DPTO row as well.
    Writer<CIU_Record> ci(c, st, stats.rows);
    for (auto [dep, k, v] : {std::tuple{"05", "05001", "Medellín"}, std::tuple{"05", "05360", "Itagüí"},
                             std::tuple{"08", "08001", "Barranquilla"}, std::tuple{"11", "11001", "Bogotá"},
                             std::tuple{"68", "68001", "Bucaramanga"}, std::tuple{"76", "76001", "Cali"},
                             std::tuple{"76", "76520", "Palmira"}}) {
      ci.clear();
      ci.rec.DPTO = dep;
      ci.rec.CIUDAD = k;
      ci.rec.NOMBRE = v;
      ci.add();
    }
  }
  // Tax and seniority brackets.
  {
    Writer<CTI_Record> ct(c, st, stats.rows);
    Writer<TIM_Record> tm(c, st, stats.rows);
    // Both classes receive the same seven brackets; only the class code on the bracket rows
    // differs.
    for (auto [k, v] : Pairs{{"01", "Retención salarios"}, {"02", "Retención integral"}}) {
      ct.clear();
      ct.rec.CLASE_TIMP = k;
      ct.rec.DESCRIPCION = v;
      ct.rec.DESC01 = "Porcentaje";
      ct.rec.DESC02 = "UVT adicionales";
      ct.rec.DESC03 = "Base exenta";
      ct.add();
      // Starts again at 0 for each class. Each upper limit then becomes the next lower limit, so
      // the brackets join without gaps: 0 to 95, 95 to 150, and so on up to 999999.
      double lo = 0;
      for (double hi : {95.0, 150.0, 360.0, 640.0, 945.0, 2300.0, 999999.0}) {
        tm.clear();
        tm.rec.CLASE_TIMP = k;
        tm.rec.LIMITE_INF = lo;
        tm.rec.LIMITE_SUP = hi;
        // Chosen by the lower limit of the bracket: 0 gives 0, 95 and 150 give 19, 360 gives 28,
        // and 640, 945 and 2300 give 33. The exact comparison with 0 works because lo is set to 0
        // and not computed.
        tm.rec.VAR_IMP_01 = lo == 0 ? 0 : lo < 200 ? 19 : lo < 500 ? 28 : 33;
        // Grows with the lower limit: the bracket starting at 95 gets 9.5 and the one starting at
        // 2300 gets 230.
        tm.rec.VAR_IMP_02 = lo / 10;
        tm.rec.VAR_IMP_03 = 25;
        tm.add();
        lo = hi;
      }
    }
    Writer<CTA_Record> ca(c, st, stats.rows);
    Writer<TAG_Record> tg(c, st, stats.rows);
    for (auto [k, v] : Pairs{{"01", "Prima de antigüedad"}, {"02", "Quinquenios"}}) {
      ca.clear();
      ca.rec.CLASE_ANTG = k;
      ca.rec.DESCRIPCION = v;
      ca.add();
      // Five joined brackets, each 5 wide: 0 to 5, 5 to 10, up to 20 to 25. VAR_ANTG_01 rises with
      // them through 0, 5, 10, 15 and 20.
      for (int y = 0; y < 5; ++y) {
        tg.clear();
        tg.rec.CLASE_ANTG = k;
        tg.rec.LIMITE_INF = y * 5;
        tg.rec.LIMITE_SUP = y * 5 + 5;
        tg.rec.VAR_ANTG_01 = 5.0 * y;
        // Alternates so that both values occur within each class: brackets 0, 2 and 4 get "P",
        // brackets 1 and 3 get "D".
        tg.rec.TP_PRIM = y % 2 ? "D" : "P";
        tg.add();
      }
    }
  }
  {
    // A single row of captions. calendar_listing_rows() fills period fields with matching
    // suffixes, so CON_PER_01 to 03 and VAR_PER_01 to 03 there follow the order of the captions
    // here.
    Writer<VSY_Record> w(c, st, stats.rows);
    w.clear();
    w.rec.D_CON_PER_01 = "Días trab.";
    w.rec.D_CON_PER_02 = "Festivos";
    w.rec.D_CON_PER_03 = "Dominicales";
    w.rec.D_VAR_PER_01 = "SMMLV";
    w.rec.D_VAR_PER_02 = "Aux. transp.";
    w.rec.D_VAR_PER_03 = "UVT";
    w.add();
  }
}

// The cost centres as the code table "Ccosto" of the company structure, shared by every company,
// so that the windows' cost-centre entries find their codes.
void Generator::cost_centre_code_table() {
  Writer<DTR_Record> r(c, st, stats.rows);
  r.clear();
  r.rec.INDICE = "Ccosto";
  r.rec.DESCRIPCION = "Centros de Costo";
  // The value 0 matches where the codes go: DTS_Record rows, which carry no company, as for the
  // "CIA" index in reference_tables().
  r.rec.IND_CIA = 0;
  r.add();
  Writer<DTS_Record> s(c, st, stats.rows);
  // Relies on the lists filled by reference_tables(). If they were still empty, the index row
  // above would be written with no codes under it.
  for (std::size_t i = 0; i < cost_centres.size(); ++i) {
    s.clear();
    s.rec.INDICE = "Ccosto";
    s.rec.CODIGO = cost_centres[i];
    s.rec.DESCRIPCION = cost_centre_names[i];
    s.add();
  }
}

// Sets the concepts member, writes a row and some variables for each concept, then builds the
// groupings from the same list. It must run before accounting(), which loops over concepts. The
// factor is read according to the kind: 'H' stores it as a multiplier in FACTOR, 'F' and 'E' store
// it as an amount in VALOR, and for 'S', 'P' and 'C' it is not written to the concept row.
void Generator::concepts_and_groupings() {
  // code, name, kind, factor, earning
  concepts = {
      {"0001", "Sueldo básico", 'S', 1, true},
      {"0002", "Horas extra diurnas", 'H', 1.25, true},
      {"0003", "Horas extra nocturnas", 'H', 1.75, true},
      {"0004", "Recargo nocturno", 'H', 0.35, true},
      {"0005", "Horas extra dominicales", 'H', 2.0, true},
      {"0006", "Recargo dominical", 'H', 0.75, true},
      {"0007", "Auxilio de transporte", 'F', 162000, true},
      {"0008", "Bonificación por productividad", 'P', 8, true},
      {"0009", "Comisiones por ventas", 'P', 6, true},
      {"0010", "Prima de servicios", 'P', 8.33, true},
      {"0011", "Vacaciones disfrutadas", 'P', 4.17, true},
      {"0012", "Vacaciones compensadas", 'P', 2, true},
      {"0013", "Incapacidad enfermedad general", 'P', 3, true},
      {"0014", "Licencia de maternidad", 'P', 5, true},
      {"0015", "Auxilio de alimentación", 'E', 180000, true},
      {"0016", "Vivienda en especie", 'E', 450000, true},
      {"0017", "Vehículo en especie", 'E', 380000, true},
      {"0018", "Bono de alimentación", 'E', 120000, true},
      {"0019", "Dotación en especie", 'E', 95000, true},
      {"0020", "Viáticos", 'F', 210000, true},
      {"0021", "Bonificación por antigüedad", 'P', 2.5, true},
      {"0022", "Prima extralegal", 'P', 4, true},
      {"0023", "Auxilio educativo", 'F', 250000, true},
      {"0024", "Auxilio de conectividad", 'F', 60000, true},
      {"0025", "Reintegro de descuentos", 'F', 45000, true},
      {"0026", "Salario integral", 'S', 1, true},
      {"0027", "Cesantías", 'P', 8.33, true},
      {"0028", "Intereses sobre cesantías", 'P', 1, true},
      {"0029", "Recargo festivo", 'H', 0.75, true},
      {"0030", "Horas extra festivas", 'H', 2.0, true},
      {"0100", "Aporte salud empleado", 'P', 4, false},
      {"0101", "Aporte pensión empleado", 'P', 4, false},
      {"0102", "Fondo de solidaridad pensional", 'P', 1, false},
      {"0103", "Retención en la fuente", 'P', 3.5, false},
      {"0104", "Cuota sindical", 'P', 1, false},
      {"0105", "Préstamo empresa", 'F', 150000, false},
      {"0106", "Libranza bancaria", 'F', 230000, false},
      {"0107", "Cooperativa de ahorro", 'F', 80000, false},
      {"0108", "Fondo de empleados", 'P', 2, false},
      {"0109", "Embargo judicial", 'P', 10, false},
      {"0110", "Descuento de alimentación", 'F', 55000, false},
      {"0111", "Seguro de vida voluntario", 'F', 32000, false},
      {"0112", "Medicina prepagada", 'F', 145000, false},
      {"0113", "Pensión voluntaria", 'P', 3, false},
      {"0114", "Ahorro para vivienda AFC", 'P', 2, false},
      {"0115", "Anticipo de nómina", 'F', 300000, false},
      {"0116", "Descuento por daños", 'F', 40000, false},
      {"0117", "Plan de telefonía", 'F', 35000, false},
      {"0118", "Descuento de dotación", 'F', 25000, false},
      {"0119", "Descuento de vivienda", 'F', 200000, false},
      {"0120", "Aporte cooperativa", 'F', 30000, false},
      {"0121", "Plan exequial", 'F', 18000, false},
      {"0122", "Parqueadero", 'F', 60000, false},
      {"0123", "Ausencias no remuneradas", 'P', 3.3, false},
      {"0124", "Reintegro de incapacidad", 'F', 50000, false},
      {"0200", "Aporte salud empresa", 'C', 8.5, false},
      {"0201", "Aporte pensión empresa", 'C', 12, false},
      {"0202", "Riesgos laborales", 'C', 0.522, false},
      {"0203", "Caja de compensación", 'C', 4, false},
      {"0204", "Aporte ICBF", 'C', 3, false},
      {"0205", "Aporte SENA", 'C', 2, false},
  };
  stats.concepts = concepts.size();
  Writer<CPT_Record> w(c, st, stats.rows);
  Writer<CVR_Record> v(c, st, stats.rows);
  int prio = 0;
  for (const Concept& k : concepts) {
    w.clear();
    w.rec.CONCEPTO = k.code;
    w.rec.DESCRIPCION = k.name;
    // The earning flag is tested first, then the kind: "0001" gives "1", "0200" of kind 'C' gives
    // "3", and "0100", neither an earning nor of kind 'C', gives "2". TIPOCPTO below spells out
    // the same three-way split, so change both together.
    w.rec.TIPO = k.earning ? "1" : (k.kind == 'C' ? "3" : "2");
    // Priorities follow the list order in steps of 10: the first concept gets 10 and "0100", the
    // 31st entry, gets 310. Inserting a concept shifts the priority of those after it.
    w.rec.PRIORIDAD = (prio += 10);
    w.rec.ACUMULA = "S";
    w.rec.DSCT_PEND = k.earning ? "N" : "S";
    // These two flags depend on exact codes, not on the kind. Only "0105" sets MOD_PREST and only
    // "0107" sets MOD_AHORRO, so renumbering either concept means changing the comparison too.
    w.rec.MOD_PREST = k.code == "0105" ? "S" : "N";
    w.rec.MOD_AHORRO = k.code == "0107" ? "S" : "N";
    // With the next line this splits the factor: "0002" stores 1.25 here and 0 in VALOR, "0007"
    // stores 1 here and 162000 in VALOR, and "0008" stores 1 and 0.
    w.rec.FACTOR = k.kind == 'H' ? k.factor : 1;
    w.rec.VALOR = k.kind == 'F' || k.kind == 'E' ? k.factor : 0;
    // The policy codes used here and in POL_FNOM need their own rows, which
    // equipment_and_generic_tables() writes as "PP001", "PP002" and "PF001".
    w.rec.POL_PERIOD = k.kind == 'S' || k.kind == 'P' ? "PP001" : "PP002";
    w.rec.POL_FNOM = "PF001";
    w.rec.TIPOCPTO = k.earning ? "Devengo" : k.kind == 'C' ? "Aporte" : "Deducción";
    w.rec.DES_CORTA = rt::cut(k.name, 20);
    w.rec.USUARIO = "admin";
    w.rec.ESTADO = "A";
    w.rec.IND_INTEGRA = k.kind == 'S' ? 1 : 0;
    w.add();
    // Adds one variable row for the concept of the current pass, taking k by reference. It uses
    // its own writer, so the concept row already added is not touched. Values are stored as text,
    // hence the conversion of the priority.
    auto variable = [&](const char* name, const std::string& dato, const char* desc) {
      v.clear();
      v.rec.CONCEPTO = k.code;
      v.rec.VARIABLE_ = name;
      v.rec.RELACION = "=";
      v.rec.TP_VARIABLE = "Alfanumerica";
      v.rec.DATO = dato;
      v.rec.DESCRIPCION = desc;
      v.add();
    };
    // The number of variables depends on the kind. "0015" gets "Especie" and then "Prioridad" with
    // "150"; "0001" gets "Prioridad" with "10" and then the divisor; a concept of another kind
    // gets only its priority, which repeats PRIORIDAD from the row above.
    if (k.kind == 'E') variable("Especie", "S", "Pago en especie");
    variable("Prioridad", std::to_string(prio), "Prioridad de liquidación");
    if (k.kind == 'S') variable("Prs:DivisorACU", "30", "Divisor del promedio");
  }
  // Each line pairs a concept code with its sign and percentage. The codes are plain text that
  // nothing checks against concepts, so a renamed concept must be changed here by hand.
  struct Grouping {
    const char *code, *name;
    std::vector<std::pair<std::string, std::pair<const char*, double>>> lines;
  };
  std::vector<Grouping> groups = {
      {"SBAS", "Salario básico", {{"0001", {"+", 100}}, {"0026", {"+", 100}}}},
      {"HEXT",
       "Horas extra y recargos",
       {{"0002", {"+", 0}},
        {"0003", {"+", 0}},
        {"0004", {"+", 0}},
        {"0005", {"+", 0}},
        {"0006", {"+", 0}},
        {"0029", {"+", 0}},
        {"0030", {"+", 0}}}},
      {"PROM",
       "Base para promedios",
       {{"0001", {"+", 100}},
        {"0002", {"+", 100}},
        {"0003", {"+", 100}},
        {"0008", {"+", 50}},
        {"0009", {"+", 100}},
        {"0123", {"-", 100}}}},
      {"ESPE",
       "Pagos en especie",
       {{"0015", {"+", 0}}, {"0016", {"+", 0}}, {"0017", {"+", 0}}, {"0018", {"+", 0}}, {"0019", {"+", 0}}}},
      {"SEGS",
       "Seguridad social",
       {{"0100", {"-", 0}}, {"0101", {"-", 0}}, {"0200", {"+", 0}}, {"0201", {"+", 0}}, {"0202", {"+", 0}}}},
  };
  {
    // The two totals are derived from concepts, so a new concept joins one of them without an edit
    // here. Earnings go to DEVS with "+"; the rest, kind 'C' included, go to DEDS with "-". With
    // the present list that makes 30 and 31 lines.
    std::vector<std::pair<std::string, std::pair<const char*, double>>> dev, ded;
    for (const Concept& k : concepts) (k.earning ? dev : ded).push_back({k.code, {k.earning ? "+" : "-", 0}});
    groups.push_back({"DEVS", "Total devengados", dev});
    groups.push_back({"DEDS", "Total deducciones", ded});
  }
  Writer<AGC_Record> a(c, st, stats.rows);
  Writer<CAD_Record> d(c, st, stats.rows);
  Writer<AGR_Record> r(c, st, stats.rows);
  // Each grouping is written under the same code to AGC_Record and AGR_Record, followed by its
  // lines in CAD_Record. In PROM, for example, "0008" becomes a line with sign "+" and 50, and
  // "0123" one with "-" and 100.
  for (const Grouping& g : groups) {
    a.clear();
    a.rec.AGRUPACION = g.code;
    a.rec.DESCRIPCION = g.name;
    a.add();
    r.clear();
    r.rec.AGRUPACION = g.code;
    r.rec.DESCRIPCION = g.name;
    r.rec.TIPO = "C";
    r.add();
    for (auto& [code, sp] : g.lines) {
      d.clear();
      d.rec.AGRUPACION = g.code;
      d.rec.CONCEPTO = code;
      d.rec.SIGNO = sp.first;
      d.rec.PORCENT = sp.second;
      d.add();
    }
  }
}

// Writes the accounts, then two opposite postings per concept, and cost-centre detail for the
// first six. It needs concepts from concepts_and_groupings() and at least four entries in
// cost_centres from reference_tables().
void Generator::accounting() {
  Writer<PUC_Record> p(c, st, stats.rows);
  Writer<PUCR_Record> pr(c, st, stats.rows);
  Writer<CCU_Record> u(c, st, stats.rows);
  Writer<CPS_Record> s(c, st, stats.rows);
  Writer<CCC_Record> cc(c, st, stats.rows);
  auto account = [&](const std::string& code, const std::string& name) {
    p.clear();
    p.rec.CUENTA = code;
    p.rec.NOMCUENTA = name;
    p.add();
  };
  // The fixed accounts come before the loop that adds one account per concept. "250505" and
  // "238095" are also the counter-accounts of the postings below, so those two codes must stay the
  // same in both places.
  account("250505", "Salarios por pagar");
  account("237005", "Aportes a entidades de salud");
  account("238030", "Fondos de cesantías y pensiones");
  account("236505", "Retención en la fuente por salarios");
  account("238095", "Otros descuentos de nómina");
  // Two destinations for one account, told apart by CNS 1 and 2.
  for (int i = 0; i < 2; ++i) {
    pr.clear();
    pr.rec.CUENTA = "250505";
    pr.rec.CNS = i + 1;
    pr.rec.DESTINO = i == 0 ? "Contabilidad general" : "Tesorería";
    pr.add();
  }
  int n = 0;
  for (const Concept& k : concepts) {
    // Counts from 1 and feeds the third-party number, IND_APLICA, EQUIVALENTE and the limit of six
    // below, so reordering concepts changes those values.
    ++n;
    // Builds the concept's own account from a prefix and the code: "0001" gives "51050001" and
    // "0100" gives "23800100". Despite the variable's name, it is posted on the credit side when
    // the concept is not an earning.
    std::string debit = (k.earning ? "5105" : "2380") + k.code;
    account(debit, (k.earning ? "Gasto " : "Descuento ") + rt::lower(k.name));
    u.clear();
    u.rec.CONCEPTO = k.code;
    u.rec.CUENTA = debit;
    // An earning is debited to its own account and credited to "250505" by the second row. Other
    // concepts go the opposite way: credit to their own account, debit to "238095".
    u.rec.TIPO = k.earning ? "D" : "C";
    u.rec.IND_TERCERO = k.earning ? "N" : "S";
    // Only concepts that are not earnings carry a third party, in step with IND_TERCERO. The
    // number varies with the position: "0100" is the 31st concept, so it passes 100000 + 31 * 37 =
    // 101147.
    u.rec.NIT = k.earning ? "" : tag("800", 100000 + n * 37);
    u.rec.COMPROBANTE = "NOM";
    u.rec.TP_FTE = k.earning ? "1" : "2";
    // Cycles through four values so that each one occurs: the first four concepts get "2", "3",
    // "4" and "1".
    u.rec.IND_APLICA = std::to_string(1 + n % 4);
    u.rec.ESTRUCTURA = "CIA";
    u.rec.EQUIVALENTE = static_cast<rt::SHORT>(n);
    u.add();
    // Clearing again keeps the third party, ESTRUCTURA and EQUIVALENTE of the first posting out of
    // the counter-posting, which sets none of them.
    u.clear();
    u.rec.CONCEPTO = k.code;
    u.rec.CUENTA = k.earning ? "250505" : "238095";
    u.rec.TIPO = k.earning ? "C" : "D";
    u.rec.COMPROBANTE = "NOM";
    u.rec.TP_FTE = "1";
    u.rec.IND_APLICA = "2";
    u.add();
    // Limits the detail to the first six concepts, "0001" to "0006". All are earnings, so the
    // account stored here starts with "5105".
    if (n <= 6) {
      s.clear();
      s.rec.CONCEPTO = k.code;
      s.rec.CUENTA = debit;
      s.rec.CNSCPS = 1;
      s.rec.PRIORIDAD = 1;
      s.rec.P_INI = 1;
      s.rec.LONGITUD = 4;
      s.rec.VARIABLE_ = "CC";
      s.rec.INDICE = "REG";
      s.rec.CODIGO = "R1";
      s.add();
      // Picks "1101" and "2101", one centre for each account prefix. For "0002" the codes become
      // "51050002" and "72050002"; the concept code follows the prefix here, not the centre code
      // as in CCO_Record.
      for (const std::string& centre : {cost_centres[0], cost_centres[3]}) {
        cc.clear();
        cc.rec.CONCEPTO = k.code;
        cc.rec.CCOSTO = centre;
        cc.rec.GRUPO = "G1";
        cc.rec.COD_CONTABLE = (centre[0] == '2' ? "7205" : "5105") + k.code;
        cc.rec.CUENTA_CR = "250505";
        cc.add();
      }
    }
  }
}

void Generator::system_variables() {
  Writer<VSV_Record> w(c, st, stats.rows);
  struct V {
    const char *id, *desc, *type, *value;
  };
  // Values are stored as text even where the type is "Numerica". Two of them repeat data written
  // elsewhere: "Zelk:CptoProm" names concept "0001", and "Rpt:Logo" gives the same file as the
  // company's LOGO field.
  for (V v : {V{"Rpt:Logo", "Logo de los reportes", "Alfanumerica", "DOVREN.JPG"},
              V{"Zelk:CtrolEspecie", "Control de especie en reportes de acumulados", "Alfanumerica", "S"},
              V{"Zelk:BDDestinoCAD", "Utiliza Base Datos de Destino CAD", "Alfanumerica", ""},
              V{"HSL:TIPO_INTEGRAL", "Ajuste del salario integral", "Alfanumerica", "S"},
              V{"ZELK:FILTRAESPECIES", "Filtra conceptos en especie", "Alfanumerica", "N"},
              V{"SIRP:PrioridadCVR", "Prioridad tomada de la variable del concepto", "Alfanumerica", "N"},
              V{"Zelk:DebugRptPromedio", "Nivel de traza del promedio", "Numerica", "0"},
              V{"Zelk:RptAcuMensual", "Nivel de traza del acumulado mensual", "Numerica", "0"},
              V{"Zelk:CptoProm", "Concepto de promedio", "Alfanumerica", "0001"},
              V{"Zelk:Debug91", "Nivel de traza del promedio web", "Numerica", "0"},
              V{"Sys:FormatFecha", "Formato de fecha para SQL", "Alfanumerica", "@D10-"},
              V{"Wel:acu655r", "Resumen anual de conceptos", "Alfanumerica", ""}}) {
    w.clear();
    w.rec.IDVARIABLE = v.id;
    w.rec.DESCRIPCION = v.desc;
    w.rec.TIPO = v.type;
    w.rec.VALOR = v.value;
    w.add();
  }
}

// Writes forty pieces of equipment and then the policies and generic tables. Employees should be
// generated earlier if equipment is to be assigned, since the employee codes come from that list.
void Generator::equipment_and_generic_tables() {
  Writer<EQP_Record> e(c, st, stats.rows);
  const std::vector<std::string> items = {"Casco de seguridad",  "Botas punta de acero", "Guantes de nitrilo",
                                          "Overol industrial",   "Gafas de protección",  "Protector auditivo",
                                          "Computador portátil", "Teléfono celular",     "Chaleco reflectivo",
                                          "Arnés de altura"};
  // "Bueno" stands twice on purpose of weight: it takes two of the four entries to pick from.
  const std::vector<std::string> states = {"Bueno", "Bueno", "Regular", "Malo"};
  for (int i = 0; i < 40; ++i) {
    e.clear();
    char code[16];
    std::snprintf(code, sizeof code, "EQ-%04d", i + 1);
    e.rec.CODEQUIPO = code;
    // The ten names repeat in turn, so EQ-0001 and EQ-0011 are both "Casco de seguridad".
    e.rec.DESCRIPCION = items[static_cast<std::size_t>(i) % items.size()];
    e.rec.ESTADO = rng.pick(states);
    // Drawn for every row, even for the three whose value is replaced below, so those replacements
    // do not shift the random sequence used by later fields and rows.
    e.rec.SEXO = rng.chance(0.5) ? "F" : "M";
    // Codes the group text must take as they are: unisex, a lower-case m, one outside the list.
    if (i == 4) e.rec.SEXO = "U";
    if (i == 5) e.rec.SEXO = "m";
    if (i == 6) e.rec.SEXO = "X";
    // The empty test comes first, so pick() is not called on an empty list. It also skips the
    // chance() draw, which means the random values after it differ between runs with and without
    // employees. Rows that are not chosen keep EMPLEADO cleared.
    if (!employees.empty() && rng.chance(0.6)) e.rec.EMPLEADO = rng.pick(employees).code;
    e.rec.NRO_ACTIVO = tag("AF-", 10000 + i * 7);
    e.rec.NRO_INV = tag("INV-", 2000 + i);
    e.rec.NOM_TEC = i % 2 ? "Servicios Técnicos Andinos" : "Mantenimiento Integral Ltda.";
    e.rec.COSTO = 50000.0 * rng.range(1, 60);
    e.add();
  }
  Writer<PLT_Record> p(c, st, stats.rows);
  Writer<PLX_Record> x(c, st, stats.rows);
  Writer<WAD_Record> w(c, st, stats.rows);
  // A nonzero key marks a key column. It is stored as LLAVE and also decides whether a cell goes
  // to a key field or a data field.
  struct Col {
    const char *type, *pic, *prompt;
    short key;
  };
  // Cells stand in the same order as cols, and a row must not have more cells than there are
  // columns, because the loop below looks up the column by the cell's position.
  struct Table {
    const char *code, *name, *type;
    std::vector<Col> cols;
    std::vector<std::vector<const char*>> rows;
  };
  // Cells are text whatever their column type, dates included: 81632 is 182 days after 81450, so
  // it means 1 July 2024. The last three entries have neither columns nor rows and yield just a
  // header; they are the policies that the concepts refer to.
  std::vector<Table> tables = {
      {"TG001",
       "Tallas de dotación",
       "TABLA GENERICA",
       {{"String", "@s10", "Talla", 1}, {"String", "@s30", "Descripción", 0}, {"Long", "@n5", "Orden", 0}},
       {{"S", "Pequeña", "1"}, {"M", "Mediana", "2"}, {"L", "Grande", "3"}, {"XL", "Extra grande", "4"}}},
      {"TG002",
       "Bancos y códigos de compensación",
       "TABLA GENERICA",
       {{"String", "@s3", "Banco", 1}, {"String", "@s40", "Nombre", 0}, {"String", "@s10", "Código ACH", 0}},
       {{"001", "Banco Nacional de Ahorro", "1001"},
        {"002", "Banco del Pacífico Sur", "1002"},
        {"003", "Banco Cooperativo Central", "1003"}}},
      {"TG003",
       "Tipos de incapacidad",
       "Tabla Generica",
       {{"String", "@s2", "Tipo", 1},
        {"String", "@s40", "Descripción", 0},
        {"Real", "@n6.2", "Porcentaje", 0},
        {"Fecha", "@d6.", "Vigencia", 0}},
       // Dates as day numbers: 81450 is 1 January 2024.
       {{"EG", "Enfermedad general", "66.67", "81450"},
        {"AT", "Accidente de trabajo", "100", "81450"}}},
      // Two keys and five data columns: the fifth data column is the seventh definition.
      {"TG004",
       "Escala salarial por nivel",
       "TABLA GENERICA",
       {{"String", "@s2", "Nivel", 1},
        {"String", "@s2", "Grado", 1},
        {"String", "@s30", "Cargo", 0},
        {"Long", "@n12", "Salario base", 0},
        {"Long", "@n3", "Horas semana", 0},
        {"Fecha", "@d6.", "Vigente desde", 0},
        {"String", "@s30", "Observación", 0}},
       {{"01", "A", "Auxiliar", "1300000", "48", "81450", "Ingreso"},
        {"01", "B", "Auxiliar senior", "1560000", "48", "81450", "Dos años"},
        {"02", "A", "Analista", "2600000", "44", "81632", "Profesional"}}},
      {"TG005",
       "Tabla sin filas",
       "TABLA GENERICA",
       {{"String", "@s4", "Código", 1}, {"String", "@s30", "Descripción", 0}},
       {}},
      {"PP001", "Política de periodicidad mensual", "PERIODICIDAD", {}, {}},
      {"PP002", "Política de periodicidad por periodo", "PERIODICIDAD", {}, {}},
      {"PF001", "Fórmula de nómina estándar", "FORMULA", {}, {}},
  };
  for (const Table& t : tables) {
    p.clear();
    p.rec.POLITICA = t.code;
    p.rec.DESCRIPCION = t.name;
    p.rec.TIPO = t.type;
    p.add();
    for (std::size_t i = 0; i < t.cols.size(); ++i) {
      x.clear();
      x.rec.POLITICA = t.code;
      // Numbered from 1 across keys and data together, so it differs from the number of the field
      // that holds the cell.
      x.rec.CNS = static_cast<rt::LONG>(i + 1);
      x.rec.T_DATO = t.cols[i].type;
      x.rec.PIC_SCREEN = t.cols[i].pic;
      x.rec.PROMPT_COL = t.cols[i].prompt;
      x.rec.LLAVE = t.cols[i].key;
      x.add();
    }
    for (const auto& row : t.rows) {
      w.clear();
      w.rec.POLITICA = t.code;
      // The row record has three key fields and six data fields. These arrays point into the
      // writer's own record, so the loop fills it in place before add().
      rt::CString<41>* keys[] = {&w.rec.CAMPO_K1, &w.rec.CAMPO_K2, &w.rec.CAMPO_K3};
      rt::CString<41>* data[] = {&w.rec.CAMPO_D1, &w.rec.CAMPO_D2, &w.rec.CAMPO_D3,
                                 &w.rec.CAMPO_D4, &w.rec.CAMPO_D5, &w.rec.CAMPO_D6};
      // Keys and data are counted separately. The first row of TG004 puts "01" and "A" in CAMPO_K1
      // and CAMPO_K2, then "Auxiliar" to "Ingreso" in CAMPO_D1 to CAMPO_D5.
      std::size_t k = 0, d = 0;
      for (std::size_t i = 0; i < row.size(); ++i) {
        // A fourth key column would fall through to the data fields, and data beyond the sixth
        // would be dropped without notice. The tables above stay within both limits.
        if (t.cols[i].key && k < 3)
          *keys[k++] = row[i];
        else if (d < 6)
          *data[d++] = row[i];
      }
      w.add();
    }
  }
}

// A payroll of another class, with a calendar and no employees, so that the calendar listing's
// range runs in key order (type, then class); its periods carry concepts 2 and 3 apart, and a
// variable of 0 beside others.
void Generator::calendar_listing_rows() {
  // The payroll row is written first; the periods below repeat its type "01" and class "02", which
  // tie them to it.
  Writer<NOM_Record> n(c, st, stats.rows);
  n.clear();
  n.rec.TIPO_NOM = "01";
  n.rec.CLASE_NOM = "02";
  n.rec.DESCRIPCION = "Nómina mensual de aprendices";
  n.rec.CALENDARIO = "C";
  n.add();
  Writer<CPR_Record> p(c, st, stats.rows);
  const char* months[] = {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio"};
  // Six monthly periods, of which the first five are closed. The sixth stays open, so its closing
  // date and time are 0 and its state is "A".
  for (int m = 1; m <= 6; ++m) {
    p.clear();
    p.rec.TIPO_NOM = "01";
    p.rec.CLASE_NOM = "02";
    p.rec.ANO = "2024";
    p.rec.MES = tag(m < 10 ? "0" : "", m);
    p.rec.PERIODO = "01";
    p.rec.DESCRIPCION = std::string(months[m - 1]) + " 2024";
    p.rec.MENSAJE = m < 6 ? "Periodo liquidado y cerrado" : "Periodo abierto";
    p.rec.F_INI = rt::date_from_ymd(2024, m, 1);
    // The last day is the day before the next month begins, which handles month lengths and leap
    // years: for m = 2 it is 1 March 2024 less one, 29 February. The month passed reaches 7 at
    // most; a loop up to 12 would need to change the year.
    p.rec.F_FIN = rt::date_from_ymd(2024, m + 1, 1) - 1;
    // Closes two days after the period ends, so January closes on 2 February. F_FIN must already
    // be set.
    p.rec.F_CIERRE_DATE = m < 6 ? p.rec.F_FIN + 2 : 0;
    p.rec.MES_CONTABLE = p.rec.MES;
    p.rec.F_CIERRE_TIME = m < 6 ? rt::time_from_hms(18, 30, 0) : 0;
    p.rec.CON_PER_01 = "30";
    p.rec.CON_PER_02 = "02";
    p.rec.CON_PER_03 = "04";
    p.rec.VAR_PER_01 = 1300000;
    p.rec.VAR_PER_02 = 0;
    p.rec.VAR_PER_03 = 47065;
    p.rec.ESTADO = m < 6 ? "C" : "A";
    p.add();
  }
}

// Rows that show the reference listings' rules: a reason and a trade longer than their printed
// pictures (the page cuts them, the LineFile and the export keep them whole).
void Generator::reference_listing_rows() {
  // Adds to tables that reference_tables() also fills, so the code must be a new one; that method
  // uses "01" to "04" for reasons, and "TECMAN" below is likewise absent from its trades.
  code_table(*this, &TMT_Record::COD_MOTIVO, &TMT_Record::MOTIVO,
             {{"05", "Nivelación salarial por estudio de equidad interna del cargo"}});
  code_table(*this, &OFI_Record::OFICIO, &OFI_Record::DESCRIPCION,
             {{"TECMAN", "Técnico de mantenimiento electromecánico de la planta de producción"}});
}

}  // namespace vord55::demo
