#include "foska/foska.h"

RT_LIBRARY_ENTRY(foska, FOSKA)
