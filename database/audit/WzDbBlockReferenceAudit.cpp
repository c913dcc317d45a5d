// The check for block references that insert a block containing themselves.
// A graph of blocks and references (edges: block -> each reference it holds,
// reference -> the block it inserts) is walked depth first from the layout
// blocks, then from whatever is left; a reference whose block lies on the
// current path closes a cycle. Building and walking use explicit work lists,
// so a chain of any depth of nested blocks cannot exhaust the stack, and each
// node is visited once.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditFiler.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/layouts/WzDbLayout.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr int kNoNode = -1;

} // namespace

class BlockReferenceAuditGraph
{
public:
    BlockReferenceAuditGraph(WzDbDatabase* pDatabase, WzAuditInfo* pAuditInfo)
        : m_pDatabase(pDatabase), m_pAuditInfo(pAuditInfo)
    {
    }

    // The node of a block table record, made (with its inserting references
    // queued for linking) when the id opens as one; kNoNode otherwise.
    int blockNode(const WzDbObjectId& id);
    // The node of a block reference whose block opens as a block table
    // record, linked from its owner's node; kNoNode otherwise.
    int referenceNode(const WzDbObjectId& id);
    // Links the inserting references of the blocks made so far.
    void linkPendingBlocks();
    void walk(int start);
    void walkRemaining();
    void reportCyclicReference(int reference);
    bool hasNode(const WzDbObjectId& id) const { return m_map.count(id.stub()) != 0; }
    int nodeOf(const WzDbObjectId& id) const
    {
        const auto it = m_map.find(id.stub());
        return it == m_map.end() ? kNoNode : it->second;
    }

private:
    struct Node
    {
        WzDbStub* m_pId = nullptr;
        bool m_bReference = false;
        bool m_bOnPath = false;
        bool m_bRemoved = false;
        std::vector<int> m_out;
    };

    int addNode(WzDbStub* pId, bool reference);
    void link(int from, int to);
    void remove(int node);
    // The single out-reference still in the graph, or kNoNode when there is
    // none or more than one.
    int soleOut(int node) const;
    int firstOut(int node) const;

    WzDbDatabase* m_pDatabase;
    WzAuditInfo* m_pAuditInfo;
    std::vector<Node> m_nodes;
    std::unordered_map<WzDbStub*, int> m_map;
    std::vector<int> m_pendingBlocks;
    std::size_t m_firstLive = 0;
};

int BlockReferenceAuditGraph::addNode(WzDbStub* pId, bool reference)
{
    const int index = int(m_nodes.size());
    Node node;
    node.m_pId = pId;
    node.m_bReference = reference;
    m_nodes.push_back(std::move(node));
    m_map.emplace(pId, index);
    return index;
}

void BlockReferenceAuditGraph::link(int from, int to)
{
    std::vector<int>& out = m_nodes[std::size_t(from)].m_out;
    // A reference has one out-reference and blocks get each reference once
    // (the map makes it), so the list rarely holds the target already.
    if (!out.empty() && out.back() == to) return;
    out.push_back(to);
}

void BlockReferenceAuditGraph::remove(int node)
{
    Node& n = m_nodes[std::size_t(node)];
    if (n.m_bRemoved) return;
    n.m_bRemoved = true;
    n.m_bOnPath = false;
    m_map.erase(n.m_pId);
}

int BlockReferenceAuditGraph::soleOut(int node) const
{
    int found = kNoNode;
    for (int target : m_nodes[std::size_t(node)].m_out)
    {
        if (m_nodes[std::size_t(target)].m_bRemoved) continue;
        if (found != kNoNode) return kNoNode;
        found = target;
    }
    return found;
}

int BlockReferenceAuditGraph::firstOut(int node) const
{
    for (int target : m_nodes[std::size_t(node)].m_out)
        if (!m_nodes[std::size_t(target)].m_bRemoved) return target;
    return kNoNode;
}

int BlockReferenceAuditGraph::blockNode(const WzDbObjectId& id)
{
    if (id.isNull()) return kNoNode;
    const int known = nodeOf(id);
    if (known != kNoNode) return known;
    const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
    if (!pObject || !hasProtocol<WzDbBlockTableRecord>(pObject.get())) return kNoNode;
    const int node = addNode(id.stub(), false);
    m_pendingBlocks.push_back(node);
    return node;
}

void BlockReferenceAuditGraph::linkPendingBlocks()
{
    // Each block made here may make further blocks (the owners of its
    // references): the list is worked off until it stays empty.
    while (!m_pendingBlocks.empty())
    {
        const int block = m_pendingBlocks.back();
        m_pendingBlocks.pop_back();
        const WzDbObjectId blockId(m_nodes[std::size_t(block)].m_pId);
        const WzSmartPtr<WzDbBlockTableRecord> pRecord = tryCast<WzDbBlockTableRecord>(blockId.open(WzDb::kForRead).get());
        if (!pRecord) continue;
        WzDbObjectIdArray inserts;
        pRecord->getBlockReferenceIds(inserts, true, false);
        for (std::uint32_t i = 0; i < inserts.length(); ++i)
        {
            const int reference = referenceNode(inserts[i]);
            if (reference != kNoNode) link(reference, block);
        }
    }
}

