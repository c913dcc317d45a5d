/*
 * Passes each virtual call straight to one referenced traits object, with the same arguments and
 * the same result. The wrapper stores no trait values, so a getter reports what the wrapped object
 * holds at that moment, including changes made to it by other routes. A derived class overrides
 * single methods and calls the base version when a setting should still go through.
 */
#pragma once
// Traits that hand every setting and question on to the traits they wrap; a
// class that watches what a drawable sets overrides what it watches.

#include "gi/WzGiSubEntityTraits.h"

class WzGiSubEntityTraitsWrapper : public WzGiSubEntityTraits
{
public:
    // Binds the reference and nothing more: the wrapped traits are not owned and must outlive the
    // wrapper.
    explicit WzGiSubEntityTraitsWrapper(WzGiSubEntityTraits& wrapped) noexcept : m_wrapped(wrapped) {}
    // Gives a mutable reference from a const method, because the wrapper's constness does not
    // reach through its reference. Calls made on the result skip the overrides of a derived class.
    WzGiSubEntityTraits& wrappedTraits() const noexcept { return m_wrapped; }

    // Index colours and true colours are forwarded by separate methods, and neither calls the
    // other here. A class that watches colour has to override both, or it misses what arrives
    // through the other one.
    void setColor(std::uint16_t colorIndex) override { m_wrapped.setColor(colorIndex); }
    void setTrueColor(const WzCmEntityColor& color) override { m_wrapped.setTrueColor(color); }
    void setLayer(WzDbObjectId layerId) override { m_wrapped.setLayer(layerId); }
    void setLineType(WzDbObjectId linetypeId) override { m_wrapped.setLineType(linetypeId); }
    void setSelectionMarker(std::int64_t marker) override { m_wrapped.setSelectionMarker(marker); }
    void setFillType(std::int32_t fillType) override { m_wrapped.setFillType(fillType); }
    void setFillPlane(const WzGeVector3d* value) override { m_wrapped.setFillPlane(value); }
    void setLineWeight(std::int32_t lineweight) override { m_wrapped.setLineWeight(lineweight); }
    void setLineTypeScale(double scale) override { m_wrapped.setLineTypeScale(scale); }
    void setThickness(double thickness) override { m_wrapped.setThickness(thickness); }
    void setPlotStyleName(std::int32_t type, WzDbObjectId id) override { m_wrapped.setPlotStyleName(type, id); }
    void setMaterial(WzDbObjectId materialId) override { m_wrapped.setMaterial(materialId); }
    // The bare pointer goes through unchanged and the wrapper keeps no copy, so the wrapped traits
    // decide how long the mapper must live. The same holds for the fill plane, line style
    // modifiers and fill.
    void setMapper(const WzGiMapper* pMapper) override { m_wrapped.setMapper(pMapper); }
    void setVisualStyle(WzDbObjectId value) override { m_wrapped.setVisualStyle(value); }
    void setTransparency(std::uint32_t value) override { m_wrapped.setTransparency(value); }
    void setDrawFlags(std::uint32_t value) override { m_wrapped.setDrawFlags(value); }
    void setSelectionGeom(bool value) override { m_wrapped.setSelectionGeom(value); }
    void setShadowFlags(std::uint32_t value) override { m_wrapped.setShadowFlags(value); }
    void setSectionable(bool value) override { m_wrapped.setSectionable(value); }
    void setSelectionFlags(std::uint8_t value) override { m_wrapped.setSelectionFlags(value); }
    std::uint16_t color() const override { return m_wrapped.color(); }
    WzCmEntityColor trueColor() const override { return m_wrapped.trueColor(); }
    WzDbObjectId layer() const override { return m_wrapped.layer(); }
    WzDbObjectId lineType() const override { return m_wrapped.lineType(); }
    std::int32_t fillType() const override { return m_wrapped.fillType(); }
    // Not const, unlike the other getters. Both the returned bool and anything written to value
    // come from the wrapped traits.
    bool fillPlane(WzGeVector3d& value) override { return m_wrapped.fillPlane(value); }
    std::int32_t lineWeight() const override { return m_wrapped.lineWeight(); }
    double lineTypeScale() const override { return m_wrapped.lineTypeScale(); }
    double thickness() const override { return m_wrapped.thickness(); }
    std::int32_t plotStyleNameType() const override { return m_wrapped.plotStyleNameType(); }
    WzDbObjectId plotStyleNameId() const override { return m_wrapped.plotStyleNameId(); }
    WzDbObjectId material() const override { return m_wrapped.material(); }
    const WzGiMapper* mapper() const override { return m_wrapped.mapper(); }
    WzDbObjectId visualStyle() const override { return m_wrapped.visualStyle(); }
    std::uint32_t transparency() const override { return m_wrapped.transparency(); }
    std::uint32_t drawFlags() const override { return m_wrapped.drawFlags(); }
    bool selectionGeom() const override { return m_wrapped.selectionGeom(); }
    std::uint32_t shadowFlags() const override { return m_wrapped.shadowFlags(); }
    bool sectionable() const override { return m_wrapped.sectionable(); }
    std::uint8_t selectionFlags() const override { return m_wrapped.selectionFlags(); }
    void setSecondaryTrueColor(const WzCmEntityColor& value) override { m_wrapped.setSecondaryTrueColor(value); }
    WzCmEntityColor secondaryTrueColor() const override { return m_wrapped.secondaryTrueColor(); }
    void setLineStyleModifiers(const WzGiLineStyleModifiers* value) override { m_wrapped.setLineStyleModifiers(value); }
    const WzGiLineStyleModifiers* lineStyleModifiers() const override { return m_wrapped.lineStyleModifiers(); }
    void setFill(const WzGiFill* value) override { m_wrapped.setFill(value); }
    const WzGiFill* fill() const override { return m_wrapped.fill(); }
    // Push and pop reach the same wrapped object, and the wrapper counts neither. An override that
    // holds back one must treat its partner alike, or the wrapped traits see an unmatched call.
    bool pushLineStyleModifiers(const WzGiLineStyleModifiers* value) override { return m_wrapped.pushLineStyleModifiers(value); }
    void popLineStyleModifiers() override { m_wrapped.popLineStyleModifiers(); }
    std::uint32_t lineStyleModifiersMode() const override { return m_wrapped.lineStyleModifiersMode(); }
    void setReserved() override { m_wrapped.setReserved(); }
    std::uint32_t traitsFlags() const override { return m_wrapped.traitsFlags(); }

private:
    // A reference cannot be reseated, so a wrapper stays with the traits it was built on and
    // cannot be assigned.
    WzGiSubEntityTraits& m_wrapped;
};
