/*
 * Lays a dash pattern along a curve by arc length and hands the resulting parameter ranges, dots
 * and symbols to the caller's taker. setLinetype() copies the pattern and drops the cached sums,
 * which refreshCache() rebuilds on next use. apply() reads the curve's interval, then prepare()
 * fixes the repetition count, effective scale and start offset that walk() relies on, so walk()
 * may run only after prepare() has returned true. When prepare() refuses, apply() falls back to
 * one plain piece if the pattern has a visible dash. This per-call state lives in the object, so
 * an applier serves one apply() at a time.
 */
#include "gi/linetype/WzGiLinetypeApplier.h"

#include <cmath>
#include <memory>
#include <utility>

#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "runtime/errors/WzError.h"

namespace
{
// Used both for dash lengths and for differences of curve parameters.
constexpr double kApplierTol = 1e-10;

// Null before creation and after destruction; setLinetype() then appends a dot of its own instead.
std::unique_ptr<WzGiLinetypeDashes> g_pDefaultDashes;

bool isShapeOrText(const WzGiLinetypeDash& dash) noexcept
{
    return (dash.m_flags & (WzLinetypeDash::kText | WzLinetypeDash::kShape)) != 0;
}
}  // namespace

void wzGiCreateDefaultDashes()
{
    // A repeated call keeps the existing array, so pointers from wzGiDefaultDashes() stay valid
    // until the destroy call.
    if (g_pDefaultDashes) return;
    auto pDashes = std::make_unique<WzGiLinetypeDashes>();
    pDashes->append(WzGiLinetypeDash());
    g_pDefaultDashes = std::move(pDashes);
}

void wzGiDestroyDefaultDashes() noexcept
{
    g_pDefaultDashes.reset();
}

const WzGiLinetypeDashes* wzGiDefaultDashes() noexcept
{
    return g_pDefaultDashes.get();
}

WzRxObjectPtr wzGiCreateLinetypeApplier()
{
    return rxCreateCounted<WzGiLinetypeApplierImpl>();
}

double WzGiLinetype::patternLength()
{
    // A set flag wins even if the stored length is 0; refreshCache() handles that case by using
    // the sum.
    if (m_flags & kPatternLengthValid) return m_patternLength;
    double sum = 0.0;
    for (const WzGiLinetypeDash& dash : m_dashes) sum += std::fabs(dash.m_length);
    m_patternLength = sum;
    m_flags |= kPatternLengthValid;
    return sum;
}

WzGiLinetypeApplierImpl::WzGiLinetypeApplierImpl() = default;

WzGiLinetypeApplierImpl::~WzGiLinetypeApplierImpl() = default;

void WzGiLinetypeApplierImpl::setLinetypeUnchecked(const WzGiLinetype& linetype, double scale)
{
    m_linetype = linetype;
    m_scale = scale;
    m_cache.valid = false;
}

void WzGiLinetypeApplierImpl::setLinetype(const WzGiLinetype& linetype, double scale)
{
    setLinetypeUnchecked(linetype, scale);
    for (const WzGiLinetypeDash& dash : m_linetype.m_dashes)
    {
        // One dash or dot is enough to keep the pattern unchanged. Gaps are skipped, and so are
        // shape dashes of zero length; a zero-length text dash does count.
        if (dash.m_length < 0.0) continue;
        const bool emptyShape = (dash.m_flags & WzLinetypeDash::kShape) && std::fabs(dash.m_length) <= kApplierTol;
        if (!emptyShape) return;
    }
    // Only gaps (or empty shape dashes): a dot gives the walk something to
    // report.
    if (m_linetype.m_dashes.isEmpty() && g_pDefaultDashes)
        m_linetype.m_dashes = *g_pDefaultDashes;
    else
        m_linetype.m_dashes.append(WzGiLinetypeDash());
    // The dashes changed, so a length stored for the old ones must be summed anew.
    m_linetype.m_flags &= ~std::uint32_t(WzGiLinetype::kPatternLengthValid);
}

