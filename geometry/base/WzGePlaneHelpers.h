#pragma once
// Small plane and vector operations shared by the hatch's gradient, the 2D
// bound block and the multiline's joints.

class WzGeExtents2d;
class WzGeMatrix2d;
class WzGeVector2d;
class WzGeVector3d;

// Valid extents grow to hold the box moved by v as well; invalid ones stay.
void sweepExtents2d(WzGeExtents2d& extents, const WzGeVector2d& v);
// Valid extents become the box around their image under m (a
// parallelogram); invalid ones stay.
void transformExtents2d(WzGeExtents2d& extents, const WzGeMatrix2d& m);
// Whether b lies counter-clockwise of a seen from n: (a x b) . n > 0; for
// parallel vectors, whether they point in opposite directions.
bool turnsCounterClockwise(const WzGeVector3d& a, const WzGeVector3d& b, const WzGeVector3d& n);
// d = p - q, or q x -n when p equals q, turned to run counter-clockwise of
// q about n, normalised (a zero result reports 5 through the geometry error
// handler). Answers d.
WzGeVector3d& jointDirection(const WzGeVector3d& p, const WzGeVector3d& q, const WzGeVector3d& n, WzGeVector3d& d);
