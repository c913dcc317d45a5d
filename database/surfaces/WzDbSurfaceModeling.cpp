// The modeling operations of a surface: each checks the open state and its
// arguments, then hands the work to the modeler body through the
// modeler-geometry record the surfaces share with the region, 3D solid and
// body (database/modelerentities), so that a surface and a solid answer
// alike for what the body does.

#include "database/surfaces/WzDbSurface.h"

#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/surfaces/WzDbPlaneSurface.h"
#include "database/surfaces/WzDbSurfaceImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzDbHandle.h"

namespace
{
enum SurfaceCombination
{
    kSurfaceUnite = 0,
    kSurfaceIntersect = 1,
    kSurfaceSubtract = 2,
};

WzDbModelerGeometryImpl& surfaceModelingRecord(const WzDbObject* pObject)
{
    return *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pObject));
}

// The record of an entity whose geometry is a modeler body (a surface, 3D
// solid, region or body); null for another entity.
WzDbModelerGeometryImpl* combinableRecord(const WzDbEntity* pEntity)
{
    if (!pEntity) return nullptr;
    if (!dynamic_cast<const WzDbSurface*>(pEntity) && !dynamic_cast<const WzDb3dSolid*>(pEntity) &&
        !dynamic_cast<const WzDbRegion*>(pEntity) && !dynamic_cast<const WzDbBody*>(pEntity))
        return nullptr;
    return dynamic_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pEntity));
}

bool surfaceModelEmpty(const WzDbModelerGeometryImpl& r) { return !r.m_pModelData || r.m_pModelData->size() == 0; }

// A new entity of the class that holds a body of that kind.
WzSmartPtr<WzDbEntity> entityForBodyKind(std::int32_t kind)
{
    const WzRxClass* pClass = kind == 4   ? WzDbSurface::desc()
                              : kind == 2 ? WzDb3dSolid::desc()
                              : kind == 3 ? WzDbRegion::desc()
                                          : WzDbBody::desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    return tryCast<WzDbEntity>(pClass->createObject().get());
}

// The combination of the surface's body with the other's, on scratch copies
// of both models: the entities keep theirs whatever the modeler answers.
// The result entity takes the surface's properties.
WzResult combineSurfaceBodies(const WzDbSurface* pSurface, WzDbModelerGeometryImpl& other, int kind,
                              WzArray<WzSmartPtr<WzDbEntity>>& results)
{
    WzDbModelerGeometryImpl& self = surfaceModelingRecord(pSurface);
    // The entities' own bodies first: a model that makes no body is not
    // handed to the modeler a second time.
    if (!self.modelerBody()) return eNotImplementedYet;
    if (!other.modelerBody()) return eNotApplicable;
    const WzModelerGeometryPtr pResult = wzmodeler::bodyOfModel(self.m_pModelData.get());
    const WzModelerGeometryPtr pTool = wzmodeler::bodyOfModel(other.m_pModelData.get());
    if (!pResult || !pTool) return eGeneralModelingFailure;
    const WzResult result = pResult->booleanOper(kind, pTool.get());
    if (result != eOk) return result;
    const WzSmartPtr<WzDbEntity> pEntity = entityForBodyKind(pResult->bodyKind());
    if (!pEntity) return eNotApplicable;
    const WzResult stored = surfaceModelingRecord(pEntity.get()).setModelerBody(pResult.get());
    if (stored != eOk) return stored;
    pEntity->copyPropertiesFrom(pSurface, true);
    results.append(pEntity);
    return eOk;
}

// A combination whose result must be a surface.
WzResult combineIntoSurface(const WzDbSurface* pSurface, WzDbModelerGeometryImpl& other, int kind,
                            WzSmartPtr<WzDbSurface>& pOut)
{
    WzArray<WzSmartPtr<WzDbEntity>> results;
    const WzResult result = combineSurfaceBodies(pSurface, other, kind, results);
    if (result != eOk) return result;
    WzSmartPtr<WzDbSurface> pResult =
        results.isEmpty() ? WzSmartPtr<WzDbSurface>() : tryCast<WzDbSurface>(results[0].get());
    if (!pResult) return eNotApplicable;
    pOut = pResult;
    return eOk;
}
} // namespace

WzSmartPtr<WzModelerGeometry> WzDbSurface::body() const
{
    requireReadOpen();
    return surfaceModelingRecord(this).modelerBody();
}

WzResult WzDbSurface::setModelerBody(WzModelerGeometry* pBody)
{
    requireWriteOpen();
    return surfaceModelingRecord(this).setModelerBody(pBody);
}

WzResult WzDbSurface::getSubentColor(const WzDbSubentityId& id, WzCmColor& color) const
{
    requireReadOpen();
    if (id.type() != WzDbSubentityId::kFace && id.type() != WzDbSubentityId::kEdge) return eInvalidInput;
    return surfaceModelingRecord(this).getSubentColor(id, color);
}

WzResult WzDbSurface::setSubentColor(const WzDbSubentityId& id, const WzCmColor& color)
{
    requireWriteOpen();
    if (id.type() != WzDbSubentityId::kFace && id.type() != WzDbSubentityId::kEdge) return eInvalidInput;
    return surfaceModelingRecord(this).setSubentColor(id, color);
}

WzResult WzDbSurface::setSubentMaterial(const WzDbSubentityId& id, const WzDbObjectId& materialId)
{
    requireWriteOpen();
    if (id.type() != WzDbSubentityId::kFace) return eInvalidInput;
    return surfaceModelingRecord(this).setSubentMaterial(id, materialId);
}

