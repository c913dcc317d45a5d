// The shared empty array buffer and the array error path.

#include "runtime/objects/WzArray.h"

#include "runtime/errors/WzError.h"

// Count far above 1, so an array on it always counts as shared and its first
// modification gives it a private buffer (inheriting the -200 growth).
constinit WzArrayBuffer WzArrayBuffer::g_empty_array_buffer{{10000}, -200, 0, 0};

void wzThrowArrayError(WzResult code)
{
    if (code == eInvalidIndex) throw WzError_InvalidIndex();
    throw WzError(code);
}
