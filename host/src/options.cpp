/*
 * Turns the command line into Options, or into the text of the first error met. parse_options
 * walks the arguments once, storing options as they come and collecting the rest, so options may
 * stand before or after the command. Only then are the collected words read as command and name.
 * Destinations and export formats are stored in one fixed spelling, which the batch script relies
 * on. Nothing is printed or opened here; the caller must look at the error first.
 */
#include "options.h"

#include <charconv>

#include "kep55/export.h"
#include "rt/text.h"
#include "vord55/demo.h"

namespace host {

namespace {
// The spelling matters beyond the comparison: the chosen entry becomes part of the radio's name in
// the batch script.
constexpr const char* kDestinations[] = {"Pantalla", "Impresora", "Disco", "Archivo", "MetaFile", "Email"};

// The whole text must be a number within lo and hi, both included. "12x" fails because the parse
// stops at the x; an empty text, a leading blank or plus sign and an overflow fail too. `out`
// changes only on success.
bool parse_int(const std::string& s, long lo, long hi, long& out) {
  long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}
}  // namespace

std::optional<std::string> destination_name(const std::string& text) {
  // Blanks around the text do not count, and the table's spelling is returned instead of the
  // caller's: " disco" gives "Disco".
  for (const char* d : kDestinations)
    if (rt::equal_nocase(rt::clip(rt::trim_left(text)), d)) return std::string(d);
  return std::nullopt;
}

// The default of --timeout and the lists of destinations and formats are written out by hand, so
// they must be changed along with Options and the tables they describe.
std::string usage() {
  return "Uso:\n"
         "  zelk                         el menú de informes \"Módulo de Informes\"\n"
         "  zelk run NOMBRE [opciones]   un procedimiento, sin ventanas\n"
         "  zelk open NOMBRE             una ventana, lista o formulario exportado en el navegador\n"
         "  zelk list                    los procedimientos del módulo\n"
         "  zelk demo-db [DESTINO] [--scale N]  escribe la base de datos de demostración en un\n"
         "                               archivo SQLite o una conexión PostgreSQL (sin DESTINO:\n"
         "                               --db, o la base de datos de la configuración)\n"
         "Opciones de run:\n"
         "  --set NOMBRE=VALOR   asigna una variable global (por ejemplo --set GLO:ANO_D=2024)\n"
         "  --dest DESTINO       Pantalla, Impresora, Disco, Archivo, MetaFile o Email\n"
         "  --tmpfile BASE       nombre base de los archivos que escribe el informe\n"
         "  --export FORMATO     exporta las filas desde la vista previa (HTML, EXCEL, WORD, ASCII, XML)\n"
         "  --print              la vista previa responde \"imprimir\" (Disco imprime siempre)\n"
         "  --arg TEXTO          el argumento de ZELK:WINCLA o ZEL:WINO_SALPRO91\n"
         "  --script ARCHIVO     guion de las ventanas (JSON)\n"
         "  --timeout SEGUNDOS   tiempo máximo de la ejecución (600)\n"
         "  -v                   muestra todo lo que pasa en las ventanas\n"
         "  --sql-log ARCHIVO    guarda cada sentencia SQL del procedimiento, una por línea\n"
         "Opciones comunes:\n"
         "  --db BASE            archivo SQLite o conexión PostgreSQL\n"
         "  --user USUARIO       el usuario cuyos derechos se aplican\n"
         "  --config ARCHIVO     el archivo de configuración en lugar de zelk.conf\n"
         "  --library ARCHIVO    la biblioteca libzelk.so que se carga\n";
}

Parsed parse_options(const std::vector<std::string>& args) {
  Parsed out;
  Options& o = out.options;
  std::vector<std::string> positional;
  // Returns a copy of `out`, with the options read so far still in it beside the error.
  auto fail = [&](std::string why) {
    out.error = std::move(why);
    return out;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves the loop past it, whatever it looks like: "--arg -v"
    // stores "-v" and does not turn on verbose. As the last argument it returns false and leaves
    // `into` alone.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    std::string v;
    // Ends the parse at once, so nothing after it is examined; an error earlier on the line has
    // already been returned.
    if (a == "-h" || a == "--help") {
      o.command = "help";
      return out;
    } else if (a == "-v" || a == "--verbose") {
      o.verbose = true;
    } else if (a == "--print") {
      o.print = true;
    } else if (a == "--set") {
      if (!value(v)) return fail("--set necesita NOMBRE=VALOR");
      // Splits at the first "=", so "A=b=c" sets A to "b=c". The name is trimmed but the value is
      // kept as it is, and may be empty; "=5" is refused for want of a name.
      auto eq = v.find('=');
      std::string name = eq == std::string::npos ? std::string() : rt::clip(rt::trim_left(v.substr(0, eq)));
      if (name.empty()) return fail("--set necesita NOMBRE=VALOR, no \"" + v + "\"");
      // Repeats are kept in order, so when a name is given twice the later value is the one that
      // stays.
      o.sets.emplace_back(name, v.substr(eq + 1));
    } else if (a == "--dest") {
      if (!value(v)) return fail("--dest necesita un destino");
      auto d = destination_name(v);
      if (!d)
        return fail("destino desconocido \"" + v +
                    "\": Pantalla, Impresora, Disco, Archivo, MetaFile o Email");
      o.dest = *d;
    } else if (a == "--export") {
      if (!value(v)) return fail("--export necesita un formato");
      // Goes from text to format and back to text, so that what is stored is the library's own
      // name for it.
      auto f = kep55::export_format_from_name(v);
      if (!f) return fail("formato de exportación desconocido \"" + v + "\": HTML, EXCEL, WORD, ASCII o XML");
      o.export_format = std::string(kep55::export_format_name(*f));
    } else if (a == "--scale") {
      long n = 0;
      // Read into a long first because the option is an int; the upper bound is checked before the
      // narrowing.
      if (!value(v) || !parse_int(v, 1, vord55::kMaxDemoScale, n))
        return fail("--scale necesita un número de 1 a " + std::to_string(vord55::kMaxDemoScale));
      o.scale = static_cast<int>(n);
    } else if (a == "--timeout") {
      // 86400 seconds are one day. Parsed straight into the option, which keeps its default when
      // the text is refused.
      if (!value(v) || !parse_int(v, 1, 86400, o.timeout_s))
        return fail("--timeout necesita segundos (1 a 86400)");
    } else if (a == "--tmpfile" || a == "--arg" || a == "--script" || a == "--db" || a == "--user" ||
               a == "--config" || a == "--library" || a == "--sql-log") {
      // The last arm stands for --library. An option added to the condition above needs its own
      // arm here, or its value would land in the library path.
      std::string* into = a == "--tmpfile"  ? &o.tmpfile
                          : a == "--arg"    ? &o.argument
                          : a == "--script" ? &o.script
                          : a == "--db"     ? &o.db
                          : a == "--user"   ? &o.user
                          : a == "--config" ? &o.config
                          : a == "--sql-log" ? &o.sql_log
                                            : &o.library;
      if (!value(*into)) return fail(a + " necesita un valor");
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" is too short for this test and counts as an ordinary word; "--" is refused
      // here.
      return fail("opción desconocida " + a);
    } else {
      positional.push_back(a);
    }
  }
  // Also reached with options alone: "zelk --db x" runs the menu on that database.
  if (positional.empty()) {
    o.command = "run";
    o.name = "WELK:MNU";
    return out;
  }
  o.command = positional[0];
  if (o.command == "run" || o.command == "open") {
    // Exactly one name: "run" alone and "run A B" are both refused.
    if (positional.size() != 2) return fail(o.command + " necesita el nombre de un procedimiento");
    o.name = positional[1];
  } else if (o.command == "demo-db") {
    // Without a target: --db, else the settings' database.
    if (positional.size() > 2) return fail("demo-db lleva un solo destino");
    // With no target the name stays empty, which leaves the choice to the code that finds the
    // database.
    if (positional.size() == 2) o.name = positional[1];
  } else if (o.command == "list") {
    if (positional.size() != 1) return fail("list no lleva argumentos");
  } else {
    return fail("orden desconocida \"" + o.command + "\"");
  }
  return out;
}

}  // namespace host
