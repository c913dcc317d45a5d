#include "database/xrefs/WzDbXrefGraph.h"

#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/xrefs/WzDbXrefGraphNode.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbXrefGraphNode, WzDbGraphNode, WzDbXrefGraphNode)
WZ_DB_DEFINE_CREATOR(WzDbXrefGraphNode, &WzDbXrefGraphNode::pseudoConstructor)

WzDbXrefGraphNodePtr WzDbXrefGraphNode::createNode()
{
    return WzRxObjectImpl<WzDbXrefGraphNode>::createObject();
}

WzRxObjectPtr WzDbXrefGraphNode::pseudoConstructor()
{
    return WzRxObjectPtr(createNode());
}

void WzDbXrefGraphNode::setXrefBlockId(const WzDbObjectId& id) noexcept
{
    m_xrefBlockId = id;
    if (owner()) owner()->noteNodesChanged();
}

// ------------------------------------------------------------------ graph

WzDbXrefGraph::~WzDbXrefGraph() = default;

void WzDbXrefGraph::reindex() const
{
    m_indexByBlock.clear();
    for (std::uint32_t i = 0; i < numNodes(); ++i)
    {
        // Later nodes overwrite earlier ones: the lookup answers the last.
        if (const auto* pNode = dynamic_cast<const WzDbXrefGraphNode*>(node(i)))
            m_indexByBlock[pNode->xrefBlockId().stub()] = i;
    }
    m_indexedRevision = revision();
}

WzDbXrefGraphNode* WzDbXrefGraph::findNodeByBlockId(const WzDbObjectId& blockId) const
{
    if (m_indexedRevision != revision()) reindex();
    const auto it = m_indexByBlock.find(blockId.stub());
    if (it == m_indexByBlock.end()) return nullptr;
    return static_cast<WzDbXrefGraphNode*>(node(it->second));
}

void WzDbXrefGraph::appendIndexedNode(WzDbXrefGraphNode* pNode)
{
    const bool current = m_indexedRevision == revision();
    appendNode(pNode);
    if (!current) return; // the next lookup rebuilds the whole table
    m_indexByBlock[pNode->xrefBlockId().stub()] = numNodes() - 1;
    m_indexedRevision = revision();
}

WzDbXrefGraphNode* findNodeByBlockId(const WzDbXrefGraph& graph, const WzDbObjectId& blockId)
{
    return graph.findNodeByBlockId(blockId);
}

WzString fileTitle(const WzString& path)
{
    const char16_t* p = path.chars();
    const int n = path.getLength();
    int start = 0;
    for (int i = 0; i < n; ++i)
        if (p[i] == u'/' || p[i] == u'\\' || (p[i] == u':' && i == 1)) start = i + 1;
    int end = n;
    for (int i = n - 1; i > start; --i)
        if (p[i] == u'.')
        {
            end = i;
            break;
        }
    return path.mid(start, end - start);
}

// ------------------------------------------------------------------ building

namespace
{
using XrefBlockImpl = WzDbBlockTableRecordImpl;

// Bit 0x40 of an external-reference block's flags: a live reference uses it.
constexpr std::uint8_t kXrefGraphReferenced = XrefBlockImpl::kStatusRead;

XrefBlockImpl* xrefGraphBlockImpl(WzDbBlockTableRecord* pBlock)
{
    return static_cast<XrefBlockImpl*>(WzDbObjectImpl::getImpl(pBlock));
}

WzSmartPtr<WzDbBlockTableRecord> openXrefGraphBlock(const WzDbObjectId& id)
{
    return checkedCast<WzDbBlockTableRecord>(id.openOrThrow(WzDb::kForRead).get());
}

WzSmartPtr<WzDbXrefGraphNode> newXrefGraphNode(WzDbBlockTableRecord* pBlock, const WzDbObjectId& blockId)
{
    WzSmartPtr<WzDbXrefGraphNode> pNode = createInstance<WzDbXrefGraphNode>();
    if (!pNode) throw WzError(eNotInitializedYet);
    pNode->setXrefStatus(pBlock->xrefStatus());
    pNode->setDatabase(pBlock->xrefDatabase());
    pNode->setNodeName(pBlock->getName());
    pNode->setXrefBlockId(blockId);
    return pNode;
}

bool hasLiveBlockReference(const WzDbBlockTableRecord* pBlock)
{
    const WzDbObjectIdArray ids = pBlock->blockReferenceIds();
    for (std::uint32_t i = 0; i < ids.length(); ++i)
        if (!ids[i].isNull() && !ids[i].isErased()) return true;
    return false;
}
} // namespace

