#include "birnal/birnal.h"

RT_LIBRARY_ENTRY(birnal, BIRNAL)
