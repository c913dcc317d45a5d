#pragma once
// A simplifier that keeps what shells and meshes hand to the face and edge
// outputs: faces and quads as they arrive (no triangles) and every polyline,
// each with the traits of that moment.

#include <cstdint>
#include <vector>

#include "SimplifierFixture.h"

namespace shells_test
{
using namespace simplifier_test;

// What reached a face or edge output, with the traits of that moment.
struct ShellOut
{
    enum Kind
    {
        kFace,
        kQuad,
        kEdge,
    };
    ShellOut(Kind k, std::vector<std::int32_t> i, std::vector<WzGePoint3d> p)
        : kind(k), indices(std::move(i)), points(std::move(p))
    {
    }
    Kind kind;
    std::vector<std::int32_t> indices;
    std::vector<WzGePoint3d> points;
    std::uint32_t color = 0;
    std::int64_t marker = -1;
    std::int32_t lineWeight = 0;
    bool hasNormal = false;
    WzGeVector3d normal;
    const WzGiVertexData* pVertexData = nullptr;
};

// Keeps faces and quads as they arrive (no triangles), and every polyline.
class ShellRecorder : public RecordingSimplifier
{
public:
    void shellFaceOut(std::int32_t entries, const std::int32_t* pFace, const WzGeVector3d* pNormal) override
    {
        ShellOut o{ShellOut::kFace, std::vector<std::int32_t>(pFace, pFace + entries), {}};
        o.hasNormal = pNormal != nullptr;
        if (pNormal) o.normal = *pNormal;
        stampOut(o);
    }
    void meshQuadOut(const std::int32_t quad[4], const WzGeVector3d* pNormal) override
    {
        ShellOut o{ShellOut::kQuad, std::vector<std::int32_t>(quad, quad + 4), {}};
        o.hasNormal = pNormal != nullptr;
        o.pVertexData = vertexAttributes();
        if (o.pVertexData && o.pVertexData->normals())
        {
            normalsSeen.assign(o.pVertexData->normals(), o.pVertexData->normals() + vertexCount());
            orientationSeen = o.pVertexData->orientationFlag();
        }
        stampOut(o);
    }
    void polylineOut(std::uint32_t n, const WzGePoint3d* p) override
    {
        ShellOut o{ShellOut::kEdge, {}, std::vector<WzGePoint3d>(p, p + n)};
        stampOut(o);
    }
    void stampOut(ShellOut& o)
    {
        if (pContext)
        {
            o.color = pContext->traitsObject.trueColorValue.color();
            o.marker = pContext->traitsObject.marker;
            o.lineWeight = pContext->traitsObject.weight;
        }
        out.push_back(o);
    }
    std::size_t count(ShellOut::Kind kind) const
    {
        std::size_t n = 0;
        for (const ShellOut& o : out)
            n += o.kind == kind;
        return n;
    }
    std::vector<ShellOut> of(ShellOut::Kind kind) const
    {
        std::vector<ShellOut> r;
        for (const ShellOut& o : out)
            if (o.kind == kind) r.push_back(o);
        return r;
    }
    // The conveyor calls with their defaults.
    void shell(std::uint32_t nv, const WzGePoint3d* pv, std::int32_t size, const std::int32_t* pList,
               const WzGiEdgeData* pEdges = nullptr, const WzGiFaceData* pFaces = nullptr)
    {
        shellProc(nv, pv, size, pList, pEdges, pFaces, nullptr);
    }
    void mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pv, const WzGiEdgeData* pEdges = nullptr,
              const WzGiFaceData* pFaces = nullptr)
    {
        meshProc(rows, columns, pv, pEdges, pFaces, nullptr);
    }
    std::vector<ShellOut> out;
    std::vector<WzGeVector3d> normalsSeen;
    std::int32_t orientationSeen = 0;
};
}  // namespace shells_test
