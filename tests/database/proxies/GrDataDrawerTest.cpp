// Proxy graphics replayed into a call-recording draw: the records' edge cases
// built by hand, hostile counts, and the proxies of a real drawing checked
// against a decoder of their stored bytes written here.

#include "fileio/DwgLoadFixture.h"
#include "../DwgObjectMap.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "database/curves/WzDbPolyline.h"
#include "database/filing/WzDwgStream.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/proxies/WzDbEntityWithGrDataPEImpl.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/proxies/WzGrDataDrawer.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiTextStyle.h"

namespace grdata_drawer_test
{
// Expected and recorded lines both pass through here, so they match when the values agree to
// twelve digits. -0 is written as 0, but tiny values are kept, so a subnormal that the drawer let
// through would show.
std::string num(double v)
{
    std::ostringstream s;
    s.precision(12);
    s << (v == 0.0 ? 0.0 : v);
    return s.str();
}
std::string pt(const WzGePoint3d& p) { return "(" + num(p.x) + "," + num(p.y) + "," + num(p.z) + ")"; }
std::string vec(const WzGeVector3d& v) { return "(" + num(v.x) + "," + num(v.y) + "," + num(v.z) + ")"; }

// A context that answers a database.
class DbContext : public WzGiContext
{
public:
    WzDbDatabase* database() const override { return m_pDb; }
    // Not owned, and null unless a test sets it. replay() leaves it null and gives its database to
    // the drawer instead; the tests that call worldDraw() on an entity set it.
    WzDbDatabase* m_pDb = nullptr;
};

// Records every call as a line of text.
class RecordingDraw : public WzGiDummySubEntityTraits,
                      public WzGiDummyCommonDraw<WzGiWorldDraw>,
                      public WzGiDummyGeometry<WzGiWorldGeometry>
{
public:
    using WzGiSubEntityTraits::addReference;
    using WzGiSubEntityTraits::releaseReference;
    using WzGiSubEntityTraits::referenceCount;

    WzGiRegenType regenType() const override { return m_regen; }
    WzGiSubEntityTraits& subEntityTraits() const override { return *const_cast<RecordingDraw*>(this); }
    WzGiGeometry* rawGeometry() const override { return const_cast<RecordingDraw*>(this); }
    WzGiWorldGeometry& geometry() const override { return *const_cast<RecordingDraw*>(this); }
    WzGiContext* context() override { return &m_context; }

    void setColor(std::uint16_t c) override { log("color " + std::to_string(c)); }
    void setTrueColor(const WzCmEntityColor& c) override { log("truecolor " + std::to_string(c.color())); }
    void setLayer(WzDbObjectId id) override { log("layer " + handle(id)); }
    void setLineType(WzDbObjectId id) override { log("linetype " + handle(id)); }
    void setSelectionMarker(std::int64_t m) override { log("marker " + std::to_string(m)); }
    // Kept as well as logged, because fillType() has to answer with the value set last, and a
    // polygon set chooses between outline and fill colours by it.
    void setFillType(std::int32_t f) override
    {
        m_fill = f;
        log("filltype " + std::to_string(f));
    }
    std::int32_t fillType() const override { return m_fill; }
    void setLineWeight(std::int32_t w) override { log("lineweight " + std::to_string(w)); }
    void setMaterial(WzDbObjectId id) override { log("material " + handle(id)); }
    void setTransparency(std::uint32_t t) override { log("transparency " + std::to_string(t)); }

    // Only the x and y translation are written, enough to tell the tests' pushes apart:
    // Stream::push(5) gives "push 5,0".
    void pushModelTransform(const WzGeMatrix3d& m) override { log("push " + num(m(0, 3)) + "," + num(m(1, 3))); }
    void pushModelTransform(const WzGeVector3d& n) override { log("pushnormal " + vec(n)); }
    void popModelTransform() override { log("pop"); }
    void pushClipBoundary(WzGiClipBoundary* p) override
    {
        log("pushclip " + std::to_string(p->m_Points.length()));
    }
    void popClipBoundary() override { log("popclip"); }
    void circle(const WzGePoint3d& c, double r, const WzGeVector3d& n) override
    {
        log("circle " + pt(c) + " " + num(r) + " " + vec(n));
    }
    // Normal and marker are added only when given, -1 standing for no marker, so a plain line
    // reads exactly as lineCall() builds it.
    void polyline(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pNormal, std::int64_t marker) override
    {
        std::string s = "polyline";
        for (std::uint32_t i = 0; i < n; ++i) s += " " + pt(p[i]);
        if (pNormal) s += " n" + vec(*pNormal);
        if (marker != -1) s += " m" + std::to_string(marker);
        log(s);
    }
    void polygon(std::uint32_t n, const WzGePoint3d* p) override
    {
        std::string s = "polygon";
        for (std::uint32_t i = 0; i < n; ++i) s += " " + pt(p[i]);
        log(s);
    }
    void pline(const WzGiPolyline& pl, std::uint32_t, std::uint32_t) override
    {
        log("pline " + std::to_string(pl.numVerts()));
    }
    void shell(std::uint32_t nv, const WzGePoint3d* p, std::uint32_t nl, const std::int32_t* list,
               const WzGiEdgeData* pEdges, const WzGiFaceData* pFaces, const WzGiVertexData* pVertices) override
    {
        std::string s = "shell " + std::to_string(nv);
        for (std::uint32_t i = 0; i < nv; ++i) s += " " + pt(p[i]);
        s += " |";
        for (std::uint32_t i = 0; i < nl; ++i) s += " " + std::to_string(list[i]);
        s += pEdges ? " E" : "";
        // The first edge's colour stands for the whole array; E, F and V show just that the data
        // was passed. decode() produces the leading part of this line, so the order of the parts
        // must stay in step with it.
        if (pEdges && pEdges->colors()) s += "c" + std::to_string(pEdges->colors()[0]);
        s += pFaces ? " F" : "";
        s += pVertices ? " V" : "";
        log(s);
    }
    // The word styledtext keeps this call apart from the plain text call below, and comparable()
    // looks for it. The length is resolved into the text, so a cut string shows as fewer
    // characters.
    void text(const WzGePoint3d& p, const WzGeVector3d&, const WzGeVector3d&, const char16_t* pMsg,
              std::int32_t length, bool raw, const WzGiTextStyle& style) override
    {
        const WzString msg = length < 0 ? WzString(pMsg) : WzString(pMsg, length);
        log("styledtext " + pt(p) + " " + wztest::narrow(msg) + " " + num(style.textSize()) + (raw ? " raw" : ""));
    }
    void text(const WzGePoint3d& p, const WzGeVector3d&, const WzGeVector3d&, double h, double, double,
              const WzString& msg) override
    {
        log("text " + pt(p) + " " + wztest::narrow(msg) + " " + num(h));
    }
    void ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d*, std::int32_t) override
    {
        log("ellipse " + pt(arc.center()) + " " + num(arc.majorRadius()));
    }
    void draw(WzGiDrawable*) override { log("draw"); }
    void setExtents(const WzGeExtents3d& e) override { log("extents " + pt(e.minPoint()) + pt(e.maxPoint())); }

