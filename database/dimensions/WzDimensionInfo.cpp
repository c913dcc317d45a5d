/*
 * Fills the dimension variables with imperial or metric defaults and translates two legacy
 * variables to and from their successors. The variable table is expanded once per measurement
 * system, so a row added there gains both defaults without a change here. DIMFIT and DIMUNIT have
 * no storage: their getters compute them from two stored variables, and their setters overwrite
 * both.
 */
#include "database/dimensions/WzDimensionInfo.h"

WzCmColor wzHvColorByLayer()
{
    return WzCmColor();
}

WzCmColor wzHvColorByBlock()
{
    WzCmColor c;
    c.setColor(std::uint32_t(WzCmEntityColor::kByBlock) << 24);
    return c;
}

WzCmColor wzHvColorNone()
{
    WzCmColor c;
    c.setColor(std::uint32_t(WzCmEntityColor::kNone) << 24);
    return c;
}

WzDimensionInfo::WzDimensionInfo()
{
    // This class's own defaults, also when a derived record overrides them.
    WzDimensionInfo::setDefaults(0);
}

WzDimensionInfo::~WzDimensionInfo() = default;

void WzDimensionInfo::setDefaults(std::int32_t measurement)
{
    if (measurement != 0)
    {
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) m_##NAME = METRIC;
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
    }
    else
    {
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) m_##NAME = IMPERIAL;
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
    }
}

void WzDimensionInfo::assign(const WzDimensionInfo& other)
{
    if (this != &other) *this = other;
}

// The unsigned casts turn negative values into large ones, so one comparison rejects both ends.
// DIMATFIT counts only while DIMTMOVE is 0: DIMATFIT 1 with DIMTMOVE 2 gives 5, and setDimfit(5)
// then stores DIMATFIT 3.
std::int16_t WzDimensionInfo::dimfit() const noexcept
{
    const auto atfit = static_cast<std::uint16_t>(m_DIMATFIT);
    const auto tmove = static_cast<std::uint16_t>(m_DIMTMOVE);
    if (atfit > 3 || tmove > 2) return 3;
    if (tmove == 0) return static_cast<std::int16_t>(atfit);
    return tmove == 1 ? 4 : 5;
}

void WzDimensionInfo::setDimfit(std::int32_t value) noexcept
{
    static constexpr std::int16_t kTmove[6] = {0, 0, 0, 0, 1, 2};
    static constexpr std::int16_t kAtfit[6] = {0, 1, 2, 3, 3, 3};
    const bool inRange = value >= 0 && value <= 5;
    m_DIMTMOVE = inRange ? kTmove[value] : 0;
    m_DIMATFIT = inRange ? kAtfit[value] : 3;
}

// The table holds three rows of six, one row per DIMFRAC. DIMLUNIT 4 with DIMFRAC 2 reads index 2
// * 6 + 3 = 15, which is 6, and setDimunit(6) restores that pair. DIMFRAC 1 reads as 0 does, so it
// comes back as 0.
std::int16_t WzDimensionInfo::dimunit() const noexcept
{
    static constexpr std::int16_t kUnit[18] = {1, 2, 3, 4, 5, 8, 1, 2, 3, 4, 5, 8, 1, 2, 3, 6, 7, 8};
    const std::int16_t lunit = m_DIMLUNIT;
    const auto frac = static_cast<std::uint16_t>(m_DIMFRAC);
    if (lunit < 1 || lunit > 6 || frac > 2) return 2;
    return kUnit[frac * 6 + (lunit - 1)];
}

void WzDimensionInfo::setDimunit(std::int32_t value) noexcept
{
    static constexpr std::int16_t kFrac[8] = {0, 0, 0, 0, 0, 2, 2, 0};
    static constexpr std::int16_t kLunit[8] = {1, 2, 3, 4, 5, 4, 5, 6};
    const bool inRange = value >= 1 && value <= 8;
    m_DIMFRAC = inRange ? kFrac[value - 1] : 2;
    m_DIMLUNIT = inRange ? kLunit[value - 1] : 2;
}
