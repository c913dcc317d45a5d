// The proxy graphics drawer: one reader per record type, each reading
// exactly its record's data and handing it to the world draw.

#include "database/proxies/WzGrDataDrawer.h"

#include <cmath>
#include <cstring>

#include "database/curves/WzDbPolyline.h"
#include "database/entities/WzDbEntity.h"
#include "database/entities/WzGrDataSaver.h"
#include "database/filing/WzDwgStream.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/proxies/WzGrDataPolylineStream.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiImageBGRA32.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiWorldDraw.h"
#include "gi/WzMaterialMapping.h"
#include "gi/raster/WzGiRasterImageBGRA32.h"
#include "runtime/text/WzCodePage.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
constexpr double kGrDataTwoPi = 6.28318530717958647692;
// Bytes taken by the size and type words in front of each record. The stream's own head has the
// same length and is skipped by draw before the first record.
constexpr std::uint32_t kGrDataRecordHead = 8;

// Code pages whose characters may take two bytes.
bool isMultiByteGrDataCodePage(int id)
{
    return id == 22 || id == 24 || id == 25 || id == 26 || id == 31 || (id >= 38 && id <= 42);
}

// Shows a stored image: its viewport drawing hands the pixels to the device.
class GrDataImageDrawable : public WzGiDrawable
{
public:
    // Takes the image by pointer and does not own it, so the raster must outlive this object.
    // readImage creates both as locals, the raster first.
    GrDataImageDrawable(const WzGiRasterImage* pImage, const WzGePoint3d& origin, const WzGeVector3d& u,
                        const WzGeVector3d& v, bool transparency)
        : m_pImage(pImage), m_origin(origin), m_u(u), m_v(v), m_transparency(transparency)
    {
    }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return 0; }
    // False asks for the per-viewport call, which is where the pixels are handed over.
    bool subWorldDraw(WzGiWorldDraw*) override { return false; }
    void subViewportDraw(WzGiViewportDraw* pVd) override
    {
        if (pVd)
            pVd->geometry().rasterImageDc(m_origin, m_u, m_v, m_pImage, nullptr, 0, m_transparency, 50.0, 50.0,
                                          0.0);
    }

private:
    const WzGiRasterImage* m_pImage;
    WzGePoint3d m_origin;
    WzGeVector3d m_u, m_v;
    bool m_transparency;
};

// A record that cannot be read whole: the record is damaged.
[[noreturn]] void grDataShort()
{
    throw WzError(eUnexpectedEndOfFile);
}

[[noreturn]] void grDataInvalid()
{
    throw WzError(eInvalidInput);
}
} // namespace

// The readers' view of the drawer: bounded reads inside the current record
// and the lookups of indexes and handles.
struct GrDataDrawer::Access
{
    // Access holds a reference, so its const methods can still move the drawer's position and fill
    // its caches.
    GrDataDrawer& d;

    WzGiWorldGeometry& geometry() const { return d.m_pWd->geometry(); }
    WzGiSubEntityTraits& traits() const { return d.m_pWd->subEntityTraits(); }
    WzDbDatabase* database() const { return d.m_pDb; }
    WzGiWorldDraw* worldDraw() const { return d.m_pWd; }

    // Relies on the position not being past the record end, where the unsigned difference would
    // wrap to a huge number. take keeps this by checking before it advances.
    std::uint64_t left() const { return d.m_recordEnd - d.m_pos; }
    bool atEnd() const { return d.m_pos >= d.m_recordEnd; }
    // Fails unless `count` elements of `size` bytes remain in the record
    // (checked in 64 bits, so no count can wrap).
    void need(std::uint64_t count, std::uint64_t size) const
    {
        // Dividing what is left avoids multiplying count by size, which could overflow. With 50
        // bytes left and elements of 24 bytes, a count of 2 passes and 3 fails. A size of zero
        // passes with any count.
        if (size ? count > left() / size : false) grDataShort();
    }
    void spend(std::uint64_t primitives) const
    {
        // The total runs over the whole draw call, not one record. Going past the limit fails the
        // current record here, and draw then sees the same total and ends the stream.
        d.m_primitives += primitives;
        if (d.m_primitives > kMaxPrimitives) grDataInvalid();
    }
    const std::uint8_t* take(std::uint64_t bytes) const
    {
        // The check comes before the pointer is formed, and it also makes the narrowing to 32 bits
        // below lossless. The result points into the drawer's data, so it is a view and not a
        // copy.
        need(bytes, 1);
        const std::uint8_t* p = d.m_pData + d.m_pos;
        d.m_pos += std::uint32_t(bytes);
        return p;
    }
    std::uint32_t u32() const
    {
        // The value is put together byte by byte, lowest byte first, so neither the machine's byte
        // order nor the alignment of the data matters.
        const std::uint8_t* p = take(4);
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }
    std::int32_t i32() const { return std::int32_t(u32()); }
    std::uint64_t u64() const
    {
        // The low word is stored first and needs its own statement, because the order of two reads
        // inside one expression would be unspecified.
        const std::uint64_t lo = u32();
        return lo | std::uint64_t(u32()) << 32;
    }
    // Zero, subnormal, infinite and NaN values read as +0.
    double real() const
    {
        // Bits 52 to 62 are the exponent of an IEEE double: 0 covers zeros and subnormals, 0x7FF
        // covers infinities and NaN. 1.0 has the exponent 0x3FF and passes unchanged. Every stored
        // number is thus finite, and readers need to test just what they compute from it.
        const std::uint64_t bits = u64();
        const std::uint64_t exponent = (bits >> 52) & 0x7FF;
        if (exponent == 0 || exponent == 0x7FF) return 0.0;
        double v = 0.0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    WzGePoint3d point() const
    {
        // x and y go into locals first because function arguments are evaluated in no fixed order.
        // With three reads inside the call, the coordinates could change places.
        const double x = real(), y = real();
        return WzGePoint3d(x, y, real());
    }
    WzGeVector3d vector() const
    {
        const double x = real(), y = real();
        return WzGeVector3d(x, y, real());
    }
    WzGeMatrix3d matrix() const
    {
        WzGeMatrix3d m;
        // Sixteen numbers, row by row, 128 bytes in all.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) m(row, column) = real();
        return m;
    }
    // A count of elements of `size` bytes that must all lie in the record.
    std::uint32_t count(std::uint64_t size) const
    {
        // Read as signed so that a negative count is refused instead of becoming a huge one. The
        // size check then bounds any allocation based on the count by the bytes really present:
        // with 100 bytes left and a size of 24, 4 passes and 5 fails.
        const std::int32_t n = i32();
        if (n < 0) grDataInvalid();
        need(std::uint64_t(n), size);
        return std::uint32_t(n);
    }
    std::vector<WzGePoint3d> points(std::uint32_t n) const
    {
        // Checked before the reserve, so a wrong count cannot ask for memory that the record does
        // not back.
        need(n, 24);
        std::vector<WzGePoint3d> v;
        v.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) v.push_back(point());
        return v;
    }
    // n 16-bit values padded to whole words.
    std::vector<std::int16_t> int16s(std::uint64_t n) const
    {
        // Two bytes per value, rounded up to a multiple of four: 3 values need 6 bytes and take 8,
        // while 4 values take exactly 8.
        const std::uint64_t bytes = (2 * n + 3) & ~std::uint64_t(3);
        need(bytes, 1);
        const std::uint8_t* p = take(bytes);
        std::vector<std::int16_t> v(n);
        for (std::uint64_t i = 0; i < n; ++i) v[i] = std::int16_t(p[2 * i] | p[2 * i + 1] << 8);
        return v;
    }
    // An 8-bit string: the bytes before its terminator, padded to whole words.
    std::string narrow() const
    {
        const std::uint8_t* p = d.m_pData + d.m_pos;
        const std::uint64_t n = left();
        std::uint64_t length = 0;
        while (length < n && p[length]) ++length;
        // No terminator before the record end means the text is cut off. The search must not run
        // on into the next record.
        if (length == n) grDataShort();
        // Adding 4 and clearing the low two bits counts the terminator and the padding: a length
        // of 3 takes 4 bytes, a length of 4 takes 8. The minimum lets the last string of a record
        // go without its full padding.
        take(std::min<std::uint64_t>((length + 4) & ~std::uint64_t(3), n));
        return std::string(reinterpret_cast<const char*>(p), length);
    }
    WzString wide() const
    {
        const std::uint8_t* p = d.m_pData + d.m_pos;
        // Counted in 16-bit units, so an odd last byte is not examined as half a character.
        const std::uint64_t units = left() / 2;
        std::uint64_t length = 0;
        while (length < units && (p[2 * length] | p[2 * length + 1])) ++length;
        if (length == units) grDataShort();
        std::u16string text;
        text.reserve(length);
        for (std::uint64_t i = 0; i < length; ++i) text.push_back(char16_t(p[2 * i] | p[2 * i + 1] << 8));
        // The formula counts the two-byte terminator and pads to four: 1 character takes 4 bytes,
        // 2 characters take 8.
        take(std::min<std::uint64_t>((2 * length + 5) & ~std::uint64_t(3), left()));
        return WzString(text.c_str(), int(text.size()));
    }
    WzCodePageId codePage() const
    {
        // Narrow text needs some code page even without a database, in which case ANSI 1252 is
        // used.
        return d.m_pDb ? WzCodePageId(d.m_pDb->getDWGCODEPAGE()) : kCodePageAnsi1252;
    }
    WzString convert(const std::string& bytes) const
    {
        return WzString(bytes.data(), int(bytes.size()), codePage());
    }

