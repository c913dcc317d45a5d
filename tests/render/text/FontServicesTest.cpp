/*
 * Exercises the font table and the registered font services with small shape files written to
 * temporary folders. A test fills in a text style, passes it to loadTextStyleFonts together with a
 * host, and then checks which fonts the style holds, what the host was asked to find and which
 * warnings it got. Loaded fonts are kept in the font table under a key made from the style's
 * descriptor, so a test that needs a fresh search has to use a new name or other values. The names
 * already reported as missing are remembered too, and are cleared before each test.
 */
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <sys/stat.h>

#include "gi/WzGiTextStyle.h"
#include "render/text/WzDbFontServices.h"
#include "render/text/WzFontTable.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzTypefaceDescriptor.h"
#include "tests/render/RenderFixture.h"

using namespace shxtest;

namespace
{
// Records what the font services ask; finds the files of `files` by name.
struct FontHost : HvHostAppServices
{
    // Matched exactly, letter case included, so an entry is found only under the spelling the
    // services ask for.
    std::map<std::u16string, WzString> files;
    std::map<std::u16string, WzString> fontMap;
    WzString alternate;
    // Name and hint of every findFile call in order, hits and misses alike.
    mutable std::vector<std::pair<std::u16string, int>> searches;
    std::vector<std::pair<std::u16string, std::u16string>> warnings;

