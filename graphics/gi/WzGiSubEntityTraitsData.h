#pragma once
// The record of all sub-entity traits, behind the traits a drawable sets and
// the effective traits after resolution. Only the fields read so far are
// kept; the others join as their readers are built.

#include <cstdint>

class WzGiSubEntityTraitsData
{
public:
    std::int32_t fillType() const noexcept { return m_fillType; }
    void setFillType(std::int32_t fillType) noexcept { m_fillType = fillType; }
    std::int32_t lineWeight() const noexcept { return m_lineWeight; }
    void setLineWeight(std::int32_t lineWeight) noexcept { m_lineWeight = lineWeight; }
    std::uint32_t drawFlags() const noexcept { return m_drawFlags; }
    void setDrawFlags(std::uint32_t drawFlags) noexcept { m_drawFlags = drawFlags; }

private:
    std::int32_t m_fillType = 2;  // never filled
    std::int32_t m_lineWeight = 0;
    std::uint32_t m_drawFlags = 0;
};
