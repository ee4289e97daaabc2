#include "telvin/telvin.h"

RT_LIBRARY_ENTRY(telvin, TELVIN)
