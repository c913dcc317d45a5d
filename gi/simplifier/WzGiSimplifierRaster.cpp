// Raster images in the simplifier: the image goes to the device's image
// output, and its outline, clipped by the boundary, is drawn as one white
// filled shell between the two image calls.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGeVector3d.h"
#include "geometry/tess/WzGePolygonPredicates.h"
#include "gi/WzGiRasterImage.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzCmEntityColor.h"

namespace
{
// Sends an image to the device and then draws its outline as a white filled shell, so that the
// outline falls between the begin and end calls of the image. The boundary arrives in pixel
// coordinates and RasterPixelSpace maps it into model space. Depending on its shape it becomes a
// rectangle, a set of triangles or one polygon. Two scope objects hold the traits and the render
// mode for the shell call and put them back afterwards, even when it throws.
constexpr std::uint32_t kRasterWhite = (std::uint32_t(WzCmEntityColor::kByColor) << 24) | 0xFFFFFFu;
constexpr std::uint32_t kRasterSecondaryFill = 0x8000u;

// Sets the traits an image outline is drawn with for one call and puts back
// what it changed, also when the outline throws.
class RasterTraitsGuard
{
public:
    RasterTraitsGuard(WzGiSubEntityTraits* pTraits, WzGiConveyorContext* pContext)
        : m_pTraits(pTraits), m_pContext(pContext)
    {
        if (!m_pTraits) return;
        m_savedColor = m_pTraits->trueColor();
        m_savedSelection = m_pTraits->selectionFlags();
        // Each trait is written only if it differs, and the change is recorded, so the destructor
        // undoes no more than was done here.
        if (m_savedColor.color() != kRasterWhite)
        {
            m_pTraits->setTrueColor(WzCmEntityColor(kRasterWhite));
            m_colorChanged = m_changed = true;
        }
        if (m_pTraits->fillType() != 1)
        {
            m_pTraits->setFillType(1);
            m_fillWasNotAlways = m_changed = true;
        }
        if (m_pTraits->drawFlags() & kRasterSecondaryFill)
        {
            m_pTraits->setDrawFlags(m_pTraits->drawFlags() & ~kRasterSecondaryFill);
            m_hadSecondaryFill = m_changed = true;
        }
        if (m_savedSelection != 1)
        {
            m_pTraits->setSelectionFlags(1);
            m_changed = true;
        }
        // One notification covers all the changes, and none is sent when the traits already
        // matched.
        if (m_changed && m_pContext) m_pContext->onTraitsModified();
    }
    ~RasterTraitsGuard()
    {
        if (!m_pTraits || !m_changed) return;
        // The saved value is its own record of change: 1 means the flags were left alone.
        if (m_savedSelection != 1) m_pTraits->setSelectionFlags(m_savedSelection);
        // The bit is added to the current flags, not to a saved copy, so other flags changed
        // meanwhile are kept.
        if (m_hadSecondaryFill) m_pTraits->setDrawFlags(m_pTraits->drawFlags() | kRasterSecondaryFill);
        if (m_fillWasNotAlways) m_pTraits->setFillType(2);
        if (m_colorChanged) m_pTraits->setTrueColor(m_savedColor);
        if (m_pContext) m_pContext->onTraitsModified();
    }
    RasterTraitsGuard(const RasterTraitsGuard&) = delete;
    RasterTraitsGuard& operator=(const RasterTraitsGuard&) = delete;

private:
    // Both pointers are borrowed and must outlive the guard.
    WzGiSubEntityTraits* m_pTraits;
    WzGiConveyorContext* m_pContext;
    WzCmEntityColor m_savedColor;
    std::uint8_t m_savedSelection = 1;
    bool m_fillWasNotAlways = false;
    bool m_hadSecondaryFill = false;
    bool m_colorChanged = false;
    bool m_changed = false;
};

// Pixel (x, y), counted from the top row's left, addresses a pixel centre.
struct RasterPixelSpace
{
    // Pixel y runs downwards while v points up, hence the subtraction from height. For a height of
    // 10, pixel (0, 0) maps to origin + 0.5u + 9.5v, and (-0.5, -0.5) maps to the top left corner,
    // origin + 10v.
    WzGePoint3d origin;
    WzGeVector3d u, v;
    double height;
    WzGePoint3d map(const WzGePoint2d& p) const { return origin + u * (p.x + 0.5) + v * (height - (p.y + 0.5)); }
};

// Restores the render mode the simplifier had.
struct RasterRenderModeScope
{
    // Only restores: the caller sets the new mode itself, after this object has copied the old
    // one.
    std::int32_t& mode;
    std::int32_t saved;
    ~RasterRenderModeScope() { mode = saved; }
};
}  // namespace