WzResult WzDbSurface::getSubentMaterial(const WzDbSubentityId& id, WzDbObjectId& materialId) const
{
    requireReadOpen();
    return surfaceModelingRecord(this).getSubentMaterialId(database(), id, materialId);
}

WzResult WzDbSurface::setSubentMaterialMapper(const WzDbSubentityId& id, const WzGeMatrix3d& transform,
                                              std::uint8_t projection, std::uint8_t tiling,
                                              std::uint8_t autoTransform)
{
    requireWriteOpen();
    if (id.type() != WzDbSubentityId::kFace) return eInvalidInput;
    return surfaceModelingRecord(this).setSubentMaterialMapper(id, transform, projection, tiling, autoTransform);
}

WzResult WzDbSurface::getSubentMaterialMapper(const WzDbSubentityId& id, WzGeMatrix3d& transform,
                                              std::uint8_t& projection, std::uint8_t& tiling,
                                              std::uint8_t& autoTransform) const
{
    requireReadOpen();
    if (id.type() != WzDbSubentityId::kFace) return eInvalidInput;
    return surfaceModelingRecord(this).getSubentMaterialMapper(id, transform, projection, tiling, autoTransform);
}

WzResult WzDbSurface::intersectWith(const WzDbEntity* pEntity, WzArray<WzSmartPtr<WzDbEntity>>& results) const
{
    requireReadOpen();
    WzDbModelerGeometryImpl* pOther = combinableRecord(pEntity);
    if (!pOther || surfaceModelEmpty(*pOther)) return eInvalidInput;
    return combineSurfaceBodies(this, *pOther, kSurfaceIntersect, results);
}

WzResult WzDbSurface::uniteWithSurface(const WzDbSurface* pSurface, WzSmartPtr<WzDbSurface>& pResult) const
{
    if (!pSurface) return eInvalidInput;
    requireReadOpen(pSurface);
    WzDbModelerGeometryImpl& other = surfaceModelingRecord(pSurface);
    if (surfaceModelEmpty(other)) return eNotApplicable;
    return combineIntoSurface(this, other, kSurfaceUnite, pResult);
}

WzResult WzDbSurface::subtractSolid(const WzDb3dSolid* pSolid, WzSmartPtr<WzDbSurface>& pResult) const
{
    if (!pSolid) return eInvalidInput;
    WzDbModelerGeometryImpl& other = surfaceModelingRecord(pSolid);
    if (surfaceModelEmpty(other)) return eNotApplicable;
    return combineIntoSurface(this, other, kSurfaceSubtract, pResult);
}

WzResult WzDbSurface::subtractSurface(const WzDbSurface* pSurface, WzSmartPtr<WzDbSurface>& pResult) const
{
    if (!pSurface) return eInvalidInput;
    requireReadOpen(pSurface);
    WzDbModelerGeometryImpl& other = surfaceModelingRecord(pSurface);
    if (surfaceModelEmpty(other)) return eNotApplicable;
    return combineIntoSurface(this, other, kSurfaceSubtract, pResult);
}

WzResult WzDbSurface::intersectWithSolid(const WzDb3dSolid* pSolid, WzArray<WzSmartPtr<WzDbEntity>>& results) const
{
    if (!pSolid) return eInvalidInput;
    WzDbModelerGeometryImpl& other = surfaceModelingRecord(pSolid);
    if (surfaceModelEmpty(other)) return eNotApplicable;
    return combineSurfaceBodies(this, other, kSurfaceIntersect, results);
}

WzResult WzDbSurface::intersectWithSurface(const WzDbSurface* pSurface,
                                           WzArray<WzSmartPtr<WzDbEntity>>& results) const
{
    if (!pSurface) return eInvalidInput;
    requireReadOpen(pSurface);
    WzDbModelerGeometryImpl& other = surfaceModelingRecord(pSurface);
    if (surfaceModelEmpty(other)) return eNotApplicable;
    return combineSurfaceBodies(this, other, kSurfaceIntersect, results);
}

WzResult WzDbSurface::otherModelingOperation(std::int32_t row, const WzDbModelingArgs& args)
{
    using Open = WzDbModelerGeometryImpl::EntityOpen;
    // The surface's own operations the modeler lacks, by their place in the
    // surface's order, and the place of the implementation's operation each
    // reaches (61 to 65 are the surface record's own); 22 answers 3 itself.
    static constexpr WzDbModelerGeometryImpl::EntityOperationRow kRows[] = {
        {5, Open::kRead, 61},   {6, Open::kRead, 62},   {7, Open::kRead, 55},   {10, Open::kNone, 27},
        {11, Open::kNone, 28},  {18, Open::kWrite, 12}, {19, Open::kRead, 40},  {20, Open::kWrite, 63},
        {21, Open::kWrite, 64}, {22, Open::kNone, 0},   {23, Open::kWrite, 36}, {30, Open::kWrite, 65},
    };
    WzDbModelingArgs passed = args;
    // Two of them tell a surface with creation data of its own from the
    // plain and the plane surface.
    if (row == 20 || row == 21)
        passed.flag = dynamicClass() != WzDbSurface::desc() && dynamicClass() != WzDbPlaneSurface::desc();
    return WzDbModelerGeometryImpl::entityOperation(this, kRows, row, passed);
}
