// The geometry entry points of the symbol-based linetyper that switch the
// applier's vertex handling, the polyline wrapper that hides widths, and the
// width dot.

#include <cmath>

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/curves/WzGeCompositeCurve3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiTraitsGuards.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/linetype/symbol/WzGiDgFlagSaver.h"
#include "gi/linetype/symbol/WzGiDgLinetyperImpl.h"
#include "gi/linetype/symbol/WzGiDgStrokeGeometry.h"

namespace
{
// Shared by the lengths, widths and derivative lengths compared below.
constexpr double kDgEntryTol = 1e-10;
// Draw flag of the traits that makes polylineProc() and polygonProc() run without vertex mode.
constexpr std::uint32_t kDgNoVertexDrawFlag = 0x400000;
constexpr std::uint32_t kDgMarkerPerPieceContextFlag = 0x40;

// A polyline without widths whose linetype runs on across its vertices:
// the widths of a symbol-based linetype come from its strokes.
class DgPlineRedirection : public WzGiPolyline
{
public:
    explicit DgPlineRedirection(const WzGiPolyline& polyline) : m_p(polyline) {}
    // The wrapper lives on the stack of plineProc(), so counting does nothing and a release must
    // not delete it. It holds the wrapped polyline by reference, which therefore has to outlive
    // it.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    std::uint32_t numVerts() const override { return m_p.numVerts(); }
    bool isClosed() const override { return m_p.isClosed(); }
    WzGeVector3d normal() const override { return m_p.normal(); }
    double thickness() const override { return m_p.thickness(); }
    // This, hasWidth() and getWidthsAt() have to agree, so that a reader sees no width whichever
    // of them it asks.
    double constantWidth() const override { return 0.0; }
    bool hasWidth() const override { return false; }
    bool hasPlinegen() const override { return true; }
    double elevation() const override { return m_p.elevation(); }
    SegType segType(std::uint32_t i) const override { return m_p.segType(i); }
    void getLineSegAt(std::uint32_t i, WzGeLineSeg3d& s) const override { m_p.getLineSegAt(i, s); }
    void getLineSegAt(std::uint32_t i, WzGeLineSeg2d& s) const override { m_p.getLineSegAt(i, s); }
    void getArcSegAt(std::uint32_t i, WzGeCircArc3d& a) const override { m_p.getArcSegAt(i, a); }
    void getArcSegAt(std::uint32_t i, WzGeCircArc2d& a) const override { m_p.getArcSegAt(i, a); }
    void getPointAt(std::uint32_t i, WzGePoint2d& p) const override { m_p.getPointAt(i, p); }
    double getBulgeAt(std::uint32_t i) const override { return m_p.getBulgeAt(i); }
    void getWidthsAt(std::uint32_t, double& a, double& b) const override { a = b = 0.0; }
    WzGiDrawable* sourceDrawable() const override { return m_p.sourceDrawable(); }

private:
    const WzGiPolyline& m_p;
};
}  // namespace

void WzGiDgLinetyperImpl::plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t fromIndex,
                                   std::uint32_t endIndex)
{
    // The destination gets the caller's own polyline here, not the wrapper, so its widths survive
    // when no pattern is laid.
    if (m_state & kWzGiLinetypePassThrough)
    {
        destinationGeometry().plineProc(polyline, pXfm, fromIndex, endIndex);
        return;
    }
    const DgPlineRedirection redirection(polyline);
    // Both savers are named locals because the flags have to hold through the base call at the
    // end, which is where the applier reads them.
    WzGiDgFlagSaver marker(m_pDgApplier->flags(), WzGiDgLinetypeApplierImpl::kMarkerPerPiece,
                           m_pContext && (m_pContext->contextFlags() & kDgMarkerPerPieceContextFlag));
    WzGiDgFlagSaver vertex(m_pDgApplier->flags(), WzGiDgLinetypeApplierImpl::kVertexMode);
    // The question goes to the original polyline: the wrapper answers true for every polyline, so
    // asking it would turn vertex mode off each time.
    if (polyline.hasPlinegen()) vertex.set(false);
    WzGiLinetyperImpl::plineProc(redirection, pXfm, fromIndex, endIndex);
}

