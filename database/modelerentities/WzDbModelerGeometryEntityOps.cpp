// What the region, 3D solid, body and surfaces share beyond filing: drawing
// through the modeler body (a region shows its edges alone in standard
// display),
// colour and material changes passed on to the body and the cached wires,
// the transform, explode and the subentities.

#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/surfaces/WzDbSurface.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzCmEntityColor.h"

namespace
{
// Gives the region, 3D solid, body and surface their common operations by handing each one to the
// record that modelerEntityImpl() finds behind the entity. One macro stamps the same members out
// for four classes, with the draw flags as its class-by-class arguments, and a second adds the
// transform for three of them, the surface left out. The setters let WzDbEntity make the change
// first and tell the record only when that answered eOk, so a refused colour or material leaves
// the body and the cached wires alone. World draw and explode stand below class by class, because
// the answers and the flags differ there.
WzDbModelerGeometryImpl& modelerEntityImpl(const WzDbObject* pObject)
{
    // The cast is not checked: it holds only for entities whose record derives from
    // WzDbModelerGeometryImpl, which the classes in this file must keep true. The object comes in
    // const and the record goes out changeable, because even reading members such as
    // getSubentity() may have to make the real body from the model bytes at the first need.
    return *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pObject));
}

// Geometry that changes with the regeneration type.
constexpr std::uint32_t kModelerRegenTypeDependentGeometry = 0x40;
// Draw flags that tell the drawing a solid's geometry and a region's
// (planar faces) from other geometry.
constexpr std::uint32_t kModelerSolidDrawFlag = 0x4;
// Reaches a region in two ways: around the older-format graphics through the macro, and around the
// world draw in views other than standard display. Its viewport draw gets 0 instead. The value
// shares no bit with the solid's 0x4.
constexpr std::uint32_t kModelerRegionDrawFlag = 0x1;

// The solid's counter is read open; the region's, the body's and the
// surfaces' are read whatever their state.
void requireCounterOpen(const WzDbEntity*) {}
// The macro calls requireCounterOpen(this) in each class and overload resolution picks the check.
// In WzDb3dSolid the pointer fits this overload exactly, so the state is required; in WzDbRegion,
// WzDbBody and WzDbSurface it converts to WzDbEntity and reaches the empty one. Without this
// overload the solid would fall silently to the empty one as well.
void requireCounterOpen(const WzDb3dSolid* pSolid) { pSolid->requireReadOpen(); }
} // namespace

