#pragma once
// Drawing release codes by name. A file's release is compared only through
// these names: since(version, WzDwgVersion::R2000) rather than version >= 22.

enum class WzDwgVersion : int
{
#define WZ_DWG_VERSION(name, code, text) name = code,
#define WZ_DWG_RELEASE(name, first, last) name = first,
#include "runtime/versions/WzDwgVersions.def"
#undef WZ_DWG_VERSION
#undef WZ_DWG_RELEASE
    // The answer for a text that names no release.
    Unknown = 32766,
    // What the engine writes, and what a filer without a controller answers.
    Current = 33,
};

// The code a file or filer reports for a release.
constexpr int dwgCode(WzDwgVersion v) noexcept { return static_cast<int>(v); }

// A file's code is that of one release text: version == WzDwgVersion::AC1021.
constexpr bool operator==(int version, WzDwgVersion v) noexcept { return version == static_cast<int>(v); }

// True when a file of the given code is of the release `v` or later.
constexpr bool since(int version, WzDwgVersion v) noexcept { return version >= static_cast<int>(v); }

// True when a file of the given code is older than the release `v`.
constexpr bool before(int version, WzDwgVersion v) noexcept { return version < static_cast<int>(v); }

// Every release text with its code, in the order of the table.
struct WzDwgVersionText
{
    const char* text;
    WzDwgVersion version;
};
inline constexpr WzDwgVersionText kWzDwgVersionTexts[] = {
#define WZ_DWG_VERSION(name, code, text) {text, WzDwgVersion::name},
#include "runtime/versions/WzDwgVersions.def"
#undef WZ_DWG_VERSION
};
