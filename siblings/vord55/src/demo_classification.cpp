// The demo's code tables of the employee classifications: the levels that the classification
// selector's lookups, the break-group descriptions and the company of a branch read.
#include <tuple>

#include "demo_internal.h"

namespace vord55::demo {

// Each level's IND_CIA matches the place of its codes: the levels with 0, Area and Depto, have
// theirs in DTS without a company, and the levels with 1, Ubicacion and Sucursal, in DTX under CIA
// 01. The three writers share st, so after a failed insert later add() calls return at once and no
// check is needed here.
void Generator::classification_tables() {
  Writer<DTR_Record> levels(c, st, stats.rows);
  for (auto [index, description, per_company] :
       {std::tuple{"Area", "Areas o secciones", 0}, std::tuple{"Depto", "Departamentos", 0},
        std::tuple{"Ubicacion", "Ubicaciones", 1}, std::tuple{"Sucursal", "Sucursales", 1}}) {
    levels.clear();
    levels.rec.INDICE = index;
    levels.rec.DESCRIPCION = description;
    levels.rec.IND_CIA = static_cast<rt::BYTE>(per_company);
    levels.add();
  }
  Writer<DTS_Record> shared(c, st, stats.rows);
  // The index must repeat the INDICE of a level above, as it is the only tie between a code and
  // its level.
  auto add_shared = [&](const char* index, const char* code, const char* description) {
    shared.clear();
    shared.rec.INDICE = index;
    shared.rec.CODIGO = code;
    shared.rec.DESCRIPCION = description;
    shared.add();
  };
  for (auto [code, description] :
       {std::pair{"DIR", "Dirección"}, std::pair{"OPE", "Operaciones"}, std::pair{"SOP", "Soporte"}})
    add_shared("Area", code, description);
  for (auto [code, description] :
       {std::pair{"ADM", "Administración"}, std::pair{"COM", "Comercial"}, std::pair{"FIN", "Financiera"},
        std::pair{"LOG", "Logística"}, std::pair{"PRO", "Producción"}, std::pair{"RHU", "Talento Humano"},
        std::pair{"TEC", "Tecnología"}})
    add_shared("Depto", code, description);
  // One writer serves both company levels, so R1 to R3 occur twice and differ only by INDICE. The
  // same codes are drawn for UBICACION and SUC_CIA of the employees.
  Writer<DTX_Record> own(c, st, stats.rows);
  for (auto [code, description] :
       {std::pair{"R1", "Sede Cali"}, std::pair{"R2", "Sede Buga"}, std::pair{"R3", "Sede Palmira"}}) {
    own.clear();
    own.rec.CIA = "01";
    own.rec.INDICE = "Ubicacion";
    own.rec.CODIGO = code;
    own.rec.DESCRIPCION = description;
    own.add();
  }
  // Each branch reports under its own company name and tax id.
  for (auto [code, description, company, nit] :
       {std::tuple{"R1", "Sucursal Cali", "Manufacturas del Valle S.A.S. - Cali", "900123456-7"},
        std::tuple{"R2", "Sucursal Buga", "Manufacturas del Valle Buga S.A.S.", "900765432-1"},
        std::tuple{"R3", "Sucursal Palmira", "Manufacturas del Valle Palmira S.A.S.", "900555111-3"}}) {
    // Clearing drops the values of the previous row, which the reused record would otherwise carry
    // into this one.
    own.clear();
    own.rec.CIA = "01";
    own.rec.INDICE = "Sucursal";
    own.rec.CODIGO = code;
    own.rec.DESCRIPCION = description;
    own.rec.EMPRESA = company;
    own.rec.NIT = nit;
    own.add();
  }
}

}  // namespace vord55::demo
