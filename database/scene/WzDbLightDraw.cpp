// The light's glyph: a wire symbol of constant on-screen size at the light,
// a spot light's body along its direction turned to face the view, a point
// light's axes and ring, a web light's web (or, unloaded, a sphere of
// rings), and the extended
// light shape when its shadows come from one.

#include <cmath>

#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbLight.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiLightGlyphColors.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/values/WzCmEntityColor.h"

namespace
{
// Any length, angle or scale whose size is at or below this counts as zero in the glyph code,
// which keeps near-zero vectors from being used as directions or divisors.
constexpr double kLightGlyphTolerance = 1e-10;

// The colour method goes in the top byte and red, green and blue in the three below it: 53, 112,
// 117 fill the low 24 bits with 0x357075.
WzCmEntityColor lightGlyphRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) | (std::uint32_t(r) << 16) |
                           (std::uint32_t(g) << 8) | b);
}

void lightSegment(WzGiViewportGeometry& geometry, const WzGePoint3d& a, const WzGePoint3d& b)
{
    const WzGePoint3d points[2] = {a, b};
    geometry.polyline(2, points, nullptr, -1);
}

// A NaN compares false and so counts as zero, which leaves out the part it would have sized.
bool lightNonZero(double v) { return std::fabs(v) > kLightGlyphTolerance; }

// The colour of each glyph part: the view's when it supplies them, else the
// light's own.
struct LightGlyphPaint
{
    using Source = WzCmEntityColor (WzGiLightGlyphColors::*)() const;
    // The source is a pointer to one of the view's colour getters, called only when the view has
    // colours; otherwise the built-in colour passes through unchanged.
    WzCmEntityColor pick(Source source, WzCmEntityColor builtIn) const
    {
        return pColors ? (pColors->*source)() : builtIn;
    }
    // A reference, so a paint must not outlive the traits of the draw call it was made for.
    WzGiSubEntityTraits& traits;
    // Null when the viewport supplies no glyph colours.
    const WzGiLightGlyphColors* pColors;
};

// A part's colour for the part only: the colour before it comes back after.
class LightPartColor
{
public:
    // The current colour is kept in the initialiser list, before the body sets the new one. Parts
    // must end in reverse order of their start, which block scope ensures.
    LightPartColor(const LightGlyphPaint& paint, LightGlyphPaint::Source source, WzCmEntityColor builtIn)
        : m_traits(paint.traits), m_kept(paint.traits.trueColor())
    {
        m_traits.setTrueColor(paint.pick(source, builtIn));
    }
    ~LightPartColor() { m_traits.setTrueColor(m_kept); }
    // A copy would put the old colour back a second time, at whatever moment it died.
    LightPartColor(const LightPartColor&) = delete;
    LightPartColor& operator=(const LightPartColor&) = delete;

private:
    WzGiSubEntityTraits& m_traits;
    WzCmEntityColor m_kept;
};

// Two circles of radius r about the light: one level, one tilted 120 degrees
// about X.
void drawRangeCircles(WzGiViewportGeometry& geometry, const WzGePoint3d& centre, double r)
{
    // 120 degrees in radians. The second circle's normal comes out near (0, -0.866, -0.5), a unit
    // vector, so both circles have the true radius r.
    const double tilt = 2.0943951023931953;
    geometry.circle(centre, r, WzGeVector3d(0.0, 0.0, 1.0));
    geometry.circle(centre, r, WzGeVector3d(0.0, -std::sin(tilt), std::cos(tilt)));
}

