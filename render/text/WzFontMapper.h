#pragma once
// A font map: for a font name used in drawings, the font file to use instead,
// read from a text file of "name;file" lines. One process-wide mapper serves
// every drawing; it is made by the first load and lives until released.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"

class WzFontMapper : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzFontMapper)

    // Parses the bytes (each byte one character, no code-page conversion)
    // into the map and makes it active; keys already present keep their values.
    void parse(const std::uint8_t* pBytes, std::size_t count);
    bool isActive() const noexcept { return m_active; }
    // The value stored under the upper-cased name; empty when inactive or absent.
    WzString lookup(const WzString& name) const;
    // The full resolution (file names without extension tried as ".SHX",
    // folders and trailing underscores dropped); empty when nothing applies.
    // A name already being resolved ends the chain with the value reached.
    WzString resolve(const WzString& name) const;
    std::size_t size() const noexcept { return m_entries.size(); }

private:
    struct Less
    {
        bool operator()(const WzString& a, const WzString& b) const { return a.compare(b) < 0; }
    };
    WzString resolveGuarded(const WzString& name, std::set<WzString, Less>& resolving) const;
    std::map<WzString, WzString, Less> m_entries;
    bool m_active = false;
};

// Maps larger than this are not read.
constexpr std::size_t kMaxFontMapSize = std::size_t(1) << 20;

// The process-wide mapper (null before the first load).
WzFontMapper* fontMapper();
// Makes the process-wide mapper when there is none and parses the bytes into it.
void loadFontMap(const std::uint8_t* pBytes, std::size_t count);
// Loads a map file: false for a file that is missing, no regular file or
// larger than kMaxFontMapSize (nothing is loaded then).
bool loadFontMapFile(const WzString& path);
void releaseFontMap();
