/*
 * Files the creation entities a surface keeps beside its body, and loads a surface's model from a
 * stream. The DWG and DXF writers first settle whether an empty model may pass, then hand the
 * entity to the shared profile code and turn its empty-model error into one carrying the surface's
 * id. The readers return the profile code's result, which the field-table steps pass on.
 */
#include "database/surfaces/WzDbSurfaceFiling.h"

#include <cmath>

#include "database/filing/WzDbFiler.h"
#include "database/modelerentities/WzDbSurfaceProfile.h"
#include "database/modelerentities/WzEmptyAcisError.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"
#include "database/scene/WzDbSavedByVersion.h"
#include "database/surfaces/WzDbSurface.h"
#include "database/surfaces/WzDbSurfaceImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/versions/WzDwgVersion.h"

namespace wzsurfaces
{
namespace
{
// The size group of a creation entity's field data has the type's code.
constexpr int kProfileSizeCode = 90;

// For a file filer the host decides; a surface without a database, or a database without services,
// gives false, so empty models are refused there.
bool surfaceAllowsEmptyModel(const WzDbFiler* pFiler, const WzDbObjectImpl& surface)
{
    if (pFiler->kind() != WzDbFiler::FileFiler) return true;
    const WzDbHostAppServices* pServices = surface.m_pDatabase ? surface.m_pDatabase->appServices() : nullptr;
    return pServices && pServices->getAllowSavingEmptyAcisObjects();
}
} // namespace

void writeCreationEntity(WzDbDwgFiler* pFiler, const WzDbEntity* pEntity, const WzDbObjectImpl& surface)
{
    try
    {
        wzprofiles::writeProfileEntity(pFiler, pEntity, surfaceAllowsEmptyModel(pFiler, surface));
    }
    catch (const WzError& e)
    {
        // Only the empty-model code is translated; other errors travel on unchanged.
        if (e.code() != eEmptyACISNotAllowed) throw;
        throw WzEmptyAcisError(surface.m_id);
    }
}

WzResult readCreationEntity(WzDbDwgFiler* pFiler, WzSmartPtr<WzDbEntity>& pEntity)
{
    return wzprofiles::readProfileEntity(pFiler, pEntity);
}

void writeCreationEntityDxf(WzDbDxfFiler* pFiler, int code, const WzDbEntity* pEntity, const WzDbObjectImpl& surface)
{
    try
    {
        wzprofiles::writeProfileEntityDxf(pFiler, code, pEntity, surfaceAllowsEmptyModel(pFiler, surface), kProfileSizeCode);
    }
    catch (const WzError& e)
    {
        if (e.code() != eEmptyACISNotAllowed) throw;
        throw WzEmptyAcisError(surface.m_id);
    }
}

WzResult readCreationEntityDxf(WzDbDxfFiler* pFiler, WzSmartPtr<WzDbEntity>& pEntity)
{
    // The type has to be consumed first: it is the value of the group just met, and the profile
    // reader needs it to read the groups that follow.
    const std::int32_t type = pFiler->readInt32();
    return wzprofiles::readProfileEntityDxf(pFiler, type, pEntity, kProfileSizeCode);
}

WzResult setBodyFromSat(WzDbSurface* pSurface, WzStreamBuf* pSat)
{
    if (!pSat) return eInvalidInput;
    const std::uint64_t at = pSat->position();
    const std::uint64_t size = pSat->size();
    // Position counts, not just size: a 100-byte stream standing at 100 is refused, while one at
    // 40 gives its last 60 bytes.
    if (at >= size) return eInvalidInput;
    pSurface->requireWriteOpen();
    WzMemoryStreamPtr pModel = newMemoryStream(2048);
    pSat->copyRangeTo(pModel.get(), at, size);
    // Copying leaves the new stream at its end, so it goes back to the start for the next reader.
    pModel->rewind();
    auto& r = *static_cast<WzDbSurfaceImpl*>(WzDbObjectImpl::getImpl(pSurface));
    r.m_pModelData = WzStreamBufPtr(pModel.get());
    // The cached graphics were made from the replaced model.
    r.dropCachedGraphics();
    return eOk;
}

// The fourth column is left out, so a pure translation leaves the vector unchanged.
WzGeVector3d linearPart(const WzGeMatrix3d& m, const WzGeVector3d& v)
{
    return WzGeVector3d(m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z, m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
                        m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z);
}

void markSavedByObjectVersion(WzDbObject* pObject, int version)
{
    if (since(version, WzDwgVersion::R13) && before(version, WzDwgVersion::R2007)) appendSavedByObjectVersion(pObject);
}

void unmarkSavedByObjectVersion(WzDbObject* pObject, int version)
{
    // Unlike the marking, this has no lower bound: releases before R13 are covered too.
    if (before(version, WzDwgVersion::R2007)) dropSavedByObjectVersion(pObject);
}

void transformCreationEntity(WzDbEntity* pEntity, const WzGeMatrix3d& xform)
{
    if (pEntity) pEntity->transformBy(xform);
}
} // namespace wzsurfaces
