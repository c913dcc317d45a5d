// Block references that stand for hatches of older releases: the hatch
// rebuilt from the reference's extended data (pattern and solid forms, edge
// and polyline loops, boundary objects found or gone, the reference's
// transform), and the chains that leave the reference as it is.

#include "../annotation/PerClassDataFixture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/curves/WzDbLine.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/hatch/WzDbHatchRoundTrip.h"
#include "database/objects/WzDbXrecord.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzResBuf.h"

namespace hatch_restore_test
{
using per_class_data_test::PerClassDataTest;

// A chain written item by item.
class Chain
{
public:
    Chain() : m_pHead(WzResBuf::newStringBuffer(1001, WzString(u"ACAD"))), m_pLast(m_pHead.get()) {}
    Chain& text(int code, const char16_t* value) { return add(WzResBuf::newStringBuffer(code, WzString(value))); }
    Chain& i16(int value) { return add(WzResBuf::newInt16Buffer(1070, std::int16_t(value))); }
    Chain& i32(int value) { return add(WzResBuf::newInt32Buffer(1071, value)); }
    Chain& real(double value) { return add(WzResBuf::newDoubleBuffer(1040, value)); }
    Chain& point(int code, double x, double y, double z) { return add(WzResBuf::newPointBuffer(code, x, y, z)); }
    Chain& handle(std::uint64_t value)
    {
        const WzResBufPtr p = WzResBuf::newBuffer(1005);
        p->setHandleValue(value);
        return add(p);
    }
    const WzResBuf* head() const { return m_pHead.get(); }

private:
    Chain& add(const WzResBufPtr& p)
    {
        m_pLast->setNextBuffer(p.get());
        m_pLast = p.get();
        return *this;
    }
    WzResBufPtr m_pHead;
    WzResBuf* m_pLast;
};

// What the record holds before its loops: handle text, axes, elevation,
// normal, name, solid flag, pattern type, loop count.
void recordHead(Chain& c, const char16_t* name, int solid, int type, int loops)
{
    c.text(1000, u"R14_HATCH_DATA").text(1000, u"24F");
    c.point(1011, 1, 0, 0).point(1011, 0, 1, 0).point(1011, 0, 0, 1);
    c.real(0.0).point(1010, 0, 0, 1).text(1000, name).i16(solid).i16(type).i32(loops);
}

// One loop of four lines around the square (0, 0)-(10, 10), with the given
// boundary handles.
void squareLoop(Chain& c, std::initializer_list<std::uint64_t> sources)
{
    c.i32(1).i32(4);
    const double xy[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (int i = 0; i < 4; ++i) c.i16(1).real(xy[i][0]).real(xy[i][1]).real(xy[i + 1][0]).real(xy[i + 1][1]);
    c.i32(int(sources.size()));
    for (std::uint64_t h : sources) c.handle(h);
}

// The pattern form of a one-loop hatch "ANSI31,_O" (style 1), scale 1.5,
// angle 0.25, one pattern line of two dashes and one seed point.
Chain patternChain(std::uint64_t source)
{
    Chain c;
    c.text(1000, u"HATCH").text(1002, u"{").i16(19).text(1000, u"ANSI31").real(1.5).real(0.25);
    recordHead(c, u"ANSI31,_O", 0, 1, 1);
    squareLoop(c, {source});
    c.i16(1).i16(1).real(0.25).real(1.5).i16(0).i16(1);
    c.real(std::numbers::pi / 4).real(0).real(0).real(-2.0).real(2.0).i16(2).real(3.0).real(-1.0);
    c.i32(1).real(4.0).real(5.0).real(0.0);
    c.text(1002, u"}");
    return c;
}

class HatchRestoreTest : public PerClassDataTest
{
protected:
    // A model-space reference to a new block, carrying the chain, open for
    // write.
    WzSmartPtr<WzDbBlockReference> reference(const Chain& chain, const WzGePoint3d& at = WzGePoint3d(),
                                             double scale = 1.0, double rotation = 0.0)
    {
        WzSmartPtr<WzDbBlockReference> p = resident<WzDbBlockReference>();
        p->setPosition(at);
        p->setScaleFactors(WzGeScale3d(scale, scale, scale));
        p->setRotation(rotation);
        p->setXData(chain.head());
        return p;
    }
    WzDbObjectPtr openId(const WzDbObjectId& id) { return id.openOrThrow(WzDb::kForRead); }
    static const WzDbHatchImpl* recordOf(const WzDbObject* p)
    {
        return static_cast<const WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p));
    }
};

