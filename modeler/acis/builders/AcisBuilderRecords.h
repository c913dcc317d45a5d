#pragma once
// Small record makers of the B-rep builders: coedges (plain or tolerant)
// and spline-surface records that hold a geometry-library NURBS surface
// exactly.

namespace ACIS
{
class Coedge;
class Edge;
class File;
class Spline;
class Tcoedge;

// Null when memory runs out.
Coedge* makeCoedge(Edge* pEdge, bool reversed) noexcept;
Tcoedge* makeTcoedge(Edge* pEdge, bool reversed, double startParam, double endParam) noexcept;
} // namespace ACIS

class WzGeNurbSurface;
class WzGeSurface;

namespace ACIS
{
// A spline record on an exact spline subtype whose approximation (owned by
// the subtype) is the surface: forms "closed" or "periodic" (periodic wins)
// and singularities "low", "high" or "both" from the property flags.
Spline* makeSplineFromNurbs(File& file, const WzGeNurbSurface& surface);
// The same for a surface of the NURBS kind, else null.
Spline* makeSplineFromSurface(File& file, const WzGeSurface& surface);
} // namespace ACIS