void buildXrefGraph(WzDbDatabase* pDatabase, WzDbXrefGraph& graph)
{
    if (!pDatabase) throw WzError(eNoDatabase);
    graph.releaseNodes();
    WzSmartPtr<WzDbXrefGraphNode> pRoot = createInstance<WzDbXrefGraphNode>();
    if (!pRoot) throw WzError(eNotInitializedYet);
    pRoot->setDatabase(pDatabase);
    pRoot->setNodeName(fileTitle(pDatabase->getFilename()));
    graph.appendIndexedNode(pRoot.get());

    const WzSmartPtr<WzDbBlockTable> pTable =
        checkedCast<WzDbBlockTable>(pDatabase->blockTableId().openOrThrow(WzDb::kForRead).get());

    // Which blocks are used is worked out anew below.
    // The table lists its model and paper space first; a drawing may lack one.
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
    {
        if (it->getRecordId().isNull()) continue;
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = openXrefGraphBlock(it->getRecordId());
        XrefBlockImpl* pImpl = xrefGraphBlockImpl(pBlock.get());
        if (pImpl->m_flags & XrefBlockImpl::kExternalReference) pImpl->m_flags &= std::uint8_t(~kXrefGraphReferenced);
    }

    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
    {
        const WzDbObjectId blockId = it->getRecordId();
        if (blockId.isNull()) continue;
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = openXrefGraphBlock(blockId);
        XrefBlockImpl* pImpl = xrefGraphBlockImpl(pBlock.get());
        if (!(pImpl->m_flags & XrefBlockImpl::kExternalReference)) continue;

        WzDbXrefGraphNode* pNode = graph.findNodeByBlockId(blockId);
        if (!pNode)
        {
            const WzSmartPtr<WzDbXrefGraphNode> pNew = newXrefGraphNode(pBlock.get(), blockId);
            graph.appendIndexedNode(pNew.get());
            pNode = pNew.get();
        }
        const bool referenced = hasLiveBlockReference(pBlock.get());
        if (referenced) pImpl->m_flags |= kXrefGraphReferenced;
        pNode->setXrefStatus(pBlock->xrefStatus());
        if (pNode->xrefStatus() != 1 || referenced) graph.linkNodes(graph.rootNode(), pNode);

        const WzDbObjectIdArray nested = pBlock->nestedXrefIds();
        for (std::uint32_t i = 0; i < nested.length(); ++i)
        {
            // A null id names no block; the lookup would answer the root.
            if (nested[i].isNull()) continue;
            if (WzDbXrefGraphNode* pKnown = graph.findNodeByBlockId(nested[i]))
            {
                graph.linkNodes(pNode, pKnown);
                continue;
            }
            WzDbObjectPtr pObject;
            if (nested[i].openObject(pObject, WzDb::kForRead) != eOk || !pObject) continue;
            const WzSmartPtr<WzDbBlockTableRecord> pNested = checkedCast<WzDbBlockTableRecord>(pObject.get());
            if (pImpl->m_flags & kXrefGraphReferenced)
                xrefGraphBlockImpl(pNested.get())->m_flags |= kXrefGraphReferenced;
            const WzSmartPtr<WzDbXrefGraphNode> pNew = newXrefGraphNode(pNested.get(), nested[i]);
            graph.appendIndexedNode(pNew.get());
            graph.linkNodes(pNode, pNew.get());
        }
    }
}
