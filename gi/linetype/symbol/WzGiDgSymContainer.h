#pragma once
// The recording of one point symbol: a traits recorder that also notes which
// traits the symbol sets (colour, fill type, lineweight, draw flags,
// secondary colour), so that a replay saves and restores only those.

#include <cstdint>

#include "gi/recorder/WzGiGeometryRecorderTraits.h"

class WzGiDgSymContainer : public WzGiGeometryRecorderTraits
{
public:
    enum ChangedTraits : std::uint32_t
    {
        kColor = 0x01,
        kFillType = 0x08,
        kLineWeight = 0x10,
        kDrawFlags = 0x1000,
        kSecondaryColor = 0x20000,
    };

    std::uint32_t changedTraits() const noexcept { return m_changedTraits; }

    void setColor(std::uint16_t colorIndex) override
    {
        m_changedTraits |= kColor;
        WzGiGeometryRecorderTraits::setColor(colorIndex);
    }
    void setTrueColor(const WzCmEntityColor& color) override
    {
        m_changedTraits |= kColor;
        WzGiGeometryRecorderTraits::setTrueColor(color);
    }
    void setFillType(std::int32_t fillType) override
    {
        m_changedTraits |= kFillType;
        WzGiGeometryRecorderTraits::setFillType(fillType);
    }
    void setLineWeight(std::int32_t lineweight) override
    {
        m_changedTraits |= kLineWeight;
        WzGiGeometryRecorderTraits::setLineWeight(lineweight);
    }
    void setDrawFlags(std::uint32_t flags) override
    {
        m_changedTraits |= kDrawFlags;
        WzGiGeometryRecorderTraits::setDrawFlags(flags);
    }
    void setSecondaryTrueColor(const WzCmEntityColor& color) override
    {
        m_changedTraits |= kSecondaryColor;
        WzGiGeometryRecorderTraits::setSecondaryTrueColor(color);
    }

private:
    std::uint32_t m_changedTraits = 0;
};
