#pragma once
// Reads a photometric web file into its raw numbers. The file and a tilt
// file it names are found only through the host's confined search (beside
// the drawing and in the support folders), opened only when they are
// regular files of at most 4 MiB; lines longer than 64 Ki characters, counts
// that are not positive, above 10,000 or more values than the file has
// bytes, and numbers that are not finite fail the read.

#include <cstdint>
#include <functional>

#include "runtime/objects/WzRxObject.h"

class WzDbHostAppServices;
class WzString;
class WzStringBuf;
struct WzIesData;

class WzIesReader
{
public:
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t(4) << 20;
    static constexpr std::uint32_t kMaxLineLength = 65536;
    static constexpr std::int32_t kMaxAngles = 10000;

    // Opens a file the search finds for a name; null when there is none.
    using Opener = std::function<WzSmartPtr<WzStringBuf>(const WzString& name)>;

    // The record of the named web file; false (the record cleared) when it
    // cannot be found, opened or read.
    static bool readFile(const WzString& fileName, WzDbHostAppServices* pServices, WzRxObject* pDatabase,
                         WzIesData& data);
    // A text reader over the file the search finds for the name (hint 11),
    // or null.
    static WzSmartPtr<WzStringBuf> openTextFile(const WzString& fileName, WzDbHostAppServices* pServices,
                                                WzRxObject* pDatabase);
    // The record of the text, a tilt file opened through the opener; the
    // byte count bounds the values the counts may ask for.
    static bool read(WzStringBuf& text, std::uint64_t byteCount, const Opener& openTilt, WzIesData& data);
};
