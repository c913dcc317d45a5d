// The modeling operations a region, 3D solid or body hands to the real body
// in its slot (made from the model bytes at the first need): each
// checks its arguments first; one that changes the model stores the body's
// new model as the entity's bytes and counts the change, one that fails
// leaves the model, the caches and the counter as they were.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "database/entities/WzDbEntity.h"
#include "database/modelerapi/WzModelerServices.h"
#include "database/modelerentities/WzDbMaterialResolver.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeSettings.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/values/WzCmColor.h"

namespace
{
// Runs the modeling operations on the body in the entity's slot and brings the entity's model
// bytes back into line with it. Queries get the real body from modelerBody() and pass its answer
// on, or an error when there is none. A change to that body is made first, and storeBodyModel()
// then writes it back as bytes; cached wires and material entries are adjusted or dropped where
// the change makes them stale. Operations the modeler lacks end in otherOperation(), where tables
// say which places exist, what is checked and whether the cached graphics go.
bool modelingModelEmpty(WzStreamBuf* pModel) { return !pModel || pModel->size() == 0; }

// A new empty body of the modeler; null without it.
WzModelerGeometryPtr modelingNewBody()
{
    const WzSmartPtr<WzModelerGeometryCreator> pCreator = modelerGeometryCreator();
    // Null from here means that the modeler is not there. The callers must test for it, and each
    // turns it into its own answer.
    return pCreator ? pCreator->newModelerBody() : WzModelerGeometryPtr();
}
} // namespace

WzModelerGeometryPtr wzmodeler::bodyOfModel(WzStreamBuf* pModel)
{
    if (modelingModelEmpty(pModel)) return WzModelerGeometryPtr();
    WzModelerGeometryPtr pBody = modelingNewBody();
    if (!pBody) return WzModelerGeometryPtr();
    // The stream may stand anywhere after an earlier reader, and the model has to be read from its
    // first byte.
    pModel->rewind();
    const WzResult result = pBody->readModel(pModel, nullptr, true);
    // Done before the result is looked at, so a failed read also leaves the stream at its start
    // for the next reader.
    pModel->rewind();
    // A body whose read failed is let go here, so callers need to test for null only.
    return result == eOk ? pBody : WzModelerGeometryPtr();
}

namespace
{
// A primitive: the body it builds into is new when the entity had none; the
// counter moves whatever the modeler answered.
template <class Make>
WzResult modelingPrimitive(WzDbModelerGeometryImpl& r, std::int32_t& counter, Make make)
{
    // The cached wires and silhouettes show the model as it was before the primitive.
    r.dropCachedGraphics();
    WzModelerGeometryPtr pBody = r.modelerBody();
    // Remembers how the result has to be stored. A body from modelerBody() already sits in the
    // slot, and storeBodyModel() writes it from there; a new one is known only to this function
    // until setModelerBody() gives it the slot.
    bool fresh = false;
    if (!pBody)
    {
        pBody = modelingNewBody();
        fresh = true;
    }
    // Still null here means no body could be made, and the primitive ends with eNotImplementedYet.
    const WzResult result = pBody ? make(*pBody) : eNotImplementedYet;
    // Stands before the test of the result, so a failed attempt counts too: one box made and one
    // refused raise the counter by 2.
    ++counter;
    if (result != eOk) return result;
    if (fresh)
        r.setModelerBody(pBody.get());
    else
        r.storeBodyModel();
    return eOk;
}
} // namespace

// The counter is private to the record, so the member passes it by reference to the free template,
// which could not reach it through r. The other primitives do the same.
WzResult WzDbModelerGeometryImpl::createBox(double x, double y, double z)
{
    return modelingPrimitive(*this, m_modificationCount, [&](WzModelerGeometry& b) { return b.createBox(x, y, z); });
}

