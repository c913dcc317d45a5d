/*
 * Checks how family names, styles and character sets are read from font files, and how faces are
 * then substituted and catalogued. Most tests build font bytes in memory with the sfnt_writer
 * helpers, or field by field, and pass them through readAll or joined to the reader under test.
 * Others write files to the temporary directory and compare what is read back through openFontFile
 * or WzFontCatalogue with the same bytes or with known names. Tests that depend on the fonts or
 * configuration of the machine skip themselves when there is nothing to read. Temporary paths
 * carry the process id, so test processes running at once do not share files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/WzFileSystem.h"
#include "platform/WzFontCatalogue.h"
#include "platform/WzSfntNames.h"
#include "tests/platform/SfntWriter.h"

using namespace wz::platform;
using sfnt_writer::Name;

namespace {

// An empty vector still allocates one byte, but the source is told the real size of zero, so the
// reader sees an empty input. A true result means readSfntFile accepted the bytes; the tests look
// at the faces only after that.
bool readAll(const std::vector<std::uint8_t>& bytes, std::vector<WzSfntFaceNames>& faces)
{
    // A copy of exactly the bytes, so that a read past them is an overread
    // the sanitizer sees.
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size() ? bytes.size() : 1]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    WzMemoryByteSource source(copy.get(), bytes.size());
    return readSfntFile(source, faces);
}

// Reads straight from the vector, without the exact-size copy readAll makes, and gives one string
// and one pair of style flags for the whole file instead of one entry per face.
bool joined(const std::vector<std::uint8_t>& bytes, std::u16string& names, bool& bold, bool& italic)
{
    WzMemoryByteSource source(bytes.data(), bytes.size());
    return readSfntJoinedNames(source, names, bold, italic);
}

} // namespace

TEST(SfntNames, FamilyAndStyleFromUtf16AndEightBitNames)
{
    struct Case
    {
        const char* what;
        std::vector<Name> names;
        std::u16string families;
        bool bold;
        bool italic;
    };
    // Each name is its id (1 for the family, 2 for the style), its text, then optionally its
    // encoding and its language. In the three-language case four family records give three names:
    // the 0x40C record repeats "Gothic", which the joined string already contains, so only "Gotik"
    // and "Gotico" are added after " & ".
    const std::vector<Case> cases = {
        {"UTF-16 regular", {{1, u"Liberation Sans"}, {2, u"Regular"}}, u"Liberation Sans", false, false},
        {"8-bit family", {{1, u"Mac Face", 0}, {2, u"Bold", 0}}, u"Mac Face", true, false},
        {"three languages",
         {{1, u"Gothic", 1, 0x409}, {1, u"Gotik", 1, 0x407}, {1, u"Gothic", 1, 0x40C}, {1, u"Gotico", 1, 0x410}},
         u"Gothic & Gotik & Gotico",
         false,
         false},
        {"bold italic", {{1, u"F"}, {2, u"Bold Italic"}}, u"F", true, true},
        {"oblique sets neither", {{1, u"F"}, {2, u"Oblique"}}, u"F", false, false},
        {"bold i counts as italic", {{1, u"F"}, {2, u"Bold I"}}, u"F", true, true},
        {"encoding 10 is passed over", {{1, u"Skipped", 10}, {1, u"Kept"}}, u"Kept", false, false},
        {"a name inside an earlier one is not repeated", {{1, u"Sans Serif"}, {1, u"Sans"}}, u"Sans Serif", false,
         false},
    };
    for (const Case& c : cases)
    {
        std::u16string names;
        bool bold = false, italic = false;
        ASSERT_TRUE(joined(sfnt_writer::font(c.names), names, bold, italic)) << c.what;
        EXPECT_EQ(names, c.families) << c.what;
        EXPECT_EQ(bold, c.bold) << c.what;
        EXPECT_EQ(italic, c.italic) << c.what;
    }
}

TEST(SfntNames, CollectionListsEachFontsNamesAndSharesTheStyle)
{
    // Both fonts carry the same family and differ only in style, so the per-face flags show that
    // each font's own style record was read.
    const std::vector<std::uint8_t> ttc =
        sfnt_writer::collection({{{1, u"Micro"}, {2, u"Regular"}}, {{1, u"Micro"}, {2, u"Bold"}}});
    std::vector<WzSfntFaceNames> faces;
    ASSERT_TRUE(readAll(ttc, faces));
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_FALSE(faces[0].bold);
    EXPECT_TRUE(faces[1].bold);
    std::u16string names;
    bool bold = false, italic = false;
    ASSERT_TRUE(joined(ttc, names, bold, italic));
    // Fonts of a collection are not compared with each other.
    EXPECT_EQ(names, u"Micro & Micro");
    // The flags of the joined form cover the whole collection: the first font is regular and the
    // second bold, and the result is bold.
    EXPECT_TRUE(bold);
    EXPECT_FALSE(italic);
}

TEST(SfntNames, CodePageBitsGiveTheCharacterSets)
{
    std::vector<WzSfntFaceNames> faces;
    // 1252 and 1255: ANSI and Hebrew.
    ASSERT_TRUE(readAll(sfnt_writer::font({{1, u"H"}}, 0, 0x21, true), faces));
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].codePages, 0x21u);
    // 0x21 has bits 0 and 5 set. Charset 0 is answered by bit 0 and charset 177, Hebrew, by bit 5,
    // while 178, Arabic, belongs to bit 6, which is clear. Charset 1 is the default charset and
    // names no code page of its own, so it counts as held here.
    EXPECT_TRUE(charsetHeld(faces[0].codePages, 0));
    EXPECT_TRUE(charsetHeld(faces[0].codePages, 177));
    EXPECT_FALSE(charsetHeld(faces[0].codePages, 178));
    EXPECT_TRUE(charsetHeld(faces[0].codePages, 1));
    // No bits: ANSI only.
    EXPECT_TRUE(charsetHeld(0, 0));
    EXPECT_FALSE(charsetHeld(0, 128));
}

TEST(SfntNames, TruncatedOrCraftedFilesGiveFalse)
{
    const std::vector<std::uint8_t> good = sfnt_writer::font({{1, u"Family"}, {2, u"Regular"}});
    std::vector<WzSfntFaceNames> faces;
    // Every cut before the family's last byte loses the name.
    const std::size_t lastByte = good.size();
    // A cut file may be refused or accepted, but if it is accepted the family must be complete: a
    // shortened name such as "Famil" would fail the check below.
    for (std::size_t n = 0; n + 1 < lastByte; ++n)
    {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        faces.clear();
        std::vector<WzSfntFaceNames> got;
        const bool ok = readAll(cut, got);
        if (ok)
        {
            // Only a cut inside the subfamily's string may still read the family.
            ASSERT_EQ(got.size(), 1u) << n;
            EXPECT_EQ(got[0].families.front(), u"Family") << n;
        }
    }

    struct Case
    {
        const char* what;
        std::size_t at;
        std::vector<std::uint8_t> bytes;
    };
    // The positions follow the sfnt layout: a 12-byte header with the table count at 4, then one
    // 16-byte table record with its tag at 12 and its offset field at 20, then the name table at
    // 28 with its record count at 30. They hold only while the font built above has the name table
    // as its first and only table.
    const std::vector<Case> cases = {
        {"table count past the end", 4, {0xFF, 0xFF}},
        {"name count past the end", 12 + 16 + 2, {0xFF, 0xFF}},
        {"name table offset past the end", 12 + 8, {0x7F, 0xFF, 0xFF, 0xFF}},
        {"wrong version", 0, {'x', 'y', 'z', 'w'}},
        {"empty tag ends the walk", 12, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::uint8_t> bad = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + std::ptrdiff_t(c.at));
        faces.clear();
        EXPECT_FALSE(readAll(bad, faces)) << c.what;
    }

    // A string offset past the end: the name is lost, nothing is read outside.
    std::vector<std::uint8_t> farString = good;
    // Byte 44 is the high byte of the string offset in the first name record: 28 for the table's
    // start, 6 for its header and 10 into the record. With 0x7F there the offset is at least
    // 32512, far beyond this small font. The style record is untouched, so the result also shows
    // that a style without a family is not enough.
    farString[12 + 16 + 6 + 10] = 0x7F;
    faces.clear();
    EXPECT_FALSE(readAll(farString, faces));

    // A collection claiming more fonts than fit, or than allowed.
    std::vector<std::uint8_t> ttc = sfnt_writer::collection({{{1, u"A"}}, {{1, u"B"}}});
    // The font count sits at byte 8 of the collection header. The second value probes arithmetic:
    // 12 + 4 * 0xFFFFFFFF wraps to 8 in 32 bits, so a size check done in that width would take the
    // offset list as fitting.
    for (std::uint32_t count : {1000u, 0xFFFFFFFFu})
    {
        std::vector<std::uint8_t> bad = ttc;
        sfnt_writer::set32(bad, 8, count);
        faces.clear();
        EXPECT_FALSE(readAll(bad, faces)) << count;
    }
    std::vector<std::uint8_t> badVersion = ttc;
    // Byte 5 is the low byte of the collection's major version, so this makes it version 3.
    badVersion[5] = 3;
    faces.clear();
    EXPECT_FALSE(readAll(badVersion, faces));
}

TEST(SfntNames, ManyFamilyNamesAreCapped)
{
    std::vector<Name> names;
    // The two letters make each name distinct, from "NameAa" to "NameHr" for 199 (199 / 26 is 7
    // and the remainder 17). As they also have equal length, none lies inside another and none is
    // dropped as a repeat, so only the cap can reduce the 200. The test needs kMaxFamilyNames to
    // be no more than 200.
    for (int i = 0; i < 200; ++i)
    {
        std::u16string n = u"Name";
        n += char16_t(u'A' + i / 26);
        n += char16_t(u'a' + i % 26);
        names.push_back({1, n});
    }
    std::vector<WzSfntFaceNames> faces;
    ASSERT_TRUE(readAll(sfnt_writer::font(names), faces));
    EXPECT_EQ(faces[0].families.size(), kMaxFamilyNames);
}

TEST(FontSubstitutes, CommonFacesHaveMetricCompatibleStandIns)
{
    struct Case
    {
        const char16_t* name;
        const char16_t* family;
        // True in the rows that ask by font file name. It is separate from the two flags after it:
        // frank.ttf is styled although neither bold nor italic.
        bool styled;
        bool bold;
        bool italic;
    };
    const Case cases[] = {
        {u"Arial", u"Liberation Sans", false, false, false},
        {u"ARIAL", u"Liberation Sans", false, false, false},
        {u"Swis721 BT", u"Liberation Sans", false, false, false},
        {u"Times New Roman", u"Liberation Serif", false, false, false},
        {u"Courier New", u"Liberation Mono", false, false, false},
        {u"Tahoma", u"DejaVu Sans", false, false, false},
        {u"FrankRuehl", u"DejaVu Sans", false, false, false},
        {u"Georgia", u"DejaVu Serif", false, false, false},
        {u"Consolas", u"DejaVu Sans Mono", false, false, false},
        {u"SimSun", u"WenQuanYi Micro Hei", false, false, false},
        {u"@SimSun", u"WenQuanYi Micro Hei", false, false, false},
        {u"arialbd.ttf", u"Liberation Sans", true, true, false},
        {u"ARIALBI.TTF", u"Liberation Sans", true, true, true},
        {u"frank.ttf", u"DejaVu Sans", true, false, false},
    };
    const std::vector<std::pair<std::string, std::string>> none;
    for (const Case& c : cases)
    {
        WzFontSubstitute s;
        // The message is the first three characters of the name, narrowed one by one, as gtest is
        // given a plain string. A row added here needs a name of at least three ASCII characters.
        ASSERT_TRUE(fontSubstituteFor(c.name, none, s)) << std::string(c.name, c.name + 3);
        EXPECT_EQ(s.family, c.family);
        EXPECT_EQ(s.styled, c.styled);
        EXPECT_EQ(s.bold, c.bold);
        EXPECT_EQ(s.italic, c.italic);
    }
    WzFontSubstitute s;
    EXPECT_FALSE(fontSubstituteFor(u"ISOCPEUR", none, s));
    EXPECT_FALSE(fontSubstituteFor(u"", none, s));
    // The settings file's entries override and extend the table.
    const std::vector<std::pair<std::string, std::string>> entries = {{"arial", "DejaVu Sans"},
                                                                      {"ISOCPEUR", "DejaVu Sans Condensed"}};
    // The entry is written "arial" and asked for as "Arial", so entries match without regard to
    // case. An entry whose family is not installed is passed over, as the cases further down show,
    // so these two lookups need DejaVu Sans and DejaVu Sans Condensed on the machine.
    ASSERT_TRUE(fontSubstituteFor(u"Arial", entries, s));
    EXPECT_EQ(s.family, u"DejaVu Sans");
    ASSERT_TRUE(fontSubstituteFor(u"isocpeur", entries, s));
    EXPECT_EQ(s.family, u"DejaVu Sans Condensed");
    // Entries naming no face, the face itself or a face not installed leave
    // the compiled-in stand-in in force.
    const std::vector<std::pair<std::string, std::string>> unusable = {
        {"arial", ""}, {"Times New Roman", "times new roman"}, {"Courier New", "No Such Family Installed"}};
    for (const auto& [name, family] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"Arial", u"Liberation Sans"}, {u"Times New Roman", u"Liberation Serif"}, {u"Courier New", u"Liberation Mono"}})
    {
        ASSERT_TRUE(fontSubstituteFor(name, unusable, s));
        EXPECT_EQ(s.family, family);
    }
    EXPECT_FALSE(fontSubstituteFor(u"ISOCPEUR", {{"isocpeur", "No Such Family Installed"}}, s));
}

TEST(FontCatalogue, FolderFacesAreKeyedByEveryFamilyIgnoringCase)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("wz-catalogue-test-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id would add faces and upset the counts
    // below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A failed ASSERT returns from the test at once, so the folder is removed by a destructor and
    // not by a last statement.
    struct Cleanup
    {
        std::filesystem::path p;
        ~Cleanup() { std::filesystem::remove_all(p); }
    } cleanup{dir};
    auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        // The stream is a temporary, closed and flushed at the end of this statement, so the bytes
        // are on disk before the catalogue reads the folder.
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          std::streamsize(bytes.size()));
    };
    // The four files separate name from content: the upper-case extension of b.TTC must be
    // accepted, c.txt is a valid font that must be ignored for its extension, and d.otf has a
    // font's extension but only three bytes.
    write("a.ttf", sfnt_writer::font({{1, u"Alpha"}, {1, u"Alfa", 1, 0x407}, {2, u"Regular"}}));
    write("b.TTC", sfnt_writer::collection({{{1, u"Beta"}, {2, u"Regular"}}, {{1, u"Beta"}, {2, u"Bold"}}}));
    write("c.txt", sfnt_writer::font({{1, u"NotAFont"}}));
    write("d.otf", {1, 2, 3});

    WzFontCatalogue cat;
    cat.addFolder(dir.string());
    cat.addFolder(dir.string());  // read once
    // One face from a.ttf and two from b.TTC. Adding the folder a second time must not double them
    // to six.
    ASSERT_EQ(cat.faces().size(), 3u);
    EXPECT_EQ(cat.facesOfFamily(u"ALPHA"), cat.facesOfFamily(u"alfa"));
    ASSERT_EQ(cat.facesOfFamily(u"beta").size(), 2u);
    // facesOfFamily gives positions in faces(), not faces. The index of a face is its place inside
    // its own file, counted from 0, so the bold font of b.TTC has index 1.
    const WzFontCatalogueFace& bold = cat.faces()[cat.facesOfFamily(u"beta")[1]];
    EXPECT_TRUE(bold.bold);
    EXPECT_EQ(bold.index, 1);
    EXPECT_FALSE(cat.hasFamily(u"NotAFont"));
}

// The bound read without fontconfig's configuration holds every face of the
// catalogue (by family and style: it may reach a file by another path), so
// the answers taken from it where it has nothing are the catalogue's own.
TEST(FontCatalogue, TheBoundHoldsEveryFaceOfTheCatalogue)
{
    const WzFontCatalogue* pBound = wz::platform::fontCatalogueBound();
    if (!pBound) GTEST_SKIP() << "this machine's configuration cannot be read as text";
    using Key = std::tuple<std::vector<std::u16string>, bool, bool, std::uint32_t>;
    // A multiset, because fonts installed twice give equal keys: two such faces in the catalogue
    // need two in the bound. The path is left out of the key, and the order of the families
    // matters to the comparison.
    std::multiset<Key> bound;
    for (const WzFontCatalogueFace& f : pBound->faces()) bound.insert(Key{f.families, f.bold, f.italic, f.codePages});
    const WzFontCatalogue& catalogue = wz::platform::fontCatalogue();
    for (const WzFontCatalogueFace& f : catalogue.faces())
    {
        const auto at = bound.find(Key{f.families, f.bold, f.italic, f.codePages});
        ASSERT_NE(at, bound.end()) << f.path;
        // Erasing by iterator takes out one copy. Erasing by key would remove every equal face,
        // and the next duplicate in the catalogue would then fail to find its partner.
        bound.erase(at);
        for (const std::u16string& family : f.families) EXPECT_TRUE(wz::platform::hasInstalledFamily(family));
    }
    for (const char16_t* missing : {u"txt", u"simplex", u"No Such Family Installed", u""})
    {
        // Compared with the catalogue's answer and not with false, so the test still holds on a
        // machine that does have a font of one of these names.
        EXPECT_EQ(wz::platform::hasInstalledFamily(missing), catalogue.hasFamily(missing)) << "family";
        // Looks only at the first family of a face, and so relies on a catalogued face having at
        // least one. The same predicate is given to both sides, so they answer the same question.
        const auto named = [&](const WzFontCatalogueFace& f) {
            return wz::platform::familyKey(f.families.front()) == wz::platform::familyKey(missing);
        };
        EXPECT_EQ(wz::platform::anyInstalledFace(named),
                  std::any_of(catalogue.faces().begin(), catalogue.faces().end(), named));
    }
}

// A name table whose records all name one string of 65,535 bytes (300 MB of
// name text for one walk): the walk stops once the text read passes its
// bound, keeping the family read before it (the style record at the end is
// never reached), and a collection of such fonts shares one bound.
TEST(SfntNames, NameRecordsNamingOneLongStringStopAtTheBound)
{
    using sfnt_writer::put16;
    using sfnt_writer::put32;
    // As many records as leave the strings addressable (16-bit offsets).
    const std::uint16_t records = 5000;
    const std::u16string family = u"Crafted";
    std::vector<std::uint8_t> name;
    put16(name, 0);
    put16(name, records);
    // The strings start after the 6-byte header and the 12-byte records: 6 + 12 * 5000 is 60006,
    // which still fits the 16-bit field.
    put16(name, 6 + 12u * records);
    // Writes one 12-byte record: platform 3, encoding 1, language 0x409, then the name id, the
    // length in bytes and the offset from the start of the strings.
    const auto record = [&](std::uint16_t nameId, std::uint16_t length, std::uint16_t at) {
        put16(name, 3);
        put16(name, 1);
        put16(name, 0x409);
        put16(name, nameId);
        put16(name, length);
        put16(name, at);
    };
    record(1, std::uint16_t(2 * family.size()), 0);
    // "Crafted" takes 14 bytes and "Bold" 8, so the long string begins at byte 22.
    const std::uint16_t zeros = std::uint16_t(2 * (family.size() + 4));  // after the family and "Bold"
    // Writes 4998 records, which with the family before them and "Bold" after them make up the
    // 5000 announced in the header. Their id is 2, so they are style names and add no family.
    for (std::uint32_t i = 1; i + 1 < records; ++i) record(2, 65535, zeros);
    record(2, 8, std::uint16_t(2 * family.size()));  // "Bold", past the bound
    for (char16_t c : family + u"Bold") put16(name, c);
    // Gives the long string its full length, so each record lies wholly inside the table and only
    // the bound on text, not a range check, can stop the walk.
    name.resize(name.size() + 65535, 0);

    // A header for one table, then its record: tag, checksum 0, offset 28 (12 + 16) and length.
    // The bytes of the name table follow directly.
    std::vector<std::uint8_t> font;
    put32(font, 0x00010000);
    put16(font, 1);
    put16(font, 16);
    put16(font, 0);
    put16(font, 0);
    font.insert(font.end(), {'n', 'a', 'm', 'e'});
    put32(font, 0);
    put32(font, 28);
    put32(font, std::uint32_t(name.size()));
    font.insert(font.end(), name.begin(), name.end());

    std::vector<WzSfntFaceNames> faces;
    ASSERT_TRUE(readAll(font, faces));
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].families, std::vector<std::u16string>{family});
    // Had the walk reached the last record, "Bold" would have set this flag.
    EXPECT_FALSE(faces[0].bold);

    // 256 fonts of a collection, every one this font, share one bound for
    // the file: each still gives the family it names first.
    std::vector<std::uint8_t> ttc;
    ttc.insert(ttc.end(), {'t', 't', 'c', 'f'});
    put16(ttc, 1);
    put16(ttc, 0);
    put32(ttc, kMaxCollectionFonts);
    // The single copy of the font starts after the 12-byte collection header and its 256 four-byte
    // offsets, at 12 + 1024 = 1036, and every offset points to it.
    const std::uint32_t base = 12 + 4 * kMaxCollectionFonts;
    for (std::uint32_t i = 0; i < kMaxCollectionFonts; ++i) put32(ttc, base);
    std::vector<std::uint8_t> moved = font;
    // Offsets in a table record count from the start of the file even within a collection, so the
    // 28 that was right for the font alone becomes 1064.
    sfnt_writer::set32(moved, 20, 28 + base);  // the name table's offset, from the file's start
    ttc.insert(ttc.end(), moved.begin(), moved.end());
    faces.clear();
    ASSERT_TRUE(readAll(ttc, faces));
    ASSERT_EQ(faces.size(), std::size_t(kMaxCollectionFonts));
    for (const WzSfntFaceNames& f : faces)
    {
        EXPECT_EQ(f.families, std::vector<std::u16string>{family});
        EXPECT_FALSE(f.bold);
    }
}

namespace {
// Turns a result into one string, so that a single comparison covers the success flag, the number
// of faces and their fields, and a failure prints both sides. Characters are written as numbers,
// which avoids converting UTF-16: a bold face "AB" with code pages 33 and the other flags clear
// gives "ok|65,66, 10000 33".
std::string describeFaces(bool ok, const std::vector<WzSfntFaceNames>& faces)
{
    std::string text = ok ? "ok" : "no";
    for (const WzSfntFaceNames& f : faces)
    {
        text += "|";
        for (const std::u16string& family : f.families)
            for (char16_t c : family)
                text += std::to_string(int(c)) + ",";
        text += " " + std::to_string(f.bold) + std::to_string(f.italic) + std::to_string(f.hasOs2Style) +
                std::to_string(f.os2Bold) + std::to_string(f.os2Italic) + " " + std::to_string(f.codePages);
    }
    return text;
}
} // namespace

// A font file is read through a window of its bytes: system fonts (the
// first dozen of at most 1 MiB), whole and cut short at points around the
// window, give the names the same bytes give from memory.
TEST(SfntNames, FontFilesReadAsTheirBytesInMemory)
{
    std::vector<std::string> files;
    for (const std::string& folder : systemFontFolders())
    {
        std::error_code error;
        // The error_code forms keep an unreadable folder from throwing: the walk of that folder
        // ends and the next one is tried. The count is tested here too, so the search stops adding
        // at 12 files across all folders.
        for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end && files.size() < 12;
             it.increment(error))
        {
            const std::string ext = it->path().extension().string();
            if (it->is_regular_file(error) && (ext == ".ttf" || ext == ".ttc" || ext == ".otf") &&
                it->file_size(error) <= (1u << 20))
                files.push_back(it->path().string());
        }
    }
    if (files.empty())
        GTEST_SKIP() << "no system fonts";
    const std::string cutPath = (std::filesystem::temp_directory_path() / ("wz-sfnt-cut-" + std::to_string(::getpid()))).string();
    for (const std::string& path : files)
    {
        SCOPED_TRACE(path);
        const std::vector<std::uint8_t> bytes = wztest::readTestFile(path);
        // The whole file, a cut one byte past 4096, and half the file. A cut longer than the file
        // is skipped.
        for (const std::size_t cut : {bytes.size(), std::size_t(4097), bytes.size() / 2})
        {
            if (cut > bytes.size())
                continue;
            const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
            std::ofstream(cutPath, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(part.data()), std::streamsize(part.size()));
            std::vector<WzSfntFaceNames> fromMemory, fromFile;
            const bool memoryOk = readAll(part, fromMemory);
            // The source lives for one pass of the loop, so it is gone before the next pass
            // truncates and rewrites the same path.
            const std::unique_ptr<WzByteSource> pSource = openFontFile(cutPath);
            ASSERT_TRUE(pSource);
            const bool fileOk = readSfntFile(*pSource, fromFile);
            // The two need only agree: a cut that ruins the font must be refused from the file
            // just as it is from memory.
            EXPECT_EQ(describeFaces(fileOk, fromFile), describeFaces(memoryOk, fromMemory)) << cut;
        }
    }
    std::filesystem::remove(cutPath);
}

// The window serves every read as the file's own bytes: reads inside it,
// straddling its end, longer than it, backwards, at the file's end and past
// it, against the same bytes in memory.
TEST(SfntNames, FileReadsThroughTheWindowAreTheFilesBytes)
{
    // 12411 bytes, not a multiple of 4096, so the last stretch of the file is a short one.
    std::vector<std::uint8_t> bytes(3 * 4096 + 123);
    // The fixed seed gives the same bytes and the same reads on every run, so a failure can be
    // repeated.
    std::mt19937 random(85u);
    for (std::uint8_t& b : bytes) b = std::uint8_t(random());
    const std::string path = (std::filesystem::temp_directory_path() / ("wz-sfnt-window-" + std::to_string(::getpid()))).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::unique_ptr<WzByteSource> pFile = openFontFile(path);
    ASSERT_TRUE(pFile);
    const WzMemoryByteSource memory(bytes.data(), bytes.size());
    const std::uint64_t n = bytes.size();
    struct Read
    {
        std::uint64_t offset;
        std::size_t count;
    };
    // One source serves the reads in this order, so each starts from whatever window the previous
    // one left: {50, 8} goes back after {100, 4097}. {4094, 4} crosses byte 4096, {n - 4, 8}
    // starts inside the file and ends 4 bytes past it, and the zero-length reads at n and n + 1
    // probe the end itself.
    std::vector<Read> reads = {{0, 2},    {4094, 4},    {4095, 1},    {4096, 4096}, {100, 4097}, {50, 8},
                               {0, 0},    {n - 1, 1},   {n - 4, 8},   {n, 0},       {n, 1},      {n + 1, 0},
                               {8000, 2}, {4090, 4096}, {0, n},       {1, n},       {n - 4096, 4096}};
    // Offsets run from 0 to n + 1, so some start at or past the end. Every tenth read asks for up
    // to 8999 bytes, the others for at most 63. Braces evaluate left to right, so the offset is
    // drawn before the count and the sequence does not depend on the compiler.
    for (int i = 0; i < 2000; ++i)
        reads.push_back({random() % (n + 2), std::size_t(random() % (i % 10 == 0 ? 9000 : 64))});
    // The buffers must hold the largest count asked for, which is n.
    std::vector<std::uint8_t> a(n + 16), b(n + 16);
    for (const Read& r : reads)
    {
        // Both buffers start from the same filler and are compared whole, so a byte written beyond
        // the requested count shows up as well as a wrong one inside it.
        std::fill(a.begin(), a.end(), 0xAB);
        std::fill(b.begin(), b.end(), 0xAB);
        const bool fromFile = pFile->read(r.offset, a.data(), r.count);
        const bool fromMemory = memory.read(r.offset, b.data(), r.count);
        ASSERT_EQ(fromFile, fromMemory) << r.offset << " " << r.count;
        // After a refused read only the refusal is compared; what the buffers then hold is left
        // open.
        if (fromMemory)
        {
            ASSERT_EQ(a, b) << r.offset << " " << r.count;
        }
    }
    std::filesystem::remove(path);
}
