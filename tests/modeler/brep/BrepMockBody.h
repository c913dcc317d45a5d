/*
 * Builds small bodies in memory and serves them through the modeler's B-rep interfaces, so walks
 * over a body can be tested without a real modeler. MockBody owns the vertices, edges, faces,
 * loops and coedges, and keeps public lists of raw pointers that set the order of the walks. Most
 * walks go through nextInList, which wraps round at the end, so a caller has to notice the first
 * element coming back. Building runs from vertices to edges, faces and loops, and linkPartners
 * comes last because it derives the partner rings from the coedges present by then.
 */
#pragma once
// A modeler body over plain arrays for the B-rep walks and the renderer:
// vertices, edges with optional curves, faces with loops of coedges given
// as (edge, sense), partner rings found from the edges (or set by hand), and
// next-links that may be broken on purpose. Builders make the shapes the
// test drawings hold (the TS1 box and its region, the example prism with a
// hole through, the extruded cylinder band with its seam).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "modeler/brep/WzIBrBrep.h"
#include "modeler/brep/WzIBrCoedge.h"
#include "modeler/brep/WzIBrComplex.h"
#include "modeler/brep/WzIBrEdge.h"
#include "modeler/brep/WzIBrFace.h"
#include "modeler/brep/WzIBrFile.h"
#include "modeler/brep/WzIBrLoop.h"
#include "modeler/brep/WzIBrShell.h"
#include "modeler/brep/WzIBrVertex.h"

namespace brep_mock
{
// Items point back to the body that contains them, so the methods that reach into the body are
// defined below it, where its type is complete.
class MockBody;

// The next element of a list after current (first when current is null),
// the list's first again after its last; `links` overrides the order.
template <class T>
T* nextInList(const std::vector<T*>& list, const std::vector<int>& links, T* pCurrent)
{
    // An empty list gives null at once, so a walk over it never starts.
    if (list.empty()) return nullptr;
    // The start is the first element even when links are given; links only take effect from the
    // second step on.
    if (!pCurrent) return list[0];
    // Each item knows its position in the one list it belongs to.
    const std::size_t known = pCurrent->listPosition;
    if (known < list.size() && list[known] == pCurrent)
    {
        // In a list of four without links, position 3 gives (3 + 1) % 4 = 0, the first again. A
        // link of -1 or one past the end gives null, which breaks the ring. A list of links that
        // is not empty must be as long as the item list, since links[known] is read without a
        // check.
        const int next = links.empty() ? int((known + 1) % list.size()) : links[known];
        return next >= 0 && std::size_t(next) < list.size() ? list[std::size_t(next)] : nullptr;
    }
    // Reached when the remembered position does not fit this list, as with the start vertices
    // MockLoop::nextVertex collects: a vertex remembers its place in the body's list, not in that
    // one.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == pCurrent)
        {
            const int next = links.empty() ? int((i + 1) % list.size()) : links[i];
            return next >= 0 && std::size_t(next) < list.size() ? list[std::size_t(next)] : nullptr;
        }
    // The current element is not in this list, so there is nothing after it.
    return nullptr;
}

// Common base that puts a body pointer and a subentity type and index behind any of the
// interfaces. Items that cannot be addressed by a path pass type -1.
template <class TInterface>
class MockItem : public TInterface
{
public:
    MockItem(MockBody* pBody, std::int32_t subType, std::int32_t index) : m_pBody(pBody), m_type(subType), m_index(index)
    {
    }
    bool isEqualTo(const WzIBrEntity* pOther) const override { return pOther == this; }
    bool isNull() const override { return false; }
    WzIBrFile* file() const override;
    bool getSubentId(std::int32_t& type, std::int32_t& index) const override
    {
        // Type -1 has no id, and types above 0 need an index of at least 1. Type 0, the body,
        // passes with index 0. On false the outputs stay as they were.
        if (m_type < 0 || (m_type > 0 && m_index <= 0)) return false;
        type = m_type;
        index = m_index;
        return true;
    }
    std::uint32_t displayFlags() const override { return flags; }
    void releaseDisplayFlags() override {}