// The pattern form through a reference moved to (5, 7), scaled by 2 and
// turned by 30 degrees: the hatch takes the reference's id, and its loop,
// pattern and seed point follow the reference's transform.
TEST_F(HatchRestoreTest, PatternFormBecomesTheHatchThroughTheReferenceTransform)
{
    WzSmartPtr<WzDbLine> pLine = resident<WzDbLine>();
    const std::uint64_t lineHandle = pLine->objectId().handleRef().value();
    const WzDbObjectId lineId = pLine->objectId();
    pLine = nullptr;
    const double turn = std::numbers::pi / 6;
    WzSmartPtr<WzDbBlockReference> pRef = reference(patternChain(lineHandle), WzGePoint3d(5, 7, 0), 2.0, turn);
    pRef->setColorIndex(3);
    const WzDbObjectId id = pRef->objectId();
    ASSERT_TRUE(wzRestoreHatchFromBlockReference(pRef.get()));
    pRef = nullptr;
    const WzDbObjectPtr p = openId(id);
    const auto* pHatch = dynamic_cast<const WzDbHatch*>(p.get());
    ASSERT_TRUE(pHatch);
    const WzDbHatchImpl* r = recordOf(pHatch);
    EXPECT_EQ(pHatch->colorIndex(), 3);
    EXPECT_EQ(wztest::narrow(r->m_patternName), "ANSI31,_O");
    EXPECT_EQ(r->m_solidFill, 0);
    EXPECT_EQ(r->m_hatchStyle, 1);
    EXPECT_EQ(r->m_patternType, 1);
    EXPECT_NEAR(r->m_patternScale, 3.0, 1e-12);
    EXPECT_NEAR(r->m_patternAngle, 0.25 + turn, 1e-12);
    ASSERT_EQ(r->m_loops.size(), 1u);
    const WzDbHatchLoop& loop = r->m_loops[0];
    ASSERT_EQ(loop.m_edges.size(), 4u);
    // Corner (10, 0) lands at (5, 7) + 20 (cos 30, sin 30).
    EXPECT_NEAR(loop.m_edges[0].m_start.x, 5.0, 1e-9);
    EXPECT_NEAR(loop.m_edges[0].m_start.y, 7.0, 1e-9);
    EXPECT_NEAR(loop.m_edges[0].m_end.x, 5.0 + 20.0 * std::cos(turn), 1e-9);
    EXPECT_NEAR(loop.m_edges[0].m_end.y, 7.0 + 20.0 * std::sin(turn), 1e-9);
    ASSERT_EQ(loop.m_sourceIds.length(), 1u);
    EXPECT_EQ(loop.m_sourceIds[0], lineId);
    EXPECT_EQ(r->m_associative, 1);
    ASSERT_EQ(r->m_patternLines.size(), 1u);
    EXPECT_NEAR(r->m_patternLines[0].angle, std::numbers::pi / 4 + turn, 1e-12);
    ASSERT_EQ(r->m_patternLines[0].dashes.length(), 2u);
    EXPECT_NEAR(r->m_patternLines[0].dashes[0], 6.0, 1e-12);
    ASSERT_EQ(r->m_seedPoints.length(), 1u);
    EXPECT_NEAR(r->m_seedPoints[0].x, 5.0 + 2.0 * (4.0 * std::cos(turn) - 5.0 * std::sin(turn)), 1e-9);
    EXPECT_NEAR(r->m_seedPoints[0].y, 7.0 + 2.0 * (4.0 * std::sin(turn) + 5.0 * std::cos(turn)), 1e-9);
    // The record described the hatch in its old form only.
    EXPECT_FALSE(pHatch->xData(WzString(u"ACAD")));
}