// The ranges a highlighted light shows, each in its colour: its illuminance
// distance in photometric units, its attenuation limits in generic ones.
template <class F>
void forLightRanges(const WzDbLightImpl& l, bool genericUnits, const LightGlyphPaint& paint, F each)
{
    // Each range is drawn by the callback while its part colour is alive, so the colour object
    // needs a name: an unnamed temporary would restore the old colour before the callback ran.
    if (!genericUnits)
    {
        if (l.m_intensityUnitKind == 2 && lightNonZero(l.m_illuminanceDistance))
        {
            const LightPartColor part(paint, &WzGiLightGlyphColors::photometricRangeColor, lightGlyphRgb(53, 112, 117));
            each(l.m_illuminanceDistance);
        }
    }
    else if (l.m_attenuation.useLimits)
    {
        if (lightNonZero(l.m_attenuation.startLimit))
        {
            const LightPartColor part(paint, &WzGiLightGlyphColors::startLimitColor, lightGlyphRgb(179, 226, 242));
            each(l.m_attenuation.startLimit);
        }
        if (lightNonZero(l.m_attenuation.endLimit))
        {
            const LightPartColor part(paint, &WzGiLightGlyphColors::endLimitColor, lightGlyphRgb(52, 112, 171));
            each(l.m_attenuation.endLimit);
        }
    }
}

// The extended light shape, in the light's own coordinates.
void drawLightShape(WzGiViewportGeometry& geometry, const WzDbLightImpl& l)
{
    // The first two sizes are full extents, halved because they are laid off to both sides of the
    // light; the third is already a radius.
    const double h = l.m_shadow.shapeSizes[0] * 0.5, w = l.m_shadow.shapeSizes[1] * 0.5, r = l.m_shadow.shapeSizes[2];
    const auto zero = [](double v) { return !(std::fabs(v) > kLightGlyphTolerance); };
    const int kind = l.m_shadow.shapeKind;
    // A kind is skipped only when every size it uses is zero, and kinds outside 0 to 4 are skipped
    // too. Kind 1 with sizes 2 and 0 still passes, and ends as a line of length 2.
    const bool nothing = (kind == 0 && zero(h)) || (kind == 1 && zero(h) && zero(w)) ||
                         ((kind == 2 || kind == 4) && zero(r)) || (kind == 3 && zero(r) && zero(h)) || kind < 0 ||
                         kind > 4;
    if (nothing) return;
    WzGeVector3d e = l.m_targetLocation - l.m_position;
    const double length = e.length();
    // With the target on the light, or at no finite distance, there is no direction to normalise,
    // so the shape falls back to the z axis.
    e = length > kLightGlyphTolerance && std::isfinite(length) ? e / length : WzGeVector3d(0.0, 0.0, 1.0);
    // The shape is built on three perpendicular directions: e along the light, p and q across it.
    WzGeVector3d p = e.perpVector().normal();
    WzGeVector3d q = e.crossProduct(p);
    // For a light pointing straight down the two cross directions trade places, so the first size
    // runs along what was q.
    if (e.isCodirectionalTo(WzGeVector3d(0.0, 0.0, -1.0))) std::swap(p, q);
    const WzGePoint3d& c = l.m_position;
    switch (kind)
    {
    case 0:
        lightSegment(geometry, c + p * h, c - p * h);
        break;
    case 1:
        // The first corner is repeated to close the outline. Sizes 4 and 2 give h = 2 and w = 1,
        // with corners at (2, -1), (2, 1), (-2, 1) and (-2, -1) along p and q. If one size is
        // zero, the rectangle shrinks to a line.
        if (!zero(h) && !zero(w))
        {
            const WzGePoint3d points[5] = {c + p * h - q * w, c + p * h + q * w, c - p * h + q * w, c - p * h - q * w,
                                           c + p * h - q * w};
            geometry.polyline(5, points, nullptr, -1);
        }
        else if (!zero(h))
            lightSegment(geometry, c + p * h, c - p * h);
        else
            lightSegment(geometry, c + q * w, c - q * w);
        break;
    case 3:
        // A cylinder centred on the light: two end circles, joined by four lines a quarter turn
        // apart.
        if (!zero(h) && !zero(r))
        {
            geometry.circle(c - e * h, r, e);
            geometry.circle(c + e * h, r, e);
            for (const WzGeVector3d& k : {p * -r, q * -r, p * r, q * r}) lightSegment(geometry, c - e * h + k, c + e * h + k);
            break;
        }
        // With no radius the cylinder is only its axis.
        if (!zero(h))
        {
            lightSegment(geometry, c + e * h, c - e * h);
            break;
        }
        // Only a zero height gets here, the radius being nonzero since both zero returned early.
        // The flat cylinder is then the disc of kind 2.
        [[fallthrough]];
    case 2:
        geometry.circle(c, r, e);
        break;
    // Kind 4, a sphere shown by three circles on mutually perpendicular planes.
    default:
        geometry.circle(c, r, e);
        geometry.circle(c, r, p);
        geometry.circle(c, r, q);
        break;
    }
}

