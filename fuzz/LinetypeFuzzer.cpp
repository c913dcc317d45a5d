// Drives the linetype redirection node and its classic linetyper with a
// linetype record and primitives decoded from bytes, as a damaged drawing
// would reach them: any dash lengths, shape and text dashes, a stored pattern
// length, any linetype scale, then line strings, polygons, circles, arcs,
// ellipses and polylines with bulges and widths.
// Layout of an input:
//   byte 0  bit 0 option1, bit 1 option2, bit 2 cache on, bit 3 raw doubles
//           instead of small grid values, bit 4 scale to fit, bit 5 a stored
//           pattern length, bit 6 a selection marker per segment, bit 7 the
//           text style opens
//   byte 1  dash count (low 4 bits)
//   per dash: length, rotation, shape scale, offset x, offset y, flags byte
//   then the stored pattern length and the linetype scale, then up to eight
//   primitives: a kind byte and its numbers.
// Checks: the walk stays bounded (pieces per primitive below the cap the
// element count gives); with grid values (every number small and finite)
// every point and vector sent on is finite; errors reported as WzError are
// allowed, anything else aborts.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "fuzz/FuzzConveyorContext.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiLinetypeTraits.h"
#include "gi/WzGiModule.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiTextStyleTraits.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/conveyor/WzGiCreateByClass.h"
#include "gi/linetype/WzGiLinetyper.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
// Aborting, unlike throwing, cannot be swallowed by the catch in guarded(), so a failed check
// inside the sink ends the run even though the sink is called from within a guarded draw.
[[noreturn]] void fail() { std::abort(); }

// A cursor over the input bytes. Reading past the end yields zeros and leaves pos at size, so a
// truncated input still decodes completely, as if padded with zeros. The raw flag must be set
// before the first value() call, because it decides how many bytes each number takes.
struct Input
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool raw = false;
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    double value()
    {
        // Grid mode spends one byte per number, read as a signed count of quarters: 0x07 gives
        // 1.75 and 0xFC gives -1.0. The range is -32 to 31.75, so every value is finite and exact,
        // and equal points or zero lengths turn up often.
        if (!raw) return double(std::int8_t(byte())) / 4;
        std::uint64_t bits = 0;
        // Raw mode assembles eight bytes, lowest first, into any bit pattern a double can hold,
        // including NaN, infinities and denormals.
        for (int i = 0; i < 8; ++i) bits |= std::uint64_t(byte()) << (8 * i);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    WzGePoint3d point() { return WzGePoint3d(value(), value(), value()); }
    WzGeVector3d vector() { return WzGeVector3d(value(), value(), value()); }
};

