// Hands the database the hooks of reading and recovering drawings, the
// header variables' writer and the DXF records that stand for several
// classes, when the program starts.

#include "fileio/WzDbReadFile.h"
#include "database/filing/dxf/WzDbDxfDispatch.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"

namespace
{
[[maybe_unused]] const bool g_readersRegistered =
    (wzDbRegisterReadFileHooks(&wzDbSetReadFileHooks), wzDbRegisterInputCloser(&wzDbCloseInput),
     WzDbDatabase::setHeaderVariablesWriter(
         [](const WzDbDatabase* pDb, WzDbDwgFiler* pFiler) { pDb->writeDwgHeaderVariables(pFiler); }),
     wzDbRegisterDxfDispatchers(), true);
}
