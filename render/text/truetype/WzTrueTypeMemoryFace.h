#pragma once
// A TrueType or OpenType face held as bytes in memory (a font embedded in a
// drawing's source) instead of installed. While its handle lives, text
// styles whose typeface is the face's registered name draw with it; nothing
// is installed or written. The name is the font's own family with a number
// of its own ("DejaVu Sans (embedded 3)"), so that an embedded face (often a
// subset) never stands for an installed face of the family in another
// drawing, nor an installed one for it. Fonts opened from the face share its
// bytes, so the bytes live as long as the handle or any such font.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/text/WzString.h"

class WzTrueTypeMemoryFace
{
public:
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    // The first face of the bytes, registered; null, with the reason in
    // `why`, when the bytes are no font the TrueType services are known to
    // take (empty, truncated, tables outside the bytes, no family name, more
    // than the font file size limit, no scalable outlines).
    static std::shared_ptr<WzTrueTypeMemoryFace> registerFace(Bytes bytes, WzString& why);
    // The live face registered under the typeface; null when there is none.
    static std::shared_ptr<WzTrueTypeMemoryFace> find(const WzString& typeface);

    // Unregisters the name and lets the font table forget the fonts cached
    // under it.
    ~WzTrueTypeMemoryFace();
    WzTrueTypeMemoryFace(const WzTrueTypeMemoryFace&) = delete;
    WzTrueTypeMemoryFace& operator=(const WzTrueTypeMemoryFace&) = delete;

    const WzString& typeface() const noexcept { return m_typeface; }
    const std::u16string& family() const noexcept { return m_family; }
    bool bold() const noexcept { return m_bold; }
    bool italic() const noexcept { return m_italic; }
    const Bytes& bytes() const noexcept { return m_bytes; }

private:
    WzTrueTypeMemoryFace() = default;

    Bytes m_bytes;
    std::u16string m_family;
    WzString m_typeface;
    bool m_bold = false;
    bool m_italic = false;
};
