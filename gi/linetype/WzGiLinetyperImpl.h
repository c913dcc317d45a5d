#pragma once
// The classic linetyper: a conveyor node that is at the same time a geometry
// simplifier. It reads the current linetype from its record (once per id and
// scale, or from its per-linetype cache), lays the dash pattern along the
// lines, curves and edges passing through it with one linetype applier, and
// sends the visible pieces to its destination. While the linetype has
// nothing to lay, its sources bypass it.

#include <cstdint>
#include <map>
#include <memory>

#include "geometry/base/WzGeVector3d.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiTextStyleTraits.h"
#include "gi/linetype/WzGiLinetypeApplier.h"
#include "gi/linetype/WzGiLinetyper.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"

class WzGeCurve3d;
class WzGeLineSeg3d;
class WzGeCompositeCurve3d;
class WzGePolyline3d;
class LinetypeWidthEvaluator;

class WzGiLinetyperImpl : public WzGiConveyorNodeImpl<WzGiLinetyperImpl, WzGiLinetyper>,
                          public WzGiGeometrySimplifier,
                          public WzGiLinetypeApplier::SegTaker
{
public:
    WzGiLinetyperImpl();
    ~WzGiLinetyperImpl() override;

    // --- linetyper ---------------------------------------------------------------------
    void setDrawContext(WzGiConveyorContext* pContext) override;
    void setDeviation(const WzGiDeviation* pDeviation) override { WzGiGeometrySimplifier::setDeviation(pDeviation); }
    void setDeviation(const WzArray<double>& deviations) override
    {
        WzGiGeometrySimplifier::setDeviation(deviations);
    }
    std::uint32_t setLinetype(WzDbObjectId linetypeId, double scale, double threshold) override;
    WzGiLinetypeTraits& linetypeTraits() override { return m_linetypeTraits; }
    void enable() override;
    bool enabled() const override { return !(m_state & kWzGiLinetyperDisabled); }
    void disable() override;
    void setOption1(bool bOn) override { m_option1 = bOn; }
    bool option1() const override { return m_option1; }
    void setOption2(bool bOn) override { m_option2 = bOn; }
    bool option2() const override { return m_option2; }
    WzGiConveyorGeometry* optionalGeometry() override;
    void enableCache() override;
    void disableCache() override;
    bool isCacheEnabled() const override { return (m_state & kWzGiLinetyperCacheOn) != 0; }
    void clearCache() override;
    void replaceDestination(WzGiConveyorGeometry& destination) override
    {
        WzGiConveyorNodeImpl::replaceDestination(destination);
    }

    // The node's own geometry while it works, else its destination.
    WzGiConveyorGeometry& conveyorTarget();

    // --- linetype traits part ------------------------------------------------------------
    // What a linetype record's attribute step fills.
    class LinetypeTraitsPart : public WzGiDrawableTraits, public WzGiLinetypeTraits
    {
    public:
        explicit LinetypeTraitsPart(WzGiLinetyperImpl& owner) : m_owner(owner) {}
        void addReference() override {}
        void releaseReference() override {}
        std::uint32_t referenceCount() const override { return 1; }

        void setDashes(const WzLinetypeDash* pDashes, std::uint32_t count) override;
        void setPatternLength(double length) override;
        double scale() const override { return m_owner.m_effectiveScale; }
        void setScale(double scale) override { m_owner.m_effectiveScale = scale; }
        double patternLength() { return m_owner.m_linetype.patternLength(); }
        WzGiLinetypeDashes dashes() const { return m_owner.m_linetype.m_dashes; }

    private:
        WzGiLinetyperImpl& m_owner;
    };
    // What a text style record's attribute step fills.
    class TextStyleTraitsPart : public WzGiDrawableTraits, public WzGiTextStyleTraits
    {
    public:
        explicit TextStyleTraitsPart(WzGiLinetyperImpl& owner) : m_owner(owner) {}
        void addReference() override {}
        void releaseReference() override {}
        std::uint32_t referenceCount() const override { return 1; }
        void setTextStyle(const WzGiTextStyle& style) override { m_owner.m_shapeStyle = style; }
        void textStyle(WzGiTextStyle& style) const { style = m_owner.m_shapeStyle; }

    private:
        WzGiLinetyperImpl& m_owner;
    };

    // --- state, for the tests and the dash output ------------------------------------------
    std::uint32_t stateWord() const noexcept { return m_state; }
    const WzGiLinetype& currentLinetype() const noexcept { return m_linetype; }
    WzDbObjectId currentLinetypeId() const noexcept { return m_linetypeId; }
    double effectiveLinetypeScale() const noexcept { return m_effectiveScale; }
    WzGiLinetypeApplier& applier() const noexcept { return *m_pApplier; }
    std::size_t cacheSize() const noexcept { return m_cache.size(); }
    bool passesThrough() const noexcept;

    // --- SegTaker ----------------------------------------------------------------------------
    void addDot(double param) override;
    void addSegment(double fromParam, double toParam) override;
    void addShapeOrText(double param, const WzGiLinetypeDash& dash) override;
    bool isAborted() override;

    // --- conveyor geometry: the primitives that carry lines ------------------------------
    // The primitives the list declares, all but those this node keeps.
#define WZ_GI_Linetyper_KEEPS_xlineProc WZ_GI_KEEP
#define WZ_GI_Linetyper_KEEPS_rayProc WZ_GI_KEEP
#define WZ_GI_Linetyper_KEEPS_textProc WZ_GI_KEEP
#define WZ_GI_Linetyper_KEEPS_textProc2 WZ_GI_KEEP
#define WZ_GI_Linetyper_KEEPS_shapeProc WZ_GI_KEEP
#define WZ_GI_Linetyper_KEEPS_rasterProc WZ_GI_KEEP
#define WZ_GI_Linetyper_KEEPS_metafileProc WZ_GI_KEEP
#define WZ_GI_Linetyper_KEEPS_xlineDirProc WZ_GI_KEEP
#define WZ_GI_Linetyper_KEEPS_rayDirProc WZ_GI_KEEP
#define WZ_GI_Linetyper_KEEPS_extentsProc WZ_GI_KEEP
#define WZ_GI_Linetyper_KEEPS_ttfPolyDrawProc WZ_GI_KEEP
#define WZ_GI_Linetyper_KEEPS_polypointProc WZ_GI_KEEP
#define WZ_GI_Linetyper_KEEPS_rowOfDotsProc WZ_GI_KEEP
#define WZ_GI_Linetyper_KEEPS_edgeProc WZ_GI_KEEP
#define WZ_GI_OPT(value) = value
#define WZ_GI_OVERRIDE_PRIMITIVES Linetyper
#include "gi/WzGiPrimitives.def"
    void polylineOut(std::uint32_t count, const WzGePoint3d* pPoints) override;
    // Passed on unchanged.
    void xlineProc(const WzGePoint3d& a, const WzGePoint3d& b) override { destinationGeometry().xlineProc(a, b); }
    void rayProc(const WzGePoint3d& a, const WzGePoint3d& b) override { destinationGeometry().rayProc(a, b); }
    void xlineDirProc(const WzGePoint3d& a, const WzGeVector3d& b) override
    {
        destinationGeometry().xlineDirProc(a, b);
    }
    void rayDirProc(const WzGePoint3d& a, const WzGeVector3d& b) override { destinationGeometry().rayDirProc(a, b); }
    void textProc(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                  const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle* pStyle,
                  const WzGeVector3d* pExtrusion = nullptr) override
    {
        destinationGeometry().textProc(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion);
    }
    void shapeProc(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                   std::int32_t shapeNumber, const WzGiTextStyle* pStyle,
                   const WzGeVector3d* pExtrusion = nullptr) override
    {
        destinationGeometry().shapeProc(position, direction, upVector, shapeNumber, pStyle, pExtrusion);
    }
    void rasterProc(const WzGePoint3d& a, const WzGeVector3d& b, const WzGeVector3d& c, const WzGiRasterImage* d,
                    const WzGePoint2d* e, std::uint32_t f, bool g, double h, double i, double j) override
    {
        destinationGeometry().rasterProc(a, b, c, d, e, f, g, h, i, j);
    }
    void metafileProc(const WzGePoint3d& a, const WzGeVector3d& b, const WzGeVector3d& c, const WzGiMetafile* d,
                      bool e, bool f) override
    {
        destinationGeometry().metafileProc(a, b, c, d, e, f);
    }
    void extentsProc(const WzGeExtents3d& extents, bool bTransform) override
    {
        destinationGeometry().extentsProc(extents, bTransform);
    }
    void ttfPolyDrawProc(std::uint32_t a, const WzGePoint3d* b, std::uint32_t c, const std::int32_t* d,
                         const std::uint8_t* e, const WzGiFaceData* f = nullptr) override
    {
        destinationGeometry().ttfPolyDrawProc(a, b, c, d, e, f);
    }
    void boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags) override
    {
        destinationGeometry().boundaryInfoProc(block, flags);
    }
    void polypointProc(std::uint32_t a, const WzGePoint3d* b, const WzCmEntityColor* c, const std::uint32_t* d,
                       const WzGeVector3d* e, const WzGeVector3d* f, const std::int64_t* g, std::int32_t h) override
    {
        destinationGeometry().polypointProc(a, b, c, d, e, f, g, h);
    }
    void rowOfDotsProc(std::uint32_t a, const WzGePoint3d& b, const WzGeVector3d& c) override
    {
        destinationGeometry().rowOfDotsProc(a, b, c);
    }
    void edgeProc(const WzArray<WzGeCurve2d*>& a, const WzGeMatrix3d* b = nullptr) override
    {
        destinationGeometry().edgeProc(a, b);
    }

