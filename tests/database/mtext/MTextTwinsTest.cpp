// The multiline texts of real drawings hold what their DXF twins say. The
// twin's groups are read here on their own (not through the engine's DXF
// reader); every MTEXT of the twin is looked up by handle in the drawing read
// from DWG, from the ASCII DXF and, where there is one, from the binary DXF:
// contents (the 3 and 1 groups in order), place, sizes, attachment, flow,
// axes and style. The code-page texts of TS1 (a 1252 degree byte and a
// "\U+" escape in 2000, UTF-8 in 2018) read the same characters in every
// form.

#include "../CommonDataFixture.h"
#include "fileio/DwgLoadFixture.h"
#include "MTextDrawings.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <unistd.h>
#include <string>

#include "database/entities/WzDbEntityClasses.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "platform/WzFileSystem.h"
#include "runtime/versions/WzDwgVersion.h"

namespace mtext_twins_test
{
// One MTEXT record of a twin: its groups in order up to its extended data.
struct TwinMText
{
    std::uint64_t handle = 0;
    std::uint64_t owner = 0;
    std::uint64_t extensionDictionary = 0;
    std::vector<std::pair<int, std::string>> groups;
    // The full contents an older release kept in the "ACAD_MTEXT_RT" record,
    // which the load restores.
    std::optional<std::string> roundTripContents;

    std::optional<std::string> text(int code) const
    {
        for (const auto& [c, v] : groups)
            if (c == code) return v;
        return std::nullopt;
    }
    double number(int code, double fallback) const
    {
        const auto v = text(code);
        return v ? std::stod(*v) : fallback;
    }
    // The 3 pieces and the 1 group in file order.
    std::string contents() const
    {
        std::string out;
        for (const auto& [c, v] : groups)
            if (c == 1 || c == 3) out += v;
        return out;
    }
};

// Code and value lines as the file has them (values keep their blanks).
std::vector<std::pair<int, std::string>> twinPairs(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::pair<int, std::string>> out;
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value))
    {
        if (!value.empty() && value.back() == '\r') value.pop_back();
        out.emplace_back(std::stoi(code), value);
    }
    return out;
}

struct Twin
{
    std::vector<TwinMText> texts;
    bool utf8 = false;
};

Twin twinOf(const std::string& path)
{
    const auto pairs = twinPairs(path);
    Twin twin;
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
        if (pairs[i].first == 9 && pairs[i].second == "$ACADVER") twin.utf8 = pairs[i + 1].second >= "AC1021";
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        if (pairs[i].first != 0 || pairs[i].second != "MTEXT") continue;
        TwinMText t;
        bool inOwn = false;
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0 && pairs[j].first != 1001; ++j)
        {
            if (pairs[j].first == 5 && t.handle == 0) t.handle = std::stoull(pairs[j].second, nullptr, 16);
            if (pairs[j].first == 360 && !inOwn && t.extensionDictionary == 0)
                t.extensionDictionary = std::stoull(pairs[j].second, nullptr, 16);
            if (pairs[j].first == 330 && t.owner == 0) t.owner = std::stoull(pairs[j].second, nullptr, 16);
            if (pairs[j].first == 100) inOwn = pairs[j].second == "AcDbMText";
            if (pairs[j].first == 101) break;
            if (inOwn) t.groups.push_back(pairs[j]);
        }
        twin.texts.push_back(std::move(t));
    }
    // Dictionaries by handle with their "ACAD_MTEXT_RT" entry, and the text
    // of every xrecord.
    std::map<std::uint64_t, std::uint64_t> roundTripEntry;
    std::map<std::uint64_t, std::string> recordText;
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        if (pairs[i].first != 0 || (pairs[i].second != "DICTIONARY" && pairs[i].second != "XRECORD")) continue;
        const bool dictionary = pairs[i].second == "DICTIONARY";
        std::uint64_t handle = 0;
        std::string text, key;
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
        {
            if (pairs[j].first == 5 && handle == 0) handle = std::stoull(pairs[j].second, nullptr, 16);
            if (dictionary && pairs[j].first == 3) key = pairs[j].second;
            if (dictionary && (pairs[j].first == 350 || pairs[j].first == 360) && key == "ACAD_MTEXT_RT")
                roundTripEntry[handle] = std::stoull(pairs[j].second, nullptr, 16);
            if (!dictionary && pairs[j].first == 1) text += pairs[j].second;
        }
        if (!dictionary) recordText[handle] = text;
    }
    for (TwinMText& t : twin.texts)
    {
        const auto entry = roundTripEntry.find(t.extensionDictionary);
        if (entry == roundTripEntry.end()) continue;
        const auto record = recordText.find(entry->second);
        if (record != recordText.end()) t.roundTripContents = record->second;
    }
    return twin;
}

