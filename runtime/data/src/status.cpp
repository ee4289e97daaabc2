/*
 * Gives the data layer's error codes their Spanish texts and joins a status's own text with the
 * one from the driver.
 */
#include "rt/data/status.h"

namespace rt::data {

std::string error_text_for(int code) {
  switch (code) {
    case kNoError:
      return {};
    case kFileNotFound:
      return "Archivo no encontrado";
    case kAccessDenied:
      return "Acceso denegado";
    case kEndOfFile:
      return "Registro no disponible";
    case kRecordNotFound:
      return "Registro no encontrado";
    case kFileNotOpen:
      return "Archivo no abierto";
    case kInvalidStructure:
      return "Estructura de archivo no válida";
    case kFileSystemError:
      return "Error del sistema de archivos";
    case kInvalidFilter:
      return "Filtro no válido";
    case kInvalidStatement:
      return "Sentencia SQL no válida";
    // A code with no text of its own still shows its number: 1234 gives "Error 1234".
    default:
      return "Error " + std::to_string(code);
  }
}

std::string Status::message() const {
  // The separating space goes in only when both texts are present, so neither case starts or ends
  // with a stray blank.
  if (driver_text.empty()) return text;
  if (text.empty()) return driver_text;
  return text + " " + driver_text;
}

}  // namespace rt::data