// The body is built in a local frame with the light at the origin and its direction along z, so
// the measures below are plain heights and radii. The frame stays pushed until the end, so no
// return may come between push and pop.
void drawSpotGlyph(WzGiViewportGeometry& geometry, const WzDbLightImpl& l, double u, std::uint32_t g,
                   const WzGeVector3d& view, bool genericUnits, const LightGlyphPaint& paint)
{
    const WzGeVector3d d = l.m_targetLocation - l.m_position;
    const double length = d.length();
    WzGeMatrix3d toPlane, toWorld;
    if (length >= kLightGlyphTolerance && std::isfinite(length))
    {
        toPlane = WzGeMatrix3d::worldToPlane(d);
        toWorld = WzGeMatrix3d::planeToWorld(d);
    }
    // The light's position is expressed in plane coordinates first, so that moving there and then
    // going back to world puts the local origin exactly on the light.
    WzGePoint3d origin = l.m_position;
    origin.transformBy(toPlane);
    const WzGeMatrix3d frame = toWorld * WzGeMatrix3d::translation(WzGeVector3d(origin.x, origin.y, origin.z));
    // The body turns about its axis to face the view.
    WzGeVector3d w = view;
    w.transformBy(toPlane);
    double turn = 0.0;
    // This angle turns the local y axis onto the view's projection, leaving the side lines, which
    // lie in the local xz plane, broadside to the viewer. For a projected view of (1, 0) it is -90
    // degrees, made 270 below. Looking along the axis there is no projection, and the turn stays
    // 0.
    if (std::hypot(w.x, w.y) > kLightGlyphTolerance) turn = std::atan2(-w.x, w.y);
    if (turn < 0.0) turn += 2.0 * 3.14159265358979323846;
    const WzGeMatrix3d turned = WzGeMatrix3d::rotation(turn, WzGeVector3d(0.0, 0.0, 1.0));
    // Only points off the axis need turning; circles about z look the same at any turn.
    const auto at = [&](double x, double y, double z) {
        WzGePoint3d p(x, y, z);
        p.transformBy(turned);
        return p;
    };
    // u is drawing units per pixel and g runs from 0 to 100, so the body is 40 to 300 pixels long.
    // At g = 50 it is 40 + 130 = 170 pixels, and with u = 0.25 that makes 42.5 units.
    const double s = u * double(40u + (g * 260u) / 100u), c = 0.12 * s;
    geometry.pushModelTransform(frame);
    const WzGeVector3d z(0.0, 0.0, 1.0);
    for (const double height : {0.0, 0.125 * s, 0.25 * s, 0.75 * s}) geometry.circle(WzGePoint3d(0.0, 0.0, height), c, z);
    geometry.circle(WzGePoint3d(0.0, 0.0, s), 2.0 * c, z);
    // Two sides run straight up to three quarters of the length, then flare from radius c to 2c,
    // meeting the wider end circle.
    lightSegment(geometry, at(c, 0, 0), at(c, 0, 0.75 * s));
    lightSegment(geometry, at(-c, 0, 0), at(-c, 0, 0.75 * s));
    lightSegment(geometry, at(c, 0, 0.75 * s), at(2 * c, 0, s));
    lightSegment(geometry, at(-c, 0, 0.75 * s), at(-2 * c, 0, s));
    if (l.m_highlighted && length >= kLightGlyphTolerance && std::isfinite(length))
    {
        // A cone from the light to the target's distance.
        const auto cone = [&](double angle) {
            // The angle is the full opening of the cone, hence the half: 90 degrees at distance 10
            // gives a radius of 10.
            const double r = length * std::tan(angle * 0.5);
            geometry.circle(WzGePoint3d(0.0, 0.0, length), r, z);
            lightSegment(geometry, WzGePoint3d::kOrigin, at(r, 0, length));
            lightSegment(geometry, WzGePoint3d::kOrigin, at(-r, 0, length));
        };
        if (lightNonZero(l.m_falloffAngle))
        {
            // A cap of the sphere of radius b within the falloff cone.
            forLightRanges(l, genericUnits, paint, [&](double b) {
                const double d = b * std::tan(l.m_falloffAngle * 0.5);
                const double h = b - b * std::cos(l.m_falloffAngle * 0.5);
                geometry.circle(WzGePoint3d(0.0, 0.0, b), d, z);
                geometry.circularArc(at(d, 0, b), WzGePoint3d(0.0, 0.0, b + h), at(-d, 0, b));
                geometry.circularArc(at(0, d, b), WzGePoint3d(0.0, 0.0, b + h), at(0, -d, b));
            });
            const LightPartColor part(paint, &WzGiLightGlyphColors::falloffColor, lightGlyphRgb(255, 87, 0));
            cone(l.m_falloffAngle);
        }
        // This colour also covers the axis line to the target, which is drawn even when the
        // hotspot angle is zero.
        const LightPartColor part(paint, &WzGiLightGlyphColors::hotspotColor, lightGlyphRgb(255, 255, 157));
        if (lightNonZero(l.m_hotspotAngle)) cone(l.m_hotspotAngle);
        lightSegment(geometry, WzGePoint3d::kOrigin, WzGePoint3d(0.0, 0.0, length));
    }
    geometry.popModelTransform();
}

