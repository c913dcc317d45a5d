// The dimension of an R12 DWG record through WzDbDimension.r12dwg.def.

#include "database/dimensions/WzDbDimensionR12Dwg.h"

#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/kinds/WzDbDimensionKindsImpl.h"
#include "database/filing/WzDbR12DwgFieldTable.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
// What the record holds, before the class is known; the defaults are those
// of a new dimension.
struct R12DimensionValues
{
    WzDbObjectId block;
    WzGePoint3d definitionPoint;
    WzGePoint3d textPoint;
    WzGePoint3d blockPosition;
    std::uint8_t kind = 0;
    WzString text;
    WzGePoint3d points[4];
    double leaderLength = 0.0;
    double rotation = 0.0;
    double obliqueAngle = 0.0;
    double textRotation = 0.0;
    double unused = 0.0;
    double blockRotation = 0.0;
    double horizontalRotation = 0.0;
    WzGeVector3d normal{0.0, 0.0, 1.0};
    WzDbObjectId dimStyle;
};

// The rows of WzDbDimension.r12dwg.def as one visit.
#define WZ_ROWS DimensionR12DwgRows
#define WZ_ROWS_TABLE "database/dimensions/WzDbDimension.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"

// The kind byte's low five bits, in the order of those files.
const WzDbClass::Id kR12DimensionRows[7] = {
    WzDbClass::AcDbRotatedDimension,   WzDbClass::AcDbAlignedDimension,
    WzDbClass::AcDb2LineAngularDimension, WzDbClass::AcDbDiametricDimension,
    WzDbClass::AcDbRadialDimension,    WzDbClass::AcDb3PointAngularDimension,
    WzDbClass::AcDbOrdinateDimension};
} // namespace

WzSmartPtr<WzDbEntity> wzDbReadR12DwgDimension(WzDbR12DwgRecord& record)
{
    R12DimensionValues d;
    wzr12dwg::readR12DwgTable(record, d, DimensionR12DwgRows{});
    const int kind = d.kind & 0x1F;
    if (kind > 6) throw WzError(eInvalidIndex);
    WzSmartPtr<WzDbEntity> pEntity = WzDbR12DwgRecord::newEntity(kR12DimensionRows[kind]);
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pEntity.get());
    auto* p = static_cast<WzDbDimensionImpl*>(pImpl);
    p->m_dimBlockId = d.block;
    p->m_definitionPoint = d.definitionPoint;
    p->m_textPosition = WzGePoint2d(d.textPoint.x, d.textPoint.y);
    p->m_elevation = d.textPoint.z;
    p->m_blockPosition = WzGePoint2d(d.blockPosition.x, d.blockPosition.y);
    p->m_dimensionText = d.text;
    p->m_textRotation = d.textRotation;
    p->m_blockRotation = d.blockRotation;
    p->m_horizontalRotation = d.horizontalRotation;
    p->m_normal = d.normal;
    p->m_dimStyleId = d.dimStyle;
    p->m_singleUseBlock = (d.kind & 0x20) != 0;
    p->m_xTypeOrdinate = (d.kind & 0x40) != 0;
    p->m_userDefinedTextPosition = (d.kind & 0x80) != 0;
    switch (kind)
    {
    case 0:
    case 1:
    {
        // Only the linear kinds have extension lines to slant.
        auto* q = static_cast<WzDbAlignedDimensionImpl*>(pImpl);
        q->m_extLine1Origin = d.points[0];
        q->m_extLine2Origin = d.points[1];
        q->m_obliqueAngle = d.obliqueAngle;
        if (kind == 0) static_cast<WzDbRotatedDimensionImpl*>(pImpl)->m_rotation = d.rotation;
        break;
    }
    case 2:
    {
        // Both lines' ends, the end of the second line being the definition
        // point's place in these files; the arc point is the fourth point,
        // in plane coordinates.
        auto* q = static_cast<WzDb2LineAngularDimensionImpl*>(pImpl);
        q->m_extLine1Origin = d.points[0];
        q->m_extLine2Origin = d.points[1];
        q->m_angleVertex = d.points[2];
        q->m_arcPoint = d.points[3];
        q->arcPointToWorld();
        break;
    }
    case 3:
    case 4:
    {
        auto* q = static_cast<WzDbRadialDimensionImpl*>(pImpl);
        q->m_chordPoint = d.points[2];
        q->m_leaderLength = d.leaderLength;
        break;
    }
    case 5:
    {
        auto* q = static_cast<WzDb3PointAngularDimensionImpl*>(pImpl);
        q->m_extLine1Origin = d.points[0];
        q->m_extLine2Origin = d.points[1];
        q->m_angleVertex = d.points[2];
        break;
    }
    default:
    {
        auto* q = static_cast<WzDbOrdinateDimensionImpl*>(pImpl);
        q->m_featurePoint = d.points[0];
        q->m_leaderEndPoint = d.points[1];
        break;
    }
    }
    return pEntity;
}