void WzGiDgLinetyperImpl::polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                      const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion,
                                      std::int64_t marker)
{
    WzGiDgFlagSaver vertex(m_pDgApplier->flags(), WzGiDgLinetypeApplierImpl::kVertexMode);
    // Without traits vertex mode keeps its setting here, whereas polygonProc() turns it off in
    // that case.
    if (m_pTraits && (m_pTraits->drawFlags() & kDgNoVertexDrawFlag)) vertex.set(false);
    WzGiLinetyperImpl::polylineProc(numPoints, pPoints, pNormal, pExtrusion, marker);
}

void WzGiDgLinetyperImpl::polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                     const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion)
{
    WzGiDgFlagSaver vertex(m_pDgApplier->flags(), WzGiDgLinetypeApplierImpl::kVertexMode);
    // Vertex mode survives only when there are traits and their draw flags lack the bit.
    if (!m_pTraits || (m_pTraits->drawFlags() & kDgNoVertexDrawFlag)) vertex.set(false);
    WzGiLinetyperImpl::polygonProc(numPoints, pPoints, pNormal, pExtrusion);
}

void WzGiDgLinetyperImpl::circle3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c,
                                       const WzGeVector3d* pExtrusion)
{
    // A circle has no polyline vertices to handle, so vertex mode is off during the base call
    // whatever its setting was. The circle, arc, ellipse and NURBS entries below do the same.
    WzGiDgFlagSaver vertex(m_pDgApplier->flags(), WzGiDgLinetypeApplierImpl::kVertexMode, false);
    WzGiLinetyperImpl::circle3ptProc(a, b, c, pExtrusion);
}

void WzGiDgLinetyperImpl::circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                    const WzGeVector3d* pExtrusion)
{
    WzGiDgFlagSaver vertex(m_pDgApplier->flags(), WzGiDgLinetypeApplierImpl::kVertexMode, false);
    WzGiLinetyperImpl::circleProc(center, radius, normal, pExtrusion);
}

void WzGiDgLinetyperImpl::circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                                        std::int32_t arcType, const WzGeVector3d* pExtrusion)
{
    WzGiDgFlagSaver vertex(m_pDgApplier->flags(), WzGiDgLinetypeApplierImpl::kVertexMode, false);
    WzGiLinetyperImpl::circArc3ptProc(start, point, end, arcType, pExtrusion);
}

void WzGiDgLinetyperImpl::circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                     const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType,
                                     const WzGeVector3d* pExtrusion)
{
    WzGiDgFlagSaver vertex(m_pDgApplier->flags(), WzGiDgLinetypeApplierImpl::kVertexMode, false);
    WzGiLinetyperImpl::circArcProc(center, radius, normal, startVector, sweepAngle, arcType, pExtrusion);
}

void WzGiDgLinetyperImpl::ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEnds, std::uint32_t arcType,
                                      const WzGeVector3d* pExtrusion)
{
    WzGiDgFlagSaver vertex(m_pDgApplier->flags(), WzGiDgLinetypeApplierImpl::kVertexMode, false);
    WzGiLinetyperImpl::ellipArcProc(arc, pEnds, arcType, pExtrusion);
}

void WzGiDgLinetyperImpl::nurbsProc(const WzGeNurbCurve3d& curve)
{
    WzGiDgFlagSaver vertex(m_pDgApplier->flags(), WzGiDgLinetypeApplierImpl::kVertexMode, false);
    WzGiLinetyperImpl::nurbsProc(curve);
}

// Added to the applier's base marker by addWidthDot(), so the result has to be a valid offset:
// without a curve, or for a curve that is neither composite nor a polyline, it is 0.
std::int64_t WzGiDgLinetyperImpl::pieceIndexAt(double t) const
{
    if (!m_pCurve) return 0;
    if (m_pCurve->type() == kCompositeCrv3d)
    {
        // The call is made for the index it writes; the local parameter it returns is not needed.
        // A negative index becomes 0.
        int index = 0;
        static_cast<const WzGeCompositeCurve3d*>(m_pCurve)->globalToLocalParam(t, index);
        return index < 0 ? 0 : index;
    }
    if (m_pCurve->type() == kPolyline3d)
    {
        // The parameter is the length along the vertices.
        const auto* p = static_cast<const WzGePolyline3d*>(m_pCurve);
        double s = 0.0;
        for (int i = 1; i < p->numFitPoints(); ++i)
        {
            s += p->vertexAt(i - 1).distanceTo(p->vertexAt(i));
            // With vertices at lengths 0, 3 and 7, t = 2 gives piece 0. At t = 3 the test 3 < 3 -
            // 1e-10 fails and the next round returns 1, so a parameter on a vertex belongs to the
            // piece that starts there.
            if (t < s - kDgEntryTol) return i - 1;
        }
        // Reached at or past the end of the polyline: three points have two pieces, so the last
        // index is 3 - 2 = 1. Fewer than two points give 0 instead of a negative index.
        return p->numFitPoints() > 1 ? p->numFitPoints() - 2 : 0;
    }
    return 0;
}

