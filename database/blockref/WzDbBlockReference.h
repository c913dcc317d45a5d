#pragma once
// The block reference (INSERT): one block table record placed through an
// insertion point, three scale factors, a rotation about the normal and the
// normal itself, owning its attributes closed by a sequence end. The array
// insert repeats the block on a grid of rows and columns in the reference's
// rotated plane.

#include <cstdint>

#include "database/entities/WzDbEntity.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzDbAttribute;
class WzDbBlockReferenceImpl;
class WzDbMInsertBlockImpl;
class WzDbObjectIterator;
class WzDbR12DwgRecord;
class WzDbSequenceEnd;
class WzGiViewportDraw;
class WzGiWorldDraw;
class WzGiWorldGeometry;
class WzGiGeometry;
class WzGiCommonDraw;

// A rotation reduced into [0, 2 pi): magnitudes above 1e15 (and angles that
// are not finite) become 0 and answer false.
bool normalizeRotationAngle(double& angle) noexcept;

class WzDbBlockReference : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbBlockReference)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    // A reference owning a record of its own (for classes built on it elsewhere).
    WzDbBlockReference();
    static WzSmartPtr<WzDbBlockReference> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // --- block and placement ----------------------------------------------------------
    WzDbObjectId blockTableRecord() const;
    // Moves the reference from the old block's list of references to the
    // new one's (when it has an id).
    virtual WzResult setBlockTableRecord(const WzDbObjectId& blockId);
    // World insertion point (the current annotation scale's when annotative).
    virtual WzGePoint3d position() const;
    virtual WzResult setPosition(const WzGePoint3d& position);
    WzGeScale3d scaleFactors() const;
    // Each factor's magnitude strictly between 1e-15 and 1e99 (5 otherwise);
    // 137 for non-uniform factors on a block that demands uniform scaling.
    virtual WzResult setScaleFactors(const WzGeScale3d& scale);
    double rotation() const;
    virtual WzResult setRotation(double angle);
    WzGeVector3d normal() const;
    // The insertion point keeps its plane coordinates; 5 for a zero vector.
    virtual WzResult setNormal(const WzGeVector3d& normal);
    // Block space to world: P + R(angle, n) . planeToWorld(n) . S . (b - base).
    WzGeMatrix3d blockTransform() const;
    // 5 for axes that are not perpendicular, 137 for a non-uniform matrix
    // on a uniform-only block; nothing changes then.
    virtual WzResult setBlockTransform(const WzGeMatrix3d& xform);
    virtual bool treatAsBlockRefForExplode() const { return false; }
    // Explode into the owner block: 138 outside a database, 4 for
    // non-uniform factors, 187 when the owner is no block record; then
    // explodeToBlock into the owner.
    virtual WzResult explodeToOwnerSpace() const;
    // Adds the extents of what the reference explodes into, under the
    // matrix: nested references by their own exploded extents, attribute
    // definitions left out; 35 without block, for nothing found, or when the
    // block is met again inside its own explode.
    WzResult explodedGeomExtents(WzGeExtents3d& extents, const WzGeMatrix3d& xform) const;

    // --- attributes -----------------------------------------------------------------------
    // Over the owned attributes, erased ones skipped.
    WzSmartPtr<WzDbObjectIterator> attributeIterator() const;
    WzDbObjectId appendAttribute(WzDbAttribute* pAttribute);
    WzSmartPtr<WzDbSequenceEnd> openSequenceEnd(int openMode);
    bool hasAttributes() const;

    // --- entity operations -------------------------------------------------------------------
    bool isPlanar() const override { return true; }
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;
    void getEcs(WzGeMatrix3d& ecs) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    WzResult subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const override;
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;
    // 153 for a block that may not be exploded; otherwise the entities the
    // explode collector makes of the block drawn under the transform.
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    // The block's entities cloned into the target and placed by the block
    // transform (in place, transformed copies, pieces, or behind a reference
    // to a new "*E" block); their ids appended. 20 for no target, 153 for a
    // block that may not be exploded.
    WzResult subExplodeToBlock(WzDbBlockTableRecord* pBlock, WzDbObjectIdArray* pIds) const override;
    // The drawing's pieces, then each attribute as a text (a multiline one as
    // its multiline text at the current scale), invisible by ATTMODE.
    WzResult subExplodeGeometry(WzArray<WzRxObjectPtr>& entities) const override;
    // Paths at a marker: the first entity of the nesting stack answers (5
    // without stack or when it is a block reference, 28 for an empty one, 21
    // for a null first id).
    WzResult getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                      const WzGeMatrix3d& viewXform, WzDbSubentityPathArray& paths,
                                      const WzDbObjectIdArray* pEntityPath = nullptr) const override;
    // Markers of a path: the path's last entity answers; this reference
    // itself gives the index of a path of kind 0 (when not 0), another
    // reference 25. 5 for an empty path, 21 for a null last id.
    WzResult getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const override;
    // The block transform (the entity base answers the identity and 4).
    WzResult compoundObjectTransform(WzGeMatrix3d& xform) const;
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    // The box of the block's content under the block transform, for this
    // class alone (an array insert and other classes built on it: none);
    // none with attributes, a clip, an external or annotative block, or a
    // block heavy enough to be drawn as a speck. It names the block and what
    // the reference passes on as what its drawing charges.
    bool subDrawnBox(WzGeExtents3d& box, const WzGiDrawnBoxQuery& query) const override;
    void subClose() override;
    void audit(WzAuditInfo* pAuditInfo) override;
    // Same class: the entity's copy (attributes copied too); another class
    // built on the reference: its reference-level fields, copies of its
    // attributes, extended data and common properties. 20 / 39 otherwise.
    void copyContentsFrom(const WzRxObject* pSource) override;
    void subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents) override;
    WzResult setLayer(const WzDbObjectId& layerId, bool doSubents = true, bool allowHidden = false) override;
    using WzDbEntity::setLayer;

    // --- filing --------------------------------------------------------------------------------
    // The record, then (file filers) ATTRIB records up to the SEQEND.
    WzResult readDxf(WzDbDxfFiler* pFiler) override;
    void writeDxf(WzDbDxfFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    // The fields of an R12 DWG INSERT record (WzDbBlockReference.r12dwg.def).
    WzResult readR12DwgFields(WzDbR12DwgRecord& record);
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

    // The block reference level of the DWG fields (what a reference of
    // another class copies through).
    void readBlockReferenceDwg(WzDbDwgFiler* pFiler);
    void writeBlockReferenceDwg(WzDbDwgFiler* pFiler) const;

protected:
    // The reference's place in its block's list of references goes with the
    // id to another reference; otherwise the id leaves the list.
    void subHandOverTo(WzDbObject* pNew) override;
    explicit WzDbBlockReference(WzDbBlockReferenceImpl* pImpl) noexcept;
};

