/*
 * Moves a mesh record between its in-memory lists and the DWG and DXF filers, then derives,
 * checks, measures and transforms those lists. DWG in both directions and DXF writing go through
 * one table of rows: a temporary SubDMeshFiling holds the record and its list counts, and each
 * small struct reads or writes one part of the record. DXF reading is a hand-written loop instead,
 * because it accepts the groups in varying order. Neither reader derives edges or checks indices,
 * so completeRead has to follow them: it fills in missing edges first and validates second.
 */
#include "database/meshes/WzDbSubDMeshImpl.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
// The version the mesh files.
constexpr std::int16_t kSubDMeshVersion = 2;

// The size keeps its low 32 bits. One above 2147483647 would come out negative, and the readers
// refuse a negative count.
std::int32_t count32(std::size_t n) { return std::int32_t(std::uint32_t(n)); }

// A count of the record, checked against the bits left: each item takes at
// least bitsPerItem bits.
std::uint32_t subdCount(WzDbDwgFiler* pFiler, std::uint64_t bitsPerItem)
{
    const std::int32_t n = pFiler->readInt32();
    // Dividing the bits left, rather than multiplying the count, cannot overflow. With 20 bits
    // left and 6 bits per item the limit is 3, so a count of 4 throws before any item is read.
    if (n < 0 || std::uint64_t(n) > pFiler->bitsLeft() / bitsPerItem) throw WzError(eObjectImproperlyRead);
    return std::uint32_t(n);
}

