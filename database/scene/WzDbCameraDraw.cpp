// The camera's glyph: a wire model of a camera of constant on-screen size at
// the camera position looking at the target, and its view frustum with the
// target rectangle and the clipping planes while highlighted.

#include <cmath>

#include "database/curves/WzDbCurveFiling.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbCamera.h"
#include "database/scene/WzDbCameraImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/values/WzCmEntityColor.h"

namespace
{
// One segment of the glyph: (a, b, k) stands for P + c (a R + b U + k D).
struct CameraGlyphSegment
{
    // Each triple is in glyph units along R, U and D in that order, so {2.7, 1.3, -1.4} lies to
    // the right, above and behind the camera position. Nothing here is in drawing units until
    // subViewportDraw multiplies by c.
    double from[3], to[3];
};
// The lens barrel, the body, the viewfinder and the button.
const CameraGlyphSegment kCameraGlyph[] = {
    {{0, 1, 0}, {0, 1, 1}},           {{-1, 0, 0}, {-1, 0, 1}},         {{0, -1, 0}, {0, -1, 1}},
    {{1, 0, 0}, {1, 0, 1}},           {{-1.5, 1.3, 0}, {2.7, 1.3, 0}},  {{2.7, 1.3, 0}, {2.7, -1.3, 0}},
    {{2.7, -1.3, 0}, {-1.5, -1.3, 0}}, {{-1.5, -1.3, 0}, {-1.5, 1.3, 0}}, {{-1.5, 1.3, -1.4}, {2.7, 1.3, -1.4}},
    {{2.7, 1.3, -1.4}, {2.7, -1.3, -1.4}}, {{2.7, -1.3, -1.4}, {-1.5, -1.3, -1.4}},
    {{-1.5, -1.3, -1.4}, {-1.5, 1.3, -1.4}}, {{-1.5, 1.3, -1.4}, {-1.5, 1.3, 0}},
    {{2.7, 1.3, -1.4}, {2.7, 1.3, 0}}, {{2.7, -1.3, -1.4}, {2.7, -1.3, 0}}, {{-1.5, -1.3, -1.4}, {-1.5, -1.3, 0}},
    {{-0.7, 1.8, 0}, {0.7, 1.8, 0}},  {{0.7, 1.8, 0}, {0.7, 1.8, -1.4}}, {{0.7, 1.8, -1.4}, {-0.7, 1.8, -1.4}},
    {{-0.7, 1.8, -1.4}, {-0.7, 1.8, 0}}, {{-0.7, 1.8, 0}, {-0.7, 1.3, 0}}, {{0.7, 1.8, 0}, {0.7, 1.3, 0}},
    {{0.7, 1.8, -1.4}, {0.7, 1.3, -1.4}}, {{-0.7, 1.8, -1.4}, {-0.7, 1.3, -1.4}},
    {{-0.7, 1.3, -1.4}, {-0.7, 1.3, 0}}, {{0.7, 1.3, -1.4}, {0.7, 1.3, 0}}, {{1.7, 1.4, -0.4}, {2.2, 1.4, -0.4}},
    {{2.2, 1.4, -0.4}, {2.2, 1.3, -0.4}}, {{2.2, 1.3, -0.4}, {1.7, 1.3, -0.4}}, {{1.7, 1.3, -0.4}, {1.7, 1.4, -0.4}},
    {{1.7, 1.4, -1}, {2.2, 1.4, -1}}, {{2.2, 1.4, -1}, {2.2, 1.3, -1}}, {{2.2, 1.3, -1}, {1.7, 1.3, -1}},
    {{1.7, 1.3, -1}, {1.7, 1.4, -1}}, {{1.7, 1.4, -1}, {1.7, 1.4, -0.4}}, {{2.2, 1.4, -1}, {2.2, 1.4, -0.4}},
    {{2.2, 1.3, -1}, {2.2, 1.3, -0.4}}, {{1.7, 1.3, -1}, {1.7, 1.3, -0.4}},
};
// An edit that drops or doubles a segment stops the build here; the count has to change together
// with the table.
static_assert(sizeof kCameraGlyph / sizeof kCameraGlyph[0] == 38);

// Packs the colour as one 32-bit value: the colour method in the top byte, then red, green and
// blue. For example (51, 102, 255) gives 0x3366FF in the low 24 bits.
WzCmEntityColor cameraRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) | (std::uint32_t(r) << 16) |
                           (std::uint32_t(g) << 8) | b);
}

// The camera's frame: looking direction D, up U (twisted about D), right R.
struct CameraFrame
{
    // P is the camera position and T the target, both in world coordinates. D, U and R are unit
    // vectors at right angles to each other, which the frustum arithmetic relies on.
    WzGePoint3d P, T;
    WzGeVector3d D, U, R;
};

