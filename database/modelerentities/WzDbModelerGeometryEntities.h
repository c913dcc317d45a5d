#pragma once
// The entities whose geometry is a modeler body: the region, the 3D solid and
// the body. Their records hold the model as read (SAT or SAB bytes, from the
// record or from the drawing's data storage), the cached wires and
// silhouettes, the materials and the change GUID (WzDbModelerRecord.h); a
// solid adds its history link. The in-memory records carry all of it, so
// that undo, an aborted transaction, paging and a clone bring the entity
// back whole.

#include "database/entities/WzDbEntity.h"

class WzCmColor;
class WzDbModelerGeometryImpl;
class WzGeMatrix3d;
class WzGeVector3d;
class WzModelerGeometry;
struct WzDbModelingArgs;

// Drawing through the modeler body, colour and material changes that reach
// the body and the cached wires, the transform, explode and subentities,
// shared by the region, 3D solid and body (WzDbModelerGeometryEntityOps.cpp).
#define WZ_DB_MODELER_GEOMETRY_SHARED_MEMBERS                                                         \
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;                             \
    bool subWorldDraw(WzGiWorldDraw* pWd) override;                                                   \
    void subViewportDraw(WzGiViewportDraw* pVd) override;                                             \
    using WzDbEntity::setMaterial;                                                                    \
    WzResult setColor(const WzCmColor& color, bool doSubents = true) override;                        \
    WzResult setColorIndex(std::uint16_t index, bool doSubents = true) override;                      \
    WzResult setColorId(const WzDbObjectId& colorId, bool doSubents = true) override;                 \
    WzResult setMaterial(const WzDbObjectId& materialId, bool doSubents = true) override;             \
    WzResult setMaterialMapping(const WzMaterialMapping* pMapping, bool doSubents = true) override;   \
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;                                      \
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;                             \
    WzResult getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d& pickPoint,  \
                                      const WzGeMatrix3d& viewXform, WzDbSubentityPathArray& paths,   \
                                      const WzDbObjectIdArray* pEntityPath = nullptr) const override; \
    WzResult getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers)  \
        const override;                                                                               \
    WzSmartPtr<WzDbEntity> getSubentity(const WzDbSubentityPath& path) const override;                \
    /* The modeler's graphics for a file of an older version. */                                      \
    void drawForOlderFormat(WzGiWorldDraw* pWd, int version) const;                                   \
    /* Changes since construction: colours, transforms, modeling. */                                  \
    std::int32_t modificationCount() const;                                                           \
    /* The body becomes the entity's model (open for write); null empties                          \
       it. body is the real body of the model, made at the first need. */                            \
    WzResult setModelerBody(WzModelerGeometry* pBody);                                                \
    WzSmartPtr<WzModelerGeometry> body() const;                                                       \
    /* The entity's own operation at its place in the entity's order that                          \
       this modeler does not provide: the open state is checked (61, 62),                          \
       then the arguments; the answer is 3. 5 for a place that is no such                          \
       operation of the entity. */                                                                  \
    WzResult otherModelingOperation(std::int32_t row, const WzDbModelingArgs& args);

#define WZ_DB_MODELER_GEOMETRY_ENTITY(Class, OwnMembers)          \
    class Class : public WzDbEntity                               \
    {                                                             \
        WZ_RX_DECLARE_MEMBERS(Class)                              \
        WZ_DB_FILES_OWN_STATE(WzDbEntity)                         \
        WzResult readDwgFields(WzDbDwgFiler* pFiler) override;    \
        void writeDwgFields(WzDbDwgFiler* pFiler) const override; \
        WzResult readDxfFields(WzDbDxfFiler* pFiler) override;    \
        void writeDxfFields(WzDbDxfFiler* pFiler) const override; \
        /* Kind 0 union, 1 intersection, 2 subtraction: this      \
           entity keeps the result, the other loses its model;     \
           5 for another kind, or the entity itself. Both open    \
           for write. */                                          \
        WzResult booleanOper(int kind, Class* pOther);            \
        WZ_DB_MODELER_GEOMETRY_SHARED_MEMBERS                     \
        OwnMembers                                                \
                                                                  \
    protected:                                                    \
        explicit Class(WzDbModelerGeometryImpl* pImpl) noexcept;  \
    };                                                            \
    using Class##Ptr = WzSmartPtr<Class>;

// The region's plane: the normal of its first face ((0, 0, 1) and the
// plane query's code when it has none: 144 without a body, 147 without a
// planar face); the lengths of its bounded edges.
#define WZ_DB_REGION_OWN_MEMBERS                 \
    WzResult getNormal(WzGeVector3d& normal) const; \
    WzResult edgesLength(double& length) const;