    std::uint32_t flags = 0;
    // Set by the body's add methods to the slot in the list that walks use. It is only a shortcut:
    // nextInList checks it and searches when it does not match.
    std::size_t listPosition = 0;

protected:
    // Not owned. The body owns the items, so the pointer holds as long as the item does.
    MockBody* m_pBody;
    std::int32_t m_type, m_index;
};

class MockVertex;
class MockEdge;
class MockCoedge;
class MockLoop;
class MockFace;

class MockVertex : public MockItem<WzIBrVertex>
{
public:
    // Ids count from 1 while list positions count from 0, hence index + 1; findSubentity undoes
    // this.
    MockVertex(MockBody* pBody, int index, const WzGePoint3d& p) : MockItem(pBody, 3, index + 1), position(p) {}
    WzGePoint3d point() const override { return position; }
    // Walks from a vertex to its edges or loops find nothing in this mock.
    WzIBrEdge* nextEdge(WzIBrEdge*, WzIBrEdge*) const override { return nullptr; }
    WzIBrLoop* nextLoop(WzIBrLoop*, WzIBrLoop*) const override { return nullptr; }
    WzGePoint3d position;
};

class MockEdge : public MockItem<WzIBrEdge>
{
public:
    MockEdge(MockBody* pBody, int index) : MockItem(pBody, 2, index + 1) {}
    WzIBrVertex* startVertex() const override { return pStart; }
    WzIBrVertex* endVertex() const override { return pEnd; }
    WzGeEntityKind curveKind() const override { return kind; }
    WzGeCurve3d* curve() const override
    {
        // Each call hands out a new copy that the caller has to delete. The edge's own curve
        // therefore stays as it is when newCoedgeCurve reverses what it got.
        return pCurve ? static_cast<WzGeCurve3d*>(pCurve->copy()) : nullptr;
    }
    bool orientToCurve() const override { return alongCurve; }
    WzIBrCoedge* firstCoedge() const override;
    bool hasColorAttribute(ColorAttribute attribute) const override
    {
        // A mask of 0 or more decides alone, whatever values are set. With mask 2 and an index of
        // 7, the edge denies having an index although colorIndex still returns 7.
        if (attributes >= 0) return (attributes & attribute) != 0;
        return attribute == kTrueColorAttribute ? trueColorValue.has_value() : colorIndexValue.has_value();
    }
    bool trueColor(std::uint32_t& color) const override
    {
        // Looks at the value and not at the mask, so a test can make the claim and the answer
        // disagree.
        if (!trueColorValue) return false;
        color = *trueColorValue;
        return true;
    }
    bool colorIndex(std::uint16_t& index) const override
    {
        if (!colorIndexValue) return false;
        index = *colorIndexValue;
        return true;
    }

    MockVertex* pStart = nullptr;
    MockVertex* pEnd = nullptr;
    // Reported separately from pCurve; a test that sets one by hand has to keep the other in step.
    WzGeEntityKind kind = kLineSeg3d;
    std::shared_ptr<WzGeCurve3d> pCurve;
    bool alongCurve = true;
    std::optional<std::uint32_t> trueColorValue;
    std::optional<std::uint16_t> colorIndexValue;
    // The colour attributes carried (bits 1 index, 2 true colour); -1: those with a value.
    int attributes = -1;
    // A position in the body's coedgeList, filled by linkPartners; -1 before that, and for an edge
    // no coedge uses.
    int firstCoedgeIndex = -1;
};

// One use of an edge by a loop. Its loop and its partner are kept as indices into the body's lists
// and turned into pointers when asked for.
class MockCoedge : public MockItem<WzIBrCoedge>
{
public:
    MockCoedge(MockBody* pBody) : MockItem(pBody, -1, 0) {}
    WzIBrEdge* edge() const override { return pEdge; }
    WzIBrLoop* loop() const override;
    WzIBrCoedge* nextPartner() const override;