void WzGiLinetypeApplierImpl::refreshCache()
{
    if (m_cache.valid) return;
    Cache c;
    c.finite = std::isfinite(m_scale);
    for (const WzGiLinetypeDash& dash : m_linetype.m_dashes)
    {
        if (dash.m_length < 0.0) c.hasBreaks = true;
        if (!std::isfinite(dash.m_length)) c.finite = false;
        c.sum += std::fabs(dash.m_length);
        // A symbol counts as a break even without a gap, because only walk() reports symbols; the
        // plain-piece fallback would lose them.
        if (isShapeOrText(dash)) c.hasBreaks = true;
    }
    c.patternLength = m_linetype.patternLength();
    if (!std::isfinite(c.patternLength)) c.finite = false;
    // Without a usable stored length the sum takes its place, which also leaves lengthDiffers
    // false.
    if (std::fabs(c.patternLength) <= kApplierTol) c.patternLength = c.sum;
    c.lengthDiffers = std::fabs(c.patternLength - c.sum) > kApplierTol;
    c.valid = true;
    m_cache = c;
}

double WzGiLinetypeApplierImpl::patternLength()
{
    refreshCache();
    return m_cache.sum * m_scale;
}

bool WzGiLinetypeApplierImpl::hasVisibleDash() const
{
    const double tol = WzGeSettings::defaultTolerance.pointValue;
    for (const WzGiLinetypeDash& dash : m_linetype.m_dashes)
        if (dash.m_length > tol) return true;
    return false;
}

bool WzGiLinetypeApplierImpl::apply(const WzGeCurve3d& curve, SegTaker& taker, int closedMode)
{
    m_interval = WzGeInterval(1e-12);
    curve.getInterval(m_interval);
    if (!m_interval.isBounded()) throw WzError(eDegenerateGeometry);
    m_pCurve = &curve;
    m_pTaker = &taker;
    if (closedMode == kAskCurve)
        m_bClosed = curve.isClosed(WzGeSettings::defaultTolerance);
    else if (closedMode == kClosed)
        m_bClosed = true;
    else if (closedMode == kOpen)
        m_bClosed = false;
    // Clears the borrowed pointers on every way out, including an exception thrown by the taker or
    // the curve.
    struct Release
    {
        WzGiLinetypeApplierImpl& self;
        ~Release()
        {
            self.m_pCurve = nullptr;
            self.m_pTaker = nullptr;
        }
    } release{*this};
    if (prepare())
    {
        walk();
        return true;
    }
    // Reached for continuous patterns, curves shorter than one pattern and refused scales.
    // Patterns made only of dots and gaps report nothing here.
    if (!hasVisibleDash()) return false;
    const double lower = m_interval.lowerBound(), upper = m_interval.upperBound();
    if (std::fabs(lower - upper) > kApplierTol)
        taker.addSegment(lower, upper);
    else
        taker.addDot(lower);
    return true;
}

double WzGiLinetypeApplierImpl::scaledDash(std::uint32_t i) const
{
    // Keeps the sign, so a gap stays negative. Valid only once prepare() has set the effective
    // scale.
    return m_effectiveScale * m_linetype.m_dashes[i].m_length;
}

double WzGiLinetypeApplierImpl::lengthTo(double from, double length) const
{
    // Turns a distance along the curve into a parameter. Gaps are negated by the callers, so the
    // length passed is positive.
    return m_pCurve->paramAtLength(from, length, true, m_deviation);
}

