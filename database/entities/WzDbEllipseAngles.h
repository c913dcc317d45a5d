#pragma once
// Angle helpers of elliptical arcs.

// Brings a parameter p into [s - e, s + 2*pi + e] by whole turns.
void normalizeEllipseParam(double& p, double s, double e);
// The parameter of the point at polar angle a on an ellipse of radius ratio
// r, within half a turn of a.
double ellipseParamOfAngle(double a, double r);
