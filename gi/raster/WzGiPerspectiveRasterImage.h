#pragma once
// A raster image seen through a perspective matrix: a new picture, placed on
// the rectangle that bounds the image's projected quadrilateral, whose pixels
// are the projective resampling of the held image, computed once on first
// demand.

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/raster/WzGiRasterImagePixelsEditor.h"

class WzGiPerspectiveRasterImage : public WzGiRasterImagePixelsEditor
{
public:
    // Relates the unit square of the source to the destination quadrilateral
    // c0 (0,0), c1 (1,0), c2 (1,1), c3 (0,1) in destination pixels.
    class QuadMapping
    {
    public:
        QuadMapping(const WzGePoint2d& c0, const WzGePoint2d& c1, const WzGePoint2d& c2, const WzGePoint2d& c3);
        // Unit square to destination.
        WzGePoint2d forward(double s, double t) const noexcept;
        // Destination to unit square (non-finite for degenerate quads).
        WzGePoint2d inverse(const WzGePoint2d& point) const noexcept;

    private:
        WzGePoint2d m_c0;
        WzGeMatrix2d m_frame;
        WzGeMatrix2d m_frameInverse;
        double m_a0 = 0.0, m_a1 = 0.0, m_a2 = 0.0, m_a3 = 0.0;
        double m_g = 0.0, m_h = 0.0, m_g1 = 0.0, m_h1 = 0.0;
    };

    void setMapping(std::unique_ptr<QuadMapping> pMapping) noexcept { m_pMapping = std::move(pMapping); }
    const QuadMapping* mapping() const noexcept { return m_pMapping.get(); }

    // Sizes the bytes and computes every pixel.
    void fetchPixels() const override;
    // A plain editor carrying the computed pixels.
    WzRxObjectPtr cloneObject() const override;

    // Rows [firstRow, endRow) of this image from the source accessor.
    void fillRows(const WzGiRasterImagePixelsAccessor& source, std::int32_t firstRow,
                  std::int32_t endRow) const;

private:
    void computePixels() const;

    std::unique_ptr<QuadMapping> m_pMapping;
};

// What the transform node does with a raster image under a perspective
// matrix.
enum class WzGiPerspectiveImagePlacement
{
    kUnchanged, // still a rectangle: sent as it is, at its transformed corners
    kResampled, // sent as the returned image on the new placement
    kEdgeOn,    // seen edge-on or nearly so, or not finite: not sent
};

// Places pImage (pixel vectors u and v from origin) under the matrix: the
// corners are transformed and, unless skipRectangleTest, an image still
// within a degree of a rectangle keeps its pixels (null returned). Otherwise
// the resampled image is returned and origin, u, v and the clip boundary
// (pixel points, y from the last scan line; an empty one becomes the image
// outline) describe it. The new image holds at most 16 times the source's
// pixels.
WzGiRasterImagePtr makePerspectiveRasterImage(const WzGiRasterImage* pImage, WzGePoint3d& origin,
                                              WzGeVector3d& u, WzGeVector3d& v,
                                              std::vector<WzGePoint2d>& boundary, const WzGeMatrix3d& xfm,
                                              bool skipRectangleTest,
                                              WzGiPerspectiveImagePlacement* pPlacement = nullptr);
