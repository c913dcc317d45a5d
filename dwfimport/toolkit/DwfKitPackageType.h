#pragma once
// The kind of a DWF input, told from its first twelve bytes: a DWF package
// ("(DWF V06.00)" and later), an older DWF that is one W2D stream, a bare W2D
// stream ("(W2D V06.00)" and later), a ZIP package (DWFx), or none of these.
// This check is the only part of DWF reading done on the bytes themselves.

#include <cstddef>
#include <cstdint>

namespace DwfKit {

// The numbers callers switch on (kinds 1, 6 and 7 are never produced here;
// readers of other kinds of package may give them).
enum class DwfInputKind : std::int32_t
{
    kPackage = 0,        // "(DWF V" version 6.00 or later
    kPackageOther = 1,
    kW2dStream = 2,      // "(W2D V" version 6.00 or later
    kOldDwfStream = 3,   // "(DWF V" before 6.00: one W2D stream
    kZipPackage = 4,     // a ZIP local file header
    kUnknown = 5,        // no known kind; also "(W2D V" before 6.00
    kZipPackageOther = 6,
    kZipPackageOther2 = 7,
};

inline constexpr std::size_t kDwfHeaderSize = 12;

// The kind of the header bytes; fewer than twelve bytes are of no known kind.
// *pVersion (when given) receives the version as a number (6.00 giving 600),
// -1 when the header carries none.
DwfInputKind dwfInputKind(const std::uint8_t* pBytes, std::size_t nBytes, std::int32_t* pVersion = nullptr);

// What the header's kind is, in words ("a DWF package of version 6.00", "no
// DWF, DWFx or W2D header"), for reasons shown to the user.
const char16_t* dwfInputKindText(DwfInputKind kind);

} // namespace DwfKit
