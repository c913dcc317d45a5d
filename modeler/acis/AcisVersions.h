#pragma once
// The ACIS versions a model's header names. Code compares a model's version
// only through these names (since / before), never with a bare number.

#include <cstdint>

namespace ACIS
{
enum AcisVersion : std::int32_t
{
    kAcisVAny = 0,        // a field of every version
    kAcisVNone = 0x7FFFFFFF, // the end of a field that no newer version drops
    kAcisV103 = 103,     // u directions and reversal flags of surfaces
    kAcisV105 = 105,     // the oldest model read
    kAcisV106 = 106,     // enumerations by name in text, intervals with end flags
    kAcisV107 = 107,     // faceting attributes spelt "eye" instead of "lwd", blend setbacks
    kAcisV108 = 108,     // how a face-face blend ends
    kAcisV200 = 200,     // header lines 2 and 3, logicals by keyword, SAB enumeration tag
    kAcisV201 = 201,     // parameter ranges of exact spline surfaces and curves
    kAcisV202 = 202,     // laws of offset intcurves
    kAcisV300 = 300,     // discontinuities of approximations
    kAcisV400 = 400,     // the version a text model is read at until its header says
    kAcisV500 = 500,     // more face-face blend values and counts
    kAcisV600 = 600,     // the copy action of generic attributes
    kAcisV700 = 700,     // "@" before strings, id numbers and patterns on records
    kAcisV1100 = 1100,   // the newest of the older numbering
    kAcisV20800 = 20800, // the "asmheader" record, helix intcurves
    kAcisV20900 = 20900, // the data version of most subtypes (never a model's version)
    kAcisV21200 = 21200, // data versions of subtypes, fourth header number
    kAcisV21201 = 21201, // the data version of the newer subtypes (never a model's version)
    kAcisV21500 = 21500, // one SAB token for 64-bit integers, subtype flags
    kAcisV21600 = 21600,
    kAcisV21700 = 21700,
    kAcisV21800 = 21800, // "End-of-ASM-data"
    kAcisV21900 = 21900, // sweep paths without their surface-vector flag
    kAcisV22300 = 22300, // SAB magic "ASM BinaryFile4"
};

constexpr bool since(std::int32_t version, AcisVersion first) noexcept { return version >= first; }
constexpr bool before(std::int32_t version, AcisVersion first) noexcept { return version < first; }

// A version a model may carry: 105 to 1100, and the newer ones named above.
bool isKnownVersion(std::int32_t version) noexcept;

// The fourth number of the header, which follows from the version alone.
std::int32_t headerFlagsFor(std::int32_t version) noexcept;
} // namespace ACIS
