/*
 * Writes a subdivision mesh's record to DWG and DXF filers, makes and reads its override values,
 * and finds its extents. An override value is a type with its matching payload: the factory
 * functions set the two together, and the getters throw when the type does not fit. Both writers
 * put a count before each list and go through the members in one fixed order, which is the format
 * itself, so a reader has to follow any change made here. Texture coordinates, normals and vertex
 * colours reach only DWG filers that do not write a file.
 */
#include "database/entities/WzDbSubDMeshImpl.h"

#include "database/filing/WzDbFiler.h"
#include "geometry/base/WzGeExtents3d.h"
#include "runtime/errors/WzError.h"

namespace
{
// The version the mesh files.
constexpr std::int16_t kSubDMeshVersion = 2;

// The records hold counts as 32-bit integers; the step through unsigned keeps the low 32 bits.
std::int32_t count32(std::size_t n) { return std::int32_t(std::uint32_t(n)); }
} // namespace

// --- override values -----------------------------------------------------------------

WzDbSubDMeshOverrideValue WzDbSubDMeshOverrideValue::ofColor(const WzCmColor& color)
{
    WzDbSubDMeshOverrideValue v;
    v.m_type = kColor;
    v.m_color = color;
    return v;
}

WzDbSubDMeshOverrideValue WzDbSubDMeshOverrideValue::ofMaterial(const WzDbObjectId& materialId)
{
    WzDbSubDMeshOverrideValue v;
    v.m_type = kMaterial;
    v.m_materialId = materialId;
    return v;
}

WzDbSubDMeshOverrideValue WzDbSubDMeshOverrideValue::ofInt32(std::int32_t value)
{
    WzDbSubDMeshOverrideValue v;
    v.m_type = kTransparency;
    v.m_int32 = value;
    return v;
}

WzDbSubDMeshOverrideValue WzDbSubDMeshOverrideValue::ofType(std::int32_t type)
{
    // No payload is set. That suits types outside the three with a payload, for which the writers
    // put out the type alone.
    WzDbSubDMeshOverrideValue v;
    v.m_type = type;
    return v;
}

WzCmColor WzDbSubDMeshOverrideValue::color() const
{
    if (m_type != kColor) throw WzError(eInvalidInput);
    return m_color;
}

std::int32_t WzDbSubDMeshOverrideValue::int32Value() const
{
    if (m_type != kTransparency) throw WzError(eInvalidInput);
    return m_int32;
}

WzDbObjectId WzDbSubDMeshOverrideValue::materialId() const
{
    if (m_type != kMaterial) throw WzError(eInvalidInput);
    return m_materialId;
}

// --- filing ----------------------------------------------------------------------------

void WzDbSubDMeshImpl::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    pFiler->writeInt16(kSubDMeshVersion);
    pFiler->writeBool(m_blendCrease != 0);
    pFiler->writeInt32(m_subdivisionLevel);
    pFiler->writeInt32(count32(m_vertices.size()));
    for (const WzGePoint3d& p : m_vertices) pFiler->writePoint3d(p);
    pFiler->writeInt32(count32(m_faceList.size()));
    for (std::int32_t v : m_faceList) pFiler->writeInt32(v);
    // Edges lie flat as pairs of vertex indexes, so 6 stored numbers are filed as 3 edges. The
    // face list above is counted in numbers, not in faces.
    pFiler->writeInt32(count32(m_edges.size() / 2));
    for (std::int32_t v : m_edges) pFiler->writeInt32(v);
    pFiler->writeInt32(count32(m_edgeCreases.size()));
    for (double c : m_edgeCreases) pFiler->writeDouble(c);
    pFiler->writeInt32(count32(m_overrides.size()));
    for (const WzDbSubDMeshOverride& o : m_overrides)
    {
        // Only the low 32 bits of the marker are filed; a marker of -1 is still -1 afterwards.
        pFiler->writeInt32(std::int32_t(std::uint32_t(std::uint64_t(o.marker))));
        pFiler->writeInt32(count32(o.values.size()));
        for (const WzDbSubDMeshOverrideValue& v : o.values)
        {
            pFiler->writeInt32(v.type());
            switch (v.type())
            {
            case WzDbSubDMeshOverrideValue::kColor: v.color().writeDwg(pFiler); break;
            case WzDbSubDMeshOverrideValue::kMaterial: pFiler->writeHardPointerId(v.materialId()); break;
            case WzDbSubDMeshOverrideValue::kTransparency: pFiler->writeInt32(v.int32Value()); break;
            default: break;
            }
        }
    }
    // A file record ends here. Other filers also get the three lists below, and their reader must
    // make the same test or lose its place in the stream.
    if (pFiler->kind() == WzDbFiler::FileFiler) return;
    pFiler->writeInt32(count32(m_textureCoordinates.size()));
    for (const WzGePoint3d& p : m_textureCoordinates) pFiler->writePoint3d(p);
    pFiler->writeInt32(count32(m_normals.size()));
    for (const WzGeVector3d& n : m_normals) pFiler->writeVector3d(n);
    pFiler->writeInt32(count32(m_vertexColors.size()));
    for (const WzCmEntityColor& c : m_vertexColors) pFiler->writeInt32(std::int32_t(c.color()));
}

void WzDbSubDMeshImpl::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    pFiler->writeInt16(71, kSubDMeshVersion);
    pFiler->writeInt16(72, m_blendCrease != 0 ? 1 : 0);
    pFiler->writeInt32(91, m_subdivisionLevel);
    pFiler->writeInt32(92, count32(m_vertices.size()));
    for (const WzGePoint3d& p : m_vertices) pFiler->writePoint3d(10, p);
    pFiler->writeInt32(93, count32(m_faceList.size()));
    for (std::int32_t v : m_faceList) pFiler->writeInt32(90, v);
    pFiler->writeInt32(94, count32(m_edges.size() / 2));
    for (std::int32_t v : m_edges) pFiler->writeInt32(90, v);
    pFiler->writeInt32(95, count32(m_edgeCreases.size()));
    for (double c : m_edgeCreases) pFiler->writeDouble(140, c);
    // Groups 90, 91 and 92 return here with another meaning: 91 was the subdivision level and now
    // carries a marker, 92 was the vertex count and now counts values. Only their order tells them
    // apart.
    pFiler->writeInt32(90, count32(m_overrides.size()));
    for (const WzDbSubDMeshOverride& o : m_overrides)
    {
        pFiler->writeInt32(91, std::int32_t(std::uint32_t(std::uint64_t(o.marker))));
        pFiler->writeInt32(92, count32(o.values.size()));
        for (const WzDbSubDMeshOverrideValue& v : o.values)
        {
            pFiler->writeInt32(90, v.type());
            switch (v.type())
            {
            case WzDbSubDMeshOverrideValue::kColor: v.color().writeDxf(pFiler, 1); break;
            case WzDbSubDMeshOverrideValue::kMaterial: pFiler->writeObjectId(330, v.materialId()); break;
            case WzDbSubDMeshOverrideValue::kTransparency: pFiler->writeInt32(90, v.int32Value()); break;
            default: break;
            }
        }
    }
}

WzResult WzDbSubDMeshImpl::geomExtents(WzGeExtents3d& extents) const
{
    if (m_vertices.empty()) return eInvalidContextOfExecution;
    // The box starts inside out, so the first vertex sets both corners. Without vertices the
    // function has already returned, leaving the caller's extents as they were. The stored
    // vertices alone count, whatever the subdivision level.
    extents.set(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
    for (const WzGePoint3d& p : m_vertices) extents.addPoint(p);
    return eOk;
}