// Draws single segments given in world coordinates. The endpoints are taken by value because line
// transforms them in place into model coordinates before they reach the viewport geometry.
class CameraGlyphPen
{
public:
    CameraGlyphPen(WzGiViewportGeometry& geometry, const WzGeMatrix3d& worldToModel)
        : m_geometry(geometry), m_toModel(worldToModel)
    {
    }
    void line(WzGePoint3d a, WzGePoint3d b)
    {
        a.transformBy(m_toModel);
        b.transformBy(m_toModel);
        const WzGePoint3d points[2] = {a, b};
        m_geometry.polyline(2, points, nullptr, -1);
    }

private:
    WzGiViewportGeometry& m_geometry;
    WzGeMatrix3d m_toModel;
};
} // namespace

// The product is divided in whole numbers, so the fraction is dropped before 3 is added: 50 gives
// 750 / 100 = 7 and then 10 pixels, and 0 still gives 3 pixels.
double cameraGlyphPixels(std::uint32_t glyphSize)
{
    return double(std::uint32_t(glyphSize * 15u / 100u)) + 3.0;
}

std::uint32_t WzDbCamera::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    requireReadOpen();
    const std::uint32_t flags = WzDbEntity::subSetAttributes(pTraits);
    // The traits handed in need not be entity traits, so the settings are made only when the cast
    // succeeds; the returned flags are the same either way.
    if (auto* pSub = dynamic_cast<WzGiSubEntityTraits*>(pTraits))
    {
        pSub->setThickness(0.0);
        pSub->setShadowFlags(3);
    }
    return flags | 0x800u | 0x1000u;
}

// Nothing but the extents pass gets geometry here, since the glyph's size depends on a viewport.
// For regen types 2, 3 and 4 the false result leaves the drawing to subViewportDraw.
bool WzDbCamera::subWorldDraw(WzGiWorldDraw* pWd)
{
    const WzDbCameraImpl* p = static_cast<WzDbCameraImpl*>(WzDbObject::requireReadOpen(this));
    const WzGiRegenType regen = pWd->regenType();
    if (regen == 2 || regen == 3 || regen == 4) return false;
    if (regen == kWzGiForExtents)
    {
        // A segment of no length puts the camera position into the extents. The glyph itself stays
        // out, because its world size changes with the zoom.
        pWd->subEntityTraits().setLineWeight(0);
        const WzGePoint3d points[2] = {p->m_position, p->m_position};
        pWd->geometry().polyline(2, points, nullptr, -1);
    }
    return true;
}