WzResult WzDbModelerGeometryImpl::createFrustum(double height, double xRadius, double yRadius, double topXRadius)
{
    return modelingPrimitive(*this, m_modificationCount, [&](WzModelerGeometry& b) {
        return b.createFrustum(height, xRadius, yRadius, topXRadius);
    });
}

WzResult WzDbModelerGeometryImpl::createSphere(double radius)
{
    return modelingPrimitive(*this, m_modificationCount, [&](WzModelerGeometry& b) { return b.createSphere(radius); });
}

WzResult WzDbModelerGeometryImpl::createTorus(double majorRadius, double minorRadius)
{
    return modelingPrimitive(*this, m_modificationCount,
                             [&](WzModelerGeometry& b) { return b.createTorus(majorRadius, minorRadius); });
}

WzResult WzDbModelerGeometryImpl::createWedge(double x, double y, double z)
{
    return modelingPrimitive(*this, m_modificationCount, [&](WzModelerGeometry& b) { return b.createWedge(x, y, z); });
}

// Answers eGeneralModelingFailure without a body, where the neighbouring queries answer
// eNotImplementedYet.
WzResult WzDbModelerGeometryImpl::getPlane(WzGePlane& plane)
{
    const WzModelerGeometryPtr pBody = modelerBody();
    return pBody ? pBody->getPlane(plane) : eGeneralModelingFailure;
}

WzResult WzDbModelerGeometryImpl::copySubentity(const WzDbSubentityId& id, WzSmartPtr<WzDbEntity>& pEntity)
{
    const WzModelerGeometryPtr pBody = modelerBody();
    return pBody ? pBody->copySubentity(id, pEntity) : eNotImplementedYet;
}

// The ids in entityPath lead to the entity and come from the caller, since the record does not
// know where its entity is nested. The entity members pass a path of the entity's own id alone.
WzResult WzDbModelerGeometryImpl::getSubentPathsAtGsMarker(std::int32_t kind, std::int64_t gsMarker,
                                                           WzDbSubentityPathArray& paths,
                                                           const WzDbObjectIdArray& entityPath)
{
    const WzModelerGeometryPtr pBody = modelerBody();
    return pBody ? pBody->getSubentPathsAtGsMarker(kind, gsMarker, paths, entityPath) : eNotImplementedYet;
}

WzResult WzDbModelerGeometryImpl::getGsMarkersAtSubentPath(const WzDbSubentityPath& path,
                                                           WzArray<std::int64_t>& markers)
{
    const WzModelerGeometryPtr pBody = modelerBody();
    return pBody ? pBody->getGsMarkersAtSubentPath(path, markers) : eNotImplementedYet;
}

WzResult WzDbModelerGeometryImpl::setSubentColor(const WzDbSubentityId& id, const WzCmColor& color)
{
    const WzModelerGeometryPtr pBody = modelerBody();
    if (!pBody) return eNotImplementedYet;
    const WzResult result = pBody->setSubentColor(id, color);
    if (result != eOk) return result;
    // Until this call the colour exists in the body alone and would be lost when the slot is
    // emptied and the body made again from the bytes.
    storeBodyModel();
    // The cached isolines stay; those of the subentity take its colour.
    const std::int64_t marker = -std::int64_t(id.index());
    // Isoline wires carry the negated index of their subentity as selection marker: for index 5
    // the wires marked -5 are recoloured. The index is widened to 64 bits before the sign changes,
    // so the negation cannot overflow.
    for (WzDbModelerWire& w : m_record.m_wires)
        if (w.m_selectionMarker == marker) w.m_color = color.color();
    ++m_modificationCount;
    return eOk;
}

WzResult WzDbModelerGeometryImpl::getSubentColor(const WzDbSubentityId& id, WzCmColor& color)
{
    const WzModelerGeometryPtr pBody = modelerBody();
    return pBody ? pBody->getSubentColor(id, color) : eNotImplementedYet;
}

