#pragma once
// The base class of the drawable database objects. Its common properties and
// operations come with the entity's own code; the intermediate kinds that
// concrete entity classes derive from have headers of their own.

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbSubentityPath.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/values/WzCmColor.h"

class WzDbEntityImpl;
class WzMaterialMapping;
class WzAuditInfo;
class WzGeMatrix3d;
class WzGeExtents3d;
class WzGePlane;
class WzGiDrawableTraits;
class WzGiWorldDraw;
class WzDbGripPointsPE;
class WzDbEntityIntersectionPE;
class WzDbDgnLSModifiersPE;
class WzDbGripData;
using WzDbGripDataPtrArray = WzArray<WzDbGripData*>;
class WzGeVector3d;
class WzDbHostAppServices;
class WzDbBlockTableRecord;

class WzDbEntity : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbEntity)
    // The common entity data goes whole through undo, copy and page filers.
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    // An entity owning a record of its own (for classes built on this one
    // elsewhere).
    WzDbEntity();

    // --- common properties ----------------------------------------------------------
    // Getters require the entity open (61), setters run the write-open step
    // (62). doSubents reaches the sub-entities of complex entities.
    virtual WzResult setColor(const WzCmColor& color, bool doSubents = true);
    // The colour of the colour-book colour object when it opens, else the
    // entity colour (also when the id names no colour object).
    virtual WzCmEntityColor color() const;
    virtual WzResult setColorIndex(std::uint16_t index, bool doSubents = true);
    virtual WzResult setColorId(const WzDbObjectId& colorId, bool doSubents = true);
    virtual WzResult setTransparency(std::uint32_t transparency, bool doSubents = true);
    // 287 in colour-dependent plot style mode.
    virtual WzResult setPlotStyleName(int type, const WzDbObjectId& id, bool doSubents = true);
    // By name: an entry of "ACAD_PLOTSTYLENAME" (made with its "Normal" entry
    // when missing) gives type 3 with its id; else "ByLayer" and "ByBlock"
    // (any case) give types 0 and 1, and any other name is added as a
    // placeholder entry (type 3). Throws 122 without database; 287 in
    // colour-dependent mode.
    virtual WzResult setPlotStyleNameByName(const WzString& name, bool doSubents = true);
    // 448 for a hidden layer (name starting with "*") unless allowHidden.
    virtual WzResult setLayer(const WzDbObjectId& layerId, bool doSubents = true, bool allowHidden = false);
    // 122 without database, 26 for a name the layer table does not hold.
    virtual WzResult setLayer(const WzString& name, bool doSubents = true, bool allowHidden = false);
    virtual WzResult setLinetype(const WzDbObjectId& linetypeId, bool doSubents = true);
    // Throws 122 without database and 37 for an unknown name.
    virtual WzResult setLinetype(const WzString& name, bool doSubents = true);
    virtual WzResult setMaterial(const WzDbObjectId& materialId, bool doSubents = true);
    // Throws 122 without database and 37 for a name the materials dictionary
    // does not hold.
    virtual WzResult setMaterial(const WzString& name, bool doSubents = true);
    // 28 for an index above 2.
    virtual WzResult setVisualStyle(const WzDbObjectId& id, int index = 0, bool doSubents = true);
    // The material mapping kept in the entity's xdata ("ACAD_MATERIAL_MAPPER",
    // "ACAD_MATERIAL_MAPPER_2"), read on first use; null when there is none.
    virtual const WzMaterialMapping* materialMapping() const;
    // Writes the mapping to the xdata (null removes it).
    virtual WzResult setMaterialMapping(const WzMaterialMapping* pMapping, bool doSubents = true);
    virtual WzResult setLinetypeScale(double scale, bool doSubents = true);
    // 1 invisible, 0 visible; an applicable visibility overrule answers
    // first, else subSetVisibility records undo (opcode 2) and stores it.
    virtual WzResult setVisibility(int visibility, bool doSubents = true);
    virtual WzResult subSetVisibility(int visibility, bool doSubents);
    virtual WzResult setLineWeight(int lineweight, bool doSubents = true);
    virtual bool castShadows() const;
    virtual void setCastShadows(bool on);
    virtual bool receiveShadows() const;
    virtual void setReceiveShadows(bool on);

    // Each property not given explicitly takes the database's current value
    // (CLAYER, CELTYPE, CMATERIAL, CECOLOR, CELTSCALE, CELWEIGHT, CEPSNTYPE,
    // CEPSNID, THICKNESS, CETRANSPARENCY); the entity becomes visible and
    // takes CSHADOW. 122 for an entity without database and no argument, 40
    // for a database other than the entity's.
    void applyDatabaseDefaults(WzDbDatabase* pDb = nullptr, bool doSubents = true);
    // Classes with defaults of their own add them here; nothing in the base.
    virtual void subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents);

    // The target takes the source's common properties (the linetype as the
    // source reads it, so an unset one becomes ByLayer) and its database.
    void copyPropertiesFrom(const WzDbEntity* pSource, bool doSubents = true);
    // A per-scale copy of an annotative entity (open for write) moves to the
    // layer of the scale: its layer's name with " @ " and the scale's
    // reciprocal (four significant digits), or a numbered form " (n)" of it
    // when that name is taken by a layer of another scale. A new layer is a
    // copy of the entity's layer carrying the scale and the layer it came
    // from in the "ASDK_XREC_ANNO_SCALE_INFO" xrecord of its extension
    // dictionary and the "AcadAnnotativeDecomposition" marker. A layer that
    // already records the scale keeps the entity.
    void putOnScaleLayer(const WzDbObjectId& scaleId);
    // The first owner that is a block table record; an owner that cannot be
    // opened ends the walk with its id; an owner chain that loops gives null.
    WzDbObjectId ownerBlockId() const;
    // Set and the database's ByBlock linetype.
    bool isLinetypeByBlock() const;

    std::uint16_t colorIndex() const;
    WzCmColor colorWithColorBook() const;
    std::uint32_t transparency() const;
    WzDbObjectId layerId() const;
    WzString layerName() const;
    WzDbObjectId linetypeId() const;
    WzString linetypeName() const;
    WzDbObjectId materialId() const;
    int lineWeight() const;
    double linetypeScale() const;
    int plotStyleNameType() const;
    WzDbObjectId plotStyleNameId() const;
    WzDbObjectId visualStyleId(int index = 0) const;
    // 1 when the invisible or the hidden flag is set, else 0; an applicable
    // visibility overrule answers first.
    int visibility() const;
    virtual int subVisibility() const;
    // The hidden flag (a second invisibility), recorded for undo (opcode 3).
    void setHiddenFlag(bool hidden);
    WzDbObjectId previousEntityLink() const;
    WzDbObjectId nextEntityLink() const;

    // Opcodes of the entity's partial undo records.
    enum EntityUndoOpcode : std::int16_t
    {
        kVisibilityUndoOpcode = 2,  // old invisible bit, doSubents
        kHiddenUndoOpcode = 3,      // old hidden bit
    };
    void applyPartialUndo(WzDbDwgFiler* pFiler, WzRxClass* pClass) override;

    // --- drawing ------------------------------------------------------------------------
    // The attribute step: hands layer, colour, linetype, scale, (when the
    // traits want them) material, mapping and shadows, lineweight,
    // thickness, transparency, (when wanted) plot style name and the visual
    // style to a WzGiSubEntityTraits; answers 0x01, with 0x10 when invisible.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;
    // An entity whose class has a graphics-data extension is drawn by it;
    // otherwise the base draws nothing and needs no viewport.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;

    // --- geometry operations -------------------------------------------------------------
    // Each asks an applicable overrule of its kind first (transform, geometry),
    // then runs its sub step.
    virtual int kindCode() const { return 1; }
    virtual bool isPlanar() const { return false; }
    // The entity's coordinate system; the identity in the base.
    virtual void getEcs(WzGeMatrix3d& ecs) const;
    WzResult transformBy(const WzGeMatrix3d& xform);
    WzResult getTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const;
    WzResult explode(WzArray<WzRxObjectPtr>& entities) const;
    WzResult getGeomExtents(WzGeExtents3d& extents) const;
    // Whether dragging draws a clone of the entity (true in the base) and
    // hides the entity meanwhile (false in the base); transform overrules first.
    bool cloneForDragging();
    bool hideForDragging();
    virtual bool subCloneForDragging() { return true; }
    virtual bool subHideForDragging() { return false; }
    // The plane of a planar entity and its planarity kind; 4 "Not applicable"
    // in the base.
    virtual WzResult getPlane(WzGePlane& plane, int& planarity) const;
    // 4 for a uniformly scaled orthogonal matrix (nothing to change), else 137.
    virtual WzResult subTransformBy(const WzGeMatrix3d& xform);
    // A clone transformed by transformBy; on failure no copy is handed out.
    virtual WzResult subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const;
    // 4: the base has nothing to explode into.
    virtual WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const;
    // Extents by drawing; 212 when nothing was drawn.
    virtual WzResult subGetGeomExtents(WzGeExtents3d& extents) const;

    // --- sub-entities ------------------------------------------------------------------------
    // The paths of the parts a graphics marker names (kind: 1 face, 2 edge,
    // 3 vertex), appended to paths; the pick point and view are there for
    // classes that need them. 4 "Not applicable" in the base.
    virtual WzResult getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                              const WzGeMatrix3d& viewXform, WzDbSubentityPathArray& paths,
                                              const WzDbObjectIdArray* pEntityPath = nullptr) const;
    // The graphics markers of the part the path names, appended; 4 in the base.
    virtual WzResult getGsMarkersAtSubentPath(const WzDbSubentityPath& path,
                                              WzArray<std::int64_t>& markers) const;
    // A new entity (not in a database) for the part the path names; null in
    // the base and for a part the entity does not have.
    virtual WzSmartPtr<WzDbEntity> getSubentity(const WzDbSubentityPath& path) const;

    // Overrule-first entries of the sub-entity kind (overrules first, then the
    // base): operations 1 and 2 (paths removed, added), 3 (paths transformed),
    // 4 (extents of a path), 5 (paths at a marker: getSubentPathsAtGsMarker),
    // 6 (markers of a path: getGsMarkersAtSubentPath), 7 (a grip's status
    // changed), 8 (class of a path's part), the part as an entity
    // (getSubentity), grips of a part and their move (the grip-points
    // extension), and the transform of a compound object.
    WzResult subentityOperation1(const WzDbSubentityPathArray& paths);
    WzResult subentityOperation2(const WzDbSubentityPathArray& paths);
    WzResult subentityOperation3(const WzDbSubentityPathArray& paths, const WzGeMatrix3d& xform);
    WzResult subentityOperation4(const WzDbSubentityPath& path, WzGeExtents3d& extents) const;
    WzResult subentityOperation5(int kind, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                 const WzGeMatrix3d& viewXform, WzDbSubentityPathArray& paths,
                                 const WzDbObjectIdArray* pEntityPath = nullptr) const;
    WzResult subentityOperation6(const WzDbSubentityPath& path, WzArray<std::int64_t>& gsMarkers) const;
    void subentityOperation7(const WzDbSubentityPath& path, int status);
    WzResult subentityOperation8(const WzDbSubentityPath& path, const WzRxClass*& pClass) const;
    WzSmartPtr<WzDbEntity> subentityAsEntity(const WzDbSubentityPath& path) const;
    WzResult gripPointsForSubentity(const WzDbSubentityPath& path, WzDbGripDataPtrArray& grips, double viewUnitSize,
                                    int gripSize, const WzGeVector3d& viewDir, int bitFlags) const;
    WzResult moveGripPointsForSubentity(const WzDbSubentityPathArray& paths, const WzArray<void*>& appData,
                                        const WzGeVector3d& offset, int bitFlags);
    WzResult getCompoundObjectTransform(WzGeMatrix3d& xform) const;
    // Their bases: 4 "Not applicable" (7 does nothing); the grips of parts ask
    // the grip-points extension (3 without one); the compound transform is
    // the identity with 4.
    virtual WzResult subSubentityOperation1(const WzDbSubentityPathArray& paths);
    virtual WzResult subSubentityOperation2(const WzDbSubentityPathArray& paths);
    virtual WzResult subSubentityOperation3(const WzDbSubentityPathArray& paths, const WzGeMatrix3d& xform);
    virtual WzResult subSubentityOperation4(const WzDbSubentityPath& path, WzGeExtents3d& extents) const;
    virtual void subSubentityOperation7(const WzDbSubentityPath& path, int status);
    virtual WzResult subSubentityOperation8(const WzDbSubentityPath& path, const WzRxClass*& pClass) const;
    virtual WzResult subGripPointsForSubentity(const WzDbSubentityPath& path, WzDbGripDataPtrArray& grips,
                                               double viewUnitSize, int gripSize, const WzGeVector3d& viewDir,
                                               int bitFlags) const;
    virtual WzResult subMoveGripPointsForSubentity(const WzDbSubentityPathArray& paths, const WzArray<void*>& appData,
                                                   const WzGeVector3d& offset, int bitFlags);
    virtual WzResult subGetCompoundObjectTransform(WzGeMatrix3d& xform) const;

    // --- listing, object snaps, intersections --------------------------------------------
    // Properties overrules first; the base lists nothing.
    void list() const;
    virtual void subList() const;
    // Osnap overrules first; the bases ask the grip-points extension (3
    // without one), the snappable base answers true.
    WzResult getOsnapPointsWithInsert(int osnapMode, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                      const WzGePoint3d& lastPoint, const WzGeMatrix3d& viewXform,
                                      WzArray<WzGePoint3d>& snapPoints, const WzGeMatrix3d& insertion) const;
    WzResult getOsnapPoints(int osnapMode, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                            const WzGePoint3d& lastPoint, const WzGeMatrix3d& viewXform,
                            WzArray<WzGePoint3d>& snapPoints) const;
    bool isContentSnappable() const;
    virtual WzResult subGetOsnapPointsWithInsert(int osnapMode, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                                 const WzGePoint3d& lastPoint, const WzGeMatrix3d& viewXform,
                                                 WzArray<WzGePoint3d>& snapPoints,
                                                 const WzGeMatrix3d& insertion) const;
    virtual WzResult subGetOsnapPoints(int osnapMode, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                       const WzGePoint3d& lastPoint, const WzGeMatrix3d& viewXform,
                                       WzArray<WzGePoint3d>& snapPoints) const;
    virtual bool subIsContentSnappable() const { return true; }
    // Geometry overrules first; the bases ask the class's intersection
    // extension (3 without one).
    WzResult intersectWithProjected(const WzDbEntity* pOther, int intersectType, const WzGePlane& projectionPlane,
                                    WzArray<WzGePoint3d>& points, std::int64_t thisGsMarker = 0,
                                    std::int64_t otherGsMarker = 0) const;
    WzResult intersectWith(const WzDbEntity* pOther, int intersectType, WzArray<WzGePoint3d>& points,
                           std::int64_t thisGsMarker = 0, std::int64_t otherGsMarker = 0) const;
    virtual WzResult subIntersectWithProjected(const WzDbEntity* pOther, int intersectType,
                                               const WzGePlane& projectionPlane, WzArray<WzGePoint3d>& points,
                                               std::int64_t thisGsMarker, std::int64_t otherGsMarker) const;
    virtual WzResult subIntersectWith(const WzDbEntity* pOther, int intersectType, WzArray<WzGePoint3d>& points,
                                      std::int64_t thisGsMarker, std::int64_t otherGsMarker) const;
    // The class's extensions (new references), or null.
    WzSmartPtr<WzDbEntityIntersectionPE> intersectionPE() const;
    WzSmartPtr<WzDbDgnLSModifiersPE> linestyleModifiersPE() const;
    // Hands the call to the drawable's world-draw entry.
    bool worldDrawForward(WzGiWorldDraw* pWd);

    // Highlights the entity (or ends it) through its graphics node's model, with
    // a path of its owner and itself; an applicable highlight overrule first.
    // Sub-entity paths need the entity classes' markers: 3 "Not implemented yet".
    void highlight(bool doIt = true, const WzDbSubentityPath* pSubId = nullptr, bool highlightAll = false) const;
    virtual void subHighlight(bool doIt, const WzDbSubentityPath* pSubId, bool highlightAll) const;

    // Grip and stretch points: an applicable grip overrule first, then the
    // class's grip-points extension; without one 3 "Not implemented yet",
    // except that moving grips by index moves the whole entity by the offset
    // (5 for no index) and moving stretch points answers 5 for no index.
    WzResult getGripPoints(WzArray<WzGePoint3d>& points, WzArray<int>& osnapModes, WzArray<int>& geomIds) const;
    WzResult moveGripPointsByIndex(const WzArray<int>& indices, const WzGeVector3d& offset);
    WzResult getStretchPoints(WzArray<WzGePoint3d>& points) const;
    WzResult moveStretchPointsByIndex(const WzArray<int>& indices, const WzGeVector3d& offset);
    virtual WzResult subGetGripPoints(WzArray<WzGePoint3d>& points, WzArray<int>& osnapModes,
                                      WzArray<int>& geomIds) const;
    virtual WzResult subMoveGripPointsByIndex(const WzArray<int>& indices, const WzGeVector3d& offset);
    virtual WzResult subGetStretchPoints(WzArray<WzGePoint3d>& points) const;
    virtual WzResult subMoveStretchPointsByIndex(const WzArray<int>& indices, const WzGeVector3d& offset);
    // Grip data forms (grip overrules first; the bases ask the grip-points
    // extension, 3 without one) and the change of a grip's status (the base
    // does nothing).
    WzResult getGripPointArray(WzDbGripDataPtrArray& grips, double viewUnitSize, int gripSize,
                               const WzGeVector3d& viewDir, int bitFlags) const;
    WzResult moveGripPoints(const WzArray<void*>& appData, const WzGeVector3d& offset, int bitFlags);
    void gripStatusChanged(int status);
    virtual WzResult subGetGripPointArray(WzDbGripDataPtrArray& grips, double viewUnitSize, int gripSize,
                                          const WzGeVector3d& viewDir, int bitFlags) const;
    virtual WzResult subMoveGripPoints(const WzArray<void*>& appData, const WzGeVector3d& offset, int bitFlags);
    virtual void subGripStatusChanged(int) {}
    // The class's grip-points extension (a new reference), or null.
    WzSmartPtr<WzDbGripPointsPE> gripPointsPE() const;

    // --- operations by drawing -------------------------------------------------------------
    // Draws the entity into a fast extents calculator; true when the box is valid.
    bool extentsByDrawing(WzGeExtents3d& extents) const;
    // 0 for a valid box, else 212 "Null extents".
    WzResult geomExtentsByDrawing(WzGeExtents3d& extents) const;
    // Explodes by drawing into geometry entities: 0 when the array grew, else
    // 153 (also while no explode collector is registered).
    WzResult explodeGeometry(WzArray<WzRxObjectPtr>& entities) const;
    // Explodes (explode, overrules first) into a block open for write: each
    // piece must be an entity (WzError_NotThatKindOfClass), takes this
    // entity's extended data and is appended, its id added to pIds. The
    // explode's answer; nothing is appended when it fails.
    WzResult explodeToBlock(WzDbBlockTableRecord* pBlock, WzDbObjectIdArray* pIds = nullptr) const;
    // The same with explodeGeometry, the pieces keeping no extended data.
    WzResult explodeGeometryToBlock(WzDbBlockTableRecord* pBlock, WzDbObjectIdArray* pIds = nullptr) const;
    // What explodeToBlock and explodeGeometry do; classes that place their
    // pieces otherwise (block references) replace them.
    virtual WzResult subExplodeToBlock(WzDbBlockTableRecord* pBlock, WzDbObjectIdArray* pIds) const;
    virtual WzResult subExplodeGeometry(WzArray<WzRxObjectPtr>& entities) const;

    // --- object operations in their entity forms ----------------------------------------
    // The object's copy, then (for an entity owning others) clones of the
    // source's owned entities in place of this entity's.
    void copyContentsFrom(const WzRxObject* pSource) override;
    // An annotative entity lowers (erasing) or raises (un-erasing) its
    // database's count of annotative entities.
    WzResult subErase(bool erasing) override;
    // The object's clone, whose graphics-changed bit then follows this entity's.
    WzDbObjectPtr subDeepClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary) override;
    WzDbObjectPtr subWblockClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary) override;
    // Sets or clears the graphics-changed bit of an entity open for write.
    void setFlagBit80(bool on);
    // A clone goes to the end of the entity list of an owner that keeps one
    // (a block or a complex entity); other owners take it as objects do.
    void appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping) override;
    // Annotative: per-scale context data with a scale and the annotative flag
    // in the extended data.
    bool isAnnotative() const;

    // --- filing of the common entity data ---------------------------------------------
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxf(WzDbDxfFiler* pFiler) override;
    // For AC1009 and older only classes with a DWG object type up to 37 are
    // written; the others have no form there and write nothing.
    void writeDxf(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    // The other object must be an entity; the previous/next links of older
    // files are exchanged.
    void subSwapIdWith(const WzDbObjectId& otherId, bool swapXData, bool swapExtensionDictionary) override;
    // The new object must be an entity and takes the links; an owned list
    // still pending as links is walked first, and a highlight ends.
    void subHandOverTo(WzDbObject* pNew) override;

    explicit WzDbEntity(WzDbEntityImpl* pImpl) noexcept;
};

