#pragma once
// Record kinds of trait changes in a recording (written by the traits
// recorder, between the primitives).

#include <cstdint>

enum WzGiTraitRecordKind : std::uint32_t
{
    kTraitColor = 19,  // u8 0 and a colour index, or u8 1 and a true colour
    kTraitLayer = 20,
    kTraitLinetype = 21,
    kTraitSelectionMarker = 22,
    kTraitFillType = 23,
    kTraitFillPlane = 24,
    kTraitLineweight = 26,
    kTraitLinetypeScale = 27,
    kTraitThickness = 28,
    kTraitPlotStyle = 29,
    kTraitModified = 35,
    kTraitMaterial = 42,
    kTraitMapper = 43,
    kTraitVisualStyle = 44,
    kTraitTransparency = 45,
    kTraitDrawFlags = 46,
    kTraitSelectionGeom = 47,
    kTraitShadowFlags = 48,
    kTraitSectionable = 49,
    kTraitSelectionFlags = 50,
    kTraitSecondaryColor = 51,
    kTraitLineStyleModifiers = 52,
    kTraitFill = 53,
};

// The kinds reserved for trait records (19-35 and 42-53), written or not.
inline bool isWzGiTraitRecord(std::uint32_t kind) noexcept
{
    return (kind >= 19 && kind <= 35) || (kind >= 42 && kind <= 53);
}
