#pragma once
// The SAB tag bytes, and the tokens a record of unknown layout is kept as:
// each token is its SAB tag (its kind) and its SAT text (a record reference
// as the decimal record number, a position or vector as three numbers
// separated by single spaces).

#include <cstdint>
#include <string>
#include <vector>

namespace ACIS
{
enum SabTag : std::uint8_t
{
    kSabLong = 4,
    kSabDouble = 6,
    kSabString1 = 7,  // 1-byte length
    kSabString2 = 8,  // 2-byte length
    kSabString4 = 9,  // 4-byte length
    kSabTrue = 10,
    kSabFalse = 11,
    kSabPointer = 12,
    kSabNameLast = 13, // the last part of a name
    kSabNamePart = 14, // a part of a name followed by "-"
    kSabSubtypeStart = 15,
    kSabSubtypeEnd = 16,
    kSabRecordEnd = 17,
    kSabLiteral = 18,  // int32 length: a word, or a block of SAT text
    kSabPosition = 19,
    kSabVector = 20,
    kSabEnum = 21,
    kSabInt64 = 23,
};

struct AcisToken
{
    std::int32_t kind; // a SabTag; kSabNameLast for a name inside a subtype
    std::string text;
};

using AcisTokenList = std::vector<AcisToken>;
} // namespace ACIS
