// Raster images and bounding blocks through the prism: an image is passed on
// with its clip boundary cut down to the prism (once per piece of it that
// remains); a bounding block is classified and the result added to the flags
// that travel with it.

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "gi/WzGiRasterImage.h"
#include "gi/clip/WzGiOrthoPrismIntersectorImpl.h"
#include "gi/clip/WzGiPrismContours.h"

namespace
{
bool imgFinite(const WzGePoint2d& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y); }
bool imgFinite(const WzGePoint3d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Pixel coordinates to the drawing and back. Pixel (x, y) is the centre of
// column x of row y, rows counted down from the top edge, so the whole image
// spans -0.5 to width - 0.5 and -0.5 to height - 0.5.
struct ImgPixelFrame
{
    WzGeMatrix3d toWorld;
    WzGeMatrix3d toPixels;

    // False for a frame that cannot be inverted: u and v zero or parallel,
    // not numbers, or so small or large that their area is not a number.
    bool set(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v, std::uint32_t height)
    {
        const WzGeVector3d n = u.crossProduct(v);
        const double area2 = n.lengthSqrd();
        if (!imgFinite(origin) || !std::isfinite(area2) || !(area2 >= 1e-300)) return false;
        if (!(area2 > 1e-20 * u.lengthSqrd() * v.lengthSqrd())) return false;
        const WzGePoint3d corner = origin + u * 0.5 + v * (double(height) - 0.5);
        if (!imgFinite(corner)) return false;
        toWorld.setCoordSystem(corner, u, -v, n);
        const double d = toWorld.det();
        if (!std::isfinite(d) || !(std::fabs(d) >= 1e-300)) return false;
        toPixels = toWorld.inverse();
        return toPixels.isFinite();
    }
    WzGePoint3d world(const WzGePoint2d& p) const { return toWorld.multiplyPoint(WzGePoint3d(p.x, p.y, 0.0)); }
    WzGePoint2d pixels(const WzGePoint3d& p) const
    {
        const WzGePoint3d q = toPixels.multiplyPoint(p);
        return {q.x, q.y};
    }
};

// Loops (in pixel coordinates) with holes cut into pieces without: a
// vertical cut through the middle of every hole opens it to the side, so the
// slabs between the cuts hold none. Every other slab goes into one run of
// the polygon clipper (slabs that do not touch keep their pieces apart), so
// however many holes there are it runs twice. Pieces that still hold a hole
// (left by the grid's rounding) are not returned.
void imgSplitAtHoles(const WzGiPrismLoops& loops, const std::vector<bool>& hole, WzGiPrismLoops& pieces)
{
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    std::vector<double> cuts;
    for (std::size_t i = 0; i < loops.size(); ++i)
    {
        double lo = 1e300, hi = -1e300;
        for (const WzGePoint2d& p : loops[i])
        {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        minX = std::min(minX, lo);
        maxX = std::max(maxX, hi);
        if (hole[i] && lo < hi) cuts.push_back(lo + (hi - lo) / 2);
    }
    if (!(minX <= maxX) || !(minY <= maxY)) return;
    const double margin = 1 + (maxX - minX) + (maxY - minY);
    const double y0 = minY - margin, y1 = maxY + margin;
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    cuts.insert(cuts.begin(), minX - margin);
    cuts.push_back(maxX + margin);
    std::vector<WzGiPrismContour> contours;
    for (std::size_t first = 0; first < 2; ++first)
    {
        WzGiPrismLoops slabs;
        for (std::size_t k = first; k + 1 < cuts.size(); k += 2)
            slabs.push_back({{cuts[k], y0}, {cuts[k + 1], y0}, {cuts[k + 1], y1}, {cuts[k], y1}});
        if (slabs.empty()) continue;
        contours.clear();
        wzGiIntersectLoops(loops, slabs, false, contours);
        // Outer loops come before the holes they hold.
        for (std::size_t i = 0; i < contours.size(); ++i)
        {
            if (contours[i].hole) continue;
            if (i + 1 < contours.size() && contours[i + 1].hole) continue;
            pieces.push_back(std::move(contours[i].points));
        }
    }
}
}  // namespace

void WzGiOrthoPrismIntersectorImpl::rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u,
                                               const WzGeVector3d& v, const WzGiRasterImage* pImage,
                                               const WzGePoint2d* pBoundary, std::uint32_t numBoundaryPoints,
                                               bool transparency, double brightness, double contrast, double fade)
{
    // An image without pixels or with a frame that cannot be inverted cannot
    // be placed, so it cannot be cut either: it is dropped, not the frame.
    ImgPixelFrame frame;
    if (!pImage || !frame.set(origin, u, v, pImage->pixelHeight()))
    {
        markCut();
        return;
    }
    if (!pBoundary) numBoundaryPoints = 0;
    std::vector<WzGePoint2d> outline;
    if (numBoundaryPoints == 0)
    {
        // The whole image, to the outer edges of its border pixels.
        const double w = double(pImage->pixelWidth()) - 0.5, h = double(pImage->pixelHeight()) - 0.5;
        outline = {{-0.5, -0.5}, {w, -0.5}, {w, h}, {-0.5, h}};
    }
    else if (numBoundaryPoints == 2)
    {
        const WzGePoint2d a = pBoundary[0], b = pBoundary[1];
        outline = {a, {a.x, b.y}, b, {b.x, a.y}};
    }
    else if (numBoundaryPoints <= 0x7FFFFFFFu)
    {
        outline.assign(pBoundary, pBoundary + numBoundaryPoints);
    }
    std::vector<WzGePoint3d> world(outline.size());
    bool finite = outline.size() >= 3;
    for (std::size_t i = 0; i < outline.size() && finite; ++i)
    {
        world[i] = frame.world(outline[i]);
        finite = imgFinite(outline[i]) && imgFinite(world[i]);
    }
    if (!finite)
    {
        markCut();
        return;
    }
    WzGiConveyorGeometry& dest = destinationGeometry();
    auto send = [&](const std::vector<WzGePoint2d>& boundary) {
        dest.rasterProc(origin, u, v, pImage, boundary.data(), std::uint32_t(boundary.size()), transparency,
                        brightness, contrast, fade);
    };
    const std::uint32_t n = std::uint32_t(world.size());
    // Wholly outside by its box: dropped at once. Inside still goes through
    // the cut, which drops a boundary without area.
    if (classifyPoints(n, world.data(), nullptr) == WzGiClip::Environment::kBoxOutside)
    {
        markCut();
        return;
    }

    // The cut flag is read for this image alone.
    const bool wasCut = m_cutByFaceClip;
    m_cutByFaceClip = false;
    WzGiPolygonList polygons;
    clipPolygon(std::int32_t(n), world.data(), polygons);
    const bool cut = m_cutByFaceClip;
    m_cutByFaceClip = m_cutByFaceClip || wasCut;
    if (!cut && polygons.size() == 1 &&
        std::equal(world.begin(), world.end(), polygons[0].begin(), polygons[0].end(),
                   [](const WzGePoint3d& a, const WzGePoint3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }))
    {
        // Inside: the boundary as it came, not as rounded on the way back.
        send(outline);
        return;
    }

    // A boundary can hold no hole, and the cut hands holes on as outlines of
    // their own. The boundary's own holes (a loop winding round them) are
    // opened in pixels first; holes the prism makes come back from the cut as
    // a shell and are opened the same way.
    polygons.clear();
    WzGiPrismLoops pieces;
    if (outline.size() >= 5)
    {
        std::vector<WzGiPrismContour> own;
        double minX = outline[0].x, maxX = minX, minY = outline[0].y, maxY = minY;
        for (const WzGePoint2d& q : outline)
        {
            minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
        }
        const double m = 1 + (maxX - minX) + (maxY - minY);
        const WzGiPrismLoops box = {
            {{minX - m, minY - m}, {maxX + m, minY - m}, {maxX + m, maxY + m}, {minX - m, maxY + m}}};
        wzGiIntersectLoops({outline}, box, false, own);
        if (std::any_of(own.begin(), own.end(), [](const WzGiPrismContour& c) { return c.hole; }))
        {
            WzGiPrismLoops loops;
            std::vector<bool> hole;
            for (WzGiPrismContour& c : own)
            {
                loops.push_back(std::move(c.points));
                hole.push_back(c.hole);
            }
            imgSplitAtHoles(loops, hole, pieces);
        }
        else
        {
            pieces.push_back(outline);
        }
    }
    else
    {
        pieces.push_back(outline);
    }
    std::vector<WzGePoint3d> shellVertices;
    std::vector<std::int32_t> shellFaces;
    WzGiPrismLoops loops, opened;
    std::vector<bool> hole;
    for (const std::vector<WzGePoint2d>& piece : pieces)
    {
        world.resize(piece.size());
        for (std::size_t i = 0; i < piece.size(); ++i) world[i] = frame.world(piece[i]);
        shellVertices.clear();
        shellFaces.clear();
        clipPolygon(std::int32_t(world.size()), world.data(), polygons, &shellVertices, &shellFaces);
        if (shellFaces.empty()) continue;
        loops.clear();
        hole.clear();
        for (std::size_t i = 0; i < shellFaces.size();)
        {
            const std::int64_t count = shellFaces[i];
            const std::size_t m = std::size_t(count < 0 ? -count : count);
            if (m > shellFaces.size() - i - 1) break;
            std::vector<WzGePoint2d> loop;
            loop.reserve(m);
            for (std::size_t k = 1; k <= m; ++k)
            {
                const std::int32_t index = shellFaces[i + k];
                if (index >= 0 && std::size_t(index) < shellVertices.size())
                    loop.push_back(frame.pixels(shellVertices[std::size_t(index)]));
            }
            loops.push_back(std::move(loop));
            hole.push_back(count < 0);
            i += m + 1;
        }
        opened.clear();
        imgSplitAtHoles(loops, hole, opened);
        // What is opened lies within the boundary already; the Z planes still
        // cut it.
        for (const std::vector<WzGePoint2d>& part : opened)
        {
            world.resize(part.size());
            for (std::size_t i = 0; i < part.size(); ++i) world[i] = frame.world(part[i]);
            clipPolygon(std::int32_t(world.size()), world.data(), polygons);
        }
    }
    std::vector<WzGePoint2d> boundary;
    bool sent = false;
    for (const std::vector<WzGePoint3d>& polygon : polygons)
    {
        if (polygon.size() < 3) continue;
        boundary.clear();
        for (const WzGePoint3d& p : polygon) boundary.push_back(frame.pixels(p));
        send(boundary);
        sent = true;
    }
    // A boundary without area is dropped like one outside.
    if (!sent) markCut();
}

