/*
 * Answers the queries of an intcurve by passing them to its Int_cur subtype and correcting for the
 * sense. A forward curve uses the subtype's approximation directly, while a reversed one works on
 * a reversed copy that nurbCurve() makes on first need and keeps until the next readFrom(). The
 * parameter ends, getNurbCurve() and makeGeCurve() all go through nurbCurve(), so they agree on
 * the direction. The subtype may be shared with other definitions, so the queries here never turn
 * or trim its curve in place.
 */
#include "modeler/acis/geometry/curves/IntcurveDef.h"

#include <algorithm>


#include "geometry/base/WzGeTolerance.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/geometry/curves/AcisCurveReversal.h"
#include "modeler/acis/geometry/curves/Int_cur.h"
#include "modeler/acis/geometry/curves/Intcurve.h"
#include "modeler/acis/records/AcisRecordFactory.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
IntcurveDef::~IntcurveDef()
{
    // A subtype of no file (made for a record of no file) has no other owner.
    if (m_pSubtype && !m_pSubtype->file()) delete m_pSubtype;
}

// Null covers two cases, no subtype at all and a subtype that is no Int_cur, so callers that must
// tell them apart test m_pSubtype as well.
Int_cur* IntcurveDef::intCur() const noexcept
{
    return dynamic_cast<Int_cur*>(m_pSubtype);
}

void IntcurveDef::setSubtype(SUBTYPE_OBJECT* pSubtype)
{
    // A held subtype is not replaced here; readFrom() is the way to exchange it.
    if (m_pSubtype) throw ABException(kAbUnresolved);
    m_pSubtype = pSubtype;
}

SUBTYPE_OBJECT* IntcurveDef::subtype() const
{
    if (!m_pSubtype) throw ABException(kAbUnresolved);
    return m_pSubtype;
}

AUXStreamIn& IntcurveDef::readFrom(AUXStreamIn& in)
{
    in.readLogical(m_reversed);
    if (before(in.version(), kAcisV103)) throw ABException(kAbUnresolved);
    if (!file()) throw ABException(kAbUnresolved);
    // The subtype belongs to the file: one read before is only let go.
    m_pSubtype = nullptr;
    // The copy was made from the former subtype. If it stayed, nurbCurve() would go on returning
    // the old curve after a second read.
    m_pReversedNurbs.reset();
    m_pSubtype = readSubtype(*file(), in);
    // Streams older than version 106 carry no range, and m_range then keeps the value it had.
    if (since(in.version(), kAcisV106)) in.readInterval(m_range);
    return in;
}

AUXStreamOut& IntcurveDef::writeTo(AUXStreamOut& out)
{
    out.writeLogical(m_reversed);
    if (before(out.version(), kAcisV103)) throw ABException(kAbUnresolved);
    writeSubtype(m_pSubtype, out);
    if (since(out.version(), kAcisV106)) out.writeInterval(m_range);
    return out;
}

// The pointer stays owned by this object or by its subtype: it points to the cached copy when
// reversed, and into the subtype's approximation when not. Null means that there is no subtype or
// no approximation. A forward curve whose subtype is no Int_cur throws, whereas a reversed one
// gives null.
const WzGeNurbCurve3d* IntcurveDef::nurbCurve()
{
    if (m_reversed.value())
    {
        if (!m_pReversedNurbs)
        {
            Int_cur* pInt = intCur();
            BS3_Curve* pApprox = pInt ? pInt->approximationCurve() : nullptr;
            if (!pApprox) return nullptr;
            // Reversing works in place, so it is done on a copy; turning the approximation itself
            // would turn the curve of the other definitions that share the subtype.
            auto pCopy = std::make_unique<WzGeNurbCurve3d>(pApprox->curve());
            reverseNurbCurve3d(*pCopy);
            m_pReversedNurbs = std::move(pCopy);
        }
        return m_pReversedNurbs.get();
    }
    if (!m_pSubtype) return nullptr;
    Int_cur* pInt = intCur();
    if (!pInt) throw ABException(kAbUnresolved);
    BS3_Curve* pApprox = pInt->approximationCurve();
    return pApprox ? &pApprox->curve() : nullptr;
}

// Tests the kind of the subtype before asking for the curve, so both senses end in the same
// exception. The const_cast is needed because nurbCurve() may fill the cache.
const WzGeNurbCurve3d* IntcurveDef::queryCurve() const
{
    Int_cur* pInt = intCur();
    if (!pInt) throw ABException(kAbUnresolved);
    const WzGeNurbCurve3d* pCurve = const_cast<IntcurveDef*>(this)->nurbCurve();
    if (!pCurve) throw ABException(kAbUnresolved);
    return pCurve;
}

WzGePoint3d IntcurveDef::evalPoint(double) const
{
    throw ABException(kAbNoGeometry);
}

double IntcurveDef::startParam() const
{
    // The ends come from the knots of the sense-corrected curve and not from m_range, so a stored
    // range does not narrow them.
    return queryCurve()->knots().startParam();
}

double IntcurveDef::endParam() const
{
    return queryCurve()->knots().endParam();
}