    // The call is recorded before the lookup, so a test can also check that a search took place
    // for a file that does not exist, or that none took place.
    WzString findFile(const WzString& name, WzRxObject*, int hint) override
    {
        searches.emplace_back(std::u16string(name.chars()), hint);
        auto it = files.find(std::u16string(name.chars()));
        return it == files.end() ? WzString() : it->second;
    }
    WzString mappedFontName(const WzString& name, int kind) override
    {
        if (kind == 3) return WzString();
        auto it = fontMap.find(std::u16string(name.chars()));
        return it == fontMap.end() ? WzString() : it->second;
    }
    // Kinds 3 and 4 never get a substitute. For kind 1, "gdt" and "gdt.shx" in any letter case get
    // none either, so that an alternate font set by a test does not take the place of the built-in
    // gdt font.
    WzString substituteFont(const WzString& name, int kind) override
    {
        if (kind == 3 || kind == 4) return WzString();
        if (kind == 1 && (name.compareNoCase(WzString(u"gdt")) == 0 || name.compareNoCase(WzString(u"gdt.shx")) == 0))
            return WzString();
        return alternate;
    }
    void reportWarning(const WzString& group, const WzString& text) override
    {
        warnings.emplace_back(std::u16string(group.chars()), std::u16string(text.chars()));
    }
};

// Null if the dictionary has no entry under the key or one of another class. The caller does not
// own the result; it stays valid while the dictionary holds the object.
WzDbFontServices* services()
{
    return dynamic_cast<WzDbFontServices*>(rxServiceDictionary()->getAt(rxFontServicesKey()).get());
}

// Shape files written to a temporary folder.
struct FontFolder
{
    std::filesystem::path dir;
    FontFolder()
    {
        // The address tells apart two folders that exist at the same time, and the clock tells
        // apart folders made one after the other at the same stack address.
        dir = std::filesystem::temp_directory_path() /
              ("wz-fonts-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(dir);
    }
    // Also removes the pipes and links some tests create; links are removed themselves, not
    // followed to their targets.
    ~FontFolder() { std::filesystem::remove_all(dir); }
    // Writes or overwrites a file in the folder and returns its full path. The path is widened
    // byte by byte, which suits an ASCII temporary folder.
    WzString write(const std::string& name, const Bytes& bytes)
    {
        const std::filesystem::path p = dir / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const std::string s = p.string();
        return WzString(std::u16string(s.begin(), s.end()).c_str());
    }
};

// Each font has a single glyph: code 65 ("A") here, and 0x8140 in the big font, whose lead byte
// 0x81 lies in the declared range 0x81 to 0x9F.
const Bytes kMainFont = shapeFont({infoShape("main", 8, 2, 0), Shape{65, "A", {0x10}}});
const Bytes kBigFont = bigFont({{0x81, 0x9F}}, "big", {8, 0, 0, 8, 0}, {Shape{0x8140, "k", {0x10}}});
}  // namespace

class FontServicesTest : public RenderRuntimeTest
{
protected:
    // A missing font is reported once per name, so a name reported by an earlier test would
    // otherwise stay silent in a later one and upset its warning count.
    void SetUp() override { clearReportedFontNames(); }
};

TEST_F(FontServicesTest, BuiltInFontsHaveTheirNumbersAndHeaderValues)
{
    WzFontTable* pTable = fontTable();
    ASSERT_TRUE(pTable);
    struct Row
    {
        WzFontPtr pFont;
        std::size_t count;
        double above, below;
        std::uint32_t kind;
    } rows[] = {
        {pTable->defaultTextFont(), 108, 21, 6, 2},
        {pTable->defaultGdtFont(), 107, 21, 6, 66},
        {pTable->defaultShapeFont(), 1, 21, 6, 256},
        {WzFontPtr(pTable->newLinetypeShapesFont().get()), 7, 1, 0, 256},
    };
    for (const Row& row : rows)
    {
        ASSERT_TRUE(row.pFont);
        std::vector<std::uint16_t> codes;
        // The call returns the number of codes and fills the vector, which the drawing loop below
        // goes through.
        EXPECT_EQ(std::size_t(row.pFont->listGlyphCodes(codes)), row.count);
        EXPECT_EQ(row.pFont->heightAbove(), row.above);
        EXPECT_EQ(row.pFont->depthBelow(), row.below);
        EXPECT_EQ(row.pFont->kindFlags(), row.kind);
        EXPECT_TRUE(row.pFont->allowsVertical());
        // Every glyph draws without error inside a sane box.
        WzShxFont* pShx = dynamic_cast<WzShxFont*>(row.pFont.get());
        ASSERT_TRUE(pShx);
        for (const std::uint16_t code : codes)
        {
            // Shape 0 of an SHX font carries the header values and is no glyph, yet it can be in
            // the list.
            if (code == 0) continue;
            WzGlyphDrawOptions options;
            WzResult status = eOk;
            const ShxGlyph* pGlyph = pShx->getGlyph(code, options, false, nullptr, status);
            ASSERT_TRUE(pGlyph) << code;
            EXPECT_TRUE(pGlyph->valid) << code;
            // A generous box: with 21 above the baseline, x may run from -42 to 84 and y from -42
            // to 42; for the linetype shapes, with 1 above, the limit is 2.
            const double limit = 2.0 * row.above;
            EXPECT_GE(pGlyph->minPoint.x, -limit) << code;
            EXPECT_LE(pGlyph->maxPoint.x, 2 * limit) << code;
            EXPECT_GE(pGlyph->minPoint.y, -limit) << code;
            EXPECT_LE(pGlyph->maxPoint.y, limit) << code;
        }
    }
    std::vector<std::uint16_t> text;
    pTable->defaultTextFont()->listGlyphCodes(text);
    // The count checked above could be right with the wrong codes in the list, so some are looked
    // up by number.
    for (const std::uint16_t n : {0, 10, 32, 65, 126, 127, 128, 129, 176, 177, 216, 248, 256, 257, 258, 0xFFFD})
        EXPECT_TRUE(std::find(text.begin(), text.end(), n) != text.end()) << n;
    std::vector<std::uint16_t> gdt;
    pTable->defaultGdtFont()->listGlyphCodes(gdt);
    for (const std::uint16_t n : {127, 128, 129, 130, 131, 132, 256, 257, 258, 0xFFFD})
        EXPECT_TRUE(std::find(gdt.begin(), gdt.end(), n) != gdt.end()) << n;
    WzShxFontPtr pLinetype = pTable->newLinetypeShapesFont();
    const char16_t* names[] = {u"TRACK1", u"ZIG", u"BOX", u"CIRC1", u"BAT", u"AMZIGZAG"};
    // The shapes are numbered in the order of the array from 130 on: TRACK1 is 130, ZIG 131 and
    // AMZIGZAG 135.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pLinetype->shapeNumberByName(WzString(names[i])), 130 + i);
    // The capital letters of the text font stand on the baseline and reach 21.
    WzResult status = eOk;
    const ShxGlyph* pE =
        dynamic_cast<WzShxFont*>(pTable->defaultTextFont().get())->getGlyph(u'E', WzGlyphDrawOptions(), false, nullptr, status);
    ASSERT_TRUE(pE);
    EXPECT_EQ(pE->minPoint.y, 0.0);
    EXPECT_EQ(pE->maxPoint.y, 21.0);
}

TEST_F(FontServicesTest, TableKeysAndEntries)
{
    WzTypefaceDescriptor shx;
    shx.fileName = WzString(u"txt.shx");
    // The key joins the name, a tag for the kind of source ("_File" or "_Font") and ten digits,
    // all zero when no flags are set.
    EXPECT_EQ(fontTableKey(shx), WzString(u"txt.shx_File0000000000"));
    WzTypefaceDescriptor face;
    face.typeface = WzString(u"Arial");
    // Both bytes show up in the key in decimal with three digits each: 0xA1 is 161 and 0x22 is
    // 034, which gives 00 161 034 00.
    face.flags = 0x22 | (0xA1 << 8);
    const WzString plain = fontTableKey(face);
    EXPECT_EQ(plain, WzString(u"Arial_Font0016103400"));
    face.flags |= WzTypefaceDescriptor::kBold;
    // Bold and plain need different keys, or the second style to load would get the font of the
    // first.
    EXPECT_NE(fontTableKey(face), plain);
    WzTypefaceDescriptor upper;
    upper.fileName = WzString(u"TXT.shx");
    // Letter case counts in a key, unlike in the font map.
    EXPECT_NE(fontTableKey(upper), fontTableKey(shx));

    WzFontTable* pTable = fontTable();
    WzFontPtr a = pTable->defaultTextFont();
    WzFontPtr b = pTable->defaultGdtFont();
    pTable->add(WzString(u"key-test"), a.get(), WzString(u"/first"));
    // Adding under a key already taken changes nothing: the lookup below still gives the first
    // font and the first path.
    pTable->add(WzString(u"key-test"), b.get(), WzString(u"/second"));
    // A marker value. It is replaced on a hit, while the same marker in the miss below must
    // survive, so the path argument is written only when the key is found.
    WzString path(u"untouched");
    EXPECT_EQ(pTable->lookup(WzString(u"key-test"), path).get(), a.get());
    EXPECT_EQ(path, WzString(u"/first"));
    WzString absent(u"untouched");
    EXPECT_FALSE(pTable->lookup(WzString(u"KEY-TEST"), absent));
    EXPECT_EQ(absent, WzString(u"untouched"));
}

TEST_F(FontServicesTest, LoadingFilesByExtension)
{
    FontFolder folder;
    WzFontTable* pTable = fontTable();
    const WzString shx = folder.write("lower.shx", kMainFont);
    WzFontPtr pFont = pTable->loadFontFile(shx);
    ASSERT_TRUE(pFont);
    // A file that was really read reports 4, while the built-in text font reports 2, so this also
    // rules out the fallback.
    EXPECT_EQ(pFont->kindFlags(), 4u);
    // Missing or unreadable: the default text font; not a shape file: null.
    EXPECT_EQ(pTable->loadShapeFile(WzString(u"/nonexistent/nothing.shx")).get(), pTable->defaultTextFont().get());
    // The file can be opened and read, but its first line names no shape format. That gives null,
    // whereas a file that cannot be opened gives the default font, so a caller has to be ready for
    // both.
    const WzString junk = folder.write("junk.shx", headerBytes("nothing of the kind at all\r\n\x1a"));
    EXPECT_FALSE(pTable->loadShapeFile(junk));
    // A folder named like a font is not opened.
    std::filesystem::create_directory(folder.dir / "dir.shx");
    const std::string d = (folder.dir / "dir.shx").string();
    EXPECT_EQ(pTable->loadShapeFile(WzString(std::u16string(d.begin(), d.end()).c_str())).get(),
              pTable->defaultTextFont().get());
    // No TrueType engine: nothing for other extensions.
    EXPECT_FALSE(pTable->loadFontFile(WzString(u"/some/arial.ttf")));
}

TEST_F(FontServicesTest, PipesLinksAndCutFilesGiveTheDefaultOrNothing)
{
    FontFolder folder;
    WzFontTable* pTable = fontTable();
    auto wide = [](const std::filesystem::path& p) {
        const std::string s = p.string();
        return WzString(std::u16string(s.begin(), s.end()).c_str());
    };
    // A pipe (opening it would block until a writer comes), a link to it, a
    // link to itself and a dangling link: never opened, the default text font.
    const std::filesystem::path pipe = folder.dir / "pipe.shx";
    // Asserted, since without the pipe the first two names below would merely be a missing file
    // and a dangling link.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink(pipe, folder.dir / "topipe.shx");
    std::filesystem::create_symlink(folder.dir / "loop.shx", folder.dir / "loop.shx");
    // gone.shx is never created, so this link has no target.
    std::filesystem::create_symlink(folder.dir / "gone.shx", folder.dir / "dangling.shx");
    for (const char* name : {"pipe.shx", "topipe.shx", "loop.shx", "dangling.shx"})
        EXPECT_EQ(pTable->loadFontFile(wide(folder.dir / name)).get(), pTable->defaultTextFont().get()) << name;
    // A link to a real font loads it.
    const WzString real = folder.write("real.shx", kMainFont);
    std::filesystem::create_symlink(folder.dir / "real.shx", folder.dir / "toreal.shx");
    WzFontPtr pLinked = pTable->loadFontFile(wide(folder.dir / "toreal.shx"));
    ASSERT_TRUE(pLinked);
    EXPECT_TRUE(pLinked->holdsGlyph(u'A'));
    // The default text font has an "A" as well, so holding that glyph proves nothing by itself;
    // the different pointer shows that the linked file was loaded.
    EXPECT_NE(pLinked.get(), pTable->defaultTextFont().get());
    // Every cut of a shape font and of a big font: nothing, the default, or
    // a font whose glyphs draw finite points or fail alone.
    for (const Bytes* pBytes : {&kMainFont, &kBigFont})
        for (std::size_t n = 0; n < pBytes->size(); ++n)
        {
            // Puts the cut length into a failure message, as the loop runs through hundreds of
            // similar checks or fewer, depending on the font sizes.
            SCOPED_TRACE(n);
            // Takes the first n bytes, from the empty file up to one byte short of the whole font,
            // and overwrites the previous cut.
            const WzString cut = folder.write("cut.shx", Bytes(pBytes->begin(), pBytes->begin() + std::ptrdiff_t(n)));
            WzFontPtr pFont = pTable->loadFontFile(cut);
            // Null and the default font are both accepted outcomes; what follows is for cuts that
            // still loaded as a font.
            if (!pFont || pFont.get() == pTable->defaultTextFont().get()) continue;
            std::vector<std::uint16_t> codes;
            pFont->listGlyphCodes(codes);
            for (const std::uint16_t c : codes)
            {
                RecordingSink sink;
                // Starts from finite values, so a glyph that fails without touching the advance
                // passes, while one that writes NaN or infinity does not.
                WzGeVector2d advance(7, 7);
                const WzResult r = pFont->emitGlyph(c, advance, &sink, WzGlyphDrawOptions());
                // A damaged glyph may fail with one of these codes, but the error must stay with
                // that glyph and not surface as an exception or another result.
                EXPECT_TRUE(r == eOk || r == eInvalidIndex || r == eCharacterNotFound) << r;
                EXPECT_TRUE(std::isfinite(advance.x) && std::isfinite(advance.y));
                for (const RecordedPolyline& pl : sink.polylines)
                    for (const WzGePoint3d& q : pl.points) EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
            }
        }
}

TEST_F(FontServicesTest, StylesFindTheirFontsThroughTheHost)
{
    FontFolder folder;
    WzStaticRxObject<FontHost> host;
    host.files[u"main.shx"] = folder.write("main.shx", kMainFont);
    host.files[u"big.shx"] = folder.write("big.shx", kBigFont);

    // ".shp" is searched as ".shx"; the big font gets the main font as companion.
    WzGiTextStyle style;
    style.set(WzString(u"main.shp"), WzString(u"big.shx"), 1.0, 1.0, 0.0, 1.0, false, false, false, false, false);
    ASSERT_TRUE(services()->loadTextStyleFonts(style, &host, nullptr));
    // Both casts give null when the style holds no font, which the assertion below catches before
    // the pointers are used.
    WzFont* pFont = dynamic_cast<WzFont*>(style.loadedFont().get());
    WzShxFont* pBig = dynamic_cast<WzShxFont*>(style.loadedBigFont().get());
    ASSERT_TRUE(pFont && pBig);
    EXPECT_EQ(pFont->kindFlags(), 4u);
    // The very same object, not a second copy of the main font.
    EXPECT_EQ(pBig->companion(), pFont);
    // The big font keeps the name it was asked for, not the path in the temporary folder that the
    // host returned.
    EXPECT_EQ(pBig->fontFilePath(), WzString(u"big.shx"));
    EXPECT_TRUE(style.isShxFont());
    EXPECT_TRUE(style.fontsLoaded());
    bool searchedShx = false;
    // Looks for one matching entry because the services may ask for other names too. The hint is 1
    // for a text style; the shape-file test below expects 2.
    for (const auto& s : host.searches) searchedShx = searchedShx || (s.first == u"main.shx" && s.second == 1);
    EXPECT_TRUE(searchedShx);
    EXPECT_TRUE(host.warnings.empty());

    // A second style with the same descriptor is answered from the table.
    host.searches.clear();
    WzGiTextStyle again;
    // The same main font and values as before but no big font, so an empty search list means the
    // table answered for the main font.
    again.set(WzString(u"main.shp"), WzString(), 1.0, 1.0, 0.0, 1.0, false, false, false, false, false);
    services()->loadTextStyleFonts(again, &host, nullptr);
    EXPECT_TRUE(host.searches.empty());
    EXPECT_EQ(again.loadedFont().get(), style.loadedFont().get());

    // A style whose font file is a big font: default text font, big font set.
    host.files[u"big2.shx"] = folder.write("big2.shx", kBigFont);
    WzGiTextStyle named;
    named.set(WzString(u"big2.shx"), WzString(), 1.0, 1.0, 0.0, 1.0, false, false, false, false, false);
    services()->loadTextStyleFonts(named, &host, nullptr);
    EXPECT_EQ(named.loadedFont().get(), fontTable()->defaultTextFont().get());
    ASSERT_TRUE(named.loadedBigFont());
}

TEST_F(FontServicesTest, MissingFontsAreReportedOncePerName)
{
    WzStaticRxObject<FontHost> host;
    WzGiTextStyle gdt;
    // The host has no files and no alternate yet, so the built-in gdt font is the one left, and
    // using it is reported.
    gdt.set(WzString(u"gdt"), WzString(), 1.0, 1.0, 0.0, 1.0, false, false, false, false, false);
    services()->loadTextStyleFonts(gdt, &host, nullptr);
    EXPECT_EQ(gdt.loadedFont().get(), fontTable()->defaultGdtFont().get());
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0].first, u"FNTSUBST");
    EXPECT_EQ(host.warnings[0].second, u"Substituting font \"gdt\" by default gdt font.");

    for (int i = 0; i < 2; ++i)
    {
        WzGiTextStyle missing;
        // Two heights make two different descriptors, so the second style is not simply answered
        // from the table; it still adds no warning because the font name is the same.
        missing.set(WzString(u"nowhere.shx"), WzString(), 1.0 + i, 1.0, 0.0, 1.0, false, false, false, false, false);
        missing.setStyleName(WzString(i ? u"B" : u"A"));
        services()->loadTextStyleFonts(missing, &host, nullptr);
        EXPECT_EQ(missing.loadedFont().get(), fontTable()->defaultTextFont().get());
    }
    // One warning for gdt and one for nowhere.shx, although two styles asked for the latter.
    ASSERT_EQ(host.warnings.size(), 2u);
    EXPECT_EQ(host.warnings[1].second, u"Substituting font \"nowhere.shx\" by default font.");

    // Found through the alternate font: 844 and 845, once.
    FontFolder folder;
    host.files[u"alt.shx"] = folder.write("alt.shx", kMainFont);
    // Set only now, so the styles above ended at the built-in fonts.
    host.alternate = WzString(u"alt.shx");
    WzGiTextStyle alt;
    alt.set(WzString(u"lost"), WzString(), 1.0, 1.0, 0.0, 1.0, false, false, false, false, false);
    services()->loadTextStyleFonts(alt, &host, nullptr);
    EXPECT_EQ(dynamic_cast<WzFont*>(alt.loadedFont().get())->kindFlags(), 4u);
    // The two from before plus a pair for this style: the substitution and the path of the font
    // used.
    ASSERT_EQ(host.warnings.size(), 4u);
    // The style asked for "lost"; the message shows the name with the extension it was searched
    // under.
    EXPECT_EQ(host.warnings[2].second, u"Substituting font \"lost.shx\" by font \"alt.shx\"");
    // Just the first 15 characters, up to and including the quote, because the path after them
    // lies in a folder named differently in each run.
    EXPECT_EQ(host.warnings[3].second.substr(0, 15), u"  (font path: \"");
}

