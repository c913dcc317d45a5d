#pragma once
// Query shapes beside the plain box: a bound block (box or parallelepiped), the
// two shared shapes that hold everything and nothing, and the helper that
// brings a shape into another space.

#include <memory>

#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/spatialindex/WzSiShape.h"

namespace WzSi
{
class BBox : public WzGeBoundBlock3d, public WzSiShape
{
public:
    BBox() = default;
    explicit BBox(const WzGeBoundBlock3d& block) : WzGeBoundBlock3d(block) {}

    // Six corners of the box within the block: min, max, (min.x, max.y, min.z),
    // (max.x, min.y, min.z) and, unless the box is flat in z, (min.x, max.y,
    // max.z) and (max.x, min.y, max.z).
    bool contains(const WzGeExtents3d& box, bool planar, const WzGeTolerance& tol) const override;
    bool intersects(const WzGeExtents3d& box, bool planar, const WzGeTolerance& tol) const override;
    WzSiShape* clone() const override;
    // The block becomes a parallelepiped and is transformed.
    void transformBy(const WzGeMatrix3d& m) override;
};

// Contains and meets every box.
const WzSiShape& overallSpace() noexcept;
// Contains and meets no box.
const WzSiShape& noSpace() noexcept;

// The shared shapes come back as they are; any other shape is cloned into the
// holder (dropping what it held before), transformed and returned. A shape
// that cannot be copied gives overallSpace(): a query through it reports
// everything rather than nothing it should.
const WzSiShape* transformedShape(const WzSiShape& shape, std::unique_ptr<WzSiShape>& holder,
                                  const WzGeMatrix3d& m);
}  // namespace WzSi
