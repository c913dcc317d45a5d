// The modeling operations a region, 3D solid and body offer: each checks
// its open state and its arguments, then hands the work to its
// implementation (WzDbModelerGeometryModeling.cpp), where the body does it
// or, for what this modeler does not provide, answers 3.

#include <cmath>
#include <iterator>

#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzDbHandle.h"

namespace
{
// Fetches the modeler record behind an entity. The cast is unchecked, so pass only an object whose
// record is a WzDbModelerGeometryImpl. The reference is mutable even for a const object, which
// lets const queries reach non-const record methods; checking the open state first is left to the
// caller.
WzDbModelerGeometryImpl& entityModelingImpl(const WzDbObject* pObject)
{
    return *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pObject));
}

using EntityOpen = WzDbModelerGeometryImpl::EntityOpen;
using EntityRow = WzDbModelerGeometryImpl::EntityOperationRow;

// The solid's own operations that reach an operation the modeler lacks, by
// their place in the solid's order; 51 and 57 answer 3 themselves.
constexpr EntityRow kSolidOtherOperations[] = {
    {6, EntityOpen::kWrite, 9},    {7, EntityOpen::kWrite, 10},   {9, EntityOpen::kWrite, 11},
    {10, EntityOpen::kWrite, 12},  {11, EntityOpen::kRead, 55},   {12, EntityOpen::kRead, 61},
    {13, EntityOpen::kRead, 62},   {14, EntityOpen::kRead, 63},   {15, EntityOpen::kWrite, 64},
    {16, EntityOpen::kWrite, 65},  {17, EntityOpen::kWrite, 66},  {18, EntityOpen::kWrite, 50},
    {19, EntityOpen::kWrite, 67},  {22, EntityOpen::kWrite, 14},  {23, EntityOpen::kWrite, 15},
    {24, EntityOpen::kWrite, 68},  {26, EntityOpen::kWrite, 16},  {27, EntityOpen::kWrite, 17},
    {34, EntityOpen::kRead, 27},   {35, EntityOpen::kRead, 28},   {36, EntityOpen::kWrite, 42},
    {37, EntityOpen::kWrite, 43},  {38, EntityOpen::kWrite, 19},  {39, EntityOpen::kWrite, 23},
    {40, EntityOpen::kWrite, 20},  {41, EntityOpen::kWrite, 21},  {42, EntityOpen::kWrite, 22},
    {50, EntityOpen::kWrite, 35},  {51, EntityOpen::kNone, 0},    {52, EntityOpen::kWrite, 39},
    {57, EntityOpen::kNone, 0},
};
// Each entry is the row in this entity's own order, the open state it demands, and the operation's
// place in the record. Rows count per entity while places are shared: region row 9, body row 4 and
// solid row 34 all lead to place 27.
constexpr EntityRow kRegionOtherOperations[] = {
    {5, EntityOpen::kRead, 55},
    {7, EntityOpen::kRead, 61},
    {9, EntityOpen::kRead, 27},
    {10, EntityOpen::kRead, 28},
};
constexpr EntityRow kBodyOtherOperations[] = {
    {4, EntityOpen::kRead, 27},
    {5, EntityOpen::kRead, 28},
};

// The solid's operations on a face of another solid, and the operation
// each hands the face to.
struct SolidFaceOperation
{
    // Both are rows of the solid, not places: target is looked up again in kSolidOtherOperations.
    // Row 20 becomes row 22, which leads to place 14.
    std::int32_t row, target;
};
// Every target must have an entry in kSolidOtherOperations, or the hand-over ends in
// eInvalidInput. The rows on the left have none there, so this table is their only way in.
constexpr SolidFaceOperation kSolidFaceOperations[] = {{20, 22}, {21, 22}, {25, 26}, {28, 27}};

// A value at most this small makes nothing.
constexpr double kSolidMinValue = 1e-10;
} // namespace

