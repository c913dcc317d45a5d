// Feeds boundaries to the keyhole polygon of inverted clips (spatial filters
// and raster images), to the triangulation a self-crossing wipeout fills
// with, and byte blocks to the OLE frame's data reader. Layout of an input:
//   byte 0  what runs: 0 the filter keyhole, 1 the image keyhole, 2 the
//           wipeout triangulation, 3 the OLE data (all the bytes after)
//   then points as pairs of signed 16-bit coordinates in eighths (at most
//   64 points), the first pair giving the rectangle's or image's size.
// Every result must be finite; a keyhole holds at most n + 7 points.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "database/blockref/WzDbOle2Frame.h"
#include "database/blockref/WzDbSpatialFilter.h"
#include "database/raster/WzDbRasterImageImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/tess/WzGePolygonPredicates.h"

namespace
{
[[noreturn]] void fail() { std::abort(); }

void requireFinite2d(const WzArray<WzGePoint2d>& points)
{
    for (const WzGePoint2d& q : points)
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) fail();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const int what = data[0] % 4;
    if (what == 3)
    {
        WzDbOle2FrameImpl frame;
        if (frame.readItemData(data + 1, size - 1) != (size - 1 >= WzDbOle2FrameImpl::kHeadBytes)) fail();
        // Every coordinate of every corner: a corner with one finite
        // coordinate may hold others that are not.
        for (const WzGePoint3d& q : {frame.m_upperLeft, frame.m_upperRight, frame.m_lowerRight, frame.m_lowerLeft})
            if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) fail();
        return 0;
    }
    WzArray<WzGePoint2d> points;
    double sizeX = 10.0, sizeY = 10.0;
    for (std::size_t at = 1; at + 4 <= size && points.length() < 64; at += 4)
    {
        const double x = double(std::int16_t(data[at] | (data[at + 1] << 8))) / 8.0;
        const double y = double(std::int16_t(data[at + 2] | (data[at + 3] << 8))) / 8.0;
        if (at == 1)
        {
            sizeX = std::fabs(x) + 1.0;
            sizeY = std::fabs(y) + 1.0;
            continue;
        }
        points.append(WzGePoint2d(x, y));
    }
    const std::size_t n = points.length() == 2 ? 4 : points.length();
    if (what == 0)
    {
        const double rectangle[4] = {-sizeX, -sizeY, sizeX, sizeY};
        WzArray<WzGePoint2d> keyhole;
        buildKeyholePolygon(points, rectangle, keyhole);
        requireFinite2d(keyhole);
        if (n >= 2 && keyhole.length() > n + 7) fail();
    }
    else if (what == 1)
    {
        WzDbRasterImageImpl image;
        image.m_imageSize[0] = sizeX;
        image.m_imageSize[1] = sizeY;
        image.m_clipBoundary = points;
        WzArray<WzGePoint2d> keyhole;
        image.buildInvertedClipPolygon(keyhole);
        requireFinite2d(keyhole);
        const std::size_t polygon = points.length() == 2 ? 5 : points.length();
        if (points.length() >= 2 && keyhole.length() != polygon + 7) fail();
    }
    else
    {
        WzArray<std::int32_t> faces;
        WzArray<WzGePoint3d> triangles;
        triangulateByStrips(points.asArrayPtr(), std::int64_t(points.length()), faces, triangles, WzGeMatrix3d());
        for (const WzGePoint3d& q : triangles)
            if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) fail();
        for (std::int32_t index : faces)
            if (index < 0) fail();
    }
    return 0;
}