    // --- indexes and handles ----------------------------------------------------------
    static void readTable(const WzDbObjectId& tableId, std::vector<WzDbObjectId>& ids)
    {
        // A table that is missing or cannot be opened leaves the list empty, and every index into
        // it then finds nothing. The ids keep the iterator's order, because an index in a record
        // is taken as a position in that walk.
        WzDbObjectPtr pObject;
        if (tableId.isNull() || tableId.openObject(pObject, WzDb::kForRead) != eOk || !pObject) return;
        if (const auto* pTable = dynamic_cast<const WzDbSymbolTable*>(pObject.get()))
            for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(true, true); !it->done(); it->step(true, true))
                ids.push_back(it->getRecordId());
    }
    WzDbObjectId layerAt(std::uint32_t index) const
    {
        if (!d.m_layersRead && d.m_pDb) readTable(d.m_pDb->layerTableId(), d.m_layers);
        // Set after the first attempt, successful or not, and not reset by draw. The table is
        // walked at most once, and later draws with the same drawer use the ids gathered then.
        // Linetypes and plot styles work the same way.
        d.m_layersRead = true;
        return index < d.m_layers.size() ? d.m_layers[index] : WzDbObjectId();
    }
    WzDbObjectId linetypeAt(std::uint32_t index) const
    {
        if (!d.m_linetypesRead && d.m_pDb) readTable(d.m_pDb->linetypeTableId(), d.m_linetypes);
        d.m_linetypesRead = true;
        return index < d.m_linetypes.size() ? d.m_linetypes[index] : WzDbObjectId();
    }
    WzDbObjectId plotStyleAt(std::uint32_t index) const
    {
        if (!d.m_plotStylesRead && d.m_pDb)
        {
            WzDbObjectPtr pObject;
            const WzDbObjectId dictId = d.m_pDb->plotStyleNameDictionaryId(false);
            if (!dictId.isNull() && dictId.openObject(pObject, WzDb::kForRead) == eOk && pObject)
            {
                if (const auto* pDict = dynamic_cast<const WzDbDictionary*>(pObject.get()))
                    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
                        d.m_plotStyles.push_back(it->objectId());
                // A dictionary with a default supplies the id for indexes past its entries. With a
                // plain dictionary that id is not set here.
                if (const auto* pWithDefault = dynamic_cast<const WzDbDictionaryWithDefault*>(pObject.get()))
                    d.m_defaultPlotStyle = pWithDefault->defaultId();
            }
        }
        d.m_plotStylesRead = true;
        return index < d.m_plotStyles.size() ? d.m_plotStyles[index] : d.m_defaultPlotStyle;
    }

    // True stands for a model transform and false for a clip boundary. Every push on the geometry
    // must be recorded here, or draw cannot undo it at the end.
    void pushed(bool transform) const { d.m_pushed.push_back(transform); }
    // Takes the last open push of the kind; false when there is none.
    bool popped(bool transform) const
    {
        // Searches from the newest push down and may pass over pushes of the other kind. With a
        // transform and then a clip pushed, popping the transform removes the first entry and
        // leaves the clip. The decrement in the condition lets the unsigned index reach 0 without
        // wrapping.
        for (std::size_t i = d.m_pushed.size(); i-- > 0;)
            if (d.m_pushed[i] == transform)
            {
                d.m_pushed.erase(d.m_pushed.begin() + std::ptrdiff_t(i));
                return true;
            }
        return false;
    }
    WzGiClipBoundary* keep(std::unique_ptr<WzGiClipBoundary> p) const
    {
        // The drawer owns the boundary and the geometry gets a plain pointer, so the object has to
        // last beyond its pop. Growth of the list moves the owning pointers but not the
        // boundaries, so pointers given out earlier stay valid.
        d.m_boundaries.push_back(std::move(p));
        return d.m_boundaries.back().get();
    }
};

