/*
 * Maps queue error codes to Spanish messages, with an empty text when there is no error.
 */
#include "rt/queue.h"

namespace rt {

std::string_view queue_error_text(QueueError e) {
  switch (e) {
    case QueueError::None:
      return "";
    case QueueError::NotFound:
      return "Entrada no encontrada";
    case QueueError::NoCurrent:
      return "No hay entrada actual";
  }
  return "";
}

}  // namespace rt
