#pragma once
// The symbol-based dash applier: lays the components of a symbol-based
// linetype along one curve. For each component it fits the stroke pattern
// to the curve (repetitions, phase, stretch), walks it stroke by stroke and
// reports strokes, width dots and point symbols to its segment taker, which
// the symbol-based linetyper implements. It draws nothing itself.

#include <cstdint>

#include "geometry/base/WzGeVector3d.h"
#include "gi/linetype/WzGiLinetypeApplier.h"
#include "gi/linetype/symbol/WzGiDgCurveLengths.h"
#include "gi/linetype/symbol/WzGiDgLinetypeComponent.h"
#include "runtime/objects/WzRxObject.h"

class WzGeCompositeCurve3d;
class WzGePolyline3d;
class WzGiSubEntityTraits;
struct WzGiDgModifierState;

class WzGiDgLinetypeApplierImpl : public WzGiLinetypeApplierImpl
{
public:
    // What the walk reports.
    class DgSegTaker : public WzGiLinetypeApplier::SegTaker
    {
    public:
        virtual void addWidthDot(double param, const WzGiDgLinetypeStroke& stroke) = 0;
        // A drawn stroke; the clips are parameters beyond which nothing may
        // be drawn (null: none).
        virtual void addStroke(double from, double to, const WzGiDgLinetypeStroke& stroke, const double* pEndClip,
                               const double* pStartClip) = 0;
        virtual void addSymbol(double from, double to, const WzGiDgLinetypeStroke& stroke, bool bStretched,
                               const double* pEndClip, const double* pStartClip) = 0;
        virtual void setCurve(const WzGeCurve3d* pCurve) = 0;
        // The plane normal of the primitive; true when none was given.
        virtual bool curveNormal(WzGeVector3d& normal) = 0;
        virtual void fixCurveNormal() = 0;
        virtual double componentScale(std::uint32_t flags) = 0;

    protected:
        ~DgSegTaker() = default;
    };

    enum Flags : std::uint16_t
    {
        kRunsPastEnd = 0x01,
        kMarkerPerPiece = 0x02,
        kVertexMode = 0x04,
        kNoOffsetsOrEndSymbols = 0x08,
        kPhaseActive = 0x10,
        kCentreStretch = 0x20,
        kHasStraightStroke = 0x40,
    };

    // Repetitions a component may lay on one curve: beyond it the pattern
    // is too fine for any view and the component lays nothing.
    static constexpr double kMaxRepetitions = 50000.0;

    WzGiDgLinetypeApplierImpl();
    ~WzGiDgLinetypeApplierImpl() override;

    // The pattern comes from the linetype data, not from a dash array.
    void setLinetype(const WzGiLinetype&, double) override {}
    WzGiLinetype linetype() const override { return WzGiLinetype(); }
    void setLinetypeUnchecked(const WzGiLinetype&, double) override {}
    double linetypeScale() const override { return m_scale; }
    // Lays every component; false at the first component that fails.
    // WzError 147 is not raised for an unbounded curve: it lays nothing.
    bool apply(const WzGeCurve3d& curve, SegTaker& taker, int closedMode) override;

    // The links the linetyper gives once.
    void setLinks(DgSegTaker* pTaker, WzGiSubEntityTraits* const* ppTraits, WzGiDgModifierState* pState) noexcept
    {
        m_pDgTaker = pTaker;
        m_ppTraits = ppTraits;
        m_pState = pState;
    }
    // The current linetype: borrowed components, the pattern length and the
    // linetype scale.
    void setPattern(const WzGiDgLinetypeComponents* pComponents, double patternLength, double scale) noexcept
    {
        m_pComponents = pComponents;
        m_patternLength = patternLength;
        m_scale = scale;
    }
    void setScale(double scale) noexcept { m_scale = scale; }
    const WzGiDgLinetypeComponents* components() const noexcept { return m_pComponents; }