namespace
{
using GrDataAccess = GrDataDrawer::Access;
using GrDataReader = void (*)(const GrDataAccess&);

WzGeVector3d unitOrFail(WzGeVector3d v)
{
    // Finite components can still give an infinite length when they are very large. The negated
    // comparison also refuses a NaN, which a plain test for too small would let through.
    const double length = v.length();
    if (!(length > 1e-300) || !std::isfinite(length)) grDataInvalid();
    return WzGeVector3d(v.x / length, v.y / length, v.z / length);
}

void pushTransform(const GrDataAccess& a, const WzGeMatrix3d& m)
{
    // Recorded after the geometry has taken the push. If that call throws, no entry is left that
    // would cause a pop without a push.
    a.geometry().pushModelTransform(m);
    a.pushed(true);
}

// --- primitives ----------------------------------------------------------------------------

void readExtents(const GrDataAccess& a)
{
    // Declarators are initialised from left to right, each completely before the next, so several
    // reads in one declaration keep the record's order. The readers below depend on this too.
    const WzGePoint3d lo = a.point(), hi = a.point();
    a.geometry().setExtents(WzGeExtents3d(lo, hi));
}

void readCircle(const GrDataAccess& a)
{
    const WzGePoint3d centre = a.point();
    const double radius = a.real();
    const WzGeVector3d normal = a.vector();
    // Tested after all fields are read: draw demands that the reader ends exactly at the record
    // end, so this record still counts as whole although it shows nothing.
    if (normal.isZeroLength()) return;
    a.spend(1);
    a.geometry().circle(centre, radius, normal);
}

void readCircle3Points(const GrDataAccess& a)
{
    const WzGePoint3d p1 = a.point(), p2 = a.point(), p3 = a.point();
    a.spend(1);
    a.geometry().circle(p1, p2, p3);
}

void readCircularArc(const GrDataAccess& a)
{
    const WzGePoint3d centre = a.point();
    const double radius = a.real();
    const WzGeVector3d normal = a.vector(), start = a.vector();
    const double sweep = a.real();
    const std::int32_t arcType = a.i32();
    a.spend(1);
    a.geometry().circularArc(centre, radius, normal, start, sweep, arcType);
}

void readCircularArc3Points(const GrDataAccess& a)
{
    const WzGePoint3d p1 = a.point(), p2 = a.point(), p3 = a.point();
    const std::int32_t arcType = a.i32();
    a.spend(1);
    a.geometry().circularArc(p1, p2, p3, arcType);
}

void readPolyline(const GrDataAccess& a)
{
    // count has already verified that the points fit. A count of 0 is passed on to the geometry as
    // an empty polyline.
    const std::vector<WzGePoint3d> pts = a.points(a.count(24));
    a.spend(1);
    a.geometry().polyline(std::uint32_t(pts.size()), pts.data(), nullptr, -1);
}

void readPolygon(const GrDataAccess& a)
{
    const std::vector<WzGePoint3d> pts = a.points(a.count(24));
    a.spend(1);
    a.geometry().polygon(std::uint32_t(pts.size()), pts.data());
}

void readPolylineWithNormal(const GrDataAccess& a)
{
    const std::vector<WzGePoint3d> pts = a.points(a.count(24));
    const WzGeVector3d normal = a.vector();
    a.spend(1);
    a.geometry().polyline(std::uint32_t(pts.size()), pts.data(), &normal, -1);
}

void readXline(const GrDataAccess& a)
{
    const WzGePoint3d p1 = a.point(), p2 = a.point();
    a.spend(1);
    a.geometry().xline(p1, p2);
}

void readRay(const GrDataAccess& a)
{
    const WzGePoint3d p1 = a.point(), p2 = a.point();
    a.spend(1);
    a.geometry().ray(p1, p2);
}

// The edge, face and vertex arrays of a mesh or shell; absent parts stay
// null. A flag word is read only while the record holds one.
struct GrDataShellAttributes
{
    // These vectors own the arrays, while the edge, face and vertex data below are given raw
    // addresses into them. The object must therefore stay in place and alive until the mesh or
    // shell call has returned.
    std::vector<std::int16_t> edgeColors, faceColors;
    std::vector<WzDbObjectId> edgeLayers, edgeLinetypes, faceLayers;
    std::vector<std::int64_t> edgeMarkers, faceMarkers;
    std::vector<std::uint8_t> edgeVisibility, faceVisibility;
    std::vector<WzGeVector3d> faceNormals, vertexNormals;
    WzGiEdgeData edges;
    WzGiFaceData faces;
    WzGiVertexData vertices;
    bool hasEdges = false, hasFaces = false, hasVertices = false;

    std::uint32_t flags(const GrDataAccess& a) { return a.left() >= 4 ? a.u32() : 0; }

    std::vector<WzDbObjectId> ids(const GrDataAccess& a, std::uint64_t n, bool layers, bool mesh)
    {
        const std::vector<std::int16_t> indexes = a.int16s(n);
        std::vector<WzDbObjectId> v;
        v.reserve(indexes.size());
        for (std::int16_t raw : indexes)
        {
            // Going through the unsigned 16-bit type keeps large indexes positive: 0xFFFF becomes
            // 65535 and not -1.
            const std::uint32_t index = std::uint16_t(raw);
            WzDbObjectId id = layers ? a.layerAt(index) : a.linetypeAt(index);
            // For a mesh, an index that finds nothing falls back to layer zero or the ByLayer
            // linetype. A shell keeps the null id, as does a mesh without a database.
            if (id.isNull() && mesh && a.database())
                id = layers ? a.database()->layerZeroId() : a.database()->byLayerLinetypeId();
            v.push_back(id);
        }
        return v;
    }
    static std::vector<std::int64_t> markers(const GrDataAccess& a, std::uint64_t n)
    {
        a.need(n, 4);
        std::vector<std::int64_t> v;
        v.reserve(n);
        // The signed word widens to 64 bits with its sign, so a stored -1 stays -1.
        for (std::uint64_t i = 0; i < n; ++i) v.push_back(a.i32());
        return v;
    }
    static std::vector<std::uint8_t> visibility(const GrDataAccess& a, std::uint64_t n)
    {
        // Each visibility fills a whole 4-byte word in the record, of which the low byte is kept.
        a.need(n, 4);
        std::vector<std::uint8_t> v;
        v.reserve(n);
        for (std::uint64_t i = 0; i < n; ++i) v.push_back(std::uint8_t(a.u32()));
        return v;
    }
    static std::vector<WzGeVector3d> normals(const GrDataAccess& a, std::uint64_t n)
    {
        a.need(n, 24);
        std::vector<WzGeVector3d> v;
        v.reserve(n);
        for (std::uint64_t i = 0; i < n; ++i) v.push_back(a.vector());
        return v;
    }