// The characters of a twin's text: UTF-8 from 2007; before, bytes of the
// 1252 page (which agrees with Latin-1 for the bytes these files hold) and
// "\U+XXXX" escapes.
std::u16string twinCharacters(const std::string& value, bool utf8)
{
    if (utf8) return wz::platform::utf8ToUtf16(value);
    std::u16string out;
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '\\' && i + 7 <= value.size() && value.compare(i + 1, 2, "U+") == 0)
        {
            out += char16_t(std::stoul(value.substr(i + 3, 4), nullptr, 16));
            i += 6;
            continue;
        }
        EXPECT_TRUE(c < 0x80 || c >= 0xA0) << "byte " << int(c) << " outside the part of 1252 that Latin-1 shares";
        out += char16_t(c);
    }
    return out;
}

// "\U+XXXX" escapes as their characters. A DXF of 2007 and later may hold
// the escape where its DWG twin holds the character (the file's form, not a
// difference of the text): both sides are compared with escapes undone.
std::u16string withoutEscapes(const std::u16string& text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == u'\\' && i + 7 <= text.size() && text[i + 1] == u'U' && text[i + 2] == u'+')
        {
            const std::string hex(text.begin() + std::ptrdiff_t(i) + 3, text.begin() + std::ptrdiff_t(i) + 7);
            out += char16_t(std::stoul(hex, nullptr, 16));
            i += 6;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string upper(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class MTextTwinsTest : public DwgLoadFixture
{
protected:
    static std::map<std::uint64_t, WzDbObjectPtr> mtextsOf(WzDbDatabase* pDb)
    {
        return objectsByHandle(pDb, [](const WzDbObject* p) { return dynamic_cast<const WzDbMText*>(p) != nullptr; });
    }
    static const WzDbMTextImpl* rec(const WzDbObject* p) { return mtext_test::mtextRecord(p); }

    static void compare(const TwinMText& twin, const WzDbMTextImpl* p, bool utf8, const std::string& where)
    {
        EXPECT_EQ(withoutEscapes(std::u16string(p->m_contents.chars(), std::size_t(p->m_contents.getLength()))),
                  withoutEscapes(twinCharacters(twin.roundTripContents.value_or(twin.contents()), utf8)))
            << where << " contents " << wztest::narrow(p->m_contents);
        const auto near = [&](double ours, double want, const char* what) {
            EXPECT_NEAR(ours, want, 1e-9 * std::max(1.0, std::fabs(want))) << where << " " << what;
        };
        near(p->m_location.x, twin.number(10, 0.0), "x");
        near(p->m_location.y, twin.number(20, 0.0), "y");
        near(p->m_location.z, twin.number(30, 0.0), "z");
        near(p->m_textHeight, twin.number(40, 0.0), "height");
        near(p->m_width, twin.number(41, 0.0), "width");
        EXPECT_EQ(p->m_attachment, int(twin.number(71, 1.0))) << where;
        EXPECT_EQ(p->m_flowDirection, int(twin.number(72, 1.0))) << where;
        near(p->m_direction.x, twin.number(11, 1.0), "direction x");
        near(p->m_direction.y, twin.number(21, 0.0), "direction y");
        near(p->m_normal.z, twin.number(230, 1.0), "normal z");
        // What the twin's release files as groups of its own: line spacing,
        // defined height and background.
        if (twin.text(73))
        {
            EXPECT_EQ(p->m_lineSpacingStyle, int(twin.number(73, 1.0))) << where;
        }
        if (twin.text(44)) near(p->m_lineSpacingFactor, twin.number(44, 1.0), "line spacing factor");
        if (twin.text(46)) near(p->m_definedHeight, twin.number(46, 0.0), "defined height");
        if (twin.text(90))
        {
            EXPECT_EQ(p->background().m_backgroundFlags, int(twin.number(90, 0.0)) & 0xFF) << where;
        }
        if (twin.text(45)) near(p->background().m_backgroundScaleFactor, twin.number(45, 1.5), "background scale");
        WzDbDatabase* pDb = p->m_pDatabase;
        ASSERT_TRUE(pDb) << where;
        const WzDbObjectId style = p->m_textStyleId.isNull() ? pDb->firstTextStyleId() : p->m_textStyleId;
        if (const auto name = twin.text(7))
        {
            EXPECT_EQ(upper(wztest::narrow(symbolRecordName(style))), upper(*name)) << where;
        }
        else
        {
            EXPECT_EQ(style, pDb->firstTextStyleId()) << where;
        }
    }
};
WZTEST_SUITE_SHARES_DRAWINGS(MTextTwinsTest);

TEST_F(MTextTwinsTest, MTextsOfDwgAndDxfEqualTheirDxfTwinByHandle)
{
    const char* const names[] = {"example_r13",  "example_r14",  "example_2000", "example_2004",
                                 "example_2007", "example_2010", "example_2013", "example_2018",
                                 "2000/TS1",     "2013/gh109_1", "2000/Leader",  "2007/Leader",
                                 "2018/Leader",  "r14/Leader",   "2007/Text",    "2018/LiveSection1"};
    int compared = 0;
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        const std::string base = testdata() + "/drawings/" + name;
        const Twin twin = twinOf(base + ".dxf");
        ASSERT_FALSE(twin.texts.empty());
        struct Form
        {
            const char* name;
            WzDbDatabasePtr db;
        };
        std::vector<Form> forms = {{"dwg", sharedRead(base + ".dwg")}, {"dxf", sharedRead(base + ".dxf")}};
        if (std::filesystem::exists(base + ".dxfb")) forms.push_back({"dxfb", sharedRead(base + ".dxfb")});
        for (const Form& form : forms)
        {
            ASSERT_TRUE(form.db) << form.name;
            const auto texts = mtextsOf(form.db.get());
            for (const TwinMText& t : twin.texts)
            {
                const std::string where = std::string(name) + "." + form.name + " handle " + std::to_string(t.handle);
                const auto it = texts.find(t.handle);
                // The binary twin of 2018 was saved from a smaller drawing;
                // the R13 DXF holds a block (and its text) the DWG does not.
                if (it == texts.end() && std::string(form.name) == "dxfb") continue;
                if (it == texts.end() && form.db->getObjectId(false, WzDbHandle(t.owner)).isNull()) continue;
                ASSERT_NE(it, texts.end()) << where;
                compare(t, rec(it->second.get()), twin.utf8, where);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 300);
}

// The 2000 drawing (1252 bytes, an escape) and its 2018 save (UTF-8) hold the
// same characters, read from DWG and both DXF files.
TEST_F(MTextTwinsTest, CodePageTextsOfTs1ReadTheSameCharactersInEveryForm)
{
    const struct
    {
        std::uint64_t handle;
        const char16_t* contents;
    } expected[] = {
        {0x1A4, u"\\A1;45\u00B0"},
        {0x1C9, u"\\A1;27\u00B0"},
        {0x1F7, u"\\A1;\u22052.3794"},
        {0x188, u"\\A1;50.2198"},
    };
    const std::string dir = testdata() + "/drawings/";
    std::map<std::uint64_t, WzString> first;
    for (const std::string& path : {dir + "2000/TS1.dwg", dir + "2000/TS1.dxf", dir + "2018/TS1.dxf"})
    {
        SCOPED_TRACE(path);
        const WzDbDatabasePtr pDb = sharedRead(path);
        ASSERT_TRUE(pDb);
        const auto texts = mtextsOf(pDb.get());
        EXPECT_EQ(texts.size(), 9u);
        for (const auto& e : expected)
        {
            const auto it = texts.find(e.handle);
            ASSERT_NE(it, texts.end()) << e.handle;
            EXPECT_EQ(static_cast<const WzDbMText*>(it->second.get())->contents(), WzString(e.contents))
                << e.handle;
        }
        // Every text of every form equals that of the DWG.
        for (const auto& [h, p] : texts)
        {
            const WzString c = rec(p.get())->m_contents;
            const auto [at, added] = first.emplace(h, c);
            EXPECT_EQ(at->second, c) << std::hex << h;
        }
    }
}

// A 2000 file whose code page names none known, or another page, still
// reads every text: its 7-bit parts as they are, nothing lost or added.
TEST_F(MTextTwinsTest, UnknownOrOtherCodePagesStillReadTheTexts)
{
    const std::string source = testdata() + "/drawings/2000/TS1.dxf";
    const std::string bytes = wztest::readTestFileString(source);
    const std::size_t at = bytes.find("ANSI_1252");
    ASSERT_NE(at, std::string::npos);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mtext_twins_code_pages-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Cleanup
    {
        std::filesystem::path p;
        ~Cleanup() { std::filesystem::remove_all(p); }
    } cleanup{dir};
    for (const char* page : {"ANSI_9999", "", "ANSI_1251", "DOS932", "\x01\xFF"})
    {
        SCOPED_TRACE(page);
        std::string damaged = bytes;
        damaged.replace(at, 9, page);
        const std::filesystem::path path = dir / "ts1.dxf";
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << damaged;
        }
        const WzDbDatabasePtr pDb = sharedRead(path.string());
        ASSERT_TRUE(pDb);
        const auto texts = mtextsOf(pDb.get());
        ASSERT_EQ(texts.size(), 9u);
        const WzString degree = static_cast<const WzDbMText*>(texts.at(0x1A4).get())->contents();
        ASSERT_GE(degree.getLength(), 7);
        EXPECT_EQ(WzString(degree.chars(), 6), WzString(u"\\A1;45"));
        EXPECT_EQ(static_cast<const WzDbMText*>(texts.at(0x188).get())->contents(), WzString(u"\\A1;50.2198"));
        // The escape names its character whatever the page.
        EXPECT_EQ(static_cast<const WzDbMText*>(texts.at(0x1F7).get())->contents(), WzString(u"\\A1;\u22052.3794"));
    }
}
// A save for an older release and its reload give back each text as it was,
// whatever code pages its fonts ask for (GB texts through a big font, TS1's
// character sets).
TEST_F(MTextTwinsTest, OlderDwgSaveAndReloadKeepTheContents)
{
    for (const char* name : {"2013/gh109_1.dwg", "2000/TS1.dwg"})
        for (const WzDwgVersion release : {WzDwgVersion::AC1015, WzDwgVersion::AC1018})
        {
            const int version = static_cast<int>(release);
            SCOPED_TRACE(std::string(name) + " " + std::to_string(version));
            const WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + name);
            ASSERT_TRUE(pDb);
            int compared = 0, wide = 0;
            for (const auto& entry : mtextsOf(pDb.get()))
            {
                const WzDbObjectPtr pOpen = entry.second->objectId().openOrThrow(WzDb::kForWrite);
                auto* p = dynamic_cast<WzDbMText*>(pOpen.get());
                ASSERT_TRUE(p);
                auto* pImpl = static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(p));
                const WzString before = pImpl->m_contents;
                pImpl->decomposeForSave(p, 0, version);
                WzUInt8Array bytes;
                common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, version, pDb.get());
                w.openWrite(bytes);
                p->writeDwgFields(&w);
                w.closeWrite();
                common_data_test::KindDwgFiler r(WzDbFiler::FileFiler, version, pDb.get());
                r.openRead(bytes);
                ASSERT_EQ(p->readDwgFields(&r), eOk) << entry.first;
                pImpl->restoreAfterLoad(p, 0, version);
                EXPECT_EQ(wztest::narrow(pImpl->m_contents), wztest::narrow(before)) << "handle " << entry.first;
                ++compared;
                for (int i = 0; i < before.getLength(); ++i) wide += before.chars()[i] > 0x7F ? 1 : 0;
            }
            EXPECT_GT(compared, 0);
            EXPECT_GT(wide, 0);
        }
}
} // namespace mtext_twins_test
