/*
 * Copies parts of a model by marking records, writing the marked ones as text and parsing that
 * text into a new File. Bodies go through extractRecord, faces through extractFace, and both
 * finish with fixVertexEdges. The source File carries the shared state: selection mode, scope,
 * selection list and record numbers, all changed for the write and put back afterwards.
 * Dependencies are collected after renumberRecords and before numberSelection, since the selection
 * is a list of record indexes. Curves and points are taken straight from the edges, without any
 * text.
 */
#include "modeler/acis/builders/AcisModelExtraction.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/records/Attrib_Unknown_AsmHeader.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Lump.h"
#include "modeler/acis/records/Shell.h"
#include "modeler/acis/records/Transform.h"
#include "modeler/acis/records/Vertex.h"
#include "modeler/acis/records/Wire.h"
#include "modeler/acis/stream/AUXStreamBufWZIn.h"

namespace ACIS
{
namespace
{
// The selection mode for the length of an operation.
class SelectionModeScope
{
public:
    SelectionModeScope(File& file, std::int32_t mode) noexcept : m_file(file) { m_file.setSelectionMode(mode); }
    // Resets to no selection and no scope, not to the values found on entry, so an inner scope
    // object would end the mode of an outer one.
    ~SelectionModeScope()
    {
        m_file.setSelectionMode(File::kSelectNone);
        m_file.setSelectionScope(nullptr);
    }
    SelectionModeScope(const SelectionModeScope&) = delete;
    SelectionModeScope& operator=(const SelectionModeScope&) = delete;

private:
    File& m_file;
};

// The loops of a face in chain order, each once.
std::vector<Loop*> loopsOf(const Face& face)
{
    std::vector<Loop*> loops;
    std::unordered_set<const Loop*> seen;
    // The insert fails on a loop already met, which ends the walk even when the chain runs back
    // into itself.
    for (Loop* p = face.loop(); p && seen.insert(p).second; p = p->nextLoop()) loops.push_back(p);
    return loops;
}

// The curve of an edge, or the position of its start vertex without one.
void explodeEdge(Edge& edge, std::vector<std::unique_ptr<WzGeCurve3d>>& curves, std::vector<WzGePoint3d>& points)
{
    if (edge.curveRecord())
    {
        // An edge may have a curve record and still yield no curve here; it then falls through to
        // the point below.
        std::unique_ptr<WzGeCurve3d> pCurve(edge.newCurve(0));
        if (pCurve)
        {
            curves.push_back(std::move(pCurve));
            return;
        }
    }
    Vertex* pStart = edge.startVertex();
    // Without a curve the start vertex is all that is left to report, so an edge lacking it, or
    // its point record, fails the whole operation.
    if (!pStart || !pStart->pointRecord()) throw ABException(kAbBadToken);
    points.push_back(pStart->position());
}

// Every edge's coedge, to be put back after an extraction changed them.
std::vector<std::pair<Edge*, Coedge*>> edgeCoedges(const File& file)
{
    std::vector<std::pair<Edge*, Coedge*>> saved;
    for (std::size_t i = 0; i < file.recordCount(); ++i)
        if (auto* pEdge = dynamic_cast<Edge*>(file.recordAt(std::int32_t(i)))) saved.emplace_back(pEdge, pEdge->coedge());
    return saved;
}
} // namespace

std::unique_ptr<File> readModelFromText(WzStreamBuf* pStream)
{
    auto pFile = std::make_unique<File>();
    // A null stream skips the read and gives an empty model, so the result is never null.
    if (pStream) pFile->read(pStream, nullptr, true, false);
    return pFile;
}

void fixVertexEdges(File& file)
{
    // Edges are visited in record order and a vertex that already has an edge is left alone, so
    // the lowest-numbered edge wins and a second run changes nothing.
    for (std::size_t i = 0; i < file.recordCount(); ++i)
        if (auto* pEdge = dynamic_cast<Edge*>(file.recordAt(std::int32_t(i))))
            for (Vertex* pVertex : {pEdge->startVertex(), pEdge->endVertex()})
                if (pVertex && !pVertex->edge()) pVertex->setEdge(pEdge);
}

std::unique_ptr<File> extractRecord(File& file, ENTITY* pRecord)
{
    if (!pRecord) return nullptr;
    // The indexes must be current before dependencies are collected, because the selection stores
    // them and pRecord->index() is read right after.
    file.renumberRecords();
    file.collectDependencies(pRecord);
    std::vector<std::int32_t>& selection = file.selection();
    // The list is the file's own, held by reference, so this puts the record in front of its
    // dependencies for the numbering and the write.
    selection.insert(selection.begin(), pRecord->index());
    WzMemoryStreamPtr pText;
    try
    {
        file.numberSelection();
        pText = file.writeSelectionAsText();
    }
    catch (...)
    {
        file.restoreNumbering();
        throw;
    }
    // The source gets its numbers back before parsing starts; the new model depends on the text
    // alone, so a failing read cannot leave the source renumbered.
    file.restoreNumbering();
    std::unique_ptr<File> pNew = readModelFromText(pText.get());
    fixVertexEdges(*pNew);
    return pNew;
}

std::unique_ptr<File> extractFace(File& file, Face* pFace)
{
    if (!pFace) return nullptr;
    // A face is copied with its owners, so the chain from face to shell, lump and body must be
    // complete; a gap anywhere gives null.
    Shell* pShell = pFace->shell();
    Lump* pLump = pShell ? pShell->lump() : nullptr;
    Body* pBody = pLump ? pLump->body() : nullptr;
    if (!pBody) return nullptr;

    // The face's own topology is all that may come along.
    std::unordered_set<const ENTITY*> scope;
    for (Loop* pLoop : loopsOf(*pFace))
    {
        scope.insert(pLoop);
        for (Coedge* pCoedge : pLoop->ringCoedges())
        {
            scope.insert(pCoedge);
            if (Edge* pEdge = pCoedge->edge())
            {
                scope.insert(pEdge);
                if (Vertex* p = pEdge->startVertex()) scope.insert(p);
                if (Vertex* p = pEdge->endVertex()) scope.insert(p);
            }
        }
    }
    // The callers here have set a mode for their whole operation, so it is saved and put back
    // instead of being cleared. The scope set lives only in this call, hence the pointer to it is
    // taken back once the collecting is done.
    const std::int32_t mode = file.selectionMode();
    file.setSelectionMode(File::kSelectFace);
    file.setSelectionScope(&scope);
    file.renumberRecords();
    file.collectDependencies(pFace);
    file.setSelectionScope(nullptr);
    file.setSelectionMode(mode);
    std::vector<std::int32_t>& selection = file.selection();
    for (const ENTITY* p : {static_cast<const ENTITY*>(pBody), static_cast<const ENTITY*>(pLump),
                            static_cast<const ENTITY*>(pShell), static_cast<const ENTITY*>(pFace)})
        if (std::find(selection.begin(), selection.end(), p->index()) == selection.end())
            selection.push_back(p->index());
    // The body's transform places the face as it placed the body.
    if (const ENTITY* pTransform = pBody->transform();
        pTransform && pTransform->index() >= 0 &&
        std::find(selection.begin(), selection.end(), pTransform->index()) == selection.end())
        selection.push_back(pTransform->index());
    // Puts the selection in record order. The searches above keep an index from being added twice,
    // as the collecting may have taken an owner already.
    std::sort(selection.begin(), selection.end());

    // The owners start at this face for the write; then they are put back,
    // and so is every edge whose coedge had to be one of the face's.
    Face* pOldFace = pShell->face();
    // The old links and every edge's coedge are noted before the first change, as the restore step
    // has nothing else to go by.
    Shell* pOldShell = pLump->shell();
    Lump* pOldLump = pBody->lump();
    const std::vector<std::pair<Edge*, Coedge*>> savedCoedges = edgeCoedges(file);
    const auto restore = [&]() {
        file.restoreNumbering();
        pShell->faceRef().set(pOldFace);
        pLump->shellRef().set(pOldShell);
        pBody->lumpRef().set(pOldLump);
        for (const auto& [pEdge, pCoedge] : savedCoedges) pEdge->coedgeRef().set(pCoedge);
    };
    WzMemoryStreamPtr pText;
    try
    {
        // From here on a negative index means that a record is not part of the write; the coedge
        // search below relies on that, so the numbering has to come first.
        file.numberSelection();
        pShell->faceRef().set(pFace);
        pLump->shellRef().set(pShell);
        pBody->lumpRef().set(pLump);
        for (const auto& [pEdge, pCoedge] : savedCoedges)
        {
            // Edges outside the write, and edges whose coedge is written too, stay as they are.
            // Take an edge shared by faces A and B whose coedge lies on B: extracting A finds that
            // index negative and walks the partners until it meets A's coedge. If no partner is
            // selected, the link is unchanged.
            if (pEdge->index() < 0 || (pCoedge && pCoedge->index() >= 0)) continue;
            // The first coedge of its partner ring on the face.
            std::unordered_set<const Coedge*> seen;
            for (Coedge* p = pCoedge; p && seen.insert(p).second; p = p->partner())
                if (p->index() >= 0)
                {
                    pEdge->coedgeRef().set(p);
                    break;
                }
        }
        pText = file.writeSelectionAsText();
    }
    catch (...)
    {
        restore();
        throw;
    }
    restore();
    std::unique_ptr<File> pNew = readModelFromText(pText.get());
    if (!pNew->faceList().empty()) pNew->faceList().front()->setDoubleSided(true);
    fixVertexEdges(*pNew);
    return pNew;
}

bool extractFaceBySubentity(File& file, std::int32_t kind, std::int64_t index, std::unique_ptr<File>& out)
{
    if (kind != 1) return false;
    // The cast rests on kind 1 standing for faces, which is why other kinds were turned away
    // first, with out untouched.
    auto* pFace = static_cast<Face*>(file.subentityAt(1, index));
    if (!pFace) return false;
    SelectionModeScope mode(file, File::kSelectFace);
    out = extractFace(file, pFace);
    return out != nullptr;
}

// Counts only bodies at the head of the record list: an optional header attribute, then bodies up
// to the first other record. With the default limit of 33,554,432, 100 bodies in 400,000 records
// make 40,000,000 and are refused, while 50 bodies in the same list make 20,000,000 and are split.
bool splitBodies(File& file, std::vector<std::unique_ptr<File>>& files, std::uint64_t workLimit)
{
    SelectionModeScope mode(file, File::kSelectRecords);
    std::vector<Body*> bodies;
    for (std::size_t i = 0; i < file.recordCount(); ++i)
    {
        ENTITY* p = file.recordAt(std::int32_t(i));
        if (i == 0 && dynamic_cast<Attrib_Unknown_AsmHeader*>(p)) continue;
        auto* pBody = dynamic_cast<Body*>(p);
        if (!pBody) break;
        bodies.push_back(pBody);
    }
    if (bodies.size() < 2) return false;
    // Each extraction walks the whole record list, and a model read from a
    // file may name any number of bodies.
    if (std::uint64_t(bodies.size()) * std::uint64_t(file.recordCount()) > workLimit) return false;
    for (Body* pBody : bodies) files.push_back(extractRecord(file, pBody));
    return true;
}

bool explode(File& file, std::vector<std::unique_ptr<File>>& files, std::vector<std::unique_ptr<WzGeCurve3d>>& curves,
             std::vector<WzGePoint3d>& points)
{
    SelectionModeScope mode(file, File::kSelectFace);
    // The caller's lists may already hold items, so growth, not emptiness, tells whether the wires
    // gave anything.
    const std::size_t curvesBefore = curves.size(), pointsBefore = points.size();
    for (std::size_t i = 0; i < file.recordCount(); ++i)
    {
        auto* pWire = dynamic_cast<Wire*>(file.recordAt(std::int32_t(i)));
        if (!pWire) continue;
        std::unordered_set<const Coedge*> seen;
        for (Coedge* p = pWire->coedge(); p && seen.insert(p).second; p = p->next())
            if (Edge* pEdge = p->edge()) explodeEdge(*pEdge, curves, points);
    }
    const std::vector<Face*> faces = file.faceList();
    if (curves.size() == curvesBefore && points.size() == pointsBefore && faces.size() == 1)
    {
        Face* pFace = faces.front();
        const std::vector<Loop*> loops = loopsOf(*pFace);
        // A face without loops, such as a whole sphere, has no boundary to turn into curves and is
        // copied as a model instead.
        if (!loops.empty())
        {
            for (Loop* pLoop : loops)
                for (Coedge* pCoedge : pLoop->ringCoedges())
                    if (Edge* pEdge = pCoedge->edge()) explodeEdge(*pEdge, curves, points);
            return true;
        }
        if (std::unique_ptr<File> pNew = extractFace(file, pFace)) files.push_back(std::move(pNew));
        return true;
    }
    // Wire geometry takes precedence: once a wire has given a curve or point, the faces are not
    // copied.
    if (curves.size() != curvesBefore || points.size() != pointsBefore) return true;
    // A face without a complete owner chain gives null and is passed over.
    for (Face* pFace : faces)
        if (std::unique_ptr<File> pNew = extractFace(file, pFace)) files.push_back(std::move(pNew));
    return true;
}
} // namespace ACIS
