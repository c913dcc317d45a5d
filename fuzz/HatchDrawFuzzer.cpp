// Decodes bytes into a hatch (loops of polyline vertices or edges, pattern
// lines, fill kind, gradient) and draws it into a checking geometry.
// Layout of an input:
//   byte 0  bits 0-1: fill (pattern, solid, gradient, pattern with a
//           background); bits 2-3: hatch style; bit 4: raw doubles instead of
//           grid values; bits 5-7: gradient name
//   byte 1  number of loops - 1 (bit 0), number of pattern lines (bits 2-3)
//   then per loop a kind byte (bit 0 edges; bits 1-7 loop flags) and a count
//   byte (up to 8), then per vertex x, y, bulge or per edge its type and
//   values; then the pattern lines: angle, base, offset and up to 4 dashes.
// Grid values are a signed byte over 4; raw values 8 bytes, finite ones folded
// into (-1e6, 1e6).
// Checks: every point handed over is finite, shells refer to their own
// vertices, the dashes stay within the dash maximum; errors are WzError.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "gi/WzGiDummyDraw.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
[[noreturn]] void fail() { std::abort(); }

struct Input
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool raw = false;
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    double value()
    {
        if (!raw) return double(std::int8_t(byte())) / 4.0;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= std::uint64_t(byte()) << (8 * i);
        double v;
        std::memcpy(&v, &bits, 8);
        // Huge finite values are folded into a drawing-sized range (the sweep
        // over boundaries of 1e300 takes far longer than an input may);
        // infinities and NaN pass as they are.
        return std::isfinite(v) ? std::fmod(v, 1e6) : v;
    }
};

bool finite(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

class CheckingGeometry : public WzGiDummyWorldGeometry
{
public:
    std::uint64_t dashes = 0;
    void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d*, std::int64_t) override
    {
        ++dashes;
        for (std::uint32_t i = 0; i < count; ++i)
            if (!finite(pPoints[i])) fail();
    }
    void polygon(std::uint32_t count, const WzGePoint3d* pPoints) override
    {
        for (std::uint32_t i = 0; i < count; ++i)
            if (!finite(pPoints[i])) fail();
    }
    void shell(std::uint32_t nv, const WzGePoint3d* pv, std::uint32_t nf, const std::int32_t* pf, const WzGiEdgeData*,
               const WzGiFaceData*, const WzGiVertexData*) override
    {
        for (std::uint32_t i = 0; i < nv; ++i)
            if (!finite(pv[i])) fail();
        for (std::uint32_t f = 0; f < nf; f += 4)
        {
            if (pf[f] != 3 || f + 3 >= nf) fail();
            for (std::uint32_t k = 1; k <= 3; ++k)
                if (pf[f + k] < 0 || std::uint32_t(pf[f + k]) >= nv) fail();
        }
    }
};

class CheckingDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    WzGiRegenType regenType() const override { return regen; }
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiWorldGeometry& geometry() const override { return geometry_; }
    double deviation(std::int32_t, const WzGePoint3d&) const override { return dev; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    WzGiRegenType regen = kWzGiStandardDisplay;
    double dev = 0.01;
    mutable WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    mutable WzStaticRxObject<CheckingGeometry> geometry_;
};

void setUpOnce()
{
    static const bool done = [] {
        if (!WzDbObject::desc()) WzDbObject::rxInit();
        if (!WzDbDatabase::desc()) WzDbDatabase::rxInit();
        if (!WzResBuf::desc()) WzResBuf::rxInit();
        for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbHatch})
            if (!wzDbClassDesc(id)) wzDbRegisterClass(id);
        return true;
    }();
    (void)done;
}

