// Arbitrary UTF-16 multiline text contents through the contents reader
// (normal and plain reading, fields on) and the layout (no width, a small
// width, long-word breaking; horizontal and vertical) against a measurer
// with fixed glyph boxes. The first byte picks the mode and the width. Inputs of nine bytes or more also
// run the column engine with settings from their last eight bytes (type,
// count 0..32767, manual heights, auto height, attachment) and the
// background boxes and columns outline of the result (background flags,
// scale factor). Every laid-out position, box point and size must be finite.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/mtext/WzDbMTextImpl.h"
#include "database/mtext/contents/WzMTextContents.h"
#include "database/mtext/layout/WzMTextLayoutEngine.h"
#include "database/text/WzDbTextMeasure.h"
#include "gi/WzGiTextStyle.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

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

void runColumns(const std::uint8_t* k, const std::u16string& contents)
{
    wzmtext::ColumnSettings columns;
    columns.type = k[0] % 3;
    if (columns.type == 0) columns.type = 1;
    columns.count = (k[1] | (k[2] << 8)) & 0x7FFF;
    columns.width = k[3] * 0.25;
    columns.gutter = (k[4] & 15) * 0.25;
    columns.autoHeight = (k[5] & 1) != 0;
    for (int i = 0; i < (k[5] >> 1) % 8; ++i) columns.heights.push_back(double(k[6]) * 0.1 * (i + 1));
    columns.definedHeight = (k[4] >> 4) * 0.5;
    wzmtext::LayoutData layout;
    layout.textHeight = 1.0;
    layout.attachment = 1 + (k[7] >> 4) % 9;
    std::vector<wzmtext::TextFragment> out;
    WzGiTextStyle style;
    wzmtext::layoutMTextColumns(layout, columns, WzString(contents.data(), int(contents.size())), style, nullptr,
                                out);
    for (const wzmtext::TextFragment& f : out)
        if (!finite(f.position)) fail();
    if (!std::isfinite(layout.actualWidth) || !std::isfinite(layout.actualHeight) || layout.columnBreaks > 65535)
        fail();

    WzMTextRendererData r;
    r.m_textHeight = 1.0;
    r.m_attachment = std::uint8_t(layout.attachment);
    r.m_actualWidth = layout.actualWidth;
    r.m_actualHeight = layout.actualHeight;
    r.m_columnBreaks = layout.columnBreaks;
    r.m_definedHeight = columns.definedHeight;
    WzMTextColumnsData c;
    c.m_columnType = columns.type;
    c.m_columnCount = columns.count;
    c.m_columnWidth = columns.width;
    c.m_columnGutter = columns.gutter;
    c.m_columnAutoHeight = columns.autoHeight;
    c.m_columnHeights = columns.heights;
    c.m_columnWidthsUsed = columns.widthsUsed;
    c.m_columnHeightsUsed = columns.heightsUsed;
    c.m_lastColumnHeight = columns.lastColumnHeight;
    WzMTextBackgroundData g;
    g.m_backgroundFlags = std::uint8_t(k[7] & 0x13);
    static const double kFactors[] = {1.0, 1.5, 5.0, -1.1, -2.2, -1.25, -2.5, 3.0};
    g.m_backgroundScaleFactor = kFactors[k[7] & 7];
    std::vector<WzGePoint3d> boxes, outline;
    WzDbMTextImpl::backgroundBoxes(g, r, c, boxes, outline);
    if (boxes.size() % 5 != 0 || boxes.size() > 5 * 102) fail();
    for (const WzGePoint3d& q : boxes)
        if (!finite(q)) fail();
    for (const WzGePoint3d& q : outline)
        if (!finite(q)) fail();
}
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
        if (!finite(f.position) || !finite(f.linePoints().underlineEnd) || !finite(f.linePoints().barEnd)) fail();
    if (!std::isfinite(layout.actualWidth) || !std::isfinite(layout.actualHeight)) fail();

    // The same text flowing down in columns.
    wzmtext::LayoutData down = layout;
    out.clear();
    style.setVertical(true);
    wzmtext::layoutMTextVertical(down, WzString(contents.data(), int(contents.size())), style, nullptr, out);
    for (const wzmtext::TextFragment& f : out)
        if (!finite(f.position)) fail();
    if (!std::isfinite(down.actualWidth) || !std::isfinite(down.actualHeight)) fail();
    if (size >= 9) runColumns(data + size - 8, contents);
    return 0;
}