bool finitePoint(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finiteVector(const WzGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void startFuzzRuntime()
{
    // Both statics are set up on the first call only, so later inputs reuse the running services.
    // The services object must outlive that call because rxInitialize receives its address, and it
    // is registered before the module entry is asked for.
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
    static const bool s_started = [] {
        rxInitialize(&s_services);
        return wzGiModuleEntry() != nullptr;
    }();
    (void)s_started;
}

// A record a drawing context opens by id; only its attribute step differs.
class FuzzRecord : public WzGiDrawable
{
public:
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    // Reference counting does nothing because the records are locals of the test function. Smart
    // pointers handed out by openDrawable may come and go without deleting them.
    void addReference() override {}
    void releaseReference() override {}
};

class FuzzLinetypeRecord : public FuzzRecord
{
public:
    std::uint32_t setAttributes(WzGiDrawableTraits* pTraits) override
    {
        // Traits of another kind are left untouched, and the result is 0 either way.
        if (auto* p = dynamic_cast<WzGiLinetypeTraits*>(pTraits))
        {
            p->setDashes(dashes.data(), std::uint32_t(dashes.size()));
            // The pattern length is passed separately from the dashes and need not match their
            // sum; it stays 0 unless the input asks for a stored one.
            p->setPatternLength(patternLength);
        }
        return 0;
    }

    std::vector<WzLinetypeDash> dashes;
    double patternLength = 0.0;
};

class FuzzStyleRecord : public FuzzRecord
{
public:
    std::uint32_t setAttributes(WzGiDrawableTraits* pTraits) override
    {
        if (auto* p = dynamic_cast<WzGiTextStyleTraits*>(pTraits)) p->setTextStyle(style);
        return 0;
    }

    WzGiTextStyle style;
};

// Uses a record's own address as its id. The value is unique while the record lives and serves as
// the lookup key in FuzzRecordsContext; code here only compares it and never reads through it as a
// stub.
WzDbObjectId fuzzIdOf(const void* p)
{
    return WzDbObjectId(reinterpret_cast<WzDbStub*>(const_cast<void*>(p)));
}

class FuzzRecordsContext : public DummyContext
{
public:
    WzGiDrawablePtr openDrawable(WzDbObjectId id) override
    {
        // An id that was not registered gives a null drawable, which is how a text style that does
        // not open is imitated.
        auto it = records.find(id.stub());
        return it == records.end() ? WzGiDrawablePtr() : WzGiDrawablePtr(it->second);
    }
    // Keyed by the stub pointer inside the id. The map does not own the records, so they must stay
    // alive while the context is in use.
    std::map<const void*, WzGiDrawable*> records;
};

using FuzzConveyorContext = FuzzConveyorContextOf<FuzzRecordsContext, WzGiDummySubEntityTraits>;

// Counts what arrives and checks it is finite while the input is.
class CheckingSink : public WzGiEmptyGeometry
{
public:
    // One call counts as one piece however many points it carries. Counting comes before the check
    // test, so the cap on pieces also holds for raw input, where finiteness is not examined.
    void points(std::uint32_t n, const WzGePoint3d* p)
    {
        ++pieces;
        if (!check) return;
        for (std::uint32_t i = 0; i < n; ++i)
            if (!finitePoint(p[i])) fail();
    }
    void vectors(std::initializer_list<WzGeVector3d> list)
    {
        if (!check) return;
        for (const WzGeVector3d& v : list)
            if (!finiteVector(v)) fail();
    }
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        points(n, p);
    }
    void polygonProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*) override
    {
        points(n, p);
    }
    void circleProc(const WzGePoint3d& c, double r, const WzGeVector3d& n, const WzGeVector3d*) override
    {
        points(1, &c);
        vectors({n});
        if (check && !std::isfinite(r)) fail();
    }
    void circArcProc(const WzGePoint3d& c, double r, const WzGeVector3d& n, const WzGeVector3d& s, double sweep,
                     std::int32_t, const WzGeVector3d*) override
    {
        points(1, &c);
        vectors({n, s});
        if (check && (!std::isfinite(r) || !std::isfinite(sweep))) fail();
    }
    // The arc is counted as one piece and only its centre is examined.
    void ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d*, std::uint32_t, const WzGeVector3d*) override
    {
        const WzGePoint3d c = arc.center();
        points(1, &c);
    }
    void textProc(const WzGePoint3d& p, const WzGeVector3d& d, const WzGeVector3d& u, const char16_t*, std::int32_t,
                  bool, const WzGiTextStyle*, const WzGeVector3d*) override
    {
        points(1, &p);
        vectors({d, u});
    }
    void shapeProc(const WzGePoint3d& p, const WzGeVector3d& d, const WzGeVector3d& u, std::int32_t,
                   const WzGiTextStyle*, const WzGeVector3d*) override
    {
        points(1, &p);
        vectors({d, u});
    }
    std::uint64_t pieces = 0;
    bool check = true;
};

// A polyline over a plain vertex vector, lying in the plane z = 0. It lives on the stack of
// drawPrimitive, so its reference counting is empty as well.
class FuzzPolyline : public WzGiPolyline
{
public:
    struct Vertex
    {
        WzGePoint2d p;
        double bulge, w0, w1;
    };
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t numVerts() const override { return std::uint32_t(verts.size()); }
    bool isClosed() const override { return closed; }
    WzGeVector3d normal() const override { return WzGeVector3d::kZAxis; }
    double thickness() const override { return 0; }
    double constantWidth() const override { return constant; }
    // Looks only at the widths stored per vertex; the constant width is reported through its own
    // getter.
    bool hasWidth() const override
    {
        for (const Vertex& v : verts)
            if (v.w0 != 0 || v.w1 != 0) return true;
        return false;
    }
    bool hasPlinegen() const override { return plinegen; }
    double elevation() const override { return 0; }
    SegType segType(std::uint32_t i) const override
    {
        const std::uint32_t n = numVerts();
        // This test must come first: it keeps the vertex accesses below in range, and with no
        // vertices it returns before n - 1 could wrap around.
        if (i >= n) return kEmpty;
        if (i == n - 1 && !closed) return kPoint;
        // Coincidence is tested before the bulge, so a segment without a chord is never reported
        // as an arc. The index wraps for closed polylines: with 3 vertices, segment 2 runs from
        // vertex 2 to vertex 0, and a single closed vertex coincides with itself.
        if (verts[i].p.isEqualTo(verts[(i + 1) % n].p)) return kCoincident;
        return verts[i].bulge != 0 ? kArc : kLine;
    }
    void getLineSegAt(std::uint32_t i, WzGeLineSeg3d& s) const override
    {
        const WzGePoint2d a = start(i), b = end(i);
        s.set(WzGePoint3d(a.x, a.y, 0), WzGePoint3d(b.x, b.y, 0));
    }
    void getLineSegAt(std::uint32_t i, WzGeLineSeg2d& s) const override { s.set(start(i), end(i)); }
    void getArcSegAt(std::uint32_t i, WzGeCircArc3d& arc) const override
    {
        WzGeCircArc2d a2;
        getArcSegAt(i, a2);
        WzGeInterval interval;
        a2.getInterval(interval);
        const WzGePoint2d a = start(i), b = end(i);
        // The point at the middle of the parameter range tells the three-point construction below
        // which side of the chord the arc lies on and how far it bulges.
        const WzGePoint2d m = a2.evalPoint((interval.lowerBound() + interval.upperBound()) / 2);
        arc.set(WzGePoint3d(a.x, a.y, 0), WzGePoint3d(m.x, m.y, 0), WzGePoint3d(b.x, b.y, 0));
    }
    void getArcSegAt(std::uint32_t i, WzGeCircArc2d& arc) const override
    {
        arc.set(start(i), end(i), verts[i].bulge, false);
    }
    void getPointAt(std::uint32_t i, WzGePoint2d& p) const override { p = verts[i].p; }
    double getBulgeAt(std::uint32_t i) const override { return verts[i].bulge; }
    void getWidthsAt(std::uint32_t i, double& w0, double& w1) const override
    {
        w0 = verts[i].w0;
        w1 = verts[i].w1;
    }
    WzGePoint2d start(std::uint32_t i) const { return verts[i].p; }
    // The wrap gives the closing segment its end point; the vertex list must not be empty.
    WzGePoint2d end(std::uint32_t i) const { return verts[(i + 1) % verts.size()].p; }

