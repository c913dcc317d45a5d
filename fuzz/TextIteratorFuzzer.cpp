// Arbitrary UTF-16 text through the text iterator with the built-in text
// font and a small big font, then drawn and measured by the default drawing
// context. The first byte picks raw text, the code page and the fonts. The
// iterator must end within one step per character, never read past the
// length (the text lies in a buffer of exactly that size), and every box
// and end point must be finite.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gi/WzGiModule.h"
#include "gi/WzGiTextStyle.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "render/text/WzDbFontServices.h"
#include "render/text/WzFontTable.h"
#include "render/text/WzGiDefaultContext.h"
#include "render/text/WzTextIterator.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/streams/WzStreamBuf.h"
#include "tests/render/ShxWriter.h"

namespace
{
[[noreturn]] void fail() { std::abort(); }

WzFontPtr g_pBig;

bool startRuntime()
{
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
    rxInitialize(&s_services);
    wzGiModuleEntry();
    registerFontServices();
    using namespace shxtest;
    static Bytes big = bigFont({{0x81, 0x9F}, {0xE0, 0xFC}}, "big", {8, 0, 0, 8, 0},
                               {Shape{0x8140, "a", {0x10, 0x14}}, Shape{0x82A0, "b", {7, 0, 0x81, 0x40, 0, 0, 8, 8}},
                                Shape{0x8141, "c", {7, 0x41}}});
    WzFlatMemStreamPtr pStream = newFlatMemStream(big.data(), big.size());
    g_pBig = loadShxFont(pStream.get());
    return true;
}

bool finite(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool s_started = startRuntime();
    (void)s_started;
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    const std::size_t n = (size - 1) / 2;
    std::unique_ptr<char16_t[]> text(new char16_t[n ? n : 1]);
    for (std::size_t i = 0; i < n; ++i) text[i] = char16_t(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
    const bool raw = (mode & 1) != 0;
    const std::int32_t codePages[] = {0, 30, 38, 39, 41, 29};
    const std::int32_t codePage = codePages[(mode >> 1) % 6];
    WzFontPtr pFont = (mode & 0x10) ? fontTable()->defaultGdtFont() : fontTable()->defaultTextFont();
    const WzFont* pBig = (mode & 0x20) ? g_pBig.get() : nullptr;

    WzTextIterator it(text.get(), std::int32_t(n), raw, codePage, pFont.get(), pBig);
    std::size_t steps = 0;
    while (it.nextChar() != 0)
        if (++steps > n) fail();
    if (it.position() > text.get() + n) fail();

    WzGiTextStyle style;
    style.set(WzString(u"missing.shx"), WzString(), 1.5, 0.8, (mode & 0x40) ? 0.3 : 0.0, 1.0, (mode & 0x80) != 0,
              false, false, false, false);
    style.setLoadedFont(WzRxObjectPtr(pFont.get()));
    style.setLoadedBigFont(WzRxObjectPtr(const_cast<WzFont*>(pBig)));
    style.setFontsLoaded(true);
    style.setCodePage(codePage);
    WzStaticRxObject<WzGiDefaultContext> ctx;
    WzGePoint3d lo, hi, end;
    ctx.textExtentsBox(style, text.get(), std::int32_t(n), raw ? 4 : 0, lo, hi, &end);
    if (!finite(lo) || !finite(hi) || !finite(end)) fail();
    ctx.drawText(&WzGiEmptyGeometry::kVoid(), WzGePoint3d(1, 2, 3), WzGeVector3d(0.5, 0.5, 0),
                 WzGeVector3d(-0.5, 0.5, 0), text.get(), std::int32_t(n), raw, &style, nullptr);
    if (textExtentsCacheSize() > 1000) clearTextExtentsCache();
    return 0;
}
