#pragma once
// Turning a bounding block in parallelepiped form back into a box when its
// sides run along the coordinate axes (for example a box turned by a quarter
// turn), so that later tests and unions stay exact.

class WzGeBoundBlock3d;
class WzGeVector3d;

// Switches the block to box form when each side is parallel to the x, y or
// z axis (either sense) or of zero length, within 1e-10; else leaves it.
void setToBoxIfSidesAxisAligned(WzGeBoundBlock3d& block, const WzGeVector3d& side1, const WzGeVector3d& side2,
                                const WzGeVector3d& side3);
// The same with the block's own sides.
void setToBoxIfAxisAligned(WzGeBoundBlock3d& block);
