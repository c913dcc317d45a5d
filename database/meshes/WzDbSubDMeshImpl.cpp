#include "database/meshes/WzDbSubDMeshImpl.h"

#include <algorithm>
#include <cmath>

#include "database/filing/WzDbFiler.h"
#include "geometry/base/WzGeExtents3d.h"
#include "runtime/errors/WzError.h"

namespace
{
// The version the mesh files.
constexpr std::int16_t kSubDMeshVersion = 2;

std::int32_t count32(std::size_t n) { return std::int32_t(std::uint32_t(n)); }

// A count of the record, checked against the bits left: each item takes at
// least bitsPerItem bits.
std::uint32_t subdCount(WzDbDwgFiler* pFiler, std::uint64_t bitsPerItem)
{
    const std::int32_t n = pFiler->readInt32();
    if (n < 0 || std::uint64_t(n) > pFiler->bitsLeft() / bitsPerItem) throw WzError(eObjectImproperlyRead);
    return std::uint32_t(n);
}

bool subdFinite(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Whether the next group has that code (consumed when it has).
bool subdNextIs(WzDbDxfFiler* pFiler, int code)
{
    if (pFiler->atEndOfSubclass()) return false;
    if (pFiler->nextGroupCode() == code) return true;
    pFiler->pushBackGroup();
    return false;
}

// The subdivision level as filed in 32 bits: its low byte.
std::uint8_t subdLevel(std::int32_t value) { return std::uint8_t(std::uint32_t(value) & 0xFFu); }

// A count group's value; a negative one counts nothing.
std::int64_t subdDxfCount(WzDbDxfFiler* pFiler) { return std::max<std::int64_t>(0, pFiler->readInt32()); }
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
    pFiler->writeInt32(count32(m_edges.size() / 2));
    for (std::int32_t v : m_edges) pFiler->writeInt32(v);
    pFiler->writeInt32(count32(m_edgeCreases.size()));
    for (double c : m_edgeCreases) pFiler->writeDouble(c);
    pFiler->writeInt32(count32(m_overrides.size()));
    for (const WzDbSubDMeshOverride& o : m_overrides)
    {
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

void WzDbSubDMeshImpl::readDwgFields(WzDbDwgFiler* pFiler)
{
    // Bit doubles and bit longs take at least 2 bits each.
    (void)pFiler->readInt16();  // the version
    m_blendCrease = pFiler->readBool() ? 1 : 0;
    m_subdivisionLevel = subdLevel(pFiler->readInt32());
    m_vertices.clear();
    for (std::uint32_t i = 0, n = subdCount(pFiler, 6); i < n; ++i)
    {
        const WzGePoint3d p = pFiler->readPoint3d();
        if (!subdFinite(p)) throw WzError(eObjectImproperlyRead);
        m_vertices.push_back(p);
    }
    m_faceList.clear();
    for (std::uint32_t i = 0, n = subdCount(pFiler, 2); i < n; ++i) m_faceList.push_back(pFiler->readInt32());
    m_edges.clear();
    for (std::uint32_t i = 0, n = subdCount(pFiler, 4); i < n; ++i)
    {
        m_edges.push_back(pFiler->readInt32());
        m_edges.push_back(pFiler->readInt32());
    }
    m_edgeCreases.clear();
    for (std::uint32_t i = 0, n = subdCount(pFiler, 2); i < n; ++i) m_edgeCreases.push_back(pFiler->readDouble());
    m_overrides.clear();
    for (std::uint32_t i = 0, n = subdCount(pFiler, 4); i < n; ++i)
    {
        WzDbSubDMeshOverride o;
        o.marker = pFiler->readInt32();
        for (std::uint32_t k = 0, values = subdCount(pFiler, 2); k < values; ++k)
        {
            const std::int32_t type = pFiler->readInt32();
            switch (type)
            {
            case WzDbSubDMeshOverrideValue::kColor:
            {
                WzCmColor color;
                color.readDwg(pFiler);
                o.values.push_back(WzDbSubDMeshOverrideValue::ofColor(color));
                break;
            }
            case WzDbSubDMeshOverrideValue::kMaterial:
                o.values.push_back(WzDbSubDMeshOverrideValue::ofMaterial(pFiler->readHardPointerId()));
                break;
            case WzDbSubDMeshOverrideValue::kTransparency:
                o.values.push_back(WzDbSubDMeshOverrideValue::ofInt32(pFiler->readInt32()));
                break;
            case WzDbSubDMeshOverrideValue::kMaterialMapper:
                o.values.push_back(WzDbSubDMeshOverrideValue::ofType(type));
                break;
            default: break;  // a property of no known type is not kept
            }
        }
        m_overrides.push_back(std::move(o));
    }
    m_textureCoordinates.clear();
    m_normals.clear();
    m_vertexColors.clear();
    if (pFiler->kind() == WzDbFiler::FileFiler) return;
    for (std::uint32_t i = 0, n = subdCount(pFiler, 6); i < n; ++i)
        m_textureCoordinates.push_back(pFiler->readPoint3d());
    for (std::uint32_t i = 0, n = subdCount(pFiler, 6); i < n; ++i) m_normals.push_back(pFiler->readVector3d());
    for (std::uint32_t i = 0, n = subdCount(pFiler, 2); i < n; ++i)
        m_vertexColors.push_back(WzCmEntityColor(std::uint32_t(pFiler->readInt32())));
}

void WzDbSubDMeshImpl::readDxfFields(WzDbDxfFiler* pFiler)
{
    m_vertices.clear();
    m_faceList.clear();
    m_edges.clear();
    m_edgeCreases.clear();
    m_overrides.clear();
    // The version, the blend crease and the level, in any order, up to the
    // vertex count.
    for (;;)
    {
        if (subdNextIs(pFiler, 71))
            (void)pFiler->readInt16();
        else if (subdNextIs(pFiler, 72))
            m_blendCrease = pFiler->readInt16() != 0 ? 1 : 0;
        else if (subdNextIs(pFiler, 91))
            m_subdivisionLevel = subdLevel(pFiler->readInt32());
        else
            break;
    }
    // The vertices and the creases are all the groups 10 and 140 that
    // follow their counts, whatever the counts say: no other list has those
    // codes, and a writer that counts short still gives every vertex.
    if (subdNextIs(pFiler, 92))
    {
        (void)pFiler->readInt32();
        while (subdNextIs(pFiler, 10))
        {
            const WzGePoint3d p = pFiler->readPoint3d();
            if (!subdFinite(p)) throw WzError(eObjectImproperlyRead);
            m_vertices.push_back(p);
        }
    }
    if (subdNextIs(pFiler, 93))
        for (std::int64_t i = 0, n = subdDxfCount(pFiler); i < n && subdNextIs(pFiler, 90); ++i)
            m_faceList.push_back(pFiler->readInt32());
    if (subdNextIs(pFiler, 94))
        for (std::int64_t i = 0, n = 2 * subdDxfCount(pFiler); i < n && subdNextIs(pFiler, 90); ++i)
            m_edges.push_back(pFiler->readInt32());
    // An edge without its second vertex is no edge.
    if (m_edges.size() % 2 != 0) m_edges.pop_back();
    if (subdNextIs(pFiler, 95))
    {
        (void)pFiler->readInt32();
        while (subdNextIs(pFiler, 140)) m_edgeCreases.push_back(pFiler->readDouble());
    }
    if (subdNextIs(pFiler, 90))
        for (std::int64_t i = 0, n = subdDxfCount(pFiler); i < n && subdNextIs(pFiler, 91); ++i)
        {
            WzDbSubDMeshOverride o;
            o.marker = pFiler->readInt32();
            const std::int64_t values = subdNextIs(pFiler, 92) ? subdDxfCount(pFiler) : 0;
            for (std::int64_t k = 0; k < values && subdNextIs(pFiler, 90); ++k)
            {
                const std::int32_t type = pFiler->readInt32();
                if (type == WzDbSubDMeshOverrideValue::kColor)
                {
                    WzCmColor color;
                    color.readDxf(pFiler, 1);
                    o.values.push_back(WzDbSubDMeshOverrideValue::ofColor(color));
                }
                else if (type == WzDbSubDMeshOverrideValue::kMaterial && subdNextIs(pFiler, 330))
                    o.values.push_back(WzDbSubDMeshOverrideValue::ofMaterial(pFiler->readObjectId()));
                else if (type == WzDbSubDMeshOverrideValue::kTransparency && subdNextIs(pFiler, 90))
                    o.values.push_back(WzDbSubDMeshOverrideValue::ofInt32(pFiler->readInt32()));
                else if (type >= WzDbSubDMeshOverrideValue::kMaterial &&
                         type <= WzDbSubDMeshOverrideValue::kMaterialMapper)
                    o.values.push_back(WzDbSubDMeshOverrideValue::ofType(type));
            }
            m_overrides.push_back(std::move(o));
        }
    pFiler->skipToEndOfSubclass();
}

WzResult WzDbSubDMeshImpl::geomExtents(WzGeExtents3d& extents) const
{
    if (m_vertices.empty()) return eInvalidContextOfExecution;
    extents.set(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
    for (const WzGePoint3d& p : m_vertices) extents.addPoint(p);
    return eOk;
}