    void read(const GrDataAccess& a, std::uint64_t nEdges, std::uint64_t nFaces, std::uint64_t nVertices, bool mesh)
    {
        // The record holds three groups, each a flag word followed by the arrays its bits
        // announce. An array has no count of its own, so the caller's edge, face and vertex
        // numbers must be exact: a wrong one shifts everything read after it.
        const std::uint32_t edgeFlags = flags(a);
        if (edgeFlags & 1) edgeColors = a.int16s(nEdges);
        if (edgeFlags & 2) edgeLayers = ids(a, nEdges, true, mesh);
        if (edgeFlags & 4) edgeLinetypes = ids(a, nEdges, false, mesh);
        if (edgeFlags & 0x20) edgeMarkers = markers(a, nEdges);
        if (edgeFlags & 0x40) edgeVisibility = visibility(a, nEdges);
        const std::uint32_t faceFlags = flags(a);
        if (faceFlags & 1) faceColors = a.int16s(nFaces);
        if (faceFlags & 2) faceLayers = ids(a, nFaces, true, mesh);
        if (faceFlags & 0x20) faceMarkers = markers(a, nFaces);
        // The normals come before the visibilities although their bit is the higher one. The order
        // of the reads follows the record and not the bit values.
        if (faceFlags & 0x80) faceNormals = normals(a, nFaces);
        if (faceFlags & 0x40) faceVisibility = visibility(a, nFaces);
        const std::uint32_t vertexFlags = flags(a);
        if (vertexFlags & 0x80) vertexNormals = normals(a, nVertices);
        if (vertexFlags & 0x400) vertices.setOrientationFlag(a.i32());

        // Set from the flag word alone, so a group whose arrays are all empty is still passed to
        // the geometry, whereas a zero flag word gives a null pointer.
        hasEdges = edgeFlags != 0;
        hasFaces = faceFlags != 0;
        hasVertices = vertexFlags != 0;
        // Addresses are handed over after every vector is filled, since filling could still move
        // its storage. Empty arrays, such as the faces of a mesh with a single row, are left
        // unset.
        if (!edgeColors.empty()) edges.setColors(edgeColors.data());
        if (!edgeLayers.empty()) edges.setLayers(edgeLayers.data());
        if (!edgeLinetypes.empty()) edges.setLinetypes(edgeLinetypes.data());
        if (!edgeMarkers.empty()) edges.setSelectionMarkers(edgeMarkers.data());
        if (!edgeVisibility.empty()) edges.setVisibility(edgeVisibility.data());
        if (!faceColors.empty()) faces.setColors(faceColors.data());
        if (!faceLayers.empty()) faces.setLayers(faceLayers.data());
        if (!faceMarkers.empty()) faces.setSelectionMarkers(faceMarkers.data());
        if (!faceNormals.empty()) faces.setNormals(faceNormals.data());
        if (!faceVisibility.empty()) faces.setVisibility(faceVisibility.data());
        if (!vertexNormals.empty()) vertices.setNormals(vertexNormals.data());
    }
    const WzGiEdgeData* edgeData() const { return hasEdges ? &edges : nullptr; }
    const WzGiFaceData* faceData() const { return hasFaces ? &faces : nullptr; }
    const WzGiVertexData* vertexData() const { return hasVertices ? &vertices : nullptr; }
};

void readMesh(const GrDataAccess& a)
{
    const std::int32_t rows = a.i32(), columns = a.i32();
    if (rows < 1 || columns < 1) grDataInvalid();
    // Both factors are below 2 to the power 31, so the 64-bit product cannot overflow. The size
    // check that follows must precede the narrowing to 32 bits.
    const std::uint64_t n = std::uint64_t(rows) * std::uint64_t(columns);
    a.need(n, 24);
    const std::vector<WzGePoint3d> pts = a.points(std::uint32_t(n));
    const std::uint64_t r = std::uint64_t(rows), c = std::uint64_t(columns);
    GrDataShellAttributes attributes;
    // Edges along the rows come to r * (c - 1) and those along the columns to c * (r - 1). A mesh
    // of 3 rows and 4 columns has 9 + 8 = 17 edges, 2 * 3 = 6 faces and 12 vertices.
    attributes.read(a, r * (c - 1) + c * (r - 1), (r - 1) * (c - 1), n, true);
    a.spend(1);
    a.geometry().mesh(std::uint32_t(rows), std::uint32_t(columns), pts.data(), attributes.edgeData(),
                      attributes.faceData(), attributes.vertexData());
}

void readShell(const GrDataAccess& a)
{
    const std::uint32_t nVertices = a.count(24);
    const std::vector<WzGePoint3d> pts = a.points(nVertices);
    const std::uint32_t listSize = a.count(4);
    std::vector<std::int32_t> list;
    list.reserve(listSize);
    for (std::uint32_t i = 0; i < listSize; ++i) list.push_back(a.i32());
    // Every loop lies inside the list and names existing vertices, checked
    // before the geometry sees the list.
    std::uint64_t nEdges = 0, nFaces = 0;
    // Each loop is a count followed by that many vertex indexes. A negative count marks a hole,
    // which adds edges but no face. The list 4 0 1 2 3 -3 4 5 6 gives 7 edges and 1 face, and
    // needs at least 7 vertices.
    for (std::uint64_t i = 0; i < listSize;)
    {
        const std::int64_t c = list[i];
        // Held in 64 bits because the lowest 32-bit integer has no positive counterpart in its own
        // type.
        const std::uint64_t m = std::uint64_t(c < 0 ? -c : c);
        // A zero count is refused along with a loop that runs past the list. The subtraction
        // cannot wrap, as i is below listSize here.
        if (m == 0 || m > listSize - i - 1) grDataInvalid();
        for (std::uint64_t k = 1; k <= m; ++k)
            if (list[i + k] < 0 || std::uint32_t(list[i + k]) >= nVertices) grDataInvalid();
        nEdges += m;
        if (c > 0) ++nFaces;
        i += m + 1;
    }
    GrDataShellAttributes attributes;
    attributes.read(a, nEdges, nFaces, nVertices, false);
    a.spend(1);
    a.geometry().shell(nVertices, pts.data(), listSize, list.data(), attributes.edgeData(), attributes.faceData(),
                       attributes.vertexData());
}

void plainText(const GrDataAccess& a, bool wide)
{
    const WzGePoint3d position = a.point();
    // A direction that cannot be normalised throws before the rest is read. draw then moves on to
    // the next record.
    const WzGeVector3d normal = unitOrFail(a.vector()), direction = unitOrFail(a.vector());
    const double height = a.real(), width = a.real(), oblique = a.real();
    const WzString message = wide ? a.wide() : a.convert(a.narrow());
    a.spend(1);
    a.geometry().text(position, normal, direction, height, width, oblique, message);
}

void readText(const GrDataAccess& a) { plainText(a, false); }
void readWideText(const GrDataAccess& a) { plainText(a, true); }

// The characters of the first `length` bytes of a narrow styled text.
WzString styledMessage(const GrDataAccess& a, const std::string& bytes, std::int32_t stored)
{
    const std::int64_t s = std::int64_t(bytes.size());
    std::int64_t l = stored;
    // A stored -1, another negative number or a length beyond the text all mean the whole text.
    if (l == -1 || s < l || l < 0) l = s;
    else if (isMultiByteGrDataCodePage(int(a.codePage())))
    {
        // A length given in characters, not bytes, is taken for the whole.
        const WzString head = a.convert(bytes.substr(0, std::size_t(l)));
        // Applies when the text has exactly twice as many bytes as the stored length. If 3 is
        // stored for 6 bytes and the first 3 bytes do not convert to three characters, all 6 are
        // used. The paragraph code \P right at the cut shows that the text was meant to end there,
        // so the stored length stands.
        if (head.getLength() != l && l * 2 == s && !(bytes.compare(std::size_t(l), 2, "\\P") == 0)) l = s;
    }
    return a.convert(bytes.substr(0, std::size_t(l)));
}

void styledText(const GrDataAccess& a, bool wide)
{
    const WzGePoint3d position = a.point();
    const WzGeVector3d normal = unitOrFail(a.vector()), direction = unitOrFail(a.vector());
    WzString message;
    std::string narrow;
    if (wide)
        message = a.wide();
    else
        narrow = a.narrow();
    // Comes after the text, so narrow bytes are held back until the length is known. Wide text
    // runs to its terminator, and there the length is read just to move past it.
    const std::int32_t length = a.i32();
    const bool raw = a.i32() != 0;
    WzGiTextStyle style;
    style.setTextSize(a.real());
    style.setXScale(a.real());
    style.setObliquingAngle(a.real());
    style.setTrackingPercent(a.real());
    style.setBackward(a.i32() != 0);
    style.setUpsideDown(a.i32() != 0);
    style.setVertical(a.i32() != 0);
    style.setUnderlined(a.i32() != 0);
    style.setOverlined(a.i32() != 0);
    style.setCodePage(std::int32_t(a.codePage()));
    if (wide)
    {
        const bool bold = a.i32() != 0, italic = a.i32() != 0;
        // Each value sits in a full word, of which the low byte counts.
        const int charset = int(a.u32() & 0xFF), pitch = int(a.u32() & 0xFF);
        const WzString typeface = a.wide();
        const WzString font = a.wide(), bigFont = a.wide();
        style.setFont(typeface, bold, italic, charset, pitch);
        style.setFileName(font);
        style.setBigFontFileName(bigFont);
    }
    else
    {
        message = styledMessage(a, narrow, length);
        const WzString font = a.convert(a.narrow()), bigFont = a.convert(a.narrow());
        // When both names are empty the style's file names are left alone. The wide form sets them
        // even when they are empty.
        if (!font.isEmpty() || !bigFont.isEmpty())
        {
            style.setFileName(font);
            style.setBigFontFileName(bigFont);
        }
    }
    style.loadFonts(a.database());
    a.spend(1);
    a.geometry().text(position, normal, direction, message.chars(), message.getLength(), raw, style);
}

void readStyledText(const GrDataAccess& a) { styledText(a, false); }
void readWideStyledText(const GrDataAccess& a) { styledText(a, true); }

void readLwPolyline(const GrDataAccess& a)
{
    // The count is in bytes, not vertices. The bytes are the polyline's own stored fields, which a
    // temporary polyline reads back below.
    const std::uint32_t n = a.count(1);
    const std::uint8_t* p = a.take(n);
    if (!WzDbPolyline::desc()) grDataInvalid();  // no polyline class to draw with
    // Skips the padding to a whole word, which is whatever remains up to three bytes: 6 data bytes
    // are followed by 2, while 8 are followed by none. This works because the polyline data is the
    // last item of the record.
    a.take(std::min<std::uint64_t>(3, a.left()));
    WzUInt8Array bytes;
    bytes.setLogicalLength(n);
    if (n) std::memcpy(bytes.asArrayPtr(), p, n);
    WzDbDatabase* pDb = a.database();
    // The stored fields are read by the version of the file the database came from. If that is not
    // known, the database's own version is taken, and without a database the current one.
    int version = pDb ? pDb->sourceFileVersion() : 0;
    if (version <= 0) version = pDb ? pDb->version() : dwgCode(WzDwgVersion::Current);
    WzGrDataPolylineStream stream(version, pDb);
    stream.openRead(bytes);
    const WzSmartPtr<WzDbPolyline> pPolyline = WzDbPolyline::createObject();
    try
    {
        pPolyline->readOwnDwgFields(&stream);
    }
    catch (...)
    {
        // Closes the stream on the failure path too and passes the same exception on. draw catches
        // WzError, and other exception types leave it.
        stream.closeWrite();
        throw;
    }
    stream.closeWrite();
    a.spend(1);
    pPolyline->worldDraw(a.worldDraw());
}

void readRowOfDots(const GrDataAccess& a)
{
    const std::int32_t n = a.i32();
    const WzGePoint3d first = a.point();
    const WzGeVector3d step = a.vector();
    // Bounds the loop and the memory below, since the dots are computed from a count that no
    // stored data backs. A count of zero or less draws nothing.
    if (n > GrDataDrawer::kMaxDots) grDataInvalid();
    // Dots past the largest double make the record damaged before any is drawn.
    std::vector<WzGePoint3d> dots;
    for (std::int32_t i = 0; i < n; ++i)
    {
        const double k = double(i);
        // Each dot is computed from the first and not from the one before, so rounding does not
        // add up. First x 1 and step x 2 with a count of 3 give 1, 3 and 5.
        const WzGePoint3d pt(first.x + k * step.x, first.y + k * step.y, first.z + k * step.z);
        if (!std::isfinite(pt.x) || !std::isfinite(pt.y) || !std::isfinite(pt.z)) grDataInvalid();
        dots.push_back(pt);
    }
    // Charged per dot, unlike the records that cost 1, because a small record can ask for very
    // many dots.
    a.spend(dots.size());
    for (const WzGePoint3d& pt : dots)
    {
        // A dot is a polyline whose two points coincide.
        const WzGePoint3d pair[2] = {pt, pt};
        a.geometry().polyline(2, pair, nullptr, -1);
    }
}

void readEllipticalArc(const GrDataAccess& a)
{
    const WzGePoint3d centre = a.point();
    const WzGeVector3d normal = unitOrFail(a.vector());
    const double majorRadius = a.real(), minorRadius = a.real();
    double start = a.real(), end = a.real();
    const double rotation = std::remainder(a.real(), kGrDataTwoPi);
    // This word has no use here but must be read, or the fields would not end at the record end
    // and the record would count as damaged.
    a.i32();
    // Angles reduced: a sweep of a turn or more is the whole ellipse.
    if (end < start) std::swap(start, end);
    // Measured before the start is reduced, because reducing both angles separately could change
    // their distance. Start 7 and end 8 give a sweep of 1, so the arc runs from about 0.717 to
    // 1.717.
    const double sweep = end - start;
    start = std::remainder(start, kGrDataTwoPi);
    end = sweep >= kGrDataTwoPi ? start + kGrDataTwoPi : start + sweep;
    // The rotation is measured from the perpendicular that perpVector picks for the normal.
    // Crossing the normal with the turned axis puts the minor axis a quarter turn further on, in
    // the same plane.
    WzGeVector3d major = normal.perpVector();
    major.rotateBy(rotation, normal);
    const WzGeVector3d minor = normal.crossProduct(major);
    a.spend(1);
    a.geometry().ellipArc(WzGeEllipArc3d(centre, major, minor, majorRadius, minorRadius, start, end), nullptr, 0);
}

void readImage(const GrDataAccess& a)
{
    const std::int32_t w = a.i32(), h = a.i32();
    if (w < 1 || h < 1) grDataInvalid();
    const std::uint64_t pixels = std::uint64_t(w) * std::uint64_t(h);
    // The check precedes the allocation, so the block cannot be larger than the record.
    a.need(pixels, 4);
    std::vector<WzGiPixelBGRA32> block(pixels);
    for (std::uint64_t i = 0; i < pixels; ++i) block[i].value = a.u32();
    const WzGePoint3d origin = a.point();
    const WzGeVector3d u = a.vector(), v = a.vector();
    const std::int32_t transparency = a.i32();
    const WzGiImageBGRA32 image(std::uint32_t(w), std::uint32_t(h), block.data());
    WzStaticRxObject<WzGiRasterImageBGRA32> raster(&image, transparency);
    // The stored vectors span the whole image, while the drawable takes the step of one pixel: u
    // of (200, 0, 0) with a width of 100 becomes (2, 0, 0). Raster and drawable are locals that
    // end with this function, so the geometry must finish with them inside the call below.
    WzStaticRxObject<GrDataImageDrawable> drawable(&raster, origin, u / double(w), v / double(h), transparency > 0);
    a.spend(1);
    a.geometry().draw(&drawable);
}

void readPolygonSet(const GrDataAccess& a)
{
    // Every polygon takes at least 32 bytes: 28 that are skipped and 4 for its point count.
    // Checking the sum at once covers both runs, the skipped one and the counts.
    const std::uint32_t n = a.count(4 + 24 + 4);
    a.take(std::uint64_t(n) * 28);  // per polygon an unused word and point
    std::vector<std::uint32_t> counts;
    counts.reserve(n);
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const std::int32_t c = a.i32();
        if (c < 0) grDataInvalid();
        counts.push_back(std::uint32_t(c));
        // Summed in 64 bits, so the total cannot wrap, and it is checked against the record before
        // it is narrowed for the read.
        total += std::uint32_t(c);
    }
    a.need(total, 24);
    const std::vector<WzGePoint3d> pts = a.points(std::uint32_t(total));
    // Optional per-polygon arrays, each behind a word whose bit 0 says absent.
    std::vector<std::uint32_t> arrays[4];
    for (auto& array : arrays)
    {
        // The arrays may simply stop at the record end. Those not reached stay empty, and the
        // matching trait is then left as it is.
        if (a.left() < 4) break;
        if (a.u32() & 1) continue;
        a.need(n, 4);
        for (std::uint32_t i = 0; i < n; ++i) array.push_back(a.u32());
    }
    // Fill type 2 takes its colours from the first array and sets no transparency. Other fill
    // types take colours from the third array and transparencies from the fourth. The second array
    // is read just to reach the later ones.
    const bool outline = a.traits().fillType() == 2;
    const std::vector<std::uint32_t>& colors = outline ? arrays[0] : arrays[2];
    const std::vector<std::uint32_t>* pTransparency = outline ? nullptr : &arrays[3];
    a.spend(n);
    std::uint64_t first = 0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        if (!colors.empty()) a.traits().setTrueColor(WzCmEntityColor(colors[i]));
        if (pTransparency && !pTransparency->empty()) a.traits().setTransparency((*pTransparency)[i]);
        a.geometry().polygon(counts[i], pts.data() + first);
        // The points of all polygons lie in one run, so the start moves on by each count: counts
        // of 3 and 4 start at 0 and 3.
        first += counts[i];
    }
}