TEST_F(FontServicesTest, ShapeFileStylesAndNoDatabase)
{
    WzStaticRxObject<FontHost> host;
    // A shape-file style that nothing finds: the one-shape font, no report;
    // "ltypeshp": the built-in linetype symbols.
    WzGiTextStyle shapes;
    shapes.set(WzString(u"symbols.shx"), WzString(), 1.0, 1.0, 0.0, 1.0, false, false, false, false, false);
    // This flag changes the fallback from the default text font to the one-shape font and keeps
    // the host free of warnings.
    shapes.setShapeFile(true);
    services()->loadTextStyleFonts(shapes, &host, nullptr);
    EXPECT_EQ(shapes.loadedFont().get(), fontTable()->defaultShapeFont().get());
    EXPECT_TRUE(host.warnings.empty());
    bool compiledHint = false;
    // Shape-file styles search with hint 2, where text styles use 1.
    for (const auto& s : host.searches) compiledHint = compiledHint || (s.first == u"symbols.shx" && s.second == 2);
    EXPECT_TRUE(compiledHint);

    WzGiTextStyle ltype;
    ltype.set(WzString(u"ltypeshp.shx"), WzString(), 1.0, 1.0, 0.0, 1.0, false, false, false, false, false);
    ltype.setShapeFile(true);
    services()->loadTextStyleFonts(ltype, &host, nullptr);
    WzShxFont* pLt = dynamic_cast<WzShxFont*>(ltype.loadedFont().get());
    ASSERT_TRUE(pLt);
    // ZIG is the second of the built-in linetype shapes, which count from 130.
    EXPECT_EQ(pLt->shapeNumberByName(WzString(u"ZIG")), 131);

    // No database: no search, built-in defaults.
    host.searches.clear();
    WzGiTextStyle none;
    none.set(WzString(u"other.shx"), WzString(), 1.0, 1.0, 0.0, 1.0, false, false, false, false, false);
    services()->loadTextStyleFonts(none, nullptr, nullptr);
    EXPECT_TRUE(host.searches.empty());
    EXPECT_EQ(none.loadedFont().get(), fontTable()->defaultTextFont().get());
    // The style counts as loaded even though it got nothing but a default.
    EXPECT_TRUE(none.fontsLoaded());

    // The style loads through the registered services itself.
    WzGiTextStyle self;
    self.set(WzString(u"gdt.shx"), WzString(), 1.0, 1.0, 0.0, 1.0, false, false, false, false, false);
    // Takes no services object: the style has to find the registered one by itself, and the null
    // database again leads to the built-in font.
    self.loadFonts(nullptr);
    EXPECT_EQ(self.loadedFont().get(), fontTable()->defaultGdtFont().get());
}

