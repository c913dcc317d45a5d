#pragma once
// Implementation records of the region, 3D solid and body: the model as read
// and what the record holds beside it; a solid adds its history link.

#include <cstddef>
#include <cstdint>

#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerentities/WzDbModelerRecord.h"
#include "database/modelerentities/WzDbModelingArgs.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/values/WzDbObjectId.h"

class WzCmColor;
class WzDbDatabase;
class WzGeExtents3d;
class WzGeMatrix3d;
class WzGePlane;
class WzGiCommonDraw;
class WzGiGeometry;
class WzGiViewportDraw;
class WzGiWorldDraw;

class WzDbModelerGeometryImpl : public WzDbEntityImpl
{
public:
    WzDbModelerGeometryImpl() = default;
    // A holder still in the slot is let go of the slot.
    ~WzDbModelerGeometryImpl() override;
    WzDbModelerGeometryImpl(const WzDbModelerGeometryImpl&) = delete;
    WzDbModelerGeometryImpl& operator=(const WzDbModelerGeometryImpl&) = delete;

    // The model as read (SAT or SAB bytes), kept until the modeler makes a
    // body of it; files of 2013 and later keep it in their data storage.
    WzStreamBufPtr m_pModelData;
    // What the record holds beside the model.
    WzDbModelerRecord m_record;

    // An entity without model data is reported (848) and, when fixing,
    // erased; a model the modeler cannot write in its own form and in the
    // other (SAT, SAB) is reported and kept as read.
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    // Before 2013 the change GUID travels as the xdata of
    // "ACAD_OBJECT_CHANGE_GUID"; from 2013 the model goes to the drawing's
    // data storage (an empty model there is refused with 207).
    void decomposeForSave(WzDbObject* pEntity, int format, int version) override;
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // The material entries come from the body's faces when the entity goes
    // to a record other than a file's (once after each read); before a
    // file of 2004 or older they go back into the faces.
    void collectMaterialEntries();
    void applyMaterialEntries();
    bool m_materialEntriesCollected = true;

    // Drops the cached wires, silhouettes, point and edge model, and the
    // curves taken from that model.
    void dropCachedGraphics() noexcept
    {
        m_record.dropCachedGraphics();
        forgetDerivedGraphics();
    }
    // What is made from the record's caches goes when a record is read
    // (undo, abort and paging give the caches back as they were filed).
    void forgetDerivedGraphics() noexcept
    {
        m_edgeCurves.clear();
        m_edgeCurvesTried = false;
        m_coloursChecked = false;
    }

    // --- the body (WzDbModelerGeometryBody.cpp) ----------------------------
    // What the entity's slot gives for the model: null without model data;
    // first a holder of the model's bytes (parsed when an operation needs
    // the real body, which then takes the holder's place here). The body
    // stands for the bytes it was made from: once the model data is
    // replaced (a read, undo, a boolean) the next request makes a new
    // holder.
    WzModelerGeometryPtr slotBody();
    // The real body of the model, made through the slot's holder at the
    // first need: null without model data, without the modeler (asked again
    // next time) or when the bytes make no one body (not tried again for
    // the same bytes). Drawing and the modeling operations need a real body
    // or none.
    WzModelerGeometryPtr modelerBody();
    // The body becomes the entity's model: its model is written in the form
    // of the model held (SAT when none), the body takes the slot and the
    // cached graphics go. Null empties the model. A body that cannot write
    // its model changes nothing and its result is answered.
    WzResult setModelerBody(WzModelerGeometry* pBody);
    // After the body in the slot changed its model: the bytes become its
    // model (in the form they had); the cached graphics stay. A body that
    // cannot write its model is let go, to be made again from the bytes.
    void storeBodyModel();
    // What the slot holds now (a holder, the real body or null), without
    // making anything.
    WzModelerGeometry* heldBody() const noexcept { return m_pBody.get(); }
    // The body, real, already holds the model now in the bytes (written of
    // it): it takes the slot for them.
    void keepBodyForModel(WzModelerGeometry* pBody);
    // Empties the slot; a holder in it is let go of it first. The next
    // request makes the body again from the bytes.
    void releaseBody() noexcept;
    std::int32_t modificationCount() const noexcept { return m_modificationCount; }
    // 1 here; the surfaces answer 16 and give their own U and V counts.
    virtual std::int32_t modelerKind() const { return 1; }
    virtual bool ownIsolineCounts(std::int32_t& /*u*/, std::int32_t& /*v*/) const { return false; }

