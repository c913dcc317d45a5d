#pragma once
// The curve records and curve definitions of this folder in the registry,
// and a curve record made from a geometry-library curve.

class WzGeCurve3d;

namespace ACIS
{
class Curve;
class File;

void registerCurveRecords();
// The parameter-curve record, its definitions and par_cur subtypes.
void registerPCurveRecords();

// An ellipse record for a circular or elliptical arc, a straight for a line
// segment (root its start, direction its unit direction), an intcurve with
// an exact subtype for a NURBS curve; the range stays unbounded.
// ABException 2 for any other kind. The record joins the file (which owns
// it); a null file leaves it to the caller.
Curve* createCurveRecord(File* pFile, const WzGeCurve3d& curve);
} // namespace ACIS