int BlockReferenceAuditGraph::referenceNode(const WzDbObjectId& id)
{
    if (id.isNull()) return kNoNode;
    const int known = nodeOf(id);
    if (known != kNoNode) return known;
    const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
    const WzSmartPtr<WzDbBlockReference> pReference = tryCast<WzDbBlockReference>(pObject.get());
    if (!pReference) return kNoNode;
    const WzDbObjectPtr pBlock = pReference->blockTableRecord().open(WzDb::kForRead);
    if (!pBlock || !hasProtocol<WzDbBlockTableRecord>(pBlock.get())) return kNoNode;
    const int node = addNode(id.stub(), true);
    const int owner = blockNode(pObject->ownerId());
    if (owner != kNoNode) link(owner, node);
    return node;
}

void BlockReferenceAuditGraph::walk(int start)
{
    if (start == kNoNode || m_nodes[std::size_t(start)].m_bRemoved) return;
    struct Frame
    {
        int block;
        std::size_t next;  // out-references still to look at, counted from the end
        int pendingReference;
    };
    std::vector<Frame> stack;
    m_nodes[std::size_t(start)].m_bOnPath = true;
    stack.push_back(Frame{start, m_nodes[std::size_t(start)].m_out.size(), kNoNode});
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        if (frame.pendingReference != kNoNode)
        {
            // Back from the block the reference inserts.
            remove(frame.pendingReference);
            frame.pendingReference = kNoNode;
        }
        if (frame.next == 0)
        {
            remove(frame.block);
            stack.pop_back();
            continue;
        }
        const int reference = m_nodes[std::size_t(frame.block)].m_out[--frame.next];
        if (m_nodes[std::size_t(reference)].m_bRemoved) continue;
        const int inserted = soleOut(reference);
        if (inserted == kNoNode)
        {
            remove(reference);
            continue;
        }
        if (m_nodes[std::size_t(inserted)].m_bOnPath)
        {
            reportCyclicReference(reference);
            remove(reference);
            continue;
        }
        frame.pendingReference = reference;
        m_nodes[std::size_t(inserted)].m_bOnPath = true;
        // frame is not used after the push (the vector may move).
        stack.push_back(Frame{inserted, m_nodes[std::size_t(inserted)].m_out.size(), kNoNode});
    }
}

void BlockReferenceAuditGraph::walkRemaining()
{
    while (m_firstLive < m_nodes.size())
    {
        const int node = int(m_firstLive);
        if (m_nodes[m_firstLive].m_bRemoved)
        {
            ++m_firstLive;
            continue;
        }
        if (!m_nodes[m_firstLive].m_bReference)
        {
            walk(node);
            continue;
        }
        const int inserted = firstOut(node);
        if (inserted != kNoNode)
            walk(inserted);
        else
            remove(node);
    }
}

void BlockReferenceAuditGraph::reportCyclicReference(int reference)
{
    const WzDbObjectId referenceId(m_nodes[std::size_t(reference)].m_pId);
    const bool fix = m_pAuditInfo->fixErrors();
    const WzSmartPtr<WzDbBlockReference> pReference =
        checkedCast<WzDbBlockReference>(referenceId.openOrThrow(fix ? WzDb::kForWrite : WzDb::kForRead).get());
    const WzSmartPtr<WzDbBlockTableRecord> pBlock =
        checkedCast<WzDbBlockTableRecord>(pReference->blockTableRecord().openOrThrow(WzDb::kForRead).get());
    m_pAuditInfo->errorsFound(1);
    WzString text;
    text.format(auditMessage(m_pDatabase, eReferenceToBlockIsCyclic).chars(), pBlock->getName().chars());
    m_pAuditInfo->reportError(pReference.get(), text, auditMessage(m_pDatabase, eInvalid),
                              auditMessage(m_pDatabase, eRemoved));
    if (!fix) return;
    if (pReference->erase(true) == eOk) m_pAuditInfo->errorsFixed(1);
}

void auditBlockReferenceCycles(WzDbDatabase* pDatabase, WzAuditInfo* pAuditInfo)
{
    if (!pDatabase || !pAuditInfo) throw WzError(eNullObjectPointer);
    // A database without a block table has no block to insert.
    if (pDatabase->blockTableId().isNull()) return;
    BlockReferenceAuditGraph graph(pDatabase, pAuditInfo);
    {
        const WzSmartPtr<WzDbBlockTable> pTable =
            checkedCast<WzDbBlockTable>(pDatabase->blockTableId().openOrThrow(WzDb::kForRead).get());
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(true, true); !it->done(); it->step(true, true))
        {
            graph.blockNode(it->getRecordId());
            graph.linkPendingBlocks();
        }
    }
    // Roots: the blocks of the layouts.
    const WzDbObjectId layoutsId = pDatabase->layoutDictionaryId(false);
    if (const WzSmartPtr<WzDbDictionary> pLayouts = tryCast<WzDbDictionary>(layoutsId.open(WzDb::kForRead).get()))
    {
        for (WzDbDictionaryIteratorPtr it = pLayouts->newIterator(); !it->done(); it->next())
        {
            const WzDbObjectPtr pEntry = it->getObject(WzDb::kForRead);
            if (!pEntry) continue;
            const WzSmartPtr<WzDbLayout> pLayout = checkedCast<WzDbLayout>(pEntry.get());
            graph.walk(graph.nodeOf(pLayout->blockTableRecordId()));
        }
    }
    graph.walkRemaining();
}