    std::uint16_t& flags() noexcept { return m_flags; }
    std::uint16_t flags() const noexcept { return m_flags; }
    std::int64_t baseMarker() const noexcept { return m_baseMarker; }
    void setBaseMarker(std::int64_t marker) noexcept { m_baseMarker = marker; }
    const WzGeCurve3d* currentCurve() const noexcept { return m_pCurve; }
    // The lengths of the curve the last component was fitted to.
    const WzGiDgCurveLengths& curveLengths() const noexcept { return m_lengths; }
    // The curve those lengths belong to (null: none, or a curve the applier
    // has since replaced).
    const WzGeCurve3d* curveLengthsOf() const noexcept
    {
        return m_lengthsGeneration == m_curveGeneration ? m_pLengthsOf : nullptr;
    }
    double deviation() const noexcept { return m_deviation; }

    // --- the steps of one component (public for the tests) ---------------------------------
    bool prepareComponent(const WzGiDgLinetypeComponent& component, const WzGeCurve3d* pCurve);
    bool walkComponent(const WzGiDgLinetypeComponent& component, const WzGeCurve3d* pCurve);
    bool placeEndSymbols(const WzGiDgLinetypeComponent& component, const WzGeCurve3d* pCurve);
    // The parameter at a straight distance from the point at a.
    double chordParam(const WzGeCurve3d& curve, double a, double length) const;

    std::int32_t repeatCount() const noexcept { return m_repeatCount; }
    double fitFactor() const noexcept { return m_fitFactor; }
    double phase() const noexcept { return m_phase; }
    std::int32_t shiftMode() const noexcept { return m_shiftMode; }
    std::uint32_t firstEndSymbolStroke() const noexcept { return m_firstEndSymbol; }

    // One component on the current curve, or on every segment of it.
    bool applyComponent(const WzGiDgLinetypeComponent& component);
    bool applyPerSegment(const WzGiDgLinetypeComponent& component);
    bool offsetComponentCurve(const WzGiDgLinetypeComponent& component, WzSharedPtr<WzGeCurve3d>& out);
    // One piece per segment, each to the left of the travel for a positive
    // distance, meeting their neighbours where they cross near a corner,
    // else bridged to them by straight segments.
    void offsetCompositeCurve(const WzGeCompositeCurve3d& composite, WzArray<WzSharedPtr<WzGeCurve3d>>& out,
                              const WzGeVector3d& normal, double distance);

private:
    double effective(const WzGiDgLinetypeStroke& s) const noexcept;
    const WzGeCurve3d& curveOf(const WzGeCurve3d* pCurve) const noexcept { return pCurve ? *pCurve : *m_pCurve; }
    void intervalOf(const WzGeCurve3d* pCurve, double& lo, double& hi) const;
    // The lengths of the curve used, made once per curve.
    const WzGiDgCurveLengths& lengthsOf(const WzGeCurve3d& curve, double lo, double hi);
    WzGiSubEntityTraits* traits() const noexcept { return m_ppTraits ? *m_ppTraits : nullptr; }

    const WzGiDgLinetypeComponents* m_pComponents = nullptr;
    double m_patternLength = 0.0;
    DgSegTaker* m_pDgTaker = nullptr;
    WzGiSubEntityTraits* const* m_ppTraits = nullptr;
    WzGiDgModifierState* m_pState = nullptr;
    std::int32_t m_shiftMode = 0;
    std::int64_t m_baseMarker = 1;
    std::uint16_t m_flags = kVertexMode;
    std::int32_t m_scalableCount = 0;
    double m_fitFactor = -1.0;
    std::uint32_t m_firstEndSymbol = 0xFFFFFFFFu;
    double m_phase = 0.0;
    WzGiDgCurveLengths m_lengths;
    const WzGeCurve3d* m_pLengthsOf = nullptr;
    // Curves the applier makes and frees may come back at the same address
    // with the same interval: every curve it makes or moves to starts a new
    // generation, and lengths are reused only within their own.
    std::uint64_t m_curveGeneration = 0;
    std::uint64_t m_lengthsGeneration = 0;
    double m_lengthsLo = 0.0, m_lengthsHi = 0.0;
    WzArray<WzSharedPtr<WzGeCurve3d>> m_offsetBases;
};

using WzGiDgLinetypeApplierImplPtr = WzSmartPtr<WzGiDgLinetypeApplierImpl>;