    MockEdge* pEdge = nullptr;
    // True when the loop runs along the edge from pStart to pEnd, false when it runs from pEnd to
    // pStart.
    bool sense = true;
    int loopIndex = -1;
    int partnerIndex = -1;
    std::optional<WzGeNurbCurve2d> paramCurve;
};

class MockLoop : public MockItem<WzIBrLoop>
{
public:
    MockLoop(MockBody* pBody) : MockItem(pBody, -1, 0) {}
    WzIBrFace* face() const override;
    WzIBrCoedge* nextCoedge(WzIBrCoedge*, WzIBrCoedge* pCurrent) const override
    {
        // The first argument is ignored, so the caller must compare with its first coedge to stop.
        // The cast requires that the current coedge comes from this mock.
        return nextInList(coedges, links, static_cast<MockCoedge*>(pCurrent));
    }
    WzIBrVertex* nextVertex(WzIBrVertex*, WzIBrVertex* pCurrent) const override
    {
        // The vertex where each coedge begins, in loop order and collected again on every call.
        // Only the list is temporary; the vertices belong to the body, so the returned pointer
        // stays valid.
        std::vector<MockVertex*> starts;
        for (const MockCoedge* c : coedges)
            if (c->pEdge) starts.push_back(c->sense ? c->pEdge->pStart : c->pEdge->pEnd);
        return nextInList(starts, {}, static_cast<MockVertex*>(pCurrent));
    }
    WzIBrCoedge* coedgeOf(const WzIBrEdge* pEdge) const override
    {
        // The first match wins. For the seam of the cylinder band, used twice by one loop, this is
        // the forward use.
        for (MockCoedge* c : coedges)
            if (c->pEdge == pEdge) return c;
        return nullptr;
    }
    bool paramCurve(const WzIBrCoedge* pCoedge, WzGeNurbCurve2d& curve) const override
    {
        const auto* c = static_cast<const MockCoedge*>(pCoedge);
        if (!c->paramCurve) return false;
        curve = *c->paramCurve;
        return true;
    }
    WzGeCurve3d* newCoedgeCurve(const WzIBrCoedge* pCoedge) const override
    {
        const auto* c = static_cast<const MockCoedge*>(pCoedge);
        // The copy from curve() is turned round when the coedge runs against its edge, so the
        // result follows the loop. The caller owns it; a coedge without an edge gives null.
        WzGeCurve3d* pCurve = c->pEdge ? c->pEdge->curve() : nullptr;
        if (pCurve && !c->sense) pCurve->reverseParam();
        return pCurve;
    }
    bool coedgeCurve(const WzIBrCoedge*, WzGeNurbCurve3d&) const override { return false; }
    bool coedgeSense(const WzIBrCoedge* pCoedge) const override
    {
        return static_cast<const MockCoedge*>(pCoedge)->sense;
    }

    int faceIndex = -1;
    std::vector<MockCoedge*> coedges;
    // Overrides the order of the coedges as nextInList describes; empty means plain list order.
    std::vector<int> links;
};

// Surfaces come from functions the test supplies, so a face can have no surface, a surface, a
// NURBS form or both without changes to the class.
class MockFace : public MockItem<WzIBrFace>
{
public:
    MockFace(MockBody* pBody, int index) : MockItem(pBody, 1, index + 1) {}
    bool getSurfaceAsNurb(WzGeNurbSurface& nurbs) const override { return makeNurbs && makeNurbs(nurbs); }
    WzGeSurface* surface() const override { return makeSurface ? makeSurface() : nullptr; }
    bool surfaceKind(WzGeEntityKind& kind) const override
    {
        // Succeeds even when makeSurface is empty, so the kind can be asked for on a face that has
        // no surface object.
        kind = kindValue;
        return true;
    }
    bool orientToSurface() const override { return sense; }
    WzIBrShell* shell() const override;
    WzIBrLoop* nextLoop(WzIBrLoop*, WzIBrLoop* pCurrent) const override
    {
        return nextInList(loops, {}, static_cast<MockLoop*>(pCurrent));
    }
    bool trueColor(std::uint32_t& color) const override
    {
        // Runs before the value is checked, so a throwing hook takes effect on a face without a
        // colour too. colorIndex calls it as well, so one colour lookup may run it twice.
        if (colorIndexHook) colorIndexHook();
        if (!trueColorValue) return false;
        color = *trueColorValue;
        return true;
    }
    bool colorIndex(std::uint16_t& index) const override
    {
        if (colorIndexHook) colorIndexHook();
        if (!colorIndexValue) return false;
        index = *colorIndexValue;
        return true;
    }
    bool materialName(WzString&) const override { return false; }
    bool materialReference(std::uint64_t&) const override { return false; }
    bool attributeId(std::uint64_t&) const override { return false; }
    bool perFaceValues(double&, double&) const override { return false; }
    bool materialMapper(WzGeMatrix3d& xfm, std::uint8_t& projection, std::uint8_t& tiling,
                        std::uint8_t& autoTransform) const override
    {
        // The four outputs are written together or not at all.
        if (!mapperValue) return false;
        xfm = mapperValue->transform;
        projection = mapperValue->projection;
        tiling = mapperValue->tiling;
        autoTransform = mapperValue->autoTransform;
        return true;
    }

