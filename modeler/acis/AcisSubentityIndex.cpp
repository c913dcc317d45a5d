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
    if (!pRecord || pRecord->index() < 0 || pRecord->subentityIndex() > 0) return;
    list.push_back(pRecord);
    pRecord->setSubentityIndex(static_cast<std::int32_t>(list.size()));
}

struct SubentityLister
{
    std::vector<Face*>& faces;
    std::vector<Edge*>& edges;
    std::vector<Vertex*>& vertices;
    std::size_t stepBudget;

    // A coedge chain to where it returns, within the budget (a ring that
    // never returns ends where it meets itself).
    void listCoedges(Coedge* pFirst)
    {
        std::unordered_set<const Coedge*> seen;
        for (Coedge* p = pFirst; p && seen.size() < stepBudget && seen.insert(p).second; p = p->next())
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
        std::unordered_set<const Loop*> seen;
        for (Loop* pLoop = pFace->loop(); pLoop && seen.insert(pLoop).second; pLoop = pLoop->nextLoop())
            listCoedges(pLoop->coedge());
    }

    void listWires(Wire* pFirst)
    {
        std::unordered_set<const Wire*> seen;
        for (Wire* p = pFirst; p && seen.insert(p).second; p = p->nextWire()) listCoedges(p->coedge());
    }

    void listBody(Body& body)
    {
        listWires(body.wire());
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
    m_faceList.clear();
    m_edgeList.clear();
    m_vertexList.clear();
    Body* pBody = nullptr;
    for (auto& p : m_records)
    {
        if (!p) continue;
        if (auto* pFace = dynamic_cast<Face*>(p.get())) pFace->setSubentityIndex(0);
        else if (auto* pEdge = dynamic_cast<Edge*>(p.get())) pEdge->setSubentityIndex(0);
        else if (auto* pVertex = dynamic_cast<Vertex*>(p.get())) pVertex->setSubentityIndex(0);
        else if (!pBody) pBody = dynamic_cast<Body*>(p.get());
    }
    if (!pBody)
    {
        for (auto& p : m_records)
            if (auto* pEdge = dynamic_cast<Edge*>(p.get())) listOnce(m_edgeList, pEdge);
        return;
    }
    SubentityLister lister{m_faceList, m_edgeList, m_vertexList, m_records.size() + 1};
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
