#pragma once
// The record of all sub-entity traits, behind the traits a drawable sets and
// the effective traits after resolution. A plain value: the mapper, line
// style modifiers and fill are pointers to stores somebody else owns.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "gi/WzMaterialMapping.h"
#include "runtime/values/WzCmEntityColor.h"

class WzGiFill;
struct WzGiLineStyleModifiers;

class WzGiSubEntityTraitsData
{
public:
    // Bits of the visibility word.
    enum Visibility : std::uint16_t
    {
        kLayerOff = 0x1,
        kLayerFrozen = 0x2,  // frozen, or hidden for this output
    };
    // Bits of the flags word beside the selection flags in its low byte.
    enum Flags : std::uint16_t
    {
        kSelectionGeom = 0x100,
        kSectionable = 0x200,
    };
    static constexpr std::uint32_t kDefaultColor = 0xC3000007u;       // index 7
    static constexpr std::uint32_t kDefaultTransparency = 0x020000FFu;  // opaque

    std::int32_t fillType() const noexcept { return m_fillType; }
    void setFillType(std::int32_t fillType) noexcept { m_fillType = fillType; }
    std::int32_t lineWeight() const noexcept { return m_lineWeight; }
    void setLineWeight(std::int32_t lineWeight) noexcept { m_lineWeight = lineWeight; }
    std::uint32_t drawFlags() const noexcept { return m_drawFlags; }
    void setDrawFlags(std::uint32_t drawFlags) noexcept { m_drawFlags = drawFlags; }
    const WzCmEntityColor& trueColor() const noexcept { return m_color; }
    std::uint32_t transparency() const noexcept { return m_transparency; }

    std::uint16_t m_visibility = 0;
    std::uint16_t m_flags = 0;
    WzCmEntityColor m_color{kDefaultColor};
    WzDbObjectId m_layerId;
    WzDbObjectId m_linetypeId;
    std::int32_t m_fillType = 2;  // never filled
    std::int32_t m_lineWeight = 0;
    double m_linetypeScale = 1.0;
    double m_thickness = 0.0;
    std::int32_t m_plotStyleNameType = 2;
    WzDbObjectId m_plotStyleNameId;
    WzDbObjectId m_materialId;
    const WzGiMapper* m_pMapper = nullptr;
    WzDbObjectId m_visualStyleId;
    std::uint32_t m_transparency = kDefaultTransparency;
    std::uint32_t m_drawFlags = 0;
    std::uint32_t m_shadowFlags = 0;
    WzCmEntityColor m_secondaryColor{kDefaultColor};
    const WzGiLineStyleModifiers* m_pLineStyleModifiers = nullptr;
    const WzGiFill* m_pFill = nullptr;
    // Flags the vectorizer keeps with the traits for its own drawing; no
    // trait setter reaches them.
    std::uint32_t m_extraFlags = 0;
    // Once resolved: the layer whose colour m_color is (through ByLayer, and
    // through ByBlock from the insert that handed it on); null for a colour
    // of the entity's own. Set by the vectorizer only.
    WzDbObjectId m_colorLayerId;
};
