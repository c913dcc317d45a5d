// Moving, rotating, scaling and mirroring single-line text: the points,
// normal and thickness follow the matrix; rotation, height, width factor and
// oblique angle come back from the transformed character frame. A mirror
// either mirrors the text (MIRRTEXT) or turns or shifts it into the mirrored
// place so that it stays readable. Annotative texts transform the data of
// every annotation scale the same way.

#include <cmath>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/registry/WzDbDatabase.h"
#include "database/text/WzDbText.h"
#include "database/text/WzDbTextImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kXformPi = 3.14159265358979323846;
// One tolerance for lengths, angles and vector components alike.
constexpr double kXformTol = 1e-10;

// The angle from the x axis to (x, y), in [0, 2 pi).
double xformAngleOf(double x, double y)
{
    // atan2 answers in (-pi, pi]; a negative angle gets a full turn, so (0, -1) gives 3 pi / 2
    // instead of -pi / 2.
    double a = std::atan2(y, x);
    if (a < 0.0) a += 2.0 * kXformPi;
    return a;
}

WzGeVector3d unitAt(double angle)
{
    return WzGeVector3d(std::cos(angle), std::sin(angle), 0.0);
}

WzGePoint2d moved(const WzGePoint2d& p, const WzGeVector3d& v, double sign)
{
    return WzGePoint2d(p.x + sign * v.x, p.y + sign * v.y);
}

// A text turned by a half turn reads the right way again: it did not before
// the turn.
bool needsTurn(const WzGeVector3d& X0, const WzGeVector3d& X, bool preferVerticalFlip)
{
    // X0 is the baseline before the transform, X after it. A mirror in the y axis takes (1, 0) to
    // (-1, 0) and asks for a turn; one in the x axis leaves (1, 0) and does not.
    // preferVerticalFlip drops the cases where just one of the two is vertical.
    const double e = kXformTol;
    const bool xZero = std::fabs(X.x) <= e, x0Zero = std::fabs(X0.x) <= e;
    if (X0.x > e && (X.x < -e || (xZero && X.y < -e && !preferVerticalFlip))) return true;
    if (X0.x < -e && (X.x > e || (xZero && X.y > e && !preferVerticalFlip))) return true;
    if (x0Zero && X0.y > e && X.x < -e && !preferVerticalFlip) return true;
    if (x0Zero && X0.y < -e && X.x > e && !preferVerticalFlip) return true;
    return xZero && x0Zero && std::fabs(X0.y + X.y) <= e;
}
} // namespace

