// The plane surface: the surface's record alone, built from a region and
// exploded into one.

#include "database/surfaces/WzDbPlaneSurface.h"

#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/surfaces/WzDbSurfaceFiling.h"
#include "database/surfaces/WzDbSurfaceImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

// Moves a model between a region and a plane surface through memory streams. buildFromRegion
// writes the region's model out and reads it in as the body; subExplode copies the stored stream
// into a new region. Neither leaves the two entities sharing a stream.
WZ_DB_DEFINE_CREATOR(AcDbPlaneSurface, (&wzCreateObjectWithImpl<WzDbPlaneSurface, WzDbPlaneSurfaceImpl>))
WZ_DB_DEFINE_MEMBERS(WzDbPlaneSurface, WzDbSurface, AcDbPlaneSurface)

WzDbPlaneSurface::WzDbPlaneSurface(WzDbPlaneSurfaceImpl* pImpl) noexcept : WzDbSurface(pImpl) {}

WzSmartPtr<WzDbPlaneSurface> WzDbPlaneSurface::createObject()
{
    return wzCreateObjectWithImpl<WzDbPlaneSurface, WzDbPlaneSurfaceImpl>();
}

WzResult WzDbPlaneSurface::buildFromRegion(const WzDbRegion* pRegion)
{
    requireWriteOpen();
    const WzMemoryStreamPtr pModel = newMemoryStream(2048);
    const WzResult result = wzWriteModelerEntityModel(pRegion, pModel.get());
    // A region that cannot be written ends the build before the present body is touched.
    if (result != eOk) return result;
    pModel->rewind();
    return wzsurfaces::setBodyFromSat(this, pModel.get());
}

WzResult WzDbPlaneSurface::getPlane(WzGePlane& plane, int& planarity) const
{
    auto* pImpl = static_cast<WzDbPlaneSurfaceImpl*>(requireReadOpen());
    // Set before the plane is looked for, so it is 1 on failure too; only the returned code tells
    // whether the plane was found.
    planarity = 1;
    return pImpl->getPlane(plane);
}

WzResult WzDbPlaneSurface::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    const auto* pImpl = static_cast<const WzDbPlaneSurfaceImpl*>(requireReadOpen());
    WzStreamBuf* pModel = pImpl->m_pModelData.get();
    if (!pModel || pModel->size() == 0) return eEmptyACISNotAllowed;
    const WzRxClass* pClass = WzDbRegion::desc();
    // There is no class descriptor to create a region from until the class has been registered.
    if (!pClass) throw WzError(eNotInitializedYet);
    const WzSmartPtr<WzDbRegion> pRegion = tryCast<WzDbRegion>(pClass->createObject().get());
    if (!pRegion) return eNotApplicable;
    const WzMemoryStreamPtr pCopy = newMemoryStream(2048);
    pModel->copyRangeTo(pCopy.get(), 0, pModel->size());
    // The copy is taken from the surface's own stream, so its position is put back even though
    // this method is const.
    pModel->rewind();
    pCopy->rewind();
    auto* pRegionImpl = static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pRegion.get()));
    pRegionImpl->m_pModelData = WzStreamBufPtr(pCopy.get());
    // Appended last, so a failure leaves the caller's array as it was; entries already in it are
    // kept.
    entities.append(WzRxObjectPtr(pRegion.get()));
    return eOk;
}
