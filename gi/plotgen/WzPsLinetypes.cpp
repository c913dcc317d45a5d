/*
 * Derives three forms of one constant linetype table on request: linetype objects with dashes,
 * whole-pixel run lengths, and 16-bit masks with a repeat factor. They live in a single shared
 * instance, whose ready bits record which parts have been built. A caller asks for parts through
 * the instance or ensure before reading them, since the getters throw for a part that is not
 * ready. Hatch line sets for fill codes are made separately, straight into the caller's storage,
 * and use neither the shared state nor the lock.
 */
#include "gi/plotgen/WzPsLinetypes.h"

#include <cmath>
#include <mutex>
#include <numbers>

#include "runtime/errors/WzError.h"

namespace
{
// Entry 0 stands for the continuous linetype and is never read.
const WzPsLinetypes::Pattern kPatterns[WzPsLinetypes::kLinetypeCount] = {
    {0, {}},
    {2, {16, -9}},
    {2, {0, -9}},
    {4, {14, -5.5, 0, -5.5}},
    {2, {13, -37}},
    {2, {26, -24}},
    {2, {38, -12}},
    {2, {26, -74}},
    {2, {51, -49}},
    {2, {76, -24}},
    {2, {31, -19}},
    {6, {21, -5, 7, -5, 7, -5}},
    {4, {36, -4, 6, -4}},
    {6, {36, -4.5, 0, -5, 0, -4.5}},
    {4, {41, -4.5, 0, -4.5}},
    {8, {26, -4.5, 0, -4.5, 6, -4.5, 0, -4.5}},
    {2, {0, -50}},
    {2, {24, -6}},
    {2, {24, -35}},
    {4, {48, -5.5, 0, -5.5}},
    {6, {48, -5.5, 0, -6, 0, -5.5}},
    {8, {48, -5.5, 0, -6, 0, -6, 0, -5.5}},
    {2, {0, -39.5}},
    {4, {48, -5, 13, -5}},
    {6, {48, -5, 13, -5, 13, -5}},
    {4, {24, -5.5, 0, -6}},
    {6, {24, -6, 24, -5.5, 0, -5.5}},
    {6, {24, -5.5, 0, -6, 0, -6}},
    {8, {24, -6, 24, -5.5, 0, -6, 0, -5.5}},
    {8, {24, -5.5, 0, -6, 0, -6, 0, -6}},
    {10, {24, -6, 24, -5.5, 0, -6, 0, -6, 0, -5.5}},
};

// Table values are positive for a dash, negative for a gap and zero for a dot. This tolerance
// decides what counts as a dot and whether a pattern length is whole.
constexpr double kPatternNear = 1e-10;

// Builds and releases happen under this lock; readers check readiness first.
std::recursive_mutex& linetypesLock()
{
    static std::recursive_mutex s_lock;
    return s_lock;
}

double patternLength(const WzPsLinetypes::Pattern& pattern)
{
    double length = 0.0;
    for (int i = 0; i < pattern.count; ++i) length += std::fabs(pattern.values[i]);
    return length;
}

// Half up: the floor, plus 1 from a fraction of one half.
double roundHalfUp(double x)
{
    // Working from the floor sends negative halves upwards too: -2.5 gives -2, where std::round
    // gives -3.
    const double f = std::floor(x);
    return x - f >= 0.5 ? f + 1.0 : f;
}

// The dash list stays empty, which makes the hatch line continuous. Angles are in radians.
WzHatchPatternLine fillLine(double angle, double bx, double by, double ox, double oy)
{
    WzHatchPatternLine line;
    line.angle = angle;
    line.basePoint = WzGePoint2d(bx, by);
    line.offset = WzGeVector2d(ox, oy);
    return line;
}

WzHatchPatternLine dashedFillLine(double angle, double bx, double by, double ox, double oy, double dash, double gap)
{
    WzHatchPatternLine line = fillLine(angle, bx, by, ox, oy);
    line.dashes.append(dash);
    line.dashes.append(gap);
    return line;
}
} // namespace

// With parts of 0 nothing is built, so the instance can be reached without changing its state.
WzPsLinetypes& WzPsLinetypes::instance(std::uint32_t parts)
{
    static WzPsLinetypes s_linetypes;
    if (parts != 0) s_linetypes.ensure(parts);
    return s_linetypes;
}

void WzPsLinetypes::ensure(std::uint32_t parts)
{
    std::lock_guard<std::recursive_mutex> guard(linetypesLock());
    m_initialised = true;
    // The ready bit is set only after the build returns, so a build that throws leaves the part
    // unready and the next call tries again.
    if ((parts & kDashDefinitions) && !(m_ready & kDashDefinitions))
    {
        buildDashDefinitions();
        m_ready |= kDashDefinitions;
    }
    if ((parts & kPixelRuns) && !(m_ready & kPixelRuns))
    {
        buildPixelRuns();
        m_ready |= kPixelRuns;
    }
    if ((parts & kPixelMasks) && !(m_ready & kPixelMasks))
    {
        buildPixelMasks();
        m_ready |= kPixelMasks;
    }
}

