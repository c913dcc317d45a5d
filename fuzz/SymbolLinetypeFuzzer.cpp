// Drives the symbol-based applier and linetyper node with components,
// strokes, line style modifiers and curves decoded from bytes, as a hostile
// linetype record would hand them over: any lengths, widths, caps, phases,
// iteration limits and offsets.
// Layout of an input:
//   byte 0  bit 0 raw doubles instead of small grid values, bit 1 cache on,
//           bit 2 modifiers present, bit 3 per-piece markers, bits 4-5 curve
//           kind for the applier run (line, polyline, arc, composite)
//   byte 1  component count (low 2 bits, plus one)
//   per component: flags, iteration limit byte, phase, offset, solid length,
//           stroke count (low 3 bits, plus one), per stroke: flags, width
//           mode, cap mode, symbol flags (0x80: the stroke has the symbol),
//           anchor, length, start and end width, symbol offsets, rotation
//           and scale
//   modifiers: flags (two bytes) and five numbers
//   then the linetype scale, the pattern length, the curve's numbers, the
//   symbol block's three points and circle radius and up to four primitives.
// Checks: every report of the applier lies within the caps (repetitions
// times strokes) and every parameter reported is finite; with grid values
// every point reaching the node's sink is finite; errors reported as
// WzError are allowed, anything else aborts.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "fuzz/FuzzConveyorContext.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCompositeCurve3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDgLinetypeModifiers.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiModule.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/conveyor/WzGiConveyorNode.h"
#include "gi/conveyor/WzGiCreateByClass.h"
#include "gi/linetype/WzGiLinetyper.h"
#include "gi/linetype/symbol/WzGiDgLinetypeApplierImpl.h"
#include "gi/linetype/symbol/WzGiDgLinetypeTraits.h"
#include "gi/linetype/symbol/WzGiDgModifierState.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/streams/WzFileStreams.h"