    std::vector<MockLoop*> loops;
    std::optional<std::uint32_t> trueColorValue;
    std::optional<std::uint16_t> colorIndexValue;
    // Called whenever the face's colour is asked for (a throwing hook makes
    // the face fail while it is drawn).
    std::function<void()> colorIndexHook;
    struct Mapper
    {
        WzGeMatrix3d transform;
        std::uint8_t projection, tiling, autoTransform;
    };
    std::optional<Mapper> mapperValue;
    // The face's surface (a new object each call) and NURBS form; its sense.
    std::function<WzGeSurface*()> makeSurface;
    std::function<bool(WzGeNurbSurface&)> makeNurbs;
    bool sense = true;
    // The kind the face reports for its surface.
    WzGeEntityKind kindValue = kPlane;
};

// The body's only shell; its faces are the whole face list of the body.
class MockShell : public MockItem<WzIBrShell>
{
public:
    MockShell(MockBody* pBody) : MockItem(pBody, -1, 0) {}
    WzIBrComplex* complex() const override;
    WzIBrFace* nextFace(WzIBrFace*, WzIBrFace* pCurrent) const override;
};

class MockComplex : public MockItem<WzIBrComplex>
{
public:
    MockComplex(MockBody* pBody) : MockItem(pBody, -1, 0) {}
    WzIBrShell* nextShell(WzIBrShell*, WzIBrShell* pCurrent) const override;
};

class MockBrep : public MockItem<WzIBrBrep>
{
public:
    MockBrep(MockBody* pBody) : MockItem(pBody, -1, 0) {}
    bool getTransformation(WzGeMatrix3d& xfm) const override
    {
        if (!transform) return false;
        xfm = *transform;
        return true;
    }
    // Empty means the body reports no transformation, which is different from reporting an
    // identity.
    std::optional<WzGeMatrix3d> transform;
};

// The model: owns every item.
class MockBody : public MockItem<WzIBrFile>
{
public:
    // Passing this before the body is fully built works because the items only store the pointer
    // and do not use it yet.
    MockBody() : MockItem(this, 0, 0), brep(this), complexItem(this), shellItem(this) {}
    // A copy would hold items and list pointers that still refer to the first body, so copying is
    // ruled out.
    MockBody(const MockBody&) = delete;
    MockBody& operator=(const MockBody&) = delete;

    WzIBrComplex* nextComplex(WzIBrComplex*, WzIBrComplex* pCurrent) const override
    {
        return pCurrent ? const_cast<MockComplex*>(&complexItem) : const_cast<MockComplex*>(&complexItem);
    }
    WzIBrEdge* nextEdge(WzIBrEdge*, WzIBrEdge* pCurrent) const override
    {
        // Setting edgeLinks by hand breaks or bends this walk without touching edgeList, so
        // findSubentity still finds every edge.
        return nextInList(edgeList, edgeLinks, static_cast<MockEdge*>(pCurrent));
    }
    WzIBrFace* nextFace(WzIBrFace*, WzIBrFace* pCurrent) const override
    {
        return nextInList(faceList, faceLinks, static_cast<MockFace*>(pCurrent));
    }
    // There is one shell, and it follows itself like a ring of one element. The cast is needed
    // because a const method has to hand out a pointer that is not const.
    WzIBrShell* nextShell(WzIBrShell*, WzIBrShell*) const override { return const_cast<MockShell*>(&shellItem); }
    WzIBrVertex* nextVertex(WzIBrVertex*, WzIBrVertex* pCurrent) const override
    {
        return nextInList(vertexList, {}, static_cast<MockVertex*>(pCurrent));
    }
    WzIBrBrep* nextBrep(WzIBrBrep*, WzIBrBrep*) const override { return const_cast<MockBrep*>(&brep); }
    WzIBrEntity* findSubentity(std::int32_t type, std::int64_t index) const override
    {
        // Indices count from 1, so 0 and below find nothing. On a box, edge 12 is slot 11, while
        // 13 gives slot 12, which is past the 12 edges, and so null.
        if (index <= 0) return nullptr;
        const std::size_t i = std::size_t(index - 1);
        if (type == 1 && i < faceList.size()) return faceList[i];
        if (type == 2 && i < edgeList.size()) return edgeList[i];
        if (type == 3 && i < vertexList.size()) return vertexList[i];
        return nullptr;
    }
    std::int64_t recordCount() const override
    {
        // For the box this is 4 + 8 vertices + 12 edges + 24 coedges + 6 loops + 6 faces = 60.
        return std::int64_t(4 + vertexList.size() + edgeList.size() + coedgeList.size() + loopList.size() +
                            faceList.size());
    }

