#pragma once
// The in-memory filers of cloning:
//
//   WzDbDwgCopyFilerForClone  copies one object's contents into another of
//                             its class; owned objects are never shared, so
//                             every ownership id reads back null
//   WzDbDeepCloneFiler        carries an object into its clone and queues
//                             the objects it owns, which are cloned with it
//   WzDbWblockCloneFiler      as the deep-clone filer, and queues the objects
//                             it points to hard as well
//   WzDbXlateFilerImpl        after cloning: re-reads every clone with each
//                             id turned into its clone's id

#include <unordered_set>

#include "database/filing/WzFlatFiler.h"
#include "database/objectmodel/WzDbObject.h"
#include "runtime/objects/WzArray.h"

class WzDbIdMapping;
class WzDbIdMappingImpl;
class WzDbStub;

class WzDbDwgCopyFilerForClone : public WzDbDwgFilerWithStreamBuf
{
public:
    explicit WzDbDwgCopyFilerForClone(WzDbDatabase* pDatabase) : WzDbDwgFilerWithStreamBuf(nullptr, pDatabase) {}
    Kind kind() const override { return CopyFiler; }
    WzDbObjectId readSoftOwnershipId() override;
    WzDbObjectId readHardOwnershipId() override;
};

class WzDbDeepCloneFiler : public WzDbDwgFilerWithStreamBuf
{
public:
    explicit WzDbDeepCloneFiler(WzDbIdMapping& mapping);
    Kind kind() const override { return DeepCloneFiler; }
    WzDbIdMapping& idMapping() const noexcept { return m_mapping; }

    void writeSoftOwnershipId(const WzDbObjectId& id) override;
    void writeHardOwnershipId(const WzDbObjectId& id) override;
    using WzDbDwgFiler::addReference;
    void addReference(const WzDbObjectId& id, WzDb::ReferenceType type) override;

    // The ids queued so far, each once, in the order met.
    const WzDbObjectIdArray& queuedIds() const noexcept { return m_queue; }
    // Clones the queued objects with the same mapping, not primary, each
    // with the clone of its owner as owner (pClone, the clone of the written
    // object sourceId, for the objects that object owns). Clones started while others are being made join
    // the outermost call's work list, so deep ownership chains take no deep
    // recursion. Objects that no longer open are passed over.
    void cloneQueued(const WzDbObjectId& sourceId, WzDbObject* pClone);

protected:
    void queue(const WzDbObjectId& id);
    // An owned id is placed by its owner's clone: its pair says so, so that
    // the owner pass leaves its clone where the translation puts it.
    void noteOwned(const WzDbObjectId& id);

private:
    WzDbIdMapping& m_mapping;
    WzDbObjectIdArray m_queue;
    std::unordered_set<const WzDbStub*> m_seen;
};

class WzDbWblockCloneFiler : public WzDbDeepCloneFiler
{
public:
    using WzDbDeepCloneFiler::WzDbDeepCloneFiler;
    Kind kind() const override { return WblockCloneFiler; }
    void writeHardPointerId(const WzDbObjectId& id) override;
    using WzDbDeepCloneFiler::addReference;
    void addReference(const WzDbObjectId& id, WzDb::ReferenceType type) override;
};

class WzDbXlateFilerImpl : public WzDbDwgFilerWithStreamBuf
{
public:
    WzDbXlateFilerImpl() = default;
    Kind kind() const override { return IdTranslationFiler; }

    // Translates every pair marked cloned: the clone (opened for write) is
    // re-read with its ids translated, then the source's reactors hear that
    // it was copied.
    void translateAll(WzDbIdMappingImpl& mapping);
    // Re-reads one object with its ids translated; with pendingOnly set only
    // an object still marked clone-in-progress. The clone-in-progress mark
    // goes and the graphics-changed bit is left as it was.
    void translateObject(WzDbObject* pObject);
    void setPendingOnly(bool on) noexcept { m_bPendingOnly = on; }
    void setMapping(const WzDbIdMapping* pMapping) noexcept { m_pMapping = pMapping; }

    // A mapped id becomes its clone's id (null when the pair has none); an
    // unmapped one is kept only when it belongs to the database read into.
    WzDbObjectId readSoftOwnershipId() override { return translate(readRawId()); }
    WzDbObjectId readHardOwnershipId() override { return translate(readRawId()); }
    WzDbObjectId readHardPointerId() override { return translate(readRawId()); }
    WzDbObjectId readSoftPointerId() override { return translate(readRawId()); }

private:
    WzDbObjectId readRawId() { return WzDbDwgFilerWithStreamBuf::readSoftPointerId(); }
    WzDbObjectId translate(const WzDbObjectId& id) const;

    const WzDbIdMapping* m_pMapping = nullptr;
    bool m_bPendingOnly = false;
};