// Works in three steps: leave early when the camera is not to be seen, draw the glyph scaled to a
// constant pixel size, then add the frustum for a highlighted camera. All points are built in
// world coordinates from the frame P, D, U, R.
void WzDbCamera::subViewportDraw(WzGiViewportDraw* pVd)
{
    const WzDbCameraImpl* p = static_cast<WzDbCameraImpl*>(WzDbObject::requireReadOpen(this));
    WzGiContext* pContext = pVd->context();
    WzDbDatabase* pDb = pContext ? pContext->database() : nullptr;
    if (!p->m_cameraPlottable && pContext && pContext->isPlotGeneration()) return;
    // Without a context or a database there is no CAMERADISPLAY to ask, and the glyph is drawn.
    if (pDb && !pDb->getCAMERADISPLAY()) return;
    const WzGiViewport& viewport = pVd->viewport();
    // The view that looks through this camera shows no glyph of it.
    if (viewport.cameraPosition().distanceTo(p->m_position) <= 1e-10) return;
    WzGePoint2d density;
    // The density at the camera position turns pixels into drawing units. With 20 pixels per unit
    // both ways and a 10 pixel glyph, c becomes 1 / 20 * 10 = 0.5 units. A density of zero would
    // divide by zero, hence the test that follows.
    viewport.pixelsPerUnit(p->m_position, density, true);
    if (!std::isfinite(density.x) || !std::isfinite(density.y) || std::fabs(density.x) <= 1e-10 ||
        std::fabs(density.y) <= 1e-10)
        return;
    // No glyph size setting reaches the drawing yet: the default 50.
    const double c = 1.0 / ((density.x + density.y) * 0.5) * cameraGlyphPixels(50);
    CameraFrame f;
    f.P = p->m_position;
    f.T = p->m_targetLocation;
    const WzGeVector3d look = f.T - f.P;
    const double Q = look.length();
    // A camera standing on its own target has no looking direction; dividing by Q would spoil the
    // whole frame.
    if (!std::isfinite(Q) || Q <= 1e-10 || !std::isfinite(c)) return;
    f.D = look / Q;
    // U starts as the Y axis of the plane whose normal is D and is then turned about D by the
    // twist. As D and U are perpendicular unit vectors, their cross product R needs no
    // normalizing.
    f.U = WzGeVector3d(0.0, 1.0, 0.0);
    f.U.transformBy(WzGeMatrix3d::planeToWorld(f.D));
    if (std::isfinite(p->m_twistAngle)) f.U.rotateBy(p->m_twistAngle, f.D);
    f.R = f.D.crossProduct(f.U);

    WzGiSubEntityTraits& traits = pVd->subEntityTraits();
    WzGiViewportGeometry& geometry = pVd->geometry();
    traits.setTrueColor(cameraRgb(51, 102, 255));
    traits.setFillType(2);
    // Two circles of radius c close the lens barrel, at depth 0 and at depth c; the first four
    // glyph segments join them.
    geometry.circle(f.P, c, f.D);
    geometry.circle(f.P + f.D * c, c, f.D);
    CameraGlyphPen pen(geometry, geometry.getWorldToModelTransform());
    auto at = [&](const double (&v)[3]) { return f.P + (f.R * v[0] + f.U * v[1] + f.D * v[2]) * c; };
    for (const CameraGlyphSegment& s : kCameraGlyph) pen.line(at(s.from), at(s.to));

    // A camera that is not in a database shows its frustum even when it is not highlighted.
    if ((p->m_cameraFlags & WzDbCameraImpl::kHighlighted) == 0 && isPersistent()) return;
    // All depths are measured from P along D, so the target lies at Q. The side edges of the
    // frustum run from nearDepth to farDepth.
    double nearDepth = 0.0, farDepth = Q, frontDepth = 0.0, backDepth = 0.0;
    if (p->m_frontClipOn)
    {
        // Clip distances count from the target back towards the camera. With Q = 100, a front
        // distance of 30 gives depth 70; 120 gives -20, behind the camera, and the plane is
        // dropped; -20 gives 120, beyond the target, and the edges run from 100 to 120.
        const double front = Q - p->m_frontClipDistance;
        frontDepth = front;
        if (front < -1e-10)
            frontDepth = 0.0;
        else if (front > Q + 1e-10)
        {
            nearDepth = Q;
            farDepth = front;
        }
        else
            nearDepth = front;
    }
    if (p->m_backClipOn)
    {
        // A back plane nearer than nearDepth falls onto it and farDepth stays. When the front
        // plane lies beyond the target, the edges start at that plane: front 120 and back 150 give
        // edges from 120 to 150.
        const double back = Q - p->m_backClipDistance;
        backDepth = back;
        if (back < nearDepth - 1e-10)
            backDepth = nearDepth;
        else
        {
            if (farDepth > Q + 1e-10) nearDepth = farDepth;
            farDepth = back;
        }
    }
    traits.setTrueColor(cameraRgb(255, 102, 102));
    pen.line(f.P, f.P + f.D * std::max(Q, farDepth));
    // Half the width and half the height of the frustum at depth 1; at depth d they are d times as
    // large.
    const double tH = std::tan(p->m_horizontalFieldOfView * 0.5), tV = std::tan(p->m_verticalFieldOfView * 0.5);
    const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    auto spread = [&](int k) { return f.R * (corners[k][0] * tH) + f.U * (corners[k][1] * tV); };
    // With the axis, base is the camera position and depth also moves the rectangle along D.
    // Without it, base already lies in the rectangle's plane and depth only sets the size, as for
    // the target rectangle at T with depth Q.
    auto rectangle = [&](const WzGePoint3d& base, double depth, bool withAxis) {
        for (int k = 0; k < 4; ++k)
        {
            const WzGeVector3d a = withAxis ? f.D + spread(k) : spread(k);
            const WzGeVector3d b = withAxis ? f.D + spread((k + 1) % 4) : spread((k + 1) % 4);
            pen.line(base + a * depth, base + b * depth);
        }
    };
    rectangle(f.T, Q, false);
    if (std::fabs(nearDepth - farDepth) > 1e-10)
        for (int k = 0; k < 4; ++k) pen.line(f.P + (f.D + spread(k)) * nearDepth, f.P + (f.D + spread(k)) * farDepth);
    const bool frontShown = p->m_frontClipOn && std::fabs(frontDepth) > 1e-10;
    if (frontShown)
    {
        traits.setTrueColor(cameraRgb(51, 102, 255));
        rectangle(f.P, frontDepth, true);
    }
    // A back plane at the same depth as the front plane is not drawn a second time.
    if (p->m_backClipOn && std::fabs(backDepth) > 1e-10 &&
        (!p->m_frontClipOn || std::fabs(frontDepth - backDepth) > 1e-10))
    {
        traits.setTrueColor(cameraRgb(51, 102, 255));
        rectangle(f.P, backDepth, true);
    }
}