// Looks the row up in the entity's table, checks the open state its entry demands, then calls the
// record by place. The same code serves all three entities because everything that differs between
// them sits in the tables.
WzResult WzDbModelerGeometryImpl::entityOperation(const WzDbEntity* pEntity, const EntityOperationRow* pRows,
                                                  std::size_t count, std::int32_t row,
                                                  const OtherOperationArgs& args)
{
    const EntityOperationRow* pRow = nullptr;
    // Stops at the first match, so a second entry with the same row would never be reached.
    for (std::size_t i = 0; i < count && !pRow; ++i)
        if (pRows[i].row == row) pRow = &pRows[i];
    // An unknown row is refused before any open check; region row 6, for instance, gives
    // eInvalidInput whatever the region's open state.
    if (!pRow) return eInvalidInput;
    if (pRow->open == EntityOpen::kRead) pEntity->requireReadOpen();
    if (pRow->open == EntityOpen::kWrite) pEntity->requireWriteOpen();
    // Place 0 marks a row with no operation behind it. Solid rows 51 and 57 are such rows, and as
    // kNone matches neither test above, they answer without an open check.
    if (pRow->place == 0) return eNotImplementedYet;
    return entityModelingImpl(pEntity).otherOperation(pRow->place, args);
}

// Translates the material handle kept in the record into an object id of the given database. On
// any result but eOk, materialId keeps the value the caller had in it.
WzResult WzDbModelerGeometryImpl::getSubentMaterialId(WzDbDatabase* pDb, const WzDbSubentityId& id,
                                                      WzDbObjectId& materialId)
{
    if (id.type() != WzDbSubentityId::kFace || !pDb) return eInvalidInput;
    std::uint64_t handle = 0;
    const WzResult result = getSubentMaterial(id, handle);
    if (result != eOk) return result;
    // Handle 0 means the face has no material of its own: the answer is then a null id with eOk,
    // not an error.
    materialId = handle ? pDb->objectIdForHandle(WzDbHandle(handle), false) : WzDbObjectId();
    return eOk;
}

// --- what the three entities share -------------------------------------------

#define WZ_DB_MODELER_GEOMETRY_MODELING_OPS(Class, rows)                                       \
    WzResult Class::setModelerBody(WzModelerGeometry* pBody)                                   \
    {                                                                                          \
        requireWriteOpen();                                                                    \
        return entityModelingImpl(this).setModelerBody(pBody);                                 \
    }                                                                                          \
    WzSmartPtr<WzModelerGeometry> Class::body() const                                          \
    {                                                                                          \
        requireReadOpen();                                                                     \
        return entityModelingImpl(this).modelerBody();                                         \
    }                                                                                          \
    WzResult Class::otherModelingOperation(std::int32_t row, const WzDbModelingArgs& args)     \
    {                                                                                          \
        return otherModelingOperationOf(this, rows, row, args);                                \
    }

namespace
{
// Serves the region and the body, which need no checks beyond their table. The solid gets the
// overload below, since a non-template function wins over a template when both match exactly; if
// its parameters stopped matching exactly, solids could end up here and lose their extra checks.
template <class Entity, std::size_t N>
WzResult otherModelingOperationOf(Entity* pEntity, const EntityRow (&rows)[N], std::int32_t row,
                                  const WzDbModelingArgs& args)
{
    return WzDbModelerGeometryImpl::entityOperation(pEntity, rows, row, args);
}

// The solid's own: a face of another solid handed on, and the checks of its
// other operations before the open state.
WzResult otherModelingOperationOf(WzDb3dSolid* pSolid, const EntityRow (&rows)[std::size(kSolidOtherOperations)],
                                  std::int32_t row, const WzDbModelingArgs& args)
{
    // Row 29 has no table entry and would otherwise give eInvalidInput. It reports by throwing, so
    // a caller has to expect a WzError here where other rows return a code.
    if (row == 29)
    {
        pSolid->requireReadOpen();
        throw WzError(eNotImplementedYet);
    }
    // Tested before the open state. The sign is free, so -2.5 passes, while 0 and exactly 1e-10
    // are refused; the negated form also refuses NaN, for which every comparison is false.
    if (row == 36 && !(std::fabs(args.distance) > kSolidMinValue)) return eInvalidInput;
    for (const SolidFaceOperation& op : kSolidFaceOperations)
    {
        if (op.row != row) continue;
        pSolid->requireWriteOpen();
        // The cast gives null both for a null pEntity and for an entity that is no solid, so one
        // test below covers both.
        const auto* pOther = dynamic_cast<const WzDb3dSolid*>(args.pEntity);
        if (!pOther || args.subentity.type() != WzDbSubentityId::kFace) return eInvalidInput;
        WzSmartPtr<WzDbEntity> pFace;
        // The copy checks that the other solid is open for read. Whatever code a failed copy
        // returns, the caller sees eInvalidInput.
        if (pOther->copyFaceAsEntity(args.subentity, pFace) != eOk || !pFace) return eInvalidInput;
        // Works on a copy so that the caller's arguments keep naming the other solid. pFace owns
        // the copied face, and the raw pointer set here is good only until this function returns.
        WzDbModelingArgs onFace = args;
        onFace.pEntity = pFace.get();
        // Goes straight to the table lookup rather than back through this function. Row 25, for
        // example, arrives as row 26 and reaches place 16 with the copied face as its entity.
        return WzDbModelerGeometryImpl::entityOperation(pSolid, rows, op.target, onFace);
    }
    return WzDbModelerGeometryImpl::entityOperation(pSolid, rows, row, args);
}
} // namespace

