// The stroke output of the symbol-based linetyper: a stroke without width as
// a polyline along the curve, a wide one as the outline of its width
// profile, cut square to the curve where it runs past a clip.

#include <cmath>

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/curves/WzGeCachingCurve3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "gi/WzGiTraitsGuards.h"
#include "gi/linetype/symbol/WzGiDgLinetyperImpl.h"
#include "gi/linetype/symbol/WzGiDgStrokeGeometry.h"

namespace
{
constexpr double kDgStrokeOutTol = 1e-10;

// The part of a closed outline on the kept side of a plane (kept: the
// signed distance along the normal not above 0).
void dgCutOutline(WzArray<WzGePoint3d>& outline, const WzGePoint3d& origin, const WzGeVector3d& normal)
{
    const std::uint32_t n = outline.length();
    if (n < 2 || normal.isZeroLength()) return;
    const WzGeVector3d u = normal.normal();
    WzArray<WzGePoint3d> kept;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const WzGePoint3d& a = outline[i];
        const WzGePoint3d& b = outline[(i + 1) % n];
        const double da = (a - origin).dotProduct(u), db = (b - origin).dotProduct(u);
        if (da <= kDgStrokeOutTol) kept.append(a);
        if ((da < -kDgStrokeOutTol && db > kDgStrokeOutTol) || (da > kDgStrokeOutTol && db < -kDgStrokeOutTol))
            kept.append(a + (b - a) * (da / (da - db)));
    }
    outline = kept;
}

// The end of a line (or its start, for a plane facing back) moved onto a
// plane it crosses (kept: the signed distance along the normal not above 0);
// false when the whole line lies beyond the plane.
bool dgCutLine(WzArray<WzGePoint3d>& line, const WzGePoint3d& origin, const WzGeVector3d& normal)
{
    if (line.length() != 2 || normal.isZeroLength()) return true;
    const WzGeVector3d u = normal.normal();
    const WzGePoint3d a = line[0], b = line[1];
    const double da = (a - origin).dotProduct(u), db = (b - origin).dotProduct(u);
    if (da > 0.0 && db > 0.0) return false;
    if (!((da <= 0.0) != (db <= 0.0))) return true;
    const WzGePoint3d x = a + (b - a) * (da / (da - db));
    if (db > 0.0)
        line[1] = x;
    else
        line[0] = x;
    return true;
}
}  // namespace

bool WzGiDgLinetyperImpl::strokeWidths(const WzGiDgLinetypeStroke& s, double from, double to, double& w0,
                                       double& w1, bool& bAbsolute) const
{
    const std::int32_t mode = m_modifiers.isActive() ? m_modifiers.m_widthMode : WzGiDgModifierState::kNoWidth;
    const WzGiDgLinetypeModifiers& m = m_modifiers.m_modifiers;
    bAbsolute = false;
    if (mode == WzGiDgModifierState::kConstant)
    {
        w0 = w1 = m.m_startWidth;
        bAbsolute = (m.m_flags & WzGiDgLinetypeModifiers::kAbsoluteWidths) != 0;
        return std::fabs(w0) > kDgStrokeOutTol;
    }
    if (mode == WzGiDgModifierState::kTapered)
    {
        const double L = m_modifiers.m_curveLength;
        if (!((std::fabs(m.m_startWidth) > kDgStrokeOutTol || std::fabs(m.m_endWidth) > kDgStrokeOutTol) &&
              std::fabs(L) > kDgStrokeOutTol))
            return false;
        WzGeInterval iv(1e-12);
        m_pCurve->getInterval(iv);
        const bool table = m_pDgApplier->curveLengthsOf() == m_pCurve;
        const auto lengthTo = [&](double t) {
            return table ? m_pDgApplier->curveLengths().lengthAt(t) : m_pCurve->lengthBetween(iv.lowerBound(), t);
        };
        w0 = m.m_startWidth + (m.m_endWidth - m.m_startWidth) * lengthTo(from) / L;
        w1 = m.m_startWidth + (m.m_endWidth - m.m_startWidth) * lengthTo(to) / L;
        bAbsolute = (m.m_flags & WzGiDgLinetypeModifiers::kAbsoluteWidths) != 0;
        return std::isfinite(w0) && std::isfinite(w1);
    }
    if (s.m_widthMode == WzGiDgLinetypeStroke::kNoWidth) return false;
    const bool has = std::fabs(s.m_startWidth) > kDgStrokeOutTol ||
                     (std::fabs(s.m_endWidth) > kDgStrokeOutTol && (s.m_flags & WzGiDgLinetypeStroke::kMayWiden));
    if (!has || !std::isfinite(s.m_startWidth) || !std::isfinite(s.m_endWidth)) return false;
    w0 = s.m_startWidth;
    w1 = s.m_endWidth;
    return true;
}