using WzDbBlockReferencePtr = WzSmartPtr<WzDbBlockReference>;

// The array insert: the block repeated columnCount x rowCount times.
class WzDbMInsertBlock : public WzDbBlockReference
{
    WZ_RX_DECLARE_MEMBERS(WzDbMInsertBlock)
    WZ_DB_FILES_OWN_STATE(WzDbBlockReference)

    static WzSmartPtr<WzDbMInsertBlock> createObject();
    static WzRxObjectPtr pseudoConstructor();

    std::int16_t columns() const;
    void setColumns(std::int16_t count);
    std::int16_t rows() const;
    void setRows(std::int16_t count);
    double columnSpacing() const;
    void setColumnSpacing(double spacing);
    double rowSpacing() const;
    void setRowSpacing(double spacing);

    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // Every copy's extents with its attributes (the corner copies bound them).
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    WzResult subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const override;
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    // 153: an array insert has no single placement to explode by.
    WzResult subExplodeToBlock(WzDbBlockTableRecord*, WzDbObjectIdArray*) const override;
    void audit(WzAuditInfo* pAuditInfo) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    // The fields of an R12 DWG INSERT record of an array: the reference's
    // with the array's among them (WzDbMInsertBlock.r12dwg.def).
    WzResult readR12DwgFields(WzDbR12DwgRecord& record);

protected:
    explicit WzDbMInsertBlock(WzDbMInsertBlockImpl* pImpl) noexcept;
};

using WzDbMInsertBlockPtr = WzSmartPtr<WzDbMInsertBlock>;

class WzDbDatabase;
// After a whole drawing was read: every block reference of every block runs
// its load-time step (registration with its block among it). Linear in the
// number of entities.
void wzRestoreBlockReferencesAfterLoad(WzDbDatabase* pDb);
// After a read: every block reference the drawing's recompose list names,
// marked as the decomposition of an annotative object (or of an annotative
// block's attributes), is rebuilt into that object. One that fails is
// warned about and stays as read.
void wzRecomposeAnnotativeObjects(WzDbDatabase* pDb);
