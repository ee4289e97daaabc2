// O_GETDEV, the output-destination dialog, answered by name through the headless Display.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "kep55/kep55.h"
#include "kep55/rights.h"
#include "rt/paths.h"
#include "rt/report/printer.h"
#include "rt/thread.h"
#include "support/store_fixture.h"

namespace kep55 {
namespace {

using kep55_test::StoreTest;
using rt::ui::Script;
namespace fs = std::filesystem;

// Drives O_GETDEV with scripted answers and checks the output globals, the request code and the
// printer it leaves behind. Each dialog test builds a script, installs it and then calls O_GETDEV,
// which uses up one scripted window per call. The options live in globals that last from one call
// to the next, so SetUp puts them back to known values before each test. The global printer is
// reset both before and after.
class GetDevTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    output = dir->file("salida");
    rt::set_user_paths({dir->file("conf"), dir->file("datos"), output});
    KEP_PROCESO = "wel:acu610r";
    KEP_DESTINO = "";
    KEP_TMPFILE = "";
    KEP_NCOPIAS = 1;
    KEP_GENPRINT = "";
    KEP_SLCFONT = 0;
    KEP_TYPEFACE = "";
    KEP_FONTSIZE = 0;
    KEP_FONTCOLOR = 0;
    KEP_FONTSTYLE = 0;
    KEP_LANDSCAPE = 0;
    KEP_LOGO = "";
    rt::report::Printer::global().reset();
  }
  void TearDown() override {
    rt::report::Printer::global().reset();
    StoreTest::TearDown();
  }
  std::string output;
};

TEST_F(GetDevTest, AcceptingTheDefaultsPreviewsIntoTheUsersOutputFolder) {
  Script s;
  s.window("Destino del Informe").press("?Aceptar");
  install(s);
  rt::GLOBALREQUEST = rt::RequestChange;  // what the report was called with
  O_GETDEV();
  // The request was nonzero before the call, so 0 shows that accepting clears it.
  EXPECT_EQ(rt::GLOBALREQUEST.get(), 0);
  EXPECT_EQ(KEP_DESTINO.get(), "Pantalla");
  // The default base name comes from KEP_PROCESO with the colon turned into an underscore:
  // "wel:acu610r" gives "wel_acu610r". clip() drops the padding of the fixed-length field.
  EXPECT_EQ(KEP_TMPFILE.get().clip(), output + "/wel_acu610r");
  EXPECT_EQ(KEP_NCOPIAS.get(), 1);
  EXPECT_EQ(KEP_GENPRINT.get(), "PDF");
  EXPECT_EQ(KEP_SLCFONT.get(), 0);
  EXPECT_EQ(KEP_TYPEFACE.get(), "Arial");
  EXPECT_EQ(KEP_FONTSIZE.get(), 8);
  struct stat st {};
  ASSERT_EQ(stat(output.c_str(), &st), 0);
  // The mask drops the file type bits; what remains must give access to the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(headless->windows().size(), 1u);
  EXPECT_EQ(headless->windows()[0].procedure, "O_GETDEV");
  EXPECT_TRUE(headless->errors().empty());
}

TEST_F(GetDevTest, EveryChoiceReachesItsOutputGlobal) {
  // The logo has to exist before the dialog runs, since a missing one is refused. The base name
  // needs only its folder.
  const std::string logo = dir->file("logo.jpg"), base = dir->file("informe");
  kep55_test::write_file(logo, "jpeg");
  Script s;
  s.window("Destino del Informe")
      .choose("?KEP:DESTINO", "Archivo")
      .type("?KEP:TMPFILE", base)
      .type("?KEP:NCOPIAS", "3")
      .type("?KEP:GENPRINT", "Generica")
      .check("?KEP:SLCFONT", true)
      .choose("?KEP:TYPEFACE", "Courier New")
      .type("?KEP:FONTSIZE", "10")
      .choose("?KEP:FONTCOLOR", "Azul")
      .choose("?KEP:FONTSTYLE", "Negrita cursiva")
      .check("?KEP:LANDSCAPE", true)
      .type("?KEP:LOGO", logo)
      .press("?Aceptar");
  install(s);
  O_GETDEV();
  EXPECT_TRUE(headless->errors().empty()) << headless->errors().front();
  EXPECT_EQ(rt::GLOBALREQUEST.get(), 0);
  // str() keeps the padding: "Archivo" has 7 letters, so two blanks fill the field of 9.
  EXPECT_EQ(KEP_DESTINO.get().str(), "Archivo  ");
  EXPECT_EQ(KEP_TMPFILE.get().clip(), base);
  EXPECT_EQ(KEP_NCOPIAS.get(), 3);
  EXPECT_EQ(KEP_GENPRINT.get(), "Generica");
  EXPECT_EQ(KEP_SLCFONT.get(), 1);
  EXPECT_EQ(KEP_TYPEFACE.get(), "Courier New");
  EXPECT_EQ(KEP_FONTSIZE.get(), 10);
  // Blue is in the high byte and red in the low one, so blue is 0xFF0000 and not 0x0000FF.
  EXPECT_EQ(KEP_FONTCOLOR.get(), 0xFF0000);
  // Weight and italic share one number. 700 is 0x2BC and does not overlap 0x1000, so the value is
  // 0x12BC, or 4796.
  EXPECT_EQ(KEP_FONTSTYLE.get(), 700 | 0x1000);
  EXPECT_EQ(KEP_LANDSCAPE.get(), 1);
  EXPECT_EQ(KEP_LOGO.get(), logo);

  // The next dialog on this thread shows what this one chose.
  Script again;
  again.window("Destino del Informe").press("?Aceptar");
  install(again);
  O_GETDEV();
  auto view = headless->last_view("O_GETDEV");
  ASSERT_TRUE(view);
  // The global holds only the number, so the dialog has to map 0xFF0000 back to the name in its
  // list.
  EXPECT_EQ(view->find("?KEP:FONTCOLOR")->value, "Azul");
  EXPECT_EQ(view->find("?KEP:FONTSTYLE")->value, "Negrita cursiva");
  EXPECT_EQ(KEP_TMPFILE.get().clip(), base);
}

