// Drives shellProc and meshProc of the geometry simplifier with vertices, a
// face list and optional edge and face data decoded from bytes, as polyface
// meshes, proxy graphics and DWF shells would reach it, in render modes 0, 2
// (silhouette edges deferred) and 4 (mesh normals built).
// Layout of an input:
//   byte 0  bits 0-1: render mode (0, 2, 4, 3); bit 2: edge data; bit 3: face
//           data; bit 4: selection geometry (defers silhouettes); bit 5: raw
//           doubles instead of small grid values; bit 6: fill type 1
//   byte 1  vertex count (low 6 bits); then x, y, z per vertex
//   byte    face-list size (low 6 bits); then one signed byte per entry, 0x7F
//           taking the next four bytes as a raw 32-bit entry
//   bytes   edge visibilities (0, 1, 2), face visibilities, mesh rows and
//           columns as signed bytes
// Checks: every face and quad handed on names vertices below the current
// count, every polyline point is finite when the input points are; errors
// reported as WzError are allowed (a refused face list), anything else aborts.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gi/WzGiContext.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "gi/gsinterface/WzGsView.h"
#include "runtime/errors/WzError.h"

namespace
{
[[noreturn]] void fail() { std::abort(); }

constexpr std::size_t kMaxVertices = 64;

struct Input
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool raw = false;
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    std::int32_t word()
    {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w |= std::uint32_t(byte()) << (8 * i);
        return std::int32_t(w);
    }
    double value()
    {
        if (!raw) return double(std::int8_t(byte())) / 4;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= std::uint64_t(byte()) << (8 * i);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
};

class ShellFuzzView : public WzGsView
{
public:
    RenderMode renderMode() const override { return mode; }
    void addReference() override {}
    void releaseReference() override {}
    RenderMode mode = k2DOptimized;
};

class ShellFuzzGiContext : public DummyContext
{
public:
    std::uint32_t silhouetteFlags() const override { return 1; }
};

class ShellFuzzTraits : public WzGiDummySubEntityTraits
{
public:
    void setFillType(std::int32_t f) override { fill = f; }
    void setDrawFlags(std::uint32_t f) override { flags = f; }
    std::int32_t fillType() const override { return fill; }
    std::uint32_t drawFlags() const override { return flags; }
    bool selectionGeom() const override { return selection; }
    std::int32_t fill = 2;
    std::uint32_t flags = 0;
    bool selection = false;
};

class ShellFuzzContext : public WzGiConveyorContext
{
public:
    ShellFuzzContext() { giContextObject.addReference(); }
    WzGiContext& giContext() const override { return giContextObject; }
    WzGiSubEntityTraits& subEntityTraits() const override { return traitsObject; }
    const WzGiSubEntityTraitsData& effectiveTraits() const override
    {
        effective.setFillType(traitsObject.fill);
        effective.setDrawFlags(traitsObject.flags);
        return effective;
    }
    void setEffectiveTraits(const WzGiSubEntityTraitsData&, const WzGeVector3d*) override {}
    bool effectivelyVisible() const override { return true; }
    const WzGiDrawableDesc* currentDrawableDesc() const override { return nullptr; }
    const WzGiDrawable* currentDrawable() const override { return nullptr; }
    const WzGiViewport* giViewport() const override { return nullptr; }
    const WzGsView* gsView() const override { return &view; }
    bool regenAbort() const override { return false; }
    const WzGiPathNode* currentGiPath() const override { return nullptr; }
    const WzGiDeviation& eyeDeviation() const override { return *this->deviation; }
    const WzGeMatrix3d& modelToWorldForNode() const override { return identity; }
    const WzGeMatrix3d& worldToModelForNode() const override { return identity; }