void WzGiDgLinetyperImpl::addStroke(double from, double to, const WzGiDgLinetypeStroke& stroke,
                                    const double* pEndClip, const double* pStartClip)
{
    const WzGeCurve3d* pCurve = m_pCurve;
    if (!pCurve) return;
    // A caching curve draws as the curve it wraps (same parameters).
    if (pCurve->type() == kExternalCurve3d)
        if (const WzGeCurve3d* pWrapped = static_cast<const WzGeCachingCurve3d*>(pCurve)->curve()) pCurve = pWrapped;
    const bool table = m_pDgApplier->curveLengthsOf() == m_pCurve;
    const auto lengthOn = [&](double a, double b) {
        return table ? m_pDgApplier->curveLengths().lengthAt(b) - m_pDgApplier->curveLengths().lengthAt(a)
                     : pCurve->lengthBetween(a, b);
    };

    // The clips that coincide with the stroke's ends go.
    bool hasEnd = pEndClip != nullptr, hasStart = pStartClip != nullptr;
    const double e = hasEnd ? *pEndClip : 0.0, b = hasStart ? *pStartClip : 0.0;
    bool applyEnd = false, startDropped = false;
    if (hasEnd)
    {
        const double s = hasStart ? b : from;
        const double len = lengthOn(s, e);
        if (!(len >= kDgStrokeOutTol)) return;
        applyEnd = len / (e - s) * (to - e) < kDgStrokeOutTol;
    }
    if (hasStart)
    {
        if (b > to) return;
        if (from > b)
        {
            from = b;
            hasStart = false;
            startDropped = true;
        }
        else
        {
            const double e2 = hasEnd ? e : to;
            const double len = lengthOn(b, e2);
            if (!(len >= kDgStrokeOutTol)) return;
            if (len / (e2 - b) * (b - from) < kDgStrokeOutTol)
            {
                from = b;
                hasStart = false;
                startDropped = true;
            }
        }
    }
    if (applyEnd)
    {
        to = e;
        hasEnd = false;
        if (from > to) return;
    }
    else if (startDropped && from > to)
        return;
    if (!std::isfinite(from) || !std::isfinite(to)) return;

    // What is drawn lies on the curve: a stroke that overshoots its end
    // without a clip (by rounding) stops there.
    WzGeInterval interval(1e-12);
    pCurve->getInterval(interval);
    double a0 = hasStart ? b : from, a1 = hasEnd ? e : to;
    if (interval.isBounded())
    {
        a0 = std::fmax(a0, interval.lowerBound());
        a1 = std::fmin(a1, interval.upperBound());
        if (!(a0 < a1)) return;
        if (!hasStart) from = a0;
        if (!hasEnd) to = a1;
    }
    const bool markerPerPiece = (m_pDgApplier->flags() & WzGiDgLinetypeApplierImpl::kMarkerPerPiece) != 0;
    const std::int64_t firstPiece = markerPerPiece ? pieceIndexAt(a0) : 0;
    if (markerPerPiece && m_pTraits) m_pTraits->setSelectionMarker(m_pDgApplier->baseMarker() + firstPiece);
    // A stroke over several segments of a polyline goes out piece by piece,
    // each with the marker of its segment.
    const std::int64_t lastPiece = markerPerPiece && !stroke.isStraight() ? pieceIndexAt(a1) : firstPiece;
    const bool byPieces = lastPiece != firstPiece && pCurve->type() == kPolyline3d;
    WzGiDgStrokeGeometry::PiecesOutput piecesOut;
    piecesOut.pDestination = &destinationGeometry();
    piecesOut.pTraits = m_pTraits;
    piecesOut.baseMarker = m_pDgApplier->baseMarker();
    piecesOut.pNormal = &m_normal;
    piecesOut.pExtrusion = m_pExtrusion;
    const auto emitLine = [&](std::uint32_t count, const WzGePoint3d* pPoints) {
        if (!byPieces)
        {
            destinationGeometry().polylineProc(count, pPoints, &m_normal, m_pExtrusion, -1);
            return;
        }
        WzArray<WzGePoint3d> line;
        for (std::uint32_t i = 0; i < count; ++i) line.append(pPoints[i]);
        WzGiDgStrokeGeometry::emitPieces(piecesOut, line, *static_cast<const WzGePolyline3d*>(pCurve), firstPiece,
                                         lastPiece, false);
    };

    WzGiTraitsSaver scope(m_pContext, m_pTraits);
    // Lines and polylines sample at their vertices whatever the deviation.
    double dev = m_pDgApplier->deviation();
    if (!(dev > 0.0))
        dev = pCurve->type() == kLineSeg3d || pCurve->type() == kPolyline3d
                  ? 1e-6
                  : deviation(kWzGiMaxDevForCurve, pCurve->evalPoint(a0));
    const bool straight = stroke.isStraight();
    WzArray<WzGePoint3d>& pts = m_strokePoints;
    WzArray<double>& params = m_strokeParams;
    pts.setLogicalLength(0);
    params.setLogicalLength(0);
    const auto sample = [&](double t0, double t1) {
        if (straight)
        {
            pts.append(pCurve->evalPoint(t0));
            pts.append(pCurve->evalPoint(t1));
            params.append(t0);
            params.append(t1);
        }
        else
            pCurve->getSamplePoints(t0, t1, dev, pts, &params);
    };

    const bool polyline = pCurve->type() == kPolyline3d;
    WzGePoint3d endPoint, startPoint;
    WzGeVector3d endTangent, startTangent;
    // The centre line goes on straight past the clips to the stroke's
    // nominal ends, so that a straight stroke keeps its direction and a
    // wide one the width profile of the whole stroke; what lies past a clip
    // is cut off afterwards.
    const auto extendPastClips = [&]() {
        if (!polyline) WzGiDgStrokeGeometry::reparameterizeByChord(pts, params);
        const double Q = params.last() - params.first();
        if (hasEnd)
        {
            endTangent = WzGiDgStrokeGeometry::derivativeAt(*pCurve, e, endPoint);
            const double s = hasStart ? b : from;
            const double l = Q / (e - s) * (to - e);
            const double tl = endTangent.length();
            if (straight && pts.length() > 1)
            {
                pts.removeLast();
                params.removeLast();
            }
            pts.append(tl < kDgStrokeOutTol ? endPoint : endPoint + endTangent * (l / tl));
            params.append((params.isEmpty() ? 0.0 : params.last()) + l);
        }
        if (hasStart)
        {
            startTangent = WzGiDgStrokeGeometry::derivativeAt(*pCurve, b, startPoint);
            const double l = Q / (to - b) * (b - from);
            const double tl = startTangent.length();
            if (straight && pts.length() > 1)
            {
                pts.removeFirst();
                params.removeFirst();
            }
            pts.insertAt(0, tl < kDgStrokeOutTol ? startPoint : startPoint - startTangent * (l / tl));
            params.insertAt(0, params.first() - l);
        }
    };

    double w0 = 0.0, w1 = 0.0;
    bool absolute = false;
    const bool wide = strokeWidths(stroke, from, to, w0, w1, absolute);
    const double widthScale = absolute ? 1.0 : m_effectiveScale;
    // Widths that overflow at this scale count as none.
    if (!wide || !std::isfinite(w0 / 2.0 * widthScale) || !std::isfinite(w1 / 2.0 * widthScale))
    {
        sample(a0, a1);
        if (pts.length() < 2) return;
        if (straight && (hasEnd || hasStart) && params.length() == pts.length())
        {
            // One straight line laid on past its clips, then cut square to
            // the curve at each.
            extendPastClips();
            if (pts.length() != 2) return;
            // A curve turning back within the stroke can leave the laid-on
            // line wholly past a clip: the chord between the clips is drawn.
            if ((hasEnd && !dgCutLine(pts, endPoint, endTangent)) ||
                (hasStart && !dgCutLine(pts, startPoint, -startTangent)))
            {
                pts.setLogicalLength(0);
                pts.append(pCurve->evalPoint(a0));
                pts.append(pCurve->evalPoint(a1));
            }
        }
        if (m_pTraits && !m_pExtrusion) scope.setFillType(2);
        emitLine(pts.length(), pts.asArrayPtr());
        scope.restore();
        return;
    }

    sample(a0, a1);
    if (pts.length() < 2 || params.length() != pts.length()) return;
    if (hasEnd || hasStart) extendPastClips();
    WzGiDgStrokeGeometry::OutlineInput in;
    in.pStroke = &stroke;
    in.startHalfWidth = w0 / 2.0 * widthScale;
    in.endHalfWidth = w1 / 2.0 * widthScale;
    in.bModifierWidths = m_modifiers.isActive() && m_modifiers.m_widthMode != WzGiDgModifierState::kNoWidth;
    in.normal = m_normal.isZeroLength() ? WzGeVector3d(0, 0, 1) : m_normal;
    in.deviation = dev;
    in.bCurveIsPolyline = polyline;
    WzGiDgStrokeGeometry::wideStrokeOutline(pts, params, in);
    const bool twoSides = stroke.m_capMode == WzGiDgLinetypeStroke::kTwoSides;
    if (twoSides)
    {
        if (m_pTraits && !m_pExtrusion) scope.setFillType(2);
        // The right side, then the left side back: two polylines.
        const std::uint32_t half = pts.length() / 2;
        if (hasEnd || hasStart)
        {
            WzArray<WzGePoint3d> right, left;
            for (std::uint32_t i = 0; i < half; ++i) right.append(pts[i]);
            for (std::uint32_t i = half; i < 2 * half; ++i) left.append(pts[i]);
            if (hasEnd)
            {
                dgCutOutline(right, endPoint, endTangent);
                dgCutOutline(left, endPoint, endTangent);
            }
            if (hasStart)
            {
                dgCutOutline(right, startPoint, -startTangent);
                dgCutOutline(left, startPoint, -startTangent);
            }
            for (const WzArray<WzGePoint3d>* pSide : {&right, &left})
                if (pSide->length() > 1) emitLine(pSide->length(), pSide->asArrayPtr());
        }
        else if (half > 1)
        {
            emitLine(half, pts.asArrayPtr());
            emitLine(half, pts.asArrayPtr() + half);
        }
        scope.restore();
        return;
    }
    if (hasEnd) dgCutOutline(pts, endPoint, endTangent);
    if (hasStart) dgCutOutline(pts, startPoint, -startTangent);
    if (pts.length() < 3) return;
    if (m_pTraits)
    {
        WzGeVector3d plane;
        const bool hasPlane = m_pTraits->fillPlane(plane);
        scope.apply(0, 1, hasPlane ? &plane : nullptr);
    }
    if (byPieces)
        WzGiDgStrokeGeometry::emitPieces(piecesOut, pts, *static_cast<const WzGePolyline3d*>(pCurve), firstPiece,
                                         lastPiece, true);
    else
        destinationGeometry().polygonProc(pts.length(), pts.asArrayPtr(), &m_normal, m_pExtrusion);
    scope.restore();
}