WzResult WzDbModelerGeometryImpl::setSubentMaterial(const WzDbSubentityId& id, const WzDbObjectId& material)
{
    // The entries go into the faces first: from here on the faces name the
    // materials themselves.
    applyMaterialEntries();
    // The entries may go only after applyMaterialEntries() has put them into the faces; the other
    // way round their materials would be lost.
    m_record.m_materials.clear();
    // Lets the entries be collected afresh from the faces when the entity is next filed to a
    // record that needs them.
    m_materialEntriesCollected = false;
    const WzModelerGeometryPtr pBody = modelerBody();
    if (!pBody) return eNotImplementedYet;
    const WzResult result = pBody->setSubentMaterial(id, material);
    if (result != eOk) return result;
    storeBodyModel();
    ++m_modificationCount;
    return eOk;
}

WzResult WzDbModelerGeometryImpl::getSubentMaterial(const WzDbSubentityId& id, std::uint64_t& material)
{
    const WzModelerGeometryPtr pBody = modelerBody();
    if (!pBody) return eNotImplementedYet;
    const WzResult result = pBody->getSubentMaterial(id, material);
    if (result != eOk) return result;
    // The body may answer with a key that means something only beside the entries, so the key is
    // looked up there. A key no entry has is returned as it came.
    for (const WzDbModelerMaterial& entry : m_record.m_materials)
        if (WzDbMaterialResolver::entryKey(entry) == material)
        {
            // An entry whose material has the handle value 0x2F gives 47; an entry with a null id
            // gives 0.
            material = entry.m_materialId.isNull() ? 0 : entry.m_materialId.handleRef().value();
            // Needed for more than speed: material now holds a handle value, and going on would
            // compare later keys with that value and could replace it again.
            break;
        }
    return eOk;
}

WzResult WzDbModelerGeometryImpl::setSubentMaterialMapper(const WzDbSubentityId& id, const WzGeMatrix3d& transform,
                                                          std::uint8_t projection, std::uint8_t tiling,
                                                          std::uint8_t autoTransform)
{
    const WzModelerGeometryPtr pBody = modelerBody();
    if (!pBody) return eNotImplementedYet;
    const WzResult result = pBody->setSubentMaterialMapper(id, transform, projection, tiling, autoTransform);
    // The bytes are rewritten only when the body took the mapping, so a refusal leaves them as
    // they were.
    if (result == eOk) storeBodyModel();
    return result;
}

WzResult WzDbModelerGeometryImpl::getSubentMaterialMapper(const WzDbSubentityId& id, WzGeMatrix3d& transform,
                                                          std::uint8_t& projection, std::uint8_t& tiling,
                                                          std::uint8_t& autoTransform)
{
    const WzModelerGeometryPtr pBody = modelerBody();
    return pBody ? pBody->getSubentMaterialMapper(id, transform, projection, tiling, autoTransform)
                 : eNotImplementedYet;
}

WzResult WzDbModelerGeometryImpl::edgesLength(double& length)
{
    const WzModelerGeometryPtr pBody = modelerBody();
    return pBody ? pBody->edgesLength(length) : eNotImplementedYet;
}

WzResult WzDbModelerGeometryImpl::createFromSubDMesh(WzDbEntity* pEntity, const WzArray<WzGePoint3d>& vertices,
                                                     const WzArray<std::int32_t>& edges,
                                                     const WzArray<std::int32_t>& faces,
                                                     const WzArray<std::uint32_t>& faceColors,
                                                     const WzArray<WzDbObjectId>& faceMaterials,
                                                     const WzArray<std::int32_t>& colorFaces,
                                                     const WzArray<std::int32_t>& materialFaces)
{
    // A scratch body of its own: a mesh that makes no body leaves the
    // entity's as it was.
    const WzModelerGeometryPtr pBody = modelingNewBody();
    if (!pBody) return eNotImplementedYet;
    // The scratch body has no tie to the entity, so pEntity goes along as the one to receive the
    // result. This method itself touches neither the slot nor the counter.
    return pBody->createFromSubDMesh(vertices, edges, faces, faceColors, faceMaterials, colorFaces, materialFaces,
                                     pEntity);
}