    // Static so that decode() can write its expected lines in the same form: the handle's value as
    // a decimal number.
    static std::string handle(WzDbObjectId id)
    {
        return id.isNull() ? std::string("null") : std::to_string(id.handleRef().value());
    }
    // The count runs on when lines are not kept, so the budget test can count its many calls
    // without storing a string for each.
    void log(const std::string& s)
    {
        ++m_count;
        if (!m_quiet) m_calls.push_back(s);
    }
    bool m_quiet = false;
    std::size_t m_count = 0;

    std::vector<std::string> m_calls;
    std::int32_t m_fill = 2;
    WzGiRegenType m_regen = kWzGiStandardDisplay;
    WzStaticRxObject<DbContext> m_context;
};

// Builds a stream record by record.
class Stream
{
public:
    // Records start behind these eight zero bytes. The builder methods return the stream, so a
    // record is written as one chain from begin() to end().
    Stream() { bytes.resize(8, 0); }
    Stream& begin(std::int32_t type)
    {
        // Remembers where the record begins, for end() to fill in the size and for str() and
        // wstr() to align by. One record must be ended before the next begins, or the first keeps
        // a size of zero.
        m_start = bytes.size();
        i32(0).i32(type);
        return *this;
    }
    // Closes the record; `size` overrides the size written.
    Stream& end(std::int64_t size = -1)
    {
        // The size includes the record's own eight-byte head: line() writes 8 + 4 + 2 * 24 = 60.
        // Tests pass another size to get a record smaller than its head (4) or one that runs past
        // the data (4000).
        const std::uint32_t n = size < 0 ? std::uint32_t(bytes.size() - m_start) : std::uint32_t(size);
        for (int i = 0; i < 4; ++i) bytes[m_start + std::size_t(i)] = std::uint8_t(n >> (8 * i));
        return *this;
    }
    // Takes 64 bits so that patterns such as 0x80000000 can be passed as they are. The low four
    // bytes are written, lowest first; -1 becomes four bytes of FF.
    Stream& i32(std::int64_t v)
    {
        for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(std::uint64_t(v) >> (8 * i)));
        return *this;
    }
    Stream& u8(std::uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    // The bits are copied unchanged, so NaN and infinity reach the stream, and the shifts put the
    // low byte first whatever the host's byte order.
    Stream& d(double v)
    {
        std::uint64_t b = 0;
        std::memcpy(&b, &v, 8);
        for (int i = 0; i < 8; ++i) bytes.push_back(std::uint8_t(b >> (8 * i)));
        return *this;
    }
    Stream& p(double x, double y, double z) { return d(x).d(y).d(z); }
    // After the terminator come zeros up to a multiple of four, counted from the record's start
    // because an earlier record may have left the stream unaligned. ABCD at an aligned position
    // takes 4 + 1 + 3 = 8 bytes.
    Stream& str(const std::string& s)
    {
        for (char c : s) bytes.push_back(std::uint8_t(c));
        bytes.push_back(0);
        while ((bytes.size() - m_start) % 4) bytes.push_back(0);
        return *this;
    }
    Stream& wstr(const std::u16string& s)
    {
        for (char16_t c : s) bytes.push_back(std::uint8_t(c)), bytes.push_back(std::uint8_t(c >> 8));
        bytes.push_back(0), bytes.push_back(0);
        while ((bytes.size() - m_start) % 4) bytes.push_back(0);
        return *this;
    }
    // Adds no padding; the caller writes whatever must follow.
    Stream& raw(const std::vector<std::uint8_t>& b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // A record of a 2-point polyline from (x, 0, 0) to (x, 1, 0).
    Stream& line(double x) { return begin(6).i32(2).p(x, 0, 0).p(x, 1, 0).end(); }
    Stream& push(double tx) { return begin(46).i32(0).p(tx, 0, 0).end(); }
    Stream& pop() { return begin(31).end(); }

    std::vector<std::uint8_t> bytes;

private:
    std::size_t m_start = 0;
};

// What Stream::line(x) must replay as. Tests put such a line behind a bad record to see whether
// reading went on.
std::string lineCall(double x) { return "polyline " + pt(WzGePoint3d(x, 0, 0)) + " " + pt(WzGePoint3d(x, 1, 0)); }

// The two flags are separate: a refused record sets damaged while later records are still drawn,
// and running over the primitive budget sets both.
struct Replay
{
    std::vector<std::string> calls;
    bool damaged = false;
    bool stopped = false;
};

// Uses a fresh recorder, so no trait or call carries over between cases. draw() is expected to
// return true even for a damaged stream, since damage is reported by the flags. The drawer works
// on a pointer to the bytes, which must outlive it.
Replay replay(const std::vector<std::uint8_t>& bytes, WzDbDatabase* pDb = nullptr, std::int32_t fill = 2)
{
    WzStaticRxObject<RecordingDraw> wd;
    wd.m_fill = fill;
    GrDataDrawer drawer(bytes.data(), std::uint32_t(bytes.size()), pDb);
    EXPECT_TRUE(drawer.draw(&wd));
    return {wd.m_calls, drawer.damaged(), drawer.stopped()};
}

using Calls = std::vector<std::string>;

TEST(GrDataDrawerTest, StreamsOfTheEdgeCasesReplayAsStored)
{
    // calls is the complete expected log, closing pops included, so a case also checks that pushes
    // and pops balance.
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Calls calls;
        bool damaged;
    };
    // Appends a clip record with the points (0,0), (1,1) and (2,4), then two matrices. Indices 0,
    // 5, 10 and 15 of a 4 x 4 matrix are its diagonal, so i % 5 == 0 writes an identity. The flags
    // and depths behind them are zero.
    const auto clip = [](Stream& s) -> Stream& {
        s.begin(27).p(0, 0, 1).p(0, 0, 0).i32(3);
        for (int i = 0; i < 3; ++i) s.d(i).d(i * i);
        for (int m = 0; m < 2; ++m)
            for (int i = 0; i < 16; ++i) s.d(i % 5 == 0 ? 1.0 : 0.0);
        return s.i32(0).i32(0).d(0).d(0).i32(0).end();
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Pushes left open are closed at the end: after three pushes and one pop, two more pops
    // follow, damaged or not, and a pop with nothing open makes no call. In a true colour the top
    // byte chooses the path: C3 sets the low bits as an index (0x0105 gives 261), C2 passes the
    // whole value on, C4 makes no call.
    const Case cases[] = {
        {"no bytes", {}, {}, false},
        {"short head", {1, 2, 3}, {}, false},
        {"head only", Stream().bytes, {}, false},
        {"empty record without reader", Stream().begin(15).end().line(1).bytes, {lineCall(1)}, false},
        {"record without reader holding data pops the push",
         Stream().push(5).begin(15).i32(7).end().line(1).bytes, {"push 5,0", lineCall(1), "pop"}, true},
        {"unknown type is skipped", Stream().begin(52).end().line(2).bytes, {lineCall(2)}, true},
        {"clean: three pushes, one pop, two popped at the end",
         Stream().push(1).push(2).push(3).pop().bytes, {"push 1,0", "push 2,0", "push 3,0", "pop", "pop", "pop"},
         false},
        {"damaged: three pushes, one pop, two pops",
         Stream().push(1).push(2).push(3).pop().begin(6).i32(5).end().bytes,
         {"push 1,0", "push 2,0", "push 3,0", "pop", "pop", "pop"}, true},
        {"pops without a push are ignored", Stream().pop().begin(28).end().line(0).bytes, {lineCall(0)}, false},
        {"clip pushes are popped at the end in order",
         clip(Stream().push(1)).bytes, {"push 1,0", "pushclip 3", "popclip", "pop"}, false},
        {"nan and subnormal read as zero",
         Stream().begin(6).i32(2).p(nan, 4.9e-324, 1).p(std::numeric_limits<double>::infinity(), 2, 3).end().bytes,
         {"polyline " + pt(WzGePoint3d(0, 0, 1)) + " " + pt(WzGePoint3d(0, 2, 3))}, false},
        {"true colour by index", Stream().begin(22).i32(std::int64_t(0xC3000000u | 0x0105u)).end().bytes,
         {"color 261"}, false},
        {"true colour index 5", Stream().begin(22).i32(std::int64_t(0xC3000005u)).end().bytes, {"color 5"}, false},
        {"true colour method 196 sets nothing", Stream().begin(22).i32(std::int64_t(0xC4000005u)).end().bytes, {},
         false},
        {"true colour by RGB", Stream().begin(22).i32(std::int64_t(0xC2102030u)).end().bytes,
         {"truecolor " + std::to_string(0xC2102030u)}, false},
        {"circle with zero normal draws nothing",
         Stream().begin(2).p(1, 2, 3).d(4).p(0, 0, 0).end().begin(2).p(1, 2, 3).d(4).p(0, 0, 2).end().bytes,
         {"circle " + pt(WzGePoint3d(1, 2, 3)) + " 4 " + vec(WzGeVector3d(0, 0, 2))}, false},
        {"styled text of length -1 is whole",
         Stream().begin(11).p(1, 1, 0).p(0, 0, 1).p(1, 0, 0).str("ABCD").i32(-1).i32(0).d(2.5).d(1).d(0).d(1)
             .i32(0).i32(0).i32(0).i32(0).i32(0).str("").str("").end().bytes,
         {"styledtext " + pt(WzGePoint3d(1, 1, 0)) + " ABCD 2.5"}, false},
        {"styled text longer than its string is whole",
         Stream().begin(11).p(1, 1, 0).p(0, 0, 1).p(1, 0, 0).str("ABCD").i32(9).i32(1).d(2.5).d(1).d(0).d(1)
             .i32(0).i32(0).i32(0).i32(0).i32(0).str("").str("").end().bytes,
         {"styledtext " + pt(WzGePoint3d(1, 1, 0)) + " ABCD 2.5 raw"}, false},
        {"styled text cut to its length",
         Stream().begin(11).p(1, 1, 0).p(0, 0, 1).p(1, 0, 0).str("ABCD").i32(2).i32(0).d(2.5).d(1).d(0).d(1)
             .i32(0).i32(0).i32(0).i32(0).i32(0).str("").str("").end().bytes,
         {"styledtext " + pt(WzGePoint3d(1, 1, 0)) + " AB 2.5"}, false},
        {"wide text",
         Stream().begin(36).p(1, 2, 0).p(0, 0, 3).p(2, 0, 0).d(1.5).d(1).d(0).wstr(u"xyz").end().bytes,
         {"text " + pt(WzGePoint3d(1, 2, 0)) + " xyz 1.5"}, false},
        {"shell of a face with a hole: two loops, one face, seven edges",
         Stream().begin(9).i32(7).p(0, 0, 0).p(4, 0, 0).p(4, 4, 0).p(0, 4, 0).p(1, 1, 0).p(2, 1, 0).p(1, 2, 0)
             .i32(9).i32(4).i32(0).i32(1).i32(2).i32(3).i32(-3).i32(4).i32(5).i32(6)
             .i32(1).i32(7).i32(5).i32(0).i32(0).end().bytes,
         {"shell 7 " + pt(WzGePoint3d(0, 0, 0)) + " " + pt(WzGePoint3d(4, 0, 0)) + " " + pt(WzGePoint3d(4, 4, 0)) +
          " " + pt(WzGePoint3d(0, 4, 0)) + " " + pt(WzGePoint3d(1, 1, 0)) + " " + pt(WzGePoint3d(2, 1, 0)) + " " +
          pt(WzGePoint3d(1, 2, 0)) + " | 4 0 1 2 3 -3 4 5 6 Ec7"},
         false},
        {"shell ending after its face list has no edge, face or vertex data",
         Stream().begin(9).i32(3).p(0, 0, 0).p(1, 0, 0).p(0, 1, 0).i32(4).i32(3).i32(0).i32(1).i32(2).end().bytes,
         {"shell 3 " + pt(WzGePoint3d(0, 0, 0)) + " " + pt(WzGePoint3d(1, 0, 0)) + " " + pt(WzGePoint3d(0, 1, 0)) +
          " | 3 0 1 2"},
         false},
        {"shell face index equal to the vertex count is refused",
         Stream().begin(9).i32(3).p(0, 0, 0).p(1, 0, 0).p(0, 1, 0).i32(4).i32(3).i32(0).i32(1).i32(3).end().line(1)
             .bytes,
         {lineCall(1)}, true},
        {"shell loop running past its list is refused",
         Stream().begin(9).i32(3).p(0, 0, 0).p(1, 0, 0).p(0, 1, 0).i32(2).i32(3).i32(0).end().bytes, {}, true},
        {"polygon set of 3 and 5 points",
         Stream().begin(48).i32(2).i32(0).i32(0).p(0, 0, 0).p(0, 0, 0).i32(3).i32(5).p(0, 0, 0).p(1, 0, 0)
             .p(2, 0, 0).p(3, 0, 0).p(4, 0, 0).p(5, 0, 0).p(6, 0, 0).p(7, 0, 0).i32(1).i32(1).i32(1).i32(1).end()
             .bytes,
         {"polygon " + pt(WzGePoint3d(0, 0, 0)) + " " + pt(WzGePoint3d(1, 0, 0)) + " " + pt(WzGePoint3d(2, 0, 0)),
          "polygon " + pt(WzGePoint3d(3, 0, 0)) + " " + pt(WzGePoint3d(4, 0, 0)) + " " + pt(WzGePoint3d(5, 0, 0)) +
              " " + pt(WzGePoint3d(6, 0, 0)) + " " + pt(WzGePoint3d(7, 0, 0))},
         false},
        {"row of dots", Stream().begin(43).i32(2).p(1, 1, 0).p(0.5, 0, 0).end().bytes,
         {"polyline " + pt(WzGePoint3d(1, 1, 0)) + " " + pt(WzGePoint3d(1, 1, 0)),
          "polyline " + pt(WzGePoint3d(1.5, 1, 0)) + " " + pt(WzGePoint3d(1.5, 1, 0))},
         false},
        {"row of no dots", Stream().begin(43).i32(-4).p(1, 1, 0).p(0.5, 0, 0).end().bytes, {}, false},
        {"polyline list with and without normal",
         Stream().begin(50).i32(1).p(1, 0, 0).i32(0).p(0, 0, 1).i32(7).i32(0).i32(1).p(2, 0, 0).i32(1).i32(-1)
             .i32(-1).end().bytes,
         {"polyline " + pt(WzGePoint3d(1, 0, 0)) + " n" + vec(WzGeVector3d(0, 0, 1)) + " m7",
          "polyline " + pt(WzGePoint3d(2, 0, 0))},
         false},
        {"record size below its head stops", Stream().line(1).begin(6).end(4).line(2).bytes, {lineCall(1)}, true},
        {"record past the data stops", Stream().line(1).begin(6).i32(1).end(4000).bytes, {lineCall(1)}, true},
        {"reader reading less than its size skips the rest",
         Stream().begin(14).i32(3).i32(99).end().line(4).bytes, {"color 3", lineCall(4)}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> before = c.bytes;
        const Replay r = replay(c.bytes);
        EXPECT_EQ(r.calls, c.calls);
        EXPECT_EQ(r.damaged, c.damaged);
        EXPECT_EQ(c.bytes, before);  // the stored bytes are never written
    }
}

TEST(GrDataDrawerTest, CountsThatTheRecordCannotHoldAreRefused)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Several counts defeat plain 32-bit arithmetic: 65536 * 65536 wraps to 0, and -2^31 has no
    // positive counterpart. A row of dots stores no data per dot, so the record's size cannot
    // bound it and a separate limit must. In its overflow case the second dot would lie at 2e308,
    // yet no call is expected, so the first dot must not be drawn either.
    const Case cases[] = {
        {"polyline of 2^31 - 1 points", Stream().begin(6).i32(0x7FFFFFFF).p(0, 0, 0).end().bytes},
        {"polyline of a negative count", Stream().begin(6).i32(-1).p(0, 0, 0).end().bytes},
        {"polyline of 2^31 points", Stream().begin(6).i32(std::int64_t(0x80000000u)).p(0, 0, 0).end().bytes},
        {"10^9 dots", Stream().begin(43).i32(1000000000).p(0, 0, 0).p(1, 0, 0).end().bytes},
        {"10,001 dots", Stream().begin(43).i32(10001).p(0, 0, 0).p(1, 0, 0).end().bytes},
        {"shell of 2^31 - 1 vertices", Stream().begin(9).i32(0x7FFFFFFF).p(0, 0, 0).end().bytes},
        {"shell face list of 2^30 entries",
         Stream().begin(9).i32(1).p(0, 0, 0).i32(0x40000000).i32(1).i32(0).end().bytes},
        {"shell loop count of -2^31",
         Stream().begin(9).i32(1).p(0, 0, 0).i32(2).i32(std::int64_t(0x80000000u)).i32(0).end().bytes},
        {"mesh of 65536 x 65536", Stream().begin(8).i32(65536).i32(65536).p(0, 0, 0).end().bytes},
        {"mesh of no rows", Stream().begin(8).i32(0).i32(3).end().bytes},
        {"image of 2^16 x 2^16 pixels", Stream().begin(42).i32(65536).i32(65536).i32(0).end().bytes},
        {"polygon set of 10^9 polygons", Stream().begin(48).i32(1000000000).i32(0).end().bytes},
        {"lightweight polyline count past its record", Stream().begin(33).i32(64).i32(0).i32(0).end().bytes},
        {"string without terminator", Stream().begin(36).p(0, 0, 0).p(0, 0, 1).p(1, 0, 0).d(1).d(1).d(0)
                                          .u8('a').u8(0).u8('b').u8(0).end().bytes},
        {"row of dots running past the largest double",
         Stream().begin(43).i32(3).p(1e308, 0, 0).p(1e308, 0, 0).end().bytes},
        {"text with zero normal", Stream().begin(10).p(0, 0, 0).p(0, 0, 0).p(1, 0, 0).d(1).d(1).d(0).str("a").end()
                                      .bytes},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = c.bytes;
        const Replay r = replay(bytes);
        // No partial drawing: the record has to be recognised as bad before it makes its first
        // call.
        EXPECT_EQ(r.calls, Calls{});
        EXPECT_TRUE(r.damaged);
        // The next record is still read.
        Stream more;
        // begin() takes the record's start from the current length, so the builder can carry on
        // from these bytes, their leading eight included. The bad record is stepped over by its
        // size, which is correct in these cases.
        more.bytes = bytes;
        more.line(9);
        EXPECT_EQ(replay(more.bytes).calls, Calls{lineCall(9)});
    }
}

TEST(GrDataDrawerTest, PrimitivesBeyondTheBudgetStopTheStream)
{
    Stream s;
    // One record more than the budget holds. A dot is one polyline call, so kMaxPrimitives /
    // kMaxDots records of the largest permitted row use the budget up and the last one goes beyond
    // it.
    const std::int64_t records = std::int64_t(GrDataDrawer::kMaxPrimitives / std::uint64_t(GrDataDrawer::kMaxDots)) + 1;
    for (std::int64_t i = 0; i < records; ++i) s.begin(43).i32(GrDataDrawer::kMaxDots).p(0, 0, 0).p(1, 0, 0).end();
    s.line(1);
    // Set up by hand instead of through replay(), because the test needs the count of calls and
    // not their text.
    WzStaticRxObject<RecordingDraw> wd;
    wd.m_quiet = true;
    GrDataDrawer drawer(s.bytes.data(), std::uint32_t(s.bytes.size()), nullptr);
    EXPECT_TRUE(drawer.draw(&wd));
    EXPECT_TRUE(drawer.damaged());
    // This is the difference from a refused count: reading ends here, so the line behind the dots
    // is not drawn. The exact count below also needs the budget to be a multiple of kMaxDots.
    EXPECT_TRUE(drawer.stopped());
    // The last whole record within the budget is drawn, nothing after it.
    EXPECT_EQ(wd.m_count, GrDataDrawer::kMaxPrimitives);
}

TEST(GrDataDrawerTest, PolygonSetTakesFillColoursUnlessOutlined)
{
    // Two triangles; outline colours 1 and 2, fill colours 3 and 4, fill
    // transparencies 5 and 6.
    Stream s;
    // Both triangles share one point list, so the second starts at its fourth entry.
    s.begin(48).i32(2).i32(0).i32(0).p(0, 0, 0).p(0, 0, 0).i32(3).i32(3);
    for (int i = 0; i < 6; ++i) s.p(i, 0, 0);
    // A 0 is followed by one value per polygon and the 1 by none. The second of the four arrays is
    // thus absent, and the reader must step over its flag alone to find the fill colours.
    s.i32(0).i32(std::int64_t(0xC2000001u)).i32(std::int64_t(0xC2000002u)).i32(1).i32(0)
        .i32(std::int64_t(0xC2000003u)).i32(std::int64_t(0xC2000004u)).i32(0).i32(5).i32(6).end();
    // Outlined, a polygon makes two calls, colour and polygon, so the colours stand at 0 and 2.
    // Filled, a transparency call comes between them, so the transparencies stand at 1 and 4.
    const Calls outlined = replay(s.bytes, nullptr, 2).calls;
    ASSERT_EQ(outlined.size(), 4u);
    EXPECT_EQ(outlined[0], "truecolor " + std::to_string(0xC2000001u));
    EXPECT_EQ(outlined[2], "truecolor " + std::to_string(0xC2000002u));
    const Calls filled = replay(s.bytes, nullptr, 1).calls;
    ASSERT_EQ(filled.size(), 6u);
    EXPECT_EQ(filled[0], "truecolor " + std::to_string(0xC2000003u));
    EXPECT_EQ(filled[1], "transparency 5");
    EXPECT_EQ(filled[4], "transparency 6");
}

// A lightweight polyline's own fields as a record holds them.
std::vector<std::uint8_t> lwPolylineBits(int version)
{
    // Answers the version it was given, so the fields can be written for a chosen drawing version
    // without a file behind the stream.
    class Writer : public WzDwgStream
    {
    public:
        explicit Writer(int v) : m_v(v) {}
        int fileVersion(int* pMaint) const override
        {
            if (pMaint) *pMaint = 0;
            return m_v;
        }
        int m_v;
    };
    WzStaticRxObject<Writer> w(version);
    WzUInt8Array bytes;
    w.openWrite(bytes);
    w.writeInt16(0);  // no flags
    w.writeInt32(3);  // vertices
    // The first vertex is written in full. Later coordinates are written against the same
    // coordinate of the vertex before, so (5,0) has the defaults 0 and 0, and (5,5) the defaults 5
    // and 0; other defaults would not describe these points to the reader.
    w.writeRawDouble(0.0);
    w.writeRawDouble(0.0);
    w.writeDoubleWithDefault(5.0, 0.0);
    w.writeDoubleWithDefault(0.0, 0.0);
    w.writeDoubleWithDefault(5.0, 5.0);
    w.writeDoubleWithDefault(5.0, 0.0);
    w.closeWrite();
    return std::vector<std::uint8_t>(bytes.asArrayPtr(), bytes.asArrayPtr() + bytes.length());
}

TEST_F(DwgLoadFixture, LightweightPolylineRecordsDrawThemselvesAndKeepTheNextRecord)
{
    WzDbDatabasePtr pDb = newDrawing();
    // Written for the version of the database that the drawer is given, so that writer and reader
    // agree on the layout.
    const std::vector<std::uint8_t> bits = lwPolylineBits(pDb->version());
    Stream s;
    // The length field counts the bits alone, and three zero bytes follow them. The 15 in the
    // check below is 8 bytes of head, 4 of length and these 3. The record need not end on a
    // multiple of four, so the next one is found by the size alone.
    s.begin(33).i32(std::int64_t(bits.size())).raw(bits).u8(0).u8(0).u8(0).end();
    EXPECT_EQ(s.bytes.size(), 8 + 15 + bits.size());
    s.line(3);
    const Replay r = replay(s.bytes, pDb.get());
    // The polyline sets its own fill type before drawing.
    EXPECT_EQ(r.calls, (Calls{"filltype 1", "pline 3", lineCall(3)}));
    EXPECT_FALSE(r.damaged);
}

// --- the proxies of a real drawing -----------------------------------------------------------

// What a decoder written for the test reads from a stream: the calls the
// drawer should make, for the record types this drawing holds.
struct Decoded
{
    Calls calls;
    // Gathered from circles, polylines and shells for the extents check; other record types add no
    // points.
    std::vector<WzGePoint3d> points;
    bool complete = true;
};

// Reads the format without calling the drawer, so a mistake there is not repeated in the
// expectation. The loop checks that a record's head fits and takes the fields behind it to be
// complete.
Decoded decode(const std::vector<std::uint8_t>& g, WzDbDatabase* pDb)
{
    Decoded out;
    auto i32 = [&](std::size_t at) {
        return std::int32_t(std::uint32_t(g[at]) | std::uint32_t(g[at + 1]) << 8 | std::uint32_t(g[at + 2]) << 16 |
                            std::uint32_t(g[at + 3]) << 24);
    };
    auto dbl = [&](std::size_t at) {
        double v = 0.0;
        std::memcpy(&v, &g[at], 8);
        return v;
    };
    auto point = [&](std::size_t at) { return WzGePoint3d(dbl(at), dbl(at + 8), dbl(at + 16)); };
    // Layers and linetypes are stored by position: index k is the k-th record the table's iterator
    // yields, counted from 0. An index past the end gives null, the text handle() writes for a
    // null id.
    auto id = [&](WzDbObjectId tableId, std::int32_t index) {
        WzDbObjectPtr p = tableId.open(WzDb::kForRead);
        auto* pTable = dynamic_cast<WzDbSymbolTable*>(p.get());
        std::int32_t k = 0;
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step(), ++k)
            if (k == index) return RecordingDraw::handle(it->getRecordId());
        return std::string("null");
    };
    std::size_t at = 8;
    while (at + 8 <= g.size())
    {
        const std::int32_t size = i32(at), type = i32(at + 4);
        const std::size_t d = at + 8;
        switch (type)
        {
        case 2:
            out.calls.push_back("circle " + pt(point(d)) + " " + num(dbl(d + 24)) + " " +
                                vec(point(d + 32) - WzGePoint3d()));
            // Four points at quarter turns, laid in the xy plane whatever the normal. They serve
            // the extents check, not the list of calls.
            for (int k = 0; k < 4; ++k)
            {
                const double r = dbl(d + 24), a = k * 1.5707963267948966;
                out.points.push_back(point(d) + WzGeVector3d(r * std::cos(a), r * std::sin(a), 0));
            }
            break;
        case 6:
        {
            std::string s = "polyline";
            for (std::int32_t k = 0; k < i32(d); ++k)
            {
                s += " " + pt(point(d + 4 + 24 * std::size_t(k)));
                out.points.push_back(point(d + 4 + 24 * std::size_t(k)));
            }
            out.calls.push_back(s);
            break;
        }
        case 9:
        {
            const std::int32_t nv = i32(d);
            std::string s = "shell " + std::to_string(nv);
            for (std::int32_t k = 0; k < nv; ++k)
            {
                s += " " + pt(point(d + 4 + 24 * std::size_t(k)));
                out.points.push_back(point(d + 4 + 24 * std::size_t(k)));
            }
            // The list follows nv points of 24 bytes: with three vertices its length stands at d +
            // 76, and four entries put the edge flag at d + 96. A record may end right after the
            // list, so the flag is read only if it lies inside the record.
            const std::size_t list = d + 4 + 24 * std::size_t(nv);
            s += " |";
            for (std::int32_t k = 0; k < i32(list); ++k) s += " " + std::to_string(i32(list + 4 + 4 * std::size_t(k)));
            const std::size_t flags = list + 4 + 4 * std::size_t(i32(list));
            if (flags + 4 <= at + std::size_t(size) && i32(flags)) s += " E";
            out.calls.push_back(s);  // face and vertex parts are compared by their presence only
            out.complete = false;
            break;
        }
        // The stored word has 32 bits, but the colour and layer numbers are its low 16 and the
        // linetype number its low 15.
        case 14: out.calls.push_back("color " + std::to_string(i32(d) & 0xFFFF)); break;
        case 16: out.calls.push_back("layer " + id(pDb->layerTableId(), i32(d) & 0xFFFF)); break;
        case 18: out.calls.push_back("linetype " + id(pDb->linetypeTableId(), i32(d) & 0x7FFF)); break;
        case 19: out.calls.push_back("marker " + std::to_string(i32(d))); break;
        case 20: out.calls.push_back("filltype " + std::to_string(i32(d))); break;
        case 33: out.calls.push_back("pline"); break;
        case 34:
        {
            // Eight bytes, low byte first. Zero means no material and is not looked up.
            std::uint64_t h = 0;
            for (int k = 0; k < 8; ++k) h |= std::uint64_t(g[d + std::size_t(k)]) << (8 * k);
            out.calls.push_back("material " + (h ? RecordingDraw::handle(pDb->getObjectId(false, WzDbHandle(h)))
                                                 : std::string("null")));
            break;
        }
        case 38: out.calls.push_back("styledtext " + pt(point(d))); break;
        // A type not decoded here is noted by its number, and the test then leaves that proxy out
        // of the call comparison.
        default: out.calls.push_back("type " + std::to_string(type)); break;
        }
        // A size below eight would not carry the position past the record's head, and a size of
        // zero would repeat the same record for ever.
        if (size < 8) break;
        at += std::size_t(size);
    }
    return out;
}

