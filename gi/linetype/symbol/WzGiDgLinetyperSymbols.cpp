// Symbol placement of the symbol-based linetyper: where a stroke's symbol
// sits, its axes and scale, and its replay through the symbol transform.

#include <cmath>

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/curves/WzGeCompositeCurve3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "gi/linetype/symbol/WzGiDgLinetyperImpl.h"
#include "gi/linetype/symbol/WzGiDgStrokeGeometry.h"

namespace
{
// One threshold serves lengths, parameter differences, scales, rotations and dot products alike:
// anything no larger than this counts as zero in the symbol placement.
constexpr double kDgSymbolTol = 1e-10;

WzGeVector3d dgSymbolTangent(const WzGeCurve3d& curve, double t, WzGePoint3d& point)
{
    return WzGiDgStrokeGeometry::derivativeAt(curve, t, point);
}

// Divides by the length only when it exceeds the tolerance; a shorter vector yields a
// default-constructed one, so a stroke without direction does not blow up here and is caught by
// the zero test on Y when the axes are built.
WzGeVector3d dgSymbolUnit(const WzGeVector3d& v)
{
    const double l = v.length();
    return l > kDgSymbolTol ? v / l : WzGeVector3d();
}
}  // namespace

// Works out the stroke's nominal ends S and E, takes the origin O from the anchor, builds the axes
// X and Y around the normal, and joins them with the scale into W, through which the symbol is
// replayed. from and to are the nominal parameters of the whole stroke; the clip pointers may be
// null and mark where the visible part begins and ends. The many early returns leave the stroke
// without a symbol, and only the marker set on the traits may already have changed by then.
void WzGiDgLinetyperImpl::addSymbol(double from, double to, const WzGiDgLinetypeStroke& stroke, bool bStretched,
                                    const double* pEndClip, const double* pStartClip)
{
    auto it = m_pCurrent->m_symbols.find(stroke.m_symbolId.stub());
    if (it == m_pCurrent->m_symbols.end())
    {
        // An unknown id is entered with a null drawable and nothing is drawn in this call; while
        // the entry stays null, later calls stop at the null test below.
        m_pCurrent->m_symbols[stroke.m_symbolId.stub()] = WzSmartPtr<WzGiDgSymDrawable>();
        return;
    }
    const WzSmartPtr<WzGiDgSymDrawable> pSymbol = it->second;
    if (!pSymbol || !m_pCurve || !m_pContext) return;
    const double P = stroke.m_symbolScale;
    const double s = m_effectiveScale;
    // A scale that draws nothing, or numbers that place nothing.
    if (!(std::isfinite(P) && P > kDgSymbolTol) || !(std::isfinite(s) && s > 0.0) || !std::isfinite(stroke.m_symbolOffsetX) ||
        !std::isfinite(stroke.m_symbolOffsetY) || !std::isfinite(stroke.m_symbolRotation))
        return;
    const WzGeCurve3d& curve = *m_pCurve;
    // Parameters past the ends (a stroke running past the curve) are
    // evaluated at the end: not every curve extends beyond its interval.
    WzGeInterval interval(1e-12);
    curve.getInterval(interval);
    const auto inside = [&](double t) {
        return interval.isBounded() ? std::fmin(std::fmax(t, interval.lowerBound()), interval.upperBound()) : t;
    };
    // A clip counts as cutting only when the stroke really runs past it. One that merely touches
    // the end leaves its flag false, though its point and tangent are still computed for the
    // centre anchor's tests.
    const bool cutStart = pStartClip && from < *pStartClip;
    const bool cutEnd = pEndClip && to > *pEndClip;
    if ((m_pDgApplier->flags() & WzGiDgLinetypeApplierImpl::kMarkerPerPiece) && m_pTraits)
    {
        // The marker comes from the middle of the visible part, not of the nominal stroke: from 2
        // to 6 with an end clip at 4 looks up the piece at parameter 3.
        const double a0 = cutStart ? *pStartClip : from, a1 = cutEnd ? *pEndClip : to;
        m_pTraits->setSelectionMarker(m_pDgApplier->baseMarker() + pieceIndexAt(a0 + (a1 - a0) / 2.0));
    }

    // The stroke's ends, a cut one laid straight on past its clip.
    WzGePoint3d S, E, Cs, Ce;
    WzGeVector3d Ts, Te;
    if (pStartClip) Ts = dgSymbolTangent(curve, inside(*pStartClip), Cs);
    if (pEndClip) Te = dgSymbolTangent(curve, inside(*pEndClip), Ce);
    if (std::fabs(from - to) <= kDgSymbolTol)
    {
        // A stroke of no length has no chord to take a direction from, so E is set one curve
        // derivative past S; D then follows the tangent, and the length a below is that of the
        // derivative.
        const WzGeVector3d t = dgSymbolTangent(curve, inside(from), S);
        E = S + t;
    }
    else
    {
        S = curve.evalPoint(inside(cutStart ? *pStartClip : from));
        E = curve.evalPoint(inside(cutEnd ? *pEndClip : to));
        if (cutEnd)
        {
            // The part past the clip gets the chord length per parameter unit of the part before
            // it. With S at parameter 0, the clip at 2, a chord of 4 and to at 3, the length laid
            // on is 4 / 2 * 1 = 2.
            const double s0 = pStartClip ? *pStartClip : from;
            const double span = *pEndClip - s0;
            if (std::fabs(span) > kDgSymbolTol)
                E = Ce + WzGiDgStrokeGeometry::scaledTo(Te, Ce.distanceTo(S) / span * (to - *pEndClip));
        }
        if (cutStart)
        {
            // This has to follow the end's extension: the rate is measured from the start clip to
            // the extended E, over the parameters up to the nominal end.
            const double span = to - *pStartClip;
            if (std::fabs(span) > kDgSymbolTol)
                S = Cs - WzGiDgStrokeGeometry::scaledTo(Ts, E.distanceTo(Cs) / span * (*pStartClip - from));
        }
    }
    WzGeVector3d D = dgSymbolUnit(E - S);
    const double a = E.distanceTo(S);
    const WzGeVector3d n = m_normal.isZeroLength() ? WzGeVector3d(0, 0, 1) : m_normal.normal();

    // The origin by the anchor.
    WzGePoint3d O;
    const std::uint32_t sf = stroke.m_symbolFlags;
    switch (stroke.m_anchor)
    {
    case WzGiDgLinetypeStroke::kAtStart: O = S; break;
    case WzGiDgLinetypeStroke::kAtEnd: O = E; break;
    case WzGiDgLinetypeStroke::kAtCentre:
        // A straight stroke takes the middle of its chord. A curved one takes the curve point at
        // the middle parameter and turns D to the tangent there; it gets no symbol if that
        // parameter, or the point measured along D, lies past a clip, even where part of the
        // symbol would reach into the visible range.
        if (stroke.isStraight() || std::fabs(from - to) <= kDgSymbolTol)
            O = S + (E - S) / 2.0;
        else
        {
            const double m = from + (to - from) / 2.0;
            if ((pStartClip && m < *pStartClip) || (pEndClip && m > *pEndClip)) return;
            D = dgSymbolUnit(dgSymbolTangent(curve, inside(m), O));
            if (pStartClip && (O - Cs).dotProduct(D) < -kDgSymbolTol) return;
            if (pEndClip && (O - Ce).dotProduct(D) > kDgSymbolTol) return;
        }
        break;
    default:
        if (sf & WzGiDgLinetypeStroke::kAtCurveStart)
            O = S;
        else if (sf & WzGiDgLinetypeStroke::kAtCurveEnd)
            O = S - D * (s / P);
        else if (sf & WzGiDgLinetypeStroke::kAtVertices)
        {
            O = S;
            WzGeVector3d across;
            if (curve.type() == kPolyline3d)
            {
                // If no direction is found, D stays the chord direction. A D changed here also
                // steers the clip tests and the cutting quadrilateral further down.
                if (WzGiDgStrokeGeometry::polylineVertexDir(static_cast<const WzGePolyline3d&>(curve), across, from, n))
                    D = across;
            }
            else if (curve.type() == kCompositeCrv3d)
            {
                const auto& c = static_cast<const WzGeCompositeCurve3d&>(curve);
                WzArray<WzSharedPtr<WzGeCurve3d>> list;
                c.getCurveList(list);
                int index = 0;
                // Only the index is wanted; the local parameter is dropped. For index 2 the
                // direction is formed from the end tangent of segment 1 and the start tangent of
                // segment 2.
                c.globalToLocalParam(from, index);
                // At a joint the parameter belongs to the next segment.
                const std::uint32_t here = index > 0 ? std::uint32_t(index - 1) : 0u;
                if (here < list.length())
                {
                    WzGeInterval iv(1e-12);
                    list[here]->getInterval(iv);
                    WzGePoint3d p;
                    const WzGeVector3d out = dgSymbolTangent(*list[here], iv.upperBound(), p);
                    WzGeVector3d in;
                    if (here + 1 < list.length())
                    {
                        WzGeInterval next(1e-12);
                        list[here + 1]->getInterval(next);
                        in = dgSymbolTangent(*list[here + 1], next.lowerBound(), p);
                    }
                    if (WzGiDgStrokeGeometry::bisectorDir(across, out, in, n)) D = across;
                }
            }
        }
        break;
    }

    // Axes.
    WzGeVector3d X = (sf & WzGiDgLinetypeStroke::kAbsoluteRotation) ? n.perpVector().normal() : D;
    // The first world axis on which X has a noticeable component decides: (-0.6, 0.8, 0) is turned
    // to (0.6, -0.8, 0), while (0, -1, 0) skips the x axis and becomes (0, 1, 0). Because Y is
    // derived afterwards, this is a half turn and not a mirroring. D keeps its direction for the
    // clip tests.
    if ((sf & WzGiDgLinetypeStroke::kReadable) && !(sf & WzGiDgLinetypeStroke::kAbsoluteRotation))
    {
        const WzGeVector3d axes[3] = {WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), WzGeVector3d(0, 0, 1)};
        for (const WzGeVector3d& axis : axes)
        {
            const double dot = X.dotProduct(axis);
            if (std::fabs(dot) <= kDgSymbolTol) continue;
            if (dot < -kDgSymbolTol) X = -X;
            break;
        }
    }
    WzGeVector3d Y = n.crossProduct(X);
    // X vanishes or runs along the normal when the stroke has no direction or stands upright on
    // the drawing plane; any direction perpendicular to the normal then serves, so the frame stays
    // invertible.
    if (Y.isZeroLength())
    {
        X = n.perpVector().normal();
        Y = n.crossProduct(X);
    }
    if (std::fabs(stroke.m_symbolRotation) > kDgSymbolTol)
    {
        // Reduced to between minus pi and pi, which keeps the angle the same: 7 becomes about
        // 0.717.
        const double rotation = std::remainder(stroke.m_symbolRotation, 2.0 * 3.14159265358979323846);
        X.rotateBy(rotation, n);
        Y.rotateBy(rotation, n);
    }

    // Symbol units to the drawing.
    double U = P;
    // U divides only the x scale, P the y scale, so a stretch acts along the symbol's X axis
    // alone.
    if (!(sf & WzGiDgLinetypeStroke::kNoStretch))
    {
        if (bStretched)
        {
            const double nominal = stroke.m_length * s;
            // With P 2, s 1, a nominal length of 4 and a drawn length of 6, U is 2 * 4 / 6 =
            // 1.333: x is scaled by 0.75 and y by 0.5, which is 1.5 times as long at the same
            // height.
            if (nominal > kDgSymbolTol && a > kDgSymbolTol) U = P * nominal / a;
        }
        else if (stroke.isScalable() && m_modifiers.isActive())
        {
            const std::uint32_t raw = m_modifiers.m_modifiers.m_flags;
            // Zero stands for no scale given, so U stays P unless the matching flag is set and its
            // value is positive; a V of 2 halves U and doubles the x scale.
            double V = 0.0;
            if (stroke.takesDashScale())
            {
                if (raw & WzGiDgLinetypeModifiers::kDashScale) V = m_modifiers.m_modifiers.m_dashScale;
            }
            else if (raw & WzGiDgLinetypeModifiers::kGapScale)
                V = m_modifiers.m_modifiers.m_gapScale;
            if (V > kDgSymbolTol) U = P / V;
        }
    }
    WzGeMatrix3d frame;
    frame.setCoordSystem(WzGePoint3d::kOrigin, X, Y, n);
    WzGeMatrix3d scaling;
    scaling.setToScaling(WzGeScale3d(s / U, s / P, 1.0));
    // Read from right to left: the symbol is scaled, shifted by its offset, turned into the axes
    // and moved to O. The offset is multiplied by s only, so neither P nor a stretch affects it,
    // and it follows the rotated axes.
    const WzGeMatrix3d W = WzGeMatrix3d::translation(O - WzGePoint3d::kOrigin) * frame *
                           WzGeMatrix3d::translation(WzGeVector3d(s * stroke.m_symbolOffsetX,
                                                                  s * stroke.m_symbolOffsetY, 0.0)) *
                           scaling;
    // A placement beyond the doubles (a huge offset, a scale ratio that
    // overflows or vanishes) has nothing to draw and no inverse to cut by.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            if (!std::isfinite(W(unsigned(row), unsigned(column)))) return;
    // The negated comparison also turns away a determinant that is not a number.
    if (!(std::fabs(W.det()) >= 1e-300)) return;

    // A symbol wholly beyond a clip is not drawn; one across it is cut
    // there, unless it is never to be cut.
    WzGeExtents3d box;
    // A symbol that reports no bounds skips the clip tests and is played whole.
    const bool hasBox = pSymbol->bounds(box) == 0;
    bool cut = false;
    if ((cutStart || cutEnd) && hasBox)
    {
        WzGeExtents3d placed = box;
        placed.transformBy(W);
        const WzGePoint3d c = placed.minPoint() + (placed.maxPoint() - placed.minPoint()) / 2.0;
        const double h = (placed.maxPoint().x - placed.minPoint().x) / 2.0;
        bool startCut = cutStart, endCut = cutEnd;
        if (cutStart)
        {
            const double along = (c - Cs).dotProduct(D);
            if (along + h < 0.0) return;
            if (along - h > 0.0) startCut = false;
        }
        if (cutEnd)
        {
            const double along = (Ce - c).dotProduct(D);
            if (along + h < 0.0) return;
            if (along - h > 0.0) endCut = false;
        }
        cut = (startCut || endCut) && !(sf & WzGiDgLinetypeStroke::kNeverCut);
        if (cut)
        {
            // A quadrilateral around the stroke, cut at the clips, in the
            // symbol's own units.
            const double r = box.minPoint().distanceTo(box.maxPoint()) * W.scale();
            const WzGeVector3d Q = n.crossProduct(D);
            // An end that needs no cut is pushed outwards by r, so that only the sides lying on a
            // clip cut into the symbol.
            const WzGePoint3d Ae = endCut ? Ce : E + D * r;
            const WzGePoint3d As = startCut ? Cs : S - D * r;
            const WzGeMatrix3d toSymbol = W.inverse();
            // The corners run round the quadrilateral in order; swapping two of them would make
            // the boundary cross itself.
            WzGePoint3d corners[4] = {Ae + Q * r, As + Q * r, As - Q * r, Ae - Q * r};
            WzGePoint2d boundary[4];
            for (int i = 0; i < 4; ++i)
            {
                // The boundary goes back through the inverse of W because the clipping works in
                // symbol units, ahead of the placement.
                corners[i].transformBy(toSymbol);
                boundary[i] = WzGePoint2d(corners[i].x, corners[i].y);
            }
            m_pSymbolClipper->setBoundary(4, boundary, false, 0.0, false, 0.0);
        }
    }
    // The transform object is a member reused from symbol to symbol, so both the matrix and the
    // destination must be set before the replay.
    m_pSymbolXform->setTransform(W);
    m_pSymbolXform->output().setDestination(destinationGeometry());
    // The clipped entry is taken only when a boundary has just been set for this symbol.
    WzGiConveyorEntryPoint& entry = cut ? m_clippedSymbolEntry : m_symbolEntry;
    wzGiDgPlaySymbol(*pSymbol, &entry.destination(), *m_pContext, (sf & WzGiDgLinetypeStroke::kOwnColors) != 0,
                     (sf & WzGiDgLinetypeStroke::kOwnLineweights) != 0);
}
