#pragma once
// A draw context for the shaded mode and the silhouettes: it keeps every
// shell with its edge, face and vertex data, every polyline with the marker
// and colour in force, the model transforms pushed, the traits' material,
// mapper and draw flags, and answers a view direction and an abort request
// after a number of tests. Mesh checks of the shells against closed forms.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiViewport.h"
#include "gi/WzMaterialMapping.h"
#include "modeler/brep/BrepMockBody.h"

namespace shaded_test
{
class ShadedTraits : public WzGiDummySubEntityTraitsBase<WzGiSubEntityTraits>
{
public:
    void setTrueColor(const WzCmEntityColor& c) override { color = c; }
    WzCmEntityColor trueColor() const override { return color; }
    void setSelectionMarker(std::int64_t m) override { marker = m; }
    void setMaterial(WzDbObjectId id) override { materialId = id; }
    WzDbObjectId material() const override { return materialId; }
    void setMapper(const WzGiMapper* p) override
    {
        hasMapper = p != nullptr;
        if (p) mapperValue = *p;
    }
    const WzGiMapper* mapper() const override { return hasMapper ? &mapperValue : nullptr; }
    void setDrawFlags(std::uint32_t f) override { flags = f; }
    std::uint32_t drawFlags() const override { return flags; }
    void setReferenceObject(WzRxObject* p) override { references.push_back({marker, p}); }

    WzCmEntityColor color{std::uint32_t(WzCmEntityColor::kByLayer) << 24};
    std::int64_t marker = -1;
    WzDbObjectId materialId;
    WzGiMapper mapperValue;
    bool hasMapper = false;
    std::uint32_t flags = 0;
    // Each setReferenceObject call: the marker then current and the object.
    std::vector<std::pair<std::int64_t, WzRxObject*>> references;
};

struct Shell
{
    std::int64_t marker = -1;
    std::uint32_t color = 0;
    std::vector<WzGePoint3d> vertices;            // in world space (model transforms applied)
    std::vector<std::int32_t> faces;              // 3 and three indices per triangle
    std::vector<std::uint8_t> edgeVisibility;     // one per side
    std::vector<WzGeVector3d> faceNormals;        // one per triangle, when given
    std::vector<std::uint8_t> faceVisibility;     // one per triangle, when given
    std::vector<WzGeVector3d> vertexNormals;      // one per vertex, when given
    bool hadFaceData = false, hadVertexData = false;
    // Any face-data array besides visibility and normals (colours, layers,
    // markers, materials, mappers, transparency, fill origins and directions).
    bool otherFaceArrays = false;
    std::uint32_t triangles() const { return std::uint32_t(faces.size() / 4); }
};

struct Line
{
    WzGePoint3d a, b;
    std::int64_t marker;
    std::uint32_t color;
};

class ShadedGeometry : public WzGiDummyViewportGeometry
{
public:
    WzGeMatrix3d getModelToWorldTransform() const override
    {
        WzGeMatrix3d m;
        for (const WzGeMatrix3d& x : stack) m.postMultBy(x);
        return m;
    }
    WzGeMatrix3d getWorldToModelTransform() const override { return getModelToWorldTransform().inverse(); }
    void pushModelTransform(const WzGeMatrix3d& xfm) override
    {
        stack.push_back(xfm);
        ++pushes;
    }
    void popModelTransform() override
    {
        if (!stack.empty()) stack.pop_back();
        ++pops;
    }
    void polyline(std::uint32_t count, const WzGePoint3d* p, const WzGeVector3d*, std::int64_t) override
    {
        if (count == 2 && p)
        {
            const WzGeMatrix3d m = getModelToWorldTransform();
            lines.push_back({WzGePoint3d(p[0]).transformBy(m), WzGePoint3d(p[1]).transformBy(m),
                             pTraits ? pTraits->marker : -1, pTraits ? pTraits->color.color() : 0});
        }
    }
    void shell(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
               const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
               const WzGiVertexData* pVertexData) override
    {
        Shell s;
        s.marker = pTraits ? pTraits->marker : -1;
        s.color = pTraits ? pTraits->color.color() : 0;
        const WzGeMatrix3d m = getModelToWorldTransform();
        for (std::uint32_t i = 0; i < numVertices; ++i) s.vertices.push_back(WzGePoint3d(pVertices[i]).transformBy(m));
        s.faces.assign(pFaceList, pFaceList + faceListSize);
        const std::uint32_t t = s.triangles();
        if (pEdgeData && pEdgeData->visibility()) s.edgeVisibility.assign(pEdgeData->visibility(), pEdgeData->visibility() + 3 * t);
        s.hadFaceData = pFaceData != nullptr;
        s.otherFaceArrays = pFaceData && (pFaceData->colors() || pFaceData->trueColors() || pFaceData->layerIds() ||
                                          pFaceData->selectionMarkers() || pFaceData->materials() ||
                                          pFaceData->mappers() || pFaceData->transparency() ||
                                          pFaceData->fillOrigins() || pFaceData->fillDirections());
        if (pFaceData && pFaceData->normals()) s.faceNormals.assign(pFaceData->normals(), pFaceData->normals() + t);
        if (pFaceData && pFaceData->visibility()) s.faceVisibility.assign(pFaceData->visibility(), pFaceData->visibility() + t);
        s.hadVertexData = pVertexData != nullptr;
        if (pVertexData && pVertexData->normals())
            s.vertexNormals.assign(pVertexData->normals(), pVertexData->normals() + numVertices);
        shells.push_back(std::move(s));
    }

