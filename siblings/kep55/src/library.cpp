/*
 * Ties the name kep55 to KEP55 through the runtime's entry macro.
 */
#include "kep55/kep55.h"

RT_LIBRARY_ENTRY(kep55, KEP55)