// False as soon as one coordinate is NaN or infinite.
bool subdFinite(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Whether the next group has that code (consumed when it has).
bool subdNextIs(WzDbDxfFiler* pFiler, int code)
{
    // The end is tested first, so no group code is asked for beyond the subclass. After true the
    // caller must read the value; after false the group, if there was one, is pushed back for
    // whoever reads next.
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
    // Each factory sets the type together with the one member that type uses; the other members
    // keep their defaults. The getters test the type before they hand a member out.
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
    // The type is stored unchecked, so it can be a number outside the enum. Passing kColor here
    // would give a colour value holding a default colour.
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

namespace
{
// What the mesh's rows file: the record, its version, crease and level as
// filed, and the count before each list (worked out from the lists for a
// write; checked against the bits left before a DWG read takes the items).
struct SubDMeshFiling
{
    // The values are a snapshot taken at construction, so a filing object made before the lists
    // change would write stale counts. Edges are counted in pairs: 12 stored indices give an
    // edgeCount of 6.
    explicit SubDMeshFiling(WzDbSubDMeshImpl& record)
        : self(record), blendCrease(record.m_blendCrease != 0), level(record.m_subdivisionLevel),
          vertexCount(count32(record.m_vertices.size())), faceListSize(count32(record.m_faceList.size())),
          edgeCount(count32(record.m_edges.size() / 2)), creaseCount(count32(record.m_edgeCreases.size())),
          overrideCount(count32(record.m_overrides.size())),
          textureCount(count32(record.m_textureCoordinates.size())), normalCount(count32(record.m_normals.size())),
          colorCount(count32(record.m_vertexColors.size()))
    {
    }
    // A reference that can be written through, since the same struct serves reads and writes. The
    // record must outlive the filing object.
    WzDbSubDMeshImpl& self;
    std::int16_t version = kSubDMeshVersion;
    bool blendCrease;
    // Wider than the record's one-byte level, so that a filed value can be taken whole and
    // narrowed afterwards by SubDLevelRead.
    std::int32_t level;
    std::int32_t vertexCount;
    std::int32_t faceListSize;
    std::int32_t edgeCount;
    std::int32_t creaseCount;
    std::int32_t overrideCount;
    std::int32_t textureCount;
    std::int32_t normalCount;
    std::int32_t colorCount;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
};

// A count read, checked against the bits left: each item takes at least
// bitsPerItem bits.
std::uint32_t subdChecked(WzDbDwgFiler* pFiler, std::int32_t n, std::uint64_t bitsPerItem)
{
    // The same test as subdCount, for a count that is already in the filing object instead of next
    // in the stream.
    if (n < 0 || std::uint64_t(n) > pFiler->bitsLeft() / bitsPerItem) throw WzError(eObjectImproperlyRead);
    return std::uint32_t(n);
}

struct SubDBlendCreaseRead
{
    // Carries the flag from the filing object into the record, where it is stored as exactly 0 or
    // 1.
    static void after(WzDbDwgFiler*, SubDMeshFiling& r) { r.self.m_blendCrease = r.blendCrease ? 1 : 0; }
};

struct SubDLevelRead
{
    // Narrows the filed level to its low byte: 0x103 becomes 3.
    static void after(WzDbDwgFiler*, SubDMeshFiling& r) { r.self.m_subdivisionLevel = subdLevel(r.level); }
};

// Bit doubles and bit longs take at least 2 bits each.
struct SubDVertices
{
    static void readDwg(WzDbDwgFiler* pFiler, SubDMeshFiling& r)
    {
        // Cleared before the count is checked, so a refused count leaves an empty list and not the
        // previous vertices.
        r.self.m_vertices.clear();
        // The 6 bits are three coordinates of at least 2 bits each. The check bounds the loop by
        // the data really present, so a corrupt count cannot make the list grow without limit.
        for (std::uint32_t i = 0, n = subdChecked(pFiler, r.vertexCount, 6); i < n; ++i)
        {
            const WzGePoint3d p = pFiler->readPoint3d();
            // Refused here because isValid looks at indices and list sizes, not at coordinates.
            if (!subdFinite(p)) throw WzError(eObjectImproperlyRead);
            r.self.m_vertices.push_back(p);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const SubDMeshFiling& r)
    {
        for (const WzGePoint3d& p : r.self.m_vertices) pFiler->writePoint3d(p);
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const SubDMeshFiling& r)
    {
        for (const WzGePoint3d& p : r.self.m_vertices) pFiler->writePoint3d(10, p);
    }
};

struct SubDFaceList
{
    static void readDwg(WzDbDwgFiler* pFiler, SubDMeshFiling& r)
    {
        r.self.m_faceList.clear();
        // The count is of integers, not faces. A face is its vertex count followed by its indices,
        // so one quad, 4 0 1 2 3, counts as 5.
        for (std::uint32_t i = 0, n = subdChecked(pFiler, r.faceListSize, 2); i < n; ++i)
            r.self.m_faceList.push_back(pFiler->readInt32());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const SubDMeshFiling& r)
    {
        for (std::int32_t v : r.self.m_faceList) pFiler->writeInt32(v);
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const SubDMeshFiling& r)
    {
        for (std::int32_t v : r.self.m_faceList) pFiler->writeInt32(90, v);
    }
};

// Two vertex indices each.
struct SubDEdges
{
    static void readDwg(WzDbDwgFiler* pFiler, SubDMeshFiling& r)
    {
        r.self.m_edges.clear();
        // The count is of edges, so each turn takes two integers and needs at least 4 bits. The
        // list therefore keeps an even length.
        for (std::uint32_t i = 0, n = subdChecked(pFiler, r.edgeCount, 4); i < n; ++i)
        {
            r.self.m_edges.push_back(pFiler->readInt32());
            r.self.m_edges.push_back(pFiler->readInt32());
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const SubDMeshFiling& r)
    {
        for (std::int32_t v : r.self.m_edges) pFiler->writeInt32(v);
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const SubDMeshFiling& r)
    {
        // The same group code as the face list uses: in DXF only the count before each list tells
        // a reader which of the two the groups belong to.
        for (std::int32_t v : r.self.m_edges) pFiler->writeInt32(90, v);
    }
};

struct SubDCreases
{
    static void readDwg(WzDbDwgFiler* pFiler, SubDMeshFiling& r)
    {
        r.self.m_edgeCreases.clear();
        // Crease values are stored as filed. Whether there is one per edge is left to isValid.
        for (std::uint32_t i = 0, n = subdChecked(pFiler, r.creaseCount, 2); i < n; ++i)
            r.self.m_edgeCreases.push_back(pFiler->readDouble());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const SubDMeshFiling& r)
    {
        for (double c : r.self.m_edgeCreases) pFiler->writeDouble(c);
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const SubDMeshFiling& r)
    {
        for (double c : r.self.m_edgeCreases) pFiler->writeDouble(140, c);
    }
};

// Each override: its sub-entity marker, then its values, each after its
// type; a value of no known type is not kept.
struct SubDOverrides
{
    static void readDwg(WzDbDwgFiler* pFiler, SubDMeshFiling& r)
    {
        r.self.m_overrides.clear();
        // An override takes at least 4 bits, 2 for its marker and 2 for its count of values; its
        // values may be none.
        for (std::uint32_t i = 0, n = subdChecked(pFiler, r.overrideCount, 4); i < n; ++i)
        {
            WzDbSubDMeshOverride o;
            o.marker = pFiler->readInt32();
            // This inner count comes straight from the stream, so it needs its own check against
            // the bits left at this point.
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
                    o.values.push_back(WzDbSubDMeshOverrideValue::ofMaterial(pFiler->readSoftPointerId()));
                    break;
                case WzDbSubDMeshOverrideValue::kTransparency:
                    o.values.push_back(WzDbSubDMeshOverrideValue::ofInt32(pFiler->readInt32()));
                    break;
                case WzDbSubDMeshOverrideValue::kMaterialMapper:
                    // The type alone is the whole value here, so nothing more is read from the
                    // stream.
                    o.values.push_back(WzDbSubDMeshOverrideValue::ofType(type));
                    break;
                // Nothing is consumed for an unknown type; the next integer is taken as the type
                // of the next value.
                default: break;
                }
            }
            r.self.m_overrides.push_back(std::move(o));
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const SubDMeshFiling& r)
    {
        for (const WzDbSubDMeshOverride& o : r.self.m_overrides)
        {
            // The 64-bit marker is filed as its low 32 bits and read back with its sign: -1
            // returns as -1, while 4294967301 returns as 5.
            pFiler->writeInt32(std::int32_t(std::uint32_t(std::uint64_t(o.marker))));
            pFiler->writeInt32(count32(o.values.size()));
            for (const WzDbSubDMeshOverrideValue& v : o.values)
            {
                // The type goes first because the reader chooses from it how to take what follows.
                // This switch and the one in readDwg must agree on what each type files.
                pFiler->writeInt32(v.type());
                switch (v.type())
                {
                case WzDbSubDMeshOverrideValue::kColor: v.color().writeDwg(pFiler); break;
                case WzDbSubDMeshOverrideValue::kMaterial: pFiler->writeSoftPointerId(v.materialId()); break;
                case WzDbSubDMeshOverrideValue::kTransparency: pFiler->writeInt32(v.int32Value()); break;
                default: break;
                }
            }
        }
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const SubDMeshFiling& r)
    {
        for (const WzDbSubDMeshOverride& o : r.self.m_overrides)
        {
            pFiler->writeInt32(91, std::int32_t(std::uint32_t(std::uint64_t(o.marker))));
            pFiler->writeInt32(92, count32(o.values.size()));
            for (const WzDbSubDMeshOverrideValue& v : o.values)
            {
                pFiler->writeInt32(90, v.type());
                switch (v.type())
                {
                // The argument 1 matches the one given to readDxf in readDxfFields; the two have
                // to stay equal.
                case WzDbSubDMeshOverrideValue::kColor: v.color().writeDxf(pFiler, 1); break;
                case WzDbSubDMeshOverrideValue::kMaterial: pFiler->writeObjectId(330, v.materialId()); break;
                case WzDbSubDMeshOverrideValue::kTransparency: pFiler->writeInt32(90, v.int32Value()); break;
                default: break;
                }
            }
        }
    }
};

// The lists only records that stay in memory carry; a file record's read
// leaves them empty.
struct SubDTextureCoordinates
{
    static void readDwg(WzDbDwgFiler* pFiler, SubDMeshFiling& r)
    {
        // All three lists are cleared here because the readers of normals and colours below only
        // append. This reader must run before them, or entries of an earlier read would remain.
        r.self.m_textureCoordinates.clear();
        r.self.m_normals.clear();
        r.self.m_vertexColors.clear();
        if (pFiler->kind() == WzDbFiler::FileFiler) return;
        for (std::uint32_t i = 0, n = subdChecked(pFiler, r.textureCount, 6); i < n; ++i)
            r.self.m_textureCoordinates.push_back(pFiler->readPoint3d());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const SubDMeshFiling& r)
    {
        // Must match the early return in readDwg: both sides skip the coordinates for a file
        // filer, which keeps the stream in step.
        if (pFiler->kind() == WzDbFiler::FileFiler) return;
        for (const WzGePoint3d& p : r.self.m_textureCoordinates) pFiler->writePoint3d(p);
    }
};

struct SubDNormals
{
    static void readDwg(WzDbDwgFiler* pFiler, SubDMeshFiling& r)
    {
        // Appends without clearing; SubDTextureCoordinates::readDwg has already emptied the list.
        for (std::uint32_t i = 0, n = subdChecked(pFiler, r.normalCount, 6); i < n; ++i)
            r.self.m_normals.push_back(pFiler->readVector3d());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const SubDMeshFiling& r)
    {
        for (const WzGeVector3d& n : r.self.m_normals) pFiler->writeVector3d(n);
    }
};

struct SubDVertexColors
{
    static void readDwg(WzDbDwgFiler* pFiler, SubDMeshFiling& r)
    {
        // Each colour travels as one packed 32-bit integer. The casts between signed and unsigned
        // keep the bits, including the top byte.
        for (std::uint32_t i = 0, n = subdChecked(pFiler, r.colorCount, 2); i < n; ++i)
            r.self.m_vertexColors.push_back(WzCmEntityColor(std::uint32_t(pFiler->readInt32())));
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const SubDMeshFiling& r)
    {
        for (const WzCmEntityColor& c : r.self.m_vertexColors) pFiler->writeInt32(std::int32_t(c.color()));
    }
};

// The rows of WzDbSubDMesh.fields.def as one visit.
#define WZ_ROWS SubDMeshFieldRows
// The include turns the named table into SubDMeshFieldRows, the type handed to the table functions
// below. DWG reading, DWG writing and DXF writing thus share one list of rows.
#define WZ_ROWS_TABLE "database/meshes/WzDbSubDMesh.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

void WzDbSubDMeshImpl::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    // The cast is needed because SubDMeshFiling holds a writable reference for the sake of
    // reading. The write functions of the structs above only read through it, and must stay that
    // way for this method to remain const.
    wzfields::writeDwgTable(pFiler, SubDMeshFiling(*const_cast<WzDbSubDMeshImpl*>(this)), SubDMeshFieldRows{});
}

void WzDbSubDMeshImpl::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    wzfields::writeDxfTable(pFiler, SubDMeshFiling(*const_cast<WzDbSubDMeshImpl*>(this)), SubDMeshFieldRows{});
}

// A read that throws leaves what it set, as the items read so far.
void WzDbSubDMeshImpl::readDwgFields(WzDbDwgFiler* pFiler)
{
    // A named object, because the read changes it: list readers such as SubDVertices take their
    // counts from it, and the after steps copy values from it into the record.
    SubDMeshFiling filing(*this);
    wzfields::readDwgRows(pFiler, filing, SubDMeshFieldRows{});
}

WzResult WzDbSubDMeshImpl::readDxfFields(WzDbDxfFiler* pFiler)
{
    // Everything is reset first, since a group may be absent and the list loops below only append.
    // A record without a group 91, for example, ends with level 0.
    m_blendCrease = 0;
    m_subdivisionLevel = 0;
    m_vertices.clear();
    m_faceList.clear();
    m_edges.clear();
    m_edgeCreases.clear();
    m_overrides.clear();
    m_textureCoordinates.clear();
    m_normals.clear();
    m_vertexColors.clear();
    // Group by group, in whatever order the writer put them: the
    // vertices and the creases are all the groups 10 and 140 that follow
    // their counts, whatever the counts say (no other list has those codes,
    // and a writer that counts short still gives every vertex); a list met
    // twice goes on where it stopped.
    while (!pFiler->atEndOfSubclass())
    {
        // Group 90 has several meanings told apart by position: the loops below take it as a face
        // entry, a vertex index, a value type or a transparency. One that reaches this switch is
        // the count of overrides.
        const int code = pFiler->nextGroupCode();
        switch (code)
        {
        // The value is read to move past it and then dropped; nothing below depends on it.
        case 71: (void)pFiler->readInt16(); break;
        case 72: m_blendCrease = pFiler->readInt16() != 0 ? 1 : 0; break;
        case 91: m_subdivisionLevel = subdLevel(pFiler->readInt32()); break;
        case 92:
            (void)pFiler->readInt32();
            // The group that ends the run has been pushed back by subdNextIs, so the outer loop
            // meets it as an ordinary group.
            while (subdNextIs(pFiler, 10))
            {
                const WzGePoint3d p = pFiler->readPoint3d();
                if (!subdFinite(p)) throw WzError(eObjectImproperlyRead);
                m_vertices.push_back(p);
            }
            break;
        case 93:
            // The count is tested before subdNextIs on purpose. In the other order the group after
            // the last counted item would be consumed and lost if it were also a 90. Unlike the
            // vertices, this list must obey its count, as other parts of the record use code 90
            // too.
            for (std::int64_t i = 0, n = subdDxfCount(pFiler); i < n && subdNextIs(pFiler, 90); ++i)
                m_faceList.push_back(pFiler->readInt32());
            break;
        case 94:
            // Two indices per edge, doubled in 64 bits: a count of 2000000000 gives 4000000000,
            // which 32 bits signed could not hold.
            for (std::int64_t i = 0, n = 2 * subdDxfCount(pFiler); i < n && subdNextIs(pFiler, 90); ++i)
                m_edges.push_back(pFiler->readInt32());
            // An edge without its second vertex is no edge.
            if (m_edges.size() % 2 != 0) m_edges.pop_back();
            break;
        case 95:
            (void)pFiler->readInt32();
            while (subdNextIs(pFiler, 140)) m_edgeCreases.push_back(pFiler->readDouble());
            break;
        case 90:
            for (std::int64_t i = 0, n = subdDxfCount(pFiler); i < n && subdNextIs(pFiler, 91); ++i)
            {
                WzDbSubDMeshOverride o;
                o.marker = pFiler->readInt32();
                // The count of values is required even when it is 0. Without it the override is
                // still stored, with its marker and no values, before the read stops.
                if (!subdNextIs(pFiler, 92))
                {
                    m_overrides.push_back(std::move(o));
                    return eBadDxfSequence;
                }
                const std::int64_t values = subdDxfCount(pFiler);
                // For an unknown type only its type group is consumed. It still uses up one of the
                // counted values, but adds nothing to the override.
                for (std::int64_t k = 0; k < values && subdNextIs(pFiler, 90); ++k)
                {
                    const std::int32_t type = pFiler->readInt32();
                    if (type == WzDbSubDMeshOverrideValue::kColor)
                    {
                        WzCmColor color;
                        color.readDxf(pFiler, 1);
                        o.values.push_back(WzDbSubDMeshOverrideValue::ofColor(color));
                    }
                    else if (type == WzDbSubDMeshOverrideValue::kMaterial ||
                             type == WzDbSubDMeshOverrideValue::kTransparency)
                    {
                        const bool material = type == WzDbSubDMeshOverrideValue::kMaterial;
                        // A material or transparency must be followed at once by its own group. If
                        // not, the values already gathered for this override are kept and the read
                        // stops.
                        if (!subdNextIs(pFiler, material ? 330 : 90))
                        {
                            m_overrides.push_back(std::move(o));
                            return eBadDxfSequence;
                        }
                        o.values.push_back(material ? WzDbSubDMeshOverrideValue::ofMaterial(pFiler->readObjectId())
                                                    : WzDbSubDMeshOverrideValue::ofInt32(pFiler->readInt32()));
                    }
                    else if (type == WzDbSubDMeshOverrideValue::kMaterialMapper)
                        o.values.push_back(WzDbSubDMeshOverrideValue::ofType(type));
                }
                m_overrides.push_back(std::move(o));
            }
            break;
        default:
            // Any group the record does not have ends the read.
            pFiler->skipToEndOfSubclass();
            return eBadDxfSequence;
        }
    }
    return eOk;
}

WzResult WzDbSubDMeshImpl::geomExtents(WzGeExtents3d& extents) const
{
    if (m_vertices.empty()) return eInvalidContextOfExecution;
    // Starts inside out, with the lower corner above the upper one, so that the first vertex sets
    // both. Vertices (0,0,0) and (2,3,1) give exactly that box.
    extents.set(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
    for (const WzGePoint3d& p : m_vertices) extents.addPoint(p);
    return eOk;
}

// --- after reading, transform ----------------------------------------------------------

void WzDbSubDMeshImpl::buildEdges()
{
    // Filed edges are left alone, and so are their creases; a mismatch between the two is then for
    // isValid to find.
    if (!m_edges.empty() || m_vertices.empty()) return;
    // Holds one key per vertex pair already added, so an edge shared by two faces is stored once.
    // For the face list 4 0 1 2 3 3 0 1 4 the quad gives 0-1, 1-2, 2-3 and 0-3; the triangle adds
    // 1-4 and 0-4, its 0-1 being known. That makes six edges.
    std::set<std::uint64_t> met;
    for (std::size_t i = 0; i < m_faceList.size();)
    {
        const std::int32_t n = m_faceList[i];
        // The subtraction cannot wrap, since i is below the size here. A bad count ends the walk,
        // as the start of the next face can't be found; edges of earlier faces stay, and isValid
        // fails at the same place.
        if (n < 1 || std::size_t(n) > m_faceList.size() - i - 1) break;
        for (std::int32_t k = 0; k < n; ++k)
        {
            const std::int32_t a = m_faceList[i + 1 + std::size_t(k)];
            // The remainder closes the face: in a quad, k = 3 pairs the last vertex with the
            // first.
            const std::int32_t b = m_faceList[i + 1 + std::size_t((k + 1) % n)];
            const std::int32_t lo = std::min(a, b), hi = std::max(a, b);
            // Both indices are packed into one key, the smaller in the upper half, so 7-2 and 2-7
            // give the same key. Going through uint32 keeps the sign bits of a negative index out
            // of the other half.
            if (!met.insert((std::uint64_t(std::uint32_t(lo)) << 32) | std::uint32_t(hi)).second) continue;
            m_edges.push_back(lo);
            m_edges.push_back(hi);
        }
        i += 1 + std::size_t(n);
    }
    // Replaces whatever creases were read, since they had no edges to belong to. One crease per
    // edge is what isValid asks for.
    m_edgeCreases.assign(m_edges.size() / 2, 0.0);
}

bool WzDbSubDMeshImpl::isValid() const
{
    // The sign is tested before the cast, as a negative index would turn into a huge unsigned one.
    const auto known = [this](std::int32_t v) { return v >= 0 && std::size_t(v) < m_vertices.size(); };
    // Steps from face to face by each one's count: a quad moves i from 0 to 5. An empty face list
    // passes, so a record with no data at all is valid.
    for (std::size_t i = 0; i < m_faceList.size();)
    {
        const std::int32_t n = m_faceList[i];
        if (n < 1 || std::size_t(n) > m_faceList.size() - i - 1) return false;
        for (std::int32_t k = 1; k <= n; ++k)
            if (!known(m_faceList[i + std::size_t(k)])) return false;
        i += 1 + std::size_t(n);
    }
    // Tests the pairing first, since half of an odd length would round down and could still match
    // the creases.
    if (m_edges.size() % 2 != 0 || m_edgeCreases.size() != m_edges.size() / 2) return false;
    return std::all_of(m_edges.begin(), m_edges.end(), known);
}

void WzDbSubDMeshImpl::warnOnce(bool& warned, WzDbDatabase* pDb, const WzString& text) const
{
    // Without a database the flag stays unset, so a later call that has one can still report.
    if (warned || !pDb) return;
    if (WzDbHostAppServices* pServices = pDb->appServices())
    {
        // Set only once there is a host to tell, and before the call, so the text isn't repeated
        // even if reporting throws.
        warned = true;
        // Grouped, so that a host sorting warnings by group (the
        // converter's) hears it too.
        pServices->reportWarning(WzString(u"MESH"), text);
    }
}

void WzDbSubDMeshImpl::completeRead(WzDbDatabase* pDb)
{
    // Has to come before the check: creases filed without edges would fail isValid, while
    // buildEdges replaces them with a matching set when it can.
    buildEdges();
    if (!isValid())
        warnOnce(m_reportedInvalid, pDb ? pDb : m_pDatabase,
                 WzString(u"Subdivision mesh: faces, edges or creases that do not match its vertices; not drawn"));
}

WzResult WzDbSubDMeshImpl::transformBy(const WzGeMatrix3d& xform)
{
    if (m_vertices.empty()) return eInvalidContextOfExecution;
    // Moving the points is enough for the shape, because faces and edges refer to vertices by
    // index and creases hold no positions.
    for (WzGePoint3d& p : m_vertices) p.transformBy(xform);
    return eOk;
}