    mutable WzStaticRxObject<ShellFuzzGiContext> giContextObject;
    mutable WzStaticRxObject<ShellFuzzTraits> traitsObject;
    mutable WzGiSubEntityTraitsData effective;
    ShellFuzzView view;
    const WzGiDeviation* deviation = nullptr;
    WzGeMatrix3d identity;
};

bool finite(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

class CountingSimplifier : public WzGiGeometrySimplifier
{
public:
    void polylineOut(std::uint32_t n, const WzGePoint3d* p) override
    {
        ++polylines;
        if (!checkFinite) return;
        for (std::uint32_t i = 0; i < n; ++i)
            if (!finite(p[i])) fail();
    }
    void shellFaceOut(std::int32_t entries, const std::int32_t* pFace, const WzGeVector3d*) override
    {
        ++faces;
        for (std::int32_t k = 0; k < entries;)
        {
            const std::int32_t n = pFace[k] < 0 ? -pFace[k] : pFace[k];
            if (n == 0 || n > entries - k - 1) fail();
            for (std::int32_t i = 1; i <= n; ++i)
                if (pFace[k + i] < 0 || std::uint32_t(pFace[k + i]) >= vertexCount()) fail();
            k += n + 1;
        }
    }
    void meshQuadOut(const std::int32_t quad[4], const WzGeVector3d*) override
    {
        ++faces;
        for (int k = 0; k < 4; ++k)
            if (quad[k] < 0 || std::uint32_t(quad[k]) >= vertexCount()) fail();
        if (const WzGiVertexData* pData = vertexAttributes())
            if (const WzGeVector3d* pNormals = pData->normals())
                for (int k = 0; k < 4; ++k)
                {
                    const WzGeVector3d& n = pNormals[quad[k]];
                    if (checkFinite && !(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z))) fail();
                }
    }
    bool checkFinite = true;
    int polylines = 0;
    int faces = 0;
};

template <class F>
void guarded(F&& f)
{
    try
    {
        f();
    }
    catch (const WzError&)
    {
        // A refused face list or mesh size.
    }
}

class EyeDeviation : public WzGiDeviation
{
public:
    double deviation(std::int32_t, const WzGePoint3d&) const override { return 0.5; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in{data, size};
    const std::uint8_t head = in.byte();
    in.raw = (head & 0x20) != 0;
    static const WzGsView::RenderMode modes[4] = {WzGsView::k2DOptimized, WzGsView::kHiddenLine,
                                                  WzGsView::kGouraudShaded, WzGsView::kFlatShaded};
    EyeDeviation eye;
    ShellFuzzContext context;
    context.deviation = &eye;
    context.view.mode = modes[head & 3];
    context.traitsObject.selection = (head & 0x10) != 0;
    context.traitsObject.fill = (head & 0x40) ? 1 : 2;
    CountingSimplifier simplifier;
    simplifier.setDrawContext(&context);

    WzGePoint3d vertices[kMaxVertices];
    const std::uint32_t vertexCount = in.byte() & 0x3F;
    bool allFinite = true;
    for (std::uint32_t i = 0; i < vertexCount; ++i)
    {
        vertices[i] = WzGePoint3d(in.value(), in.value(), in.value());
        allFinite = allFinite && finite(vertices[i]);
    }
    simplifier.checkFinite = allFinite;
    std::vector<std::int32_t> faceList;
    const std::uint32_t listSize = in.byte() & 0x3F;
    for (std::uint32_t i = 0; i < listSize; ++i)
    {
        const std::uint8_t b = in.byte();
        faceList.push_back(b == 0x7F ? in.word() : std::int32_t(std::int8_t(b)));
    }
    // Arrays long enough for every edge and face a list or mesh of this size can have.
    std::uint8_t edgeVisibility[128], faceVisibility[128];
    std::int64_t markers[128];
    WzGeVector3d faceNormals[128];
    for (int i = 0; i < 128; ++i)
    {
        edgeVisibility[i] = std::uint8_t(in.byte() % 3);
        faceVisibility[i] = std::uint8_t(in.byte() & 1);
        markers[i] = i;
        faceNormals[i] = WzGeVector3d(0, 0, (i & 1) ? 1 : -1);
    }
    WzGiEdgeData edges;
    edges.setVisibility(edgeVisibility);
    edges.setSelectionMarkers(markers);
    WzGiFaceData faceData;
    faceData.setVisibility(faceVisibility);
    if (head & 0x80) faceData.setNormals(faceNormals);
    const WzGiEdgeData* pEdges = (head & 0x4) ? &edges : nullptr;
    const WzGiFaceData* pFaces = (head & 0x8) ? &faceData : nullptr;

    guarded([&] {
        simplifier.shellProc(vertexCount, vertices, std::int32_t(faceList.size()), faceList.data(), pEdges, pFaces,
                             nullptr);
    });
    const std::int32_t rows = std::int8_t(in.byte()) % 9, columns = std::int8_t(in.byte()) % 9;
    // A mesh reads rows x columns vertices: the unused ones are the origin.
    simplifier.checkFinite = allFinite;
    guarded([&] {
        simplifier.meshProc(std::uint32_t(rows), std::uint32_t(columns), vertices, pEdges, pFaces, nullptr);
    });
    if (simplifier.vertexCount() != 0) fail();
    return 0;
}