TEST_F(GetDevTest, ABaseNameWithoutItsFolderGoesIntoTheUsersOutputFolder) {
  for (const char* typed : {"nomina", "marzo/nomina"}) {
    SCOPED_TRACE(typed);
    // Each round starts without the output folder. "nomina" must be accepted all the same, while
    // "marzo/nomina" gets its subfolder made first, because a base name in a missing folder is
    // refused.
    std::filesystem::remove_all(output);
    if (std::string(typed).find('/') != std::string::npos) std::filesystem::create_directories(output + "/marzo");
    Script s;
    s.window("Destino del Informe").choose("?KEP:DESTINO", "Archivo").type("?KEP:TMPFILE", typed).press("?Aceptar");
    install(s);
    O_GETDEV();
    EXPECT_TRUE(headless->errors().empty()) << headless->errors().front();
    EXPECT_EQ(rt::GLOBALREQUEST.get(), 0);
    EXPECT_EQ(KEP_TMPFILE.get().clip(), output + "/" + typed);
  }
}

TEST_F(GetDevTest, CancelOrCloseLeavesRequestTwoAndTheOptionsAsTheyWere) {
  KEP_DESTINO = "Email";
  KEP_NCOPIAS = 2;
  for (int how = 0; how < 3; ++how) {
    Script s;
    // Both values differ from the globals set above, so a dialog that wrote its choices before
    // being accepted would show up in every round. As nothing may change, the three rounds need no
    // reset between them.
    auto& scene = s.window("Destino del Informe").choose("?KEP:DESTINO", "Disco").type("?KEP:NCOPIAS", "5");
    if (how == 0) scene.press("?Cancelar");
    if (how == 1) scene.close();
    install(s);  // how == 2: the scene ends and the window is closed
    O_GETDEV();
    EXPECT_EQ(rt::GLOBALREQUEST.get(), rt::RequestCancelled) << how;
    EXPECT_EQ(KEP_DESTINO.get(), "Email") << how;
    EXPECT_EQ(KEP_NCOPIAS.get(), 2) << how;
  }
}