// The steps depend on their order: the normal gives the plane matrices, these move the points and
// the character frame, the frame gives the rotation, the mirror branches correct it, and height,
// oblique angle and width factor are read from the frame last.
WzResult WzDbTextImpl::transformBy(WzDbText* pText, const WzGeMatrix3d& xform, bool mirrorText, bool flipUpsideDown,
                                   bool preferVerticalFlip)
{
    // Normal and thickness.
    const WzGeVector3d N0 = m_normal;
    // N0 keeps the old normal because m_normal is overwritten before the old plane is needed. The
    // length of the transformed normal is the scale along it: at scale 2 the thickness doubles
    // while m_normal stays a unit vector.
    WzGeVector3d n = N0;
    n.transformBy(xform);
    const double a = n.length();
    m_thickness *= a;
    if (std::fabs(a) > kXformTol) m_normal = n / a;

    // Old OCS to new OCS.
    const WzGeMatrix3d T = WzGeMatrix3d::worldToPlane(m_normal) * xform * WzGeMatrix3d::planeToWorld(N0);
    const double det = T.det();
    const WzGePoint3d position = WzGePoint3d(m_position.x, m_position.y, m_elevation).transformBy(T);
    const WzGePoint3d alignment = WzGePoint3d(m_alignmentPoint.x, m_alignmentPoint.y, m_elevation).transformBy(T);
    m_position = WzGePoint2d(position.x, position.y);
    m_alignmentPoint = WzGePoint2d(alignment.x, alignment.y);
    // Both points share the one elevation the record holds; it is taken from the alignment point.
    m_elevation = alignment.z;

    // The character frame: X along the baseline (one character box wide),
    // Y up the slanted height.
    if (!(std::fabs(m_rotation) <= 1e16)) m_rotation = 0.0;
    WzGeVector3d X = unitAt(m_rotation);
    WzGeVector3d Y = WzGeVector3d(-std::sin(m_rotation), std::cos(m_rotation), 0.0) * m_height;
    // Height 2.5 and width factor 0.8 give an X of length 2. A width factor of 0 counts as 1 here
    // and is stored as 1 at the end. Without a height X stays a unit vector, so the rotation can
    // still be read from it.
    if (m_height > 0.0) X *= std::fabs(m_widthFactor) <= kXformTol ? m_height : m_height * m_widthFactor;
    if (std::fabs(m_oblique) > kXformTol)
    {
        Y.rotateBy(-m_oblique, WzGeVector3d::kZAxis);
        const double c = std::cos(m_oblique);
        // Lengthens the slanted Y so that its part across the baseline is still the height: height
        // 2 at 60 degrees gives length 4, and 4 * cos(60) is 2.
        if (std::fabs(c) > kXformTol) Y /= c;
    }
    const WzGeVector3d X0 = X;
    X.transformBy(T);
    Y.transformBy(T);

    m_rotation = xformAngleOf(X.x, X.y);
    // In these two modes coinciding points give no baseline direction, so the rotation falls back
    // to 0.
    if ((m_horizontalMode == 3 || m_horizontalMode == 5) && std::hypot(m_position.x - m_alignmentPoint.x, m_position.y - m_alignmentPoint.y) <= kXformTol)
        m_rotation = 0.0;

    const bool mirrored = det < 0.0;
    if (mirrored && mirrorText)
    {
        // Toggled, not set, so that a second mirror undoes the first.
        if (flipUpsideDown)
            m_generationFlags ^= kUpsideDown;
        else
        {
            m_generationFlags ^= kBackward;
            // The flag already reverses the reading direction, so the rotation comes from the
            // opposite of X: a horizontal text mirrored in the y axis keeps rotation 0.
            m_rotation = xformAngleOf(-X.x, -X.y);
        }
    }
    else if (mirrored)
    {
        // Keep the mirrored text readable.
        WzGePoint3d lo, hi;
        double H = 0.0, W = 0.0, D = 0.0;
        // Must run before the height is updated below: m_height is still the old one here, and the
        // matrix's scale is handed over beside it.
        measureText(pText, xform.scale(), lo, hi, H, W, D);
        if (needsTurn(X0, X, preferVerticalFlip))
        {
            m_rotation += kXformPi;
            if (m_rotation >= 2.0 * kXformPi) m_rotation -= 2.0 * kXformPi;
            const WzGeVector3d S = unitAt(m_rotation) * W;
            // The turned text starts at the other end of its width. A text of width 4 at (10, 0)
            // mirrored in the y axis arrives at (-10, 0); moved back by 4 it starts at (-14, 0)
            // and covers -14 to -10, the mirrored place.
            m_position = moved(m_position, S, -1.0);
            if (m_horizontalMode == 0)
                m_alignmentPoint = moved(m_alignmentPoint, S, -1.0);
            else if (m_horizontalMode == 2 || m_horizontalMode == 3 || m_horizontalMode == 5)
                m_alignmentPoint = moved(m_alignmentPoint, S, 1.0);
        }
        else
        {
            const WzGeVector3d U = unitAt(m_rotation + kXformPi / 2.0);
            const int vm = m_horizontalMode == 4 ? 2 : m_verticalMode;
            // True when the glyphs reach down exactly as far as the descent.
            const bool descentIsBox = std::fabs(std::fabs(lo.y) - D) <= kXformTol;
            WzGeVector3d S(0.0, 0.0, 0.0);
            // On the baseline, a box from -1 to 3 mirrored in that line covers -3 to 1; moving the
            // baseline by -(lo.y + hi.y) = -2 puts the readable text there.
            if (vm == 0)
                S = U * (lo.y + hi.y);
            else if (vm == 1)
            {
                S = U * -(hi.y - lo.y);
                // Without descenders the gap under the glyphs counts on both sides of the mirror:
                // a box from 0 to 3 with descent 1 moves the alignment point down by 3 + 2 = 5.
                if (!descentIsBox) S -= U * (2.0 * D);
            }
            else if (vm == 2)
            {
                if (m_horizontalMode != 4 && descentIsBox) S = U * D;
            }
            else if (vm == 3)
                S = U * (hi.y - lo.y);
            if (m_generationFlags & kUpsideDown) S = -S;
            m_position = moved(m_position, S, -1.0);
            // The position moves against S. The alignment point moves with S, except on the
            // baseline, where both go the same way unless mode 2 has changed its direction.
            const bool plus = vm != 0 || (m_horizontalMode == 2 && !X.isCodirectionalTo(X0));
            m_alignmentPoint = moved(m_alignmentPoint, S, plus ? 1.0 : -1.0);
        }
    }

    // Also guards the division by m_height below; without a height the oblique angle and width
    // factor stay as they were.
    if (m_height > 0.0)
    {
        const double xLength = X.length();
        WzGeVector3d Yp = Y;
        if (xLength > 0.0)
        {
            const WzGeVector3d u = X / xLength;
            // Takes out the part of Y along the baseline; what is left is the true height, however
            // far the characters lean.
            Yp = Y - u * Y.dotProduct(u);
        }
        m_height = Yp.length();
        if (Y.isPerpendicularTo(X))
            m_oblique = 0.0;
        else if (mirrored)
            m_oblique = Y.angleTo(Yp);
        else
            m_oblique = Y.angleTo(Yp, WzGeVector3d::kZAxis);
        // A uniform scale cancels out: 2.5 high with factor 0.8 at scale 3 gives 6 / 7.5 = 0.8.
        m_widthFactor = xLength / m_height;
    }
    return eOk;
}

