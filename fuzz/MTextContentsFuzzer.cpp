// Arbitrary UTF-16 multiline text contents through the contents reader
// (normal and plain reading, fields on) and the layout (no width, a small
// width, long-word breaking) against a measurer with fixed glyph boxes. The
// first byte picks the mode and the width. Every laid-out position and the
// actual size must be finite.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/mtext/contents/WzMTextContents.h"
#include "database/mtext/layout/WzMTextLayoutEngine.h"
#include "database/text/WzDbTextMeasure.h"
#include "graphics/gi/WzGiTextStyle.h"
#include "runtime/WzFileStreams.h"
#include "runtime/WzRxInit.h"

namespace
{
[[noreturn]] void fail() { std::abort(); }

// Each character advances one text size times the width factor; blanks have
// no ink.
class FuzzBoxes : public WzDbTextMeasurer
{
public:
    void extents(WzDbDatabase*, const WzGiTextStyle& style, const WzString& text, WzGePoint3d& lo, WzGePoint3d& hi,
                 WzGePoint3d* pEnd) const override
    {
        const double unit = style.textSize() * style.xScale();
        const int n = text.getLength();
        if (pEnd) *pEnd = WzGePoint3d(n * unit, 0.0, 0.0);
        lo = WzGePoint3d(-0.05 * unit, -0.25 * style.textSize(), 0.0);
        hi = WzGePoint3d(n * unit, style.textSize(), 0.0);
    }
    double descentRatio(const WzGiTextStyle&, bool) const override { return 0.25; }
    int holdsCharacter(const WzGiTextStyle&, char16_t c) const override { return c & 1; }
};

bool startRuntime()
{
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
    rxInitialize(&s_services);
    static FuzzBoxes s_boxes;
    setTextMeasurer(&s_boxes);
    return true;
}

bool finite(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool s_started = startRuntime();
    (void)s_started;
    if (size < 1 || size > 8192) return 0;
    const std::uint8_t mode = data[0];
    std::u16string contents;
    for (std::size_t i = 1; i + 1 < size; i += 2) contents.push_back(char16_t(data[i] | (data[i + 1] << 8)));

    wzmtext::TextProps base;
    base.style.setTextSize(1.0);
    wzmtext::ReadOptions options;
    options.fields = true;
    options.plain = (mode & 1) != 0;
    const wzmtext::ContentsReading reading = wzmtext::readContents(contents, base, options);
    if (reading.fragments.empty() || !reading.fragments.back().isLast) fail();
    (void)wzmtext::plainText(reading);

    wzmtext::LayoutData layout;
    layout.textHeight = 1.0;
    static const double kWidths[] = {0.0, 0.5, 3.0, 40.0};
    layout.width = kWidths[(mode >> 1) & 3];
    layout.breakLongWords = (mode & 8) != 0;
    layout.attachment = 1 + (mode >> 4) % 9;
    layout.lineSpacingStyle = (mode & 0x80) ? 2 : 1;
    std::vector<wzmtext::TextFragment> out;
    WzGiTextStyle style;
    wzmtext::layoutMText(layout, WzString(contents.data(), int(contents.size())), style, nullptr, out);
    for (const wzmtext::TextFragment& f : out)
        if (!finite(f.position) || !finite(f.underlineEnd) || !finite(f.barEnd)) fail();
    if (!std::isfinite(layout.actualWidth) || !std::isfinite(layout.actualHeight)) fail();
    return 0;
}
