#pragma once
// Implementation records of the plain object classes of WzDbObjectClasses.h.

#include <map>

#include "database/objectmodel/WzDbObjectImpl.h"

class WzDbGroupImpl : public WzDbObjectImpl
{
public:
    WzDbObjectIdArray m_entityIds;
};

class WzDbLongTransactionImpl : public WzDbObjectImpl
{
public:
    // Ids of the edited objects and of their working copies.
    std::map<WzDbObjectId, WzDbObjectId> m_idMap;
    WzDbObjectIdArray m_workSet;
};