// Serves point lights and web lights alike. The highlight parts come first because they use the
// light's own position; the glyph after them is drawn about a pushed origin.
void drawPointGlyph(WzGiViewportGeometry& geometry, const WzDbLightImpl& l, double u, std::uint32_t g,
                    const WzGeVector3d& view, bool genericUnits, const LightGlyphPaint& paint)
{
    // From 20 to 150 pixels: g = 50 gives 20 + 65 = 85.
    const double s = u * double(20u + (g * 130u) / 100u);
    if (l.m_highlighted)
    {
        if (l.m_hasTarget && l.m_position.distanceTo(l.m_targetLocation) > kLightGlyphTolerance)
        {
            const LightPartColor part(paint, &WzGiLightGlyphColors::glyphColor, lightGlyphRgb(250, 125, 0));
            lightSegment(geometry, l.m_position, l.m_targetLocation);
        }
        forLightRanges(l, genericUnits, paint, [&](double r) { drawRangeCircles(geometry, l.m_position, r); });
    }
    // A loaded web is drawn along the light's direction, anything else
    // along z.
    const bool loaded = l.m_lightType == 10 && l.m_webState == 1;
    // If the target coincides with the light, a loaded web keeps z as well, since a zero axis
    // gives no plane.
    WzGeVector3d d(0.0, 0.0, 1.0);
    if (loaded)
    {
        const WzGeVector3d axis = l.m_targetLocation - l.m_position;
        if (axis.length() > kLightGlyphTolerance && std::isfinite(axis.length())) d = axis;
    }
    WzGePoint3d origin = l.m_position;
    origin.transformBy(WzGeMatrix3d::worldToPlane(d));
    geometry.pushModelTransform(WzGeMatrix3d::planeToWorld(d) * WzGeMatrix3d::translation(WzGeVector3d(origin.x, origin.y, origin.z)));
    if (l.m_lightType == 2)
    {
        lightSegment(geometry, WzGePoint3d(-s, 0, 0), WzGePoint3d(s, 0, 0));
        lightSegment(geometry, WzGePoint3d(0, -s, 0), WzGePoint3d(0, s, 0));
        lightSegment(geometry, WzGePoint3d(0, 0, -s), WzGePoint3d(0, 0, s));
        // The ring takes the view direction as its normal, and its radius is two thirds of the
        // axes' half length: 60 for 90.
        geometry.circle(WzGePoint3d::kOrigin, s * 2.0 / 3.0, view);
    }
    else if (loaded)
    {
        const double* rotation = l.m_webRotation;
        const double rad = 3.14159265358979323846 / 180.0;
        // One flag decides both the push and the pop, keeping the transform stack balanced. The
        // angles are held in degrees and converted here.
        const bool turned = std::hypot(rotation[0], rotation[1], rotation[2]) > kLightGlyphTolerance;
        if (turned)
            geometry.pushModelTransform(WzGeMatrix3d::rotation(rotation[0] * rad, WzGeVector3d(1, 0, 0)) *
                                        WzGeMatrix3d::rotation(rotation[1] * rad, WzGeVector3d(0, 1, 0)) *
                                        WzGeMatrix3d::rotation(rotation[2] * rad, WzGeVector3d(0, 0, 1)));
        l.m_webData.draw(geometry, s);
        if (turned) geometry.popModelTransform();
    }
    else
    {
        const double r = s * 0.9333333333333333;
        // Half the square root of two, which makes the diagonal normals unit vectors. Their
        // circles pass through the poles, halfway between the two upright axis circles.
        const double h = 0.7071067811865476;
        for (const WzGeVector3d& n : {WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), WzGeVector3d(0, 0, 1),
                                      WzGeVector3d(h, h, 0), WzGeVector3d(h, -h, 0)})
            geometry.circle(WzGePoint3d::kOrigin, r, n);
        // At half the radius above and below the centre a sphere's section has radius r times the
        // sine of 60 degrees, about 0.866 r, so these two rings lie on the same sphere as the
        // others.
        const double small = r * std::sin(3.14159265358979323846 / 3.0);
        geometry.circle(WzGePoint3d(0, 0, 0.5 * r), small, WzGeVector3d(0, 0, 1));
        geometry.circle(WzGePoint3d(0, 0, -0.5 * r), small, WzGeVector3d(0, 0, 1));
    }
    geometry.popModelTransform();
}
} // namespace

