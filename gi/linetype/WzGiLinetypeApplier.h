#pragma once
// The linetype applier: lays a dash pattern along one parametric curve and
// reports each visible piece (a drawn stretch, a dot, or the shape or text of
// a dash) to a callback. It draws nothing itself. On a closed curve a whole
// number of repetitions is stretched to fill the curve; on an open curve the
// repetitions keep their length and the remainder is split between the ends.

#include <cstdint>

#include "geometry/base/WzGeInterval.h"
#include "gi/WzGiLinetypeTraits.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxClass.h"

class WzGeCurve3d;

using WzGiLinetypeDash = WzLinetypeDash;
using WzGiLinetypeDashes = WzArray<WzGiLinetypeDash>;

// A linetype as the linetypers see it.
struct WzGiLinetype
{
    enum Flags : std::uint32_t
    {
        kPatternLengthValid = 4,
    };

    std::uint32_t m_flags = kPatternLengthValid;
    double m_patternLength = 0.0;
    WzGiLinetypeDashes m_dashes;

    // The stored length while it is valid; otherwise the sum of the dash
    // magnitudes, which is then stored.
    double patternLength();
};

class WzGiLinetypeApplier : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiLinetypeApplier)

    // What the walk reports; borrowed for one apply call.
    class SegTaker
    {
    public:
        virtual void addDot(double param) = 0;
        virtual void addSegment(double fromParam, double toParam) = 0;
        // The dash is a copy whose shape scale and offsets are already
        // multiplied by the effective scale.
        virtual void addShapeOrText(double param, const WzGiLinetypeDash& dash) = 0;
        virtual bool isAborted() = 0;

    protected:
        ~SegTaker() = default;
    };

    // Closed modes of apply.
    enum ClosedMode : int
    {
        kAskCurve = 0,
        kClosed = 1,
        kOpen = 2,
    };

    virtual void setDeviation(double deviation) = 0;
    // Copies the linetype and scale, then makes sure the pattern has
    // something to report: a pattern without a dash or dot gets a dot.
    virtual void setLinetype(const WzGiLinetype& linetype, double scale) = 0;
    // True when the taker got the curve's pieces; false when the pattern does
    // not apply and nothing was reported. WzError 147 for an unbounded curve.
    virtual bool apply(const WzGeCurve3d& curve, SegTaker& taker, int closedMode) = 0;
    virtual WzGiLinetype linetype() const = 0;
    virtual double linetypeScale() const = 0;
    virtual void setLinetypeUnchecked(const WzGiLinetype& linetype, double scale) = 0;
    // Sum of the dash magnitudes times the scale.
    virtual double patternLength() = 0;
    virtual bool hasVisibleDash() const = 0;
};

using WzGiLinetypeApplierPtr = WzSmartPtr<WzGiLinetypeApplier>;

class WzGiLinetypeApplierImpl : public WzGiLinetypeApplier
{
public:
    // Elements one apply lays per dash before the rest of the curve becomes
    // one piece (a hostile pattern length would otherwise let passes repeat
    // without bound).
    static constexpr double kMaxRepetitions = 10000.0;

    WzGiLinetypeApplierImpl();
    ~WzGiLinetypeApplierImpl() override;

    void setDeviation(double deviation) override { m_deviation = deviation; }
    void setLinetype(const WzGiLinetype& linetype, double scale) override;
    bool apply(const WzGeCurve3d& curve, SegTaker& taker, int closedMode) override;
    WzGiLinetype linetype() const override { return m_linetype; }
    double linetypeScale() const override { return m_scale; }
    void setLinetypeUnchecked(const WzGiLinetype& linetype, double scale) override;
    double patternLength() override;
    bool hasVisibleDash() const override;

    // Per-call results, for the callers that report pieces themselves.
    double effectiveScale() const noexcept { return m_effectiveScale; }
    std::int32_t repeatCount() const noexcept { return m_repeatCount; }
    double startOffset() const noexcept { return m_startOffset; }
    bool isClosed() const noexcept { return m_bClosed; }

protected:
    void refreshCache();
    bool prepare();
    void walk();
    double lengthTo(double from, double length) const;
    double scaledDash(std::uint32_t i) const;
    void reportShapeOrText(double param, std::uint32_t i);

    WzGiLinetype m_linetype;
    double m_scale = 0.0;
    double m_deviation = 0.0;
    bool m_bClosed = false;
    const WzGeCurve3d* m_pCurve = nullptr;
    WzGeInterval m_interval{1e-12};
    double m_effectiveScale = 0.0;
    std::int32_t m_repeatCount = 0;
    double m_startOffset = 0.0;
    SegTaker* m_pTaker = nullptr;

    struct Cache
    {
        bool valid = false;
        double sum = 0.0;
        double patternLength = 0.0;
        bool hasBreaks = false;
        bool lengthDiffers = false;
        bool finite = true;
    } m_cache;
};

// The module-wide default pattern (one dot) used for linetypes without
// dashes; made when the graphics module starts, freed when it stops.
void wzGiCreateDefaultDashes();
void wzGiDestroyDefaultDashes() noexcept;
const WzGiLinetypeDashes* wzGiDefaultDashes() noexcept;

WzRxObjectPtr wzGiCreateLinetypeApplier();