    ShadedTraits* pTraits = nullptr;
    std::vector<WzGeMatrix3d> stack;
    std::vector<Shell> shells;
    std::vector<Line> lines;
    int pushes = 0, pops = 0;
};

class ShadedViewport : public WzGiDummyViewport
{
public:
    WzGeVector3d viewDirection() const override { return direction; }
    WzGeVector3d direction{0, 0, 1};
};

class ShadedDraw : public WzGiDummyCommonDraw<WzGiViewportDraw>
{
public:
    ShadedDraw() { geometry_.pTraits = &traits; }
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiViewportGeometry& geometry() const override { return geometry_; }
    WzGiViewport& viewport() const override { return view; }
    std::uint32_t sequenceNumber() const override { return 0; }
    bool isValidId(std::uint32_t) const override { return false; }
    WzDbObjectId viewportObjectId() const override { return WzDbObjectId(); }
    // Answers true from the (abortAfter + 1)-th test on; -1 never.
    bool regenAbort() const override { return abortAfter >= 0 && abortTests++ >= abortAfter; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    mutable WzStaticRxObject<ShadedGeometry> geometry_;
    mutable WzStaticRxObject<ShadedTraits> traits;
    mutable WzStaticRxObject<ShadedViewport> view;
    int abortAfter = -1;
    mutable int abortTests = 0;
};

// --- mesh checks ---

// The triangles of every shell as world points, in shell order.
struct Triangle
{
    WzGePoint3d p[3];
};
inline std::vector<Triangle> triangles(const std::vector<Shell>& shells)
{
    std::vector<Triangle> out;
    for (const Shell& s : shells)
        for (std::size_t i = 0; i + 3 < s.faces.size(); i += 4)
            out.push_back({{s.vertices[std::size_t(s.faces[i + 1])], s.vertices[std::size_t(s.faces[i + 2])],
                            s.vertices[std::size_t(s.faces[i + 3])]}});
    return out;
}
inline double area(const std::vector<Triangle>& ts)
{
    double a = 0;
    for (const Triangle& t : ts) a += (t.p[1] - t.p[0]).crossProduct(t.p[2] - t.p[0]).length() / 2;
    return a;
}
// Signed volume by the divergence theorem: positive for outward windings.
inline double signedVolume(const std::vector<Triangle>& ts)
{
    double v = 0;
    for (const Triangle& t : ts)
    {
        const WzGeVector3d a(t.p[0].x, t.p[0].y, t.p[0].z), b(t.p[1].x, t.p[1].y, t.p[1].z), c(t.p[2].x, t.p[2].y, t.p[2].z);
        v += a.dotProduct(b.crossProduct(c)) / 6;
    }
    return v;
}
// Sides (by their rounded end points, either direction) not used exactly
// twice by triangles with three distinct corners: none for a closed shell.
inline std::size_t openSides(const std::vector<Triangle>& ts, double grid)
{
    using Key = std::tuple<long long, long long, long long>;
    const auto key = [grid](const WzGePoint3d& p) {
        return Key{std::llround(p.x / grid), std::llround(p.y / grid), std::llround(p.z / grid)};
    };
    std::map<std::pair<Key, Key>, int> uses;
    for (const Triangle& t : ts)
    {
        // A triangle collapsed to a side in space (two corners on a pole)
        // covers nothing.
        if (key(t.p[0]) == key(t.p[1]) || key(t.p[1]) == key(t.p[2]) || key(t.p[2]) == key(t.p[0])) continue;
        for (int k = 0; k < 3; ++k)
        {
            Key a = key(t.p[k]), b = key(t.p[(k + 1) % 3]);
            if (b < a) std::swap(a, b);
            ++uses[{a, b}];
        }
    }
    std::size_t open = 0;
    for (const auto& [side, n] : uses)
        if (n != 2) ++open;
    return open;
}

// The face's loops run the other way round.
inline void reverseLoops(brep_mock::MockFace& face)
{
    for (brep_mock::MockLoop* loop : face.loops)
    {
        std::reverse(loop->coedges.begin(), loop->coedges.end());
        for (std::size_t i = 0; i < loop->coedges.size(); ++i)
        {
            loop->coedges[i]->sense = !loop->coedges[i]->sense;
            loop->coedges[i]->listPosition = i;
        }
    }
}

// Every face of a mock polygon body gets the plane through its first loop,
// its normal by the loop's winding (Newell), so that loops run
// counter-clockwise seen from outside.
inline void givePlanes(brep_mock::MockBody& body)
{
    for (brep_mock::MockFace* f : body.faceList)
    {
        const brep_mock::MockLoop* loop = f->loops.at(0);
        std::vector<WzGePoint3d> pts;
        for (const brep_mock::MockCoedge* c : loop->coedges)
            pts.push_back(c->sense ? c->pEdge->pStart->position : c->pEdge->pEnd->position);
        WzGeVector3d n(0, 0, 0);
        for (std::size_t i = 0; i < pts.size(); ++i)
        {
            const WzGePoint3d& a = pts[i];
            const WzGePoint3d& b = pts[(i + 1) % pts.size()];
            n += WzGeVector3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
        }
        // Divided by hand: a face of 1e-300 by 1 has a normal the default
        // tolerance calls zero.
        n /= n.length();
        const WzGePoint3d origin = pts[0];
        f->makeSurface = [origin, n] { return new WzGePlane(origin, n); };
        f->kindValue = kPlane;
    }
}
} // namespace shaded_test