// The solid's primitives (counted whatever the modeler answers), its faces
// and edges copied out, the colours and materials of its subentities and
// the history flags (false; the setters 255, as this system has no
// modeler history).
#define WZ_DB_3DSOLID_OWN_MEMBERS                                                                               \
    WzResult createBox(double x, double y, double z);                                                           \
    WzResult createFrustum(double height, double xRadius, double yRadius, double topXRadius);                   \
    WzResult createSphere(double radius);                                                                       \
    WzResult createTorus(double majorRadius, double minorRadius);                                               \
    WzResult createWedge(double x, double y, double z);                                                         \
    /* Kind 2 (edge) and 1 (face) only, else 5. */                                                              \
    WzResult copyEdgeAsEntity(const WzDbSubentityId& id, WzSmartPtr<WzDbEntity>& pEntity) const;                \
    WzResult copyFaceAsEntity(const WzDbSubentityId& id, WzSmartPtr<WzDbEntity>& pEntity) const;                \
    /* Faces and edges take colours, faces materials (5 otherwise). */                                          \
    WzResult setSubentColor(const WzDbSubentityId& id, const WzCmColor& color);                                 \
    WzResult getSubentColor(const WzDbSubentityId& id, WzCmColor& color) const;                                 \
    WzResult setSubentMaterial(const WzDbSubentityId& id, const WzDbObjectId& materialId);                      \
    /* Faces of a solid in a database (5 otherwise): an id of that database. */                                 \
    WzResult getSubentMaterial(const WzDbSubentityId& id, WzDbObjectId& materialId) const;                      \
    WzResult setSubentMaterialMapper(const WzDbSubentityId& id, const WzGeMatrix3d& transform,                  \
                                     std::uint8_t projection, std::uint8_t tiling, std::uint8_t autoTransform); \
    WzResult getSubentMaterialMapper(const WzDbSubentityId& id, WzGeMatrix3d& transform, std::uint8_t& projection, \
                                     std::uint8_t& tiling, std::uint8_t& autoTransform) const;                  \
    bool historyFlagA() const;                                                                                  \
    bool historyFlagB() const;                                                                                  \
    WzResult setHistoryFlagA(bool flag);                                                                        \
    WzResult setHistoryFlagB(bool flag);

WZ_DB_MODELER_GEOMETRY_ENTITY(WzDbRegion, WZ_DB_REGION_OWN_MEMBERS)
WZ_DB_MODELER_GEOMETRY_ENTITY(WzDb3dSolid, WZ_DB_3DSOLID_OWN_MEMBERS)

class WzDbBody : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbBody)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)
    // An object owning a record of its own.
    WzDbBody();
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WZ_DB_MODELER_GEOMETRY_SHARED_MEMBERS

protected:
    explicit WzDbBody(WzDbModelerGeometryImpl* pImpl) noexcept;
};
using WzDbBodyPtr = WzSmartPtr<WzDbBody>;

#undef WZ_DB_MODELER_GEOMETRY_ENTITY
#undef WZ_DB_REGION_OWN_MEMBERS
#undef WZ_DB_3DSOLID_OWN_MEMBERS
#undef WZ_DB_MODELER_GEOMETRY_SHARED_MEMBERS

class WzStreamBuf;
class WzModelerGeometry;
using WzModelerGeometryPtr = WzSmartPtr<WzModelerGeometry>;

// Appends the model a region, 3D solid or body holds, as it was read (its own
// form and version), to the stream; 5 for another entity or a null stream,
// 207 for one without a model. The entity's model is left rewound.
WzResult wzWriteModelerEntityModel(const WzDbEntity* pEntity, WzStreamBuf* pStream);
// The body of the model a region, 3D solid, body (or any entity whose record
// is a modeler-geometry record) holds: made on first need from the bytes as
// read and kept by the entity, so that each entity parses its model once.
// Null for another entity or one without a model.
WzModelerGeometryPtr wzModelerBodyOf(const WzDbEntity* pEntity);
// The body becomes the entity's model (open for write); null empties it. 5
// for another entity; a body that cannot write its model changes nothing
// and its result is answered.
WzResult wzSetModelerBodyOf(WzDbEntity* pEntity, WzModelerGeometry* pBody);

// The modeler part of a record after the entity's (the model, the cached
// wires and silhouettes, the materials, the change GUID), for the entities
// that file their own part behind it (the surfaces).
WzResult wzReadModelerPartDwg(WzDbDwgFiler* pFiler, WzDbModelerGeometryImpl& r);
void wzWriteModelerPartDwg(WzDbDwgFiler* pFiler, const WzDbModelerGeometryImpl& r);
WzResult wzReadModelerPartDxf(WzDbDxfFiler* pFiler, WzDbModelerGeometryImpl& r);
void wzWriteModelerPartDxf(WzDbDxfFiler* pFiler, const WzDbModelerGeometryImpl& r);

// The save step for release 12 and older, which know no modeler entity: a
// resident entity is replaced by what its drawing explodes into, appended to
// its owner (true); when that fails it stays and the host is warned. False
// for a later version or an entity outside a database.
bool replaceModelerEntityForR12(WzDbEntity* pEntity, int version);
