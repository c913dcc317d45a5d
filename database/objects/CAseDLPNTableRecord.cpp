// The link-table record: the object base's data only.

#include "database/objects/CAseDLPNTableRecord.h"

#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTreeImpl.h"

WZ_DB_DEFINE_MEMBERS(CAseDLPNTableRecord, WzDbObject, CAseDLPNTableRecord)
WZ_DB_DEFINE_CREATOR(CAseDLPNTableRecord, &CAseDLPNTableRecord::pseudoConstructor)

CAseDLPNTableRecord::CAseDLPNTableRecord(WzDbObjectImpl* pImpl) noexcept : WzDbObject(pImpl) {}
WzSmartPtr<CAseDLPNTableRecord> CAseDLPNTableRecord::createObject()
{
    // A plain WzDbObjectImpl is enough here; a field added to the record would need an
    // implementation class to hold it.
    return wzCreateObjectWithImpl<CAseDLPNTableRecord, WzDbObjectImpl>();
}
// The registered creator answers the general object pointer, so the typed result is wrapped again.
WzRxObjectPtr CAseDLPNTableRecord::pseudoConstructor() { return WzRxObjectPtr(createObject()); }
