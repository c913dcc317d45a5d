#pragma once
// Angle helpers shared by the arcs, the ellipses and the drawing's ellipse
// entity: periodic angle matching, polar angle to ellipse parameter, and the
// angular step and chord count used to sample circles and ellipses.

#include <cstdint>

// x shifted by the whole number of turns nearest to (ref - x) / 2 pi (a half
// turn rounds up); x itself when it is already less than pi away from ref.
// Non-finite input comes back unchanged.
double nearestPeriodicAngle(double x, double ref);

// The eccentric angle of the point of an ellipse with minor-to-major `ratio`
// that is seen from the centre at the polar `angle`, taken near `angle`; 0 and
// 2 pi are kept exactly.
double polarAngleToEllipseParam(double angle, double ratio);

// Angular step for sampling a circle or ellipse whose chords may deviate from
// the curve by the relative height x (deviation / radius).
double arcSampleStep(double x);

// Upper bound of every arc or ellipse chord count, so that a huge or
// non-finite span never allocates without bound.
inline constexpr std::int32_t kWzGeMaxArcSegments = 1 << 16;

// Number of chords for `span` radians with `step` per chord: ceil(|span| /
// step), 0 for a zero span, capped at kWzGeMaxArcSegments; a non-finite
// quotient gives the cap.
std::int32_t arcChordCount(double span, double step);

// Chords of an arc of `radius` over `span` within `deviation`: 0 for radius 0.
std::int32_t arcSegmentCount(double span, double deviation, double radius);

// angle moved by whole turns into [0, 2 pi) without looping (a result that
// rounds up to 2 pi becomes 0).
double reduceAngle2Pi(double angle);

// The smallest t + k 2 pi (k >= 0 whole turns) that is not below lo; t itself
// when it is not below lo already or not finite. Computed, never looped.
double raiseAngleToAtLeast(double t, double lo);
// The largest t - k 2 pi (k >= 0) that is not above hi; likewise.
double lowerAngleToAtMost(double t, double hi);
// x brought into [0, 2 pi] by whole turns (2 pi itself is kept).
double bringAngleInto02Pi(double x);

// The angle a (in (-pi, pi]) placed into the range [start, end] with period
// 2 pi; an angle in the gap of an open range goes to the representative nearer
// to the range. Computed with fmod, never looped.
double placeAngleInWindow(double a, double start, double end);
// The same for any period: value brought into [lower, upper] by whole
// periods with one floor step each way. Nothing moves without a finite
// period above 1e-10 or with a bound or the value not finite.
void normalizePeriodicParam(double lower, double upper, double& value, double period);
inline constexpr double kWzGePi = 3.141592653589793;
inline constexpr double kWzGeTwoPi = 6.283185307179586;
// Derivative counts above this are bad input rather than a real request.
inline constexpr int kWzGeMaxDerivatives = 1000;
// Relative tolerance of the test that a matrix maps a circle's plane
// conformally (equal scale along both in-plane axes, right angle kept).
inline constexpr double kWzGeConformalTolerance = 1e-9;