    // Modeling operations handed to the body: a modifying one that succeeds
    // stores the body's new model and counts; one that fails leaves the
    // model and the counter as they were. The primitives count whatever
    // their result.
    WzResult createBox(double x, double y, double z);
    WzResult createFrustum(double height, double xRadius, double yRadius, double topXRadius);
    WzResult createSphere(double radius);
    WzResult createTorus(double majorRadius, double minorRadius);
    WzResult createWedge(double x, double y, double z);
    // 144 without a body.
    WzResult getPlane(WzGePlane& plane);
    WzResult copySubentity(const WzDbSubentityId& id, WzSmartPtr<WzDbEntity>& pEntity);
    WzResult getSubentPathsAtGsMarker(std::int32_t kind, std::int64_t gsMarker, WzDbSubentityPathArray& paths,
                                      const WzDbObjectIdArray& entityPath);
    WzResult getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers);
    // The cached isoline wires of the subentity take the colour.
    WzResult setSubentColor(const WzDbSubentityId& id, const WzCmColor& color);
    WzResult getSubentColor(const WzDbSubentityId& id, WzCmColor& color);
    WzResult setSubentMaterial(const WzDbSubentityId& id, const WzDbObjectId& material);
    // A key that a material entry names gives that entry's material id (as
    // a handle value); other keys come back as the body gives them.
    WzResult getSubentMaterial(const WzDbSubentityId& id, std::uint64_t& material);
    WzResult setSubentMaterialMapper(const WzDbSubentityId& id, const WzGeMatrix3d& transform,
                                     std::uint8_t projection, std::uint8_t tiling, std::uint8_t autoTransform);
    WzResult getSubentMaterialMapper(const WzDbSubentityId& id, WzGeMatrix3d& transform, std::uint8_t& projection,
                                     std::uint8_t& tiling, std::uint8_t& autoTransform);
    WzResult edgesLength(double& length);
    // The entity takes a faceted body of the control mesh (the body's
    // operation on a scratch body; the entity's stays when none is made).
    WzResult createFromSubDMesh(WzDbEntity* pEntity, const WzArray<WzGePoint3d>& vertices,
                                const WzArray<std::int32_t>& edges, const WzArray<std::int32_t>& faces,
                                const WzArray<std::uint32_t>& faceColors, const WzArray<WzDbObjectId>& faceMaterials,
                                const WzArray<std::int32_t>& colorFaces, const WzArray<std::int32_t>& materialFaces);
    // The entity's material or mapping changed: the faces' own go.
    void entityMaterialChanged();
    void entityMapperChanged();
    // 144 for a degenerate matrix, 137 for one that does not scale
    // uniformly; the cached wires and silhouettes move with the body.
    WzResult transformBody(const WzGeMatrix3d& xform);
    // 144 for a matrix that flattens a body, 137 for one not uniformly
    // scaled and orthogonal; 0 for one a body can take.
    static WzResult bodyTransformRefusal(const WzGeMatrix3d& xform);
    // 4 without a body, 153 when the body cannot explode; else the pieces
    // with the entity's common properties.
    WzResult explodeBody(const WzDbEntity* pEntity, WzArray<WzRxObjectPtr>& entities);

    // The arguments of the modeling operations this modeler does not
    // provide; each operation reads those it takes.
    using OtherOperationArgs = WzDbModelingArgs;
    // The modeling operation at its place in the order of the
    // implementation's operations (after those of the entity
    // implementation, from 1; a region's, a solid's and a surface's own
    // from 61) that the modeler does not provide: its arguments are checked
    // (5, 145) before anything is touched; then a modifying one drops the
    // cached graphics; the answer is 3, the counter stays. A place that is
    // no such operation of this implementation answers 5.
    WzResult otherOperation(std::int32_t place, const OtherOperationArgs& args);
    // How an entity's own operation that reaches one of those opens the
    // entity first.
    enum class EntityOpen : std::uint8_t
    {
        kNone,
        kRead,
        kWrite,
    };
    struct EntityOperationRow
    {
        std::int16_t row;    // in the entity's order of its own operations
        EntityOpen open;
        std::int16_t place;  // of otherOperation; 0: the entity answers 3 itself
    };
    // The entity's operation at its row of the table: the open state first
    // (61, 62), then the implementation's operation at its place; 5 for a
    // row the table lacks.
    template <std::size_t N>
    static WzResult entityOperation(const WzDbEntity* pEntity, const EntityOperationRow (&rows)[N], std::int32_t row,
                                    const OtherOperationArgs& args)
    {
        return entityOperation(pEntity, rows, N, row, args);
    }
    static WzResult entityOperation(const WzDbEntity* pEntity, const EntityOperationRow* pRows, std::size_t count,
                                    std::int32_t row, const OtherOperationArgs& args);
    // A face's material (kind 1 only, of an entity in a database, else 5)
    // as an id of that database.
    WzResult getSubentMaterialId(WzDbDatabase* pDb, const WzDbSubentityId& id, WzDbObjectId& materialId);

    // --- drawing (WzDbModelerGeometryDraw.cpp) ------------------------------
    // Isolines and edges, shaded faces or the explode graphics by the
    // regeneration type; false, so that the viewport draw follows. The
    // draw flags are added to the traits for the time of the draw (a
    // solid's 0x4, a region's 0x1) and put back after.
    bool worldDrawBody(const WzDbEntity* pEntity, WzGiWorldDraw* pWd, std::uint32_t drawFlags = 0);
    // Silhouettes, kept per viewport and view.
    void viewportDrawBody(const WzDbEntity* pEntity, WzGiViewportDraw* pVd, std::uint32_t drawFlags = 0);
    void drawForOlderFormat(const WzDbEntity* pEntity, WzGiWorldDraw* pWd, int version,
                            std::uint32_t drawFlags = 0);
    // The edges face by face (a region in standard display).
    void drawEdges(const WzDbEntity* pEntity, WzGiWorldDraw* pWd);
    // A colour change of the entity: the faces' own colours go, the cached
    // wires and silhouettes take the new colour.
    void entityColorChanged(const WzCmEntityColor& color, bool removeFaceColors);

    // The isoline wires' colours were found usable since they were made.
    bool m_coloursChecked = false;
    // The curves of the cached edge model that kind-4 wires name by index.
    WzArray<WzSharedPtr<WzGeCurve3d>> m_edgeCurves;
    bool m_edgeCurvesTried = false;

