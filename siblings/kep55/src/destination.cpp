// O_GETDEV: the output-destination dialog of a report. The choices are taken into the calling
// thread's output globals only when the user accepts; a cancel leaves them as they were.
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "dialog.h"
#include "kep55/kep55.h"
#include "kep55/rights.h"
#include "notice.h"
#include "rt/paths.h"
#include "rt/report/layout.h"
#include "rt/report/printer.h"
#include "rt/thread.h"

namespace kep55 {

namespace {

namespace fs = std::filesystem;

struct Colour {
  const char* name;
  LONG colorref;
};
constexpr Colour kColours[] = {
    {"Negro", 0x000000}, {"Azul", 0xFF0000}, {"Rojo", 0x0000FF}, {"Verde", 0x008000}, {"Gris", 0x808080}};

struct FontStyle {
  const char* name;
  LONG style;
};
constexpr FontStyle kStyles[] = {{"Normal", 400},
                                 {"Negrita", 700},
                                 {"Cursiva", 400 | rt::report::kStyleItalic},
                                 {"Negrita cursiva", 700 | rt::report::kStyleItalic}};

constexpr int kMinFontSize = 4, kMaxFontSize = 72;

// What the dialog shows and the user changes; copied into the globals on "Aceptar".
struct Choice {
  String<9> destino;
  CString<256> tmpfile;  // wider than KEP:TMPFILE, so that a longer name is refused, never cut
  SHORT ncopias = 1;
  CString<61> impresora;
  CString<31> genprint;
  BYTE slcfont = 0;
  CString<21> typeface;
  LONG fontsize = 0;
  CString<21> color;
  CString<21> estilo;
  BYTE landscape = 0;
  CString<256> logo;
};

// The base name proposed on this thread last, so that a name the user did not change follows the
// next report, while one the user typed stays.
rt::ThreadLocal<std::string> g_proposed;
// The printer chosen in the dialog, switched to once the user's right to the report is granted.
struct PendingPrinter {
  bool set = false;
  std::string procedure, device;
};
rt::ThreadLocal<PendingPrinter> g_pending_printer;

std::string document_key(std::string_view procedure) {
  std::string out;
  for (char c : rt::clip(procedure)) {
    bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    out += plain ? c : '_';
  }
  return out.empty() ? "informe" : out;
}

std::string default_base(std::string_view procedure) {
  fs::path dir = rt::output_dir();
  rt::ensure_private_dir(dir);
  return (dir / document_key(procedure)).string();
}

Choice current_choice() {
  Choice c;
  std::string destino = rt::clip(KEP_DESTINO.get().view());
  c.destino = destino.empty() ? "Pantalla" : destino;
  std::string base = rt::clip(KEP_TMPFILE.get().view());
  if (base.empty() || base == g_proposed.get()) {
    base = default_base(KEP_PROCESO.get().view());
    g_proposed.get() = base;
  }
  c.tmpfile = base;
  c.ncopias = KEP_NCOPIAS.get() > 0 ? KEP_NCOPIAS.get() : 1;
  // The device switched to; blank is the system's default printer (not asked of the printing
  // system here, which may take long to answer).
  c.impresora = rt::report::Printer::global().settings().device;
  c.genprint = KEP_GENPRINT.get().empty() ? CString<31>("PDF") : KEP_GENPRINT.get();
  c.slcfont = KEP_SLCFONT.get() ? 1 : 0;
  c.typeface = KEP_TYPEFACE.get().empty() ? std::string("Arial") : KEP_TYPEFACE.get().clip();
  c.fontsize = KEP_FONTSIZE.get() > 0 ? KEP_FONTSIZE.get() : 8;
  c.color = kColours[0].name;
  for (const Colour& k : kColours)
    if (k.colorref == KEP_FONTCOLOR.get()) c.color = k.name;
  c.estilo = kStyles[0].name;
  for (const FontStyle& s : kStyles)
    if (s.style == KEP_FONTSTYLE.get()) c.estilo = s.name;
  c.landscape = KEP_LANDSCAPE.get() ? 1 : 0;
  c.logo = KEP_LOGO.get();
  return c;
}

bool writes_files(std::string_view destino) {
  std::string d = rt::upper(rt::clip(destino));
  return d == "DISCO" || d == "ARCHIVO" || d == "METAFILE" || d == "EMAIL";
}

// Why the choice cannot be taken ("" when it can); the control to go back to in `control`.
std::string check_choice(Choice& c, std::string& control) {
  if (writes_files(c.destino.view())) {
    control = "?KEP:TMPFILE";
    std::string base = rt::clip(rt::trim_left(c.tmpfile.view()));
    if (base.empty()) return "Indique el nombre base de los archivos del informe.";
    // A name without a folder, or with one of its own below it, goes into the user's output
    // folder, with every other file of the run: not into wherever the program was started.
    fs::path given = rt::expand_home(base);
    if (!given.is_absolute()) rt::ensure_private_dir(rt::output_dir());
    fs::path full = (given.is_absolute() ? given : rt::output_dir() / given).lexically_normal();
    std::error_code ec;
    if (full.filename().empty()) return "El nombre base debe terminar en un nombre de archivo:|" + base;
    if (rt::char_count(full.string()) > String<60>::capacity)
      return "El nombre base no puede pasar de 60 caracteres:|" + full.string();
    fs::path dir = full.parent_path();
    if (!fs::is_directory(dir, ec)) return "No existe la carpeta|" + dir.string();
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return "No se puede escribir en la carpeta|" + dir.string();
    if (fs::is_directory(full, ec)) return "El nombre base es el de una carpeta:|" + full.string();
    c.tmpfile = full.string();
  }
  if (c.ncopias < 1) {
    control = "?KEP:NCOPIAS";
    return "El número de copias debe ser al menos 1.";
  }
  if (c.slcfont && (c.fontsize < kMinFontSize || c.fontsize > kMaxFontSize)) {
    control = "?KEP:FONTSIZE";
    return "El tamaño de la fuente debe estar entre 4 y 72.";
  }
  std::string logo = rt::clip(rt::trim_left(c.logo.view()));
  std::error_code ec;
  if (!logo.empty() && !fs::is_regular_file(rt::expand_home(logo), ec)) {
    control = "?KEP:LOGO";
    return "No existe el archivo del logo|" + logo;
  }
  return {};
}

void take_choice(const Choice& c) {
  KEP_DESTINO = c.destino;
  KEP_TMPFILE = rt::clip(rt::trim_left(c.tmpfile.view()));
  KEP_NCOPIAS = c.ncopias;
  KEP_GENPRINT = rt::clip(c.genprint.view());
  KEP_SLCFONT = c.slcfont ? 1 : 0;
  KEP_TYPEFACE = c.typeface.view();
  KEP_FONTSIZE = c.fontsize;
  for (const Colour& k : kColours)
    if (c.color == k.name) KEP_FONTCOLOR = k.colorref;
  for (const FontStyle& s : kStyles)
    if (c.estilo == s.name) KEP_FONTSTYLE = s.style;
  KEP_LANDSCAPE = c.landscape ? 1 : 0;
  KEP_LOGO = rt::clip(rt::trim_left(c.logo.view()));
  std::string printer = rt::clip(rt::trim_left(c.impresora.view()));
  if (printer != rt::report::Printer::global().settings().device)
    g_pending_printer.get() = {true, store_key(KEP_PROCESO.get().view()), printer};
}

class DestinationDialog : public detail::Dialog {
 public:
  DestinationDialog(rt::ui::Window& w, Choice& c) : Dialog(w), c_(c) {}

