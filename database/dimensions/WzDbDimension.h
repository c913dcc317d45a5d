#pragma once
// The dimension: what its nine kinds share (style, block, definition point,
// text, plane, block placement) and its drawing, which is the drawing of its
// anonymous block under the block transform. The kinds are in kinds/.

#include "database/entities/WzDbEntity.h"
#include "database/header/WzDbHeaderVarTypes.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzDbDimensionImpl;
class WzGiViewportDraw;

class WzDbDimension : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbDimension)

    // Getters require the dimension open for read (61), setters run the
    // write-open step (62).
    WzDbObjectId dimBlockId() const;
    // The block and whether this dimension alone references it.
    void setDimBlockId(const WzDbObjectId& blockId, bool singleUse = true);
    bool isSingleUseBlock() const;
    WzDbObjectId dimensionStyle() const;
    void setDimensionStyle(const WzDbObjectId& styleId);
    WzGeVector3d normal() const;
    double elevation() const;
    WzString dimensionText() const;
    // The text middle point in world coordinates.
    WzGePoint3d textPosition() const;
    double textRotation() const;
    double horizontalRotation() const;
    // The stored measurement; -1 when none is stored.
    double measurement() const;
    int textAttachment() const;
    int textLineSpacingStyle() const;
    double textLineSpacingFactor() const;
    bool isUsingDefaultTextPosition() const;

    // Keeps the in-plane x and y of a world point as the block position.
    void setBlockPosition(const WzGePoint3d& world);
    // Block at the origin of the plane, unscaled, unturned.
    void resetBlockTransform();
    // What the block is drawn under: plane to world, then the move to the
    // block position at the elevation, the block scale and the block
    // rotation (a rotation above 1e10 in magnitude, or not finite, counts
    // as 0).
    WzGeMatrix3d blockTransform() const;
    // The same matrix, with 0.
    WzResult subGetCompoundObjectTransform(WzGeMatrix3d& xform) const override;
    // The plane-to-world matrix of the normal.
    void getEcs(WzGeMatrix3d& ecs) const override;
    // Planar, through the definition point with the dimension's normal.
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;

    // The effective value of each dimension variable: the override, else the
    // style's (resolve<Name> of overrides/WzDimVarResolvers.h).
#define WZ_DVR(NAME, Name, TYPE) WzHv::TYPE get##Name() const;
#include "database/dimensions/overrides/WzDimVarResolvers.def"
#undef WZ_DVR

    // The entity audit and that of the overrides, then the block rotation,
    // oblique angle and text rotation: one beyond 1e10 in magnitude (or not
    // a number) is an error, set to 0 when fixing.
    void audit(WzAuditInfo* pAuditInfo) override;

    // --- drawing: the block as one nested drawable -----------------------------
    // The entity's traits with the dimension and compound-object flags.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;
    // Annotative dimensions draw per viewport (except for extents).
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;

    // --- filing of the shared part (each kind adds its own section) ------------
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    // The whole R12 DIMENSION record (shared groups and the kind's own).
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbDimension(WzDbDimensionImpl* pImpl) noexcept;
};

using WzDbDimensionPtr = WzSmartPtr<WzDbDimension>;
