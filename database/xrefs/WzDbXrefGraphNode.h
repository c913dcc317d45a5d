#pragma once
// A node of the external-reference graph: the host drawing (the root) or one
// external-reference block, with the database it stands for (the host's, or
// the block's attached drawing, possibly none).

#include <cstdint>

#include "database/objectmodel/WzDbGraph.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbDatabase;
class WzDbXrefGraphNode;
using WzDbXrefGraphNodePtr = WzSmartPtr<WzDbXrefGraphNode>;

class WzDbXrefGraphNode : public WzDbGraphNode
{
    WZ_RX_DECLARE_MEMBERS(WzDbXrefGraphNode)

    WzDbXrefGraphNode() = default;

    // A new counted node without name, block, status, database, edges or owner.
    static WzDbXrefGraphNodePtr createNode();
    // The creation function of the registered class.
    static WzRxObjectPtr pseudoConstructor();

    // The root: the host file's name without folder and extension; an
    // external reference: its block's name.
    const WzString& nodeName() const noexcept { return m_nodeName; }
    void setNodeName(const WzString& name) { m_nodeName = name; }
    // The external-reference block (null for the root). A change tells the
    // owning graph, whose lookup by block id follows it.
    const WzDbObjectId& xrefBlockId() const noexcept { return m_xrefBlockId; }
    void setXrefBlockId(const WzDbObjectId& id) noexcept;
    // The block's external-reference status (see WzDbBlockTableRecord::xrefStatus).
    std::int32_t xrefStatus() const noexcept { return m_xrefStatus; }
    void setXrefStatus(std::int32_t status) noexcept { m_xrefStatus = status; }
    // Not owned: the graph describes databases that live elsewhere.
    WzDbDatabase* database() const noexcept { return m_pDatabase; }
    void setDatabase(WzDbDatabase* pDatabase) noexcept { m_pDatabase = pDatabase; }

private:
    WzString m_nodeName;
    WzDbObjectId m_xrefBlockId;
    std::int32_t m_xrefStatus = 0;
    WzDbDatabase* m_pDatabase = nullptr;
};