bool WzGiLinetypeApplierImpl::prepare()
{
    const double lower = m_interval.lowerBound(), upper = m_interval.upperBound();
    if (lower > upper - kApplierTol) return false;
    refreshCache();
    if (!m_cache.hasBreaks) return false;
    // A pattern that is not a number, or a scale not above 0, lays nothing.
    if (!m_cache.finite || !(m_scale > 0.0)) return false;
    const double length = m_pCurve->lengthBetween(lower, upper, WzGeTolerance(1e-10, 1e-10));
    m_repeatCount = 0;
    m_effectiveScale = m_scale;
    const double pattern = m_scale * m_cache.patternLength;
    if (!std::isfinite(length) || !std::isfinite(pattern)) return false;
    // A stored length below zero (a damaged record) counts as no length: the
    // repetition count would come out negative and only the tail advance.
    if (!(pattern > kApplierTol) || length < pattern) return false;
    const std::uint32_t dashCount = m_linetype.m_dashes.length();
    if (m_bClosed)
    {
        // Counted in double: the quotient may be far beyond any integer.
        double n = std::floor(length / pattern + 0.5);
        // A two-element pattern is squeezed to two repetitions rather than laid once: length 4
        // with pattern 3 gives n = 1, raised to 2, and a scale factor of 4/6.
        if (n == 1.0 && dashCount == 2)
            n = 2.0;
        else if (!(n <= kMaxRepetitions) || n < 1.0)
            return false;
        m_startOffset = 0.0;
        m_repeatCount = std::int32_t(n);
        // Makes n patterns fill the curve exactly: length 10 with pattern 3 gives n = 3 and a
        // scale factor of 10/9.
        m_effectiveScale = m_scale * length / (n * pattern);
        return std::isfinite(m_effectiveScale) && m_effectiveScale > 0.0;
    }
    // The small addend keeps a quotient just under a whole number, through rounding, from losing a
    // repetition.
    const double n = std::floor(length / pattern + 1e-10);
    if (!(n <= kMaxRepetitions)) return false;
    const double d0 = scaledDash(0);
    const double rest = length - n * pattern;
    // The first dash and the remainder are shared between both ends. Dash 2, gap 1 on length 10: n
    // = 3, rest 1, offset 1.5; walk() lays 1.5, then 7 of whole elements, then a tail of 1.5.
    if (d0 > 0.0)
        m_startOffset = (rest + d0) / 2.0;
    else if (d0 < 0.0)
    {
        m_startOffset = (rest + d0) / 2.0;
        // Stays negative, which walk() takes as a longer leading gap: d0 = -1 and rest 0.5 give
        // -0.25 first, then -1.75.
        if (m_startOffset < 0.0) m_startOffset = 2.0 * d0 - (rest + d0) / 2.0;
    }
    else
    {
        const double d1 = dashCount > 1 ? scaledDash(1) : 0.0;
        // The negative sign marks a leading dot. Dot, gap 1 on length 3.5: n = 3, rest 0.5, offset
        // -1.25, so dots fall at 0, 1.25, 2.25 and 3.5.
        m_startOffset = -(rest + 2.0 * std::fabs(d1)) / 2.0;
    }
    m_repeatCount = std::int32_t(n);
    return true;
}

void WzGiLinetypeApplierImpl::reportShapeOrText(double param, std::uint32_t i)
{
    // Scales a copy, so the stored dashes keep their unscaled values for the next apply().
    WzGiLinetypeDash dash = std::as_const(m_linetype.m_dashes)[i];
    dash.m_shapeScale *= m_effectiveScale;
    dash.m_offsetX *= m_effectiveScale;
    dash.m_offsetY *= m_effectiveScale;
    m_pTaker->addShapeOrText(param, dash);
}