bool WzPsLinetypes::isReady(std::uint32_t parts) const
{
    std::lock_guard<std::recursive_mutex> guard(linetypesLock());
    // Bits outside kAllParts are dropped from the right-hand side, so unknown parts do not make
    // the answer false.
    return m_initialised && (m_ready & parts) == (parts & kAllParts);
}

void WzPsLinetypes::release(std::uint32_t parts)
{
    std::lock_guard<std::recursive_mutex> guard(linetypesLock());
    if (!m_initialised) return;
    // Only the definitions are emptied. Runs and masks keep their old contents but lose their
    // ready bit, so their getters throw until ensure rebuilds them.
    if (parts & kDashDefinitions) m_definitions.clear();
    m_ready &= ~(parts & kAllParts);
    if ((parts & kAllParts) == kAllParts) m_initialised = false;
}

// The lock covers the check alone, not later use of the returned reference, so callers must not
// hold it across a release of this part.
const WzArray<WzGiLinetype>& WzPsLinetypes::dashDefinitions() const
{
    if (!isReady(kDashDefinitions)) throw WzError(eNotInitializedYet);
    return m_definitions;
}

const WzPsLinetypes::PixelRuns* WzPsLinetypes::pixelRuns() const
{
    if (!isReady(kPixelRuns)) throw WzError(eNotInitializedYet);
    return m_runs;
}

const WzPsLinetypes::PixelMask* WzPsLinetypes::pixelMasks() const
{
    if (!isReady(kPixelMasks)) throw WzError(eNotInitializedYet);
    return m_masks;
}

const WzPsLinetypes::Pattern* WzPsLinetypes::patternTable() noexcept
{
    return kPatterns;
}

// One past the last entry, so the table can be walked as a half-open range.
const WzPsLinetypes::Pattern* WzPsLinetypes::patternTableEnd() noexcept
{
    return kPatterns + kLinetypeCount;
}

void WzPsLinetypes::buildDashDefinitions()
{
    WzArray<WzGiLinetype> definitions;
    // This entry keeps array positions equal to linetype numbers.
    definitions.append(WzGiLinetype());  // continuous: pattern length valid, no dashes
    for (int n = 1; n < kLinetypeCount; ++n)
    {
        WzGiLinetype linetype;
        // No total length is computed here, so the flag claiming a valid one must be cleared.
        linetype.m_flags &= ~WzGiLinetype::kPatternLengthValid;
        for (int i = 0; i < kPatterns[n].count; ++i)
        {
            WzGiLinetypeDash dash;
            dash.m_length = kPatterns[n].values[i];
            linetype.m_dashes.append(dash);
        }
        definitions.append(linetype);
    }
    m_definitions = definitions;
}

void WzPsLinetypes::buildPixelRuns()
{
    m_runs[0] = PixelRuns();
    for (int n = 1; n < kLinetypeCount; ++n)
    {
        const Pattern& pattern = kPatterns[n];
        const double length = patternLength(pattern);
        // A pattern of fractional length is written twice, so that its
        // total is a whole number of pixels.
        const int passes = std::fabs(length - std::round(length)) <= kPatternNear ? 1 : 2;
        // A new record for each linetype keeps slots that are skipped below at their initial
        // value.
        PixelRuns record;
        double p = 0.0;
        int written = 0;
        for (int pass = 0; pass < passes; ++pass)
        {
            bool afterDot = false;
            for (int i = 0; i < pattern.count; ++i, ++written)
            {
                const double v = pattern.values[i];
                if (std::fabs(v) <= kPatternNear)
                {
                    // A dot takes no length, but its slot is still counted because the loop header
                    // advances the index.
                    afterDot = true;
                    continue;
                }
                const double e = p + std::fabs(v);
                // A dash gives one pixel to the gap after it, while a gap after a dot stays
                // unadjusted. For 16, -9 the runs are 15 and 10, still 25 in total.
                const int adjustment = afterDot ? 0 : (v > 0.0 ? -1 : 1);
                // Subtracting truncated positions, not truncating each length, carries fractions
                // forward. For 0, -39.5 written twice, the gaps become 39 and 40, adding up to the
                // exact 79.
                record.runs[written] = static_cast<std::int32_t>(std::trunc(e) - std::trunc(p)) + adjustment;
                p = e;
                afterDot = false;
            }
        }
        record.count = written;
        m_runs[n] = record;
    }
}