// The viewport flags go around the viewport draw, the older flags around
// the graphics for an older format. The geometry is sectionable.
#define WZ_DB_MODELER_GEOMETRY_SHARED_OPS(Class, viewportFlags, olderFlags)                                        \
    std::uint32_t Class::subSetAttributes(WzGiDrawableTraits* pTraits)                                             \
    {                                                                                                              \
        const std::uint32_t flags = WzDbEntity::subSetAttributes(pTraits);                                         \
        if (auto* pSubTraits = dynamic_cast<WzGiSubEntityTraits*>(pTraits)) pSubTraits->setSectionable(true);      \
        return flags | kModelerRegenTypeDependentGeometry;                                                         \
    }                                                                                                              \
    void Class::subViewportDraw(WzGiViewportDraw* pVd)                                                             \
    {                                                                                                              \
        requireReadOpen();                                                                                         \
        modelerEntityImpl(this).viewportDrawBody(this, pVd, viewportFlags);                                        \
    }                                                                                                              \
    void Class::drawForOlderFormat(WzGiWorldDraw* pWd, int version) const                                          \
    {                                                                                                              \
        requireReadOpen();                                                                                         \
        modelerEntityImpl(this).drawForOlderFormat(this, pWd, version, olderFlags);                                \
    }                                                                                                              \
    WzResult Class::setColor(const WzCmColor& color, bool doSubents)                                               \
    {                                                                                                              \
        const WzResult result = WzDbEntity::setColor(color, doSubents);                                            \
        if (result == eOk) modelerEntityImpl(this).entityColorChanged(this->color(), doSubents);                   \
        return result;                                                                                             \
    }                                                                                                              \
    WzResult Class::setColorIndex(std::uint16_t index, bool doSubents)                                             \
    {                                                                                                              \
        const WzResult result = WzDbEntity::setColorIndex(index, doSubents);                                       \
        if (result != eOk) return result;                                                                          \
        WzCmEntityColor color;                                                                                     \
        color.setColorIndex(index);                                                                                \
        modelerEntityImpl(this).entityColorChanged(color, true);                                                   \
        return eOk;                                                                                                \
    }                                                                                                              \
    WzResult Class::setColorId(const WzDbObjectId& colorId, bool doSubents)                                        \
    {                                                                                                              \
        const WzResult result = WzDbEntity::setColorId(colorId, doSubents);                                        \
        if (result == eOk) modelerEntityImpl(this).entityColorChanged(this->color(), true);                        \
        return result;                                                                                             \
    }                                                                                                              \
    WzResult Class::setMaterial(const WzDbObjectId& materialId, bool doSubents)                                    \
    {                                                                                                              \
        const WzResult result = WzDbEntity::setMaterial(materialId, doSubents);                                    \
        if (result == eOk) modelerEntityImpl(this).entityMaterialChanged();                                        \
        return result;                                                                                             \
    }                                                                                                              \
    WzResult Class::setMaterialMapping(const WzMaterialMapping* pMapping, bool doSubents)                          \
    {                                                                                                              \
        const WzResult result = WzDbEntity::setMaterialMapping(pMapping, doSubents);                               \
        if (result == eOk) modelerEntityImpl(this).entityMapperChanged();                                          \
        return result;                                                                                             \
    }                                                                                                              \
    WzResult Class::getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d&,                  \
                                             const WzGeMatrix3d&, WzDbSubentityPathArray& paths,                   \
                                             const WzDbObjectIdArray*) const                                       \
    {                                                                                                              \
        requireReadOpen();                                                                                         \
        WzDbObjectIdArray path;                                                                                    \
        path.append(objectId());                                                                                   \
        return modelerEntityImpl(this).getSubentPathsAtGsMarker(kind, gsMarker, paths, path);                      \
    }                                                                                                              \
    WzResult Class::getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const  \
    {                                                                                                              \
        requireReadOpen();                                                                                         \
        return modelerEntityImpl(this).getGsMarkersAtSubentPath(path, markers);                                    \
    }                                                                                                              \
    WzSmartPtr<WzDbEntity> Class::getSubentity(const WzDbSubentityPath& path) const                                \
    {                                                                                                              \
        requireReadOpen();                                                                                         \
        WzSmartPtr<WzDbEntity> pEntity;                                                                            \
        if (modelerEntityImpl(this).copySubentity(path.subentId(), pEntity) != eOk) return WzSmartPtr<WzDbEntity>(); \
        return pEntity;                                                                                            \
    }                                                                                                              \
    std::int32_t Class::modificationCount() const                                                                 \
    {                                                                                                              \
        requireCounterOpen(this);                                                                                  \
        return modelerEntityImpl(this).modificationCount();                                                        \
    }

// The surfaces move their body with the extended data and their creation
// data; the others through the shared transform alone.
#define WZ_DB_MODELER_GEOMETRY_TRANSFORM_OP(Class)                                                                 \
    WzResult Class::subTransformBy(const WzGeMatrix3d& xform)                                                      \
    {                                                                                                              \
        requireWriteOpen(this);                                                                                    \
        return modelerEntityImpl(this).transformBody(xform);                                                       \
    }

// A region draws no viewport graphics; a body leaves the flags as they are.
WZ_DB_MODELER_GEOMETRY_SHARED_OPS(WzDbRegion, 0, kModelerRegionDrawFlag)
WZ_DB_MODELER_GEOMETRY_SHARED_OPS(WzDb3dSolid, kModelerSolidDrawFlag, kModelerSolidDrawFlag)
WZ_DB_MODELER_GEOMETRY_SHARED_OPS(WzDbBody, 0, 0)
// A surface sets its own flag around its world draw (WzDbSurface.cpp).
WZ_DB_MODELER_GEOMETRY_SHARED_OPS(WzDbSurface, 0, 0)
WZ_DB_MODELER_GEOMETRY_TRANSFORM_OP(WzDbRegion)
WZ_DB_MODELER_GEOMETRY_TRANSFORM_OP(WzDb3dSolid)
WZ_DB_MODELER_GEOMETRY_TRANSFORM_OP(WzDbBody)
#undef WZ_DB_MODELER_GEOMETRY_TRANSFORM_OP
#undef WZ_DB_MODELER_GEOMETRY_SHARED_OPS

