// Feeds arbitrary bytes as the control mesh of a subdivision mesh: its
// vertices, face list, edges and creases as the bytes give them (counts and
// indexes unchecked, as a file may hold them), then the check a read ends
// with and, for a mesh that passes it, the smoothed surface at levels 0 to 4.
// A mesh that fails the check must not be smoothed; one that passes gives a
// surface whose faces name its vertices, whose points are finite and whose
// face data follows its faces.
//
// Layout of an input: byte 0 the level (low 3 bits, 5 to 7 taken as 4) and
// the vertex count (high 5 bits), byte 1 the face list's length, byte 2 the
// edge count, byte 3 the crease count; then one byte per vertex coordinate
// (three per vertex), one signed byte per face-list entry, two per edge and
// one per crease (a quarter of the signed value). Missing bytes read as 0.
//
// Seeds (fuzz/corpus/SubDMeshFuzzer): a quad, a cube with a creased edge,
// two faces sharing an edge the same way round, a face count of -3 and an
// index past the vertices.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "database/meshes/WzDbSubDMeshImpl.h"
#include "database/meshes/WzDbSubDSurface.h"
#include "fuzz/FuzzEntityRecord.h"
#include "runtime/errors/WzError.h"

namespace
{
struct Bytes
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::uint8_t next() { return at < size ? data[at++] : 0; }
};

void checkSurface(const WzDbSubDSurface& s)
{
    const std::size_t faces = WzDbSubDSurface::faceCount(s.faceList);
    for (std::size_t i = 0; i < s.faceList.size(); i += 1 + std::size_t(s.faceList[i]))
    {
        if (s.faceList[i] < 1 || std::size_t(s.faceList[i]) > s.faceList.size() - i - 1) std::abort();
        for (std::int32_t k = 1; k <= s.faceList[i]; ++k)
        {
            const std::int32_t v = s.faceList[i + std::size_t(k)];
            if (v < 0 || std::size_t(v) >= s.vertices.size()) std::abort();
        }
    }
    for (const WzGePoint3d& p : s.vertices)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
    if (s.faceData.markers.size() != faces) std::abort();
    if (!s.faceData.colors.empty() && s.faceData.colors.size() != faces) std::abort();
    for (std::size_t k = 0; k < s.edgeData.ids.size(); ++k)
    {
        if (2 * k + 1 >= s.edgeData.vertices.size()) std::abort();
        for (int end = 0; end < 2; ++end)
        {
            const std::int32_t v = s.edgeData.vertices[2 * k + std::size_t(end)];
            if (v < 0 || std::size_t(v) >= s.vertices.size()) std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzentity::initializeEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in{data, size};
    const std::uint8_t head = in.next();
    const int level = std::min(head & 7, 4);
    const std::size_t vertices = head >> 3, faceList = in.next(), edges = in.next(), creases = in.next();
    WzDbSubDMeshImpl mesh;
    mesh.m_subdivisionLevel = std::uint8_t(level);
    for (std::size_t i = 0; i < vertices; ++i)
    {
        const double x = in.next(), y = in.next(), z = in.next();
        mesh.m_vertices.emplace_back(x, y, z);
    }
    for (std::size_t i = 0; i < faceList; ++i) mesh.m_faceList.push_back(std::int8_t(in.next()));
    for (std::size_t i = 0; i < 2 * edges; ++i) mesh.m_edges.push_back(std::int8_t(in.next()));
    for (std::size_t i = 0; i < creases; ++i) mesh.m_edgeCreases.push_back(std::int8_t(in.next()) / 4.0);
    mesh.completeRead(nullptr);
    if (!mesh.isValid() || mesh.m_vertices.empty()) return 0;
    for (int l = 0; l <= level; ++l)
    {
        mesh.m_subdivisionLevel = std::uint8_t(l);
        WzDbSubDSurface surface;
        try
        {
            surface.prepare(mesh, WzCmEntityColor(), WzDbObjectId(), 0);
        }
        catch (const WzError&)
        {
            // A mesh that passed the check is smoothed whole.
            std::abort();
        }
        if (surface.steps != (l == 0 ? 0 : l)) std::abort();
        checkSurface(surface);
    }
    return 0;
}