// The solid form: no "HATCH" group, a polyline loop with bulges repeating
// its first vertex, a derived loop (pixel size), and a boundary handle that
// names nothing, which leaves the hatch without association.
TEST_F(HatchRestoreTest, SolidFormWithPolylineLoopAndVanishedBoundary)
{
    Chain c;
    c.text(1002, u"{");
    recordHead(c, u"SOLID", 1, 1, 1);
    c.i32(WzDbHatchLoop::kPolyline | WzDbHatchLoop::kDerived);
    c.i16(1).i16(1).i32(4);
    c.real(0).real(0).real(0.5).real(8).real(0).real(0).real(8).real(6).real(-0.25).real(0).real(0).real(0);
    c.i32(1).handle(0xFFFFF0);
    c.i16(0).i16(1).real(0.125).i32(0).text(1002, u"}");
    WzSmartPtr<WzDbBlockReference> pRef = reference(c);
    const WzDbObjectId id = pRef->objectId();
    ASSERT_TRUE(wzRestoreHatchFromBlockReference(pRef.get()));
    pRef = nullptr;
    const WzDbObjectPtr p = openId(id);
    ASSERT_TRUE(dynamic_cast<const WzDbHatch*>(p.get()));
    const WzDbHatchImpl* r = recordOf(p.get());
    EXPECT_EQ(r->m_solidFill, 1);
    EXPECT_EQ(r->m_associative, 0);
    EXPECT_DOUBLE_EQ(r->m_pixelSize, 0.125);
    ASSERT_EQ(r->m_loops.size(), 1u);
    const WzDbHatchLoop& loop = r->m_loops[0];
    EXPECT_TRUE(loop.isPolyline());
    EXPECT_TRUE(loop.m_sourceIds.isEmpty());
    ASSERT_EQ(loop.m_vertices.length(), 3u);
    ASSERT_EQ(loop.m_bulges.length(), 3u);
    EXPECT_DOUBLE_EQ(loop.m_bulges[0], 0.5);
    EXPECT_DOUBLE_EQ(loop.m_bulges[2], -0.25);
    EXPECT_TRUE(r->m_seedPoints.isEmpty());
}

// Chains that hold no hatch, or one that cannot be read: the reference stays
// as read (a read failure is reported, never thrown out of the load step).
TEST_F(HatchRestoreTest, ChainsWithoutAReadableRecordLeaveTheReference)
{
    struct Case
    {
        const char* what;
        std::function<void(Chain&)> build;
    };
    const Case cases[] = {
        {"no record", [](Chain& c) { c.text(1000, u"SOMETHING").i16(1); }},
        {"record outside braces", [](Chain& c) { recordHead(c, u"SOLID", 1, 1, 1); }},
        {"no brace after HATCH", [](Chain& c) { c.text(1000, u"HATCH").i16(19); }},
        {"no loop", [](Chain& c) { c.text(1002, u"{"); recordHead(c, u"SOLID", 1, 1, 0); }},
        {"negative loop count", [](Chain& c) { c.text(1002, u"{"); recordHead(c, u"SOLID", 1, 1, -5); }},
        {"ends after the loop count", [](Chain& c) { c.text(1002, u"{"); recordHead(c, u"SOLID", 1, 1, 1); }},
        {"pattern type 3", [](Chain& c) { c.text(1002, u"{"); recordHead(c, u"SOLID", 1, 3, 1); squareLoop(c, {}); }},
        {"huge edge count", [](Chain& c) {
             c.text(1002, u"{");
             recordHead(c, u"SOLID", 1, 1, 1);
             c.i32(1).i32(0x7FFFFFFF).i16(1).real(0).real(0);
         }},
        {"huge vertex count", [](Chain& c) {
             c.text(1002, u"{");
             recordHead(c, u"SOLID", 1, 1, 1);
             c.i32(2).i16(0).i16(1).i32(0x7FFFFFFF).real(1).real(2);
         }},
        {"real where a count stands", [](Chain& c) {
             c.text(1002, u"{");
             recordHead(c, u"SOLID", 1, 1, 1);
             c.real(1.0);
         }},
        {"pattern form cut in its lines", [](Chain& c) {
             c.text(1000, u"HATCH").text(1002, u"{").i16(19).text(1000, u"ANSI31").real(1.0).real(0.0);
             recordHead(c, u"ANSI31", 0, 1, 1);
             squareLoop(c, {});
             c.i16(0).i16(1).real(0).real(1).i16(0).i16(60000).real(0);
         }},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        Chain c;
        k.build(c);
        WzSmartPtr<WzDbBlockReference> pRef = reference(c);
        const WzDbObjectId id = pRef->objectId();
        EXPECT_FALSE(wzRestoreHatchFromBlockReference(pRef.get()));
        pRef = nullptr;
        const WzDbObjectPtr p = openId(id);
        EXPECT_TRUE(dynamic_cast<const WzDbBlockReference*>(p.get()));
        // The chain is still the reference's.
        EXPECT_TRUE(p->xData(WzString(u"ACAD")));
    }
}

