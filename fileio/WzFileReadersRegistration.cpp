// Hands the database the hooks of reading and recovering drawings when the
// program starts.

#include "fileio/WzDbReadFile.h"
#include "database/registry/WzDwgModule.h"

namespace
{
[[maybe_unused]] const bool g_readersRegistered =
    (wzDbRegisterReadFileHooks(&wzDbSetReadFileHooks), wzDbRegisterInputCloser(&wzDbCloseInput), true);
}