    // --- building ---
    int addVertex(const WzGePoint3d& p)
    {
        // Each item is allocated on its own, so the raw pointers in the lists stay valid when the
        // owning vector grows. The size before the push is the new item's index.
        m_vertices.push_back(std::make_unique<MockVertex>(this, int(m_vertices.size()), p));
        m_vertices.back()->listPosition = vertexList.size();
        vertexList.push_back(m_vertices.back().get());
        return int(m_vertices.size()) - 1;
    }
    // A straight edge when no curve is given; -1 leaves a vertex out.
    int addEdge(int v1, int v2, WzGeEntityKind kind = kLineSeg3d, std::shared_ptr<WzGeCurve3d> pCurve = nullptr)
    {
        m_edges.push_back(std::make_unique<MockEdge>(this, int(m_edges.size())));
        MockEdge* e = m_edges.back().get();
        // The vertices must have been added already; an index past the list is not checked.
        e->pStart = v1 >= 0 ? vertexList[std::size_t(v1)] : nullptr;
        e->pEnd = v2 >= 0 ? vertexList[std::size_t(v2)] : nullptr;
        e->kind = kind;
        // Only a straight edge with both vertices gets a curve by itself; any other edge without
        // one keeps a null curve. The segment takes the positions as they are now, so moving a
        // vertex later does not move it.
        if (!pCurve && kind == kLineSeg3d && e->pStart && e->pEnd)
            pCurve = std::make_shared<WzGeLineSeg3d>(e->pStart->position, e->pEnd->position);
        e->pCurve = std::move(pCurve);
        e->listPosition = edgeList.size();
        edgeList.push_back(e);
        return int(m_edges.size()) - 1;
    }
    int addFace()
    {
        m_faces.push_back(std::make_unique<MockFace>(this, int(m_faces.size())));
        m_faces.back()->listPosition = faceList.size();
        faceList.push_back(m_faces.back().get());
        return int(m_faces.size()) - 1;
    }
    // A loop of coedges (edge index, sense) on a face.
    int addLoop(int face, const std::vector<std::pair<int, bool>>& uses)
    {
        m_loops.push_back(std::make_unique<MockLoop>(this));
        MockLoop* l = m_loops.back().get();
        l->faceIndex = face;
        loopList.push_back(l);
        // The position counts within the face's own loops, because that is the list nextLoop
        // walks, and it must be read before the loop is pushed.
        l->listPosition = faceList[std::size_t(face)]->loops.size();
        faceList[std::size_t(face)]->loops.push_back(l);
        for (const auto& [edge, sense] : uses)
        {
            m_coedges.push_back(std::make_unique<MockCoedge>(this));
            MockCoedge* c = m_coedges.back().get();
            // An edge index of -1 makes a coedge without an edge, which linkPartners leaves out of
            // the rings.
            c->pEdge = edge >= 0 ? edgeList[std::size_t(edge)] : nullptr;
            c->sense = sense;
            // The loop is already in loopList, so its index is the size less one.
            c->loopIndex = int(loopList.size()) - 1;
            coedgeList.push_back(c);
            c->listPosition = l->coedges.size();
            l->coedges.push_back(c);
        }
        return int(loopList.size()) - 1;
    }
    // The edge found for a pair of vertices, or a new straight one.
    int edgeBetween(int a, int b, bool& sense)
    {
        // The pair is looked up in both directions so that neighbouring faces share an edge. In
        // the box, the first face creates 0 to 2; a later face that runs 2 to 0 finds the same
        // edge and gets sense false.
        const auto found = m_edgeOfPair.find({a, b});
        if (found != m_edgeOfPair.end()) return sense = true, found->second;
        const auto reversed = m_edgeOfPair.find({b, a});
        if (reversed != m_edgeOfPair.end()) return sense = false, reversed->second;
        sense = true;
        // Only edges made here are remembered. One added directly with addEdge is not found, and a
        // second edge would be made between the same vertices.
        return m_edgeOfPair[{a, b}] = addEdge(a, b);
    }
    // A planar face whose loops are vertex cycles (outer first).
    int addPolygonFace(const std::vector<std::vector<int>>& cycles)
    {
        const int face = addFace();
        for (const std::vector<int>& cycle : cycles)
        {
            std::vector<std::pair<int, bool>> uses;
            for (std::size_t i = 0; i < cycle.size(); ++i)
            {
                bool sense = true;
                // The modulo closes the cycle: {0, 1, 2, 3} gives the edges 0-1, 1-2, 2-3 and 3-0.
                const int e = edgeBetween(cycle[i], cycle[(i + 1) % cycle.size()], sense);
                uses.emplace_back(e, sense);
            }
            addLoop(face, uses);
        }
        return face;
    }
    // Partner rings around each edge in coedge order, and each edge's first coedge.
    void linkPartners()
    {
        // Collects the coedge indices for each edge in the order the coedges were added, which
        // fixes both the first coedge and the ring order.
        std::map<const MockEdge*, std::vector<int>> users;
        for (std::size_t i = 0; i < coedgeList.size(); ++i)
            if (coedgeList[i]->pEdge) users[coedgeList[i]->pEdge].push_back(int(i));
        for (MockEdge* e : edgeList)
        {
            const auto found = users.find(e);
            // Written for unused edges too, so running this again after more loops were added
            // leaves no old first coedge behind.
            e->firstCoedgeIndex = found == users.end() ? -1 : found->second[0];
            if (found == users.end()) continue;
            const std::vector<int>& ring = found->second;
            // With users 5 and 17, 5 points to 17 and 17 back to 5. A single user gives (0 + 1) %
            // 1 = 0 and becomes its own partner, as on the rim of a region.
            for (std::size_t k = 0; k < ring.size(); ++k)
                coedgeList[std::size_t(ring[k])]->partnerIndex = ring[(k + 1) % ring.size()];
        }
    }

