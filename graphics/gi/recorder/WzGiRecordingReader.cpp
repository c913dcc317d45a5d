/*
 * Replays a binary recording by decoding its records one after another and making the matching
 * call on a geometry destination, on sub-entity traits or on a conveyor context. Both play methods
 * wrap the stream in a Source, a cursor bounded by the end position, and hand it to run, which
 * reads a kind word and dispatches on it. Arrays are read into numbered scratch buffers whose
 * numbering restarts with the next record, so a destination may use what it receives just until
 * its call returns. Malformed data throws WzError, and by then the records before it have already
 * been delivered.
 */
#include "graphics/gi/recorder/WzGiRecordingReader.h"

#include <cmath>
#include <cstring>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "graphics/gi/WzGiPolyline.h"
#include "graphics/gi/WzGiShellData.h"
#include "graphics/gi/WzGiSubEntityTraits.h"
#include "graphics/gi/conveyor/WzGiConveyorContext.h"
#include "graphics/gi/conveyor/WzGiConveyorGeometry.h"
#include "graphics/gi/recorder/WzGiGeometryRecorder.h"
#include "graphics/gi/recorder/WzGiRecordLayout.h"
#include "graphics/gi/recorder/WzGiTraitRecords.h"
#include "runtime/WzCmEntityColor.h"
#include "runtime/WzError.h"
#include "runtime/WzStreamBuf.h"

using namespace WzGiRecordBits;

namespace
{
// A lightweight polyline over the segment records of a recording.
class WzGiRecordedPolyline : public WzGiPolyline
{
public:
    // Reference counting does nothing because the object is a local of the pline case in
    // playGeometry; holding a reference does not keep it alive after plineProc returns.
    void addReference() override {}
    void releaseReference() override {}

    std::uint32_t numVerts() const override { return m_n; }
    bool isClosed() const override { return m_bClosed; }
    WzGeVector3d normal() const override { return m_normal; }
    double thickness() const override { return m_thickness; }
    double constantWidth() const override { return m_constantWidth; }
    // Judged from the segments alone with an exact comparison to zero; the constant width is
    // reported separately and plays no part here.
    bool hasWidth() const override
    {
        for (std::uint32_t i = 0; i < m_n; ++i)
            if (m_pSeg[i].startWidth != 0 || m_pSeg[i].endWidth != 0) return true;
        return false;
    }
    bool hasPlinegen() const override { return m_bPlinegen; }
    double elevation() const override { return m_elevation; }
    // An index past the last segment answers kEmpty instead of reading beyond the array.
    SegType segType(std::uint32_t i) const override
    {
        return i < m_n ? static_cast<SegType>(m_pSeg[i].type) : kEmpty;
    }
    // For an index out of range the caller's segment stays as it was; the other getters that fill
    // a curve or a point behave the same way.
    void getLineSegAt(std::uint32_t i, WzGeLineSeg3d& s) const override
    {
        if (i < m_n) s.set(lift(m_pSeg[i].start), lift(m_pSeg[i].end));
    }
    void getLineSegAt(std::uint32_t i, WzGeLineSeg2d& s) const override
    {
        if (i < m_n) s.set(m_pSeg[i].start, m_pSeg[i].end);
    }
    // The 3D arc is made from three points: the 2D arc is built from the bulge first, a point in
    // its middle is taken, and the two ends and that point are lifted to world space.
    void getArcSegAt(std::uint32_t i, WzGeCircArc3d& arc) const override
    {
        if (i >= m_n) return;
        WzGeCircArc2d a2;
        getArcSegAt(i, a2);
        WzGeInterval iv;
        a2.getInterval(iv);
        // The middle of the parameter range lies well away from both ends, so the three points
        // settle the circle and which way round it the arc runs. For an interval of 0 to 2 the arc
        // is evaluated at 1.
        const WzGePoint2d mid = a2.evalPoint((iv.lowerBound() + iv.upperBound()) / 2);
        arc.set(lift(m_pSeg[i].start), lift(mid), lift(m_pSeg[i].end));
    }
    void getArcSegAt(std::uint32_t i, WzGeCircArc2d& arc) const override
    {
        if (i < m_n) arc.set(m_pSeg[i].start, m_pSeg[i].end, m_pSeg[i].bulge, false);
    }
    void getPointAt(std::uint32_t i, WzGePoint2d& p) const override
    {
        if (i < m_n) p = m_pSeg[i].start;
    }
    double getBulgeAt(std::uint32_t i) const override { return i < m_n ? m_pSeg[i].bulge : 0.0; }
    // Unlike the curve getters this one writes its outputs for a bad index too, as zeros.
    void getWidthsAt(std::uint32_t i, double& w0, double& w1) const override
    {
        w0 = i < m_n ? m_pSeg[i].startWidth : 0.0;
        w1 = i < m_n ? m_pSeg[i].endWidth : 0.0;
    }