void polylineBody(const GrDataAccess& a)
{
    const std::vector<WzGePoint3d> pts = a.points(a.count(24));
    const std::uint8_t* flag = a.take(4);
    WzGeVector3d normal;
    // Zero means that a normal follows. The first byte of the word decides, and the other three
    // are skipped unread.
    const bool hasNormal = flag[0] == 0;
    if (hasNormal) normal = a.vector();
    // The marker is 64 bits wide here, whereas the separate marker record holds 32.
    const std::int64_t marker = std::int64_t(a.u64());
    a.spend(1);
    a.geometry().polyline(std::uint32_t(pts.size()), pts.data(), hasNormal ? &normal : nullptr, marker);
}

void readPolylineWithMarker(const GrDataAccess& a) { polylineBody(a); }

void readPolylineList(const GrDataAccess& a)
{
    // The body runs at least once, so a record without data fails in its count instead of passing
    // as an empty list.
    do
        polylineBody(a);
    while (!a.atEnd());
}

// --- traits ------------------------------------------------------------------------------

void readColor(const GrDataAccess& a) { a.traits().setColor(std::uint16_t(a.u32())); }

// The low 16 bits are the index. One that finds no layer gives the traits a null id.
void readLayer(const GrDataAccess& a) { a.traits().setLayer(a.layerAt(a.u32() & 0xFFFF)); }