void WzGiOrthoPrismIntersectorImpl::boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags)
{
    WzGePoint3d base;
    WzGeVector3d s[3];
    block.get(base, s[0], s[1], s[2]);
    bool zero[3];
    for (int i = 0; i < 3; ++i) zero[i] = s[i].isZeroLength();
    WzGiClip::EmptyClipReactor nothing;
    auto segment = [&](const WzGePoint3d& a, const WzGePoint3d& b) {
        const WzGePoint3d seg[2] = {a, b};
        const int r = m_environment.clipPolyline(2, seg, nothing);
        if (r == WzGiClip::kPolylineCut) flags |= 8;
        if (r == WzGiClip::kPolylineOutside) flags |= 0x18;
    };
    bool tested = false;
    auto faceTest = [&](const WzGePoint3d& p, const WzGeVector3d& a, const WzGeVector3d& b) {
        tested = true;
        const WzGePoint3d quad[4] = {p, p + b, p + a + b, p + a};
        WzGiPolygonList polygons;
        clipPolygon(4, quad, polygons);
        if (polygons.empty())
        {
            flags |= 0x18;
            return;
        }
        bool inside = polygons.size() == 1 && polygons[0].size() == 4;
        const WzGeTolerance tol(1e-8, 1e-8);
        for (int k = 0; k < 4 && inside; ++k)
            inside = std::any_of(polygons[0].begin(), polygons[0].end(),
                                 [&](const WzGePoint3d& q) { return q.isEqualTo(quad[k], tol); });
        if (!inside) flags |= 8;
    };
    if (zero[0] && zero[1] && zero[2])
    {
        segment(base, base);
    }
    else
    {
        const int pairs[3][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};
        for (const auto& pr : pairs)
        {
            if (zero[pr[0]] || zero[pr[1]]) continue;
            faceTest(base, s[pr[0]], s[pr[1]]);
            if (!zero[pr[2]]) faceTest(base + s[pr[2]], s[pr[0]], s[pr[1]]);
        }
        if (!tested)
            for (int i = 0; i < 3; ++i)
                if (!zero[i]) segment(base, base + s[i]);
    }
    destinationGeometry().boundaryInfoProc(block, flags);
}
