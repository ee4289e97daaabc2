// ZELK:FRMQCL, "Asignar Clasificacion": the priority and the "Desde".."Hasta" range of the entry
// the selector handed over, each end checked or picked in the list that the classification's
// exact name chooses. The form edits a copy; "Aceptar" writes it back into GLO:QCL in one locked
// step, "Cancelar" leaves the queue as it was.
#include <memory>
#include <string>
#include <vector>

#include "birnal/birnal.h"
#include "foska/foska.h"
#include "pasko/classification.h"
#include "rt/record.h"
#include "telvin/telvin.h"
#include "vord55/vord55.h"
#include "zelk/classification.h"
#include "zelk/dialog_manager.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

constexpr int kDesde = 8;
constexpr int kDesdeButton = 9;
constexpr int kHasta = 10;
constexpr int kHastaButton = 11;
constexpr int kAceptar = 12;

// The classifications whose codes are elements of a code table (exact names).
constexpr const char* kCodeTableNames[] = {"Area",     "Depto",       "Ccosto",  "Ubicacion",
                                           "Grupo",    "Subgrupo",    "Nivel",   "ClaseEmpleado",
                                           "Division", "SubDivision", "Proyecto"};

// A lookup of one table by the value as its key, chosen by the classification's exact name.
struct NamedLookup {
  const char* name;
  const char* file;
  const char* key;
  const char* field;
  void (*list)();
};
const NamedLookup kLookups[] = {
    {"Empleado", "EMP", "EMP:EMPLLAVE", "EMP:EMPLEADO", foska::FSK_SLCEMP},
    {"Relacion Laboral", "REL", "REL:RELLLAVE", "REL:REL_LABORAL", birnal::BIRN_BRWREL},
    {"Relacion Sindical", "RSI", "RSI:RSILLAVE", "RSI:REL_SINDICAL", birnal::BIRN_BRWRSI},
    {"Caja de Compensacion", "CCF", "CCF:CCFLLAVE", "CCF:CDG_CCF", birnal::BIRN_BRWCCF},
    {"Oficio", "OFI", "OFI:OFILLAVE", "OFI:OFICIO", birnal::BIRN_BRWOFI},
};

bool is_code_table(const std::string& name) {
  for (const char* n : kCodeTableNames)
    if (name == n) return true;
  return false;
}

const DialogSpec& frmqcl_form() {
  static const DialogSpec form = [] {
    DialogSpec s;
    s.procedure_key = "Zelk:FrmQCL";
    s.procedure = "ZELK:FRMQCL";
    s.module = "ZELK062";
    s.control_names = {"?QCL:DESDE", "?Button3", "?QCL:HASTA", "?Button4", "?Button2", "?Cancel"};
    s.close_button = "?CANCEL";
    s.use_files = {"EMP", "REL", "RSI", "CCF", "OFI", "NOM", "DTR", "DTS", "DTX"};
    s.resizer = false;
    return s;
  }();
  return form;
}

class FrmQclManager final : public DialogManager {
 public:
  FrmQclManager(rt::ui::Window& w, const DialogSpec& form, const rt::Bindings* vars, QCL& entry)
      : DialogManager(w, form, vars), entry_(entry), original_(entry) {}

  int TakeAccepted() override {
    const int rv = DialogManager::TakeAccepted();
    switch (field()) {
      case kDesde:
      case kHasta: {
        Update();
        rt::CString<21>& end = field() == kDesde ? entry_.DESDE : entry_.HASTA;
        if (!rt::clip(end.view()).empty() || window()->required(field())) {
          if (!CheckValue(end)) {
            window()->select(field());
            return rt::Level::Notify;
          }
        }
        if (field() == kDesde) ApplyRange();
        window()->display();
        break;
      }
      case kDesdeButton:
      case kHastaButton:
        Update();
        PickValue(field() == kDesdeButton ? entry_.DESDE : entry_.HASTA);
        if (field() == kDesdeButton) ApplyRange();
        Reset(1);
        window()->display();
        break;
      case kAceptar:
        Update();
        entry_.ORD_CNS = entry_.CNS;
        entry_.ORD_CLASIFICA = entry_.CLASIFICA.view();
        write_back(original_, entry_);
        SetResponse(rt::RequestCompleted);
        break;
      default:
        break;
    }
    return rv;
  }

