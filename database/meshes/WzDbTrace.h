#pragma once
// The trace: a filled quadrilateral like the 2D solid, with which it shares
// its record, its filing and its drawing; unlike the solid it answers as
// planar.

#include "database/entities/WzDbEntity.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzDbR12DwgRecord;
class WzDbTraceImpl;

class WzDbTrace : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbTrace)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    static WzSmartPtr<WzDbTrace> createObject();

    // Corner 0..3 in world coordinates; 28 "Invalid index" above 3.
    WzGePoint3d getPointAt(std::uint16_t index) const;
    void setPointAt(std::uint16_t index, const WzGePoint3d& point);
    WzGeVector3d normal() const;

    bool isPlanar() const override { return true; }
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;
    void getEcs(WzGeMatrix3d& ecs) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    // The class's own fields of an R12 DWG entity record, through its R12 DWG
    // table (WzDbTrace.r12dwg.def).
    WzResult readR12DwgFields(WzDbR12DwgRecord& record);
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;
    // Edge markers 1..4 (kind 2); 5 "Invalid input" for anything else.
    WzResult getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                      const WzGeMatrix3d& viewXform, WzDbSubentityPathArray& paths,
                                      const WzDbObjectIdArray* pEntityPath = nullptr) const override;
    WzResult getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const override;
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;

protected:
    explicit WzDbTrace(WzDbTraceImpl* pImpl) noexcept;
};

using WzDbTracePtr = WzSmartPtr<WzDbTrace>;
