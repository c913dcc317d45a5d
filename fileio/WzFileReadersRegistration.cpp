// Hands the database the hooks of reading and recovering drawings, and the
// DXF records that stand for several classes, when the program starts.

#include "fileio/WzDbReadFile.h"
#include "database/filing/dxf/WzDbDxfDispatch.h"
#include "database/registry/WzDwgModule.h"

namespace
{
[[maybe_unused]] const bool g_readersRegistered =
    (wzDbRegisterReadFileHooks(&wzDbSetReadFileHooks), wzDbRegisterInputCloser(&wzDbCloseInput),
     wzDbRegisterDxfDispatchers(), true);
}