// The calls compared: shell and text lines up to what the decoder reads,
// lightweight polylines by their presence.
std::string comparable(const std::string& call, const std::string& expected)
{
    // The decoder does not read the polyline's own fields, so presence is what can be compared.
    // Lines that start with polyline do not match this prefix and are compared whole.
    if (call.rfind("pline", 0) == 0) return "pline";
    // The decoder's line is the leading part of the drawn one, so the drawn line is cut to its
    // length: a shell ending in " Ec7 F" is compared as " E". A drawn line that is shorter stays
    // as it is and differs.
    if (call.rfind("styledtext", 0) == 0 || call.rfind("shell", 0) == 0)
        return call.substr(0, std::min(call.size(), expected.size()));
    return call;
}

// The proxy graphics of every ACAD_PROXY_ENTITY of a DXF, by handle.
std::map<std::uint64_t, std::vector<std::uint8_t>> dxfGraphics(const std::string& path)
{
    std::map<std::uint64_t, std::vector<std::uint8_t>> out;
    const auto& pairs = wztest::readDxfPairs(path);
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        if (pairs[i].first != 0 || pairs[i].second != "ACAD_PROXY_ENTITY") continue;
        std::uint64_t handle = 0;
        long long size = -1;
        std::vector<std::uint8_t> bytes;
        // An entity's groups run up to the next group code 0.
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
        {
            const auto& [code, value] = pairs[j];
            if (code == 5) handle = std::stoull(value, nullptr, 16);
            // Only the first size group counts, because size is no longer negative afterwards; a
            // later 92 or 160 can belong to other data of the entity.
            if ((code == 92 || code == 160) && size < 0) size = std::stoll(value);
            // Hex text is taken until the announced size is reached, so the 310 groups of later
            // data add nothing. Two digits make a byte: 1A0F gives 26 and 15.
            if (code == 310 && size >= 0 && (long long)(bytes.size()) < size)
                for (std::size_t k = 0; k + 1 < value.size(); k += 2)
                    bytes.push_back(std::uint8_t(std::stoi(value.substr(k, 2), nullptr, 16)));
        }
        // The last group may run over the size, and the groups together may fall short of it; the
        // result is cut or filled with zeros to the announced length.
        if (size >= 0) bytes.resize(std::size_t(size));
        out[handle] = bytes;
    }
    return out;
}

