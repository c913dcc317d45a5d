#pragma once
// The surface entity: a modeler body describing an open or closed surface,
// kept, filed and drawn as every modeler-geometry entity keeps its model
// (database/modelerentities), with its own U and V isoline counts. It is the
// base of the extruded, swept, plane, lofted, revolved and NURBS surfaces,
// which keep the data they were made from beside the body.

#include <cstdint>

#include "database/entities/WzDbEntity.h"

class WzDbSurfaceImpl;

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

    // The body through the modeler with the traits' draw flag 0x1 set for
    // the call; a surface whose body the modeler cannot draw draws the
    // graphics its record came with.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // The model transformed through the modeler (an entity without a model
    // has nothing to move), then the world-space values of the extended
    // data. 4 "Not applicable" when the modeler cannot read or write the
    // model back: the surface is left as it was.
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;

protected:
    explicit WzDbSurface(WzDbSurfaceImpl* pImpl) noexcept;
    // The body's transform alone, for the kinds that move their creation
    // data with it.
    WzResult transformSurfaceBody(const WzGeMatrix3d& xform);
};
using WzDbSurfacePtr = WzSmartPtr<WzDbSurface>;
