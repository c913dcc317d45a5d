// Reads arbitrary bytes as an SHX file and draws every listed shape in the
// four glyph slots, with and without a sequence handle, a big font also with
// a companion main font; then a string of its shapes is measured and drawn
// by the default drawing context (the font as main font, or as big font
// beside the built-in one). Every advance, box and point drawn must be
// finite; a read past the data must surface as WzError 28 and nothing else.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gi/WzGiModule.h"
#include "gi/WzGiTextStyle.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "render/text/WzFontTable.h"
#include "render/text/WzGiDefaultContext.h"
#include "render/text/WzShxFont.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
[[noreturn]] void fail() { std::abort(); }

void checkPoint(const WzGePoint3d& p)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) fail();
}

class CheckingSink : public WzGiEmptyGeometry
{
public:
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        if (n < 2) fail();
        for (std::uint32_t i = 0; i < n; ++i) checkPoint(p[i]);
    }
    void circArc3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, std::int32_t,
                        const WzGeVector3d*) override
    {
        checkPoint(a);
        checkPoint(b);
        checkPoint(c);
    }
    void circleProc(const WzGePoint3d& c, double r, const WzGeVector3d&, const WzGeVector3d*) override
    {
        checkPoint(c);
        if (!std::isfinite(r) || r < 0) fail();
    }
};

bool startRuntime()
{
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
    rxInitialize(&s_services);
    wzGiModuleEntry();
    registerFontClasses();
    return true;
}

bool finitePoint(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The font's shapes as one string, measured and drawn with the font as the
// style's font and, for a big font, as its big font.
void measureAndDraw(WzShxFont* pShx, const std::vector<std::uint16_t>& codes)
{
    std::u16string text;
    for (const std::uint16_t c : codes)
    {
        if (!c) continue;
        if (c > 0xFF && (pShx->kindFlags() & kFontBig))
        {
            text.push_back(char16_t(c >> 8));
            text.push_back(char16_t(c & 0xFF));
        }
        else text.push_back(char16_t(c));
    }
    if (text.empty()) return;
    const bool bBig = (pShx->kindFlags() & kFontBig) != 0;
    WzGiTextStyle style;
    style.set(WzString(u"fuzz.shx"), WzString(), 2.5, 0.75, 0.2, 1.0, false, false, false, false, false);
    style.setLoadedFont(WzRxObjectPtr(bBig ? fontTable()->defaultTextFont().get() : static_cast<WzFont*>(pShx)));
    style.setLoadedBigFont(WzRxObjectPtr(bBig ? static_cast<WzFont*>(pShx) : nullptr));
    style.setFontsLoaded(true);
    style.setShxFont(true);
    WzStaticRxObject<WzGiDefaultContext> ctx;
    for (const std::uint32_t flags : {0u, 4u, 8u, 0x18u})
    {
        WzGePoint3d lo, hi, end;
        ctx.textExtentsBox(style, text.c_str(), std::int32_t(text.size()), flags, lo, hi, &end);
        if (!finitePoint(lo) || !finitePoint(hi) || !finitePoint(end)) fail();
    }
    WzGePoint3d lo, hi;
    ctx.shapeExtentsBox(style, codes.back(), lo, hi);
    if (!finitePoint(lo) || !finitePoint(hi)) fail();
    CheckingSink sink;
    try
    {
        ctx.drawText(&sink, WzGePoint3d(1, 2, 3), WzGeVector3d(0.6, 0.8, 0), WzGeVector3d(-0.8, 0.6, 0),
                     text.c_str(), std::int32_t(text.size()), false, &style, nullptr);
    }
    catch (const WzError& e)
    {
        // A text with a broken glyph fails, after drawing the rest of it.
        if (e.code() != eInvalidIndex && e.code() != eKeyNotFound) fail();
    }
    clearTextExtentsCache();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool s_started = startRuntime();
    (void)s_started;
    std::vector<std::uint8_t> bytes(data, data + size);
    WzFlatMemStreamPtr pStream = newFlatMemStream(bytes.data(), bytes.size());
    WzFontPtr pFont;
    try
    {
        pFont = loadShxFont(pStream.get());
    }
    catch (const WzError&)
    {
        return 0;
    }
    auto* pShx = dynamic_cast<WzShxFont*>(pFont.get());
    if (!pShx) return 0;
    if (!std::isfinite(pShx->heightAbove())) fail();
    std::vector<std::uint16_t> codes;
    pShx->listGlyphCodes(codes);
    if (codes.size() > 64) codes.resize(64);
    CheckingSink sink;
    WzShxFontPtr pCompanion;
    for (int pass = 0; pass < 2; ++pass)
    {
        if (pass == 1)
        {
            if (!(pShx->kindFlags() & kFontBig)) break;
            pCompanion = tryCast<WzShxFont>(fontTable()->defaultTextFont().get());
            pShx->setCompanion(pCompanion.get());
        }
        for (const std::uint16_t code : codes)
        {
            for (const std::uint16_t flags : {0, 2, 0x40, 0x42})
            {
                WzGlyphDrawOptions options;
                options.flags = std::uint16_t(flags | 0x20C);
                SequenceHandlePtr pHandle = newSequenceHandle();
                for (SequenceHandle* pUse : {static_cast<SequenceHandle*>(nullptr), pHandle.get()})
                {
                    WzGeVector2d advance;
                    const WzResult r = pShx->emitGlyphSeq(code, advance, &sink, options, pUse);
                    if (r != eOk && r != eInvalidIndex && r != eKeyNotFound && r != eCharacterNotFound) fail();
                    if (!std::isfinite(advance.x) || !std::isfinite(advance.y)) fail();
                }
            }
        }
    }
    pShx->setCompanion(nullptr);
    measureAndDraw(pShx, codes);
    return 0;
}
