#pragma once
// A geometry recorder that also records every change of the sub-entity traits
// and every traits-modified notification made between the primitives, so that
// a replay reproduces the traits. As a conveyor context it answers with the
// context it wraps, except that drawables drawing through it set their traits
// on the recorder itself. A trait set here is kept (its changed bit set) and
// answered from here; traits not set here are asked of the wrapped traits.

#include <cstdint>

#include "gi/WzGiSubEntityTraits.h"
#include "gi/conveyor/WzGiConveyorContextWrapper.h"
#include "gi/recorder/WzGiGeometryRecorder.h"

class WzGiGeometryRecorderTraits : public WzGiGeometryRecorder,
                                   public WzGiSubEntityTraits,
                                   public WzGiConveyorContextWrapper
{
public:
    explicit WzGiGeometryRecorderTraits(WzGiConveyorContext* pContext = nullptr,
                                        std::uint32_t pageSize = WzGiGeometryRecorder::kPageSize);
    ~WzGiGeometryRecorderTraits() override;

    // Wraps the context (and, with one, its traits); clears the changed bits.
    void setContext(WzGiConveyorContext* pContext);
    std::uint32_t changedFlags() const noexcept { return m_changed; }
    WzGiSubEntityTraits* wrappedTraits() const noexcept { return m_pTraits; }

    // Held by its owner: counting does nothing.
    void addReference() override {}
    void releaseReference() override {}

    // --- traits
    void setColor(std::uint16_t colorIndex) override;
    void setTrueColor(const WzCmEntityColor& color) override;
    void setLayer(WzDbObjectId layerId) override;
    void setLineType(WzDbObjectId linetypeId) override;
    void setSelectionMarker(std::int64_t marker) override;
    void setFillType(std::int32_t fillType) override;
    void setFillPlane(const WzGeVector3d* pNormal) override;
    void setLineWeight(std::int32_t lineweight) override;
    void setLineTypeScale(double scale) override;
    void setThickness(double thickness) override;
    void setPlotStyleName(std::int32_t type, WzDbObjectId id) override;
    void setMaterial(WzDbObjectId materialId) override;
    void setMapper(const WzGiMapper* pMapper) override;
    void setVisualStyle(WzDbObjectId id) override;
    void setTransparency(std::uint32_t transparency) override;
    void setDrawFlags(std::uint32_t flags) override;
    void setSelectionGeom(bool b) override;
    void setShadowFlags(std::uint32_t flags) override;
    void setSectionable(bool b) override;
    void setSelectionFlags(std::uint8_t flags) override;
    void setSecondaryTrueColor(const WzCmEntityColor& color) override;
    void setLineStyleModifiers(const WzGiLineStyleModifiers* p) override;
    void setFill(const WzGiFill* p) override;

    std::uint16_t color() const override;
    WzCmEntityColor trueColor() const override;
    WzDbObjectId layer() const override;
    WzDbObjectId lineType() const override;
    std::int32_t fillType() const override;
    bool fillPlane(WzGeVector3d& normal) override;
    std::int32_t lineWeight() const override;
    double lineTypeScale() const override;
    double thickness() const override;
    std::int32_t plotStyleNameType() const override;
    WzDbObjectId plotStyleNameId() const override;
    WzDbObjectId material() const override;
    const WzGiMapper* mapper() const override;
    WzDbObjectId visualStyle() const override;
    std::uint32_t transparency() const override;
    std::uint32_t drawFlags() const override;
    bool selectionGeom() const override;
    std::uint32_t shadowFlags() const override;
    bool sectionable() const override;
    std::uint8_t selectionFlags() const override;
    WzCmEntityColor secondaryTrueColor() const override;
    const WzGiLineStyleModifiers* lineStyleModifiers() const override;
    const WzGiFill* fill() const override;

    // --- context
    WzGiSubEntityTraits& subEntityTraits() const override;
    void onTraitsModified() override;

private:
    bool kept(std::uint32_t bit) const noexcept { return (m_changed & bit) != 0; }
    void putId(const WzDbObjectId& id) { putPointer(id.stub()); }

    WzGiSubEntityTraits* m_pTraits = nullptr;
    struct Data
    {
        WzCmEntityColor color;
        WzDbObjectId layer, linetype, plotStyleId, material, visualStyle;
        std::int32_t fillType = kFillNever;
        std::int32_t lineweight = -1;
        double linetypeScale = 1.0;
        double thickness = 0.0;
        std::int32_t plotStyleType = 0;
        const WzGiMapper* pMapper = nullptr;
        std::uint32_t transparency = 0;
        std::uint32_t drawFlags = 0;
        bool selectionGeom = false;
        std::uint32_t shadowFlags = 0;
        bool sectionable = false;
        std::uint8_t selectionFlags = 0;
        WzCmEntityColor secondaryColor;
        const WzGiLineStyleModifiers* pLineStyleModifiers = nullptr;
        const WzGiFill* pFill = nullptr;
    } m_data;
    std::uint32_t m_changed = 0;
};
