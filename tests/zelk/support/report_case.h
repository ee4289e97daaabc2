// A report case file: the fixture rows, the parameter globals, the destination and what the run
// must give (LineFile lines, printed rows, page list, export rows, boxes). One generic driver
// runs every file of cases/.
//
//   # comment
//   include: history.rows       (the lines of a fixture file beside the case, shared by cases)
//   procedure: WEL:ACU610R
//   destino: Archivo            (Vista previa, MetaFile, Email, Disco; "cancel" cancels the dialog)
//   right: no                   (the user has no right to the report)
//   export: ASCII               (choose "Exportacion" in the preview and export in that format)
//   visible: 1 E001 E005        (the user sees only the rows whose slot 1 lies in that range)
//   top: 1100                   (the printed rows start there; 1625 unless told)
//   answer: Ignore no encontrado  (every box whose text holds "no encontrado" gets that button)
//   set GLO:DESDE = 0001
//   table ACU: EMPLEADO | CONCEPTO | VALOR
//     E1 | 0001 | 100
//   queue GLO:QCL: CNS | CLASIFICA | CAMPO   (entries of a shared queue, in this order)
//     1 | Area | ACU.AREA
//   expect linefile:            (also printed, pagelist, export, messages, clipboard, pages,
//     2024,01,...               response, files; $OUT stands for the output folder)
//   expect pdf:                 ("Disco": the preview prints; each line's words, in order, on
//     Total General  11567338068   one line of the PDF's text)
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zelktest {

struct CaseTable {
  std::string name;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

struct ReportCase {
  std::string file;
  std::string procedure;
  std::string destino = "Vista previa";
  bool right = true;
  std::string export_format;
  struct Visible {
    int slot = 0;
    std::string from, to;
  };
  std::vector<Visible> visible;
  struct Answer {
    unsigned button = 0;  // rt::ui::ButtonOk ...
    std::string contains;
  };
  std::vector<Answer> answers;
  int printed_top = 1625;
  std::vector<std::pair<std::string, std::string>> globals;
  std::vector<CaseTable> tables;
  std::vector<CaseTable> queues;
  std::map<std::string, std::vector<std::string>> expect;  // block name -> lines
};

// Throws std::runtime_error with the line number on a malformed file.
ReportCase parse_case(const std::string& path);
std::vector<std::string> case_files(const std::string& folder);

// The texts of a page file below `top` (thousandths of an inch), one line per baseline, left to
// right, separated by two blanks.
std::vector<std::string> page_lines(const std::string& page_file, int top);

}  // namespace zelktest