// Scales that break the hatch: zero flattens it (its pattern scale would
// become 0), and a scale the reader keeps (1e98) over a loop at 1e250, or
// 1e308, overflows its loops. The reference stays with its chain; a huge
// but finite result is taken.
TEST_F(HatchRestoreTest, ReferenceScalesThatBreakTheHatchLeaveTheReference)
{
    const struct
    {
        const char* what;
        double sx, sy, sz;
        bool farLoop;  // one line edge from (1e250, 0) to (0, 1e250)
        bool restored;
    } cases[] = {
        {"zero x", 0.0, 1.0, 1.0, false, false},
        {"zero y, mirrored x", -1.0, 0.0, 1.0, false, false},
        {"1e308 each", 1e308, 1e308, 1e308, false, false},
        {"-1e308 x", -1e308, 1.0, 1.0, false, false},
        {"1e-200 each", 1e-200, 1e-200, 1e-200, false, false},
        {"1e200 each", 1e200, 1e200, 1e200, false, true},
        {"mirrored and stretched", -1.0, 3.0, 1.0, false, true},
        {"1e98 over a far loop", 1e98, 1e98, 1e98, true, false},
        {"-1e98 x over a far loop", -1e98, 1.0, 1.0, true, false},
        {"1e50 over a far loop", 1e50, 1e50, 1e50, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const bool solid : {false, true})
        {
            if (c.farLoop && !solid) continue;
            Chain chain;
            if (solid)
            {
                chain.text(1002, u"{");
                recordHead(chain, u"SOLID", 1, 1, 1);
                if (c.farLoop)
                    chain.i32(1).i32(1).i16(1).real(1e250).real(0).real(0).real(1e250).i32(0);
                else
                    squareLoop(chain, {});
                chain.i16(1).i16(1).i32(0).text(1002, u"}");
            }
            else
                chain = patternChain(0);
            WzSmartPtr<WzDbBlockReference> pRef = reference(chain);
            // Set as a file holds them (the setter refuses some).
            double* scale = static_cast<WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(pRef.get()))->m_scale;
            scale[0] = c.sx, scale[1] = c.sy, scale[2] = c.sz;
            const WzDbObjectId id = pRef->objectId();
            EXPECT_EQ(wzRestoreHatchFromBlockReference(pRef.get()), c.restored) << solid;
            pRef = nullptr;
            const WzDbObjectPtr p = openId(id);
            const auto* pHatch = dynamic_cast<const WzDbHatch*>(p.get());
            ASSERT_EQ(pHatch != nullptr, c.restored) << solid;
            if (!pHatch)
            {
                EXPECT_TRUE(p->xData(WzString(u"ACAD")));
                continue;
            }
            const WzDbHatchImpl* r = recordOf(pHatch);
            EXPECT_TRUE(std::isfinite(r->m_patternScale) && r->m_patternScale > 0.0);
            ASSERT_EQ(r->m_loops.size(), 1u);
            ASSERT_FALSE(r->m_loops[0].m_edges.empty());
            for (const WzDbHatchEdge& e : r->m_loops[0].m_edges)
                EXPECT_TRUE(std::isfinite(e.m_start.x) && std::isfinite(e.m_start.y) && std::isfinite(e.m_end.x) &&
                            std::isfinite(e.m_end.y));
        }
    }
}

