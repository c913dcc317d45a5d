#pragma once
// Implementation record of a multiline style.

#include <cstdint>

#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/text/WzString.h"

struct WzMlineStyleElement
{
    static constexpr std::int32_t kNoIndex = -0x10000;

    WzCmColor color;
    WzDbObjectId linetypeId;
    double offset = 0.0;
    // The linetype table index an older DWG file gave, until the end of its
    // load looks it up (kNoIndex otherwise).
    std::int32_t linetypeIndex = kNoIndex;
};

class WzDbMlineStyleImpl : public WzDbObjectImpl
{
public:
    static constexpr double kRightAngle = 1.5707963267948966;
    static constexpr std::uint32_t kMaxElements = 16;

    // Fill colour, angles, no flags or elements; the colour by layer.
    WzDbMlineStyleImpl();

    // The style a new drawing has: "Standard", offsets 0.5 and -0.5 by layer
    // with the given linetype.
    void makeStandard(const WzDbObjectId& linetypeId);

    // Fill colour, angles, elements (linetype, colour) and the name.
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;

    WzString m_name;
    WzString m_description;
    WzCmColor m_fillColor;
    double m_startAngle = kRightAngle;
    double m_endAngle = kRightAngle;
    std::uint16_t m_flags = 0;
    WzArray<WzMlineStyleElement> m_elements;
};

// Flags as DWG data stores them (joints and fill, and the two arc kinds of
// each end, swapped) and back; other bits are not carried.
std::uint16_t mlineStyleFlagsToDwg(std::uint16_t flags) noexcept;
std::uint16_t mlineStyleFlagsFromDwg(std::uint16_t stored) noexcept;
