#include "graphics/gs/properties/WzGsBackground.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/base/WzGePoint2d.h"
#include "gi/WzGiRasterImageLoader.h"
#include "gi/WzGiShellData.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizer.h"
#include "graphics/gs/view/WzGsViewBase.h"

namespace
{
// Sides shorter than this give the view no area to draw a background in.
constexpr double kBackgroundShortSide = 1e-10;

bool finiteBackgroundPoint(const WzGePoint3d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The view rectangle P0 to P3 in eye coordinates, P4 closing it, from the
// view's field. False without a view and for a rectangle that is not finite
// or has no area: nothing is drawn then.
bool eyeViewRectangle(WzGsBaseVectorizer& vectorizer, WzGePoint3d (&p)[5])
{
    const WzGsViewImpl* pView = vectorizer.boundView();
    if (!pView) return false;
    // Asked only so that what is drawn is known to depend on the render mode.
    (void)vectorizer.viewRenderMode();
    // A view without pixels on its device shows nothing.
    WzGePoint2d dll, dur;
    pView->screenRect(dll, dur);
    if (!(std::fabs(dur.x - dll.x) > 0.0) || !(std::fabs(dur.y - dll.y) > 0.0)) return false;
    WzGePoint2d ll, ur;
    pView->eyeFieldCorners(ll, ur);
    p[0] = WzGePoint3d(ll.x, ll.y, 0.0);
    p[1] = WzGePoint3d(ur.x, ll.y, 0.0);
    p[2] = WzGePoint3d(ur.x, ur.y, 0.0);
    p[3] = WzGePoint3d(ll.x, ur.y, 0.0);
    p[4] = p[0];
    const double w = ur.x - ll.x, h = ur.y - ll.y;
    return std::isfinite(w) && std::isfinite(h) && std::fabs(w) >= kBackgroundShortSide &&
           std::fabs(h) >= kBackgroundShortSide;
}

// The rectangle taken through the vectorizer's current model transform, with
// the unit directions and lengths of its sides P0P1 and P0P3.
struct ModelViewRectangle
{
    WzGePoint3d p[5];
    WzGeVector3d x, y;
    double width = 0.0, height = 0.0;
};

bool modelViewRectangle(WzGsBaseVectorizer& vectorizer, ModelViewRectangle& r)
{
    if (!eyeViewRectangle(vectorizer, r.p)) return false;
    const WzGeMatrix3d m = vectorizer.getModelToWorldTransform();
    for (WzGePoint3d& q : r.p) q.transformBy(m);
    r.x = r.p[1] - r.p[0];
    r.y = r.p[3] - r.p[0];
    r.width = r.x.length();
    r.height = r.y.length();
    if (!(r.width >= kBackgroundShortSide) || !(r.height >= kBackgroundShortSide) || !std::isfinite(r.width) ||
        !std::isfinite(r.height))
        return false;
    r.x /= r.width;
    r.y /= r.height;
    return true;
}

// A quadrilateral of the background with a colour per corner.
struct BackgroundQuad
{
    WzGePoint3d q[4];
    WzCmEntityColor c[4];
    bool gradient = true;  // false: one colour (a solid polygon)
};

// The placement is computed where the model transform M takes the view
// (world coordinates, as an output takes them); the vectorizer's geometry
// takes model coordinates and applies M itself.
// A band goes whole to an output that takes such polygons, otherwise as a
// one-face shell whose vertices carry the colours.
void emitBackgroundQuad(WzGsBaseVectorizer& vectorizer, const WzGeMatrix3d& worldToModel,
                        WzGsBackgroundOutput* pOutput, const BackgroundQuad& quad)
{
    if (pOutput && quad.gradient && pOutput->has(WzGsBackgroundOutput::kGradientPolygons))
        return pOutput->gradientPolygon(4, quad.q, quad.c);
    if (pOutput && !quad.gradient && pOutput->has(WzGsBackgroundOutput::kSolidPolygons))
        return pOutput->solidPolygon(4, quad.q, quad.c);
    static const std::int32_t kFace[5] = {4, 0, 1, 2, 3};
    WzGePoint3d q[4];
    for (int i = 0; i < 4; ++i) q[i] = worldToModel.multiplyPoint(quad.q[i]);
    WzGiVertexData vertices;
    vertices.setTrueColors(quad.c);
    static_cast<WzGiWorldGeometry&>(vectorizer).shell(4, q, 5, kFace, nullptr, nullptr, &vertices);
}

void emitBackgroundImage(WzGsBaseVectorizer& vectorizer, const WzGeMatrix3d& worldToModel, const WzGePoint3d& origin,
                         const WzGeVector3d& u, const WzGeVector3d& v, const WzGiRasterImage* pImage)
{
    static_cast<WzGiViewportGeometry&>(vectorizer).rasterImageDc(
        worldToModel.multiplyPoint(origin), worldToModel.multiplyVector(u), worldToModel.multiplyVector(v), pImage,
        nullptr, 0, false, 50.0, 50.0, 0.0);
}

// Moves image origins onto the device's pixel grid: into device space,
// x and y up to the next whole pixel past a tenth, and back.
class PixelSnap
{
public:
    PixelSnap(WzGsBaseVectorizer& vectorizer, const WzGsViewImpl& view)
    {
        // The background lies in the target plane, where a perspective
        // projection changes nothing: the affine part maps it to the device.
        const WzGeMatrix3d eyeToScreen = view.screenMatrix() * view.projectionMatrix(0, 0xF & ~4u);
        const WzGeMatrix3d m = vectorizer.getModelToWorldTransform();
        m_valid = !eyeToScreen.isSingular() && !m.isSingular();
        if (!m_valid) return;
        m_toDevice = eyeToScreen * m.inverse();
        m_fromDevice = m * eyeToScreen.inverse();
    }
    bool valid() const noexcept { return m_valid; }
    WzGePoint3d operator()(const WzGePoint3d& p) const
    {
        WzGePoint3d d = m_toDevice.multiplyPoint(p);
        d.x = std::ceil(d.x + 0.1);
        d.y = std::ceil(d.y + 0.1);
        return m_fromDevice.multiplyPoint(d);
    }

private:
    WzGeMatrix3d m_toDevice, m_fromDevice;
    bool m_valid = false;
};

// Grows the rectangle by the factor along a side's direction, about its
// centre: the two corners at the low end move back, the two at the high end
// forward.
void growAcross(WzGePoint3d (&p)[5], const WzGeVector3d& axis, double& length, double factor, int low0, int low1,
                int high0, int high1)
{
    const WzGeVector3d shift = axis * ((factor * length - length) / 2.0);
    p[low0] -= shift;
    p[low1] -= shift;
    p[high0] += shift;
    p[high1] += shift;
    length *= factor;
}

bool finiteVector(const WzGeVector3d& v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

// --- solid, ground plane, sky, image-based lighting ----------------------------------

void WzGsSolidBackgroundImpl::draw(WzGsBaseVectorizer& vectorizer, WzGiDrawable*, const WzGsBackgroundData* pData,
                                   WzGsBackgroundOutput* pOutput)
{
    const auto* pRecord = pData ? std::get_if<WzGiSolidBackgroundTraitsData>(pData) : nullptr;
    WzGePoint3d p[5];
    if (!pRecord || !eyeViewRectangle(vectorizer, p)) return;
    if (pOutput && pOutput->has(WzGsBackgroundOutput::kSolidPolygons))
    {
        const WzGeMatrix3d m = vectorizer.getModelToWorldTransform();
        for (WzGePoint3d& q : p) q.transformBy(m);
        pOutput->solidPolygon(4, p, &pRecord->m_colorSolid);
        return;
    }
    vectorizer.setTrueColor(pRecord->m_colorSolid);
    static_cast<WzGiViewportGeometry&>(vectorizer).polygonDc(4, p);
}

void WzGsGroundPlaneBackgroundImpl::draw(WzGsBaseVectorizer&, WzGiDrawable*, const WzGsBackgroundData*,
                                         WzGsBackgroundOutput*)
{
}

void WzGsSkyBackgroundImpl::draw(WzGsBaseVectorizer&, WzGiDrawable*, const WzGsBackgroundData*,
                                 WzGsBackgroundOutput*)
{
}

void WzGsIBLBackgroundImpl::draw(WzGsBaseVectorizer& vectorizer, WzGiDrawable* pDrawable,
                                 const WzGsBackgroundData* pData, WzGsBackgroundOutput* pOutput)
{
    // The lighting image itself is never drawn; the secondary background is,
    // through the properties that own this one.
    const auto* pRecord = pData ? std::get_if<WzGiIBLBackgroundTraitsData>(pData) : nullptr;
    if (!pRecord || pRecord->m_displayImage || pRecord->m_secondaryBackground.isNull()) return;
    if (WzGsNestedBackground* pNested = nestedBackground()) pNested->drawNested(vectorizer, pDrawable, pData, pOutput);
}

// --- gradient ------------------------------------------------------------------------

void WzGsGradientBackgroundImpl::draw(WzGsBaseVectorizer& vectorizer, WzGiDrawable*,
                                      const WzGsBackgroundData* pData, WzGsBackgroundOutput* pOutput)
{
    const auto* pRecord = pData ? std::get_if<WzGiGradientBackgroundTraitsData>(pData) : nullptr;
    ModelViewRectangle r;
    if (!pRecord || !modelViewRectangle(vectorizer, r)) return;
    const WzGePoint3d* p = r.p;
    vectorizer.setTrueColor(pRecord->m_colorMiddle);
    const double diagonal = (p[2] - p[0]).length();
    WzGePoint3d c = p[0] + r.x * (r.width / 2.0) + r.y * (r.height / 2.0);

    WzGeVector3d vx = r.x, vy = r.y;
    if (pRecord->m_rotation != 0.0)
    {
        const double a = std::fmod(pRecord->m_rotation, 360.0) * std::numbers::pi / 180.0;
        vx = r.x * std::cos(a) + r.y * std::sin(a);
        vy = r.x * -std::sin(a) + r.y * std::cos(a);
    }
    // How far the view's corners reach past a point along a direction.
    const auto reach = [p](const WzGePoint3d& base, const WzGeVector3d& dir) {
        double e = 0.0;
        for (int i = 0; i < 4; ++i) e = std::max(e, (p[i] - base).dotProduct(dir));
        return e;
    };
    if (pRecord->m_horizon != 0.5) c += vy * ((pRecord->m_horizon - 0.5) * 2.0 * reach(c, vy));
    const double height = pRecord->m_height;
    const WzGeVector3d hv = vy * (height != 0.0 ? r.height * height : r.height);
    const WzGeVector3d hw = vx * (diagonal / 2.0);
    // Overhangs thinner than a billionth of the view are rounding errors.
    const double sliver = r.height * 1e-9;
    const double above = reach(c + hv, vy);
    const double below = reach(c - hv, -vy);

    const WzCmEntityColor top = pRecord->m_colorTop, middle = pRecord->m_colorMiddle, bottom = pRecord->m_colorBottom;
    BackgroundQuad quads[4];
    int n = 0;
    if (std::fabs(height) > 1e-10)
    {
        quads[n++] = {{c - hw - hv, c + hw - hv, c + hw, c - hw}, {bottom, bottom, middle, middle}, true};
        quads[n++] = {{c - hw, c + hw, c + hw + hv, c - hw + hv}, {middle, middle, top, top}, true};
    }
    else
    {
        quads[n++] = {{c - hw - hv, c + hw - hv, c + hw + hv, c - hw + hv}, {bottom, bottom, top, top}, true};
    }
    if (above > sliver)
    {
        const WzGeVector3d up = vy * above;
        quads[n++] = {{c - hw + hv, c + hw + hv, c + hw + hv + up, c - hw + hv + up}, {top, top, top, top}, false};
    }
    if (below > sliver)
    {
        const WzGeVector3d down = vy * below;
        quads[n++] = {{c - hw - hv - down, c + hw - hv - down, c + hw - hv, c - hw - hv},
                      {bottom, bottom, bottom, bottom},
                      false};
    }
    // A record whose values are not finite gives no band at all.
    for (int k = 0; k < n; ++k)
        for (const WzGePoint3d& q : quads[k].q)
            if (!finiteBackgroundPoint(q)) return;
    const WzGeMatrix3d worldToModel = vectorizer.getWorldToModelTransform();
    for (int k = 0; k < n; ++k) emitBackgroundQuad(vectorizer, worldToModel, pOutput, quads[k]);
}

// --- image ---------------------------------------------------------------------------

void WzGsImageBackgroundImpl::draw(WzGsBaseVectorizer& vectorizer, WzGiDrawable* pDrawable,
                                   const WzGsBackgroundData* pData, WzGsBackgroundOutput* pOutput)
{
    const auto* pRecord = pData ? std::get_if<WzGiImageBackgroundTraitsData>(pData) : nullptr;
    const WzGsViewImpl* pView = vectorizer.boundView();
    if (!pRecord || !pView) return;
    if (!m_pImage)
    {
        // The loader resolves the name by the drawing's folder rules; while
        // none is built it creates nothing, and no image is drawn.
        if (pRecord->m_imageFilename.isEmpty()) return;
        const WzSmartPtr<WzGiRasterImageLoader> pLoader = createInstance<WzGiRasterImageLoader>();
        if (pLoader) m_pImage = pLoader->load(pRecord->m_imageFilename, vectorizer.context(), 4);
        if (!m_pImage) return;
    }
    // An image without pixels has no size to place.
    const double pw = m_pImage->pixelWidth(), ph = m_pImage->pixelHeight();
    ModelViewRectangle r;
    if (!(pw > 0.0) || !(ph > 0.0) || !modelViewRectangle(vectorizer, r)) return;
    WzGePoint3d* p = r.p;
    const WzGsBackgroundOutput::ImageData data{nullptr, pDrawable};
    const bool toOutput = pOutput && pOutput->has(WzGsBackgroundOutput::kImages);
    const WzGeMatrix3d worldToModel = vectorizer.getWorldToModelTransform();

    if (pRecord->m_fitToScreen)
    {
        if (pRecord->m_maintainAspectRatio)
        {
            // Covers the view with the image's own aspect, centred; the view
            // cuts what overflows.
            const double c = r.width / pw, d = r.height / ph;
            if (c > d)
                growAcross(r.p, r.y, r.height, c / d, 0, 1, 2, 3);
            else if (c < d)
                growAcross(r.p, r.x, r.width, d / c, 0, 3, 1, 2);
            p[4] = p[0];
        }
        if (toOutput) return pOutput->image(5, p, m_pImage.get(), data);
        emitBackgroundImage(vectorizer, worldToModel, p[0], r.x * (r.width / pw), r.y * (r.height / ph), m_pImage.get());
        return;
    }

    // At scale 1 one image pixel covers one device pixel.
    WzGePoint2d dll, dur;
    pView->screenRect(dll, dur);
    const double nx = std::fabs(dur.x - dll.x), ny = std::fabs(dur.y - dll.y);
    if (!(nx > 0.0) || !(ny > 0.0) || !std::isfinite(nx * ny)) return;
    const double bx = r.width / nx, by = r.height / ny;
    WzGePoint3d c = p[0] + (p[2] - p[0]) * 0.5;
    if (pRecord->m_xOffset != 0.0) c += r.x * (pRecord->m_xOffset * bx);
    if (pRecord->m_yOffset != 0.0) c += r.y * (pRecord->m_yOffset * by);
    const WzGeVector3d u = r.x * (bx * pRecord->m_xScale);
    const WzGeVector3d v = r.y * (by * pRecord->m_yScale);
    const WzGeVector3d tileU = u * pw, tileV = v * ph;
    const double lu = tileU.length(), lv = tileV.length();
    // An image scaled to nothing, or placed nowhere, is not drawn.
    if (!(lu > 0.0) || !(lv > 0.0) || !finiteVector(tileU) || !finiteVector(tileV) || !finiteBackgroundPoint(c))
        return;
    const PixelSnap snap(vectorizer, *pView);

    if (!pRecord->m_useTiling)
    {
        const WzGePoint3d corners[4] = {c - tileU * 0.5 - tileV * 0.5, c + tileU * 0.5 - tileV * 0.5,
                                        c + tileU * 0.5 + tileV * 0.5, c - tileU * 0.5 + tileV * 0.5};
        if (toOutput) return pOutput->image(4, corners, m_pImage.get(), data);
        if (snap.valid()) emitBackgroundImage(vectorizer, worldToModel, snap(corners[0]), u, v, m_pImage.get());
        return;
    }

    // The grid is anchored at the view's corner where the tiles start, the
    // lower-left one unless a negative scale mirrors them: it starts one
    // column and one row early when the centred tile does not reach it.
    const WzGePoint3d o = c - tileU * 0.5 - tileV * 0.5;
    const auto firstTile = [p, &o](const WzGeVector3d& dir, double length) {
        double least = (p[0] - o).dotProduct(dir);
        for (int i = 1; i < 4; ++i) least = std::min(least, (p[i] - o).dotProduct(dir));
        return std::floor(least / length);
    };
    const double kx = firstTile(tileU / lu, lu), ky = firstTile(tileV / lv, lv);
    const WzGePoint3d s = o + tileU * kx + tileV * ky;
    // Whole tiles across the view (a rounding error in the ratio adds none,
    // but a view always takes one), and one more for the grid's start before
    // the view's corner.
    const double across = std::max(1.0, std::ceil(r.width / lu - 1e-9));
    const double up = std::max(1.0, std::ceil(r.height / lv - 1e-9));
    const double columns = across + 1.0, rows = up + 1.0;
    // Tiles smaller than the view's pixels show nothing but noise, and there
    // would be more of them than pixels.
    if (!(across * up <= nx * ny) || !finiteBackgroundPoint(s)) return;
    const auto tilesX = static_cast<std::uint32_t>(columns), tilesY = static_cast<std::uint32_t>(rows);
    if (toOutput)
    {
        const WzGePoint3d corners[4] = {s, s + tileU * columns, s + tileU * columns + tileV * rows, s + tileV * rows};
        const WzGePoint2d coords[4] = {WzGePoint2d(0.0, 0.0), WzGePoint2d(columns, 0.0), WzGePoint2d(columns, rows),
                                       WzGePoint2d(0.0, rows)};
        const WzGsBackgroundOutput::ImageData tiled{coords, pDrawable};
        return pOutput->image(4, corners, m_pImage.get(), tiled);
    }
    if (!snap.valid()) return;
    for (std::uint32_t i = 0; i < tilesX; ++i)
        for (std::uint32_t j = 0; j < tilesY; ++j)
            emitBackgroundImage(vectorizer, worldToModel, snap(s + tileU * double(i) + tileV * double(j)), u, v, m_pImage.get());
}
