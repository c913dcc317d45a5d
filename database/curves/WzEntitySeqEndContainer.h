#pragma once
// An owned entity list closed by a SEQEND entity: the vertices of 2D and 3D
// polylines and meshes, the attributes of block references. The SEQEND id is
// filed after the owned ids and visited last by the next-entity walk.

#include "database/curves/WzEntityContainer.h"

class WzDbSequenceEnd;

class WzEntitySeqEndContainer : public WzEntityContainer
{
public:
    explicit WzEntitySeqEndContainer(std::uint32_t pageSize) : WzEntityContainer(pageSize) {}

    // Makes the SEQEND when there is none and the owner has an id: it takes
    // the owner's common properties and joins the database under the owner.
    // 255 when the class is not registered. The owner object may be given
    // when the caller has it open (it is opened for read otherwise).
    virtual void ensureSequenceEnd(const WzDbEntity* pOwnerEntity = nullptr);
    // The id audit, then the SEQEND: missing or of another class is reported
    // ("Entry object SEQEND") and, when fixing, made anew.
    virtual void auditSequence(WzAuditInfo* pAuditInfo, const WzDbEntity* pOwnerEntity);
    // Whether the owner must have a SEQEND (the polylines do).
    virtual bool needsSequenceEnd() const { return true; }
    // The owned ids, then the SEQEND id; null after the SEQEND.
    WzDbObjectId nextSubentityId(const WzDbObjectId& id) override;

    // The SEQEND opened in the mode; null when there is none or it does not
    // open; WzError_NotThatKindOfClass for an object of another class.
    WzSmartPtr<WzDbSequenceEnd> openSequenceEnd(int openMode);
    const WzDbObjectId& sequenceEndId() const noexcept { return m_sequenceEndId; }
    void setSequenceEndId(const WzDbObjectId& id) noexcept { m_sequenceEndId = id; }

    // The owned ids by filer kind and version, then the SEQEND as a hard
    // owner (a copy filer reads it without keeping it).
    void readDwgFields(WzDbDwgFiler* pFiler);
    void writeDwgFields(WzDbDwgFiler* pFiler);
    // The owned entities as whole records, then the SEQEND (file filers only).
    void writeSequenceDxf(WzDbDxfFiler* pFiler);

protected:
    // The owned entities, then the sequence end (when it opens).
    void forEachOwnedForWrite(const std::function<void(WzDbEntity*, bool)>& fn, bool skipErased) override;

    WzDbObjectId m_sequenceEndId;
};
