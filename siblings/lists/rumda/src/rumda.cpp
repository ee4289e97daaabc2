#include "rumda/rumda.h"

RT_LIBRARY_ENTRY(rumda, RUMDA)
