// The subdivision mesh's drawing: its control mesh or its smoothed surface
// as one shell with face and vertex data, or the wireframe of its edges
// with the selection markers of edges and vertices.

#include <unordered_map>

#include "database/meshes/WzDbSubDMeshImpl.h"
#include "database/meshes/WzDbSubDSurface.h"
#include "database/registry/WzDbDatabase.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"

namespace
{
// Draws the mesh by regeneration type, either as one shell or as separate edge lines. The record's
// subWorldDraw rejects empty or inconsistent data, then hands over to drawShell or drawWireframe.
// Both get smoothed geometry through prepareSurface, but the wireframe takes the control edges
// directly at level 0 or when vertex colours are stored. Edge markers are 8 * index + 2 on either
// path, so picking and colour overrides work alike. Warnings go out through warnOnce, with the
// draw context's database standing in when the record has none.
WzDbDatabase* subdDrawDatabase(WzDbDatabase* pOwn, WzGiWorldDraw* pWd)
{
    if (pOwn) return pOwn;
    return pWd->context() ? pWd->context()->database() : nullptr;
}

// The first colour override of every marker, as a true colour.
std::unordered_map<std::int64_t, WzCmEntityColor> subdEdgeColors(const std::vector<WzDbSubDMeshOverride>& overrides)
{
    std::unordered_map<std::int64_t, WzCmEntityColor> colors;
    for (const WzDbSubDMeshOverride& o : overrides)
    {
        // Keeps edge markers only: 10 % 8 is 2, so marker 10 (edge 1) passes, while 9 is a face.
        // An override without a colour adds nothing, so a later one for the same edge can still
        // supply it.
        if (o.marker % 8 != 2 || colors.count(o.marker)) continue;
        for (const WzDbSubDMeshOverrideValue& v : o.values)
            if (v.type() == WzDbSubDMeshOverrideValue::kColor)
            {
                const WzCmColor c = v.color();
                // Packs the colour method into the top byte, then red, green and blue: 255, 128, 0
                // fills the lower three bytes with FF8000.
                colors.emplace(o.marker, WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) |
                                                         (std::uint32_t(c.red()) << 16) |
                                                         (std::uint32_t(c.green()) << 8) | c.blue()));
                break;
            }
    }
    return colors;
}
} // namespace

bool WzDbSubDMeshImpl::subWorldDraw(WzGiWorldDraw* pWd) const
{
    if (!pWd || m_vertices.empty()) return false;
    // Must come before any drawing, since drawWireframe indexes m_vertices with the stored edge
    // ends without checking them.
    if (!isValid())
    {
        warnOnce(m_reportedInvalid, subdDrawDatabase(m_pDatabase, pWd),
                 WzString(u"Subdivision mesh: faces, edges or creases that do not match its vertices; not drawn"));
        return false;
    }
    switch (int(pWd->regenType()))
    {
    case 2:
    case 6:
    case 7: drawWireframe(pWd); break;
    case 3:
    case 4:
    case 5: drawShell(pWd); break;
    default: break;
    }
    return false;
}

// Reads the colour, material and transparency current on the traits, so call it before anything
// changes them; drawWireframe does so ahead of its first drawEdge.
void WzDbSubDMeshImpl::prepareSurface(WzGiWorldDraw* pWd, WzDbSubDSurface& surface) const
{
    const WzGiSubEntityTraits& traits = pWd->subEntityTraits();
    surface.prepare(*this, traits.trueColor(), traits.material(), traits.transparency());
    if (surface.capped)
        warnOnce(m_reportedCapped, subdDrawDatabase(m_pDatabase, pWd),
                 WzString(u"Subdivision mesh: smoothing levels beyond 4000000 faces are not drawn"));
}

