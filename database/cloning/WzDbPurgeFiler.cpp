/*
 * Finds what a drawing uses by having its header, and then the objects reached through ownership,
 * write themselves into a filer that looks only at the ids it is given. Ids arrive in
 * noteReference, which queues the targets of owner references and flags the targets of hard ones,
 * while walk() empties the queue from the front. The queue keeps objects from writing inside one
 * another, however deep the ownership goes. Results are flags on the database's stubs and last
 * only as long as the filer, so they must be read before it is destroyed. The counting variant
 * shares the walk but replaces noteReference and adds to the caller's counters.
 */
#include "database/cloning/WzDbPurgeFiler.h"

#include "database/filing/WzDbFilerController.h"
#include "database/objectmodel/WzDbGraph.h"
#include "database/objectmodel/WzDbObjectIdGraphNode.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"

WzDbPurgeFiler::WzDbPurgeFiler(WzDbDatabase* pDb, WzDbGraph* pGraph) : m_pDb(pDb), m_pGraph(pGraph)
{
    if (!m_pGraph) return;
    // Nodes of another class, or without a stub, are left out and get no edges. For an object with
    // two nodes the first one is kept.
    for (std::uint32_t i = 0; i < m_pGraph->numNodes(); ++i)
        if (auto* pNode = dynamic_cast<WzDbObjectIdGraphNode*>(m_pGraph->node(i)))
            if (const WzDbStub* pStub = pNode->nodeObjectId().stub()) m_graphNodes.emplace(pStub, pNode);
}

WzDbPurgeFiler::~WzDbPurgeFiler()
{
    // A later walk starts clean, also after a failed one.
    if (m_pDb) WzDbFilerController::clearStubMarks(m_pDb, kVisited | kReferenced);
}

int WzDbPurgeFiler::fileVersion(int* pMaintenance) const
{
    if (pMaintenance) *pMaintenance = 1;
    return WzDb::kCurrentFileVersion;
}

bool WzDbPurgeFiler::isErased(const WzDbObjectId& id) noexcept
{
    return id.isNull() || id.isErased();
}

bool WzDbPurgeFiler::isReferenced(const WzDbObjectId& id) noexcept
{
    const WzDbStub* pStub = id.stub();
    return pStub && (pStub->flags() & kReferenced) != 0;
}

WzDbObjectId WzDbPurgeFiler::inWalkedDatabase(const WzDbObjectId& id) const
{
    WzDbObjectId resolved = id;
    resolved.resolveRedirection();
    return resolved.database() == m_pDb ? resolved : WzDbObjectId();
}

void WzDbPurgeFiler::enqueue(const WzDbObjectId& id, WzDb::ReferenceType type)
{
    m_queue.push_back(Queued{id, type});
}

void WzDbPurgeFiler::queueForeign(const WzDbObjectId& id, WzDb::ReferenceType type)
{
    // Visits to foreign objects are kept in a set and not as stub flags, because the destructor
    // clears the flags of the walked database only.
    if (m_foreignVisited.insert(id.stub()).second) enqueue(id, type);
}

void WzDbPurgeFiler::mark(const WzDbObjectId& id, WzDb::ReferenceType type)
{
    WzDbStub* pStub = id.stub();
    if (!pStub || id.database() != m_pDb) return;
    // A hard pointer puts its target in use but does not queue it; the target writes its own
    // references only if an owner leads to it.
    if (type == WzDb::kHardPointerRef)
    {
        pStub->setFlags(kReferenced);
        return;
    }
    if (type != WzDb::kSoftOwnershipRef && type != WzDb::kHardOwnershipRef) return;
    if (isErased(id) || (pStub->flags() & kVisited)) return;
    enqueue(id, type);
    // Flagged when queued and not when opened, so a second owner reference met before its turn
    // does not queue it again.
    pStub->setFlags(kVisited);
}

