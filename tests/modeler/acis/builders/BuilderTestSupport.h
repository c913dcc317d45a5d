#pragma once
// Helpers of the builder tests: the triangles of a model whose faces are
// planar polygons (each loop fanned from its first corner, in the face's
// sense), a region's area and perimeter, and a model written as SAT and read
// back.

#include <string>

#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"

namespace ACIS
{
class File;
}

namespace buildertest
{
// The fans of every face's first loop, turned with the face's sense; the
// corners are the start vertices of the loop's coedges.
WzArray<WzGePoint3d> polygonFaceTriangles(const ACIS::File& file);
// Area (in the face's plane, by the boundary's dense samples; positive when
// the loop runs counter-clockwise about the face normal) and perimeter of a
// one-face region model.
void regionMeasures(const ACIS::File& file, double& area, double& perimeter);
// The model written as SAT text at the version and read back into `again`.
bool writesAndReadsBack(ACIS::File& file, ACIS::File& again, int version = 700);
std::string satText(ACIS::File& file, int version = 700);
} // namespace buildertest