void WzGiGeometrySimplifier::rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                        const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary,
                                        std::uint32_t numBoundaryPoints, bool transparency, double brightness,
                                        double contrast, double fade)
{
    // Leaves before rasterImageOut, so the end call is not owed.
    if (!pImage || pImage->scanLineSize() == 0) return;
    rasterImageOut(origin, u, v, pImage, transparency, brightness, contrast, fade);

    const double w = pImage->pixelWidth(), h = pImage->pixelHeight();
    const RasterPixelSpace space{origin, u, v, h};
    // A boundary of fewer than two points outlines nothing: it stands for the
    // whole image, as no boundary does.
    const WzGePoint2d wholeImage[2] = {WzGePoint2d(-0.5, -0.5), WzGePoint2d(w - 0.5, h - 0.5)};
    if (!pBoundary || numBoundaryPoints < 2)
    {
        pBoundary = wholeImage;
        numBoundaryPoints = 2;
    }

    WzArray<WzGePoint3d> points;
    WzArray<std::int32_t> faces;
    std::uint32_t faceCount = 1;
    if (numBoundaryPoints == 2)
    {
        const WzGePoint2d& p0 = pBoundary[0];
        const WzGePoint2d& p1 = pBoundary[1];
        // Two points are opposite corners. The whole image gives origin + hv, origin, origin + wu
        // and origin + wu + hv, which runs counter-clockwise about u x v, the normal used below.
        for (const WzGePoint2d& c : {p0, WzGePoint2d(p0.x, p1.y), p1, WzGePoint2d(p1.x, p0.y)})
            points.append(space.map(c));
    }
    else if (isPolygonSelfIntersecting(pBoundary, std::int64_t(numBoundaryPoints) - 1, WzGeTolerance()))
    {
        // A crossing outline is drawn as the triangles of its simple pieces.
        WzGeTriangleStrips strips;
        polygonToStrips(strips, pBoundary, std::int64_t(numBoundaryPoints) - 1);
        // Stays 0 if the strips yield no triangle. The single-face step below is then skipped, and
        // so is the shell.
        faceCount = 0;
        for (const std::vector<WzGePoint2d>& strip : strips)
        {
            // Strips share one point array, so the indices of each start at its own offset.
            const std::int32_t d = std::int32_t(points.length());
            for (const WzGePoint2d& p : strip) points.append(space.map(p));
            for (std::int32_t j = 0; j + 2 < std::int32_t(strip.size()); ++j)
            {
                // Neighbouring triangles of a strip wind in opposite ways, so every odd one swaps
                // its first two points. Four points at d = 0 give 0, 1, 2 and 2, 1, 3.
                const bool odd = (j & 1) != 0;
                faces.append(3);
                faces.append(d + j + (odd ? 1 : 0));
                faces.append(d + j + (odd ? 0 : 1));
                faces.append(d + j + 2);
                ++faceCount;
            }
        }
    }
    else
    {
        // Turning y over in map reverses the sense of rotation, and listing the points backwards
        // reverses it again. Counting from i down to 1 keeps the unsigned index from wrapping.
        for (std::uint32_t i = numBoundaryPoints; i > 0; --i) points.append(space.map(pBoundary[i - 1]));
    }
    // Holds for the rectangle and the simple polygon, whose points form a single face in the order
    // they were added.
    if (faces.isEmpty() && faceCount == 1)
    {
        faces.append(std::int32_t(points.length()));
        for (std::int32_t i = 0; i < std::int32_t(points.length()); ++i) faces.append(i);
    }

    {
        // The inner block ends the guard's life, so the traits are back before rasterImageOutEnd.
        RasterTraitsGuard guard(m_pTraits, m_pContext);
        if (faceCount > 0)
        {
            const WzGeVector3d normal = u.crossProduct(v);
            // One equal normal per face, since the image is flat. The vector is declared outside
            // the call because faceData is given a pointer into it.
            std::vector<WzGeVector3d> normals(faceCount, normal);
            WzGiFaceData faceData;
            faceData.setNormals(normals.data());
            // The first member binds to m_renderMode and the second copies its value, so this must
            // come before the mode is set to 0.
            RasterRenderModeScope scope{m_renderMode, m_renderMode};
            m_renderMode = 0;
            shellProc(std::uint32_t(points.length()), points.asArrayPtr(), std::int32_t(faces.length()),
                      faces.asArrayPtr(), nullptr, &faceData, nullptr);
        }
    }
    rasterImageOutEnd();
}