    MockBrep brep;
    MockComplex complexItem;
    MockShell shellItem;
    // Open to the tests, which pick items by position and change their fields. Ownership stays
    // with the private vectors below.
    std::vector<MockVertex*> vertexList;
    std::vector<MockEdge*> edgeList;
    std::vector<MockFace*> faceList;
    std::vector<MockLoop*> loopList;
    std::vector<MockCoedge*> coedgeList;
    // Overrides of the next-order (index of the next element; -1 none).
    std::vector<int> edgeLinks, faceLinks;

private:
    std::vector<std::unique_ptr<MockVertex>> m_vertices;
    std::vector<std::unique_ptr<MockEdge>> m_edges;
    std::vector<std::unique_ptr<MockFace>> m_faces;
    std::vector<std::unique_ptr<MockLoop>> m_loops;
    std::vector<std::unique_ptr<MockCoedge>> m_coedges;
    // Keyed by the vertex pair in the direction the edge was first used, which is also the edge's
    // direction from start to end.
    std::map<std::pair<int, int>, int> m_edgeOfPair;
};

template <class TInterface>
WzIBrFile* MockItem<TInterface>::file() const
{
    return m_pBody;
}

inline WzIBrCoedge* MockEdge::firstCoedge() const
{
    // Null until linkPartners has run, since the index starts at -1.
    return firstCoedgeIndex >= 0 ? m_pBody->coedgeList[std::size_t(firstCoedgeIndex)] : nullptr;
}
inline WzIBrLoop* MockCoedge::loop() const
{
    return loopIndex >= 0 ? m_pBody->loopList[std::size_t(loopIndex)] : nullptr;
}
inline WzIBrCoedge* MockCoedge::nextPartner() const
{
    return partnerIndex >= 0 ? m_pBody->coedgeList[std::size_t(partnerIndex)] : nullptr;
}
inline WzIBrFace* MockLoop::face() const
{
    return faceIndex >= 0 ? m_pBody->faceList[std::size_t(faceIndex)] : nullptr;
}
inline WzIBrShell* MockFace::shell() const
{
    return &m_pBody->shellItem;
}
inline WzIBrComplex* MockShell::complex() const
{
    return &m_pBody->complexItem;
}
inline WzIBrFace* MockShell::nextFace(WzIBrFace* pFirst, WzIBrFace* pCurrent) const
{
    // Goes through the body, so faceLinks also affect a walk that starts from the shell.
    return m_pBody->nextFace(pFirst, pCurrent);
}
inline WzIBrShell* MockComplex::nextShell(WzIBrShell*, WzIBrShell*) const
{
    return &m_pBody->shellItem;
}

// --- the shapes of the test drawings ---

// An axis box at the origin with the given sizes: 8 vertices, 12 straight
// edges, 6 faces (the TS1 box).
inline void buildBox(MockBody& body, double dx, double dy, double dz)
{
    // Bits 0, 1 and 2 of i choose x, y and z: i = 5 is binary 101 and gives (dx, 0, dz).
    for (int i = 0; i < 8; ++i) body.addVertex(WzGePoint3d(i & 1 ? dx : 0, i & 2 ? dy : 0, i & 4 ? dz : 0));
    // For positive sizes each cycle runs counterclockwise seen from outside. Neighbours thus cross
    // their common edge in opposite directions, and each of the 12 edges gets one forward and one
    // reversed coedge.
    const std::vector<std::vector<int>> faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) body.addPolygonFace({f});
    body.linkPartners();
}

