// Reads arbitrary bytes as a TrueType, OpenType or collection file: first
// its name tables (family names and style), then, written to a scratch file,
// as the font file a text style names. When a face opens, the codes 32 to
// 255 it holds are drawn at the coarse, the middle and the finest deviation
// and in path form. Every advance and point must be finite and every face
// list index inside its points.

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gi/WzGiModule.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "platform/WzSfntNames.h"
#include "render/text/WzDbFontServices.h"
#include "render/text/truetype/WzTrueTypeFont.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/text/WzTypefaceDescriptor.h"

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
    void shellProc(std::uint32_t n, const WzGePoint3d* p, std::int32_t size, const std::int32_t* faces,
                   const WzGiEdgeData*, const WzGiFaceData*, const WzGiVertexData*) override
    {
        for (std::uint32_t i = 0; i < n; ++i) checkPoint(p[i]);
        // Every index of the face list lies inside the points.
        for (std::int32_t i = 0; i < size;)
        {
            const std::int32_t count = std::abs(faces[i]);
            if (count == 0 || i + count >= size) fail();
            for (std::int32_t k = 1; k <= count; ++k)
                if (faces[i + k] < 0 || std::uint32_t(faces[i + k]) >= n) fail();
            i += count + 1;
        }
    }
    void ttfPolyDrawProc(std::uint32_t n, const WzGePoint3d* p, std::uint32_t, const std::int32_t*,
                         const std::uint8_t*, const WzGiFaceData*) override
    {
        for (std::uint32_t i = 0; i < n; ++i) checkPoint(p[i]);
    }
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        for (std::uint32_t i = 0; i < n; ++i) checkPoint(p[i]);
    }
};

std::string& scratchFile()
{
    static std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/wz-ttfuzz-" + std::to_string(::getpid()) + ".ttf";
    }();
    return path;
}

bool startRuntime()
{
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
    rxInitialize(&s_services);
    wzGiModuleEntry();
    registerFontServices();
    registerTrueTypeClasses();
    std::atexit([] { std::remove(scratchFile().c_str()); });
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool s_started = startRuntime();
    (void)s_started;
    {
        std::vector<std::uint8_t> copy(data, data + size);
        wz::platform::WzMemoryByteSource source(copy.data(), copy.size());
        std::vector<wz::platform::WzSfntFaceNames> faces;
        if (wz::platform::readSfntFile(source, faces) && faces.size() > wz::platform::kMaxCollectionFonts) fail();
        for (const auto& face : faces)
            if (face.families.size() > wz::platform::kMaxFamilyNames) fail();
    }
    FILE* f = std::fopen(scratchFile().c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    const std::u16string wide(scratchFile().begin(), scratchFile().end());
    const WzString path(wide.c_str(), int(wide.size()));
    WzTypefaceDescriptor descriptor;
    WzStaticRxObject<WzTrueTypeEngineFt> engine;
    WzFontPtr pFont;
    try
    {
        pFont = engine.createFont(path, descriptor);
    }
    catch (const WzError&)
    {
        return 0;
    }
    if (!pFont) return 0;
    if (!std::isfinite(pFont->heightAbove()) || !std::isfinite(pFont->depthBelow())) fail();
    CheckingSink sink;
    struct Pass
    {
        std::uint16_t quality;
        std::uint16_t flags;
    } passes[] = {{50, 0}, {75, 0}, {100, 0}, {50, WzGlyphDrawOptions::kTrueTypeSwitch2}};
    for (const Pass& pass : passes)
    {
        WzGlyphDrawOptions props;
        props.textQuality = pass.quality;
        props.flags = std::uint16_t(pass.flags | WzGlyphDrawOptions::kUnderline);
        for (char16_t c = 32; c <= 255; ++c)
        {
            // Codes the face lacks come from the installed faces, not the input.
            if (!pFont->holdsGlyph(c)) continue;
            WzGeVector2d adv;
            pFont->emitGlyph(c, adv, &sink, props);
            if (!std::isfinite(adv.x) || !std::isfinite(adv.y)) fail();
        }
    }
    return 0;
}
