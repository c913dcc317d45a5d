// The subentity lists of a model: the numbering by which faces, edges and
// vertices are named outside the modeler (subentity paths, graphics markers).

#include <unordered_set>

#include "modeler/acis/AcisFile.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Lump.h"
#include "modeler/acis/records/Shell.h"
#include "modeler/acis/records/Vertex.h"
#include "modeler/acis/records/Wire.h"

namespace ACIS
{
namespace
{
template <class R>
void listOnce(std::vector<R*>& list, R* pRecord)
{
    if (!pRecord || pRecord->index() < 0) return;
    // Listed already when its number names it in this list (a number left
    // from elsewhere does not).
    const std::int32_t number = pRecord->subentityIndex();
    if (number > 0 && std::size_t(number) <= list.size() && list[std::size_t(number) - 1] == pRecord) return;
    list.push_back(pRecord);
    pRecord->setSubentityIndex(static_cast<std::int32_t>(list.size()));
}

struct SubentityLister
{
    std::vector<Face*>& faces;
    std::vector<Edge*>& edges;
    std::vector<Vertex*>& vertices;
    // The walk that last met each record (by index): a ring or chain ends
    // at a record met before in the same walk, without a set per walk.
    std::vector<std::uint32_t> metInWalk;
    std::uint32_t walk = 0;

    bool firstMeeting(const ENTITY* p)
    {
        const std::int32_t at = p->index();
        if (at < 0 || std::size_t(at) >= metInWalk.size() || metInWalk[std::size_t(at)] == walk) return false;
        metInWalk[std::size_t(at)] = walk;
        return true;
    }

    // A coedge chain to where it returns (a ring that never returns ends
    // where it meets itself).
    void listCoedges(Coedge* pFirst)
    {
        ++walk;
        for (Coedge* p = pFirst; p && firstMeeting(p); p = p->next())
        {
            Edge* pEdge = p->edge();
            if (!pEdge) continue;
            listOnce(edges, pEdge);
            Vertex* pStart = pEdge->startVertex();
            Vertex* pEnd = pEdge->endVertex();
            listOnce(vertices, pStart);
            if (pEnd != pStart) listOnce(vertices, pEnd);
        }
    }

    void listFace(Face* pFace)
    {
        listOnce(faces, pFace);
        std::vector<Loop*> loops;
        ++walk;
        for (Loop* pLoop = pFace->loop(); pLoop && firstMeeting(pLoop); pLoop = pLoop->nextLoop())
            loops.push_back(pLoop);
        for (Loop* pLoop : loops) listCoedges(pLoop->coedge());
    }

    void listWires(Wire* pFirst)
    {
        std::vector<Wire*> wires;
        ++walk;
        for (Wire* p = pFirst; p && firstMeeting(p); p = p->nextWire()) wires.push_back(p);
        for (Wire* p : wires) listCoedges(p->coedge());
    }

    void listBody(Body& body)
    {
        listWires(body.wire());
        // Lumps, shells and faces each once over the whole body.
        std::unordered_set<const ENTITY*> seen;
        for (Lump* pLump = body.lump(); pLump && seen.insert(pLump).second; pLump = pLump->nextLump())
            for (Shell* pShell = pLump->shell(); pShell && seen.insert(pShell).second; pShell = pShell->nextShell())
            {
                for (Face* pFace = pShell->face(); pFace && seen.insert(pFace).second; pFace = pFace->nextFace())
                    listFace(pFace);
                listWires(pShell->wire());
            }
    }
};
} // namespace

void File::buildSubentityIndex()
{
    // Only listed records carry a number, so only they need clearing.
    for (Face* p : m_faceList) p->setSubentityIndex(0);
    for (Edge* p : m_edgeList) p->setSubentityIndex(0);
    for (Vertex* p : m_vertexList) p->setSubentityIndex(0);
    m_faceList.clear();
    m_edgeList.clear();
    m_vertexList.clear();
    Body* pBody = nullptr;
    for (auto& p : m_records)
        if ((pBody = dynamic_cast<Body*>(p.get()))) break;
    if (!pBody)
    {
        for (auto& p : m_records)
            if (auto* pEdge = dynamic_cast<Edge*>(p.get())) listOnce(m_edgeList, pEdge);
        return;
    }
    renumberRecords();
    SubentityLister lister{m_faceList, m_edgeList, m_vertexList, std::vector<std::uint32_t>(m_records.size(), 0), 0};
    lister.listBody(*pBody);
}

ENTITY* File::subentityAt(std::int32_t kind, std::int64_t index) const noexcept
{
    if (index < 1) return nullptr;
    const auto at = static_cast<std::size_t>(index - 1);
    switch (kind)
    {
    case 1: return at < m_faceList.size() ? m_faceList[at] : nullptr;
    case 2: return at < m_edgeList.size() ? m_edgeList[at] : nullptr;
    case 3: return at < m_vertexList.size() ? m_vertexList[at] : nullptr;
    default: return nullptr;
    }
}

void File::dropEmptySlots()
{
    std::erase_if(m_records, [](const std::unique_ptr<ENTITY>& p) { return !p; });
}
} // namespace ACIS
