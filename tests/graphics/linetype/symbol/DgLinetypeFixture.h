/*
 * Stands in for both sides of the symbol-based applier, so that its walk along a curve can be
 * tested without a conveyor or a drawing. The builders make the strokes and components that go in,
 * and the recording taker turns each symbol-based call that comes out into a report. WiredApplier
 * joins the two: a test hands it components through use(), drives the applier, then reads the
 * taker's lists. The taker's public fields also set its answers, such as the normal, the scale and
 * the moment to abort, and have to be set before the applier runs.
 */
#pragma once
// Fakes for the symbol-based linetype suites: a taker that records what the
// symbol-based applier reports, and small builders of strokes and
// components.

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "gi/linetype/symbol/WzGiDgLinetypeApplierImpl.h"
#include "gi/linetype/symbol/WzGiDgModifierState.h"

namespace dg_linetype_test
{
// One drawing call in the order it came. Dots have from equal to to, and a plain kDot keeps
// strokeFlags 0 because that call brings no stroke.
struct Report
{
    enum Kind
    {
        kDot,
        kWidthDot,
        kStroke,
        kSymbol,
    };
    Kind kind;
    double from;
    double to;
    // Empty when the caller passed a null pointer, which means no clip on that side. The end comes
    // before the start, as in the arguments of addStroke and addSymbol.
    std::optional<double> endClip;
    std::optional<double> startClip;
    bool stretched = false;
    std::uint32_t strokeFlags = 0;
};

class RecordingDgTaker : public WzGiDgLinetypeApplierImpl::DgSegTaker
{
public:
    void addDot(double t) override { reports.push_back({Report::kDot, t, t, {}, {}}); }
    // The classic calls leave no report and are just counted, so a test can require that none
    // came.
    void addSegment(double, double) override { ++classicCalls; }
    void addShapeOrText(double, const WzGiLinetypeDash&) override { ++classicCalls; }
    bool isAborted() override
    {
        ++abortQueries;
        // Counts from 1: with abortAt 3 the answers are false, false, then true from there on. 0
        // never aborts.
        return abortAt > 0 && abortQueries >= abortAt;
    }
    void addWidthDot(double t, const WzGiDgLinetypeStroke& s) override
    {
        reports.push_back({Report::kWidthDot, t, t, {}, {}, false, s.m_flags});
    }
    void addStroke(double a, double b, const WzGiDgLinetypeStroke& s, const double* pEnd,
                   const double* pStart) override
    {
        reports.push_back({Report::kStroke, a, b, opt(pEnd), opt(pStart), false, s.m_flags});
    }
    void addSymbol(double a, double b, const WzGiDgLinetypeStroke& s, bool stretched, const double* pEnd,
                   const double* pStart) override
    {
        reports.push_back({Report::kSymbol, a, b, opt(pEnd), opt(pStart), stretched, s.m_flags});
    }
    // The curves may be gone after the call: their ends are kept.
    void setCurve(const WzGeCurve3d* pCurve) override
    {
        curves.push_back(pCurve);
        std::pair<WzGePoint3d, WzGePoint3d> ends;
        // A null curve still adds a pair of default points, so curves and curveEnds keep the same
        // length and index.
        if (pCurve)
        {
            WzGeInterval iv;
            pCurve->getInterval(iv);
            if (iv.isBounded()) ends = {pCurve->evalPoint(iv.lowerBound()), pCurve->evalPoint(iv.upperBound())};
        }
        curveEnds.push_back(ends);
    }
    bool curveNormal(WzGeVector3d& n) override
    {
        n = normal;
        // True means that there is no normal, the reverse of a success flag; n is filled either
        // way.
        return noNormal;
    }
    void fixCurveNormal() override { ++fixes; }
    double componentScale(std::uint32_t flags) override
    {
        scaleQueries.push_back(flags);
        return ownScale;
    }

    std::vector<Report> of(Report::Kind kind) const
    {
        std::vector<Report> r;
        for (const Report& p : reports)
            if (p.kind == kind) r.push_back(p);
        return r;
    }

    std::vector<Report> reports;
    std::vector<const WzGeCurve3d*> curves;
    std::vector<std::pair<WzGePoint3d, WzGePoint3d>> curveEnds;
    std::vector<std::uint32_t> scaleQueries;
    WzGeVector3d normal{0.0, 0.0, 1.0};
    bool noNormal = false;
    double ownScale = 1.0;
    int fixes = 0;
    int classicCalls = 0;
    int abortQueries = 0;
    int abortAt = 0;

private:
    // Copies the number, since the pointer is the caller's and need not outlive the call.
    static std::optional<double> opt(const double* p) { return p ? std::optional<double>(*p) : std::nullopt; }
};

inline WzGiDgLinetypeStroke stroke(std::uint32_t flags, double length)
{
    WzGiDgLinetypeStroke s;
    s.m_flags = flags;
    s.m_length = length;
    return s;
}

inline WzGiDgLinetypeComponent component(std::initializer_list<WzGiDgLinetypeStroke> strokes,
                                         std::uint32_t flags = 0)
{
    WzGiDgLinetypeComponent c;
    c.m_flags = flags;
    // Any solid length but 0: a dashed component (0 draws it solid).
    c.m_solidLength = 1.0;
    for (const WzGiDgLinetypeStroke& s : strokes) c.m_strokes.append(s);
    return c;
}

// An applier wired to a taker and a modifier state, as the linetyper wires
// its own.
struct WiredApplier
{
    WiredApplier()
    {
        applier = WzSmartPtr<WzGiDgLinetypeApplierImpl>(new WzRxObjectImpl<WzGiDgLinetypeApplierImpl>(), kWzAttach);
        // The applier gets the addresses of members, so a WiredApplier must stay where it was
        // built and not be copied. It gets the address of pTraits itself, so a test can set that
        // pointer later.
        applier->setLinks(&taker, &pTraits, &state);
    }
    void use(const WzGiDgLinetypeComponents& c, double scale = 1.0, double patternLength = 0.0)
    {
        // Kept in a member because setPattern takes a pointer: the caller's components may be a
        // temporary.
        components = c;
        applier->setPattern(&components, patternLength, scale);
    }
    WzSmartPtr<WzGiDgLinetypeApplierImpl> applier;
    RecordingDgTaker taker;
    WzGiSubEntityTraits* pTraits = nullptr;
    WzGiDgModifierState state;
    WzGiDgLinetypeComponents components;
};
}  // namespace dg_linetype_test
