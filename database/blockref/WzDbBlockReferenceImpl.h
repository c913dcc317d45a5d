#pragma once
// Implementation records of the block reference and the array insert: the
// placement fields, the block and its registration, and the owned attributes
// with their sequence end.

#include <cstdint>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzEntitySeqEndContainer.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzAuditInfo;
class WzDbBlkRefObjectContextData;
class WzDbBlockReference;
class WzDbBlockTableRecord;
class WzDbFiler;
template <class T>
class WzSmartPtr;

class WzDbBlockReferenceImpl : public WzDbEntityImpl, public WzEntitySeqEndContainer
{
public:
    WzDbBlockReferenceImpl() : WzEntitySeqEndContainer(4) { makeContextDataSet(); }

    // --- owned attributes ----------------------------------------------------------------
    WzDbObjectImpl* ownerImpl() const override { return const_cast<WzDbBlockReferenceImpl*>(this); }
    WzEntityContainer* entityContainer() const override { return const_cast<WzDbBlockReferenceImpl*>(this); }
    bool isValidSubentityClass(const WzRxClass* pClass) const override;
    // Only a reference with attributes needs its sequence end.
    bool needsSequenceEnd() const override;
    // The first owned id or the sequence end is there.
    bool hasAttributes();

    // --- array values (nothing for a plain reference) ------------------------------------
    virtual void setRowCount(std::int16_t) {}
    virtual void setColumnCount(std::int16_t) {}
    virtual void setRowSpacing(double) {}
    virtual void setColumnSpacing(double) {}

    // --- block ------------------------------------------------------------------------------
    // The block record opened for read (null when it does not open as one).
    WzSmartPtr<WzDbBlockTableRecord> openBlock() const;
    // The block step of setBlockTableRecord without the write-open step.
    void assignBlock(const WzDbObjectId& blockId);
    // Adds the own id to the block's list when not registered yet.
    void registerWithBlock();
    // The own id leaves an erased block's list (not registered) or is in a
    // live block's list once (registered).
    void syncRegistration();
    bool isAnnotative() const;

    // --- placement ----------------------------------------------------------------------------
    // The transform built from the given placement (the block's base point
    // applied when the block opens).
    WzGeMatrix3d transformFor(const WzGePoint3d& worldPosition, const WzGeScale3d& scale, double rotation) const;
    WzGeMatrix3d blockTransform() const;
    // The transform of a scale's data (its point in plane coordinates); the
    // stored placement for none.
    WzGeMatrix3d transformForData(const WzDbBlkRefObjectContextData* pData) const;
    // The block transform with the current annotation scale's data of an
    // annotative reference, unless that is the default data.
    WzGeMatrix3d currentBlockTransform(const WzDbObject* pReference) const;