using WzDbEntityPtr = WzSmartPtr<WzDbEntity>;

class WzGeVector3d;
class WzAuditInfo;
// An extrusion direction of unit length: components above 1 are scaled down
// first; a direction shorter than 2e-8 (or with a non-finite component)
// becomes (0, 0, 1) ("Set to (0 0 1)"), any other is normalised
// ("Normalized"). With an object id the change is reported to the audit or
// warned to the host services; a unit direction passes silently.
void validateNormal(WzGeVector3d& out, const WzGeVector3d& given, WzAuditInfo* pAudit = nullptr,
                    const WzDbObjectId* pId = nullptr);

// Replaces a resident entity by the entities its drawing explodes into,
// appended to its owner block (their ids to pNewIds), and erases it; for a
// version code of 16 or below only entities such a drawing holds result, the
// host's R12SaveDeviation tessellating curves. 153 "Can not explode entity"
// with nothing changed when the drawing gives no entity (also while no
// explode collector is registered); 122 for an entity not in a database;
// WzError_NotThatKindOfClass when the owner is no block.
WzResult explodeEntityIntoOwner(WzDbEntity* pEntity, int version, WzDbObjectIdArray* pNewIds = nullptr);

// The simpler form of an entity for saving to a version code: what its
// drawing explodes into (for code 16 and older only what such a drawing
// holds, curves tessellated with the host's R12SaveDeviation; 122 without
// database there). No piece: the entity, when open for write, is erased.
// One piece: without replaceInPlace a non-resident piece is the answer;
// otherwise it takes the entity's place (a resident one swaps ids; a new one
// takes the identity with the extended data and extension dictionary, which
// then loses its "AcDbContextDataManager" entry). Several: a new anonymous
// block holds them and a new block reference with the entity's properties
// shows it; without replaceInPlace it is the answer, otherwise it takes the
// entity's place (the entity's extended data and extension dictionary stay
// behind). Null when nothing is handed back; also, with the entity left as
// it is, while no explode collector is registered.
WzDbObjectPtr decomposeByExplode(WzDbEntity* pEntity, int version, bool replaceInPlace);

