#pragma once
// Implementation records of the block reference and the array insert: the
// placement fields, the block and its registration, and the owned attributes
// with their sequence end.

#include <cstdint>

#include "database/curves/WzEntitySeqEndContainer.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzAuditInfo;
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
    bool isAnnotative() const;

    // --- placement ----------------------------------------------------------------------------
    // The transform built from the given placement (the block's base point
    // applied when the block opens).
    WzGeMatrix3d transformFor(const WzGePoint3d& worldPosition, const WzGeScale3d& scale, double rotation) const;
    WzGeMatrix3d blockTransform() const;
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
    // The load step without the registration.
    void restoreOwnData(WzDbObject* pObject, int format, int version);
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    // The close step of a changed reference (attributes joining the
    // database, registration). Never throws.
    void finishClose(WzDbEntity* pReference);

    WzDbObjectId m_blockRecordId;
    WzGePoint3d m_position;
    double m_scale[3] = {1.0, 1.0, 1.0};
    double m_rotation = 0.0;
    WzGeVector3d m_normal{0.0, 0.0, 1.0};
    bool m_registered = false;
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

// After a whole drawing was read: every block reference of every block runs
// its load-time step (registration with its block among it). Linear in the
// number of entities.
void wzRestoreBlockReferencesAfterLoad(WzDbDatabase* pDb);