    // Takes a point of the polyline's own plane to world space: the elevation becomes its z, then
    // the plane's matrix is applied. With elevation 5, (1, 2) becomes (1, 2, 5) before the
    // transform.
    WzGePoint3d lift(const WzGePoint2d& p) const
    {
        WzGePoint3d q(p.x, p.y, m_elevation);
        return q.transformBy(WzGeMatrix3d::planeToWorld(m_normal));
    }

    bool m_bClosed = false;
    WzGeVector3d m_normal;
    double m_thickness = 0, m_constantWidth = 0, m_elevation = 0;
    bool m_bPlinegen = false;
    std::uint32_t m_n = 0;
    // Borrowed from the reader's scratch buffer, not owned; m_n is the number of segments behind
    // it and must be set along with it.
    const WzGiRecordedSegment* m_pSeg = nullptr;
};

// The tolerance applies to each component separately. A recorded extrusion of (1e-11, 0, 0)
// therefore counts as zero and is replayed as no extrusion.
bool isZeroVector(const WzGeVector3d& v) noexcept
{
    return std::fabs(v.x) <= 1e-10 && std::fabs(v.y) <= 1e-10 && std::fabs(v.z) <= 1e-10;
}
}  // namespace

// The read cursor of one replay. It counts its position itself instead of asking the stream, so
// bytes must be taken through read or the two drift apart. Within a record pos does not pass end,
// which keeps the unsigned difference end - pos from wrapping.
struct WzGiRecordingReader::Source
{
    WzStreamBuf& s;
    std::uint64_t pos;
    std::uint64_t end;
    // Number of the next free scratch buffer within the current record. Advancing it for each
    // array keeps the arrays of one record from overwriting one another.
    std::size_t slot = 0;

    void read(void* p, std::uint64_t n)
    {
        // Compared with what is left, since pos + n could wrap for a huge n. The test comes before
        // the first byte is taken, so a refused read does not move the cursor.
        if (n > end - pos) throw WzError(eUnexpectedEndOfFile);
        auto* b = static_cast<std::uint8_t*>(p);
        while (n)
        {
            // readBytes takes a 32-bit count, so long reads go in pieces: 0x50000000 bytes are
            // read as 0x40000000 and then 0x10000000.
            const std::uint32_t k = static_cast<std::uint32_t>(n < 0x40000000u ? n : 0x40000000u);
            s.readBytes(b, k);
            b += k;
            n -= k;
            pos += k;
        }
    }
    // Copies the bytes as they lie in memory, so T must be a plain type of exactly the recorded
    // width. Changing the type at a call site shifts all the fields that follow.
    template <class T>
    T get()
    {
        T v;
        read(&v, sizeof(T));
        return v;
    }
    WzGePoint3d point() { return get<WzGePoint3d>(); }
    WzGeVector3d vector() { return get<WzGeVector3d>(); }
    // A count of elements of `size` bytes must fit in what is left.
    void need(std::int64_t count, std::uint64_t size) const
    {
        // Dividing the remaining bytes avoids the overflow that count * size could have. With 50
        // bytes left and elements of 24, a count of 2 passes and 3 throws. Callers check before
        // they ask for scratch memory, so a damaged count cannot cause a huge allocation.
        if (count < 0 || static_cast<std::uint64_t>(count) > (end - pos) / size) throw WzError(eInvalidInput);
    }
};

WzGiRecordingReader::WzGiRecordingReader() = default;
WzGiRecordingReader::~WzGiRecordingReader() = default;

// Hands out buffer number slot with room for n elements of size bytes. Old contents are not
// cleared, so the caller must fill what it uses. The pointer holds until the same slot is asked
// for again with a larger size.
void* WzGiRecordingReader::scratch(std::size_t slot, std::uint64_t n, std::uint32_t size)
{
    // Growing the outer list moves the inner vectors but not their bytes, so pointers already
    // given out for lower slots of this record stay valid.
    if (slot >= m_scratch.size()) m_scratch.resize(slot + 1);
    std::vector<std::uint8_t>& b = m_scratch[slot];
    // One spare byte pair keeps a text's terminator.
    const std::size_t bytes = static_cast<std::size_t>(n * size) + 2;
    // Buffers grow and are not cut back, so replaying records of similar size soon stops
    // allocating.
    if (b.size() < bytes) b.resize(bytes);
    // Because of the spare bytes this is non-null even for n = 0. Callers that must pass null for
    // an empty array have to test the count themselves.
    return b.data();
}

// Starts at the stream's current position, so the caller rewinds or seeks first; end is an
// absolute stream position, not a length. A trait record met on this path is an error.
void WzGiRecordingReader::play(WzStreamBuf& stream, std::uint64_t end, WzGiConveyorGeometry& destination)
{
    Source src{stream, stream.position(), end};
    run(src, destination, false, nullptr, nullptr);
}