// Just 15 bits count here, so 0x8003 is read as index 3.
void readLinetype(const GrDataAccess& a) { a.traits().setLineType(a.linetypeAt(a.u32() & 0x7FFF)); }

void readMarker(const GrDataAccess& a) { a.traits().setSelectionMarker(std::int64_t(a.i32())); }

void readFillType(const GrDataAccess& a) { a.traits().setFillType(std::int32_t(a.u32())); }

void readTrueColor(const GrDataAccess& a)
{
    // The top byte is the colour method. ByLayer, ByBlock and foreground carry no value, so their
    // lower 24 bits are cleared. An indexed colour goes through setColor with its low 16 bits.
    // With another method the current colour stays, and the record still counts as whole.
    const std::uint32_t packed = a.u32();
    const std::uint32_t method = packed >> 24;
    switch (method)
    {
    case WzCmEntityColor::kByLayer:
    case WzCmEntityColor::kByBlock:
    case WzCmEntityColor::kForeground: a.traits().setTrueColor(WzCmEntityColor(method << 24)); break;
    case WzCmEntityColor::kByColor: a.traits().setTrueColor(WzCmEntityColor(packed)); break;
    case WzCmEntityColor::kByACI: a.traits().setColor(std::uint16_t(packed & 0xFFFF)); break;
    default: break;
    }
}