void WzDbModelerGeometryImpl::entityMaterialChanged()
{
    const WzModelerGeometryPtr pBody = modelerBody();
    // Without a body there are no face materials to remove, and the entries and the counter stay
    // as well.
    if (!pBody) return;
    // Materials held by single faces would otherwise go on standing in front of the entity's new
    // one.
    pBody->removeMaterialAttributes();
    storeBodyModel();
    // The entries describe the face materials just removed. Left in place, applyMaterialEntries()
    // could put them back into the faces.
    m_record.m_materials.clear();
    m_materialEntriesCollected = false;
    ++m_modificationCount;
}

void WzDbModelerGeometryImpl::entityMapperChanged()
{
    if (const WzModelerGeometryPtr pBody = modelerBody())
    {
        pBody->removeMapperAttributes();
        storeBodyModel();
    }
    // Outside the test for a body: the change of mapping counts even when there is no body to
    // update.
    ++m_modificationCount;
}

WzResult WzDbModelerGeometryImpl::bodyTransformRefusal(const WzGeMatrix3d& xform)
{
    WzGePoint3d origin;
    WzGeVector3d x, y, z;
    xform.getCoordSystem(origin, x, y, z);
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    // Catches an axis of no length and any two axes in line. A matrix that scales z by 0 is
    // refused here with 144.
    if (x.isZeroLength(tol) || y.isZeroLength(tol) || z.isZeroLength(tol) || x.isParallelTo(y, tol) ||
        y.isParallelTo(z, tol) || x.isParallelTo(z, tol))
        return eGeneralModelingFailure;
    // Scaling by 2 along all three axes passes, scaling by 1, 1 and 2 is refused with 137. Three
    // axes in one plane of which no two are parallel get past the test above and are stopped here,
    // since they are not orthogonal.
    if (!xform.isUniScaledOrtho(tol)) return eCannotTransformByNonUniformScaling;
    return eOk;
}

WzResult WzDbModelerGeometryImpl::transformBody(const WzGeMatrix3d& xform)
{
    // Refused before the body is asked for, so a bad matrix changes nothing.
    if (const WzResult refused = bodyTransformRefusal(xform); refused != eOk) return refused;
    const WzModelerGeometryPtr pBody = modelerBody();
    // An entity without model data has nothing to move, so its transform succeeds; model data that
    // gives no body is an error. The counter stays in both cases.
    if (!pBody) return modelingModelEmpty(m_pModelData.get()) ? eOk : eNotImplementedYet;
    pBody->transformBy(xform);
    storeBodyModel();
    // The cached wires stay valid where they are moved with the body; wires
    // naming curves of the edge model cannot be moved and go.
    bool movable = true;
    // A single wire of this type is enough to give up the whole set, since the others alone would
    // be an incomplete picture.
    for (const WzDbModelerWire& w : m_record.m_wires) movable = movable && w.m_type != WzDbModelerWire::kNurbs;
    if (!movable)
    {
        m_record.m_isolineCount = -1;
        m_record.m_wires.clear();
    }
    for (WzDbModelerWire& w : m_record.m_wires)
    {
        // Such a wire keeps its points in its own frame, so moving the frame moves the wire. For a
        // shift by 10 along x the translation changes and the points stay; shifting the points too
        // would move the wire twice.
        if (w.m_hasTransform)
        {
            w.m_translation.transformBy(xform);
            w.m_xAxis.transformBy(xform);
            w.m_yAxis.transformBy(xform);
            w.m_zAxis.transformBy(xform);
        }
        else
            for (WzGePoint3d& p : w.m_points) p.transformBy(xform);
    }
    m_record.m_silhouettes.transformAll(xform);
    // The silhouettes have just been moved, so they must not go on being marked as unchanged.
    m_record.m_silhouettes.m_unchanged = false;
    ++m_modificationCount;
    return eOk;
}