TEST_F(FontServicesTest, TrueTypeStylesGetTheDefaultTextFontWithoutAnEngine)
{
    WzStaticRxObject<FontHost> host;
    WzGiTextStyle style;
    style.setFont(WzString(u"Arial"), true, false, 0, 34);
    services()->loadTextStyleFonts(style, &host, nullptr);
    EXPECT_EQ(style.loadedFont().get(), fontTable()->defaultTextFont().get());
    ASSERT_EQ(host.warnings.size(), 1u);
    // A typeface is reported by its plain name, without an added extension.
    EXPECT_EQ(host.warnings[0].second, u"Substituting font \"Arial\" by default font.");

    // An object of another class under the engine's name is refused.
    WzRxObjectPtr pStranger(newSequenceHandle().get());
    rxSystemRegistry()->putAt(WzString(u"TT_FONT_ENGINE"), pStranger.get());
    try
    {
        fontTable()->loadFontFile(WzString(u"/fonts/arial.ttf"));
        // Reached only if the load did not throw.
        ADD_FAILURE();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotThatKindOfClass);
    }
    // The registry is shared by the whole process. If the entry stayed, later loads of files with
    // other extensions would throw instead of giving null.
    rxSystemRegistry()->remove(WzString(u"TT_FONT_ENGINE"));
}

