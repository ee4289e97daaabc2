#include "pasko/pasko.h"

RT_LIBRARY_ENTRY(pasko, PASKO)