// These expansions must stay below both otherModelingOperationOf overloads, which their bodies
// call by name. They check the open state themselves for setModelerBody and body, but leave it to
// the row's entry for otherModelingOperation.
WZ_DB_MODELER_GEOMETRY_MODELING_OPS(WzDbRegion, kRegionOtherOperations)
WZ_DB_MODELER_GEOMETRY_MODELING_OPS(WzDb3dSolid, kSolidOtherOperations)
WZ_DB_MODELER_GEOMETRY_MODELING_OPS(WzDbBody, kBodyOtherOperations)
#undef WZ_DB_MODELER_GEOMETRY_MODELING_OPS

// --- the region ---------------------------------------------------------------

WzResult WzDbRegion::getNormal(WzGeVector3d& normal) const
{
    requireReadOpen();
    WzGePlane plane;
    const WzResult result = entityModelingImpl(this).getPlane(plane);
    // normal is written on both paths, so only the result tells a region that really faces along Z
    // from one without a usable plane.
    normal = result == eOk ? plane.normal() : WzGeVector3d::kZAxis;
    return result;
}

WzResult WzDbRegion::edgesLength(double& length) const
{
    requireReadOpen();
    return entityModelingImpl(this).edgesLength(length);
}

// --- the 3D solid ---------------------------------------------------------------

WzResult WzDb3dSolid::createBox(double x, double y, double z)
{
    // As in the other primitives, only the open state is checked here; the sizes go to the record
    // as given and its result comes back unchanged.
    requireWriteOpen();
    return entityModelingImpl(this).createBox(x, y, z);
}

WzResult WzDb3dSolid::createFrustum(double height, double xRadius, double yRadius, double topXRadius)
{
    requireWriteOpen();
    return entityModelingImpl(this).createFrustum(height, xRadius, yRadius, topXRadius);
}

WzResult WzDb3dSolid::createSphere(double radius)
{
    requireWriteOpen();
    return entityModelingImpl(this).createSphere(radius);
}

WzResult WzDb3dSolid::createTorus(double majorRadius, double minorRadius)
{
    requireWriteOpen();
    return entityModelingImpl(this).createTorus(majorRadius, minorRadius);
}

WzResult WzDb3dSolid::createWedge(double x, double y, double z)
{
    requireWriteOpen();
    return entityModelingImpl(this).createWedge(x, y, z);
}

WzResult WzDb3dSolid::copyEdgeAsEntity(const WzDbSubentityId& id, WzSmartPtr<WzDbEntity>& pEntity) const
{
    requireReadOpen();
    // copySubentity serves edges and faces alike, so the kind has to be settled here. A refused id
    // leaves pEntity as it was.
    if (id.type() != WzDbSubentityId::kEdge) return eInvalidInput;
    return entityModelingImpl(this).copySubentity(id, pEntity);
}