TEST_F(DwgLoadFixture, ProxiesOfARealDrawingReplayWhatTheirBytesHold)
{
    const std::string base = testdata() + "/drawings/2013/gh109_1";
    const auto graphics = dxfGraphics(base + ".dxf");
    // Fixes the number of proxies, so the loops below cannot pass by having nothing to do.
    ASSERT_EQ(graphics.size(), 25u);
    for (const char* ext : {".dxf", ".dwg"})
    {
        SCOPED_TRACE(ext);
        WzDbDatabasePtr pDb = read(base + ext);
        ASSERT_TRUE(pDb);
        int compared = 0;
        // The handles come from the DXF for both files, so the DWG must hold proxies under the
        // same handles.
        for (const auto& [handle, bytes] : graphics)
        {
            SCOPED_TRACE(handle);
            WzDbObjectPtr pObject = pDb->getObjectId(false, WzDbHandle(handle)).open(WzDb::kForRead);
            auto* pEntity = dynamic_cast<WzDbProxyEntity*>(pObject.get());
            ASSERT_TRUE(pEntity);
            std::uint32_t n = 0;
            const std::uint8_t* pStored =
                static_cast<const WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pEntity))->graphicsData(n);
            // A DXF proxy keeps its groups' bytes; the DWG holds a stream of its own.
            const std::vector<std::uint8_t> stored(pStored, pStored + n);
            // For the DXF this checks loading by itself, before any drawing. For the DWG the
            // stored stream is the only basis of the expectation.
            if (std::string(ext) == ".dxf")
            {
                ASSERT_EQ(stored, bytes);
            }
            const Decoded expected = decode(stored, pDb.get());
            WzStaticRxObject<RecordingDraw> wd;
            wd.m_context.m_pDb = pDb.get();
            EXPECT_TRUE(pEntity->worldDraw(&wd));
            // The fill type a lightweight polyline sets for itself is its own.
            Calls drawn;
            // Drops a fill type 1 only when a pline call follows directly. If the stream itself
            // set the same value just before, that line is followed by the second fill type line
            // and stays.
            for (std::size_t k = 0; k < wd.m_calls.size(); ++k)
                if (!(wd.m_calls[k] == "filltype 1" && k + 1 < wd.m_calls.size() &&
                      wd.m_calls[k + 1].rfind("pline", 0) == 0))
                    drawn.push_back(wd.m_calls[k]);
            Calls actual;
            // Lines are paired by position. A surplus call is given an empty expectation but still
            // lengthens the list, so the comparison fails.
            for (std::size_t k = 0; k < drawn.size(); ++k)
                actual.push_back(comparable(drawn[k], k < expected.calls.size() ? expected.calls[k] : ""));
            // Sixteen bytes are the leading eight and one record head; shorter streams hold no
            // record to compare.
            if (stored.size() >= 16 && std::none_of(expected.calls.begin(), expected.calls.end(), [](auto& c) {
                    return c.rfind("type ", 0) == 0;
                }))
            {
                EXPECT_EQ(actual, expected.calls);
                ++compared;
            }
            // The extents are those of the points drawn.
            if (expected.points.empty()) continue;
            // The check goes one way: the entity's box must enclose the decoded points but may be
            // larger, since text and lightweight polylines add no points here.
            WzGeExtents3d box, extents;
            for (const WzGePoint3d& p : expected.points) box.addPoint(p);
            ASSERT_EQ(pEntity->getGeomExtents(extents), eOk);
            // Grows with the far corner's distance from the origin, as rounding does: at 1000
            // units it is about 0.001.
            const double tol = 1e-6 * (1.0 + (box.maxPoint() - WzGePoint3d()).length());
            EXPECT_LE(extents.minPoint().x, box.minPoint().x + tol);
            EXPECT_LE(extents.minPoint().y, box.minPoint().y + tol);
            EXPECT_GE(extents.maxPoint().x, box.maxPoint().x - tol);
            EXPECT_GE(extents.maxPoint().y, box.maxPoint().y - tol);
        }
        // Counted afresh for each file, so the test cannot pass by leaving too many proxies out of
        // the comparison.
        EXPECT_GE(compared, 20);
    }
}