// With "RestoreHatchFromBlkRef" off the reference is never turned back.
TEST_F(HatchRestoreTest, SettingOffKeepsTheReference)
{
    m_services.setRestoreHatchFromBlkRef(false);
    WzSmartPtr<WzDbBlockReference> pRef = reference(patternChain(0));
    const WzDbObjectId id = pRef->objectId();
    EXPECT_FALSE(wzRestoreHatchFromBlockReference(pRef.get()));
    m_services.setRestoreHatchFromBlkRef(true);
    pRef = nullptr;
    EXPECT_TRUE(dynamic_cast<const WzDbBlockReference*>(openId(id).get()));
}
// The bytes of a gradient chunk, little-endian.
struct Bytes
{
    WzArray<std::uint8_t> out;
    Bytes& i32(std::int32_t v)
    {
        for (int i = 0; i < 4; ++i) out.append(std::uint8_t(std::uint32_t(v) >> (8 * i)));
        return *this;
    }
    Bytes& i16(std::int16_t v)
    {
        out.append(std::uint8_t(v));
        out.append(std::uint8_t(std::uint16_t(v) >> 8));
        return *this;
    }
    Bytes& real(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i) out.append(std::uint8_t(bits >> (8 * i)));
        return *this;
    }
    Bytes& text(const char* s)
    {
        const std::int32_t n = std::int32_t(std::strlen(s)) + 1;
        i32(n);
        for (std::int32_t i = 0; i < n; ++i) out.append(std::uint8_t(s[i]));
        return *this;
    }
    Bytes& color(std::uint32_t packed) { return i32(24).i16(1).i16(0).i32(std::int32_t(packed)).i32(0).i32(0).i32(0); }
};

// Bytes 16 to 111 of a gradient chunk: angle, shift, one-colour mode, tint,
// two values and colours.
void gradientBody(Bytes& b, double angle)
{
    b.real(angle).real(0.25).i32(1).real(0.75).i32(2);
    b.real(0.0).color(0xC2FF8000u).real(1.0).color(0xC3000005u);
}

WzResBufPtr chunkItem(const Bytes& b)
{
    const WzResBufPtr p = WzResBuf::newBuffer(1004);
    p->setBinaryChunkValue(b.out);
    return p;
}

class HatchGradientRestoreTest : public HatchRestoreTest
{
protected:
    // A resident hatch whose round-trip xrecord holds the items.
    WzSmartPtr<WzDbHatch> hatchWith(std::initializer_list<WzResBufPtr> items)
    {
        WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
        const WzDbXrecordPtr pXrec = getOrCreateXrecord(p.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1);
        WzResBufPtr pHead;
        WzResBuf* pLast = nullptr;
        for (const WzResBufPtr& item : items)
        {
            if (pLast) pLast->setNextBuffer(item.get());
            else pHead = item;
            pLast = item.get();
        }
        pXrec->setDataChain(pHead.get());
        return p;
    }
    static WzDbHatchImpl* writable(WzDbHatch* p) { return static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p)); }
    static bool hasRoundTripRecord(WzDbObject* p)
    {
        return getOrCreateXrecord(p, WzString(u"ACAD_XREC_ROUNDTRIP"), false, 1) != nullptr;
    }
};

