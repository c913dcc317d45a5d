#pragma once
// Curve entities and the wire bodies the surface kinds keep their profiles
// in: a wire body's edges back into one curve entity, and a 3D polyline
// into the SAT text of a wire body.

#include <cstdint>
#include <functional>
#include <string>

#include "database/entities/WzDbEntity.h"

class WzDb3dPolyline;
class WzGiWorldDraw;
class WzModelerGeometry;

// The curve a wire body draws (drawBody draws its edges into the world draw
// it is given): a spline when a NURBS edge came, a 3D polyline for profile
// type 16, a lightweight polyline for any other; null when the edges do not
// chain.
WzSmartPtr<WzDbEntity> curveFromWireBody(const std::function<void(WzGiWorldDraw*)>& drawBody, std::int32_t type);
// The same through the body's own drawing of its edges (draw flags 2, no
// isoline counts); null without a body.
WzSmartPtr<WzDbEntity> curveFromWireBody(WzModelerGeometry* pBody, std::int32_t type);

// The SAT text of a wire body along the polyline: a NURBS edge through the
// control vertices of a spline-fit polyline, else a straight edge between
// each two points (a closed polyline's first point repeated at its end).
// 5 "Invalid input" without usable vertices or with fewer control vertices
// than the degree needs.
WzResult polylineWireSat(const WzDb3dPolyline* pPolyline, std::string& text);

// The polyline handed to a body as its wire: the body reads the SAT text
// (polylineWireSat); 5 without usable vertices or without a body, else the
// body's answer to the read.
WzResult writePolylineAsWire(const WzDb3dPolyline* pPolyline, WzModelerGeometry* pBody);
