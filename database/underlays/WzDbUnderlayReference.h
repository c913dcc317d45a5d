#pragma once
// An entity that shows one item of an underlay definition: it places the
// item's 2D coordinates by normal, position, rotation and scale, may clip it
// (also inverted), and carries the display settings the underlay module
// applies and the layers switched off ("AdeskUnderlayLayerOverrideData").
// Without a module the definition does not load and the reference draws
// three texts that name the sheet and the file.

#include <cstdint>

#include "database/entities/WzDbEntity.h"
#include "database/objects/WzDbUnderlayItem.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "runtime/objects/WzArray.h"

class WzDbUnderlayReferenceImpl;

class WzDbUnderlayReference : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbUnderlayReference)

    // 4 "Not applicable" for every kind.
    virtual WzResult notApplicable() const { return eNotApplicable; }
    // The kind's frame setting (DWFFRAME, DGNFRAME, PDFFRAME) is not 0, or is
    // 1; 122 without a database.
    virtual bool isFrameVisible() const;
    virtual bool isFramePlottable() const;

    WzDbObjectId definitionId() const;
    void setDefinitionId(const WzDbObjectId& id);
    bool isClipped() const;
    std::uint8_t flags() const;
    void setFlags(std::uint8_t flags);
    std::uint8_t contrast() const;
    std::uint8_t fade() const;
    WzArray<WzGePoint2d> clipBoundary() const;
    void setClipBoundary(const WzArray<WzGePoint2d>& points);
    WzGeVector3d normal() const;
    WzGePoint3d position() const;
    double rotation() const;
    WzGeScale3d scaleFactors() const;
    WzGeMatrix3d transform() const;
    // 136 for a matrix whose axes are not perpendicular or whose z axis has
    // no length; the rotation lands in [0, 2 pi).
    WzResult setTransform(const WzGeMatrix3d& m);
    WzGeMatrix3d ecsMatrix() const;
    // Layers of the loaded item (0 when not loaded); a layer the override
    // data lists is off, every other on. 21 without definition, 57 when it
    // is not loaded.
    std::int32_t underlayLayerCount() const;
    WzResult underlayLayer(std::int32_t index, UnderlayLayerEntry& layer) const;

    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // A grip-points extension answers first; otherwise the loaded item's
    // snap points through the transform (21 without definition, 57 when it
    // is not loaded).
    WzResult subGetOsnapPoints(int osnapMode, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                               const WzGePoint3d& lastPoint, const WzGeMatrix3d& viewXform,
                               WzArray<WzGePoint3d>& snapPoints) const override;
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

protected:
    explicit WzDbUnderlayReference(WzDbUnderlayReferenceImpl* pImpl) noexcept;
};

using WzDbUnderlayReferencePtr = WzSmartPtr<WzDbUnderlayReference>;
