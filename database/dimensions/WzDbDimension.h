#pragma once
// The dimension: what its nine kinds share (style, block, definition point,
// text, plane, block placement) and its drawing, which is the drawing of its
// anonymous block under the block transform. The kinds are in kinds/.

#include "database/entities/WzDbEntity.h"
#include "database/header/WzDbHeaderVarTypes.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzDbBlockTableRecord;
class WzDbDimensionImpl;
class WzGiViewportDraw;

class WzDbDimension : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbDimension)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    // Getters require the dimension open for read (61), setters run the
    // write-open step (62).
    // The current annotation scale's block when the dimension has data of
    // that scale, else the dimension's own.
    WzDbObjectId dimBlockId() const;
    // The block and whether this dimension alone references it; also the
    // current scale's block. A block id lets go of the block held in memory.
    void setDimBlockId(const WzDbObjectId& blockId, bool singleUse = true);
    bool isSingleUseBlock() const;
    // The block rebuilt while the dimension was outside a database, held
    // (one reference) until it is added to the drawing; null otherwise.
    WzSmartPtr<WzDbBlockTableRecord> pendingBlock() const;
    // Holds the block (null lets go); outside a database the block id goes.
    void setPendingBlock(WzDbBlockTableRecord* pBlock);
    // Mode 1: the block to build into, open for write. In a database the
    // dimension's single-use block (un-erased when erased), else a new "*D"
    // block it then names; outside one the held block, else a new one it
    // holds. Any other mode: the block open for read (outside a database,
    // the held one when the id opens nothing). A block id naming another
    // class throws WzError_NotThatKindOfClass.
    WzSmartPtr<WzDbBlockTableRecord> openDimBlock(int mode);
    WzDbObjectId dimensionStyle() const;
    // Nothing for the current id; a dimension already in a drawing moves from
    // the old style's persistent reactors to the new one's (a style id naming
    // another class throws WzError_NotThatKindOfClass).
    void setDimensionStyle(const WzDbObjectId& styleId);
    WzGeVector3d normal() const;
    double elevation() const;
    // Moves the definition point and the kind's points to the elevation in
    // the plane of the normal (a non-finite elevation throws eInvalidInput).
    void setElevation(double elevation);
    WzString dimensionText() const;
    // Empty: the measurement alone; "<>" marks it; a single space: no text.
    void setDimensionText(const WzString& text);
    // --- per annotation scale: an annotative dimension answers the context
    // data of the current scale when that is not the default one (a scale-own
    // context); setters change the dimension's field unless a scale-own
    // context is current, and a current context (the default one too). Context
    // data of another class throws WzError_NotThatKindOfClass.
    // The text middle point in world coordinates.
    WzGePoint3d textPosition() const;
    // The point taken into the plane: x and y the text position, z the elevation.
    void setTextPosition(const WzGePoint3d& world);
    double textRotation() const;
    void setTextRotation(double angle);
    void useSetTextPosition();
    void useDefaultTextPosition();
    bool isFirstArrowFlipped() const;
    bool isSecondArrowFlipped() const;
    void setFirstArrowFlipped(bool on);
    void setSecondArrowFlipped(bool on);
    double horizontalRotation() const;
    // The stored measurement; one not stored (negative) is computed and
    // stored through the kind's recompute protocol when the dimension is open
    // for write; read access, or no protocol, answers the stored value.
    double measurement() const;
    // A dimension without a live style takes the drawing's current one
    // (DIMSTYLE) with the drawing's dimension variables as its overrides.
    void ensureDimStyle();
    // The entity's defaults, then DIMLAYER as layer when set, DIMSTYLE as
    // style when there is none, and as overrides the drawing's variables
    // (those of the style's child for this kind where the drawing holds the
    // style's own value).
    void subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents) override;
    // A copy (objects context) keeps its block alone only when the block was
    // cloned with it and the source's was its own; else it builds its own.
    void appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping) override;
    // A clone into another drawing that holds a block of the name of this
    // dimension's named (not anonymous) block loses the link to it.
    WzDbObjectPtr subWblockClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary) override;
    int textAttachment() const;
    int textLineSpacingStyle() const;
    double textLineSpacingFactor() const;
    bool isUsingDefaultTextPosition() const;

    // Keeps the in-plane x and y of a world point as the block position.
    void setBlockPosition(const WzGePoint3d& world);
    // Block at the origin of the plane, unscaled, unturned.
    void resetBlockTransform();
    // What the block is drawn under: plane to world, then the move to the
    // block position at the elevation, the block scale and the block
    // rotation (a rotation above 1e10 in magnitude, or not finite, counts
    // as 0).
    WzGeMatrix3d blockTransform() const;
    // The same matrix, with 0.
    WzResult subGetCompoundObjectTransform(WzGeMatrix3d& xform) const override;
    // The plane-to-world matrix of the normal.
    void getEcs(WzGeMatrix3d& ecs) const override;
    // Uniform scalings and rigid motions only (137 otherwise); the
    // horizontal direction keeps its angle, a transformed copy turns it.
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    WzResult subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const override;
    // Planar, through the definition point with the dimension's normal.
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;

    // The effective value of each dimension variable: the override, else the
    // style's (resolve<Name> of overrides/WzDimVarResolvers.h).
    // The setters check the value (WzError_InvalidSysvarValue) and write it as
    // the dimension's override (set<Name>Override of overrides/WzDimVarOverrides.h).
