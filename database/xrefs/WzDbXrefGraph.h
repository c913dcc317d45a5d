#pragma once
// The graph of the external references a drawing uses: the root stands for
// the host drawing, one node for each external-reference block, and an edge
// leads from a node to each reference it uses (from the root to the blocks
// the host inserts or has attached, from a block to the blocks nested in its
// drawing). Cycles are found by the generic graph's analysis.

#include <cstdint>
#include <unordered_map>

#include "database/objectmodel/WzDbGraph.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbDatabase;
class WzDbStub;
class WzDbXrefGraphNode;

class WzDbXrefGraph : public WzDbGraph
{
public:
    WzDbXrefGraph() = default;
    ~WzDbXrefGraph() override;

    // The last node, from the end, whose block is the id; nodes of other
    // kinds are passed over. Null when there is none. A table keyed by block
    // id answers it; the table is rebuilt only after the graph changed.
    WzDbXrefGraphNode* findNodeByBlockId(const WzDbObjectId& blockId) const;

private:
    friend void buildXrefGraph(WzDbDatabase* pDatabase, WzDbXrefGraph& graph);
    // Appends the node and files it in the lookup table.
    void appendIndexedNode(WzDbXrefGraphNode* pNode);
    void reindex() const;

    mutable std::unordered_map<const WzDbStub*, std::uint32_t> m_indexByBlock;
    mutable std::uint64_t m_indexedRevision = ~std::uint64_t(0);
};

// Empties the graph and fills it for the database: the root, then one node
// for each external-reference block and each block nested in one, in block
// table order. Sets bit 0x40 of the flags of every external-reference block
// that a live reference inserts (and of the blocks nested in it), clears it
// on the others. 122 for a null database, 255 while the node class is not
// registered; WzError_NotThatKindOfClass for a block table or record of
// another class.
void buildXrefGraph(WzDbDatabase* pDatabase, WzDbXrefGraph& graph);

// The graph's last node for the block (see WzDbXrefGraph::findNodeByBlockId).
WzDbXrefGraphNode* findNodeByBlockId(const WzDbXrefGraph& graph, const WzDbObjectId& blockId);

// The file-name part of a path without folder, drive and extension: either
// slash separates folders, a drive letter's colon ends the drive, and the
// extension starts at the last dot of the name ("C:\a\b.c.dwg" gives "b.c").
WzString fileTitle(const WzString& path);