// Also used by the face operations above, where it runs on the other solid rather than on the one
// being changed.
WzResult WzDb3dSolid::copyFaceAsEntity(const WzDbSubentityId& id, WzSmartPtr<WzDbEntity>& pEntity) const
{
    requireReadOpen();
    if (id.type() != WzDbSubentityId::kFace) return eInvalidInput;
    return entityModelingImpl(this).copySubentity(id, pEntity);
}

WzResult WzDb3dSolid::setSubentColor(const WzDbSubentityId& id, const WzCmColor& color)
{
    requireWriteOpen();
    if (id.type() != WzDbSubentityId::kFace && id.type() != WzDbSubentityId::kEdge) return eInvalidInput;
    return entityModelingImpl(this).setSubentColor(id, color);
}

WzResult WzDb3dSolid::getSubentColor(const WzDbSubentityId& id, WzCmColor& color) const
{
    requireReadOpen();
    if (id.type() != WzDbSubentityId::kFace && id.type() != WzDbSubentityId::kEdge) return eInvalidInput;
    return entityModelingImpl(this).getSubentColor(id, color);
}

WzResult WzDb3dSolid::setSubentMaterial(const WzDbSubentityId& id, const WzDbObjectId& materialId)
{
    requireWriteOpen();
    if (id.type() != WzDbSubentityId::kFace) return eInvalidInput;
    return entityModelingImpl(this).setSubentMaterial(id, materialId);
}

WzResult WzDb3dSolid::getSubentMaterial(const WzDbSubentityId& id, WzDbObjectId& materialId) const
{
    requireReadOpen();
    // The kind check sits in getSubentMaterialId, together with the refusal of a null database(),
    // so a solid outside a database gets eInvalidInput even for a valid face.
    return entityModelingImpl(this).getSubentMaterialId(database(), id, materialId);
}

WzResult WzDb3dSolid::setSubentMaterialMapper(const WzDbSubentityId& id, const WzGeMatrix3d& transform,
                                              std::uint8_t projection, std::uint8_t tiling,
                                              std::uint8_t autoTransform)
{
    requireWriteOpen();
    // Comes after the open check, so a wrong kind is reported only on a solid open for write. The
    // three byte settings pass on unexamined.
    if (id.type() != WzDbSubentityId::kFace) return eInvalidInput;
    return entityModelingImpl(this).setSubentMaterialMapper(id, transform, projection, tiling, autoTransform);
}

WzResult WzDb3dSolid::getSubentMaterialMapper(const WzDbSubentityId& id, WzGeMatrix3d& transform,
                                              std::uint8_t& projection, std::uint8_t& tiling,
                                              std::uint8_t& autoTransform) const
{
    requireReadOpen();
    if (id.type() != WzDbSubentityId::kFace) return eInvalidInput;
    return entityModelingImpl(this).getSubentMaterialMapper(id, transform, projection, tiling, autoTransform);
}

bool WzDb3dSolid::historyFlagA() const
{
    // The downcast relies on a solid's record being a WzDb3dSolidImpl, the type that holds the
    // history flags; region and body records must not come this way.
    return static_cast<const WzDb3dSolidImpl&>(entityModelingImpl(this)).historyFlagA();
}

bool WzDb3dSolid::historyFlagB() const
{
    return static_cast<const WzDb3dSolidImpl&>(entityModelingImpl(this)).historyFlagB();
}

WzResult WzDb3dSolid::setHistoryFlagA(bool flag)
{
    // The open state is checked before the record answers, so a solid not open for write never
    // gets as far as the record's own result.
    requireWriteOpen();
    return static_cast<WzDb3dSolidImpl&>(entityModelingImpl(this)).setHistoryFlagA(flag);
}

WzResult WzDb3dSolid::setHistoryFlagB(bool flag)
{
    requireWriteOpen();
    return static_cast<WzDb3dSolidImpl&>(entityModelingImpl(this)).setHistoryFlagB(flag);
}
