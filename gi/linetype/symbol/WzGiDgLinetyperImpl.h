#pragma once
// The symbol-based linetyper: a classic linetyper whose applier lays the
// components of a symbol-based linetype (strokes with widths, caps and
// offsets, point symbols) and whose callbacks draw them. The redirection
// node makes it on first use and routes such linetypes here. Linetypes are
// prepared once per id and scale, or once per id while the cache is on.

#include <atomic>
#include <cstdint>
#include <map>

#include "gi/WzGiDrawable.h"
#include "gi/linetype/WzGiLinetyperImpl.h"
#include "gi/linetype/symbol/WzGiDgLinetypeApplierImpl.h"
#include "gi/linetype/symbol/WzGiDgLinetypeTraits.h"
#include "gi/linetype/symbol/WzGiDgModifierState.h"
#include "gi/linetype/symbol/WzGiDgSymDrawable.h"
#include "gi/clip/WzGiOrthoClipper.h"
#include "gi/conveyor/WzGiXform.h"

class WzGiDgLinetyperImpl : public WzGiLinetyperImpl,
                            public WzGiDgLinetyper,
                            public WzGiDgLinetypeApplierImpl::DgSegTaker
{
public:
    // One prepared linetype.
    struct DgLinetypeData
    {
        enum Flags : std::uint32_t
        {
            kNoComponents = 1,
            kSeveralComponents = 4,
            kHasSymbols = 8,
        };
        std::uint32_t m_flags = kNoComponents;
        WzGiDgLinetypeComponents m_components;
        double m_patternLength = 0.0;
        // Symbol id -> recorded symbol (none until recorded).
        std::map<const void*, WzSmartPtr<WzGiDgSymDrawable>> m_symbols;
        double m_scaleRatio = 1.0;
        std::uint32_t m_state = 0;
    };

    WzGiDgLinetyperImpl();
    ~WzGiDgLinetyperImpl() override;
    WzGiDgLinetyperImpl(const WzGiDgLinetyperImpl&) = delete;
    WzGiDgLinetyperImpl& operator=(const WzGiDgLinetyperImpl&) = delete;

    // One count for both interfaces; made with one reference.
    void addReference() override { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    void releaseReference() override
    {
        if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    std::uint32_t referenceCount() const override { return m_refCount.load(std::memory_order_acquire); }

    // --- the node interface, shared by both interfaces ------------------------------------
    WzGiConveyorInput& input() override { return WzGiLinetyperImpl::input(); }
    WzGiConveyorOutput& output() override { return WzGiLinetyperImpl::output(); }
    void setDrawContext(WzGiConveyorContext* pContext) override
    {
        WzGiLinetyperImpl::setDrawContext(pContext);
        if (m_pSymbolXform) m_pSymbolXform->setDrawContext(pContext);
        if (m_pSymbolClipper) m_pSymbolClipper->setDrawContext(pContext);
    }
    void setDeviation(const WzGiDeviation* pDeviation) override
    {
        WzGiLinetyperImpl::setDeviation(pDeviation);
        if (m_pSymbolClipper) m_pSymbolClipper->setDeviationSource(pDeviation);
    }
    void setDeviation(const WzArray<double>& deviations) override
    {
        WzGiLinetyperImpl::setDeviation(deviations);
        if (m_pSymbolClipper) m_pSymbolClipper->setDeviationValues(deviations);
    }
    std::uint32_t setLinetype(WzDbObjectId linetypeId, double scale, double threshold) override;
    WzGiLinetypeTraits& linetypeTraits() override { return WzGiLinetyperImpl::linetypeTraits(); }
    void enable() override { WzGiLinetyperImpl::enable(); }
    bool enabled() const override { return WzGiLinetyperImpl::enabled(); }
    void disable() override { WzGiLinetyperImpl::disable(); }
    void setOption1(bool bOn) override { WzGiLinetyperImpl::setOption1(bOn); }
    bool option1() const override { return WzGiLinetyperImpl::option1(); }
    void setOption2(bool bOn) override { WzGiLinetyperImpl::setOption2(bOn); }
    bool option2() const override { return WzGiLinetyperImpl::option2(); }
    WzGiConveyorGeometry* optionalGeometry() override { return WzGiLinetyperImpl::optionalGeometry(); }
    void enableCache() override { WzGiLinetyperImpl::enableCache(); }
    void disableCache() override { WzGiLinetyperImpl::disableCache(); }
    bool isCacheEnabled() const override { return WzGiLinetyperImpl::isCacheEnabled(); }
    void clearCache() override;
    void replaceDestination(WzGiConveyorGeometry& destination) override
    {
        WzGiLinetyperImpl::replaceDestination(destination);
    }
    WzGiDrawableTraits& dgLinetypeTraits() override { return m_dgTraits; }

    // --- state, for the tests ------------------------------------------------------------
    const DgLinetypeData& currentRecord() const noexcept { return *m_pCurrent; }
    std::size_t dgCacheSize() const noexcept { return m_dgCache.size(); }
    WzGiDgLinetypeApplierImpl& dgApplier() const noexcept { return *m_pDgApplier; }
    const WzGiDgModifierState& modifierState() const noexcept { return m_modifiers; }

    // --- geometry entry points that switch vertex handling --------------------------------
    void plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm = nullptr, std::uint32_t fromIndex = 0,
                   std::uint32_t endIndex = 0) override;
    void polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal = nullptr,
                      const WzGeVector3d* pExtrusion = nullptr, std::int64_t baseSubEntMarker = -1) override;
    void polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal = nullptr,
                     const WzGeVector3d* pExtrusion = nullptr) override;
    void circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third,
                       const WzGeVector3d* pExtrusion = nullptr) override;
    void circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                    const WzGeVector3d* pExtrusion = nullptr) override;
    void circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                        std::int32_t arcType = 0, const WzGeVector3d* pExtrusion = nullptr) override;
    void circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                     const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType = 0,
                     const WzGeVector3d* pExtrusion = nullptr) override;
    void ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides = nullptr,
                      std::uint32_t arcType = 0, const WzGeVector3d* pExtrusion = nullptr) override;
    void nurbsProc(const WzGeNurbCurve3d& curve) override;

    // --- DgSegTaker ------------------------------------------------------------------------
    void addDot(double param) override { WzGiLinetyperImpl::addDot(param); }
    void addSegment(double, double) override {}
    void addShapeOrText(double, const WzGiLinetypeDash&) override {}
    bool isAborted() override { return WzGiLinetyperImpl::isAborted(); }
    void addWidthDot(double param, const WzGiDgLinetypeStroke& stroke) override;
    void addStroke(double from, double to, const WzGiDgLinetypeStroke& stroke, const double* pEndClip,
                   const double* pStartClip) override;
    void addSymbol(double from, double to, const WzGiDgLinetypeStroke& stroke, bool bStretched,
                   const double* pEndClip, const double* pStartClip) override;
    void setCurve(const WzGeCurve3d* pCurve) override { m_pCurve = pCurve; }
    bool curveNormal(WzGeVector3d& normal) override
    {
        normal = m_normal;
        return m_bNoNormal;
    }
    void fixCurveNormal() override;
    // The scale of a component of its own scale: with a view, the larger
    // side of its field over the viewport's share of the device's width for
    // flags 0x01 (device units), else the view's own scale; without one, the
    // linetype scale taken back out of the block transform.
    double componentScale(std::uint32_t flags) override;

