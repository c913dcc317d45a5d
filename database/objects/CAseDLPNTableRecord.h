#pragma once
// The link-table record of the database connectivity application: an object
// with no data of its own, registered so that such records are read and kept
// as ordinary objects (their common data, reactors, extension dictionary and
// extended data) rather than as proxies.

#include "database/objectmodel/WzDbObject.h"

class CAseDLPNTableRecord : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(CAseDLPNTableRecord)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    static WzSmartPtr<CAseDLPNTableRecord> createObject();
    static WzRxObjectPtr pseudoConstructor();

protected:
    explicit CAseDLPNTableRecord(WzDbObjectImpl* pImpl) noexcept;
};
