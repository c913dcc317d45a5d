#pragma once
// An offset of a NURBS surface approximated on its control net: every control
// point moves by a signed distance along a normal estimated from its
// neighbours in the net; degrees, knots, weights and properties are kept.

class WzGeNurbSurface;

// False, with the surface unchanged, when no control point has a normal (a net
// of coincident points) or the distance is not finite; moved points the
// surface refuses report 144 and leave it unchanged (false when the handler
// returns). Points without a normal of their own take the next
// one in row order, and at the end of the net the last one found.
bool offsetNurbSurfaceControlNet(WzGeNurbSurface& surface, double distance);
