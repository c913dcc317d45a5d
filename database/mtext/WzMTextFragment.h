#pragma once
// One laid-out fragment of a multiline text as the fragment enumeration
// hands it to a caller: self-contained (position, characters, fonts, sizes,
// flags and line points) and with a code telling whether the fonts changed
// since the previous fragment.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/text/WzString.h"

namespace wzmtext
{
struct TextFragment;
}

struct WzMTextFragment
{
    WzGePoint3d location;
    WzString text;         // a tab: one TAB character
    WzString fontFile;     // shape fonts only
    WzString bigFontFile;  // shape fonts only
    double extentsWidth = 0.0, extentsHeight = 0.0;
    double textHeight = 0.0, widthFactor = 0.0, obliqueAngle = 0.0, trackingFactor = 0.0;
    WzCmEntityColor color{std::uint32_t(WzCmEntityColor::kByColor) << 24};
    bool vertical = false, isStackTop = false, isStackBottom = false;
    bool underlined = false, overlined = false, strikethrough = false;
    WzGePoint3d underlinePoints[2], overlinePoints[2], strikePoints[2];
    WzString typeface;  // other fonts
    std::int32_t charset = 0;
    bool bold = false, italic = false;
    // 0 the previous fragment's fonts, 1 back to the text style's own, 2 others.
    std::int32_t fontChange = 0;
    bool lineBreak = false, paragraphBreak = false;

    // Everything but fontChange and the box from a laid-out fragment.
    void assign(const wzmtext::TextFragment& fragment);
};

// The enumeration's callback: 0 ends it.
using WzMTextFragmentFunction = std::int32_t (*)(WzMTextFragment* pFragment, void* pContext);