void WzDbPurgeFiler::noteReference(const WzDbObjectId& given, WzDb::ReferenceType type)
{
    if (isErased(given)) return;
    WzDbObjectId id = given;
    if (id.database() != m_pDb)
    {
        // The range test relies on the order of the enumerators, with soft ownership lying between
        // the two hard kinds.
        if (type < WzDb::kHardPointerRef || type > WzDb::kHardOwnershipRef) return;
        if (type != WzDb::kHardPointerRef) queueForeign(id, type);
        id = inWalkedDatabase(id);
        if (id.isNull()) return;
    }
    // Only references written by an object of the graph can become edges. If layer A and linetype
    // L are both nodes and A points hard to L, L gets an edge and no flag; the same pointer from
    // the header flags L.
    if (m_pGraph && m_pCurrentNode)
    {
        const auto found = m_graphNodes.find(id.stub());
        if (found != m_graphNodes.end())
        {
            if (type == WzDb::kHardPointerRef || type == WzDb::kHardOwnershipRef)
                m_pGraph->linkNodes(m_pCurrentNode, found->second);
            // The target must still be walked, but a hard pointer is kept from mark(), which would
            // flag it as used from outside the graph.
            if (type == WzDb::kSoftOwnershipRef || type == WzDb::kHardOwnershipRef) mark(id, type);
            return;
        }
    }
    mark(id, type);
    // Hard ownership both queues and puts in use. An object held by soft ownership alone is walked
    // but stays unreferenced.
    if (type == WzDb::kHardOwnershipRef) id.stub()->setFlags(kReferenced);
}

void WzDbPurgeFiler::walk()
{
    if (!m_pDb) return;
    if (const WzDbDatabase::HeaderVariablesWriter writeHeader = WzDbDatabase::headerVariablesWriter())
        writeHeader(m_pDb, this);
    // The root objects, owned by the drawing itself.
    for (const WzDbObjectId& root :
         {m_pDb->blockTableId(), m_pDb->layerTableId(), m_pDb->linetypeTableId(), m_pDb->textStyleTableId(),
          m_pDb->dimStyleTableId(), m_pDb->ucsTableId(), m_pDb->viewTableId(), m_pDb->viewportTableId(),
          m_pDb->regAppTableId(), m_pDb->namedObjectsDictionaryId()})
        noteReference(root, WzDb::kSoftOwnershipRef);
    while (!m_queue.empty())
    {
        // Copied before the pop, which destroys the front element.
        const Queued next = m_queue.front();
        m_queue.pop_front();
        m_pCurrentNode = nullptr;
        if (m_pGraph)
        {
            const auto found = m_graphNodes.find(next.m_id.stub());
            if (found != m_graphNodes.end()) m_pCurrentNode = found->second;
        }
        WzDbObjectPtr pObject;
        if (next.m_id.openObject(pObject, WzDb::kForRead) != eOk || !pObject) continue;
        pObject->writeDwg(this);
    }
    m_pCurrentNode = nullptr;
}

// --- counting -----------------------------------------------------------------------------------

WzDbCountFiler::WzDbCountFiler(WzDbDatabase* pDb, const WzDbObjectIdArray& ids, std::uint32_t* pCounts)
    : WzDbPurgeFiler(pDb)
{
    // For ids A, B, A the hits on A go to pCounts[2], and pCounts[0] is left as it was.
    for (std::uint32_t i = 0; i < ids.length(); ++i)
        if (!isErased(ids[i])) m_counters[ids[i].stub()] = pCounts + i;
}

void WzDbCountFiler::count(const WzDbObjectId& id)
{
    const auto found = m_counters.find(id.stub());
    if (found != m_counters.end()) ++*found->second;
}

void WzDbCountFiler::noteReference(const WzDbObjectId& id, WzDb::ReferenceType type)
{
    if (isErased(id)) return;
    if (id.database() == database())
    {
        mark(id, type);
        // Counted even when mark() finds the object visited, so three hard pointers to one layer
        // give 3.
        if (type == WzDb::kHardPointerRef || type == WzDb::kHardOwnershipRef) count(id);
        return;
    }
    if (type == WzDb::kSoftPointerRef || type > WzDb::kHardOwnershipRef) return;
    if (type != WzDb::kHardPointerRef) queueForeign(id, type);
    if (type == WzDb::kSoftOwnershipRef) return;
    const WzDbObjectId resolved = inWalkedDatabase(id);
    // A foreign id that redirects into this drawing is counted under the id it leads to.
    if (!resolved.isNull()) count(resolved);
}
