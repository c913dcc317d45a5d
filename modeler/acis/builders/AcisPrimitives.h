#pragma once
// Primitive solids made by filling built-in SAT text templates with numbers
// and reading the text into an empty model: box, frustum (cylinder or cone),
// sphere, torus and wedge, each centred on the origin with its axis along z.
// The templates fix topology, surface and curve kinds and senses.
//
// Each answers whether the model now holds the primitive. Dimensions a
// template cannot take (not finite, a box side or a radius not above 0, a
// side without a half above 0, a wedge slope too long for a number, a torus
// with no solid part) make nothing and leave the model empty.

#include <string>

namespace ACIS
{
class File;

bool makeBox(File& file, double xLen, double yLen, double zLen);
bool makeFrustum(File& file, double height, double xRadius, double yRadius, double topXRadius);
bool makeSphere(File& file, double radius);
bool makeTorus(File& file, double majorRadius, double minorRadius);
bool makeWedge(File& file, double xLen, double yLen, double zLen);

// The text a number takes in a template: "g" style, 17 significant digits.
std::string formatNumber(double x);
} // namespace ACIS
