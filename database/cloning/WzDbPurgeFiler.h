#pragma once
// The walk that finds what a drawing still uses: every object reachable by
// ownership from the header writes itself through a filer that keeps only
// its references. Owner references lead the walk on (each object of the
// drawing once, breadth first); hard references put their object in use.
//
//   WzDbPurgeFiler  notes the references; with a graph, hard references
//                   between two of the graph's objects become edges instead
//   WzDbCountFiler  counts the hard references met to listed ids

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "database/filing/WzDbWriteOnlyFiler.h"

class WzDbGraph;
class WzDbGraphNode;
class WzDbStub;

class WzDbPurgeFiler : public WzDbWriteOnlyDwgFiler
{
public:
    // Marks the walk leaves on the stubs of the walked database, cleared
    // when the walk ends.
    enum : std::uint32_t
    {
        kVisited = 0x20,
        kReferenced = 0x40,
    };

    // A walk of pDb; with a graph (whose nodes are WzDbObjectIdGraphNode)
    // the references between its objects become edges.
    explicit WzDbPurgeFiler(WzDbDatabase* pDb, WzDbGraph* pGraph = nullptr);
    ~WzDbPurgeFiler() override;
    WzDbPurgeFiler(const WzDbPurgeFiler&) = delete;
    WzDbPurgeFiler& operator=(const WzDbPurgeFiler&) = delete;

    Kind kind() const override { return PurgeFiler; }
    WzDbDatabase* database() const override { return m_pDb; }
    // Objects write the references of every file version.
    int fileVersion(int* pMaintenance = nullptr) const override;
    bool usesReferences() const override { return true; }

    void writeSoftOwnershipId(const WzDbObjectId& id) override { noteReference(id, WzDb::kSoftOwnershipRef); }
    void writeHardOwnershipId(const WzDbObjectId& id) override { noteReference(id, WzDb::kHardOwnershipRef); }
    void writeHardPointerId(const WzDbObjectId& id) override { noteReference(id, WzDb::kHardPointerRef); }
    using WzDbDwgFiler::addReference;
    void addReference(const WzDbObjectId& id, WzDb::ReferenceType type) override { noteReference(id, type); }

    // Writes the header, then every object queued until none is left.
    void walk();
    // Whether the walk met a hard reference to the id (outside the graph).
    static bool isReferenced(const WzDbObjectId& id) noexcept;

protected:
    virtual void noteReference(const WzDbObjectId& id, WzDb::ReferenceType type);
    // An id of the walked database: a hard pointer puts it in use, an owner
    // reference queues it once.
    void mark(const WzDbObjectId& id, WzDb::ReferenceType type);
    void enqueue(const WzDbObjectId& id, WzDb::ReferenceType type);
    // An owner reference into another database: its object is walked too,
    // once.
    void queueForeign(const WzDbObjectId& id, WzDb::ReferenceType type);
    static bool isErased(const WzDbObjectId& id) noexcept;
    // The id after its redirection, when that lies in the walked database;
    // null otherwise.
    WzDbObjectId inWalkedDatabase(const WzDbObjectId& id) const;

private:
    struct Queued
    {
        WzDbObjectId m_id;
        WzDb::ReferenceType m_type;
    };
    WzDbDatabase* m_pDb;
    WzDbGraph* m_pGraph;
    std::deque<Queued> m_queue;
    // Objects of other databases reached by ownership: each once too, so an
    // ownership cycle among them ends.
    std::unordered_set<const WzDbStub*> m_foreignVisited;
    std::unordered_map<const WzDbStub*, WzDbGraphNode*> m_graphNodes;
    WzDbGraphNode* m_pCurrentNode = nullptr;
};

class WzDbCountFiler : public WzDbPurgeFiler
{
public:
    // pCounts[i] counts the hard references to ids[i] (the last index of an
    // id listed twice); counters are not reset.
    WzDbCountFiler(WzDbDatabase* pDb, const WzDbObjectIdArray& ids, std::uint32_t* pCounts);

protected:
    void noteReference(const WzDbObjectId& id, WzDb::ReferenceType type) override;

private:
    void count(const WzDbObjectId& id);
    std::unordered_map<const WzDbStub*, std::uint32_t*> m_counters;
};