void WzGiLinetypeApplierImpl::walk()
{
    // Read only: the dash array stays shared with the linetyper's copy.
    const WzGiLinetypeDashes& dashes = m_linetype.m_dashes;
    const std::uint32_t count = dashes.length();
    const double end = m_interval.upperBound();
    double cur = m_interval.lowerBound();
    const bool firstGap = dashes[0].m_length < 0.0;
    const double budget = kMaxRepetitions * double(count);
    double laid = 0.0;
    int countdown = 10;
    bool repeat = true;
    while (repeat)
    {
        const double passStart = cur;
        // If the stored length exceeds the sum, n repetitions stop short of the end and further
        // passes continue from there. Stored 5, sum 4, length 20: four repetitions cover 16.
        repeat = m_cache.lengthDiffers && (m_bClosed || !firstGap);
        bool stop = false;
        for (std::int32_t k = 0; k < m_repeatCount && !stop; ++k)
        {
            for (std::uint32_t i = 0; i < count; ++i)
            {
                // Polls for an abort at every tenth element.
                if (--countdown == 0)
                {
                    if (m_pTaker->isAborted()) return;
                    countdown = 10;
                }
                if (++laid > budget)
                {
                    // The rest of the curve as one piece.
                    if (end - cur > kApplierTol) m_pTaker->addSegment(cur, end);
                    return;
                }
                double next = cur;
                if (k == 0 && i == 0 && m_startOffset > 0.0)
                {
                    next = std::fmin(lengthTo(cur, m_startOffset), end);
                    m_pTaker->addSegment(cur, next);
                }
                else if (k == 0 && i == 0 && m_startOffset < 0.0 && firstGap)
                {
                    next = lengthTo(cur, -m_startOffset);
                    // With the sign flipped, the last element is no longer skipped and the tail
                    // draws a segment instead of a dot.
                    m_startOffset = -m_startOffset;
                }
                else if (k == m_repeatCount - 1 && i == count - 1 && m_startOffset < 0.0)
                {
                    // Leaves out the closing gap; the tail covers that stretch and puts a dot at
                    // its far side.
                    stop = true;
                    break;
                }
                else if (k == 0 && i == 1 && m_startOffset < 0.0)
                    next = lengthTo(cur, -m_startOffset);
                else
                {
                    const double len = scaledDash(i);
                    if (len > 0.0)
                    {
                        next = std::fmin(lengthTo(cur, len), end);
                        // A dash too short to move the parameter would stall the walk, so it runs
                        // to the end instead.
                        if (cur + kApplierTol >= next) next = end;
                        if (next > cur) m_pTaker->addSegment(cur, next);
                    }
                    else if (len < 0.0)
                    {
                        next = lengthTo(cur, -len);
                        if (cur + kApplierTol >= next) next = end;
                    }
                    else
                    {
                        bool dot = !(end - cur < -kApplierTol);
                        if (dot && (i > 0 || k > 0))
                        {
                            const std::uint32_t previous = i > 0 ? i - 1 : count - 1;
                            // A dot right after a drawn dash would only repeat that dash's end
                            // point. For the first element the previous one is the last of the
                            // preceding repetition.
                            if (scaledDash(previous) > kApplierTol) dot = false;
                        }
                        if (dot) m_pTaker->addDot(cur);
                    }
                }
                // The symbol sits where its element ends, and is dropped if that lies past the
                // curve.
                if (isShapeOrText(dashes[i]) && next <= end) reportShapeOrText(next, i);
                cur = next;
                if (next >= end)
                {
                    stop = true;
                    // Ends further passes too, though the tail below still runs; its clamp to the
                    // end keeps it from drawing a segment past the curve.
                    repeat = false;
                    break;
                }
            }
        }
        // The tail stands in for the skipped or shortened last element; it
        // counts as one, so that passes laying nothing else stay bounded.
        if (++laid > budget) return;
        double next = cur;
        if (m_startOffset > 0.0)
        {
            next = lengthTo(cur, m_startOffset);
            if (firstGap) next = lengthTo(next, m_startOffset);
            next = std::fmin(next, end);
            if (next > cur) m_pTaker->addSegment(cur, next);
        }
        else if (m_startOffset < 0.0)
        {
            next = std::fmin(lengthTo(cur, -m_startOffset), end);
            m_pTaker->addDot(next);
        }
        cur = next;
        // A pass that does not advance would repeat for ever.
        if (!(cur > passStart)) break;
    }
}