// Closure does not depend on the direction, so the unreversed approximation serves for both
// senses.
bool IntcurveDef::isClosed() const
{
    Int_cur* pInt = intCur();
    BS3_Curve* pApprox = pInt ? pInt->approximationCurve() : nullptr;
    if (!pApprox) throw ABException(kAbUnresolved);
    WzGeNurbCurve3d copy(pApprox->curve());
    const WzGeKnotVector& k = copy.knots();
    if (k.isEmpty()) return false;
    // The interval is set to the whole knot span, so the test compares the ends of the full curve.
    // It changes the curve, which is why a copy is used.
    copy.setInterval(WzGeInterval(k.startParam(), k.endParam(), 1e-12));
    return copy.isClosed(WzGeTolerance(1e-6, 1e-6));
}

double IntcurveDef::period() const
{
    Int_cur* pInt = intCur();
    if (!pInt) throw ABException(kAbUnresolved);
    return pInt->period();
}

// A forward curve leaves the search to the subtype. A reversed one has to search its own reversed
// copy, as the subtype's parameters run the other way.
double IntcurveDef::paramOf(const WzGePoint3d& point) const
{
    if (!m_reversed.value())
    {
        Int_cur* pInt = intCur();
        if (!pInt) throw ABException(kAbUnresolved);
        return pInt->paramOf(point);
    }
    const WzGeNurbCurve3d* pCurve = const_cast<IntcurveDef*>(this)->nurbCurve();
    if (!pCurve) throw ABException(kAbUnresolved);
    // The point tolerance grows with the curve's size.
    WzGeTolerance tol = WzGeSettings::defaultTolerance;
    const int n = pCurve->numControlPoints();
    if (n > 0)
    {
        // The size is the diagonal of the box around the control points. With corners (0,0,0) and
        // (3,4,0) the diagonal is 5, so the point tolerance becomes 500 times the default one.
        WzGePoint3d lo = pCurve->controlPointAt(0), hi = lo;
        for (int i = 1; i < n; ++i)
        {
            const WzGePoint3d p = pCurve->controlPointAt(i);
            lo = WzGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = WzGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        tol = WzGeTolerance(WzGeSettings::defaultTolerance.vectorValue,
                            100.0 * WzGeSettings::defaultTolerance.pointValue * lo.distanceTo(hi));
    }
    return pCurve->paramOf(point, tol);
}

// The range is in the parameters of the sense-corrected curve; an unbounded range gives the whole
// curve. When the result is false, out has not been touched.
bool IntcurveDef::getNurbCurve(WzGeNurbCurve3d& out, const WzGeInterval& range) const
{
    const WzGeNurbCurve3d* pCurve = const_cast<IntcurveDef*>(this)->nurbCurve();
    if (!pCurve) return false;
    out = *pCurve;
    if (range.isBounded()) out.setInterval(range);
    return true;
}

// The caller owns the result, which is null when neither an approximation nor an exact curve
// exists. nurbCurve() has to come first, because asking for the approximation is what can make the
// subtype compute its exact curve.
WzGeCurve3d* IntcurveDef::makeGeCurve(const WzGeInterval& range) const
{
    WzGeCurve3d* pResult = nullptr;
    if (const WzGeNurbCurve3d* pCurve = const_cast<IntcurveDef*>(this)->nurbCurve())
        pResult = new WzGeNurbCurve3d(*pCurve);
    else if (Int_cur* pInt = intCur(); pInt && pInt->exactCurve())
    {
        pResult = static_cast<WzGeCurve3d*>(pInt->exactCurve()->copy());
        // The exact curve is stored in the subtype's own direction, so the sense is applied here;
        // the curve from nurbCurve() already has it.
        if (m_reversed.value()) reverseCurve(pResult);
    }
    if (pResult && range.isBounded()) pResult->setInterval(range);
    return pResult;
}

// The results point into the subtype and stay owned by it. On true the parameter curves are never
// null, but either surface may be.
bool IntcurveDef::curvesAndSurfaces(const BS2_Curve*& pcurve1, SurfaceDef*& surface1, const BS2_Curve*& pcurve2,
                                    SurfaceDef*& surface2) const
{
    Int_cur* pInt = intCur();
    if (!pInt) return false;
    pcurve1 = &pInt->pcurve1();
    surface1 = pInt->surface1();
    pcurve2 = &pInt->pcurve2();
    surface2 = pInt->surface2();
    return true;
}

// A side counts as present when its surface exists. The 2D curve is copied as the subtype stores
// it, without applying the sense.
bool IntcurveDef::getPcurve(WzGeNurbCurve2d& out, bool firstSide) const
{
    Int_cur* pInt = intCur();
    if (!pInt) return false;
    if (firstSide)
    {
        if (!pInt->surface1()) return false;
        out = pInt->pcurve1().curve();
    }
    else
    {
        if (!pInt->surface2()) return false;
        out = pInt->pcurve2().curve();
    }
    return true;
}

AUXStreamIn& Intcurve::readFrom(AUXStreamIn& in)
{
    Curve::readFrom(in);
    return m_def.readFrom(in);
}

AUXStreamOut& Intcurve::writeTo(AUXStreamOut& out)
{
    Curve::writeTo(out);
    return m_def.writeTo(out);
}
} // namespace ACIS