void readLineweight(const GrDataAccess& a) { a.traits().setLineWeight(std::int32_t(a.u32())); }

void readLinetypeScale(const GrDataAccess& a) { a.traits().setLineTypeScale(a.real()); }

void readThickness(const GrDataAccess& a) { a.traits().setThickness(a.real()); }

void readPlotStyleName(const GrDataAccess& a)
{
    const std::int32_t type = a.i32();
    const std::uint32_t index = a.u32() & 0xFFFF;
    a.traits().setPlotStyleName(type, a.plotStyleAt(index));
}

void readMaterial(const GrDataAccess& a)
{
    const std::uint64_t handle = a.u64();
    WzDbDatabase* pDb = a.database();
    // A zero handle or a missing database gives the null id, which is still set and so replaces
    // the material of an earlier record.
    a.traits().setMaterial(pDb && handle ? pDb->getObjectId(false, WzDbHandle(handle)) : WzDbObjectId());
}

void readMapper(const GrDataAccess& a)
{
    // This word, the next and the one before the matrix are read to keep the position and then
    // dropped.
    a.i32();
    a.i32();
    WzGiMapper mapper;
    mapper.m_projection = a.i32();
    // The record stores one tiling value, which serves both directions.
    mapper.m_uTiling = mapper.m_vTiling = a.i32();
    mapper.m_autoTransform = a.i32();
    a.i32();
    mapper.m_transform = a.matrix();
    a.traits().setMapper(&mapper);
}

void readTransparency(const GrDataAccess& a) { a.traits().setTransparency(a.u32()); }

// --- transforms and clips ------------------------------------------------------------------

void readPushClipBoundary(const GrDataAccess& a)
{
    // Built on the heap because the geometry is given its address and may need it until the
    // matching pop, long after this reader has returned.
    auto p = std::make_unique<WzGiClipBoundary>();
    p->m_vNormal = a.vector();
    p->m_ptPoint = a.point();
    const std::uint32_t n = a.count(16);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const double x = a.real();
        p->m_Points.append(WzGePoint2d(x, a.real()));
    }
    p->m_xToClipSpace = a.matrix();
    p->m_xInverseBlockRefXForm = a.matrix();
    p->m_bClippingFront = a.i32() != 0;
    p->m_bClippingBack = a.i32() != 0;
    // Both depths are present in the record whether or not the front and back flags are set, so
    // they are read unconditionally.
    p->m_dFrontClipZ = a.real();
    p->m_dBackClipZ = a.real();
    p->m_bDrawBoundary = a.i32() != 0;
    a.geometry().pushClipBoundary(a.keep(std::move(p)));
    a.pushed(false);
}

void readPopClipBoundary(const GrDataAccess& a)
{
    // A pop with no open clip of this stream is ignored, so the stream cannot remove a clip that
    // its caller pushed. Transforms are guarded in the same way.
    if (a.popped(false)) a.geometry().popClipBoundary();
}

void readPushModelTransform(const GrDataAccess& a) { pushTransform(a, a.matrix()); }

void readPushModelTransformNormal(const GrDataAccess& a)
{
    const WzGeVector3d normal = unitOrFail(a.vector());
    // This push is made from a normal, but it is recorded as a model transform like the others, so
    // the same pop record takes it back.
    a.geometry().pushModelTransform(normal);
    a.pushed(true);
}

void readPopModelTransform(const GrDataAccess& a)
{
    if (a.popped(true)) a.geometry().popModelTransform();
}

void readPushTranslation2d(const GrDataAccess& a)
{
    // The flat forms and the identity, translation and scaling pushes begin with a word that is
    // not used but has to be passed over.
    a.i32();
    const double x = a.real(), y = a.real();
    pushTransform(a, WzGeMatrix3d::translation(WzGeVector3d(x, y, 0.0)));
}

void readPushScaling2d(const GrDataAccess& a)
{
    a.i32();
    const double x = a.real(), y = a.real();
    // Starts as the identity, so z keeps its scale of 1.
    WzGeMatrix3d m;
    m(0, 0) = x;
    m(1, 1) = y;
    pushTransform(a, m);
}

void readPushIdentity(const GrDataAccess& a)
{
    a.i32();
    pushTransform(a, WzGeMatrix3d());
}

void readPushTranslation(const GrDataAccess& a)
{
    a.i32();
    pushTransform(a, WzGeMatrix3d::translation(a.vector()));
}

void readPushScaling(const GrDataAccess& a)
{
    a.i32();
    const double x = a.real(), y = a.real(), z = a.real();
    WzGeMatrix3d m;
    m(0, 0) = x;
    m(1, 1) = y;
    m(2, 2) = z;
    pushTransform(a, m);
}

// The reader of each record type, from the shared opcode table.
#define WZ_GRDATA_READER_0(name) nullptr
// The third column of a table row, 0 or 1, selects one of these two macros. A row for Circle with
// 1 becomes &readCircle, and with 0 a null pointer.
#define WZ_GRDATA_READER_1(name) &read##name
// The code column is not used here, so a reader's place in the array is its row's place in the
// table. Rows must stand in the order of their codes, without gaps.
#define WZ_GRDATA_OP(code, name, read) WZ_GRDATA_READER_##read(name),
const GrDataReader kGrDataReaders[] = {
#include "database/proxies/WzGrDataOpcodes.def"
};
#undef WZ_GRDATA_OP
#undef WZ_GRDATA_READER_0
#undef WZ_GRDATA_READER_1
// Catches a row too many or too few at compile time, though not two rows in the wrong order.
static_assert(std::size(kGrDataReaders) == WzGrDataSaver::kOpcodeCount);
} // namespace