// A region draws its edges face by face in standard display, with no
// isolines and no silhouettes; in other views the shared world draw.
bool WzDbRegion::subWorldDraw(WzGiWorldDraw* pWd)
{
    // Comes ahead of the null test, so the open state is required even when there is nothing to
    // draw on.
    requireReadOpen();
    // The regeneration type is read from pWd next, so null has to leave here. The answer is the
    // same true that a finished draw gives.
    if (!pWd) return true;
    // The two branches give different geometry for the same region, which is why
    // subSetAttributes() adds kModelerRegenTypeDependentGeometry to the flags. The edges are drawn
    // without a draw flag; the shared draw has 0x1 in the traits while it runs.
    if (pWd->regenType() == kWzGiStandardDisplay)
        modelerEntityImpl(this).drawEdges(this, pWd);
    else
        modelerEntityImpl(this).worldDrawBody(this, pWd, kModelerRegionDrawFlag);
    // The false that worldDrawBody() gives, which asks for the viewport draw to follow, is dropped
    // on purpose here: a region has no viewport graphics, so both branches end in true.
    return true;
}

// Hands back the record's own answer, unlike the region. That answer is false, so the viewport
// draw follows and subViewportDraw() adds the silhouettes that belong to the view; a true here
// would leave them out.
bool WzDb3dSolid::subWorldDraw(WzGiWorldDraw* pWd)
{
    // Drawing may make the real body and fill caches in the record, yet the entity needs to be
    // open for read only.
    requireReadOpen();
    // The solid passes 0x4 here, in the viewport draw and in the older-format draw, so that its
    // geometry is marked alike in all three. The traits get their former flags back after the
    // draw.
    return modelerEntityImpl(this).worldDrawBody(this, pWd, kModelerSolidDrawFlag);
}

// Takes the solid's path, silhouettes included, but without a flag of its own.
bool WzDbBody::subWorldDraw(WzGiWorldDraw* pWd)
{
    requireReadOpen();
    // The flag argument is left to its default of 0, which agrees with the two zeros the body has
    // in the macro call above. A flag given to the body later has to be set in both places.
    return modelerEntityImpl(this).worldDrawBody(this, pWd);
}

// The pieces are those the modeler body makes of the region, and the entities among them take the
// region's common properties. Nothing is filtered afterwards, as it is for a body.
WzResult WzDbRegion::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    // Read access is enough: exploding copies out of the body and neither rewrites the model bytes
    // nor moves the modification counter.
    requireReadOpen();
    // The array grows only on success. Without a body the answer is eNotApplicable, and when the
    // body refuses it is eCanNotExplodeEntity; both leave the caller's array as it came.
    return modelerEntityImpl(this).explodeBody(this, entities);
}

// Same path as the region's. A single piece counts as a result here, whatever its class.
WzResult WzDb3dSolid::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    requireReadOpen();
    // The entity itself goes along as the source of the properties; the record alone supplies the
    // shape.
    return modelerEntityImpl(this).explodeBody(this, entities);
}

// A body that explodes into one body gives nothing back: the caller
// explodes it by drawing instead.
WzResult WzDbBody::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    // Has to precede the explode, which reads the model through the record.
    requireReadOpen();
    // explodeBody() appends, and the caller's array may already hold objects, so the old length is
    // what tells the new pieces from the earlier ones. It is also the index of the first new
    // piece.
    const std::uint32_t before = entities.length();
    // The pieces go straight into the caller's array, so an unwanted one has to be taken out again
    // below.
    const WzResult result = modelerEntityImpl(this).explodeBody(this, entities);
    // With 3 objects in the array before and one new body, the length is 4 and entities[3] is the
    // piece tested. The length test must stay ahead of the index: when no piece was added,
    // entities[before] would lie past the end. Two or more pieces, or a single piece of another
    // class, pass through unchanged.
    if (result == eOk && entities.length() == before + 1 && dynamic_cast<WzDbBody*>(entities[before].get()))
    {
        // Puts the array back to what the caller handed in, so that a refusal leaves no piece
        // behind. In the example above the length returns to 3.
        entities.removeAt(before);
        // The same code explodeBody() gives when there is no body, so a caller handles both cases
        // in one way.
        return eNotApplicable;
    }
    // Errors come through as the record gave them, and so does an eOk that added no piece at all.
    return result;
}
