// Every window and dialog of the product's layouts, open at once in the browser through the web
// Display, for the geometry test (geometry.test.mjs). Each window is opened as its procedure
// opens it, from its layout, with its variables bound: texts shown through a picture get a text
// as wide as the picture, lists a page of rows (what a browse holds) as wide as their columns. Its procedure name is
// "<module>/<structure>". Prints the address and the names shown, then waits for stdin to close.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "rt/picture.h"
#include "rt/registry.h"
#include "rt/text.h"
#include "rt/ui/display.h"
#include "rt/ui/layout.h"
#include "rt/ui/window.h"
#include "web_display.h"
#include "web_server.h"

namespace {

// A text of `width` characters that reads like the payroll's own.
std::string sample_text(int width) {
  static const std::string words = "Acumulados de nómina por concepto y periodo del personal administrativo ";
  std::string out;
  while (static_cast<int>(rt::char_count(out)) < width) out += words;
  return rt::cut(out, static_cast<std::size_t>(width));
}

// What a column or a text with this picture shows at its widest.
std::string sample(const std::string& picture) {
  if (picture.empty()) return {};
  rt::Picture p = rt::Picture::parse(picture);
  switch (p.kind()) {
    case rt::Picture::Kind::Text:
      return sample_text(p.width());
    case rt::Picture::Kind::Date:
      return p.width() >= 10 ? "31/12/2024" : "31/12/24";
    default:
      return std::string(static_cast<std::size_t>(std::max(p.width(), 1)), '8');
  }
}

struct Shown {
  std::vector<std::unique_ptr<rt::CString<1024>>> locals;
  std::unique_ptr<rt::ui::Window> window;
};

}  // namespace

int main() {
  std::string web = ZELK_SOURCE_WEB_DIR;
  if (const char* dir = std::getenv("ZELK_WEB_DIR"); dir && *dir) web = dir;
  auto display = std::make_shared<host::web::WebDisplay>();
  host::web::WebServer server(*display, web);
  std::string error;
  if (!server.start(error)) {
    std::cerr << "gallery: " << error << "\n";
    return 1;
  }
  rt::ui::install_display(display);

  std::vector<Shown> shown;
  nlohmann::json names = nlohmann::json::array();
  int failures = 0;
  for (const std::string& module : rt::ui::registered_layouts()) {
    auto layout = rt::ui::find_layout(module);
    for (auto& [structure, def] : layout->windows) {
      Shown s;
      rt::Bindings vars;
      for (const std::string& name : layout->locals) {
        s.locals.push_back(std::make_unique<rt::CString<1024>>());
        vars.bind_value(name, *s.locals.back());
      }
      const std::string name = module + "/" + structure;
      auto made = rt::ui::Window::create(def, vars, {.procedure = name});
      if (!made) {
        std::cerr << "gallery: " << name << ": " << made.error << "\n";
        ++failures;
        continue;
      }
      rt::ui::Window& w = *made.window;
      for (const rt::ui::ControlDef& c : def.controls) {
        if (c.kind == rt::ui::ControlKind::String && !c.use.empty() && w.variable(c.number))
          w.variable(c.number)->set_text(sample(c.picture));
        if (c.kind == rt::ui::ControlKind::List) {
          std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(c.rows > 0 ? c.rows : 10));
          for (auto& row : rows)
            for (const rt::ui::ListColumn& col : c.columns)
              row.push_back(col.picture.empty() ? sample_text(std::max(col.width / 4 - 2, 4)) : sample(col.picture));
          w.set_rows(c.number, std::move(rows));
        }
      }
      w.open();
      names.push_back(name);
      s.window = std::move(made.window);
      shown.push_back(std::move(s));
    }
  }
  std::cout << "Galería: " << server.url() << "\n" << "Ventanas: " << names.dump() << std::endl;

  char c;
  while (::read(STDIN_FILENO, &c, 1) > 0) {
  }
  for (auto& s : shown) s.window->close();
  server.stop();
  rt::ui::install_display(nullptr);
  return failures ? 1 : 0;
}
