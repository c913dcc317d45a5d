#pragma once
// What both writers share for the kept tokens of records of unknown layout:
// each token goes out through the value operation of its kind, so that a
// kept record is written in the form of the stream it is written to.

#include <cstdint>
#include <string>
#include <string_view>

namespace ACIS
{
class AUXStreamOut;

// Strings and words: the kinds whose text is written as it is.
bool isStringToken(std::int32_t kind) noexcept;
// Writes one kept token; ABException 2 for a kind no token has.
void writeKeptToken(AUXStreamOut& out, std::int32_t kind, std::string_view text);
// The text of three coordinates, "%.17g" each, separated by single spaces.
std::string coordinatesText(double x, double y, double z);
// The three coordinates of such a text (0 for missing ones).
void parseCoordinates(std::string_view text, double& x, double& y, double& z);
} // namespace ACIS
