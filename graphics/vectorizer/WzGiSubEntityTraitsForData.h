/*
 * Stores traits without drawing anything, so a caller can set them through the ordinary traits
 * interface and read them back as one record from data(). Plain values go straight into that
 * record, while mapper, modifiers and fill pass through setters that first make an owned copy. A
 * few parts of the interface have no place in the record and are ignored or refused.
 */
#pragma once
// Sub-entity traits whose whole state is one traits record: every setter
// stores its value unchanged (no comparison, no change bits), every getter
// answers the stored field. The mapper and line style modifiers are kept as
// copies the object owns, the fill as a clone.

#include <memory>

#include "gi/WzGiFill.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiSubEntityTraitsData.h"

class WzGiSubEntityTraitsForData : public WzGiSubEntityTraits
{
public:
    WzGiSubEntityTraitsForData() = default;
    ~WzGiSubEntityTraitsForData() override;
    // Copying is barred because a copied record would still point at the mapper, modifiers and
    // fill of the first object.
    WzGiSubEntityTraitsForData(const WzGiSubEntityTraitsForData&) = delete;
    WzGiSubEntityTraitsForData& operator=(const WzGiSubEntityTraitsForData&) = delete;

    // References are not counted: the object lives as long as its owner keeps it, and releasing a
    // reference never deletes it.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    // The pointers inside the record lead to objects this one owns, so a plain copy of the record
    // must not be used after this object is gone. Use assign() on another object to get
    // independent copies.
    const WzGiSubEntityTraitsData& data() const noexcept { return m_data; }
    // Every field, with copies of the mapper, modifiers and fill.
    void assign(const WzGiSubEntityTraitsData& data);

    void setColor(std::uint16_t colorIndex) override;
    void setTrueColor(const WzCmEntityColor& color) override { m_data.m_color = color; }
    void setLayer(WzDbObjectId layerId) override { m_data.m_layerId = layerId; }
    void setLineType(WzDbObjectId linetypeId) override { m_data.m_linetypeId = linetypeId; }
    // The selection marker is dropped, not stored.
    void setSelectionMarker(std::int64_t) override {}
    void setFillType(std::int32_t fillType) override { m_data.m_fillType = fillType; }
    // The fill plane is dropped too, which is why fillPlane() answers false and leaves its
    // argument untouched.
    void setFillPlane(const WzGeVector3d*) override {}
    void setLineWeight(std::int32_t lineweight) override { m_data.m_lineWeight = lineweight; }
    void setLineTypeScale(double scale) override { m_data.m_linetypeScale = scale; }
    void setThickness(double thickness) override { m_data.m_thickness = thickness; }
    void setPlotStyleName(std::int32_t type, WzDbObjectId id) override
    {
        m_data.m_plotStyleNameType = type;
        m_data.m_plotStyleNameId = id;
    }
    void setMaterial(WzDbObjectId materialId) override { m_data.m_materialId = materialId; }
    void setMapper(const WzGiMapper* pMapper) override;
    void setVisualStyle(WzDbObjectId id) override { m_data.m_visualStyleId = id; }
    void setTransparency(std::uint32_t transparency) override { m_data.m_transparency = transparency; }
    void setDrawFlags(std::uint32_t flags) override { m_data.m_drawFlags = flags; }
    void setSelectionGeom(bool on) override;
    void setShadowFlags(std::uint32_t flags) override { m_data.m_shadowFlags = flags; }
    void setSectionable(bool on) override;
    void setSelectionFlags(std::uint8_t flags) override;
    // Index and true colour share one field, so this gives the index of whatever colour was set
    // last, by either setter.
    std::uint16_t color() const override { return m_data.m_color.colorIndex(); }
    WzCmEntityColor trueColor() const override { return m_data.m_color; }
    WzDbObjectId layer() const override { return m_data.m_layerId; }
    WzDbObjectId lineType() const override { return m_data.m_linetypeId; }
    std::int32_t fillType() const override { return m_data.m_fillType; }
    bool fillPlane(WzGeVector3d&) override { return false; }
    std::int32_t lineWeight() const override { return m_data.m_lineWeight; }
    double lineTypeScale() const override { return m_data.m_linetypeScale; }
    double thickness() const override { return m_data.m_thickness; }
    std::int32_t plotStyleNameType() const override { return m_data.m_plotStyleNameType; }
    WzDbObjectId plotStyleNameId() const override { return m_data.m_plotStyleNameId; }
    WzDbObjectId material() const override { return m_data.m_materialId; }
    // Null after setMapper(nullptr), even though the owned copy still exists. A later setMapper()
    // overwrites that copy in place, so a pointer kept from here then shows the new values.
    const WzGiMapper* mapper() const override { return m_data.m_pMapper; }
    WzDbObjectId visualStyle() const override { return m_data.m_visualStyleId; }
    std::uint32_t transparency() const override { return m_data.m_transparency; }
    std::uint32_t drawFlags() const override { return m_data.m_drawFlags; }
    bool selectionGeom() const override { return (m_data.m_flags & WzGiSubEntityTraitsData::kSelectionGeom) != 0; }
    std::uint32_t shadowFlags() const override { return m_data.m_shadowFlags; }
    bool sectionable() const override { return (m_data.m_flags & WzGiSubEntityTraitsData::kSectionable) != 0; }
    // Selection flags are the low byte of the same 16-bit word that holds the selection geometry
    // and sectionable bits.
    std::uint8_t selectionFlags() const override { return std::uint8_t(m_data.m_flags & 0xFF); }
    void setSecondaryTrueColor(const WzCmEntityColor& color) override { m_data.m_secondaryColor = color; }
    WzCmEntityColor secondaryTrueColor() const override { return m_data.m_secondaryColor; }
    void setLineStyleModifiers(const WzGiLineStyleModifiers* pModifiers) override;
    const WzGiLineStyleModifiers* lineStyleModifiers() const override { return m_data.m_pLineStyleModifiers; }
    // WzError_NotThatKindOfClass when the clone is no fill.
    void setFill(const WzGiFill* pFill) override;
    const WzGiFill* fill() const override { return m_data.m_pFill; }
    // Modifiers cannot be stacked: a push is refused and a pop changes nothing, so
    // setLineStyleModifiers() and assign() are the ways to change them.
    bool pushLineStyleModifiers(const WzGiLineStyleModifiers*) override { return false; }
    void popLineStyleModifiers() override {}
    std::uint32_t lineStyleModifiersMode() const override { return 3; }

private:
    // Its mapper, modifiers and fill pointers are either null or equal to the owning members
    // below; each setter keeps both sides in step.
    WzGiSubEntityTraitsData m_data;
    std::unique_ptr<WzGiMapper> m_pMapper;
    // Unlike the mapper's copy, this one is freed when the modifiers are set to null.
    std::unique_ptr<WzGiLineStyleModifiers> m_pModifiers;
    WzGiFillPtr m_pFill;
};