// One planar face of four edges (the TS1 region).
inline void buildRegion(MockBody& body)
{
    // The four corners are not a rectangle, and tests rely on their values; the end of edge 0, for
    // one, is checked as (3, 0.5, 0).
    body.addVertex(WzGePoint3d(0, 0, 0));
    body.addVertex(WzGePoint3d(3, 0.5, 0));
    body.addVertex(WzGePoint3d(2.5, 2, 0));
    body.addVertex(WzGePoint3d(-0.5, 1.5, 0));
    body.addPolygonFace({{0, 1, 2, 3}});
    body.linkPartners();
}

// A triangular prism with a triangular hole through it (the example solid
// 2E1): 12 vertices, 18 straight edges, 8 faces, 10 loops; the bottom and
// top faces carry the hole as an inner loop.
inline void buildPrismWithHole(MockBody& body, double h)
{
    const double outer[3][2] = {{0, 0}, {6, 0}, {2, 5}};
    const double inner[3][2] = {{2, 1}, {2.5, 3}, {4, 1}};
    // Adds the bottom vertices before the top ones: 0 to 2 outer and 3 to 5 inner below, 6 to 8
    // and 9 to 11 above. The vertex over any bottom vertex is therefore 6 further on, which the
    // faces below depend on.
    for (double z : {0.0, h})
    {
        for (const auto& p : outer) body.addVertex(WzGePoint3d(p[0], p[1], z));
        for (const auto& p : inner) body.addVertex(WzGePoint3d(p[0], p[1], z));
    }
    body.addPolygonFace({{0, 2, 1}, {3, 5, 4}});
    body.addPolygonFace({{6, 7, 8}, {9, 10, 11}});
    for (int i = 0; i < 3; ++i)
    {
        // Each round adds one outer side and one side of the hole. For i = 2, b wraps to 0, giving
        // the cycles {2, 0, 6, 8} and {3, 5, 11, 9}.
        const int a = i, b = (i + 1) % 3;
        body.addPolygonFace({{a, b, b + 6, a + 6}});
        body.addPolygonFace({{3 + b, 3 + a, 9 + a, 9 + b}});
    }
    body.linkPartners();
}

// The extruded cylinder band: one face, a closed circle at each end and the
// seam line used twice by the face's loop.
inline void buildCylinderBand(MockBody& body, double radius, double height)
{
    // One vertex is enough for a closed circle, as both start and end. It sits on the x axis,
    // where the circle's first axis points.
    const int bottom = body.addVertex(WzGePoint3d(radius, 0, 0));
    const int top = body.addVertex(WzGePoint3d(radius, 0, height));
    auto circle = [&](double z) {
        return std::make_shared<WzGeEllipArc3d>(WzGePoint3d(0, 0, z), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0),
                                                radius, radius);
    };
    // Uses addEdge directly because edgeBetween can only make straight edges.
    const int e0 = body.addEdge(bottom, bottom, kEllipArc3d, circle(0));
    const int seam = body.addEdge(bottom, top);
    const int e1 = body.addEdge(top, top, kEllipArc3d, circle(height));
    const int face = body.addFace();
    // Runs round the bottom circle, up the seam, backwards round the top circle and down the seam
    // to where it began. The two uses of the seam become each other's partners, while each
    // circle's coedge is its own.
    body.addLoop(face, {{e0, true}, {seam, true}, {e1, false}, {seam, false}});
    body.linkPartners();
}
} // namespace brep_mock