TEST_F(DwgLoadFixture, ProxyShowChoosesGraphicsBoxOrNothingButExtentsStay)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/2013/gh109_1.dwg");
    ASSERT_TRUE(pDb);
    WzDbObjectPtr pObject;
    WzDbProxyEntity* pEntity = nullptr;
    // The assignment is also the test, so pEntity is null after a search without a match and the
    // assertion below catches it. pObject keeps hold of the entity once the loop's own list is
    // gone.
    for (const WzDbObjectPtr& p : modelEntities(pDb.get()))
        if ((pEntity = dynamic_cast<WzDbProxyEntity*>(p.get())) != nullptr)
        {
            pObject = p;
            break;
        }
    ASSERT_TRUE(pEntity);
    // Taken before the loop changes the mode; each case is measured against it.
    WzGeExtents3d shown;
    ASSERT_EQ(pEntity->getGeomExtents(shown), eOk);
    struct Case
    {
        std::int32_t mode;
        WzGiRegenType regen;
        bool drawsGraphics;
        bool drawsBox;
    };
    // In a standard display modes 1, 0 and 2 give graphics, nothing and a box. The last two cases
    // show that the regen type outweighs the mode: for extents and for proxy graphics the stored
    // graphics are drawn even under 0 or 2.
    for (const Case& c : {Case{1, kWzGiStandardDisplay, true, false}, Case{0, kWzGiStandardDisplay, false, false},
                          Case{2, kWzGiStandardDisplay, false, true}, Case{0, kWzGiForExtents, true, false},
                          Case{2, kWzGiForProxyGraphics, true, false}})
    {
        SCOPED_TRACE(c.mode);
        m_services.setPROXYSHOW(c.mode);
        WzStaticRxObject<RecordingDraw> wd;
        wd.m_context.m_pDb = pDb.get();
        wd.m_regen = c.regen;
        EXPECT_TRUE(pEntity->worldDraw(&wd));
        const bool any = !wd.m_calls.empty();
        // A box is recognised by its label coming first and by the total: the label and one
        // outline make 2 calls, the label with two outlines and four uprights would make 7.
        // Anything else drawn counts as graphics.
        const bool box = any && wd.m_calls.front().rfind("styledtext", 0) == 0 &&
                         (wd.m_calls.size() == 2 || wd.m_calls.size() == 7);
        EXPECT_EQ(any && !box, c.drawsGraphics);
        EXPECT_EQ(box, c.drawsBox);
        if (box)
        {
            const WzGePoint3d lo = shown.minPoint(), hi = shown.maxPoint();
            // The outline runs round the rectangle at the lower z and returns to its start, five
            // points in all. Another starting corner or direction fails, as the text is compared
            // whole.
            EXPECT_EQ(wd.m_calls[1], "polyline " + pt(lo) + " " + pt(WzGePoint3d(hi.x, lo.y, lo.z)) + " " +
                                         pt(WzGePoint3d(hi.x, hi.y, lo.z)) + " " + pt(WzGePoint3d(lo.x, hi.y, lo.z)) +
                                         " " + pt(lo));
            EXPECT_EQ(wd.m_calls[0], "styledtext " + pt(lo) + " " + wztest::narrow(pEntity->proxiedClassName()) + " 0");
        }
        WzGeExtents3d extents;
        ASSERT_EQ(pEntity->getGeomExtents(extents), eOk);
        // Compared as text, so to twelve digits. The mode governs what is drawn, not what is
        // measured.
        EXPECT_EQ(pt(extents.minPoint()) + pt(extents.maxPoint()), pt(shown.minPoint()) + pt(shown.maxPoint()));
    }
    // The setting belongs to the fixture's services and outlasts the loop, so it goes back to the
    // mode that draws the graphics.
    m_services.setPROXYSHOW(1);
}
} // namespace grdata_drawer_test