#define WZ_DVR(NAME, Name, TYPE) \
    WzHv::TYPE get##Name() const; \
    void set##Name(WzHv::TYPE##_In value);
#include "database/dimensions/overrides/WzDimVarResolvers.def"
#undef WZ_DVR

    // --- properties kept in the extended data of "ACAD_DSTYLE_..." entries ------
    // Read on demand: the default without the entry or its code; a value of
    // the wrong kind throws WzError_InvalidResBuf.
    bool inspection() const;          // DIMINSPECT 393 exactly 1
    std::int16_t inspectionFlags() const;
    WzString inspectionLabel() const;
    WzString inspectionRate() const;
    bool jogSymbolOn() const;         // DIMJAG_POSITION 387, bit 0
    WzGePoint3d jogSymbolPosition() const;
    // Stores the point (389) and records the jog symbol as on (387 | 2, or 3
    // when there was no 387).
    void setJogSymbolPosition(const WzGePoint3d& world);
    double getDimjag() const;
    bool angularExtArcOn() const;
    bool radialExtArcOn() const;
    double radialExtArcStartAngle() const;
    double radialExtArcEndAngle() const;
    // The entry's value, else the style's DIMTALN, else false.
    bool getDimtaln() const;

    // The linetypes the block rebuild uses: DIMLTYPE, DIMLTEX1, DIMLTEX2 (the
    // override, else the style's), else the style record's value; else null.
    WzDbObjectId dimLineLinetype() const;
    WzDbObjectId extLine1Linetype() const;
    WzDbObjectId extLine2Linetype() const;

    // The close step of a write-opened dimension (not while a file is read,
    // undo replays or a clone is made): an erased one leaves its style's
    // reactors; a new or modified one whose DIMSCALE is 0 gets the override
    // 1.0; a new one joins its style's reactors.
    void subClose() override;

    // The entity audit and that of the overrides, then the block rotation,
    // oblique angle and text rotation: one beyond 1e10 in magnitude (or not
    // a number) is an error, set to 0 when fixing.
    void audit(WzAuditInfo* pAuditInfo) override;

    // --- drawing: the block as one nested drawable -----------------------------
    // The entity's traits with the dimension and compound-object flags.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;
    // Annotative dimensions draw per viewport (except for extents).
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // What its block draws, without the definition points; 5 "Invalid
    // input" for a dimensional constraint, 153 when nothing came out.
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;

    // --- filing of the shared part (each kind adds its own section) ------------
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    // The whole R12 DIMENSION record (shared groups and the kind's own).
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbDimension(WzDbDimensionImpl* pImpl) noexcept;
};

using WzDbDimensionPtr = WzSmartPtr<WzDbDimension>;

class WzDbDatabase;
// The load-time conversion of every dimension of the drawing (blocks too).
void restoreDimensionsAfterLoad(WzDbDatabase* pDb);
