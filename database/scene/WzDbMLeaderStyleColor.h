#pragma once
// Colours of the multileader styles' and multileaders' DXF groups.

#include <cstdint>

class WzCmColor;

// A 32-bit colour value: below 0xC0000000, or above 0xC3FFFFFF with a method
// other than foreground and none, it reads as by layer; so does an index
// past 257.
void setColorFromDxfValue(WzCmColor& color, std::uint32_t value);
