#pragma once
// The implementation record of the group.

#include <cstdint>

#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/text/WzString.h"

class WzDbGroupImpl : public WzDbObjectImpl
{
public:
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;

    WzString m_description;
    // The members in group order; null entries are kept until written to a file.
    WzDbObjectIdArray m_entityIds;
    std::int16_t m_flags = 0;
    bool m_selectable = true;
};