    // --- annotation scales ----------------------------------------------------------------------
    // The data of the current annotation scale of an annotative reference
    // (the default data when that scale has none); null for a reference that
    // is not annotative or keeps no block reference data.
    WzSmartPtr<WzDbBlkRefObjectContextData> scaleData(const WzDbObject* pReference) const;
    // The same, null when it is the default data.
    WzSmartPtr<WzDbBlkRefObjectContextData> nonDefaultScaleData(const WzDbObject* pReference) const;
    // Every block reference data of the annotation scales is carried by the
    // matrix (the reference's transformation).
    void transformScaleData(const WzDbObject* pReference, const WzGeMatrix3d& xform);
    // The reference's placement takes the data's (point, rotation, factors).
    void applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                          const WzDbObjectContextData* pPrevious) override;
    // The placement of a matrix (setBlockTransform without checks).
    void takeTransform(const WzGeMatrix3d& xform);
    WzGeScale3d scale() const noexcept { return WzGeScale3d(m_scale[0], m_scale[1], m_scale[2]); }
    // The stored point in the reference's plane coordinates.
    WzGePoint3d planePosition() const;
    // A point in plane coordinates becomes the stored world point.
    void setPlanePosition(const WzGePoint3d& point);

    // --- the scale check of readers and audit ------------------------------------------------
    // Factors out of (1e-15, 1e99) or not finite become 1.0, reported to the
    // audit info or warned to the host; false when nothing was wrong.
    bool validateScaleFactors(WzDbObject* pReference, WzAuditInfo* pAuditInfo);

    // --- load, audit, close -----------------------------------------------------------------------
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // The load step without the registration: false when a hatch took the
    // reference's place (it stood for one of an older release).
    bool restoreOwnData(WzDbObject* pObject, int format, int version);
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    // The entity's save step, then (while the reference keeps its id) the
    // save step of every owned attribute.
    void decomposeForSave(WzDbObject* pObject, int format, int version) override;
    // Runs the step on each owned attribute, open for write. The list is
    // taken first, as the steps add to it (a multiline attribute splits for
    // saving) or erase from it (it puts itself together on loading).
    // Attributes only: a damaged list may name references that list each
    // other, whose steps would call each other without end.
    template <class Step> void forEachAttributeForWrite(Step step);
    // The annotation scale an annotative reference is saved at when saving
    // in the format (0 DWG) and version code converts it for a version
    // without annotation scales: the current scale when it has data for it,
    // else its default scale. Null when nothing is converted.
    WzDbObjectId scaleSavedFor(const WzDbObject* pReference, int format, int version) const;
    // An annotative reference without scale data gets the drawing's current
    // annotation scale.
    void giveCurrentScale(WzDbObject* pReference);
    // After a load: an annotative reference with default scale data drops
    // repeated scales, one without gets the current scale (files above code
    // 30 keep its factors multiplied by that scale's ratio); a reference that
    // is not annotative takes the current scale's data when it has them.
    void restoreScaleData(WzDbObject* pReference, int format, int version);
    // The close step of a changed reference (attributes joining the
    // database, registration). Never throws.
    void finishClose(WzDbEntity* pReference);

    WzDbObjectId m_blockRecordId;
    WzGePoint3d m_position;
    double m_scale[3] = {1.0, 1.0, 1.0};
    double m_rotation = 0.0;
    WzGeVector3d m_normal{0.0, 0.0, 1.0};
    bool m_registered = false;
    // A block record held by the reference itself, used instead of opening
    // m_blockRecordId when set (nothing in the database sets it).
    WzSmartPtr<WzDbBlockTableRecord> m_pHeldBlock;
};

class WzDbMInsertBlockImpl : public WzDbBlockReferenceImpl
{
public:
    void setRowCount(std::int16_t count) override { m_rows = count; }
    void setColumnCount(std::int16_t count) override { m_columns = count; }
    void setRowSpacing(double spacing) override { m_rowSpacing = spacing; }
    void setColumnSpacing(double spacing) override { m_columnSpacing = spacing; }
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;

    std::int16_t m_columns = 0;
    std::int16_t m_rows = 0;
    double m_columnSpacing = 0.0;
    double m_rowSpacing = 0.0;
};

class WzDbIdMapping;
// Places recorded clones into the target by the transform: in place, as a
// transformed copy, as transformed pieces (the first taking the clone's
// identity), or into one new "*E" block shown by a reference carrying the
// transform, made where the first such entity stood. Ids are appended;
// mapping entries of replaced clones follow their replacements. 0 when
// everything was placed.
WzResult wzCloneBlockContents(const WzDbObjectIdArray& clones, WzDbBlockTableRecord* pTarget,
                              const WzGeMatrix3d& xform, WzDbObjectIdArray* pIds, WzDbIdMapping& mapping,
                              const WzGeVector3d& outerNormal);

// Saving an annotative reference for an older version: each attribute keeps
// only its data of the scale (its default when it has none for it), which it
// takes on; a multiline attribute is marked for recomposition and listed with
// the database. The attributes' data are written back to their storage.
void wzReduceAttributesToScale(WzDbBlockReference* pReference, const WzDbObjectId& scaleId);
// The per-scale copies a decomposition put into the block of the reference
// (the id) reduce their attributes to the one scale each copy keeps.
void wzReduceCopiesAttributes(const WzDbObjectId& referenceId);

// The copies in the reference's block become the per-scale data of one
// object (the first copy's kind) on the layer the scales' layers came from,
// which takes over the reference's identity. False when nothing was rebuilt.
bool wzRecomposeAnnotative(WzDbBlockReference* pReference);
// The first nested reference of the block takes over the reference's
// identity; its attributes gather the scale data of the attributes at the
// same place in every nested reference.
bool wzRecomposeAnnotativeAttributes(WzDbBlockReference* pReference);