private:
    bool drawIsolines(WzGiWorldDraw* pWd, WzModelerGeometry* pBody, std::uint32_t mode, bool isolines,
                      bool uncached);
    bool drawCachedIsolines(WzGiWorldDraw* pWd, WzModelerGeometry* pBody, std::int32_t count);
    bool drawCachedSilhouettes(WzGiViewportDraw* pVd, WzModelerGeometry* pBody);
    bool wireCacheUnusable(WzModelerGeometry* pBody) const;
    void playWires(WzGiCommonDraw* pDraw, WzGiGeometry& geometry, const std::vector<WzDbModelerWire>& wires);

    // The body's model written as the entity's bytes, the slot given to the
    // body; the cached graphics stay.
    WzResult writeBodyModel(WzModelerGeometry* pBody);

    WzModelerGeometryPtr m_pBody;
    // The model data the body was made from (held, so that other bytes at
    // the same place are never taken for them).
    WzStreamBufPtr m_pBodyModel;
    std::int32_t m_modificationCount = 0;
};

namespace wzmodeler
{
// A body of model bytes that are no entity's model (the cached edge model),
// made for the caller alone; null without the modeler or when the bytes
// make none. The stream is left rewound.
WzModelerGeometryPtr bodyOfModel(WzStreamBuf* pModel);
} // namespace wzmodeler

class WzDbRegionImpl : public WzDbModelerGeometryImpl {};
class WzDbBodyImpl : public WzDbModelerGeometryImpl {};

// A solid holds what every modeler-geometry entity holds and the id of its
// history object, which it owns (null when it has none).
class WzDb3dSolidImpl : public WzDbModelerGeometryImpl
{
public:
    WzDbObjectId m_historyId;

    // The history flags belong to the modeler-history extension, which this
    // system does not provide: the getters answer false, the setters 255.
    bool historyFlagA() const { return false; }
    bool historyFlagB() const { return false; }
    WzResult setHistoryFlagA(bool) { return eNotInitializedYet; }
    WzResult setHistoryFlagB(bool) { return eNotInitializedYet; }
};