// The short form ("LINEAR", one 123-byte chunk) and the long form (a name
// of 11 or more characters in a second chunk) give the gradient back and
// the record goes; a stored NaN angle reads as 0.
TEST_F(HatchGradientRestoreTest, ShortAndLongFormsGiveTheGradientBack)
{
    struct Case
    {
        const char* name;
        double storedAngle;
        double angle;
    };
    for (const Case& c : {Case{"LINEAR", 0.5, 0.5}, Case{"INVSPHERICAL", std::nan(""), 0.0}})
    {
        SCOPED_TRACE(c.name);
        const bool longForm = std::strlen(c.name) + 5 + 112 >= 128;
        Bytes first;
        first.i32(longForm ? 88 : 123).i32(longForm ? 3 : 2).i32(1).i32(0);
        gradientBody(first, c.storedAngle);
        WzSmartPtr<WzDbHatch> pHatch;
        if (longForm)
        {
            Bytes second;
            second.i32(8 + 4 + std::int32_t(std::strlen(c.name)) + 1).i32(4).text(c.name);
            ASSERT_EQ(first.out.length(), 112u);
            pHatch = hatchWith({WzResBuf::newStringBuffer(102, WzString(u"Gradient1")), chunkItem(first),
                                WzResBuf::newStringBuffer(102, WzString(u"Gradient4")), chunkItem(second)});
        }
        else
        {
            first.text(c.name);
            ASSERT_EQ(first.out.length(), 123u);
            pHatch = hatchWith({WzResBuf::newStringBuffer(102, WzString(u"Gradient1")), chunkItem(first)});
        }
        WzDbHatchImpl* r = writable(pHatch.get());
        r->restoreAfterLoad(pHatch.get(), 0, 23);
        EXPECT_EQ(r->m_gradientFill, 1);
        EXPECT_EQ(wztest::narrow(r->m_gradientName), c.name);
        EXPECT_DOUBLE_EQ(r->m_patternAngle, c.angle);
        EXPECT_DOUBLE_EQ(r->m_gradientShift, 0.25);
        EXPECT_DOUBLE_EQ(r->m_gradientTint, 0.75);
        EXPECT_EQ(r->m_gradientOneColorMode, 1);
        ASSERT_EQ(r->m_gradientColors.length(), 2u);
        EXPECT_EQ(r->m_gradientColors[0].color(), 0xC2FF8000u);
        EXPECT_EQ(r->m_gradientColors[1].color(), 0xC3000005u);
        ASSERT_EQ(r->m_gradientValues.length(), 2u);
        EXPECT_DOUBLE_EQ(r->m_gradientValues[1], 1.0);
        EXPECT_FALSE(hasRoundTripRecord(pHatch.get()));
    }
}

// A chunk cut short, a missing name chunk or a name count past the chunk:
// the hatch stays as read and so does the record.
TEST_F(HatchGradientRestoreTest, UnreadableChunksLeaveHatchAndRecord)
{
    Bytes cut;
    cut.i32(123).i32(2).i32(1).i32(0).real(0.5).real(0.25);
    Bytes noName;
    noName.i32(88).i32(3).i32(1).i32(0);
    gradientBody(noName, 0.5);
    Bytes longCount;
    longCount.i32(123).i32(2).i32(1).i32(0);
    gradientBody(longCount, 0.5);
    longCount.i32(0x7FFFFFFF).i32(0);
    for (const Bytes* pBytes : {&cut, &noName, &longCount})
    {
        WzSmartPtr<WzDbHatch> pHatch =
            hatchWith({WzResBuf::newStringBuffer(102, WzString(u"Gradient1")), chunkItem(*pBytes)});
        WzDbHatchImpl* r = writable(pHatch.get());
        r->restoreAfterLoad(pHatch.get(), 0, 23);
        EXPECT_EQ(r->m_gradientFill, 0);
        EXPECT_TRUE(r->m_gradientColors.isEmpty());
        EXPECT_DOUBLE_EQ(r->m_patternAngle, 0.0);
        EXPECT_TRUE(hasRoundTripRecord(pHatch.get()));
    }
}
} // namespace hatch_restore_test
