#pragma once
// The outline of a body seen from a viewport, found in the render cache
// alone: every triangle side marked as a silhouette candidate whose two
// triangles face opposite ways to the view direction is drawn as a
// two-point polyline in its element's colour and with its marker.

class WzGiViewportDraw;
class wrRenderCache;

namespace wrSilhouettes
{
// Faces within this of perpendicular to the view count as flat to it.
inline constexpr double kFlatToView = 1e-8;

// Whether the side between triangles of normals' view products da and db
// lies on the outline.
bool isSilhouette(double da, double db) noexcept;
void drawCacheSilhouettes(wrRenderCache& cache, WzGiViewportDraw& draw);
} // namespace wrSilhouettes