TEST_F(GetDevTest, AChoiceThatCannotServeIsRefusedWithItsReason) {
  const std::string logo = dir->file("logo.jpg");
  kep55_test::write_file(logo, "jpeg");
  const std::string file = dir->file("archivo.txt");
  kep55_test::write_file(file, "x");
  // One bad value per row: the destination is chosen, the control filled in, and the message that
  // follows must contain the reason.
  struct Case {
    const char* destino;
    const char* control;
    std::string value;
    const char* reason;
  } cases[] = {
      {"Archivo", "?KEP:TMPFILE", "", "Indique el nombre base"},
      {"MetaFile", "?KEP:TMPFILE", dir->file(std::string(70, 'x')), "no puede pasar de 60 caracteres"},
      {"Email", "?KEP:TMPFILE", dir->file("no/existe/informe"), "No existe la carpeta"},
      {"Disco", "?KEP:TMPFILE", file + "/informe", "No existe la carpeta"},
      {"Archivo", "?KEP:TMPFILE", dir->path(), "es el de una carpeta"},
      {"Vista previa", "?KEP:NCOPIAS", "0", "al menos 1"},
      {"Vista previa", "?KEP:LOGO", dir->file("no-hay.jpg"), "No existe el archivo del logo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " = " + c.value);
    Script s;
    s.window("Destino del Informe")
        .choose("?KEP:DESTINO", c.destino)
        .type(c.control, c.value)
        .press("?Aceptar")
        .answer(rt::ui::ButtonOk, c.reason)
        .press("?Cancelar");
    install(s);
    O_GETDEV();
    EXPECT_EQ(rt::GLOBALREQUEST.get(), rt::RequestCancelled);
    EXPECT_TRUE(headless->unused_steps().empty()) << headless->unused_steps().front();
    EXPECT_TRUE(headless->errors().empty()) << headless->errors().front();
    EXPECT_EQ(KEP_DESTINO.get(), "");
  }
  // The size of a font that is to be changed.
  Script s;
  // The same window is corrected after the refusal: 99 lies outside 4 to 72, 12 lies inside, and
  // the second press accepts it.
  s.window("Destino del Informe")
      .check("?KEP:SLCFONT", true)
      .type("?KEP:FONTSIZE", "99")
      .press("?Aceptar")
      .answer(rt::ui::ButtonOk, "entre 4 y 72")
      .type("?KEP:FONTSIZE", "12")
      .press("?Aceptar");
  install(s);
  O_GETDEV();
  EXPECT_TRUE(headless->unused_steps().empty()) << headless->unused_steps().front();
  EXPECT_EQ(rt::GLOBALREQUEST.get(), 0);
  EXPECT_EQ(KEP_FONTSIZE.get(), 12);
}

TEST_F(GetDevTest, AnUnchangedBaseNameFollowsTheReportATypedOneStays) {
  Script s;
  s.window("Destino del Informe").press("?Aceptar");
  s.window("Destino del Informe").press("?Aceptar");
  s.window("Destino del Informe").type("?KEP:TMPFILE", dir->file("mio")).press("?Aceptar");
  s.window("Destino del Informe").press("?Aceptar");
  install(s);
  // Four calls for four windows. The first leaves the default name for acu610r, the second must
  // replace it because nobody typed it, the third types "mio", and the fourth must keep that
  // although the procedure has changed again.
  O_GETDEV();
  KEP_PROCESO = "Wel:acu620R";
  O_GETDEV();
  // Only the colon is replaced; upper and lower case stay as in KEP_PROCESO.
  EXPECT_EQ(KEP_TMPFILE.get().clip(), output + "/Wel_acu620R");
  O_GETDEV();
  KEP_PROCESO = "wel:acu610r";
  O_GETDEV();
  EXPECT_EQ(KEP_TMPFILE.get().clip(), dir->file("mio"));
}

TEST_F(GetDevTest, ThePrinterSwitchesOnlyWhenTheRightIsGranted) {
  auto& c = conn();
  ASSERT_TRUE(put_user(c, "ana", "Ana", "NOMINA").ok());
  // Only "ana" gets rights on this procedure, so the same typed printer can be tried with and
  // without them.
  ASSERT_TRUE(put_rights(c, "ana", "ZELK", "wel:acu610r", Rights{true, 0, 0, 0, 1}).ok());
  const std::string before = rt::report::Printer::global().settings().device;
  Script s;
  s.window("Destino del Informe").type("?Impresora", "Oficina_2").press("?Aceptar");
  s.window("Destino del Informe").type("?Impresora", "Oficina_2").press("?Aceptar");
  install(s);

  KEP_USUARIO = "luis";  // no right at all
  O_GETDEV();
  EXPECT_EQ(O_VERIFI(KEP_USUARIO.get().view(), "ZELK", "wel:acu610r"), 0);
  EXPECT_EQ(rt::report::Printer::global().settings().device, before);
  KEP_USUARIO = "ana";
  // The refused check must drop the typed printer. If it were still pending, this granted check
  // for "ana" would switch the device to "Oficina_2".
  EXPECT_EQ(O_VERIFI("ana", "ZELK", "wel:acu610r"), 1);  // the choice was forgotten
  EXPECT_EQ(rt::report::Printer::global().settings().device, before);

  O_GETDEV();
  EXPECT_EQ(O_VERIFI("ana", "ZELK", "wel:acu610r"), 1);
  EXPECT_EQ(rt::report::Printer::global().settings().device, "Oficina_2");
}

TEST_F(GetDevTest, TheWebHostGetsNoWindowAndKeepsItsOptions) {
  KEP_PROCESO_WEB = "QUIB.EXE";
  KEP_DESTINO = "Archivo";
  KEP_TMPFILE = dir->file("web");
  O_GETDEV();
  // Cleared at once because this class's SetUp does not reset it, and while it is set O_GETDEV
  // opens no window.
  KEP_PROCESO_WEB = "";
  EXPECT_TRUE(headless->windows().empty());
  EXPECT_EQ(rt::GLOBALREQUEST.get(), 0);
  EXPECT_EQ(KEP_DESTINO.get(), "Archivo");
  EXPECT_EQ(KEP_TMPFILE.get().clip(), dir->file("web"));
}

}  // namespace
}  // namespace kep55
