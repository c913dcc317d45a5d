#pragma once
// The records of the break data and its break point references.

#include <cstdint>

#include "database/leaders/WzDbBreakData.h"
#include "database/objectmodel/WzDbObjectImpl.h"

class WzDbBreakPointRefImpl : public WzDbObjectImpl
{
public:
    // The 16-bit 0 both files hold after the break type.
    static constexpr std::int16_t kFiledZero = 0;
    std::int16_t m_breakType = 0;
    std::int32_t m_pieceIndex = 0;
    WzGePoint3d m_point1;
    WzGePoint3d m_point2;
    WzDbRefPath m_refPath;
};

class WzDbBreakDataImpl : public WzDbObjectImpl
{
public:
    // The 16-bit 0 both files hold before the dimension.
    static constexpr std::int16_t kFiledZero = 0;
    WzDbObjectId m_dimensionId;
    WzArray<WzDbBreakPointRefPtr> m_breakPointRefs;
    std::int32_t m_cycleGuard = 0;
    // What a reference's DXF read answered, for the end of the break data's.
    WzResult m_dxfReadResult = eOk;
};
