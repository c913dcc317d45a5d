#pragma once
// Models made by hand as SAT text (version 400): a box, a one-face region
// and an open wire, each with its topology spelt out record by record.

#include <string>

namespace bodytest
{
// An axis-aligned box from the corner over the three side lengths: six
// planar faces (one loop of four coedges each), twelve edges used by two
// coedges each, eight vertices. Faces in the order -x, +x, -y, +y, -z, +z.
std::string boxSat(double x, double y, double z, double dx, double dy, double dz);
// One planar face in the plane z = z0 over the rectangle, as a region.
std::string regionSat(double x, double y, double z0, double dx, double dy);
// A wire body of three straight edges through four points.
std::string wireSat();
} // namespace bodytest