 protected:
  // Both "..." are shown; a code-table classification shows them only when its code table is known.
  void PrimeWindow() override {
    rt::ui::Window& w = *window();
    w.unhide(kDesdeButton);
    w.unhide(kHastaButton);
    if (is_code_table(name())) {
      w.hide(kDesdeButton);
      w.hide(kHastaButton);
      if (!pasko::VERDTR(entry_.CLASIFICA.view()).empty()) {
        entry_.IND_CIA = DTR.IND_CIA;
        w.unhide(kDesdeButton);
        w.unhide(kHastaButton);
      }
    }
    w.display();
  }

 private:
  std::string name() const { return entry_.CLASIFICA.clip(); }

  const NamedLookup* named() const {
    for (const NamedLookup& l : kLookups)
      if (name() == l.name) return &l;
    return nullptr;
  }

  // The list of the lookup, under the request the user's rights allow; true when a row was chosen.
  bool choose(void (*list)()) {
    rt::GLOBALREQUEST = LookupRequest();
    rt::GLOBALRESPONSE = 0;
    list();
    return rt::GLOBALRESPONSE.get() == rt::RequestCompleted;
  }

  // A typed value: looked up by key, the list opened on it only when it is missing. False when
  // the list was left without a choice.
  bool CheckValue(rt::CString<21>& end) {
    if (const NamedLookup* l = named()) {
      rt::Variable* key = variable(l->field);
      if (!key) return true;
      key->set_text(end.view());
      if (fetch(l->file, l->key)) return true;
      if (!choose(l->list)) return false;
      end = key->text();
      return true;
    }
    if (name() == "Nomina") {
      NOM.TIPO_NOM = rt::sub(end.view(), 1, 2);
      NOM.CLASE_NOM = rt::sub(end.view(), 3, 2);
      if (fetch("NOM", "NOM:NOMLLAVE")) return true;
      if (!choose(telvin::NOM_SLCNOM)) return false;
      end = NOM.TIPO_NOM.clip() + NOM.CLASE_NOM.clip();
      return true;
    }
    if (is_code_table(name())) {
      CheckCodeTableValue(entry_, end);
      return LookupCancelled == 0;
    }
    return true;  // any other classification: the value stays as typed
  }

  // A "..." button: the list at once, without a starting key.
  void PickValue(rt::CString<21>& end) {
    if (const NamedLookup* l = named()) {
      vord55::find_file(l->file)->access().clear();
      if (choose(l->list))
        if (rt::Variable* key = variable(l->field)) end = key->text();
      return;
    }
    if (name() == "Nomina") {
      Access_NOM.clear();
      if (choose(telvin::NOM_SLCNOM)) end = NOM.TIPO_NOM.clip() + NOM.CLASE_NOM.clip();
      return;
    }
    if (is_code_table(name())) PickCodeTableValue(entry_, end);
  }

  // "Hasta" below "Desde" (a blank one too) takes the value of "Desde".
  void ApplyRange() {
    if (rt::compare_padded(entry_.HASTA.view(), entry_.DESDE.view()) < 0) entry_.HASTA = entry_.DESDE.view();
  }

  QCL& entry_;
  const QCL original_;
};

void ZELK_FRMQCL() {
  QCL entry = entry_for_form();
  rt::Bindings vars;
  std::vector<std::unique_ptr<rt::FieldVar>> fields;
  for (const rt::FieldDesc& f : QCL::layout().fields()) {
    fields.push_back(std::make_unique<rt::FieldVar>(f, &entry));
    vars.bind(f.name, fields.back().get());
  }
  RunDialog<FrmQclManager>(frmqcl_form(), vars, entry);
}

const ProcedureRegistration registration{"ZELK:FRMQCL", [](std::string_view) { ZELK_FRMQCL(); }};

}  // namespace
}  // namespace zelk