// Draws a short line as long as the modifiers' width at param, or falls back to addDot() when they
// give none. The stroke's own widths play no part.
void WzGiDgLinetyperImpl::addWidthDot(double param, const WzGiDgLinetypeStroke&)
{
    if (!m_pCurve) return;
    // Set before the branches below, so that the plain dot and the width dot both carry the marker
    // of their piece.
    if ((m_pDgApplier->flags() & WzGiDgLinetypeApplierImpl::kMarkerPerPiece) && m_pTraits)
        m_pTraits->setSelectionMarker(m_pDgApplier->baseMarker() + pieceIndexAt(param));
    double w = 0.0;
    bool widthDot = false;
    if (m_modifiers.isActive())
    {
        const WzGiDgLinetypeModifiers& m = m_modifiers.m_modifiers;
        if (m_modifiers.m_widthMode == WzGiDgModifierState::kConstant)
        {
            w = m.m_startWidth;
            // A constant width of practically 0 is left to the plain dot.
            widthDot = std::fabs(w) > kDgEntryTol;
        }
        else if (m_modifiers.m_widthMode == WzGiDgModifierState::kTapered &&
                 !(std::fabs(m.m_startWidth) <= kDgEntryTol && std::fabs(m.m_endWidth) <= kDgEntryTol) &&
                 std::fabs(m_modifiers.m_curveLength) > kDgEntryTol)
        {
            // The taper needs at least one end with a width, and a curve length that can be
            // divided by.
            WzGeInterval iv(1e-12);
            m_pCurve->getInterval(iv);
            // The applier's length table holds for one curve only. It is used when that curve is
            // the current one; otherwise the length from the curve's start to param is measured
            // directly.
            const double l = m_pDgApplier->curveLengthsOf() == m_pCurve
                                 ? m_pDgApplier->curveLengths().lengthAt(param)
                                 : m_pCurve->lengthBetween(iv.lowerBound(), param);
            // Linear along the curve: widths 1 to 3 over a length of 10 give (3 - 1) * 5 / 10 + 1
            // = 2 at l = 5.
            w = (m.m_endWidth - m.m_startWidth) * l / m_modifiers.m_curveLength + m.m_startWidth;
            widthDot = true;
        }
        // Absolute widths are final; others are in linetype units and take the linetype's
        // effective scale.
        if (widthDot && !(m.m_flags & WzGiDgLinetypeModifiers::kAbsoluteWidths)) w *= m_effectiveScale;
    }
    // An infinite or NaN width would spoil both end points, so it falls back to the plain dot too.
    if (!widthDot || !std::isfinite(w))
    {
        addDot(param);
        return;
    }
    // The trait changes are meant for this one line only; restore() ends them once it is sent.
    WzGiTraitsSaver scope(m_pContext, m_pTraits);
    if (m_pTraits) scope.apply(0, m_pTraits->fillType(), nullptr);
    WzGePoint3d p;
    const WzGeVector3d d = WzGiDgStrokeGeometry::derivativeAt(*m_pCurve, param, p);
    WzGeVector3d half;
    // The vector follows the curve's direction with length w / 2. For w = 4 and d = (0, 2, 0) the
    // factor is 4 / 2 / 2 = 1, so the line reaches 2 to each side of p. The test keeps a vanishing
    // derivative out of the division.
    if (d.length() >= kDgEntryTol) half = d * (w / 2.0 / d.length());
    const WzGePoint3d pts[2] = {p - half, p + half};
    destinationGeometry().polylineProc(2, pts, &m_normal, m_pExtrusion, -1);
    scope.restore();
}
