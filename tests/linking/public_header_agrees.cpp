// The plain C header and the library's own declarations describe the same 360 functions: any
// difference in a parameter list or a result type makes this file fail to compile.
#include <escrivania/escrivania.h>

#include "escrivania.h"

static_assert(ESC_TEXT_BUFFER_SIZE(3) == 16);
