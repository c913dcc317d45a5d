#pragma once
// Traits a drawable hands to the graphics system: the attribute step fills
// them before drawing, and a drawable changes them between primitives. In
// slot order: the setters, the getters in the same order, then the later
// pairs. Operations with a body have the default of an implementation that
// does not keep the trait.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/WzMaterialMapping.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/objects/WzRxClass.h"

class WzGiFill;

// Sub-entity line style modifiers: six 64-bit words copied by value.
struct WzGiLineStyleModifiers
{
    std::uint64_t m_words[6] = {0, 0, 0, 0, 0, 0};
};

class WzGiDrawableTraits : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiDrawableTraits)

protected:
    WzGiDrawableTraits() = default;
};

// One bit per trait, in the order of the traits record.
enum WzGiSubEntityTraitsChangedFlags : std::uint32_t
{
    kWzGiColorChanged = 0x1,
    kWzGiLayerChanged = 0x2,
    kWzGiLineTypeChanged = 0x4,
    kWzGiFillTypeChanged = 0x8,
    kWzGiLineWeightChanged = 0x10,
    kWzGiLineTypeScaleChanged = 0x20,
    kWzGiThicknessChanged = 0x40,
    kWzGiPlotStyleChanged = 0x80,
    kWzGiMaterialChanged = 0x100,
    kWzGiMapperChanged = 0x200,
    kWzGiVisualStyleChanged = 0x400,
    kWzGiTransparencyChanged = 0x800,
    kWzGiDrawFlagsChanged = 0x1000,
    kWzGiSelectionGeomChanged = 0x2000,
    kWzGiShadowFlagsChanged = 0x4000,
    kWzGiSectionableChanged = 0x8000,
    kWzGiSelectionFlagsChanged = 0x10000,
    kWzGiSecondaryColorChanged = 0x20000,
    kWzGiLineStyleModifiersChanged = 0x40000,
    kWzGiFillChanged = 0x80000,
    kWzGiAllChanged = 0x1FFFFF,
};

class WzGiSubEntityTraits : public WzGiDrawableTraits
{
    WZ_RX_DECLARE_MEMBERS(WzGiSubEntityTraits)

    // Bits of traitsFlags: what the traits want filled beyond the plain ones.
    enum TraitsFlags : std::uint32_t
    {
        kWantsPlotStyleName = 0x01,
        kWantsMaterial = 0x02,  // material, mapping and shadow flags
    };
    // The fill type every drawable starts with.
    static constexpr std::int32_t kFillNever = 2;

    // --- setters 1-20 --------------------------------------------------------------------
    // Index rule of the colour type: 0 by block, 256 by layer, 257 none;
    // above 257 throws WzError 5.
    virtual void setColor(std::uint16_t colorIndex) = 0;
    virtual void setTrueColor(const WzCmEntityColor& color) = 0;
    virtual void setLayer(WzDbObjectId layerId) = 0;
    virtual void setLineType(WzDbObjectId linetypeId) = 0;
    virtual void setSelectionMarker(std::int64_t marker) = 0;
    virtual void setFillType(std::int32_t fillType) = 0;
    virtual void setFillPlane(const WzGeVector3d* = nullptr) {}
    virtual void setLineWeight(std::int32_t lineweight) = 0;
    virtual void setLineTypeScale(double scale = 1.0) = 0;
    virtual void setThickness(double thickness) = 0;
    // Type 0 by layer, 1 by block, 3 named (with the id); other types without id.
    virtual void setPlotStyleName(std::int32_t type, WzDbObjectId id = WzDbObjectId()) = 0;
    virtual void setMaterial(WzDbObjectId materialId) = 0;
    // Null for no mapping; the traits copy what they keep.
    virtual void setMapper(const WzGiMapper* pMapper) = 0;
    virtual void setVisualStyle(WzDbObjectId) {}
    virtual void setTransparency(std::uint32_t) {}
    virtual void setDrawFlags(std::uint32_t) {}
    virtual void setSelectionGeom(bool) {}
    // Bit 0 does not cast shadows, bit 1 does not receive them.
    virtual void setShadowFlags(std::uint32_t) {}
    virtual void setSectionable(bool) {}
    virtual void setSelectionFlags(std::uint8_t) {}
    // The object the geometry that follows stands for (null for none); the
    // traits keep a reference to it.
    virtual void setReferenceObject(WzRxObject*) {}

    // --- getters 21-40 ----------------------------------------------------------------------
    virtual std::uint16_t color() const = 0;
    virtual WzCmEntityColor trueColor() const = 0;
    virtual WzDbObjectId layer() const = 0;
    virtual WzDbObjectId lineType() const = 0;
    virtual std::int32_t fillType() const = 0;
    virtual bool fillPlane(WzGeVector3d&) { return false; }
    virtual std::int32_t lineWeight() const = 0;
    virtual double lineTypeScale() const = 0;
    virtual double thickness() const = 0;
    virtual std::int32_t plotStyleNameType() const = 0;
    virtual WzDbObjectId plotStyleNameId() const = 0;
    virtual WzDbObjectId material() const = 0;
    virtual const WzGiMapper* mapper() const = 0;
    virtual WzDbObjectId visualStyle() const { return WzDbObjectId(); }
    virtual std::uint32_t transparency() const { return 0; }
    virtual std::uint32_t drawFlags() const { return 0; }
    virtual bool selectionGeom() const { return false; }
    virtual std::uint32_t shadowFlags() const { return 0; }
    virtual bool sectionable() const { return false; }
    virtual std::uint8_t selectionFlags() const { return 0; }

    // --- later pairs 41-50 -----------------------------------------------------------------
    virtual void setSecondaryTrueColor(const WzCmEntityColor&) {}
    virtual WzCmEntityColor secondaryTrueColor() const
    {
        return WzCmEntityColor(std::uint32_t(WzCmEntityColor::kByColor) << 24);
    }
    virtual void setLineStyleModifiers(const WzGiLineStyleModifiers*) {}
    virtual const WzGiLineStyleModifiers* lineStyleModifiers() const { return nullptr; }
    virtual void setFill(const WzGiFill*) {}
    virtual const WzGiFill* fill() const { return nullptr; }
    virtual bool pushLineStyleModifiers(const WzGiLineStyleModifiers*) { return false; }
    virtual void popLineStyleModifiers() {}
    virtual std::uint32_t lineStyleModifiersMode() const { return 3; }
    virtual void setReserved() {}

    // What the traits want filled (TraitsFlags); the attribute step reads it.
    virtual std::uint32_t traitsFlags() const { return 0; }

protected:
    WzGiSubEntityTraits() = default;
};
