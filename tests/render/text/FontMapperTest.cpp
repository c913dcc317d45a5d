/*
 * Checks how text made of "name;value" lines becomes a font map and how names are looked up in it.
 * The tests work at three levels: a mapper parsed straight from bytes, the process-wide map filled
 * by loadFontMap, and lookupFontMap, which asks a host for the map file. A plain lookup takes one
 * step through the map, while resolving follows value after value until the chain ends. The
 * process-wide map outlives a single call, so the tests that use it release it before they begin
 * and again when they are done.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "render/text/WzFontMapper.h"
#include "render/text/WzTextCodes.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "tests/render/RenderFixture.h"
#include "runtime/objects/WzRxObject.h"

namespace
{
// The length is handed to parse, so the text needs no terminator and an empty string is parsed as
// zero bytes.
WzSmartPtr<WzFontMapper> mapperOf(const std::string& text)
{
    WzSmartPtr<WzFontMapper> p(new WzRxObjectImpl<WzFontMapper>(), kWzAttach);
    p->parse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return p;
}

// Keeps the low byte of each character, which is enough for the ASCII names compared here; U+0141
// would come out as "A" (0x41).
std::string narrow(const WzString& s)
{
    std::string out;
    for (int i = 0; i < s.getLength(); ++i) out += char(s.chars()[i]);
    return out;
}
}  // namespace

TEST(FontMapper, ParsingLinesKeysAndValues)
{
    struct Case
    {
        const char* what;
        std::string map;
        const char* name;
        const char* lookup;
    };
    // The first ';' ends the key. In "a;b;c.shx" the value is the rest, "b;c.shx", with its own
    // separator dropped. "abc" without a separator does not claim the key, so the later "abc;x"
    // still counts as the first value.
    const Case cases[] = {
        {"any letter case", "txt;simplex.shx\r\nromans;romant.shx\r\n", "TxT", "simplex.shx"},
        {"second line", "txt;simplex.shx\nromans;romant.shx\n", "romans", "romant.shx"},
        {"a key keeps its blanks", "TXT ;simplex.shx\n", "TXT", ""},
        {"... and is found with them", "TXT ;simplex.shx\n", "txt ", "simplex.shx"},
        {"last line without a break", "x;y\nabc;def", "ABC", "def"},
        {"last line needs a value", "x;y\nabc;", "abc", ""},
        {"broken lines keep empty values", "abc;\n", "abc", ""},
        {"further separators are dropped", "a;b;c.shx\n", "a", "bc.shx"},
        {"a line without separator is ignored", "abc\nabc;x\n", "abc", "x"},
        {"the first value stays", "a;first\na;second\n", "a", "first"},
        {"blanks in the value stay", "a; spaced value \n", "a", " spaced value "},
    };
    for (const Case& c : cases)
    {
        // Each row gets its own mapper; otherwise the rule that the first value stays would carry
        // keys from one row into the next.
        const auto p = mapperOf(c.map);
        EXPECT_TRUE(p->isActive()) << c.what;
        EXPECT_EQ(narrow(p->lookup(WzString(std::u16string(c.name, c.name + std::strlen(c.name)).c_str()))),
                  c.lookup)
            << c.what;
    }
    // An empty file still makes the map active; every name maps to nothing.
    const auto empty = mapperOf("");
    EXPECT_TRUE(empty->isActive());
    EXPECT_TRUE(empty->resolve(WzString(u"txt")).isEmpty());
    // Bytes that are no text are kept as characters.
    const auto binary = mapperOf(std::string("\xff\x01;\x80\n", 5));
    // Byte 0x80 must come back as U+0080, neither decoded nor sign-extended; widening it through a
    // signed char would give 0xFF80.
    EXPECT_EQ(binary->lookup(WzString(std::u16string{u'\xff', u'\x01'}.c_str())).chars()[0], u'\x80');
    // An inactive mapper answers nothing.
    WzSmartPtr<WzFontMapper> idle(new WzRxObjectImpl<WzFontMapper>(), kWzAttach);
    // Here parse was never called, unlike the empty file above.
    EXPECT_TRUE(idle->lookup(WzString(u"a")).isEmpty());
}

TEST(FontMapper, Resolution)
{
    // The chain needs both forms of a name: "simplex.shx" is no key but "simplex" is, and "romans"
    // is no key but "romans.shx" is.
    const auto p = mapperOf(
        "txt;simplex.shx\n"
        "simplex;romans\n"
        "romans.shx;romans2.shx\n"
        "arial;arial.ttf\n"
        "gothic;gothice\n"
        "A.SHX;A.SHX\n"
        "loop1;loop2\n"
        "loop2;loop1\n");
    struct Case
    {
        const char16_t* name;
        const char* resolved;
    };
    // Folder, letter case, extension and the trailing underscores of TXT__.SHX do not keep a name
    // from matching "txt". For the cycle, loop1 gives loop2 and loop2 gives loop1 again, where the
    // walk stops.
    const Case cases[] = {
        // txt -> simplex.shx -> (SIMPLEX) romans -> romans.shx -> romans2.shx
        {u"txt", "romans2.shx"},
        {u"C:\\Fonts\\Txt.shx", "romans2.shx"},
        {u"TXT__.SHX", "romans2.shx"},
        {u"TXT.SHX", "romans2.shx"},
        // A TrueType value is taken as it is.
        {u"Arial", "arial.ttf"},
        // No '.': tried as ".SHX" too.
        {u"gothic", "gothice"},
        {u"unknown", ""},
        {u"unknown.shx", ""},
        {u"_.shx", ""},
        // Cycles end with the value reached.
        {u"a.shx", "A.SHX"},
        {u"loop1", "loop1"},
    };
    for (const Case& c : cases) EXPECT_EQ(narrow(p->resolve(WzString(c.name))), c.resolved) << narrow(WzString(c.name));
    // The same map without following the chain: one step from txt, not the final romans2.shx.
    EXPECT_EQ(narrow(p->lookup(WzString(u"txt"))), "simplex.shx");
}

TEST(FontMapper, ProcessWideMapLoadsAndReleases)
{
    // Another test in this process may have left a map loaded.
    releaseFontMap();
    EXPECT_EQ(fontMapper(), nullptr);
    const std::string first = "a;one\n", second = "a;two\nb;three\n";
    loadFontMap(reinterpret_cast<const std::uint8_t*>(first.data()), first.size());
    // A second load adds to the map instead of replacing it: "a" keeps "one" from the first text
    // and "b" is new.
    loadFontMap(reinterpret_cast<const std::uint8_t*>(second.data()), second.size());
    ASSERT_NE(fontMapper(), nullptr);
    EXPECT_EQ(narrow(fontMapper()->lookup(WzString(u"a"))), "one");
    EXPECT_EQ(narrow(fontMapper()->lookup(WzString(u"b"))), "three");
    releaseFontMap();
    EXPECT_EQ(fontMapper(), nullptr);
    EXPECT_FALSE(loadFontMapFile(WzString(u"/nonexistent/fonts.fmp")));
    // This device never reports an end of file, so the load has to refuse it rather than read
    // until the end.
    EXPECT_FALSE(loadFontMapFile(WzString(u"/dev/zero")));
    EXPECT_EQ(fontMapper(), nullptr);
}

// A suite of its own, because googletest does not allow TEST and TEST_F in one suite and
// FontMapper uses plain TEST.
class FontMapLookupTest : public RenderRuntimeTest
{
};

// The host names the map file; it is read once and maps names from then on.
TEST_F(FontMapLookupTest, TheHostsMapFileIsReadOnceAndMapsNames)
{
    // The process id keeps test runs going on at the same time from sharing one file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("wz-fontmap-test-" + std::to_string(::getpid()) + ".fmp");
    // The destructor does its work however the test body is left, so neither the file nor the
    // loaded map reaches the next test.
    struct Cleanup
    {
        std::filesystem::path p;
        ~Cleanup()
        {
            std::filesystem::remove(p);
            releaseProcessFontMap();
        }
    } cleanup{file};
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // first lookup reads it.
    std::ofstream(file, std::ios::binary) << "txt;simplex\nsimplex;romans.shx\n";
    struct MapHost : HvHostAppServices
    {
        WzString name;
        WzString fontMapFileName() const override { return name; }
    };
    WzStaticRxObject<MapHost> host;
    const std::string native = file.string();
    host.name = WzString(std::u16string(native.begin(), native.end()).c_str());
    releaseProcessFontMap();
    // The last argument chooses between one step (TXT gives simplex) and the whole chain (simplex
    // gives romans.shx).
    EXPECT_EQ(narrow(lookupFontMap(WzString(u"TXT"), &host, false)), "simplex");
    EXPECT_EQ(narrow(lookupFontMap(WzString(u"TXT"), &host, true)), "romans.shx");
    // Read once: a changed file is not read again.
    std::ofstream(file, std::ios::binary) << "txt;other\n";
    EXPECT_EQ(narrow(lookupFontMap(WzString(u"txt"), &host, false)), "simplex");
    // A map file too large is not read.
    releaseProcessFontMap();
    // One byte over the limit, the smallest size that must be refused.
    std::ofstream(file, std::ios::binary) << std::string(kMaxFontMapSize + 1, 'x');
    EXPECT_TRUE(lookupFontMap(WzString(u"txt"), &host, false).isEmpty());
    // An empty answer alone would also fit a map that was read but had no matching line; the null
    // pointer shows that none was made.
    EXPECT_EQ(fontMapper(), nullptr);
}