namespace
{
[[noreturn]] void symFail() { std::abort(); }

struct SymInput
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool raw = false;
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    double value()
    {
        if (!raw) return double(std::int8_t(byte())) / 4;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= std::uint64_t(byte()) << (8 * i);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    WzGePoint3d point() { return WzGePoint3d(value(), value(), value()); }
};

bool symFinite(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

void startSymRuntime()
{
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
    static const bool s_started = [] {
        rxInitialize(&s_services);
        return wzGiModuleEntry() != nullptr;
    }();
    (void)s_started;
}

// Counts the applier's reports and checks their parameters.
class SymCountingTaker : public WzGiDgLinetypeApplierImpl::DgSegTaker
{
public:
    void note(double a, double b)
    {
        ++reports;
        if (!std::isfinite(a) || !std::isfinite(b)) symFail();
    }
    void addDot(double t) override { note(t, t); }
    void addSegment(double a, double b) override { note(a, b); }
    void addShapeOrText(double t, const WzGiLinetypeDash&) override { note(t, t); }
    bool isAborted() override { return false; }
    void addWidthDot(double t, const WzGiDgLinetypeStroke&) override { note(t, t); }
    void addStroke(double a, double b, const WzGiDgLinetypeStroke&, const double*, const double*) override
    {
        note(a, b);
    }
    void addSymbol(double a, double b, const WzGiDgLinetypeStroke&, bool, const double*, const double*) override
    {
        note(a, b);
    }
    void setCurve(const WzGeCurve3d*) override {}
    bool curveNormal(WzGeVector3d& n) override
    {
        n = WzGeVector3d(0, 0, 1);
        return false;
    }
    void fixCurveNormal() override {}
    double componentScale(std::uint32_t) override { return 1.0; }
    std::uint64_t reports = 0;
};

class SymTraits : public WzGiDummySubEntityTraits
{
public:
    const WzGiLineStyleModifiers* lineStyleModifiers() const override { return pModifiers; }
    const WzGiLineStyleModifiers* pModifiers = nullptr;
};

class SymRecord : public WzGiDrawable
{
public:
    std::uint32_t setAttributes(WzGiDrawableTraits* pTraits) override
    {
        if (auto* p = dynamic_cast<WzGiDgLinetypeTraits*>(pTraits))
        {
            p->setComponents(components);
            p->setPatternLength(patternLength);
        }
        return 0x100000;
    }
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    void addReference() override {}
    void releaseReference() override {}
    WzGiDgLinetypeComponents components;
    double patternLength = 0.0;
};

// A symbol block: a line string and a circle from the input's numbers.
class SymBlock : public WzGiDrawable
{
public:
    std::uint32_t setAttributes(WzGiDrawableTraits*) override { return 0; }
    bool worldDraw(WzGiWorldDraw* pWd) override
    {
        pWd->geometry().polyline(std::uint32_t(points.size()), points.data(), nullptr, -1);
        pWd->geometry().circle(points.empty() ? WzGePoint3d() : points[0], radius, WzGeVector3d(0, 0, 1));
        return true;
    }
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    void addReference() override {}
    void releaseReference() override {}
    std::vector<WzGePoint3d> points;
    double radius = 0.25;
};

class SymRecordsContext : public DummyContext
{
public:
    WzGiDrawablePtr openDrawable(WzDbObjectId id) override
    {
        if (id.stub() == pSymbolStub) return WzGiDrawablePtr(&block);
        return WzGiDrawablePtr(pRecord);
    }
    WzGiDrawable* pRecord = nullptr;
    const void* pSymbolStub = nullptr;
    SymBlock block;
};

using SymConveyorContext = FuzzConveyorContextOf<SymRecordsContext, SymTraits>;

class SymCheckingSink : public WzGiEmptyGeometry
{
public:
    void points(std::uint32_t n, const WzGePoint3d* p)
    {
        ++pieces;
        if (!check) return;
        for (std::uint32_t i = 0; i < n; ++i)
            if (!symFinite(p[i])) symFail();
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
    std::uint64_t pieces = 0;
    bool check = true;
};

template <class F>
void symGuarded(F&& f)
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

WzGiDgLinetypeComponents readComponents(SymInput& in, std::uint64_t& strokeTotal, const void* pSymbolStub)
{
    WzGiDgLinetypeComponents comps;
    const int count = (in.byte() & 3) + 1;
    for (int c = 0; c < count; ++c)
    {
        WzGiDgLinetypeComponent comp;
        comp.m_flags = in.byte() & 0x3F;
        const std::uint8_t limit = in.byte();
        // The top values stand for huge limits.
        comp.m_iterationLimit = limit >= 250 ? 0xFFFFFFF0u - limit : limit;
        comp.m_phase = in.value();
        comp.m_offset = in.value();
        comp.m_solidLength = in.value();
        const int strokes = (in.byte() & 7) + 1;
        for (int s = 0; s < strokes; ++s)
        {
            WzGiDgLinetypeStroke st;
            st.m_flags = in.byte();
            st.m_widthMode = in.byte() & 3;
            const std::uint8_t cap = in.byte();
            st.m_capMode = cap >= 200 ? 30 : cap & 7;
            st.m_symbolFlags = in.byte();
            st.m_anchor = in.byte() & 3;
            // Symbols as one block, recorded once and placed by the node.
            if (st.m_symbolFlags & 0x80)
                st.m_symbolId = WzDbObjectId(static_cast<WzDbStub*>(const_cast<void*>(pSymbolStub)));
            st.m_symbolOffsetX = in.value();
            st.m_symbolOffsetY = in.value();
            st.m_symbolRotation = in.value();
            st.m_symbolScale = in.value();
            st.m_length = in.value();
            st.m_startWidth = in.value();
            st.m_endWidth = in.value();
            comp.m_strokes.append(st);
        }
        strokeTotal += std::uint64_t(strokes);
        comps.append(comp);
    }
    return comps;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    startSymRuntime();
    SymInput in{data, size};
    const std::uint8_t flags = in.byte();
    in.raw = (flags & 1) != 0;
    std::uint64_t strokeTotal = 0;
    static int s_symbolMarker = 0;
    const WzGiDgLinetypeComponents comps = readComponents(in, strokeTotal, &s_symbolMarker);
    WzGiDgLinetypeModifiers m;
    m.m_flags = std::uint32_t(in.byte()) | (std::uint32_t(in.byte() & 3) << 8);
    m.m_dashScale = in.value();
    m.m_gapScale = in.value();
    m.m_startWidth = in.value();
    m.m_endWidth = in.value();
    m.m_shift = in.value();
    const WzGiLineStyleModifiers words = m.toWords();
    const double scale = in.value();
    const double patternLength = in.value();

    // The applier alone on one curve.
    {
        SymCountingTaker taker;
        WzStaticRxObject<SymTraits> traits;
        if (flags & 4) traits.pModifiers = &words;
        WzGiSubEntityTraits* pTraits = &traits;
        WzGiDgModifierState state;
        WzSmartPtr<WzGiDgLinetypeApplierImpl> applier(new WzRxObjectImpl<WzGiDgLinetypeApplierImpl>(), kWzAttach);
        applier->setLinks(&taker, &pTraits, &state);
        applier->setPattern(&comps, patternLength, scale);
        const WzGePoint3d a = in.point(), b = in.point(), c = in.point();
        symGuarded([&] {
            switch ((flags >> 4) & 3)
            {
            case 0: applier->apply(WzGeLineSeg3d(a, b), taker, 0); break;
            case 1:
            {
                WzArray<WzGePoint3d> pts;
                pts.append(a);
                pts.append(b);
                pts.append(c);
                applier->apply(WzGePolyline3d(pts), taker, 0);
                break;
            }
            case 2: applier->apply(WzGeCircArc3d(a, b, c), taker, 0); break;
            default:
            {
                WzArray<WzSharedPtr<WzGeCurve3d>> list;
                list.append(WzSharedPtr<WzGeCurve3d>(new WzGeLineSeg3d(a, b)));
                list.append(WzSharedPtr<WzGeCurve3d>(new WzGeCircArc3d(b, c, a)));
                applier->apply(WzGeCompositeCurve3d(list), taker, 0);
                break;
            }
            }
        });
        // Repetitions are capped per component; every stroke reports at
        // most a stroke and a symbol, plus the end and vertex symbols.
        const double cap = (WzGiDgLinetypeApplierImpl::kMaxRepetitions + 2.0) * double(strokeTotal) * 2.0 + 64.0;
        if (double(taker.reports) > cap) symFail();
    }

    // The node behind the redirection node.
    SymConveyorContext context;
    if (flags & 4) context.traits.pModifiers = &words;
    if (flags & 8) context.flags = 0x40;
    SymRecord record;
    record.components = comps;
    record.patternLength = patternLength;
    context.records.pRecord = &record;
    context.records.pSymbolStub = &s_symbolMarker;
    for (int k = 0; k < 3; ++k) context.records.block.points.push_back(in.point());
    context.records.block.radius = in.value();
    SymCheckingSink sink;
    sink.check = !in.raw;
    symGuarded([&] {
        WzGiLinetypeRedirPtr pRedir = wzGiCreateByClass<WzGiLinetypeRedir>();
        if (flags & 2) pRedir->enableCache();
        pRedir->setDrawContext(&context);
        WzArray<double> deviations;
        for (int i = 0; i < 5; ++i) deviations.append(0.01);
        pRedir->setDeviation(deviations);
        WzGiConveyorEntryPoint source;
        pRedir->input().addSource(source);
        pRedir->output().setDestination(sink);
        pRedir->setLinetype(WzDbObjectId(reinterpret_cast<WzDbStub*>(&record)), scale, 0.0);
        for (int k = 0; k < 4 && in.pos < in.size; ++k)
        {
            const std::uint8_t kind = in.byte();
            std::vector<WzGePoint3d> pts(std::size_t(kind & 7));
            for (WzGePoint3d& p : pts) p = in.point();
            const auto n = std::uint32_t(pts.size());
            if (kind & 0x80)
            {
                const WzGePoint3d centre = in.point();
                const double r = in.value();
                symGuarded([&] { source.destination().circleProc(centre, r, WzGeVector3d(0, 0, 1), nullptr); });
            }
            else if (kind & 0x40)
                symGuarded([&] { source.destination().polygonProc(n, pts.data(), nullptr, nullptr); });
            else
                symGuarded([&] { source.destination().polylineProc(n, pts.data(), nullptr, nullptr, -1); });
        }
        pRedir->input().removeSource(source);
    });
    return 0;
}
