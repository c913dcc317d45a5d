// Faces given as bytes: they draw as their files do while their handle
// lives, their bytes outlive the handle in the fonts opened from them, and
// bytes that are no whole font never reach FreeType.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "gi/WzGiTextStyle.h"
#include "platform/WzFontCatalogue.h"
#include "render/text/WzDbFontServices.h"
#include "render/text/truetype/WzTrueTypeFont.h"
#include "render/text/truetype/WzTrueTypeMemoryFace.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzTypefaceDescriptor.h"
#include "tests/render/RenderFixture.h"

namespace
{
// Where this file is absent, memoryFaceBytes returns null and SetUp skips the test.
const char* const kMemoryFaceFile = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

std::shared_ptr<std::vector<std::uint8_t>> memoryFaceBytes()
{
    std::ifstream in(kMemoryFaceFile, std::ios::binary);
    if (!in) return nullptr;
    return std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                       std::istreambuf_iterator<char>());
}

// Stores v with its highest byte first, the byte order of font tables: 0x01020304 becomes 1, 2, 3,
// 4. The caller must leave four bytes from `at` on.
void memoryFacePut32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
}

// Offers no substitute name, so a font that comes back from the services was not chosen by this
// host.
struct MemoryFaceHost : HvHostAppServices
{
    WzString substituteFont(const WzString&, int) override { return WzString(); }
};

// The pointer is borrowed from the dictionary entry and must not be released. It is null when the
// entry is of another class.
WzDbFontServices* memoryFaceServices()
{
    return dynamic_cast<WzDbFontServices*>(rxServiceDictionary()->getAt(rxFontServicesKey()).get());
}

// Goes through a text style, so the typeface name is resolved by the font services and not by a
// direct call to the engine. Null means either that loading failed or that the loaded font is of
// another class. The smart pointer returned keeps the font after the local style and host are
// gone.
WzSmartPtr<WzTrueTypeFontFt> memoryFaceStyleFont(const WzString& typeface)
{
    WzStaticRxObject<MemoryFaceHost> host;
    WzGiTextStyle style;
    style.setFont(typeface, false, false, 0, 34);
    if (!memoryFaceServices()->loadTextStyleFonts(style, &host, nullptr)) return nullptr;
    return WzSmartPtr<WzTrueTypeFontFt>(dynamic_cast<WzTrueTypeFontFt*>(style.loadedFont().get()));
}
}  // namespace

class TrueTypeMemoryFaceTest : public RenderRuntimeTest
{
protected:
    static void SetUpTestSuite()
    {
        RenderRuntimeTest::SetUpTestSuite();
        registerTrueTypeClasses();
    }
    // Undoes the set-up in reverse: the TrueType classes go while the runtime they were registered
    // with is still up.
    static void TearDownTestSuite()
    {
        unregisterTrueTypeClasses();
        RenderRuntimeTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        clearReportedFontNames();
        m_pBytes = memoryFaceBytes();
        // Both are needed: the bytes make the face from memory, and the catalogue entry lets the
        // engine open the installed font it is compared with.
        if (!m_pBytes || !wz::platform::fontCatalogue().hasFamily(u"DejaVu Serif"))
            GTEST_SKIP() << "DejaVu Serif is not installed";
    }
    // Read afresh in SetUp for each test, so a test may drop its share of the bytes without
    // affecting the next.
    std::shared_ptr<std::vector<std::uint8_t>> m_pBytes;
};

