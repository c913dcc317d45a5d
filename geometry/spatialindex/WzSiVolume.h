#pragma once
// A query shape bounded by planes: the part of space on the inner side of every
// plane, such as the frustum of a perspective view. Besides the planes it keeps
// the corners and unbounded edge directions of the solid they enclose, so that
// a box beside the solid but not beyond any one plane is still told apart.

#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/spatialindex/WzSiShape.h"

namespace WzSi
{
class Volume : public WzSiShape
{
public:
    // A plane keeps the points p with normal . p + offset >= 0 (unit normal).
    struct Plane
    {
        WzGeVector3d normal;
        double offset = 0.0;
    };

    // No planes: all of space.
    Volume() = default;

    // Back to all of space.
    void clear();
    // The pyramid from the apex through the four corners, taken in order
    // around its axis (either way round). False, leaving a volume that meets
    // every box and contains none, when the corners do not span a convex
    // quadrilateral seen from the apex or a value is not finite.
    bool setPyramid(const WzGePoint3d& apex, const WzGePoint3d (&corners)[4]);
    // Cuts the volume to the side of the plane through the point that the
    // normal points to. False (nothing changes) for a zero or non-finite
    // normal or point, or when the volume already holds its most planes.
    bool addPlane(const WzGePoint3d& point, const WzGeVector3d& normal);
    // The viewing pyramid of an eye at `eye` looking along `direction` (up
    // and right across it, right = direction x up): openings a and b are the
    // full angles across and up, or, flagged as aspects, a is width over
    // height and b width over the height used. The sides span the rectangle
    // at the front distance (at least 1); a side whose rectangle edge has no
    // length is left out. Front and back planes cut at their distances along
    // the direction. False, leaving all of space (nothing culled), for values
    // that are not finite or directions without length.
    bool setView(const WzGePoint3d& eye, const WzGeVector3d& direction, const WzGeVector3d& up,
                 const WzGeVector3d& right, double a, double b, bool aIsAspect, bool bIsAspect, bool frontOn,
                 double frontDistance, bool backOn, double backDistance);

    const std::vector<Plane>& planes() const noexcept { return m_planes; }
    // Corners of the enclosed solid (none when the planes leave a line or a
    // plane free, or enclose nothing).
    const std::vector<WzGePoint3d>& corners() const noexcept { return m_corners; }
    // False after a failed setPyramid or a transformation that could not be
    // followed: the volume then meets every box and contains none.
    bool isExact() const noexcept { return m_exact; }

    // Every corner of the box within the tolerance of every plane (planar is
    // not used, as for the plain box shape).
    bool contains(const WzGeExtents3d& box, bool planar, const WzGeTolerance& tol) const override;
    // No plane has the box wholly outside and the solid does not lie wholly
    // beyond one of the box's sides (x and y only when planar: the box then
    // reaches without bound in z).
    bool intersects(const WzGeExtents3d& box, bool planar, const WzGeTolerance& tol) const override;
    WzSiShape* clone() const override;
    // A projective or singular matrix cannot be followed plane by plane: the
    // volume becomes inexact.
    void transformBy(const WzGeMatrix3d& m) override;

    static constexpr std::size_t kMaxPlanes = 8;

private:
    void makeInexact();
    // Corners and the box of the solid from the planes.
    void rebuildSolid();

    std::vector<Plane> m_planes;
    std::vector<WzGePoint3d> m_corners;
    // The box of the solid (open sides infinite); used only with corners.
    double m_solidMin[3] = {0, 0, 0};
    double m_solidMax[3] = {0, 0, 0};
    bool m_exact = true;
};
}  // namespace WzSi