// Any of the three receivers may be null. The records meant for an absent one are still decoded in
// full, which is what brings the cursor to the next record.
void WzGiRecordingReader::playWithTraits(WzStreamBuf& stream, std::uint64_t end, WzGiConveyorGeometry* pDestination,
                                         WzGiSubEntityTraits* pTraits, WzGiConveyorContext* pContext)
{
    Source src{stream, stream.position(), end};
    run(src, pDestination ? *pDestination : WzGiEmptyGeometry::kVoid(), true, pTraits, pContext);
}

// Records carry no length: the next one begins where the handler of the last stopped reading. A
// handler that reads one field too few or too many makes run take the wrong four bytes for a kind.
void WzGiRecordingReader::run(Source& src, WzGiConveyorGeometry& geom, bool bTraits, WzGiSubEntityTraits* pTraits,
                              WzGiConveyorContext* pContext)
{
    while (src.pos < src.end)
    {
        const std::uint32_t kind = src.get<std::uint32_t>();
        // Frees the previous record's buffers for reuse; without it the list of buffers would grow
        // with the number of records.
        src.slot = 0;
        if (isWzGiTraitRecord(kind))
        {
            // The order of the test matters: without traits playTrait is not entered at all. Its
            // false answer, for a kind or colour form it does not know, ends the replay too, since
            // the size of such a record is unknown.
            if (!bTraits || !playTrait(src, kind, pTraits, pContext)) throw WzError(eInvalidInput);
            continue;
        }
        playGeometry(src, kind, geom);
    }
}

// Reads one trait value and passes it on if there is a receiver. The value is read before the null
// test in each case, so the cursor advances equally with or without traits.
bool WzGiRecordingReader::playTrait(Source& src, std::uint32_t kind, WzGiSubEntityTraits* t,
                                   WzGiConveyorContext* pContext)
{
    // Eight bytes are taken whatever the pointer width of the build, then narrowed to an address.
    auto id = [&] { return WzDbObjectId(reinterpret_cast<WzDbStub*>(static_cast<std::uintptr_t>(src.get<std::uint64_t>()))); };
    auto ptr = [&] { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(src.get<std::uint64_t>())); };
    switch (kind)
    {
    case kTraitColor:
    {
        // The form byte decides the size of what follows: 0 means a 16-bit colour index, 1 a
        // 32-bit true colour. Any other value leaves the length unknown, hence the false.
        const std::uint8_t form = src.get<std::uint8_t>();
        if (form == 0)
        {
            const std::uint16_t index = src.get<std::uint16_t>();
            if (t) t->setColor(index);
        }
        else if (form == 1)
        {
            const WzCmEntityColor c(src.get<std::uint32_t>());
            if (t) t->setTrueColor(c);
        }
        else return false;
        return true;
    }
    case kTraitLayer: { const WzDbObjectId v = id(); if (t) t->setLayer(v); return true; }
    case kTraitLinetype: { const WzDbObjectId v = id(); if (t) t->setLineType(v); return true; }
    case kTraitSelectionMarker: { const auto v = src.get<std::int64_t>(); if (t) t->setSelectionMarker(v); return true; }
    case kTraitFillType: { const auto v = src.get<std::int32_t>(); if (t) t->setFillType(v); return true; }
    case kTraitFillPlane:
    {
        // The vector follows just when the flag is set, so the body is 1 or 25 bytes long. Without
        // it the traits receive null, meaning no fill plane, rather than a zero vector.
        const bool bPresent = src.get<std::uint8_t>() != 0;
        WzGeVector3d v;
        if (bPresent) v = src.vector();
        if (t) t->setFillPlane(bPresent ? &v : nullptr);
        return true;
    }
    case kTraitLineweight: { const auto v = src.get<std::int32_t>(); if (t) t->setLineWeight(v); return true; }
    case kTraitLinetypeScale: { const auto v = src.get<double>(); if (t) t->setLineTypeScale(v); return true; }
    case kTraitThickness: { const auto v = src.get<double>(); if (t) t->setThickness(v); return true; }
    case kTraitPlotStyle:
    {
        // Read into locals because C++ leaves the evaluation order of function arguments open; two
        // reads inside one call could swap the fields. The same holds for the geometry records.
        const auto type = src.get<std::int32_t>();
        const WzDbObjectId v = id();
        if (t) t->setPlotStyleName(type, v);
        return true;
    }
    // Has no payload, and goes to the conveyor context instead of the traits.
    case kTraitModified:
        if (pContext) pContext->onTraitsModified();
        return true;
    case kTraitMaterial: { const WzDbObjectId v = id(); if (t) t->setMaterial(v); return true; }
    case kTraitMapper: { const void* p = ptr(); if (t) t->setMapper(static_cast<const WzGiMapper*>(p)); return true; }
    case kTraitVisualStyle: { const WzDbObjectId v = id(); if (t) t->setVisualStyle(v); return true; }
    case kTraitTransparency: { const auto v = src.get<std::uint32_t>(); if (t) t->setTransparency(v); return true; }
    case kTraitDrawFlags: { const auto v = src.get<std::uint32_t>(); if (t) t->setDrawFlags(v); return true; }
    case kTraitSelectionGeom: { const auto v = src.get<std::uint8_t>(); if (t) t->setSelectionGeom(v != 0); return true; }
    case kTraitShadowFlags: { const auto v = src.get<std::uint32_t>(); if (t) t->setShadowFlags(v); return true; }
    case kTraitSectionable: { const auto v = src.get<std::uint8_t>(); if (t) t->setSectionable(v != 0); return true; }
    case kTraitSelectionFlags:
    {
        // Stored in four bytes but handed on as one, so all four must be consumed even though just
        // the low eight bits arrive.
        const auto v = src.get<std::uint32_t>();
        if (t) t->setSelectionFlags(static_cast<std::uint8_t>(v));
        return true;
    }
    case kTraitSecondaryColor:
    {
        const WzCmEntityColor c(src.get<std::uint32_t>());
        if (t) t->setSecondaryTrueColor(c);
        return true;
    }
    case kTraitLineStyleModifiers:
    {
        const void* p = ptr();
        if (t) t->setLineStyleModifiers(static_cast<const WzGiLineStyleModifiers*>(p));
        return true;
    }
    case kTraitFill: { const void* p = ptr(); if (t) t->setFill(static_cast<const WzGiFill*>(p)); return true; }
    default: return false;
    }
}

