// The revolved surface: its creation data filed after the surface's part,
// built from a profile and an axis, transformed with its body.

#include "database/surfaces/WzDbRevolvedSurface.h"

#include <cmath>

#include "database/filing/WzDbFiledClass.h"
#include "database/modelerentities/WzDbSurfaceProfile.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/surfaces/WzDbRevolvedSurfaceImpl.h"
#include "database/surfaces/WzDbSurfaceFiling.h"
#include "geometry/base/WzGeSettings.h"
#include "runtime/errors/WzError.h"

// Keeps a revolved surface's body and the data it was made from in step. The body comes from the
// caller's SAT stream and is not computed here from the profile and axis, which are only recorded.
// Building and transforming both change the body first and touch the creation data only when that
// succeeded, so the two go on describing the same shape.
WZ_DB_DEFINE_CREATOR(AcDbRevolvedSurface, (&wzCreateObjectWithImpl<WzDbRevolvedSurface, WzDbRevolvedSurfaceImpl>))
WZ_DB_DEFINE_MEMBERS(WzDbRevolvedSurface, WzDbSurface, AcDbRevolvedSurface)

WzDbRevolvedSurface::WzDbRevolvedSurface(WzDbRevolvedSurfaceImpl* pImpl) noexcept : WzDbSurface(pImpl) {}

WzSmartPtr<WzDbRevolvedSurface> WzDbRevolvedSurface::createObject()
{
    return wzCreateObjectWithImpl<WzDbRevolvedSurface, WzDbRevolvedSurfaceImpl>();
}

namespace
{
using RevolvedFiling = wzsurfaces::KindFiling<WzDbRevolvedSurfaceImpl>;

struct RevolvedProfileStep
    : wzsurfaces::EntityStep<WzDbRevolvedSurfaceImpl, &WzDbRevolvedSurfaceImpl::m_pRevolveEntity, 90>
{
};

#define WZ_ROWS RevolvedFieldRows
#define WZ_ROWS_TABLE "database/surfaces/WzDbRevolvedSurface.fields.def"
#include "database/filing/WzDbFieldRows.inc"

struct RevolvedFiledClass
{
    using Impl = WzDbRevolvedSurfaceImpl;
    using Rows = RevolvedFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbRevolvedSurface";
    static RevolvedFiling filed(const Impl* p) { return RevolvedFiling::filed(p); }
    // Groups of no row are passed over and counted (the record was read
    // short).
    static void otherGroup(WzDbRevolvedSurface*, Impl&, WzDbDxfFiler* pFiler, int) { pFiler->passOverGroup(); }
};

// The cast is unchecked, so the object must be a revolved surface. It gives a writable record even
// for a const object; callers see to the open state themselves.
WzDbRevolvedSurfaceImpl& revolvedRecord(const WzDbObject* pObject)
{
    return *static_cast<WzDbRevolvedSurfaceImpl*>(WzDbObjectImpl::getImpl(pObject));
}
} // namespace

WZ_FILED_DWG(WzDbRevolvedSurface, WzDbSurface, RevolvedFiledClass)
WZ_FILED_DXF(WzDbRevolvedSurface, WzDbSurface, RevolvedFiledClass)

WzResult WzDbRevolvedSurface::buildFromRevolution(const WzDbEntity* pProfile, const WzGePoint3d& axisPoint,
                                                  const WzGeVector3d& axisVector, double revolveAngle,
                                                  double startAngle, const WzDbRevolveOptions& options,
                                                  WzStreamBuf* pSat)
{
    requireWriteOpen();
    // Nested hypot gives the length without overflow from squaring large components: (3, 4, 12)
    // gives 5, then 13.
    const double length = std::hypot(std::hypot(axisVector.x, axisVector.y), axisVector.z);
    // The comparison is negated so that a NaN length is refused as well; a plain less-than test
    // would let it through.
    if (!pProfile || !(length > WzGeSettings::defaultTolerance.vectorValue)) throw WzError(eInvalidInput);
    if (!pSat) return eNotImplementedYet;
    const WzResult result = wzsurfaces::setBodyFromSat(this, pSat);
    if (result != eOk) return result;
    WzDbRevolvedSurfaceImpl& r = revolvedRecord(this);
    r.m_pRevolveEntity = wzprofiles::copyProfileEntity(pProfile);
    // The axis is stored as given, not normalised: (0, 0, 2) keeps its length of 2.
    r.m_axisPoint = axisPoint;
    r.m_axisVector = axisVector;
    r.m_revolveAngle = revolveAngle;
    r.m_startAngle = startAngle;
    r.m_revolveOptions = options;
    // The surface may have been built and moved before, so what earlier transforms gathered is
    // reset along with the draft distances and the solid flag.
    r.m_revolvedEntityTransform = WzGeMatrix3d();
    r.m_startDraftDistance = 0.0;
    r.m_endDraftDistance = 0.0;
    r.m_solid = false;
    return eOk;
}

WzResult WzDbRevolvedSurface::subTransformBy(const WzGeMatrix3d& xform)
{
    // Matrices the body refuses end here. A surface without a model still gets eOk for an accepted
    // matrix, so its creation data moves all the same.
    const WzResult result = WzDbSurface::subTransformBy(xform);
    // The creation data moves only with the body.
    if (result != eOk) return result;
    WzDbRevolvedSurfaceImpl& r = revolvedRecord(this);
    r.m_axisPoint.transformBy(xform);
    // A direction takes no translation: a move by (5, 0, 0) shifts the axis point by 5 but leaves
    // the vector (0, 0, 1) unchanged.
    r.m_axisVector = wzsurfaces::linearPart(xform, r.m_axisVector);
    wzsurfaces::transformCreationEntity(r.m_pRevolveEntity.get(), xform);
    // Matrix products depend on order. From the identity, a transform by A and then by B leaves A
    // x B here.
    r.m_revolvedEntityTransform = r.m_revolvedEntityTransform * xform;
    return eOk;
}