void readLoop(Input& in, WzDbHatchLoop& loop)
{
    const std::uint8_t kind = in.byte();
    const int count = in.byte() % 9;
    loop.m_loopType = std::int32_t(kind >> 1) & ~WzDbHatchLoop::kPolyline;
    loop.m_hasGeometry = true;
    if ((kind & 1) == 0)
    {
        loop.m_loopType |= WzDbHatchLoop::kPolyline;
        loop.m_closed = true;
        for (int i = 0; i < count; ++i)
        {
            const double x = in.value(), y = in.value();
            loop.m_vertices.append(WzGePoint2d(x, y));
            loop.m_bulges.append(in.value());
        }
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        WzDbHatchEdge e;
        e.m_type = std::int16_t(1 + in.byte() % 4);
        e.m_start = WzGePoint2d(in.value(), in.value());
        e.m_end = WzGePoint2d(in.value(), in.value());
        e.m_majorAxis = WzGeVector2d(e.m_end.x, e.m_end.y);
        e.m_radius = in.value();
        e.m_startAngle = in.value();
        e.m_endAngle = in.value();
        e.m_ccw = (in.byte() & 1) != 0;
        if (e.m_type == WzDbHatchEdge::kSpline)
        {
            e.m_degree = 1 + in.byte() % 3;
            const int points = e.m_degree + 1 + in.byte() % 4;
            for (int k = 0; k < points; ++k) e.m_controlPoints.append(WzGePoint2d(in.value(), in.value()));
            for (int k = 0; k < points + e.m_degree + 1; ++k)
                e.m_knots.append(k <= e.m_degree ? 0.0 : (k >= points ? double(points - e.m_degree) : double(k - e.m_degree)));
        }
        loop.m_edges.push_back(e);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    setUpOnce();
    Input in{data, size};
    const std::uint8_t head = in.byte();
    in.raw = (head & 0x10) != 0;
    const std::uint8_t counts = in.byte();
    WzSmartPtr<WzDbHatch> p = WzDbHatch::createObject();
    auto& r = *static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p.get()));
    const int fill = head & 3;
    r.m_hatchStyle = std::int16_t((head >> 2) & 3) % 3;
    r.m_patternType = WzDbHatchImpl::kPreDefined;
    r.m_patternName = WzString(u"_FUZZ");
    if (fill == 1 || fill == 2) r.m_solidFill = 1;
    if (fill == 2)
    {
        static const char16_t* const names[] = {u"LINEAR", u"CYLINDER", u"INVCYLINDER", u"SPHERICAL",
                                                u"HEMISPHERICAL", u"CURVED", u"INVCURVED", u"linear"};
        r.m_gradientFill = 1;
        r.m_gradientName = WzString(names[head >> 5]);
        WzCmColor c0, c1;
        c0.setRGB(in.byte(), in.byte(), in.byte());
        c1.setColorIndex(std::uint16_t(1 + in.byte() % 255));
        r.m_gradientColors.append(c0);
        r.m_gradientColors.append(c1);
        r.m_patternAngle = in.value();
        r.m_gradientShift = in.value();
    }
    if (fill == 3)
    {
        WzCmColor background;
        background.setColorIndex(3);
        p->setBackgroundColor(background);
    }
    const int loops = 1 + (counts & 1);
    for (int i = 0; i < loops; ++i)
    {
        WzDbHatchLoop loop;
        readLoop(in, loop);
        r.m_loops.push_back(loop);
    }
    const int lines = (counts >> 2) & 3;
    for (int i = 0; i < lines; ++i)
    {
        WzHatchPatternLine line;
        line.angle = in.value();
        line.basePoint = WzGePoint2d(in.value(), in.value());
        line.offset = WzGeVector2d(in.value(), in.value());
        const int dashes = in.byte() % 5;
        for (int k = 0; k < dashes; ++k) line.dashes.append(in.value());
        r.m_patternLines.push_back(line);
    }
    CheckingDraw draw;
    for (const WzGiRegenType regen : {kWzGiForExtents, kWzGiStandardDisplay, WzGiRegenType(5)})
    {
        draw.regen = regen;
        draw.geometry_.dashes = 0;
        try
        {
            p->subWorldDraw(&draw);
        }
        catch (const WzError&)
        {
            // A clear error (a gradient the evaluation refuses, a curve the
            // geometry cannot make) is what the vectorizer reports.
        }
        // Without a database the dashes stop at 100,000.
        if (draw.geometry_.dashes > 100000 + 64) fail();
    }
    return 0;
}