void WzPsLinetypes::buildPixelMasks()
{
    m_masks[0] = PixelMask();
    for (int n = 1; n < kLinetypeCount; ++n)
    {
        const Pattern& pattern = kPatterns[n];
        const double length = patternLength(pattern);
        // Patterns shorter than two thirds of 16 are repeated to fill the mask. Length 9 gives 16
        // / 9, rounded to 2 repeats; length 25 stays at 1.
        const double repeats = 16.0 - length > length / 2.0 ? roundHalfUp(16.0 / length) : 1.0;
        // Scales pattern units to mask bits, so that all repeats together span 16 bits. The factor
        // is the rounded inverse: for length 25, k is 0.64 and 1 / k is 1.5625, giving 2.
        const double k = 16.0 / (repeats * length);
        double factor = roundHalfUp(1.0 / k);
        if (factor == 0.0) factor = 1.0;
        std::uint32_t mask = 0;
        double position = 0.0;
        for (int r = 0; r < static_cast<int>(repeats); ++r)
            for (int i = 0; i < pattern.count; ++i)
            {
                const double v = pattern.values[i];
                const double a = position;
                position += std::fabs(v);
                if (v < -kPatternNear) continue;  // a gap
                const int from = static_cast<int>(roundHalfUp(a * k));
                const int to = static_cast<int>(roundHalfUp(position * k));
                // A dot, or a dash too short to cover a bit after rounding, still sets one bit.
                // For 0, -9 repeated twice, bits 0 and 8 are set.
                if (from == to)
                {
                    if (from >= 0 && from < 16) mask |= 1u << from;
                    continue;
                }
                // The end bit is exclusive: the dash of 16, -9 ends at 10.24, rounded to 10, and
                // sets bits 0 to 9.
                for (int bit = from; bit < to && bit < 16; ++bit)
                    if (bit >= 0) mask |= 1u << bit;
            }
        m_masks[n].factor = static_cast<std::uint16_t>(factor);
        m_masks[n].mask = static_cast<std::uint16_t>(mask);
    }
}

void WzPsLinetypes::fillPattern(std::int32_t code, WzPsFillPattern& pattern, double s)
{
    // Cleared before the switch, so a code without lines leaves an empty pattern even when the
    // caller reuses the object.
    pattern.clear();
    constexpr double pi = std::numbers::pi;
    switch (code)
    {
    case 65:
        pattern.append(dashedFillLine(0, 0, 0, 0, 10 * s, 4 * s, -6 * s));
        // Starts where the first line's dash ends, so the two together draw 8 * s of every 10 * s
        // and leave a gap of 2 * s.
        pattern.append(dashedFillLine(0, 0, 4 * s, 0, 10 * s, 4 * s, -6 * s));
        pattern.append(dashedFillLine(pi / 2, 0, 0, 10 * s, 0, 4 * s, -6 * s));
        pattern.append(dashedFillLine(pi / 2, 4 * s, 0, 10 * s, 0, 4 * s, -6 * s));
        break;
    case 66:
        pattern.append(fillLine(0, 0, 0, 0, 10 * s));
        pattern.append(fillLine(pi / 2, 0, 0, 10 * s, 0));
        break;
    case 67:
        // The offset runs along an axis, not across the line, so diagonals 20 * s apart on the
        // axis are about 14.1 * s apart when measured squarely.
        pattern.append(fillLine(3 * pi / 4, 0, 0, 0, 20 * s));
        pattern.append(fillLine(pi / 4, 0, 0, 20 * s, 0));
        break;
    case 68: pattern.append(fillLine(0, 0, 0, 0, 10 * s)); break;
    case 69: pattern.append(fillLine(3 * pi / 4, 0, 0, 20 * s, 0)); break;
    case 70: pattern.append(fillLine(pi / 4, 0, 0, 0, 20 * s)); break;
    case 71:
        pattern.append(dashedFillLine(0, 0, 0, 0, 10 * s, s, -9 * s));
        pattern.append(dashedFillLine(0, 0, s, 0, 10 * s, s, -9 * s));
        pattern.append(dashedFillLine(pi / 2, 0, 0, 10 * s, 0, s, -9 * s));
        pattern.append(dashedFillLine(pi / 2, s, 0, 10 * s, 0, s, -9 * s));
        break;
    case 72: pattern.append(fillLine(pi / 2, 0, 0, 10 * s, 0)); break;
    default: break;  // 64 and codes without lines: a solid fill
    }
}

// The caller's array must hold count entries. A count of zero or less writes nothing.
void WzPsLinetypes::fillPatterns(WzPsFillPattern* pPatterns, double scale, std::int32_t firstCode,
                                 std::int32_t count)
{
    if (!pPatterns) throw WzError(eNullPtr);
    for (std::int32_t i = 0; i < count; ++i)
    {
        const std::int32_t code = firstCode + i;
        // Codes are checked one at a time, so patterns before an invalid code have already been
        // written when this throws.
        if (code < 64 || code > 72) throw WzError(eInvalidIndex);
        fillPattern(code, pPatterns[i], scale);
    }
}