protected:
    // The symbol-based linetyper lays its own applier's components.
    void replaceApplier(WzGiLinetypeApplierPtr pApplier) { m_pApplier = std::move(pApplier); }

    // The closed mode handed to apply: "A" keeps the node's field, "B" asks
    // the curve; both are 1 under scale to fit.
    int closedModeA() const noexcept;
    int closedModeB() const noexcept;
    // Lays the pattern along the current curve (set here for the call).
    // pBase: the curve a length-scaled or caching view walks over.
    bool applyCurve(const WzGeCurve3d& curve, int closedMode, const WzGeCurve3d* pBase = nullptr);
    void setNormalFrom(const WzGeVector3d* pNormal);
    // Circles, arcs and ellipses laid as true curves (options 1 and 2);
    // pCircleAt: where the circle deviation is asked for the applier.
    void layTrueCurve(const WzGeCurve3d& curve, const WzGeVector3d& normal, const WzGeVector3d* pExtrusion,
                      const WzGePoint3d* pCircleAt, const WzGeCurve3d* pBase = nullptr);
    // Sends a fill in the secondary colour with lineweight 0.
    template <class F>
    void inSecondaryColor(F send);
    // The parameters of the current curve's pieces, made once per curve so
    // that each dash finds its piece by bisection: a composite's component
    // starts, a polyline's vertex parameters.
    void preparePieces(const WzGeCurve3d& curve);
    // The component of a composite parameter and its own parameter; -1 when
    // there is none.
    int compositeLocal(const WzGeCompositeCurve3d& composite, double t, double& local);
    // The point (and first derivative when asked) of the current curve.
    WzGePoint3d curvePoint(const WzGeCurve3d& curve, double t, WzArray<WzGeVector3d>* pDerivatives = nullptr);
    // A polyline's points between two parameters with their parameters.
    void polylineSamples(const WzGePolyline3d& polyline, double t0, double t1);
    // Dots at both ends of a segment the pattern does not fit.
    void dotsAtEnds(const WzGeLineSeg3d& segment);
    void computeNormal(std::uint32_t count, const WzGePoint3d* pPoints);
    void forwardLineString(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                           const WzGeVector3d* pExtrusion, std::int64_t marker);
    void setMarker(std::int64_t marker);
    // Dash output helpers.
    const WzGeVector3d* normalOut() const noexcept { return &m_normal; }
    void outline(WzArray<WzGePoint3d>& points, const WzArray<double>& params);
    void segmentOn(const WzGeCurve3d& curve, double t0, double t1);
    bool setShapeStyle(WzDbObjectId styleId);
    void directionAndUp(const WzGeVector3d& direction, double scale, WzGeVector3d& d, WzGeVector3d& u);
    // Polyline ways.
    void plinePerSegment(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t first,
                         std::uint32_t end, bool noTransform, bool conformal, bool hasConstantWidth);
    void plineComposite(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t first,
                        std::uint32_t end, bool closedWhole, bool noTransform);
    void plineFlattened(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t first,
                        std::uint32_t end, bool closedWhole, bool noTransform, bool hasConstantWidth);
    WzGePoint3d plinePoint(const WzGiPolyline& polyline, std::uint32_t index, const WzGeMatrix3d* pXfm) const;

    // Per-primitive state, set at the start of each operation.
    const WzGeVector3d* m_pExtrusion = nullptr;
    WzGeVector3d m_extrusionValue;
    bool m_bNoNormal = true;
    WzGeVector3d m_normal;
    WzArray<WzGePoint3d> m_workPoints;
    WzArray<double> m_workParams;
    WzArray<WzGeVector3d> m_workDerivatives;
    WzGeVector3d m_frameDirection, m_frameSide, m_frameNormal;
    std::int32_t m_frameSegment = -1;
    std::int32_t m_closedMode = WzGiLinetypeApplier::kOpen;
    bool m_bNormalPreset = false;
    const WzGeCurve3d* m_pCurve = nullptr;
    const WzGeCurve3d* m_pCurveBase = nullptr;
    const WzGeCurve3d* m_pPiecesOf = nullptr;
    WzArray<double> m_pieceStarts;
    WzArray<double> m_pieceLengths;
    WzArray<double> m_pieceLowers;
    WzArray<WzSharedPtr<WzGeCurve3d>> m_pieces;
    double m_startWidth = 0.0;
    double m_endWidth = 0.0;
    bool m_bNoWidth = true;
    bool m_bConstantPlinegenWidths = false;
    bool m_bFirstOfWalk = true;
    LinetypeWidthEvaluator* m_pWidthEvaluator = nullptr;
    std::unique_ptr<WzGeLineSeg3d> m_pLineSeg;

    struct CacheEntry
    {
        std::uint32_t state = 0;
        double scaleRatio = 1.0;
        WzGiLinetype read;
        WzGiLinetype normalised;
    };

    // Opens the linetype and runs its attribute step; continuous when it
    // cannot be opened or has nothing to lay.
    void readLinetype(WzDbObjectId linetypeId);
    void updateTooSmall(double threshold);
    void relink() { updateConveyorTarget(); }

    WzGiLinetype m_linetype;
    WzDbObjectId m_linetypeId;
    double m_lastScale = 1.0;
    double m_effectiveScale = 1.0;
    WzGiTextStyle m_shapeStyle;
    WzGiTextStyle m_placementStyle;
    WzDbObjectId m_shapeStyleId;
    bool m_bShapeStyleValid = false;
    std::uint32_t m_state = kWzGiLinetypeContinuous;
    bool m_option1 = false;
    bool m_option2 = false;
    WzGiLinetypeApplierPtr m_pApplier;
    // Keyed by the id's stub: a strict order on ids without opening anything.
    std::map<const void*, CacheEntry> m_cache;
    LinetypeTraitsPart m_linetypeTraits{*this};
    TextStyleTraitsPart m_textStyleTraits{*this};
};
