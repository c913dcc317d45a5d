// Creation functions of core database classes: one block holding the
// interface object and its implementation record.

#include "database/entities/WzDbCoreClassesImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbClassTreeImpl.h"

#define WZ_DB_CORE_CREATOR(Row, Class, Impl) \
    WZ_DB_DEFINE_CREATOR(Row, (&wzCreateObjectWithImpl<Class, Impl>))

WZ_DB_CORE_CREATOR(AcDbDimStyleTable, WzDbDimStyleTable, WzDbDimStyleTableImpl)
WZ_DB_CORE_CREATOR(AcDbDimStyleTableRecord, WzDbDimStyleTableRecord, WzDbDimStyleTableRecordImpl)