TEST_F(TrueTypeMemoryFaceTest, AFaceFromMemoryDrawsAsItsFileAndOutlivesItsHandleInItsFonts)
{
    WzString why;
    std::shared_ptr<WzTrueTypeMemoryFace> pFace = WzTrueTypeMemoryFace::registerFace(m_pBytes, why);
    ASSERT_TRUE(pFace);
    EXPECT_EQ(pFace->family(), u"DejaVu Serif");
    const WzString typeface = pFace->typeface();
    // The first 23 characters are the family and the opening of the suffix; what follows tells
    // faces apart and is not fixed here.
    EXPECT_EQ(typeface.left(23), WzString(u"DejaVu Serif (embedded "));
    EXPECT_EQ(WzTrueTypeMemoryFace::find(typeface), pFace);
    // A second face of the same bytes has a name of its own.
    std::shared_ptr<WzTrueTypeMemoryFace> pOther = WzTrueTypeMemoryFace::registerFace(m_pBytes, why);
    ASSERT_TRUE(pOther);
    EXPECT_NE(pOther->typeface(), typeface);

    WzSmartPtr<WzTrueTypeFontFt> pFont = memoryFaceStyleFont(typeface);
    ASSERT_TRUE(pFont);
    EXPECT_TRUE(pFont->fromMemory());
    EXPECT_TRUE(pFont->faceFile().empty());
    WzTypefaceDescriptor described;
    pFont->fillTypeface(described);
    // The font reports the registered name, not the plain family, so the descriptor leads back to
    // this face and not to an installed one.
    EXPECT_EQ(described.typeface, typeface);
    // The same outlines as the installed file's.
    WzTypefaceDescriptor d;
    d.typeface = WzString(u"DejaVu Serif");
    WzStaticRxObject<WzTrueTypeEngineFt> engine;
    // Opened by family straight from the engine, which gives a font read from the installed file
    // to compare with.
    const WzSmartPtr<WzTrueTypeFontFt> pFile(dynamic_cast<WzTrueTypeFontFt*>(engine.createFont(WzString(), d).get()));
    ASSERT_TRUE(pFile);
    EXPECT_FALSE(pFile->fromMemory());
    for (char16_t c : {u'g', u'Q', u'&'})
    {
        std::vector<WzGePoint3d> a, b;
        std::vector<std::int32_t> fa, fb;
        ASSERT_TRUE(pFont->glyphShell(c, 100, a, fa));
        ASSERT_TRUE(pFile->glyphShell(c, 100, b, fb));
        ASSERT_EQ(a.size(), b.size()) << char(c);
        // The tolerance is zero on purpose: the same font data at the same size must give
        // identical points.
        for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i].distanceTo(b[i]), 0.0) << char(c) << i;
        EXPECT_EQ(fa, fb);
    }

    // The handle and the caller's bytes gone: the font keeps drawing from
    // the bytes it shares, the name is no longer a face.
    const char16_t unread = u'\u00e9';
    // pOther stays registered under its own name, so the lookups that follow also show that it
    // does not answer for this one.
    pFace.reset();
    m_pBytes.reset();
    EXPECT_FALSE(WzTrueTypeMemoryFace::find(typeface));
    std::vector<WzGePoint3d> late;
    std::vector<std::int32_t> lateFaces;
    // This letter was not asked for earlier, so its outline cannot come from a glyph already
    // loaded; it has to be read from the font data now.
    EXPECT_TRUE(pFont->glyphShell(unread, 100, late, lateFaces));
    EXPECT_FALSE(late.empty());
    const WzSmartPtr<WzTrueTypeFontFt> pAfter = memoryFaceStyleFont(typeface);
    // Either no font or a fallback is acceptable here, as long as it is not one made from memory.
    EXPECT_FALSE(pAfter && pAfter->fromMemory());
}

TEST_F(TrueTypeMemoryFaceTest, BytesThatAreNoWholeFontAreRefused)
{
    const std::vector<std::uint8_t>& real = *m_pBytes;
    // The first table record's offset and length fields.
    const std::size_t firstRecord = 12;
    struct Case
    {
        const char* label;
        std::shared_ptr<std::vector<std::uint8_t>> bytes;
    };
    // Edits a fresh copy each time, so one case cannot spoil the bytes of the next.
    auto edited = [&](auto edit) {
        auto p = std::make_shared<std::vector<std::uint8_t>>(real);
        edit(*p);
        return p;
    };
    // A font starts with a 12-byte header holding the table count in bytes 4 and 5, followed by
    // 16-byte records: tag, checksum, offset at +8, length at +12. Eleven bytes thus end one short
    // of the header. The collections are 18 bytes long: one counts no fonts, the other places its
    // single font at offset 0x7FFFFFFF.
    const std::vector<Case> cases = {
        {"none", nullptr},
        {"empty", std::make_shared<std::vector<std::uint8_t>>()},
        {"zeros", std::make_shared<std::vector<std::uint8_t>>(4096, 0)},
        {"eleven bytes", std::make_shared<std::vector<std::uint8_t>>(real.begin(), real.begin() + 11)},
        {"cut after the directory", std::make_shared<std::vector<std::uint8_t>>(real.begin(), real.begin() + 2000)},
        {"65535 tables", edited([](std::vector<std::uint8_t>& b) { b[4] = 0xFF, b[5] = 0xFF; })},
        {"no tables", edited([](std::vector<std::uint8_t>& b) { b[4] = 0, b[5] = 0; })},
        {"a table far past the end",
         edited([&](std::vector<std::uint8_t>& b) { memoryFacePut32(b, firstRecord + 8, 0xFFFFFFF0u); })},
        {"a table longer than the bytes",
         edited([&](std::vector<std::uint8_t>& b) { memoryFacePut32(b, firstRecord + 12, 0xFFFFFFFFu); })},
        {"a collection of no fonts",
         std::make_shared<std::vector<std::uint8_t>>(
             std::vector<std::uint8_t>{'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0})},
        {"a collection whose font lies past the end",
         std::make_shared<std::vector<std::uint8_t>>(
             std::vector<std::uint8_t>{'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0})},
        {"no name table", edited([&](std::vector<std::uint8_t>& b) {
             // Renames the tag to "xame" and leaves offsets and lengths as they were, so the
             // directory still describes tables that lie within the bytes.
             const std::size_t tables = (std::size_t(b[4]) << 8) | b[5];
             for (std::size_t i = 0; i < tables; ++i)
                 if (std::string(b.begin() + long(12 + 16 * i), b.begin() + long(16 + 16 * i)) == "name")
                     b[12 + 16 * i] = 'x';
         })},
    };
    for (const Case& c : cases)
    {
        // Declared inside the loop, so a reason left by one case cannot satisfy the check of the
        // next.
        WzString why;
        EXPECT_FALSE(WzTrueTypeMemoryFace::registerFace(c.bytes, why)) << c.label;
        EXPECT_FALSE(why.isEmpty()) << c.label;
    }
}