// Decodes the body of one geometry record and makes one call on the destination. The lambdas below
// share the cursor and draw their buffers from consecutive scratch slots; the order in which they
// are called is the layout of the record.
void WzGiRecordingReader::playGeometry(Source& src, std::uint32_t kind, WzGiConveyorGeometry& geom)
{
    using R = WzGiGeometryRecorder;
    // No points gives null and uses up no slot. A negative count is refused by need before any
    // memory is asked for.
    auto points = [&](std::int64_t n) -> const WzGePoint3d* {
        src.need(n, 24);
        if (n == 0) return nullptr;
        auto* p = static_cast<WzGePoint3d*>(scratch(src.slot++, std::uint64_t(n), 24));
        src.read(p, std::uint64_t(n) * 24);
        return p;
    };
    // A count too large for the signed type turns negative in the cast and is refused by need.
    // Unlike points, an empty array still gives a non-null pointer.
    auto array = [&](std::uint64_t n, std::uint32_t size) -> void* {
        src.need(static_cast<std::int64_t>(n), size);
        void* p = scratch(src.slot++, n, size);
        src.read(p, n * size);
        return p;
    };
    // For records that store the vector unconditionally, with zeros standing for none. The result
    // points at the caller's v, which therefore has to outlive the destination call.
    auto extrusion = [&](WzGeVector3d& v) -> const WzGeVector3d* {
        v = src.vector();
        return isZeroVector(v) ? nullptr : &v;
    };
    auto ptr = [&] { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(src.get<std::uint64_t>())); };
    // A block of per-element data: its count is 0 or the element count.
    auto blockCount = [&](std::uint64_t expected) -> std::uint32_t {
        // The receiver gets no separate count for these arrays, so it must match the topology. For
        // a shell of 12 edges, 0 or 12 is accepted and 6 throws.
        const std::uint32_t count = src.get<std::uint32_t>();
        if (count != 0 && count != expected) throw WzError(eInvalidInput);
        return count;
    };
    // A count of 0 ends the block right there, with no mask after it. Otherwise the mask tells
    // which arrays follow, in the order of the tests below, so the tests must not be reordered.
    // The filled d refers to scratch memory.
    auto edgeBlock = [&](std::uint64_t expected, WzGiEdgeData& d) -> const WzGiEdgeData* {
        const std::uint32_t n = blockCount(expected);
        if (!n) return nullptr;
        const std::uint16_t m = src.get<std::uint16_t>();
        if (m & kEdgeColors) d.setColors(static_cast<const std::int16_t*>(array(n, 2)));
        if (m & kEdgeTrueColors) d.setTrueColors(static_cast<const WzCmEntityColor*>(array(n, 4)));
        if (m & kEdgeLayers) d.setLayers(static_cast<const WzDbObjectId*>(array(n, 8)));
        if (m & kEdgeLinetypes) d.setLinetypes(static_cast<const WzDbObjectId*>(array(n, 8)));
        if (m & kEdgeMarkers) d.setSelectionMarkers(static_cast<const std::int64_t*>(array(n, 8)));
        if (m & kEdgeVisibility) d.setVisibility(static_cast<const std::uint8_t*>(array(n, 1)));
        return &d;
    };
    auto faceBlock = [&](std::uint64_t expected, WzGiFaceData& d) -> const WzGiFaceData* {
        const std::uint32_t n = blockCount(expected);
        if (!n) return nullptr;
        const std::uint16_t m = src.get<std::uint16_t>();
        if (m & kFaceColors) d.setColors(static_cast<const std::int16_t*>(array(n, 2)));
        if (m & kFaceTrueColors) d.setTrueColors(static_cast<const WzCmEntityColor*>(array(n, 4)));
        if (m & kFaceLayers) d.setLayers(static_cast<const WzDbObjectId*>(array(n, 8)));
        if (m & kFaceMarkers) d.setSelectionMarkers(static_cast<const std::int64_t*>(array(n, 8)));
        if (m & kFaceNormals) d.setNormals(static_cast<const WzGeVector3d*>(array(n, 24)));
        if (m & kFaceVisibility) d.setVisibility(static_cast<const std::uint8_t*>(array(n, 1)));
        if (m & kFaceMaterials) d.setMaterials(static_cast<const WzDbObjectId*>(array(n, 8)));
        // The bytes are used in place as WzGiMapper objects, so 144 must equal the size of that
        // type; the other element sizes here carry the same condition.
        if (m & kFaceMappers) d.setMappers(static_cast<const WzGiMapper*>(array(n, 144)));
        if (m & kFaceTransparency) d.setTransparency(static_cast<const std::uint32_t*>(array(n, 4)));
        return &d;
    };
    auto vertexBlock = [&](std::uint64_t expected, WzGiVertexData& d) -> const WzGiVertexData* {
        const std::uint32_t n = blockCount(expected);
        if (!n) return nullptr;
        const std::uint16_t m = src.get<std::uint16_t>();
        // The orientation word follows the mask unconditionally, even when no mask bit is set, and
        // must be read before the arrays.
        d.setOrientationFlag(src.get<std::uint16_t>());
        if (m & kVertexNormals) d.setNormals(static_cast<const WzGeVector3d*>(array(n, 24)));
        if (m & kVertexTrueColors) d.setTrueColors(static_cast<const WzCmEntityColor*>(array(n, 4)));
        if (m & kVertexMappingCoords) d.setMappingCoords(static_cast<const WzGePoint3d*>(array(n, 24)));
        return &d;
    };
    // Text: a negative stored length replays as -1 with the stored characters.
    auto text = [&](std::int32_t& length) -> const char16_t* {
        const std::int32_t stored = src.get<std::int32_t>();
        // Widened before negating, because the smallest 32-bit integer has no positive
        // counterpart. A stored -5 gives 5 characters to read and a replayed length of -1; a
        // stored 5 gives 5 for both.
        const std::int64_t n = stored < 0 ? -static_cast<std::int64_t>(stored) : stored;
        src.need(n, 2);
        auto* p = static_cast<char16_t*>(scratch(src.slot++, std::uint64_t(n), 2));
        src.read(p, std::uint64_t(n) * 2);
        // Lands in the two spare bytes that scratch adds. An empty text thus arrives as a
        // terminated empty string, not as null.
        p[n] = 0;
        length = stored < 0 ? -1 : stored;
        return p;
    };

    switch (kind)
    {
    case R::kExtents:
    {
        // Declarators in one statement are initialised from left to right, so a is certain to take
        // the first point in the stream and b the second.
        const WzGePoint3d a = src.point(), b = src.point();
        const bool flag = src.get<std::uint8_t>() != 0;
        geom.extentsProc(WzGeExtents3d(a, b), flag);
        return;
    }
    case R::kCircle:
    {
        const WzGePoint3d c = src.point();
        const double r = src.get<double>();
        const WzGeVector3d n = src.vector();
        // Must stay in scope up to the call, since pE may point to it.
        WzGeVector3d e;
        const WzGeVector3d* pE = extrusion(e);
        geom.circleProc(c, r, n, pE);
        return;
    }
    case R::kCircle3pt:
    {
        const WzGePoint3d a = src.point(), b = src.point(), c = src.point();
        WzGeVector3d e;
        const WzGeVector3d* pE = extrusion(e);
        geom.circle3ptProc(a, b, c, pE);
        return;
    }
    case R::kCircArc:
    {
        const WzGePoint3d c = src.point();
        const double r = src.get<double>();
        const WzGeVector3d n = src.vector(), s = src.vector();
        const double sweep = src.get<double>();
        // The arc type takes two bytes in the record, although circArcProc receives it as a 32-bit
        // value.
        const std::uint16_t type = src.get<std::uint16_t>();
        WzGeVector3d e;
        const WzGeVector3d* pE = extrusion(e);
        geom.circArcProc(c, r, n, s, sweep, type, pE);
        return;
    }
    case R::kCircArc3pt:
    {
        const WzGePoint3d a = src.point(), b = src.point(), c = src.point();
        const std::uint16_t type = src.get<std::uint16_t>();
        WzGeVector3d e;
        const WzGeVector3d* pE = extrusion(e);
        geom.circArc3ptProc(a, b, c, type, pE);
        return;
    }
    case R::kPolyline:
    {
        const std::uint32_t n = src.get<std::uint32_t>();
        const WzGePoint3d* p = points(n);
        // Here mask bits, not zero values, say whether a vector is present. A zero normal recorded
        // with its bit set comes back as a zero vector, not as null. A marker without its bit
        // becomes -1.
        const std::uint16_t m = src.get<std::uint16_t>();
        WzGeVector3d nv, ev;
        if (m & kPolyNormal) nv = src.vector();
        if (m & kPolyExtrusion) ev = src.vector();
        const std::int64_t marker = (m & kPolyMarker) ? src.get<std::int64_t>() : -1;
        geom.polylineProc(n, p, (m & kPolyNormal) ? &nv : nullptr, (m & kPolyExtrusion) ? &ev : nullptr, marker);
        return;
    }
    case R::kPline:
    {
        WzGiRecordedPolyline pl;
        pl.m_bClosed = src.get<std::uint8_t>() != 0;
        pl.m_normal = src.vector();
        pl.m_thickness = src.get<double>();
        pl.m_constantWidth = src.get<double>();
        pl.m_bPlinegen = src.get<std::uint8_t>() != 0;
        pl.m_elevation = src.get<double>();
        pl.m_n = src.get<std::uint32_t>();
        // The segments are read in place, 64 bytes apiece, which must be the size of
        // WzGiRecordedSegment. They are used before the next record reuses the slot.
        pl.m_pSeg = static_cast<const WzGiRecordedSegment*>(array(pl.m_n, 64));
        const bool bXfm = src.get<std::uint8_t>() != 0;
        WzGeMatrix3d m;
        // 128 bytes are the 16 doubles of the matrix, copied as they lie in memory.
        if (bXfm) src.read(&m, 128);
        const std::uint32_t from = src.get<std::uint32_t>();
        const std::uint32_t count = src.get<std::uint32_t>();
        geom.plineProc(pl, bXfm ? &m : nullptr, from, count);
        return;
    }
    case R::kPolygon:
    {
        const std::uint32_t n = src.get<std::uint32_t>();
        const WzGePoint3d* p = points(n);
        // One byte wide here, while the polyline record keeps the same bits in two.
        const std::uint8_t m = src.get<std::uint8_t>();
        WzGeVector3d nv, ev;
        if (m & kPolyNormal) nv = src.vector();
        if (m & kPolyExtrusion) ev = src.vector();
        geom.polygonProc(n, p, (m & kPolyNormal) ? &nv : nullptr, (m & kPolyExtrusion) ? &ev : nullptr);
        return;
    }
    case R::kMesh:
    {
        // The 32-bit numbers are widened to 64 bits so that their product cannot wrap before it is
        // checked.
        const std::uint64_t rows = src.get<std::uint32_t>(), cols = src.get<std::uint32_t>();
        const std::uint64_t nVerts = rows * cols;
        if (nVerts > 0x7FFFFFFFu) throw WzError(eInvalidInput);
        const WzGePoint3d* p = points(static_cast<std::int64_t>(nVerts));
        // Edges along the rows plus edges along the columns: 3 rows by 4 columns give 3 * 3 + 4 *
        // 2 = 17 edges and 2 * 3 = 6 faces. The test for zero keeps the unsigned cols - 1 and rows
        // - 1 from wrapping.
        const std::uint64_t nEdges = rows && cols ? rows * (cols - 1) + cols * (rows - 1) : 0;
        const std::uint64_t nFaces = rows && cols ? (rows - 1) * (cols - 1) : 0;
        WzGiEdgeData ed;
        WzGiFaceData fd;
        WzGiVertexData vd;
        const WzGiEdgeData* pE = edgeBlock(nEdges, ed);
        const WzGiFaceData* pF = faceBlock(nFaces, fd);
        const WzGiVertexData* pV = vertexBlock(nVerts, vd);
        geom.meshProc(static_cast<std::uint32_t>(rows), static_cast<std::uint32_t>(cols), p, pE, pF, pV);
        return;
    }
    case R::kShell:
    case R::kTtfPolyDraw:
    {
        const std::uint32_t nv = src.get<std::uint32_t>();
        const WzGePoint3d* p = points(nv);
        const std::uint32_t size = src.get<std::uint32_t>();
        // shellProc takes the list size as a signed 32-bit number, so larger values are refused
        // before the cast.
        if (size > 0x7FFFFFFFu) throw WzError(eInvalidInput);
        const auto* pList = size ? static_cast<const std::int32_t*>(array(size, 4)) : nullptr;
        // The expected block sizes are derived from the list itself. For {4, 0, 1, 2, 3, -3, 4, 5,
        // 6} that is 1 face and 4 + 3 = 7 edges, as the hole adds edges but no face.
        const WzGiFaceListCounts counts = wzGiCountFaceList(size, pList);
        WzGiFaceData fd;
        // Both kinds begin alike; this one continues with a type byte per vertex and a face block,
        // and has no edge or vertex block.
        if (kind == R::kTtfPolyDraw)
        {
            const auto* pTypes = static_cast<const std::uint8_t*>(array(nv, 1));
            const WzGiFaceData* pF = faceBlock(counts.faces, fd);
            geom.ttfPolyDrawProc(nv, p, size, pList, pTypes, pF);
            return;
        }
        WzGiEdgeData ed;
        WzGiVertexData vd;
        const WzGiEdgeData* pE = edgeBlock(counts.edges, ed);
        const WzGiFaceData* pF = faceBlock(counts.faces, fd);
        const WzGiVertexData* pV = vertexBlock(nv, vd);
        geom.shellProc(nv, p, static_cast<std::int32_t>(size), pList, pE, pF, pV);
        return;
    }
    case R::kTextBox:
    case R::kText:
    {
        const WzGePoint3d pos = src.point();
        const WzGeVector3d dir = src.vector(), up = src.vector();
        std::int32_t length = 0;
        const char16_t* pMsg = text(length);
        const bool raw = src.get<std::uint8_t>() != 0;
        const auto* pStyle = static_cast<const WzGiTextStyle*>(ptr());
        WzGeVector3d e;
        // The two text kinds part here: this one stores the extrusion unconditionally, the other
        // puts a mask first and then just the parts whose bits are set.
        if (kind == R::kText)
        {
            const WzGeVector3d* pE = extrusion(e);
            geom.textProc(pos, dir, up, pMsg, length, raw, pStyle, pE);
            return;
        }
        const std::uint16_t m = src.get<std::uint16_t>();
        if (m & kTextExtrusion) e = src.vector();
        WzGePoint3d box[2];
        // Two points of 24 bytes each.
        if (m & kTextExtentsBox) src.read(box, 48);
        geom.textProc2(pos, dir, up, pMsg, length, raw, pStyle, (m & kTextExtrusion) ? &e : nullptr,
                       (m & kTextExtentsBox) ? box : nullptr);
        return;
    }
    case R::kShape:
    {
        const WzGePoint3d pos = src.point();
        const WzGeVector3d dir = src.vector(), up = src.vector();
        const std::int32_t number = src.get<std::int32_t>();
        const auto* pStyle = static_cast<const WzGiTextStyle*>(ptr());
        WzGeVector3d e;
        const WzGeVector3d* pE = extrusion(e);
        geom.shapeProc(pos, dir, up, number, pStyle, pE);
        return;
    }
    case R::kNurbs:
    {
        const std::int32_t degree = src.get<std::int32_t>();
        const std::int32_t nKnots = src.get<std::int32_t>();
        // A negative count becomes the largest unsigned value, which array casts back to -1 and
        // need refuses, so it ends as invalid input and not as a huge read.
        const auto* pKnots = static_cast<const double*>(array(nKnots < 0 ? ~0ull : std::uint64_t(nKnots), 8));
        const std::int32_t nCtrl = src.get<std::int32_t>();
        const WzGePoint3d* pCtrl = points(nCtrl);
        const std::int32_t nWeights = src.get<std::int32_t>();
        const auto* pWeights = static_cast<const double*>(array(nWeights < 0 ? ~0ull : std::uint64_t(nWeights), 8));
        const WzGeKnotVector knots(nKnots, pKnots, 1e-9);
        // The weights pointer is replaced by null when there are none, because array returns a
        // non-null pointer even for zero elements. The curve is a local and ends with this case.
        const WzGeNurbCurve3d curve(degree, knots, pCtrl, nCtrl, nWeights ? pWeights : nullptr, nWeights, false);
        geom.nurbsProc(curve);
        return;
    }
    case R::kEllipArc:
    {
        const WzGePoint3d c = src.point();
        const WzGeVector3d major = src.vector(), minor = src.vector();
        const double start = src.get<double>(), end = src.get<double>();
        const std::uint16_t type = src.get<std::uint16_t>();
        const std::uint16_t m = src.get<std::uint16_t>();
        WzGeVector3d e;
        if (m & kEllipExtrusion) e = src.vector();
        WzGePoint3d ends[2];
        if (m & kEllipEndPoints) src.read(ends, 48);
        // The record keeps each axis as one vector whose length is the radius, and the arc wants
        // the two apart: a major axis of (0, 3, 0) gives radius 3 and direction (0, 1, 0).
        const double rMajor = major.length(), rMinor = minor.length();
        // A zero axis keeps a direction of its own so the arc can be built.
        const WzGeVector3d uMajor = rMajor > 0 ? major / rMajor : WzGeVector3d(1, 0, 0);
        // Falls back on the unit major axis, which therefore has to be settled first. An arc with
        // a zero minor axis gets radius 0 and a direction perpendicular to the major one.
        const WzGeVector3d uMinor = rMinor > 0 ? minor / rMinor : uMajor.perpVector();
        const WzGeEllipArc3d arc(c, uMajor, uMinor, rMajor, rMinor, start, end);
        geom.ellipArcProc(arc, (m & kEllipEndPoints) ? ends : nullptr, type, (m & kEllipExtrusion) ? &e : nullptr);
        return;
    }
    case R::kRaster:
    {
        const WzGePoint3d o = src.point();
        const WzGeVector3d u = src.vector(), v = src.vector();
        const auto* pImage = static_cast<const WzGiRasterImage*>(ptr());
        const std::uint32_t n = src.get<std::uint32_t>();
        // An empty boundary is passed as null and takes no scratch slot; otherwise it is one
        // 16-byte 2D point per entry.
        const auto* pBoundary = n ? static_cast<const WzGePoint2d*>(array(n, 16)) : nullptr;
        const bool transparency = src.get<std::uint8_t>() != 0;
        const double a = src.get<double>(), b = src.get<double>(), f = src.get<double>();
        geom.rasterProc(o, u, v, pImage, pBoundary, n, transparency, a, b, f);
        return;
    }
    case R::kMetafile:
    {
        const WzGePoint3d o = src.point();
        const WzGeVector3d u = src.vector(), v = src.vector();
        const auto* pMeta = static_cast<const WzGiMetafile*>(ptr());
        const bool f1 = src.get<std::uint8_t>() != 0;
        const bool f2 = src.get<std::uint8_t>() != 0;
        geom.metafileProc(o, u, v, pMeta, f1, f2);
        return;
    }
    case R::kXline:
    case R::kRay:
    {
        const WzGePoint3d a = src.point(), b = src.point();
        // Both kinds share one layout of two points, so the kind alone picks the call.
        if (kind == R::kXline) geom.xlineProc(a, b);
        else geom.rayProc(a, b);
        return;
    }
    case R::kXlineDir:
    case R::kRayDir:
    {
        const WzGePoint3d a = src.point();
        const WzGeVector3d d = src.vector();
        if (kind == R::kXlineDir) geom.xlineDirProc(a, d);
        else geom.rayDirProc(a, d);
        return;
    }
    case R::kPolypoint:
    {
        const std::uint32_t n = src.get<std::uint32_t>();
        // The point size lies before the points in the record although it is the last argument of
        // the call.
        const std::int32_t size = src.get<std::int32_t>();
        const WzGePoint3d* p = points(n);
        const std::uint32_t m = src.get<std::uint32_t>();
        // With no points the optional arrays are all passed as null, even if their mask bits are
        // set; array would otherwise return non-null pointers to nothing.
        const bool any = n != 0;
        const auto* pColors = any && (m & kPointColors) ? static_cast<const WzCmEntityColor*>(array(n, 4)) : nullptr;
        const auto* pTransp = any && (m & kPointTransparency) ? static_cast<const std::uint32_t*>(array(n, 4)) : nullptr;
        const auto* pNormals = any && (m & kPointNormals) ? static_cast<const WzGeVector3d*>(array(n, 24)) : nullptr;
        const auto* pExtr = any && (m & kPointExtrusions) ? static_cast<const WzGeVector3d*>(array(n, 24)) : nullptr;
        const auto* pMarkers = any && (m & kPointMarkers) ? static_cast<const std::int64_t*>(array(n, 8)) : nullptr;
        geom.polypointProc(n, p, pColors, pTransp, pNormals, pExtr, pMarkers, size);
        return;
    }
    case R::kRowOfDots:
    {
        const std::int32_t n = src.get<std::int32_t>();
        const WzGePoint3d s = src.point();
        const WzGeVector3d step = src.vector();
        geom.rowOfDotsProc(static_cast<std::uint32_t>(n), s, step);
        return;
    }
    case R::kEdges:
    {
        const std::uint32_t n = src.get<std::uint32_t>();
        // Checks the whole list at once, so a damaged count throws before the loop starts filling
        // m_edges.
        src.need(n, 8);
        // The list is a member reused from record to record, so it must be emptied first or the
        // previous record's curves would be sent again. It holds borrowed addresses; the curves
        // are not deleted here.
        m_edges.setLogicalLength(0);
        for (std::uint32_t i = 0; i < n; ++i)
            m_edges.append(reinterpret_cast<WzGeCurve2d*>(static_cast<std::uintptr_t>(src.get<std::uint64_t>())));
        const bool bXfm = src.get<std::uint8_t>() != 0;
        WzGeMatrix3d m;
        if (bXfm) src.read(&m, 128);
        geom.edgeProc(m_edges, bXfm ? &m : nullptr);
        return;
    }
    // An unknown kind cannot be skipped, as nothing in the stream tells where its record ends.
    default: throw WzError(eInvalidInput);
    }
}