// Keeps the pointer without copying the data, which must outlive the drawer. Null data is given
// length 0, so draw returns at once.
GrDataDrawer::GrDataDrawer(const std::uint8_t* pData, std::uint32_t length, WzDbDatabase* pDb) noexcept
    : m_pData(pData), m_length(pData ? length : 0), m_pDb(pDb)
{
}

GrDataDrawer::~GrDataDrawer() = default;

// Walks the records in order and returns true in every case; how it went is left in the damaged
// and stopped flags and the record count. A bad record body is skipped, while a bad record size
// ends the walk.
bool GrDataDrawer::draw(WzGiWorldDraw* pWd)
{
    m_damaged = m_stopped = false;
    m_recordsDrawn = 0;
    m_primitives = 0;
    m_pushed.clear();
    if (!pWd || m_length < kGrDataRecordHead) return true;
    m_pWd = pWd;
    // A database found through the context is kept for later draws, as the caches of layers,
    // linetypes and plot styles refer to it.
    if (!m_pDb && pWd->context()) m_pDb = pWd->context()->database();
    const Access access{*this};
    m_pos = kGrDataRecordHead;
    while (m_pos < m_length)
    {
        const std::uint32_t start = m_pos;
        // One to seven leftover bytes cannot hold the size and type words, so the stream ends here
        // as damaged.
        if (m_length - start < kGrDataRecordHead)
        {
            m_stopped = true;
            break;
        }
        // Provisional, so that the two head words can be read before the record's real end is
        // known.
        m_recordEnd = m_length;
        const std::int32_t size = access.i32();
        m_type = access.i32();
        // The size includes its own 8 bytes: a record at 8 with size 32 ends at 40, and size 8
        // means no data. Without a believable size the start of the next record is unknown, so the
        // walk stops. Refusing sizes below 8 also guarantees that each round moves forward.
        if (size < std::int32_t(kGrDataRecordHead) || std::uint32_t(size) > m_length - start)
        {
            m_stopped = true;
            break;
        }
        m_recordEnd = start + std::uint32_t(size);
        const GrDataReader reader =
            m_type >= 0 && m_type < WzGrDataSaver::kOpcodeCount ? kGrDataReaders[m_type] : nullptr;
        bool whole = false;
        if (reader)
        {
            try
            {
                reader(access);
                // Bytes left unread mark the stream as damaged even though the reader succeeded
                // and its output has already been drawn.
                whole = m_pos == m_recordEnd;
            }
            catch (const WzError&)
            {
                // The record is skipped; the stream counts as damaged.
            }
        }
        else
            whole = m_recordEnd == start + kGrDataRecordHead && m_type >= 0 && m_type < WzGrDataSaver::kOpcodeCount;
        // A known type without a reader is whole when it carries no data, but it does not count as
        // drawn.
        if (whole && reader) ++m_recordsDrawn;
        if (!whole) m_damaged = true;
        // Set to the record end whatever the reader consumed, so a failed or short read cannot
        // shift the next record.
        m_pos = m_recordEnd;
        if (m_primitives > kMaxPrimitives)
        {
            m_stopped = true;
            break;
        }
    }
    if (m_stopped) m_damaged = true;
    // What the stream left pushed is popped, the last push first.
    while (!m_pushed.empty())
    {
        // Going back strictly in reverse keeps transforms and clips nested, and leaves the
        // geometry as the caller handed it over.
        if (m_pushed.back())
            pWd->geometry().popModelTransform();
        else
            pWd->geometry().popClipBoundary();
        m_pushed.pop_back();
    }
    // The world draw belongs to the caller and is valid just for this call.
    m_pWd = nullptr;
    return true;
}

// Draws an entity as its bounding box with its class name at the lowest corner. Returns the error
// of the extents query when there are no bounds to draw, and eOk without drawing when the box is
// empty.
int wzDrawClassNameBox(const WzDbEntity* pEntity, WzGiWorldDraw* pWd, WzDbDatabase* pDb)
{
    if (!pEntity || !pWd) return eInvalidInput;
    // Starts inside out, with the minimum above the maximum. If the query leaves it untouched, the
    // order test below fails and nothing is drawn.
    WzGeExtents3d box(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
    // Entities answer their bounds through their geometric extents (drawn
    // for extents, so a proxy's come from its graphics).
    WzResult result = pEntity->bounds(box);
    if (result == eInvalidExtents) result = pEntity->getGeomExtents(box);
    if (result != eOk) return result;
    const WzGePoint3d lo = box.minPoint(), hi = box.maxPoint();
    // Written as a negated whole so that a NaN coordinate counts as empty too.
    if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) return eOk;
    WzString name;
    // A proxy is labelled with the class it stands for, not with the proxy class itself.
    if (const auto* pProxy = dynamic_cast<const WzDbProxyEntity*>(pEntity))
        name = pProxy->proxiedClassName();
    else if (const WzRxClass* pClass = pEntity->dynamicClass())
        name = pClass->className();
    WzGiTextStyle style;
    if (pDb) fillGiTextStyleFromId(pDb->firstTextStyleId(), style);
    WzGiWorldGeometry& geometry = pWd->geometry();
    geometry.text(lo, WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), name.chars(), -1, false, style);
    const WzGePoint3d bottom[5] = {WzGePoint3d(lo.x, lo.y, lo.z), WzGePoint3d(hi.x, lo.y, lo.z),
                                   WzGePoint3d(hi.x, hi.y, lo.z), WzGePoint3d(lo.x, hi.y, lo.z),
                                   WzGePoint3d(lo.x, lo.y, lo.z)};
    geometry.polyline(5, bottom, nullptr, -1);
    // A flat box is finished with the one rectangle. Otherwise the top rectangle and four upright
    // edges complete the twelve edges.
    if (lo.z != hi.z)
    {
        const WzGePoint3d top[5] = {WzGePoint3d(hi.x, hi.y, hi.z), WzGePoint3d(hi.x, lo.y, hi.z),
                                    WzGePoint3d(lo.x, lo.y, hi.z), WzGePoint3d(lo.x, hi.y, hi.z),
                                    WzGePoint3d(hi.x, hi.y, hi.z)};
        geometry.polyline(5, top, nullptr, -1);
        for (const WzGePoint2d& corner :
             {WzGePoint2d(hi.x, hi.y), WzGePoint2d(hi.x, lo.y), WzGePoint2d(lo.x, lo.y), WzGePoint2d(lo.x, hi.y)})
        {
            const WzGePoint3d edge[2] = {WzGePoint3d(corner.x, corner.y, hi.z), WzGePoint3d(corner.x, corner.y, lo.z)};
            geometry.polyline(2, edge, nullptr, -1);
        }
    }
    return eOk;
}
