#pragma once
// Status of the arcs' three-point constructions and tangent operations.

enum WzGeArcStatus : int
{
    kStatusOk = 0,
    kStatusCollinear = 8, // the points admit no circle
    kStatusOutside = 9,   // the point lies outside the circle
    kStatusOnCurve = 10,  // the point lies on the circle
    kStatusInside = 11    // the point lies inside the circle
};