void WzDbSubDMeshImpl::drawShell(WzGiWorldDraw* pWd) const
{
    WzDbSubDSurface surface;
    prepareSurface(pWd, surface);
    if (surface.vertices.empty() || surface.faceList.empty()) return;
    const std::size_t count = surface.vertices.size();
    WzGiVertexData vertexData;
    bool perVertex = false;
    // Stored per-vertex data is used only if it covers every vertex drawn. With 8 normals and a
    // smoothed surface of 26 vertices the normals are left out, as they could not be matched one
    // to one; the same test guards colours and texture coordinates.
    if (m_normals.size() >= count)
    {
        vertexData.setNormals(m_normals.data());
        perVertex = true;
    }
    if (m_vertexColors.size() >= count)
    {
        vertexData.setTrueColors(m_vertexColors.data());
        perVertex = true;
    }
    if (m_textureCoordinates.size() >= count)
    {
        vertexData.setMappingCoords(m_textureCoordinates.data());
        perVertex = true;
    }
    const WzDbSubDSurface::FaceData& data = surface.faceData;
    WzGiFaceData faceData;
    faceData.setSelectionMarkers(data.markers.data());
    if (!data.colors.empty()) faceData.setTrueColors(data.colors.data());
    if (!data.materials.empty()) faceData.setMaterials(data.materials.data());
    if (!data.transparencies.empty()) faceData.setTransparency(data.transparencies.data());
    // The shell is given pointers into the local surface and the record's arrays, so both must
    // stay unchanged until this call returns.
    pWd->geometry().shell(std::uint32_t(count), surface.vertices.data(), std::uint32_t(surface.faceList.size()),
                          surface.faceList.data(), nullptr, &faceData, perVertex ? &vertexData : nullptr);
}

void WzDbSubDMeshImpl::drawWireframe(WzGiWorldDraw* pWd) const
{
    WzGiSubEntityTraits& traits = pWd->subEntityTraits();
    WzGiGeometry& geometry = pWd->geometry();
    const WzCmEntityColor color = traits.trueColor();
    const std::unordered_map<std::int64_t, WzCmEntityColor> edgeColors = subdEdgeColors(m_overrides);
    // Sets the colour for every edge, so an override on one edge does not carry over to the next.
    const auto drawEdge = [&](std::int64_t marker, const WzGePoint3d& a, const WzGePoint3d& b) {
        const auto found = edgeColors.find(marker);
        traits.setSelectionMarker(marker);
        traits.setTrueColor(found != edgeColors.end() ? found->second : color);
        const WzGePoint3d ends[2] = {a, b};
        geometry.polyline(2, ends, nullptr, -1);
    };
    if (m_subdivisionLevel == 0 || !m_vertexColors.empty())
    {
        // m_edges is a flat list of vertex index pairs: k = 6 is edge 3, marker 8 * 3 + 2 = 26.
        // The k + 1 test skips an unpaired last entry.
        for (std::size_t k = 0; k + 1 < m_edges.size(); k += 2)
            drawEdge(std::int64_t(8 * (k / 2) + 2), m_vertices[std::size_t(m_edges[k])],
                     m_vertices[std::size_t(m_edges[k + 1])]);
        traits.setTrueColor(color);
        const int regen = int(pWd->regenType());
        // Of the types subWorldDraw sends here, only 2 goes on to the vertices.
        if (regen == 5 || regen == 6 || regen == 7) return;
        // The vertices only for picking them.
        traits.setSelectionGeom(true);
        for (std::size_t i = 0; i < m_vertices.size(); ++i)
        {
            // A line of zero length stands for the vertex; vertex 4 gets marker 8 * 4 + 3 = 35.
            const WzGePoint3d point[2] = {m_vertices[i], m_vertices[i]};
            geometry.polyline(2, point, nullptr, std::int64_t(8 * i + 3));
        }
        traits.setSelectionGeom(false);
        return;
    }
    WzDbSubDSurface surface;
    prepareSurface(pWd, surface);
    const WzDbSubDSurface::EdgeData& edges = surface.edgeData;
    for (std::size_t k = 0; k < edges.ids.size() && 2 * k + 1 < edges.vertices.size(); ++k)
    {
        // Ids are edge index + 1, and 0 marks a segment that belongs to no control edge. Id 4
        // gives 8 * 3 + 2 = 26, the marker of control edge 3, so segments sharing an id are picked
        // and coloured as one edge.
        if (edges.ids[k] == 0) continue;
        drawEdge(std::int64_t(8 * (std::int64_t(edges.ids[k]) - 1) + 2),
                 surface.vertices[std::size_t(edges.vertices[2 * k])],
                 surface.vertices[std::size_t(edges.vertices[2 * k + 1])]);
    }
    // Puts back the colour found on entry, which drawEdge may have replaced.
    traits.setTrueColor(color);
}