 protected:
  bool Accept() override {
    std::string control;
    std::string why = check_choice(c_, control);
    if (why.empty()) return true;
    window()->display();
    Tell(why, "Destino del Informe", window()->number(control));
    return false;
  }

 private:
  Choice& c_;
};

}  // namespace

void O_GETDEV() {
  Choice c = current_choice();
  if (web_host_mode()) {  // nobody to ask: the options the web host set stand
    take_choice(c);
    rt::GLOBALREQUEST = rt::RequestNone;
    return;
  }
  rt::Bindings vars;
  vars.bind_value("LOC:DESTINO", c.destino);
  vars.bind_value("LOC:TMPFILE", c.tmpfile);
  vars.bind_value("LOC:NCOPIAS", c.ncopias);
  vars.bind_value("LOC:IMPRESORA", c.impresora);
  vars.bind_value("LOC:GENPRINT", c.genprint);
  vars.bind_value("LOC:SLCFONT", c.slcfont);
  vars.bind_value("LOC:TYPEFACE", c.typeface);
  vars.bind_value("LOC:FONTSIZE", c.fontsize);
  vars.bind_value("LOC:COLOR", c.color);
  vars.bind_value("LOC:ESTILO", c.estilo);
  vars.bind_value("LOC:LANDSCAPE", c.landscape);
  vars.bind_value("LOC:LOGO", c.logo);
  auto made = rt::ui::Window::create("KEPDEST", "WINDOW", vars, {"O_GETDEV"});
  if (!made) {
    detail::notice("No se pudo abrir la ventana de destino del informe|" + made.error, "Destino del Informe",
                   rt::ui::Icon::Hand);
    rt::GLOBALREQUEST = rt::RequestCancelled;
    return;
  }
  DestinationDialog dialog(*made.window, c);
  if (dialog.Run() != rt::RequestCompleted) {
    rt::GLOBALREQUEST = rt::RequestCancelled;
    return;
  }
  take_choice(c);
  rt::GLOBALREQUEST = rt::RequestNone;
}

namespace detail {

void take_pending_printer(std::string_view procedure, bool granted) {
  PendingPrinter& p = g_pending_printer.get();
  if (!p.set) return;
  if (granted && p.procedure == store_key(procedure)) rt::report::Printer::global().set_device(p.device);
  p = {};
}

}  // namespace detail

}  // namespace kep55