    std::vector<Vertex> verts;
    bool closed = false;
    bool plinegen = false;
    double constant = 0;
};

// Runs one step and absorbs only WzError, the permitted way to refuse input. Any other exception
// passes through.
template <class F>
void guarded(F&& f)
{
    try
    {
        f();
    }
    catch (const WzError&)
    {
        // Refused input is reported, not drawn.
    }
}

// Decodes one primitive and sends it into the geometry. The low three bits of the kind byte choose
// the shape, the upper bits its options. All numbers are read outside guarded(), so a refused
// primitive does not shift the bytes of the next one.
void drawPrimitive(Input& in, WzGiConveyorGeometry& geometry)
{
    const std::uint8_t kind = in.byte();
    switch (kind % 8)
    {
    case 0:
    case 1:
    {
        // A line string or a polygon of up to 8 points.
        std::vector<WzGePoint3d> points(std::size_t(in.byte() & 7));
        for (WzGePoint3d& p : points) p = in.point();
        const WzGeVector3d normal = in.vector();
        // The normal's bytes are consumed even when it is not passed, so this bit does not move
        // what follows. The point count may be 0.
        const WzGeVector3d* pNormal = (kind & 8) ? &normal : nullptr;
        const auto n = std::uint32_t(points.size());
        if (kind % 8 == 0)
            guarded([&] { geometry.polylineProc(n, points.data(), pNormal, nullptr, -1); });
        else
            guarded([&] { geometry.polygonProc(n, points.data(), pNormal, nullptr); });
        break;
    }
    case 2:
    {
        const WzGePoint3d c = in.point();
        const double r = in.value();
        const WzGeVector3d n = in.vector();
        guarded([&] { geometry.circleProc(c, r, n, nullptr); });
        break;
    }
    case 3:
    {
        const WzGePoint3d c = in.point();
        const double r = in.value();
        const WzGeVector3d n = in.vector(), s = in.vector();
        const double sweep = in.value();
        // The upper four bits are folded into 0 to 2: kind 0x53 selects this case and passes 5 % 3
        // = 2.
        guarded([&] { geometry.circArcProc(c, r, n, s, sweep, std::int32_t(kind >> 4) % 3, nullptr); });
        break;
    }
    case 4:
    {
        const WzGePoint3d a = in.point(), b = in.point(), c = in.point();
        if (kind & 8)
            guarded([&] { geometry.circle3ptProc(a, b, c, nullptr); });
        else
            guarded([&] { geometry.circArc3ptProc(a, b, c, 0, nullptr); });
        break;
    }
    case 5:
    {
        const WzGePoint3d c = in.point();
        const WzGeVector3d major = in.vector(), minor = in.vector();
        const double a = in.value(), b = in.value(), s = in.value(), e = in.value();
        guarded([&] {
            // Built inside the guard so that a WzError from the construction is absorbed like one
            // from drawing.
            const WzGeEllipArc3d arc(c, major, minor, a, b, s, e);
            geometry.ellipArcProc(arc, nullptr, 0, nullptr);
        });
        break;
    }
    default:
    {
        // Kinds 6 and 7 both land here. Kind 0x2E, for example, gives a closed polyline with
        // bulges but no widths. Bulges and widths that are switched off take no bytes from the
        // input.
        FuzzPolyline pl;
        pl.closed = kind & 8;
        pl.plinegen = kind & 16;
        const int n = in.byte() & 7;
        for (int i = 0; i < n; ++i)
        {
            FuzzPolyline::Vertex v;
            v.p.x = in.value();
            v.p.y = in.value();
            v.bulge = (kind & 32) ? in.value() : 0.0;
            v.w0 = (kind & 64) ? in.value() : 0.0;
            v.w1 = (kind & 64) ? in.value() : 0.0;
            pl.verts.push_back(v);
        }
        pl.constant = (kind & 128) ? in.value() : 0.0;
        // Both indices run from 0 to 7 independently of each other and of the vertex count, so
        // reversed ranges and ranges past the last vertex occur too.
        const std::uint32_t from = in.byte() & 7, end = in.byte() & 7;
        guarded([&] { geometry.plineProc(pl, nullptr, from, end); });
        break;
    }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    startFuzzRuntime();
    Input in{data, size};
    const std::uint8_t flags = in.byte();
    in.raw = (flags & 8) != 0;

    FuzzConveyorContext context;
    context.flags = (flags & 0x40) ? 0x40u : 0u;
    FuzzLinetypeRecord record;
    FuzzStyleRecord style;
    // The text size is taken straight after the flags byte, so the dash count is at byte 2 with
    // grid values and at byte 9 with raw ones.
    style.style.setTextSize(in.value());
    context.records.records[fuzzIdOf(&record).stub()] = &record;
    if (flags & 0x80) context.records.records[fuzzIdOf(&style).stub()] = &style;

    const int count = in.byte() & 15;
    for (int i = 0; i < count; ++i)
    {
        WzLinetypeDash d;
        d.m_length = in.value();
        d.m_rotation = in.value();
        d.m_shapeScale = in.value();
        d.m_offsetX = in.value();
        d.m_offsetY = in.value();
        const std::uint8_t dashFlags = in.byte();
        d.m_flags = std::int16_t(dashFlags & 15);
        // One byte serves both fields: 0xA2 gives flags 2 and shape number 10.
        d.m_shapeNumber = dashFlags >> 4;
        if (d.m_flags & WzLinetypeDash::kText) d.m_text = WzString(u"AB");
        // Each dash names the style even when it was not registered above; opening it then yields
        // null.
        d.m_pStyleId = fuzzIdOf(&style).stub();
        record.dashes.push_back(d);
    }
    // Read whether or not it is used, so the flag bit does not change how the later bytes decode.
    const double stored = in.value();
    if (flags & 0x20) record.patternLength = stored;
    const double scale = in.value();

    WzGiLinetypeRedirPtr redir = wzGiCreateByClass<WzGiLinetypeRedir>();
    // The linetype is set by id only, and the context is what maps that id to the record, so it is
    // attached before setLinetype.
    redir->setDrawContext(&context);
    WzArray<double> deviations;
    for (int i = 0; i < 5; ++i) deviations.append(0.01);
    redir->setDeviation(deviations);
    WzGiConveyorEntryPoint source;
    CheckingSink sink;
    // Raw input may itself hold NaN or infinity, so non-finite output proves nothing there.
    sink.check = !in.raw;
    redir->input().addSource(source);
    redir->output().setDestination(sink);
    redir->setOption1(flags & 1);
    redir->setOption2((flags & 2) != 0);
    if (flags & 4) redir->enableCache();
    // If the linetype is refused, the primitives below are still drawn through the node.
    guarded([&] { redir->setLinetype(fuzzIdOf(&record), scale, 0.0); });
    // The walk lays at most 10 000 elements per dash; each element may
    // become a few pieces (a dash across polyline runs or components).
    const std::uint64_t cap = 10000ull * std::uint64_t(count + 1) * 64 + 64;
    // With 3 dashes the cap is 10000 * 4 * 64 + 64 = 2560064 pieces. A primitive that begins
    // before the input ends is completed with zeros.
    for (int k = 0; k < 8 && in.pos < in.size; ++k)
    {
        // Reset each time because the cap applies to a single primitive.
        sink.pieces = 0;
        drawPrimitive(in, source.destination());
        if (sink.pieces > cap) fail();
    }
    // The entry point is declared after the node and so destroyed before it; detaching it first
    // leaves the node without a link to a dead source.
    redir->input().removeSource(source);
    return 0;
}