bool WzDbLight::subWorldDraw(WzGiWorldDraw* pWd)
{
    const auto* p = static_cast<const WzDbLightImpl*>(requireReadOpen());
    const WzGiRegenType regen = pWd->regenType();
    // These regen kinds draw nothing here, the glyph's size depending on the viewport.
    if (regen == 2 || regen == 3 || regen == 4) return false;
    if (regen == kWzGiForExtents)
    {
        pWd->subEntityTraits().setLineWeight(0);
        // For extents the light counts as its position alone, a line of no length. The glyph would
        // make the extents change with the zoom.
        const WzGePoint3d points[2] = {p->m_position, p->m_position};
        pWd->geometry().polyline(2, points, nullptr, -1);
    }
    return true;
}

// Settles first whether the glyph shows at all, then its size per pixel, then colours, and last
// the glyph for the light's type. The context and the database may be null, so each use of them is
// guarded.
void WzDbLight::subViewportDraw(WzGiViewportDraw* pVd)
{
    const auto* p = static_cast<const WzDbLightImpl*>(requireReadOpen());
    WzGiContext* pContext = pVd->context();
    const bool plotting = pContext && pContext->isPlotGeneration();
    // Display 2 hides the glyph on screen but not in a plot, where the plot flag below decides.
    // Display 0 follows the drawing's setting, on screen and in plots, and shows the glyph when
    // there is no database to ask.
    if (p->m_glyphDisplay == 2 && !plotting) return;
    WzDbDatabase* pDb = pContext ? pContext->database() : nullptr;
    if (p->m_glyphDisplay == 0 && pDb && pDb->getLIGHTGLYPHDISPLAY() == 0) return;
    if (plotting && !p->m_plotGlyph) return;

    const WzGiViewport& viewport = pVd->viewport();
    const WzGeMatrix3d toWorld = viewport.eyeToWorldTransform() * viewport.modelToEyeTransform();
    WzGePoint3d at = p->m_position;
    at.transformBy(toWorld);
    WzGePoint2d density;
    viewport.pixelsPerUnit(at, density, true);
    // Without a usable pixel density no size can be found, so the glyph is left out before any
    // transform is pushed.
    if (!std::isfinite(density.x) || !std::isfinite(density.y) || std::fabs(density.x) <= kLightGlyphTolerance ||
        std::fabs(density.y) <= kLightGlyphTolerance)
        return;
    // The mean of both densities, inverted: 4 pixels per unit gives 0.25 units per pixel.
    const double u = 1.0 / ((density.x + density.y) * 0.5);
    // Two densities of opposite sign could still cancel and make this infinite.
    if (!std::isfinite(u)) return;

    WzGiViewportGeometry& geometry = pVd->geometry();
    // Lights inserted with a scale keep their on-screen size.
    double scale[3];
    // The length of each matrix column is the scale along that model axis. A light in a block
    // inserted at scale 2 gives 2, 2, 2 and is drawn through a scaling of 0.5.
    for (int c = 0; c < 3; ++c)
        scale[c] = std::sqrt(toWorld(0, c) * toWorld(0, c) + toWorld(1, c) * toWorld(1, c) + toWorld(2, c) * toWorld(2, c));
    bool compensated = false;
    if (std::fabs(scale[0] - 1.0) > kLightGlyphTolerance || std::fabs(scale[1] - 1.0) > kLightGlyphTolerance ||
        std::fabs(scale[2] - 1.0) > kLightGlyphTolerance)
    {
        // A zero scale has no inverse, so a flattened light draws nothing.
        if (!(scale[0] > kLightGlyphTolerance && scale[1] > kLightGlyphTolerance && scale[2] > kLightGlyphTolerance))
            return;
        WzGeMatrix3d back;
        // Scaling about the light's position shrinks or grows the glyph without moving it.
        back.setToScaling(WzGeScale3d(1.0 / scale[0], 1.0 / scale[1], 1.0 / scale[2]), p->m_position);
        geometry.pushModelTransform(back);
        compensated = true;
    }
    WzGiSubEntityTraits& traits = pVd->subEntityTraits();
    traits.setLineType(WzDbObjectId());
    traits.setFillType(2);

    const std::int32_t sizeSetting = pContext ? pContext->reservedKindQuery(0) : 0;
    // Clamped to 0 to 100: a setting of 250 counts as 100, while a negative one or a missing
    // context gives 0, the smallest glyph.
    const std::uint32_t g = sizeSetting > 0 ? std::uint32_t(std::min(sizeSetting, 100)) : 0u;
    const LightGlyphPaint paint{traits, viewport.lightGlyphColors()};
    if (p->m_shadow.shadowMode == 2)
    {
        // The shape is drawn in drawing units rather than pixels, so it grows with the zoom while
        // the glyph does not.
        const LightPartColor part(paint, &WzGiLightGlyphColors::shapeColor, lightGlyphRgb(255, 229, 0));
        drawLightShape(geometry, *p);
    }
    // The view's glyph colour holds whether the light is on or off; without
    // one only a light that is off leaves the entity's colour.
    if (paint.pColors)
        traits.setTrueColor(paint.pColors->glyphColor());
    else if (!p->m_isOn)
        traits.setTrueColor(lightGlyphRgb(190, 255, 127));
    const WzGeVector3d view = viewport.viewDirection();
    // A highlighted light shows the ranges of the drawing's lighting units:
    // generic ones when LIGHTINGUNITS is 0, photometric ones otherwise.
    const bool genericUnits = p->m_highlighted && pDb && pDb->getLIGHTINGUNITS() == 0;
    // Other light types get no glyph, though their extended shape may already have been drawn
    // above.
    if (p->m_lightType == 3)
        drawSpotGlyph(geometry, *p, u, g, view, genericUnits, paint);
    else if (p->m_lightType == 2)
        drawPointGlyph(geometry, *p, u, g, view, genericUnits, paint);
    else if (p->m_lightType == 10)
    {
        // For a web light this replaces the glyph or off colour set above; whether the web file
        // resolves picks the colour.
        traits.setTrueColor(p->resolveWebFile(pDb)
                                ? paint.pick(&WzGiLightGlyphColors::webLoadedColor, lightGlyphRgb(255, 229, 0))
                                : paint.pick(&WzGiLightGlyphColors::webUnloadedColor, lightGlyphRgb(255, 52, 0)));
        drawPointGlyph(geometry, *p, u, g, view, genericUnits, paint);
    }
    // Nothing returns between the push and this pop, which a new early exit would have to respect.
    if (compensated) geometry.popModelTransform();
}