WzResult WzDbModelerGeometryImpl::explodeBody(const WzDbEntity* pEntity, WzArray<WzRxObjectPtr>& entities)
{
    const WzModelerGeometryPtr pBody = modelerBody();
    if (!pBody) return eNotApplicable;
    // Collected apart from the caller's array, so a body that refuses to explode leaves that array
    // untouched.
    WzArray<WzRxObjectPtr> pieces;
    if (!pBody->explode(pieces)) return eCanNotExplodeEntity;
    for (std::uint32_t i = 0; i < pieces.length(); ++i)
    {
        // Properties can be copied only to database entities; a piece of another kind skips this
        // step and is still handed on.
        if (auto* pPiece = dynamic_cast<WzDbEntity*>(pieces[i].get())) pPiece->copyPropertiesFrom(pEntity, true);
        entities.append(pieces[i]);
    }
    return eOk;
}

namespace
{
// What an operation the modeler does not provide checks before anything.
enum class ModelingOtherCheck : std::uint8_t
{
    kNone,
    kEntityDistanceAngle,  // an entity with a body; a distance and an angle in range
    kEntity,               // an entity with a body
    kEntityObject,         // an entity with a body and an object
    kObject,               // an object
    kKindObject,           // a kind 0 to 2 and an object
};

// One row covers a run of neighbouring places with the same treatment, both ends included. A place
// in no row, such as 13, is refused by otherOperation().
struct ModelingOtherRow
{
    std::int32_t first, last;  // places in the implementation's order
    bool modifying;
    ModelingOtherCheck check;
};

// The places of the shared implementation, then those a region and a solid
// add after them.
constexpr ModelingOtherRow kModelingOtherRows[] = {
    {9, 9, true, ModelingOtherCheck::kEntityDistanceAngle},
    {10, 10, true, ModelingOtherCheck::kEntity},
    {11, 11, true, ModelingOtherCheck::kEntityObject},
    {12, 12, true, ModelingOtherCheck::kObject},
    {14, 17, true, ModelingOtherCheck::kNone},
    {19, 23, true, ModelingOtherCheck::kNone},
    {27, 28, false, ModelingOtherCheck::kNone},
    {35, 36, true, ModelingOtherCheck::kNone},
    {37, 37, true, ModelingOtherCheck::kKindObject},
    {39, 39, true, ModelingOtherCheck::kNone},
    {40, 41, false, ModelingOtherCheck::kNone},
    {42, 43, true, ModelingOtherCheck::kNone},
    {45, 49, false, ModelingOtherCheck::kNone},
    {50, 50, true, ModelingOtherCheck::kNone},
    {51, 53, false, ModelingOtherCheck::kNone},
    {55, 56, false, ModelingOtherCheck::kNone},
    {60, 60, false, ModelingOtherCheck::kNone},
};
// Places from 61 on depend on the class: 64 is no operation of a region, but a modifying one of a
// solid and of a surface.
constexpr ModelingOtherRow kModelingRegionOtherRows[] = {
    {61, 63, false, ModelingOtherCheck::kNone},
};
constexpr ModelingOtherRow kModelingSolidOtherRows[] = {
    {61, 63, false, ModelingOtherCheck::kNone},
    {64, 68, true, ModelingOtherCheck::kNone},
};
constexpr ModelingOtherRow kModelingSurfaceOtherRows[] = {
    {61, 62, false, ModelingOtherCheck::kNone},
    {63, 65, true, ModelingOtherCheck::kNone},
};

template <std::size_t N>
const ModelingOtherRow* modelingOtherRowOf(const ModelingOtherRow (&rows)[N], std::int32_t place)
{
    // The ranges within a table do not overlap, so the first match is the only one: 21 falls in
    // the row from 19 to 23. A new row has to keep to this.
    for (const ModelingOtherRow& row : rows)
        if (place >= row.first && place <= row.last) return &row;
    return nullptr;
}

bool modelingEntityHasBody(const WzDbEntity* pEntity)
{
    if (!pEntity) return false;
    // The entity comes from the caller's arguments and may be of any class, hence the checked
    // cast. Asking for its body may parse its model bytes, so this test can cost more than a look.
    auto* pImpl = dynamic_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pEntity));
    return pImpl && pImpl->modelerBody();
}

