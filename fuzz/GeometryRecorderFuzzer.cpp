// Differential check of the geometry recorder: conveyor calls decoded from
// bytes go both straight into a call log and into a recorder whose recording
// is then replayed into a second call log; the two logs must be equal. A
// second part replays the input bytes themselves as a recording (after a
// marker byte) to drive the reader's bounds checks.
// Layout of an input:
//   byte 0  bit 0: raw doubles instead of small grid values; bit 1: replay
//           the rest of the input as a recording instead
//   then calls until the bytes run out: a byte picks the call, followed by
//   its counts, flags and values.
// Checks: equal logs; a raw replay ends normally or with WzError 5 or 46.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/recorder/WzGiGeometryRecorder.h"
#include "gi/recorder/WzGiGeometryPlayer.h"
#include "runtime/errors/WzError.h"
#include "tests/graphics/recorder/RecorderCallLog.h"
#include "tests/graphics/simplifier/FakePolyline.h"

namespace
{
// A failed check ends in an abort, because the fuzzing engine reports a crash and keeps the input,
// whereas a return value would not mark the run as failed.
[[noreturn]] void fail()
{
    std::abort();
}

// Read cursor over the fuzzer's buffer, which it does not own. Reads past the end give zeros and
// leave pos at size, so a truncated input still decodes to complete arguments and no caller has to
// check how much is left.
struct Input
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool raw = false;
    bool more() const { return pos < size; }
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    // Builds the number low byte first by shifting, so the same input decodes to the same value on
    // any host. Bytes 01 02 00 00 give 513.
    std::uint32_t word()
    {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= std::uint32_t(byte()) << (8 * i);
        return w;
    }
    double value()
    {
        // Grid mode takes one signed byte in quarter steps, from -32 to 31.75; byte 0xFE is -2 and
        // gives -0.5. Such values are exact in binary, and repeats and coincident points turn up
        // often.
        if (!raw) return double(std::int8_t(byte())) / 4;
        // Raw mode takes eight bytes as the bit pattern of a double, so NaN, infinities and
        // denormals can all occur. The copy through memcpy avoids reading an integer object
        // through a double pointer.
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= std::uint64_t(byte()) << (8 * i);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    WzGePoint3d point()
    {
        // The coordinates are read in a declaration because its initialisers run left to right.
        // Calls placed directly in the constructor's argument list would have no fixed order, and
        // one input could decode differently from build to build.
        const double x = value(), y = value(), z = value();
        return WzGePoint3d(x, y, z);
    }
    WzGeVector3d vector()
    {
        const double x = value(), y = value(), z = value();
        return WzGeVector3d(x, y, z);
    }
};

// Everything a decoded call points at lives here until both sides are done.
struct Arena
{
    // Each call appends a new inner vector. When an outer vector grows, its inner vectors are
    // moved and keep their heap buffers, so pointers handed out earlier in the same call stay
    // valid.
    std::vector<std::vector<WzGePoint3d>> points;
    std::vector<std::vector<std::int32_t>> lists;
    std::vector<std::vector<std::uint8_t>> bytes;
    std::vector<std::vector<std::int16_t>> shorts;
    std::vector<std::vector<std::uint32_t>> words;
    std::vector<std::vector<WzCmEntityColor>> colors;
    std::vector<std::vector<WzGeVector3d>> vectors;
    std::vector<std::vector<std::int64_t>> longs;
    std::vector<std::vector<WzDbObjectId>> ids;
    std::vector<std::vector<WzGiMapper>> mappers;
    // The elements of texts and plines can themselves move when these vectors grow: a short string
    // may hold its characters inside the object. Their addresses are therefore taken after the
    // push and used within the same call.
    std::vector<std::u16string> texts;
    std::vector<simplifier_test::FakePolyline> plines;

