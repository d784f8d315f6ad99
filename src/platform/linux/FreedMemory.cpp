#include "platform/FreedMemory.h"

#include <malloc.h>

void ReturnFreedMemory()
{
    // glibc keeps freed heap pages unless told; blocks above its adaptive threshold are unmapped on free anyway.
    malloc_trim(0);
}
