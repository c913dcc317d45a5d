/*
 * Answers boundary representation queries directly from the record list of an ACIS File. The
 * next... methods step through the records of one class, findSubentity maps a type and number to a
 * record, and edgesAt and loopsAt look up a vertex in two maps. Those maps are built by index() on
 * first need and again when the record count has changed.
 */
#include "modeler/acis/AcisBrepFile.h"

#include "modeler/acis/AcisFile.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Lump.h"
#include "modeler/acis/records/Shell.h"
#include "modeler/acis/records/Vertex.h"

namespace ACIS
{
namespace
{
// The next record of class R after the current item's record (from the
// start for none), wrapping once to the first of the model.
template <class R, class I>
I* nextRecordOfKind(const File& file, I* pCurrent)
{
    const std::int32_t n = std::int32_t(file.recordCount());
    std::int32_t start = 0;
    if (pCurrent)
    {
        // The item must be a record of class R from this same file; anything else ends the search
        // with null, since its index would mean nothing here.
        const auto* pRecord = dynamic_cast<const R*>(pCurrent);
        if (!pRecord || pRecord->acisFile() != &file) return nullptr;
        start = pRecord->index() + 1;
    }
    for (std::int32_t i = start; i < n; ++i)
        if (auto* p = dynamic_cast<R*>(file.recordAt(i))) return p;
    if (!pCurrent) return nullptr;
    // The wrap includes the current record itself: with a single face at index 2, start is 3 and
    // the loop reaches 2 again. Iteration therefore does not end with null after the last item; a
    // caller has to notice that it is back at its first one.
    for (std::int32_t i = 0; i < start && i < n; ++i)
        if (auto* p = dynamic_cast<R*>(file.recordAt(i))) return p;
    return nullptr;
}

// A model whose lists were never built (records made by hand) is searched
// for the number its records were given.
template <class R>
R* subentityByStoredNumber(const File& file, std::int64_t index)
{
    // Stored numbers count from 1, so zero and negatives match nothing. If two records share a
    // number, the one earlier in the file wins.
    if (index <= 0) return nullptr;
    for (std::size_t i = 0; i < file.recordCount(); ++i)
        if (auto* p = dynamic_cast<R*>(file.recordAt(std::int32_t(i))); p && p->subentityIndex() == index) return p;
    return nullptr;
}
} // namespace

WzIBrFile* brepFileOf(File* pFile)
{
    return pFile ? &pFile->brepFile() : nullptr;
}

// The file as a whole answers with type 0 and index 0, a pair for which findSubentity returns
// null.
bool AcisBrepFile::getSubentId(std::int32_t& type, std::int32_t& index) const
{
    type = 0;
    index = 0;
    return true;
}

// A complex is a Lump record here and a brep is a Body. The first argument is ignored in all the
// next... methods; the position comes from pCurrent alone, and null starts at the first record.
WzIBrComplex* AcisBrepFile::nextComplex(WzIBrComplex*, WzIBrComplex* pCurrent) const
{
    return nextRecordOfKind<Lump>(m_file, pCurrent);
}
WzIBrEdge* AcisBrepFile::nextEdge(WzIBrEdge*, WzIBrEdge* pCurrent) const
{
    return nextRecordOfKind<Edge>(m_file, pCurrent);
}
WzIBrFace* AcisBrepFile::nextFace(WzIBrFace*, WzIBrFace* pCurrent) const
{
    return nextRecordOfKind<Face>(m_file, pCurrent);
}
WzIBrShell* AcisBrepFile::nextShell(WzIBrShell*, WzIBrShell* pCurrent) const
{
    return nextRecordOfKind<Shell>(m_file, pCurrent);
}
WzIBrVertex* AcisBrepFile::nextVertex(WzIBrVertex*, WzIBrVertex* pCurrent) const
{
    return nextRecordOfKind<Vertex>(m_file, pCurrent);
}
WzIBrBrep* AcisBrepFile::nextBrep(WzIBrBrep*, WzIBrBrep* pCurrent) const
{
    return nextRecordOfKind<Body>(m_file, pCurrent);
}

WzIBrEntity* AcisBrepFile::findSubentity(std::int32_t type, std::int64_t index) const
{
    // Used when the list of the requested type is filled. The static casts below are unchecked, so
    // subentityAt must return a record of the class that belongs to type, or null.
    ENTITY* pRecord = m_file.subentityAt(type, index);
    switch (type)
    {
    case 1:
        return static_cast<WzIBrFace*>(m_file.faceList().empty() ? subentityByStoredNumber<Face>(m_file, index)
                                                                 : static_cast<Face*>(pRecord));
    case 2:
        return static_cast<WzIBrEdge*>(m_file.edgeList().empty() ? subentityByStoredNumber<Edge>(m_file, index)
                                                                 : static_cast<Edge*>(pRecord));
    case 3:
        return static_cast<WzIBrVertex*>(m_file.vertexList().empty()
                                             ? subentityByStoredNumber<Vertex>(m_file, index)
                                             : static_cast<Vertex*>(pRecord));
    default: return nullptr;
    }
}

std::int64_t AcisBrepFile::recordCount() const
{
    return std::int64_t(m_file.recordCount());
}

void AcisBrepFile::index()
{
    // The record count is the sole sign that the maps are out of date; while it stays the same,
    // they are kept as built.
    if (m_indexedCount == m_file.recordCount()) return;
    m_edgesAt.clear();
    m_loopsAt.clear();
    for (std::size_t i = 0; i < m_file.recordCount(); ++i)
    {
        ENTITY* p = m_file.recordAt(std::int32_t(i));
        if (auto* pEdge = dynamic_cast<Edge*>(p))
        {
            Vertex* pStart = pEdge->startVertex();
            Vertex* pEnd = pEdge->endVertex();
            if (pStart) m_edgesAt[pStart].push_back(pEdge);
            // A closed edge starts and ends at one vertex and is listed there once.
            if (pEnd && pEnd != pStart) m_edgesAt[pEnd].push_back(pEdge);
        }
        else if (auto* pLoop = dynamic_cast<Loop*>(p))
        {
            // A loop touches each vertex of its ring's edges once.
            for (Coedge* pCoedge : pLoop->ringCoedges())
                if (const Edge* pEdge = pCoedge->edge())
                    for (const Vertex* pVertex : {pEdge->startVertex(), pEdge->endVertex()})
                    {
                        if (!pVertex) continue;
                        std::vector<Loop*>& loops = m_loopsAt[pVertex];
                        // Loops are handled one at a time, so a repeat of pLoop can be found at
                        // the back of the list. In a square ring A-B-C-D each vertex is met twice,
                        // by two edges, and the second meeting adds nothing.
                        if (loops.empty() || loops.back() != pLoop) loops.push_back(pLoop);
                    }
        }
    }
    // Set last, so a build interrupted by an exception is repeated on the next call.
    m_indexedCount = m_file.recordCount();
}

// The reference points into the map and is valid until index() rebuilds it. A vertex without edges
// gets a shared empty list, so the lookup adds no entry.
const std::vector<Edge*>& AcisBrepFile::edgesAt(const Vertex* pVertex)
{
    index();
    static const std::vector<Edge*> kNone;
    const auto found = m_edgesAt.find(pVertex);
    return found == m_edgesAt.end() ? kNone : found->second;
}

const std::vector<Loop*>& AcisBrepFile::loopsAt(const Vertex* pVertex)
{
    index();
    static const std::vector<Loop*> kNone;
    const auto found = m_loopsAt.find(pVertex);
    return found == m_loopsAt.end() ? kNone : found->second;
}
} // namespace ACIS