// Near zero a distance makes nothing; near a right angle the taper is unbounded.
constexpr double kModelingMinDistance = 1e-6;
// A right angle in radians less 1e-6; the comparison is strict, so this very value is refused as
// well.
constexpr double kModelingMaxAngle = 1.5707953267948966;

WzResult modelingOtherChecked(const ModelingOtherRow& row, const WzDbModelerGeometryImpl::OtherOperationArgs& a)
{
    switch (row.check)
    {
    case ModelingOtherCheck::kNone:
        return eOk;
    case ModelingOtherCheck::kEntityDistanceAngle:
        // The entity is checked before the numbers, so with both wrong the answer is
        // eInvalidInput. The sizes are compared without sign: a distance of -5 and an angle of 0
        // pass, a distance of 0 does not.
        if (!modelingEntityHasBody(a.pEntity)) return eInvalidInput;
        // NaN is out of range too.
        if (!(std::fabs(a.distance) > kModelingMinDistance) || !(std::fabs(a.angle) < kModelingMaxAngle))
            return eOutOfRange;
        return eOk;
    case ModelingOtherCheck::kEntity:
        return modelingEntityHasBody(a.pEntity) ? eOk : eInvalidInput;
    case ModelingOtherCheck::kEntityObject:
        return a.pObject && modelingEntityHasBody(a.pEntity) ? eOk : eInvalidInput;
    case ModelingOtherCheck::kObject:
        return a.pObject ? eOk : eInvalidInput;
    case ModelingOtherCheck::kKindObject:
        // Kinds 0, 1 and 2 pass; -1 and 3 are refused, as is a null object.
        return a.pObject && a.kind >= 0 && a.kind <= 2 ? eOk : eInvalidInput;
    }
    // Reached only by a check value that no case names; it refuses rather than lets the operation
    // through.
    return eInvalidInput;
}
} // namespace

WzResult WzDbModelerGeometryImpl::otherOperation(std::int32_t place, const OtherOperationArgs& args)
{
    // The shared table comes first, and the class tables are asked only when it has no row. A
    // place added to the shared table would therefore hide the same place in a class table.
    const ModelingOtherRow* pRow = modelingOtherRowOf(kModelingOtherRows, place);
    if (!pRow && dynamic_cast<const WzDbRegionImpl*>(this)) pRow = modelingOtherRowOf(kModelingRegionOtherRows, place);
    if (!pRow && dynamic_cast<const WzDb3dSolidImpl*>(this)) pRow = modelingOtherRowOf(kModelingSolidOtherRows, place);
    // Surfaces are told by their kind of 16 instead of by a class, unlike the two above.
    if (!pRow && modelerKind() == 16) pRow = modelingOtherRowOf(kModelingSurfaceOtherRows, place);
    if (!pRow) return eInvalidInput;
    // Has to come before the outputs are cleared and the caches dropped, so refused arguments
    // leave everything as it was.
    const WzResult checked = modelingOtherChecked(*pRow, args);
    if (checked != eOk) return checked;
    // What the two that give something back give: nothing (the others
    // leave what they do not take alone).
    if (place == 27 && args.pOutput) args.pOutput->clear();
    if (place == 28 && args.pValue) *args.pValue = 0;
    // Place 9 with good arguments loses the cached graphics although no model is changed; place 27
    // only reads and keeps them.
    if (pRow->modifying) dropCachedGraphics();
    return eNotImplementedYet;
}
