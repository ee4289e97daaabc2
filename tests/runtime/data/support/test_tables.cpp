// The tables of the data layer's test database, apart from gtest: the filter fuzz target uses them.
#include "test_db.h"

namespace testdb {

const rt::data::TableDef& PER_Record::table() {
  using rt::data::As;
  static const rt::data::TableDef t{
      "PER",
      {rt::data::column<&Self::CODIGO>("CODIGO"), rt::data::column<&Self::NOMBRE>("NOMBRE"),
       rt::data::column<&Self::GRUPO>("GRUPO"), rt::data::column<&Self::SALARIO>("SALARIO"),
       rt::data::column<&Self::F_ALTA>("F_ALTA", As::Date), rt::data::column<&Self::EDAD>("EDAD"),
       rt::data::column<&Self::CLAVE>("CLAVE")},
      {{"PERLLAVE", {"CODIGO"}, true}, {"PERLLAVE2", {"GRUPO", "NOMBRE"}}},
      {{"NOM", "NOMBRE"}}};
  return t;
}

const rt::data::TableDef& PAG_Record::table() {
  static const rt::data::TableDef t{
      "PAG",
      {rt::data::column<&Self::CODIGO>("CODIGO"), rt::data::column<&Self::ANO>("ANO"),
       rt::data::column<&Self::MES>("MES"), rt::data::column<&Self::VALOR>("VALOR")},
      {{"PAGLLAVE", {"CODIGO", "ANO", "MES"}, true}}};
  return t;
}

}  // namespace testdb
