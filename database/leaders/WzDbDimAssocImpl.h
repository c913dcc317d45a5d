/*
 * Holds a dimension association's dimension id, flags and four point references, where a null
 * pointer marks an unassociated point.
 */
#pragma once
// The dimension association's record.

#include <cstdint>
#include <memory>

#include "database/leaders/WzDbDimAssoc.h"
#include "database/objectmodel/WzDbObjectImpl.h"

class WzDbDimAssocImpl : public WzDbObjectImpl
{
public:
    WzDbObjectId m_dimensionId;
    std::uint8_t m_rotatedDimType = 1;
    bool m_transSpaceFlag = false;
    std::shared_ptr<WzDbOsnapPointRef> m_pointRefs[4];
};
