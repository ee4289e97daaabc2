#include "quento/quento.h"

RT_LIBRARY_ENTRY(quento, QUENTO)
