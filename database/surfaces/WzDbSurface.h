#pragma once
// The surface entity: a modeler body describing an open or closed surface,
// kept, filed and drawn as every modeler-geometry entity keeps its model
// (database/modelerentities), with its own U and V isoline counts. It is the
// base of the extruded, swept, plane, lofted, revolved and NURBS surfaces,
// which keep the data they were made from beside the body.

#include <cstdint>

#include "database/entities/WzDbEntity.h"

class WzDb3dSolid;
class WzDbSurfaceImpl;
class WzModelerGeometry;
struct WzDbModelingArgs;

class WzDbSurface : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbSurface)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    static WzSmartPtr<WzDbSurface> createObject();

    // The isoline counts the surface draws with (6 and 6 when new); a
    // setter keeps the low 16 bits.
    std::uint16_t uIsolineCount() const;
    void setUIsolineCount(std::uint32_t count);
    std::uint16_t vIsolineCount() const;
    void setVIsolineCount(std::uint32_t count);

    // After the entity's part: the modeler part (the model, its caches, the
    // materials, the change GUID), then the two isoline counts (DXF 71 and
    // 72 under "AcDbSurface"; a record without that subclass keeps them).
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

    // The body through the modeler, as a 3D solid draws (isolines with the
    // surface's own U and V counts), with the traits' draw flag 0x1 set for
    // the call. Without a body only the wires the record keeps for the
    // surface's counts draw; never the graphics the record came with.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // What the surfaces share with the region, 3D solid and body
    // (WzDbModelerGeometryEntityOps.cpp): silhouettes, colour and material
    // changes reaching the body and the cached wires, subentities.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    using WzDbEntity::setMaterial;
    WzResult setColor(const WzCmColor& color, bool doSubents = true) override;
    WzResult setColorIndex(std::uint16_t index, bool doSubents = true) override;
    WzResult setColorId(const WzDbObjectId& colorId, bool doSubents = true) override;
    WzResult setMaterial(const WzDbObjectId& materialId, bool doSubents = true) override;
    WzResult setMaterialMapping(const WzMaterialMapping* pMapping, bool doSubents = true) override;
    WzResult getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                      const WzGeMatrix3d& viewXform, WzDbSubentityPathArray& paths,
                                      const WzDbObjectIdArray* pEntityPath = nullptr) const override;
    WzResult getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const override;
    // A copy of the face, edge or vertex the path names, made by the body.
    WzSmartPtr<WzDbEntity> getSubentity(const WzDbSubentityPath& path) const override;
    void drawForOlderFormat(WzGiWorldDraw* pWd, int version) const;
    // The replacement for a save: never an object or id of its own, the
    // extended data not handed over; for release 12 and older the surface
    // gives way to what its drawing explodes into (in its owner block).
    WzDbObjectPtr subDecomposeForSave(int version, WzDbObjectId& replacementId, bool& exchangeXData) override;
    std::int32_t modificationCount() const;
    // The pieces of the body (its faces, curves and points) with the
    // surface's properties; 4 without a body, 153 when the body cannot
    // explode. The plane surface explodes into a region instead.
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    // The model transformed through the modeler (an entity without a model
    // has nothing to move), then the world-space values of the extended
    // data. A matrix with an axis of no length or two parallel axes gives
    // 144, one not uniformly scaled and orthogonal 137, as for the other
    // modeler entities; nothing moves. 4 "Not applicable" when the modeler cannot read or write the
    // model back: the surface is left as it was.
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;

    // --- modeling, handed to the body ----------------------------------------
    // The real body of the model, made at the first need; null without a
    // model or the modeler.
    WzSmartPtr<WzModelerGeometry> body() const;
    // The body becomes the surface's model (open for write); null empties
    // it.
    WzResult setModelerBody(WzModelerGeometry* pBody);
    // Kind 1 (face) or 2 (edge), else 5; then the body's answer.
    WzResult setSubentColor(const WzDbSubentityId& id, const WzCmColor& color);
    WzResult getSubentColor(const WzDbSubentityId& id, WzCmColor& color) const;
    // Faces only (5 otherwise).
    WzResult setSubentMaterial(const WzDbSubentityId& id, const WzDbObjectId& materialId);
    // Faces of a surface in a database only (5 otherwise); the material the
    // face names, as an id of the surface's database.
    WzResult getSubentMaterial(const WzDbSubentityId& id, WzDbObjectId& materialId) const;
    // Faces only (5 otherwise).
    WzResult setSubentMaterialMapper(const WzDbSubentityId& id, const WzGeMatrix3d& transform,
                                     std::uint8_t projection, std::uint8_t tiling, std::uint8_t autoTransform);
    WzResult getSubentMaterialMapper(const WzDbSubentityId& id, WzGeMatrix3d& transform, std::uint8_t& projection,
                                     std::uint8_t& tiling, std::uint8_t& autoTransform) const;
    // The surface's own operation at its place in the surface's order that
    // this modeler does not provide: the open state is checked (61, 62),
    // then the arguments (5); a modifying one drops the cached graphics;
    // the answer is 3 and the counter stays. 5 for a place that is no such
    // operation (those the surface provides are called by name).
    WzResult otherModelingOperation(std::int32_t row, const WzDbModelingArgs& args);
    // The Boolean combinations with another surface or a 3D solid. Scratch
    // copies of both bodies combine, so neither entity changes; the result
    // is a new entity holding the result body (a surface, 3D solid, region
    // or body by the body's kind). 5 for a null argument (and, for
    // intersectWith, an entity that is no surface, 3D solid, region or body,
    // or one without a body); 4 for an argument without a body and for a
    // united or subtracted result that is no surface; 3 when this surface
    // has no body; otherwise the body's code (3 where the modeler does not
    // combine).
    WzResult intersectWith(const WzDbEntity* pEntity, WzArray<WzSmartPtr<WzDbEntity>>& results) const;
    WzResult uniteWithSurface(const WzDbSurface* pSurface, WzSmartPtr<WzDbSurface>& pResult) const;
    WzResult subtractSolid(const WzDb3dSolid* pSolid, WzSmartPtr<WzDbSurface>& pResult) const;
    WzResult subtractSurface(const WzDbSurface* pSurface, WzSmartPtr<WzDbSurface>& pResult) const;
    WzResult intersectWithSolid(const WzDb3dSolid* pSolid, WzArray<WzSmartPtr<WzDbEntity>>& results) const;
    WzResult intersectWithSurface(const WzDbSurface* pSurface, WzArray<WzSmartPtr<WzDbEntity>>& results) const;

protected:
    explicit WzDbSurface(WzDbSurfaceImpl* pImpl) noexcept;
    // The body's transform alone, for the kinds that move their creation
    // data with it.
    WzResult transformSurfaceBody(const WzGeMatrix3d& xform);
};
using WzDbSurfacePtr = WzSmartPtr<WzDbSurface>;