class WzCmEntityColor;
// Index colours must be 0..256: another index counts one error, is reported
// (with host services) as "Color index %d" for the object (and ": " and the
// given message) and, when fixing, becomes ByLayer. False when it failed.
bool auditColorIndex(WzCmEntityColor& color, WzAuditInfo* pAudit, WzDbHostAppServices* pServices,
                     const WzDbObject* pObject, std::uint32_t messageId = 0, int messageArg = 0);
// The plot style name of an id: in colour-dependent mode from the colour index
// word ("ByBlock", "ByLayer", "Color_%d"), else the key of the id in
// "ACAD_PLOTSTYLENAME" (its default entry's for a null id; "Normal" without
// that dictionary). Empty without database.
WzString plotStyleNameFor(WzDbDatabase* pDb, const WzDbObjectId& plotStyleId, std::uint16_t colorIndexWord);
// The id of a plot style name, added to "ACAD_PLOTSTYLENAME" (made when
// missing) as a placeholder entry when absent. 122 without database, 287 in
// colour-dependent mode, 2 without the dictionary.
WzResult getOrAddPlotStyleName(WzDbDatabase* pDb, const WzString& name, WzDbObjectId& id);
// The entry a null plot style id draws with: the dictionary's default entry
// (the dictionary is not made). Null without one.
WzDbObjectId defaultPlotStyleNameId(WzDbDatabase* pDb);
// Registers the application and marks the object annotative through its
// xdata (1000 "AnnotativeData", 1002 "{", 1070 1, 1070 1, 1002 "}").
void setAnnotativeXData(WzDbObject* pObject, const WzString& appName);