// Uses the record as a workbench: each entry's values are applied to it, transformed by
// transformBy and copied back into the entry. The caller transforms the record itself afterwards.
void WzDbTextImpl::transformContextData(WzDbText* pText, const WzGeMatrix3d& xform, bool mirrorText,
                                        bool flipUpsideDown)
{
    const WzDbContextDataSet* pSet = contextDataSet();
    WzDbContextDataList* pList = pSet ? pSet->findCollection(WzString(kWzAnnotationScalesCollection)) : nullptr;
    if (!pList || pList->isEmpty()) return;
    const double h0 = m_height;
    const std::uint8_t flags = m_generationFlags;
    WzDbObjectContextDataPtr pDefault = pList->defaultData();
    if (!pDefault) pDefault = pList->entry(0).m_pData;
    // The record's own values, kept at the scale of the first entry.
    WzDbObjectContextDataPtr pOwn;
    for (std::size_t i = 0; i < pList->size(); ++i)
    {
        const WzDbObjectContextDataPtr pEntry = pList->entry(i).m_pData;
        if (!pEntry) continue;
        if (!pOwn)
        {
            pOwn = checkedCast<WzDbObjectContextData>(pEntry->cloneObject().get());
            // Must happen before the first entry is applied, while the record still holds its own
            // values.
            pOwn->copyContentsFrom(pText);
        }
        // transformBy has changed the height in the pass before: at scale 2 a height of 2.5 would
        // enter the second pass as 5.
        m_height = h0;
        applyContextData(pText, pEntry.get(), pOwn.get());
        transformBy(pText, xform, mirrorText, flipUpsideDown, false);
        pEntry->copyContentsFrom(pText);
        // A mirror toggles these bits in each pass; without the reset every second entry would
        // start from flipped flags.
        m_generationFlags = std::uint8_t((m_generationFlags & ~kMirrorBits) | (flags & kMirrorBits));
    }
    m_height = h0;
    if (pOwn) applyContextData(pText, pOwn.get(), pDefault.get());
}

WzResult WzDbText::subTransformBy(const WzGeMatrix3d& xform)
{
    // Tested before the object is touched, so a refused matrix changes nothing.
    if (!xform.isUniScaledOrtho()) return eCannotTransformByNonUniformScaling;
    requireWriteOpen(true, true);
    WzDbTextImpl* p = static_cast<WzDbTextImpl*>(WzDbObjectImpl::getImpl(this));
    const bool mirrorText = p->m_pDatabase && p->m_pDatabase->getMIRRTEXT();
    // Comes first because it starts from the untransformed record and puts its values back at the
    // end. Without a database a mirror keeps the text readable.
    p->transformContextData(this, xform, mirrorText, false);
    const WzResult result = p->transformBy(this, xform, mirrorText, false, false);
    if (result == eOk) transformXData(this, xform);
    return result;
}

WzResult WzDbText::subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const
{
    WzDbObject::requireReadOpen(this);
    const WzSmartPtr<WzDbText> pText = checkedCast<WzDbText>(cloneObject().get());
    WzDbTextImpl* p = static_cast<WzDbTextImpl*>(WzDbObjectImpl::getImpl(pText.get()));
    p->transformContextData(pText.get(), xform, true, true);
    // Works on the clone alone. With both flags true a mirror toggles the upside-down bit and
    // never enters the readable branch. The matrix is not tested for uniform scale: stretching a
    // horizontal text by 2 along x doubles its width factor.
    p->transformBy(pText.get(), xform, true, true, false);
    transformXData(pText.get(), xform);
    pCopy = WzSmartPtr<WzDbEntity>(pText.get());
    return eOk;
}