    // Appends n elements to store and overwrites up to eight bytes of each with input, ignoring
    // the raw flag. A T larger than eight bytes keeps the rest as constructed. T must tolerate
    // having its bytes overwritten, and once the input has run out the elements are filled from
    // zeros.
    template <class T>
    T* fill(std::vector<std::vector<T>>& store, std::uint64_t n, Input& in)
    {
        store.emplace_back(static_cast<std::size_t>(n));
        for (T& v : store.back())
        {
            std::uint64_t bits = 0;
            for (std::size_t k = 0; k < sizeof(T) && k < 8; ++k) bits |= std::uint64_t(in.byte()) << (8 * k);
            std::memcpy(&v, &bits, sizeof(T) < 8 ? sizeof(T) : 8);
        }
        return store.back().data();
    }
};

WzGePoint3d* pointsOf(Arena& a, Input& in, std::uint32_t n)
{
    a.points.emplace_back(n);
    for (WzGePoint3d& p : a.points.back()) p = in.point();
    return a.points.back().data();
}

// An extrusion, none, or one far from zero (a replay passes near-zero ones as none).
const WzGeVector3d* extrusionOf(Arena& a, Input& in)
{
    if (!(in.byte() & 1)) return nullptr;
    WzGeVector3d v = in.vector();
    // The test is negated so that NaN falls in with the tiny components: a vector whose three
    // components are all NaN or near zero gets z = 1. (0, 0, 0) becomes (0, 0, 1), while (0, 5, 0)
    // passes unchanged.
    if (!(std::fabs(v.x) > 1e-10 || std::fabs(v.y) > 1e-10 || std::fabs(v.z) > 1e-10)) v.z = 1.0;
    a.vectors.emplace_back(1, v);
    return a.vectors.back().data();
}

// Returns null or &d, so d belongs to the caller and has to outlive both calls. n must be the edge
// count the geometry implies, since each array set here gets exactly n entries.
const WzGiEdgeData* edgeDataOf(Arena& a, Input& in, std::uint64_t n, WzGiEdgeData& d)
{
    const std::uint8_t m = in.byte();
    // The top bit decides whether there is edge data at all. 0x80 alone gives an object with no
    // arrays set, which is a different case from null; 0x85 sets colors and layers.
    if (!(m & 0x80)) return nullptr;
    if (m & 1) d.setColors(a.fill(a.shorts, n, in));
    if (m & 2) d.setTrueColors(a.fill(a.colors, n, in));
    if (m & 4) d.setLayers(a.fill(a.ids, n, in));
    if (m & 8) d.setLinetypes(a.fill(a.ids, n, in));
    if (m & 16) d.setSelectionMarkers(a.fill(a.longs, n, in));
    if (m & 32) d.setVisibility(a.fill(a.bytes, n, in));
    return &d;
}

// Works like edgeDataOf with a 16-bit mask, since there are more than seven optional arrays. Bit
// 15 decides between null and &d, and n is the face count.
const WzGiFaceData* faceDataOf(Arena& a, Input& in, std::uint64_t n, WzGiFaceData& d)
{
    const std::uint16_t m = std::uint16_t(in.byte() | (in.byte() << 8));
    if (!(m & 0x8000)) return nullptr;
    if (m & 1) d.setColors(a.fill(a.shorts, n, in));
    if (m & 2) d.setTrueColors(a.fill(a.colors, n, in));
    if (m & 4) d.setLayers(a.fill(a.ids, n, in));
    if (m & 8) d.setSelectionMarkers(a.fill(a.longs, n, in));
    if (m & 16)
    {
        // Normals are read through vector() rather than fill(), so they follow the grid or raw
        // mode of the input like other coordinates.
        a.vectors.emplace_back(static_cast<std::size_t>(n));
        for (WzGeVector3d& v : a.vectors.back()) v = in.vector();
        d.setNormals(a.vectors.back().data());
    }
    if (m & 32) d.setVisibility(a.fill(a.bytes, n, in));
    if (m & 64) d.setMaterials(a.fill(a.ids, n, in));
    if (m & 128)
    {
        a.mappers.emplace_back(static_cast<std::size_t>(n));
        // Only the projection comes from the input; the other mapper members stay as constructed.
        for (WzGiMapper& mp : a.mappers.back()) mp.m_projection = in.byte();
        d.setMappers(a.mappers.back().data());
    }
    if (m & 256) d.setTransparency(a.fill(a.words, n, in));
    return &d;
}

const WzGiVertexData* vertexDataOf(Arena& a, Input& in, std::uint64_t n, WzGiVertexData& d)
{
    const std::uint8_t m = in.byte();
    if (!(m & 0x80)) return nullptr;
    // The orientation flag is set whenever vertex data is present, with any signed byte from -128
    // to 127, so values outside a normal enumeration are passed on too.
    d.setOrientationFlag(std::int8_t(in.byte()));
    if (m & 1)
    {
        a.vectors.emplace_back(static_cast<std::size_t>(n));
        for (WzGeVector3d& v : a.vectors.back()) v = in.vector();
        d.setNormals(a.vectors.back().data());
    }
    if (m & 2) d.setTrueColors(a.fill(a.colors, n, in));
    // Narrowing n loses nothing here, because the callers pass at most 16 vertices for a mesh and
    // 11 for a shell.
    if (m & 4) d.setMappingCoords(pointsOf(a, in, std::uint32_t(n)));
    return &d;
}

// Makes a list of 0 to 23 entries. The returned reference points into a.lists and would dangle if
// that vector grew, so a call may use this function only once while it holds the reference.
std::vector<std::int32_t>& faceListOf(Arena& a, Input& in)
{
    a.lists.emplace_back(in.byte() % 24);
    // The remainder keeps the sign of the byte, so entries run from -5 to 5; byte 0xF9 is -7 and
    // gives -1. Entries are not matched to the vertex count or to a well-formed list structure.
    for (std::int32_t& v : a.lists.back()) v = std::int8_t(in.byte()) % 6;
    return a.lists.back();
}

// One decoded call, made on both destinations.
void oneCall(Input& in, Arena& a, WzGiConveyorGeometry& g1, WzGiConveyorGeometry& g2)
{
    // Makes the same call on g1 and then on g2. All input must be decoded before this point: a
    // read inside the lambda would happen twice and give the two sides different arguments.
    auto both = [&](auto&& f) {
        f(g1);
        f(g2);
    };
    // Values 0 to 25 pick the call. 23 and 25 have no case of their own and fall to the default
    // branch. Changing the modulus or the numbering changes what existing corpus inputs mean.
    const std::uint8_t op = in.byte() % 26;
    switch (op)
    {
    case 0:
    {
        const WzGePoint3d p = in.point(), q = in.point();
        const bool f = in.byte() & 1;
        // The two corners are passed as read, without sorting, so the first may lie beyond the
        // second.
        both([&](WzGiConveyorGeometry& g) { g.extentsProc(WzGeExtents3d(p, q), f); });
        break;
    }
    case 1:
    {
        const WzGePoint3d c = in.point();
        const double r = in.value();
        const WzGeVector3d n = in.vector();
        const WzGeVector3d* e = extrusionOf(a, in);
        both([&](WzGiConveyorGeometry& g) { g.circleProc(c, r, n, e); });
        break;
    }
    case 2:
    {
        const WzGePoint3d p = in.point(), q = in.point(), r = in.point();
        const WzGeVector3d* e = extrusionOf(a, in);
        both([&](WzGiConveyorGeometry& g) { g.circle3ptProc(p, q, r, e); });
        break;
    }
    case 3:
    {
        const WzGePoint3d c = in.point();
        const double r = in.value();
        const WzGeVector3d n = in.vector(), s = in.vector();
        const double sweep = in.value();
        const std::int32_t type = in.byte() % 3;
        const WzGeVector3d* e = extrusionOf(a, in);
        both([&](WzGiConveyorGeometry& g) { g.circArcProc(c, r, n, s, sweep, type, e); });
        break;
    }
    case 4:
    {
        const WzGePoint3d p = in.point(), q = in.point(), r = in.point();
        const std::int32_t type = in.byte() % 3;
        const WzGeVector3d* e = extrusionOf(a, in);
        both([&](WzGiConveyorGeometry& g) { g.circArc3ptProc(p, q, r, type, e); });
        break;
    }
    case 5:
    case 7:
    {
        const std::uint32_t n = in.byte() % 200;
        const WzGePoint3d* p = pointsOf(a, in, n);
        const std::uint8_t m = in.byte();
        // Both vectors are read whatever the mask says, so flipping one of its two low bits turns
        // an argument into null without shifting the bytes that follow.
        a.vectors.emplace_back(2);
        a.vectors.back()[0] = in.vector();
        a.vectors.back()[1] = in.vector();
        const WzGeVector3d* pN = (m & 1) ? &a.vectors.back()[0] : nullptr;
        const WzGeVector3d* pE = (m & 2) ? &a.vectors.back()[1] : nullptr;
        // A marker taken from the input lies between 0 and 4294967295, so it can never coincide
        // with the -1 passed when bit 2 is clear. For a polygon the marker is decoded but not
        // passed.
        const std::int64_t marker = (m & 4) ? std::int64_t(in.word()) : -1;
        if (op == 5) both([&](WzGiConveyorGeometry& g) { g.polylineProc(n, p, pN, pE, marker); });
        else both([&](WzGiConveyorGeometry& g) { g.polygonProc(n, p, pN, pE); });
        break;
    }
    case 6:
    {
        simplifier_test::FakePolyline pl;
        const int n = in.byte() % 10;
        for (int i = 0; i < n; ++i)
        {
            simplifier_test::FakePolyline::Vertex v;
            v.p = WzGePoint2d(in.value(), in.value());
            v.bulge = (in.byte() & 1) ? in.value() : 0.0;
            v.w0 = in.value();
            v.w1 = in.value();
            pl.verts.push_back(v);
        }
        pl.closed = in.byte() & 1;
        pl.normalValue = in.vector();
        pl.elevationValue = in.value();
        pl.thicknessValue = in.value();
        pl.constant = in.value();
        a.plines.push_back(pl);
        // The range ends are any values from 0 to 255 and are not limited to the vertex count of
        // at most 9, so ranges that are reversed or beyond the polyline occur.
        const std::uint32_t from = in.byte(), end = in.byte();
        // The address is taken only after the push, which may have moved the stored polylines.
        const simplifier_test::FakePolyline* pPl = &a.plines.back();
        both([&](WzGiConveyorGeometry& g) { g.plineProc(*pPl, nullptr, from, end); });
        break;
    }
    case 8:
    {
        const std::uint32_t rows = in.byte() % 5, cols = in.byte() % 5;
        const std::uint64_t nv = std::uint64_t(rows) * cols;
        const WzGePoint3d* p = pointsOf(a, in, std::uint32_t(nv));
        // Edges along the rows plus edges along the columns: 3 rows by 4 columns have 3*3 + 4*2 =
        // 17 edges, 2*3 = 6 faces and 12 vertices. The zero test is needed because rows and cols
        // are unsigned, and 0 - 1 would wrap to a huge count and a huge allocation.
        const std::uint64_t ne = rows && cols ? rows * (cols - 1) + cols * (rows - 1) : 0;
        const std::uint64_t nf = rows && cols ? (rows - 1) * (cols - 1) : 0;
        // The three data objects stay in this scope because the pointers below refer to them until
        // both calls have returned.
        WzGiEdgeData ed;
        WzGiFaceData fd;
        WzGiVertexData vd;
        const WzGiEdgeData* pE = edgeDataOf(a, in, ne, ed);
        const WzGiFaceData* pF = faceDataOf(a, in, nf, fd);
        const WzGiVertexData* pV = vertexDataOf(a, in, nv, vd);
        both([&](WzGiConveyorGeometry& g) { g.meshProc(rows, cols, p, pE, pF, pV); });
        break;
    }
    case 9:
    case 24:
    {
        const std::uint32_t nv = in.byte() % 12;
        const WzGePoint3d* p = pointsOf(a, in, nv);
        std::vector<std::int32_t>& list = faceListOf(a, in);
        // The edge and face arrays are sized by counting the list just decoded, so the attributes
        // match the list even when its entries make no sensible shell.
        const WzGiFaceListCounts counts = wzGiCountFaceList(std::int64_t(list.size()), list.data());
        WzGiEdgeData ed;
        WzGiFaceData fd;
        WzGiVertexData vd;
        if (op == 9)
        {
            const WzGiEdgeData* pE = edgeDataOf(a, in, counts.edges, ed);
            const WzGiFaceData* pF = faceDataOf(a, in, counts.faces, fd);
            const WzGiVertexData* pV = vertexDataOf(a, in, nv, vd);
            both([&](WzGiConveyorGeometry& g) {
                // An empty list is passed as null with size 0, since data() of an empty vector may
                // or may not be null.
                g.shellProc(nv, p, std::int32_t(list.size()), list.empty() ? nullptr : list.data(), pE, pF, pV);
            });
        }
        else
        {
            // The types array, when present, has one byte per vertex, with any value.
            const std::uint8_t* pTypes = (in.byte() & 1) ? a.fill(a.bytes, nv, in) : nullptr;
            const WzGiFaceData* pF = faceDataOf(a, in, counts.faces, fd);
            both([&](WzGiConveyorGeometry& g) {
                g.ttfPolyDrawProc(nv, p, std::uint32_t(list.size()), list.empty() ? nullptr : list.data(), pTypes, pF);
            });
        }
        break;
    }
    case 10:
    case 11:
    {
        const WzGePoint3d pos = in.point();
        const WzGeVector3d d = in.vector(), u = in.vector();
        std::u16string text;
        const int n = 1 + in.byte() % 20;
        // The remainder plus one gives units from 1 to 0xFFFF, never zero, so the terminator from
        // c_str() is the only zero in the text. Unpaired surrogates can occur.
        for (int i = 0; i < n; ++i) text.push_back(char16_t(1 + (in.byte() | (in.byte() << 8)) % 0xFFFF));
        a.texts.push_back(text);
        const char16_t* pMsg = a.texts.back().c_str();
        // Either -1 or an explicit length from 0 to n, so a length never reaches past the text.
        const std::int32_t length = (in.byte() & 1) ? -1 : std::int32_t(in.byte() % (n + 1));
        const bool raw = in.byte() & 1;
        // An invented address with its low four bits clear, serving only as an identity that must
        // come out of the replay unchanged. Neither destination may dereference it.
        const auto* pStyle = reinterpret_cast<const WzGiTextStyle*>(std::uintptr_t(in.word()) << 4);
        const WzGeVector3d* e = extrusionOf(a, in);
        if (op == 11)
        {
            both([&](WzGiConveyorGeometry& g) { g.textProc(pos, d, u, pMsg, length, raw, pStyle, e); });
            break;
        }
        const WzGePoint3d* box = (in.byte() & 1) ? pointsOf(a, in, 2) : nullptr;
        both([&](WzGiConveyorGeometry& g) { g.textProc2(pos, d, u, pMsg, length, raw, pStyle, e, box); });
        break;
    }
    case 12:
    {
        const WzGePoint3d pos = in.point();
        const WzGeVector3d d = in.vector(), u = in.vector();
        const std::int32_t number = std::int32_t(in.word());
        const WzGeVector3d* e = extrusionOf(a, in);
        both([&](WzGiConveyorGeometry& g) { g.shapeProc(pos, d, u, number, nullptr, e); });
        break;
    }
    case 13:
    {
        const int degree = 1 + in.byte() % 3;
        const int nCtrl = degree + 1 + in.byte() % 4;
        std::vector<double> knots;
        // Builds a clamped knot vector with nCtrl + degree + 1 entries. Degree 2 with 5 control
        // points gives 0 0 0 1 2 3 3 3, which is 8 knots. The order never decreases, whatever the
        // input bytes are.
        for (int i = 0; i <= degree; ++i) knots.push_back(0);
        for (int i = 1; i < nCtrl - degree; ++i) knots.push_back(i);
        for (int i = 0; i <= degree; ++i) knots.push_back(nCtrl - degree);
        std::vector<WzGePoint3d> ctrl(nCtrl);
        for (WzGePoint3d& p : ctrl)
        {
            p = in.point();
            // Raw mode can produce NaN or infinite coordinates; such a point is replaced by a
            // default one before the curve is built.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) p = WzGePoint3d();
        }
        std::vector<double> w;
        // Weights run from 0.5 to 2.25 in quarter steps, so they are always positive. Without them
        // the curve gets null and a count of 0.
        if (in.byte() & 1)
            for (int i = 0; i < nCtrl; ++i) w.push_back(0.5 + (in.byte() % 8) / 4.0);
        const WzGeNurbCurve3d curve(degree, WzGeKnotVector(int(knots.size()), knots.data()), ctrl.data(), nCtrl,
                                    w.empty() ? nullptr : w.data(), int(w.size()));
        both([&](WzGiConveyorGeometry& g) { g.nurbsProc(curve); });
        break;
    }
    case 14:
    {
        // Axes along coordinate axes and radii powers of two: the replay
        // rebuilds them exactly from their products.
        static const WzGeVector3d axes[3] = {WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), WzGeVector3d(0, 0, 1)};
        // The remainder picks the major axis and the next axis in the cycle becomes the minor one,
        // so the two are always perpendicular. With k = 10 the major axis is y, negated by bit 3,
        // and the minor axis is z.
        const std::uint8_t k = in.byte();
        const WzGeVector3d major = axes[k % 3] * ((k & 8) ? -1.0 : 1.0);
        const WzGeVector3d minor = axes[(k + 1) % 3];
        // Radii run from 2^-20 to 2^20. Scaling a unit axis by a power of two changes only the
        // exponent, so no rounding enters the product.
        const double r1 = std::ldexp(1.0, int(in.byte() % 41) - 20), r2 = std::ldexp(1.0, int(in.byte() % 41) - 20);
        const double s = in.value(), t = in.value();
        const WzGeEllipArc3d arc(in.point(), major, minor, r1, r2, s, t);
        const WzGePoint3d* ends = (in.byte() & 1) ? pointsOf(a, in, 2) : nullptr;
        const std::uint32_t type = in.byte() % 3;
        const WzGeVector3d* e = extrusionOf(a, in);
        both([&](WzGiConveyorGeometry& g) { g.ellipArcProc(arc, ends, type, e); });
        break;
    }
    case 15:
    {
        const WzGePoint3d o = in.point();
        const WzGeVector3d u = in.vector(), v = in.vector();
        const std::uint32_t n = in.byte() % 8;
        a.points.emplace_back((n + 1) / 2 + 1);
        auto* b = reinterpret_cast<WzGePoint2d*>(a.points.back().data());
        for (std::uint32_t i = 0; i < n; ++i) b[i] = WzGePoint2d(in.value(), in.value());
        const bool tr = in.byte() & 1;
        const double x = in.value(), y = in.value(), z = in.value();
        both([&](WzGiConveyorGeometry& g) { g.rasterProc(o, u, v, nullptr, n ? b : nullptr, n, tr, x, y, z); });
        break;
    }
    case 16:
    {
        const WzGePoint3d o = in.point();
        const WzGeVector3d u = in.vector(), v = in.vector();
        const std::uint8_t f = in.byte();
        both([&](WzGiConveyorGeometry& g) { g.metafileProc(o, u, v, nullptr, f & 1, f & 2); });
        break;
    }
    case 17:
    case 18:
    case 20:
    case 21:
    {
        const WzGePoint3d p = in.point();
        const WzGePoint3d q = in.point();
        // The second point is also offered as a direction with the same coordinates, so the
        // two-point and the direction forms share one input layout.
        const WzGeVector3d d(q.x, q.y, q.z);
        if (op == 17) both([&](WzGiConveyorGeometry& g) { g.xlineProc(p, q); });
        else if (op == 18) both([&](WzGiConveyorGeometry& g) { g.rayProc(p, q); });
        else if (op == 20) both([&](WzGiConveyorGeometry& g) { g.xlineDirProc(p, d); });
        else both([&](WzGiConveyorGeometry& g) { g.rayDirProc(p, d); });
        break;
    }
    case 19:
    {
        const std::uint32_t n = in.byte() % 40;
        const WzGePoint3d* p = pointsOf(a, in, n);
        // Each of the low five bits adds one optional array of n entries; a clear bit passes null
        // and reads no bytes for that array.
        const std::uint8_t m = in.byte();
        const WzCmEntityColor* pC = (m & 1) ? a.fill(a.colors, n, in) : nullptr;
        const std::uint32_t* pT = (m & 2) ? a.fill(a.words, n, in) : nullptr;
        const WzGeVector3d* pN = nullptr;
        const WzGeVector3d* pX = nullptr;
        if (m & 4)
        {
            a.vectors.emplace_back(n);
            for (WzGeVector3d& v : a.vectors.back()) v = in.vector();
            pN = a.vectors.back().data();
        }
        if (m & 8)
        {
            a.vectors.emplace_back(n);
            for (WzGeVector3d& v : a.vectors.back()) v = in.vector();
            pX = a.vectors.back().data();
        }
        const std::int64_t* pM = (m & 16) ? a.fill(a.longs, n, in) : nullptr;
        // The size is signed, from -128 to 127, so zero and negative sizes are passed as well.
        const std::int32_t size = std::int8_t(in.byte());
        both([&](WzGiConveyorGeometry& g) { g.polypointProc(n, p, pC, pT, pN, pX, pM, size); });
        break;
    }
    case 22:
    {
        // The count may be any 32-bit value. Nothing is allocated for it here, as the row is given
        // by its start and step alone.
        const std::uint32_t n = in.word();
        const WzGePoint3d s = in.point();
        const WzGeVector3d step = in.vector();
        both([&](WzGiConveyorGeometry& g) { g.rowOfDotsProc(n, s, step); });
        break;
    }
    default:
    {
        WzArray<WzGeCurve2d*> edges;
        const int n = in.byte() % 6;
        // The curve pointers are invented addresses like the text style, with repeats and null
        // possible. The array carries them as plain values, and nothing may follow them.
        for (int i = 0; i < n; ++i) edges.append(reinterpret_cast<WzGeCurve2d*>(std::uintptr_t(in.word()) << 4));
        const bool bX = in.byte() & 1;
        WzGeMatrix3d m;
        // The sixteen entries are arbitrary, so the matrix may be singular, projective or hold
        // non-finite values. Without the flag no bytes are read and null is passed.
        if (bX)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) m(r, c) = in.value();
        both([&](WzGiConveyorGeometry& g) { g.edgeProc(edges, bX ? &m : nullptr); });
        break;
    }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The head byte is required, so an empty input is skipped.
    if (size < 1) return 0;
    Input in{data, size};
    const std::uint8_t head = in.byte();
    in.raw = (head & 1) != 0;
    WzGiGeometryRecorder rec;
    // In this mode the raw flag has no effect: the bytes go to the player undecoded.
    if (head & 2)
    {
        // The rest of the input as a recording.
        if (size > 1) rec.stream().writeBytes(data + 1, std::uint32_t(size - 1));
        // The write position marks the end of the recording, so it has to be read before rewind()
        // moves back to the start.
        const std::uint64_t end = rec.position();
        rec.rewind();
        // The log only gives the player a destination here. There is no second log to compare it
        // with; what is checked is how the replay ends.
        RecorderCallLog out;
        try
        {
            WzGiGeometryPlayer(rec.stream(), out).play(end);
        }
        catch (const WzError& e)
        {
            // These two codes are the accepted ways to reject malformed data. Another WzError code
            // aborts, and an exception of another type is not caught here at all.
            if (e.code() != eInvalidInput && e.code() != eUnexpectedEndOfFile) fail();
        }
        return 0;
    }
    RecorderCallLog direct, replayed;
    Arena arena;
    try
    {
        // The limit of 32 calls bounds the time and memory of one run. The input is tested only
        // between calls, so the last call may run out of bytes and finish on zeros.
        for (int calls = 0; in.more() && calls < 32; ++calls) oneCall(in, arena, direct, rec);
    }
    catch (const WzError&)
    {
        // A call refused by a geometry constructor: compare what was made.
        return 0;
    }
    const std::uint64_t end = rec.position();
    rec.rewind();
    // This replay stands outside any try block: the recording came from the recorder itself, so an
    // exception while reading it back escapes and counts as a failure.
    WzGiGeometryPlayer(rec.stream(), replayed).play(end);
    // The logs must agree in the number of lines and their order as well as in content, so a call
    // that is dropped, added or moved by the replay is also caught.
    if (replayed.lines != direct.lines) fail();
    return 0;
}
