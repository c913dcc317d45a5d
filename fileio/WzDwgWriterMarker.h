#pragma once
// The marker this system's DWG writers put after the header variables: a
// scrambled writer name, a 4-byte writer value and a free text. Files written
// elsewhere have none and give a zero value and an empty text.

#include <cstdint>
#include <vector>

#include "runtime/text/WzString.h"

class WzStreamBuf;

struct WzDwgWriterMarker
{
    std::uint8_t m_value[4] = {};  // in file order
    WzAnsiString m_text;
};

// The three writer names (9 characters each) and the two scrambling constants.
inline constexpr const char* kWzDwgWriterNames[3] = {"WZ-ENGINE", "WZ-CONVRT", "WZ-RECOVR"};
inline constexpr std::uint8_t kWzDwgWriterK1 = 0x5A;
inline constexpr std::uint8_t kWzDwgWriterK2 = 0x3C;
// Longest marker text kept; the rest of a longer one is not read.
inline constexpr std::uint64_t kWzDwgMaxWriterText = 64u << 10;

// Reads the marker from the stream, positioned after the header's end
// sentinel; startByte is the first byte of the header-variables CRC.
WzDwgWriterMarker readWriterMarker(WzStreamBuf* pStream, std::uint8_t startByte);
// The writer's side: the scrambled bytes of a marker with writer name
// nameIndex (0 to 2), following startByte.
std::vector<std::uint8_t> scrambleWriterMarker(std::uint8_t startByte, int nameIndex, const std::uint8_t value[4],
                                               const char* text);