private:
    // What a symbol-based linetype record's attribute step fills.
    class DgTraitsPart : public WzGiDgLinetypeTraits
    {
    public:
        explicit DgTraitsPart(WzGiDgLinetyperImpl& owner) : m_owner(owner) {}
        void addReference() override {}
        void releaseReference() override {}
        std::uint32_t referenceCount() const override { return 1; }
        void components(WzGiDgLinetypeComponents& out) const override { out = m_owner.m_pCurrent->m_components; }
        void setComponents(const WzGiDgLinetypeComponents& c) override { m_owner.m_pCurrent->m_components = c; }
        double patternLength() const override { return m_owner.m_pCurrent->m_patternLength; }
        void setPatternLength(double length) override { m_owner.m_pCurrent->m_patternLength = length; }
        double linetypeScale() const override { return m_owner.m_effectiveScale; }
        void setLinetypeScale(double scale) override { m_owner.m_effectiveScale = scale; }

    private:
        WzGiDgLinetyperImpl& m_owner;
    };

    void fillRecord(WzDbObjectId linetypeId);
    // Records every symbol of the current record that opens; an id that does
    // not open keeps its empty entry and is tried again next time.
    void recordSymbols();
    void applySmallPattern(double threshold);
    void givePattern();
    // The index of the piece of the current curve that holds t.
    std::int64_t pieceIndexAt(double t) const;
    // The stroke's widths at its ends; false when it has none.
    bool strokeWidths(const WzGiDgLinetypeStroke& stroke, double from, double to, double& w0, double& w1,
                      bool& bAbsolute) const;
    void sendOutline(const WzGiDgLinetypeStroke& stroke, WzArray<WzGePoint3d>& points, bool bFilled);

    DgLinetypeData m_default;
    std::map<const void*, DgLinetypeData> m_dgCache;
    DgLinetypeData* m_pCurrent = &m_default;
    WzGiDgModifierState m_modifiers;
    WzGiDgLinetypeApplierImpl* m_pDgApplier = nullptr;
    DgTraitsPart m_dgTraits{*this};
    WzArray<WzGePoint3d> m_strokePoints;
    WzArray<double> m_strokeParams;
    // Placed symbols: entry -> transform -> destination, or, for a symbol
    // cut where its stroke is clipped, clipped entry -> clipper -> transform.
    WzSmartPtr<WzGiXform> m_pSymbolXform;
    WzSmartPtr<WzGiOrthoClipper> m_pSymbolClipper;
    WzGiConveyorEntryPoint m_symbolEntry;
    WzGiConveyorEntryPoint m_clippedSymbolEntry;
    std::atomic<std::uint32_t> m_refCount{1};
};

WzRxObjectPtr wzGiCreateDgLinetyper();