TEST_F(FontServicesTest, ClassRegistrationTwiceAndUnregisteredFail)
{
    // Turns a thrown WzError into its code and gives 0 when nothing was thrown, so each call can
    // be checked in one line.
    auto codeOf = [](auto&& f) -> int {
        try
        {
            f();
        }
        catch (const WzError& e)
        {
            return e.code();
        }
        return 0;
    };
    EXPECT_EQ(codeOf([] { WzShxFont::rxInit(); }), 313);
    EXPECT_EQ(codeOf([] { WzShxBigFont::rxInit(); }), 313);
    // The refused second registration must leave the first one intact, so the class can still be
    // created by name.
    EXPECT_TRUE(createObjectOfClass(WzString(u"WzShxBigFont")));
    EXPECT_EQ(WzShxBigFont::desc()->parentClass(), WzShxFont::desc());
    EXPECT_EQ(WzShxFont::desc()->parentClass(), WzFont::desc());
    // Unregistering what is not registered.
    SequenceHandle::rxUninit();
    EXPECT_EQ(codeOf([] { SequenceHandle::rxUninit(); }), 255);
    // Registers the class again, because other tests create sequence handles and would otherwise
    // find it gone.
    SequenceHandle::rxInit();
}

// The host's own search: a style's font names that lead out of the search
// folders (parent steps, absolute paths, links) or name no regular file (a
// pipe) never reach the font reader; the style gets the default font.
TEST_F(FontServicesTest, StyleFontNamesLeavingTheSearchFoldersOrNamingPipesAreNotOpened)
{
    // Keeps the inherited file search, which is what is under test, and merely drops the warnings.
    struct ConfinedHost : HvHostAppServices
    {
        void reportWarning(const WzString&, const WzString&) override {}
    };
    FontFolder inside, outside;
    // A valid font, so opening it by mistake would give the style a font other than the default
    // and the test would notice.
    const WzString secret = outside.write("secret.shx", kMainFont);
    const WzString own = inside.write("own.shx", kMainFont);
    ASSERT_EQ(::mkfifo((inside.dir / "pipe.shx").c_str(), 0600), 0);
    std::filesystem::create_symlink(outside.dir / "secret.shx", inside.dir / "link.shx");
    WzStaticRxObject<ConfinedHost> host;
    // Just the one folder is searched; the other one can be reached only by leaving it.
    host.setSupportFolders({inside.dir.string()});
    // Both folders lie side by side in the temporary folder, so "../" and this name lead from one
    // into the other.
    const std::string outsideName = outside.dir.filename().string();
    const std::string secretPath = (outside.dir / "secret.shx").string();
    struct Case
    {
        std::string name;
        bool found;
    };
    const Case cases[] = {
        {"own.shx", true},
        {"../" + outsideName + "/secret.shx", false},
        {secretPath, false},
        {"link.shx", false},
        {"pipe.shx", false},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzGiTextStyle style;
        const WzString name(std::u16string(c.name.begin(), c.name.end()).c_str());
        // Distinct heights keep the font table from answering from an earlier case.
        style.set(name, WzString(), 1.0 + n++, 1.0, 0.0, 1.0, false, false, false, false, false);
        // Loading succeeds in every case, found or not; the difference shows in the font and path
        // checked below.
        ASSERT_TRUE(services()->loadTextStyleFonts(style, &host, nullptr));
        EXPECT_TRUE(style.fontsLoaded());
        ASSERT_TRUE(style.loadedFont());
        if (c.found)
        {
            EXPECT_EQ(style.loadedFontPath(), own);
        }
        else
        {
            EXPECT_EQ(style.loadedFont().get(), fontTable()->defaultTextFont().get());
            // The path is checked besides the font, so the style does not name the outside file
            // while holding the default font.
            EXPECT_NE(style.loadedFontPath(), secret);
        }
    }
}
