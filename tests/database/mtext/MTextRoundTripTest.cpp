// The load-time restore of multiline text read from real drawings of older
// releases: columns kept as extended data come back as the newest release
// holds them natively, line spacing blocks go, and a contents record that
// matches its text gives the full contents back.

#include <map>
#include <string>

#include "fileio/DwgLoadFixture.h"
#include "MTextDrawings.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "runtime/values/WzResBuf.h"

namespace mtext_round_trip_test
{
// Checks what a load leaves in multiline texts by reading whole drawings from the test data and
// looking at the records behind them. A test reads a file, asserts that the database exists,
// collects the texts by handle with mtextsOf, then takes the stored values through rec and the
// leftover "ACAD" strings through acadStrings. The record pointers are raw, so the map that holds
// the objects, and the database declared before it, stay in scope while they are used.
class MTextRoundTripTest : public DwgLoadFixture
{
protected:
    // Filters by dynamic_cast, so classes derived from WzDbMText are collected too. The handle is
    // the key, which lets a test pick one known text, such as 0x179, out of a larger drawing.
    static std::map<std::uint64_t, WzDbObjectPtr> mtextsOf(WzDbDatabase* pDb)
    {
        return objectsByHandle(pDb, [](const WzDbObject* p) { return dynamic_cast<const WzDbMText*>(p) != nullptr; });
    }
    static const WzDbMTextImpl* rec(const WzDbObject* p) { return mtext_test::mtextRecord(p); }
    static std::vector<std::string> acadStrings(const WzDbObject* p) { return mtext_test::acadStrings(p); }
};

TEST_F(MTextRoundTripTest, ColumnInfoOfOlderFilesEqualsWhatTheNewestHoldsNatively)
{
    const std::string root = testdata() + "/drawings/";
    const WzDbDatabasePtr pNative = read(root + "2018/Text.dwg");
    ASSERT_TRUE(pNative);
    const auto native = mtextsOf(pNative.get());
    // The begin() below is only valid on a non-empty map, and a single entry makes it unambiguous
    // which text serves as the reference.
    ASSERT_EQ(native.size(), 1u);
    const WzDbMTextImpl* n = rec(native.begin()->second.get());
    // The reference is pinned to literal values first; otherwise the comparisons in the loop could
    // pass with both sides holding the same wrong data. Type 2 means dynamic columns, 1 static and
    // 0 none.
    EXPECT_EQ(n->columns().m_columnType, 2);
    EXPECT_EQ(n->columns().m_columnCount, 1);
    EXPECT_NEAR(n->columns().m_columnWidth, 13.0319, 1e-4);
    EXPECT_DOUBLE_EQ(n->columns().m_columnGutter, 1.0);
    ASSERT_EQ(n->columns().m_columnHeights.size(), 1u);

    for (const char* file : {"2000/Text.dwg", "2004/Text.dwg", "2007/Text.dwg", "2010/Text.dwg", "2013/Text.dwg",
                             "2007/Text.dxf"})
    {
        const WzDbDatabasePtr pDb = read(root + file);
        ASSERT_TRUE(pDb) << file;
        const auto texts = mtextsOf(pDb.get());
        ASSERT_EQ(texts.size(), 1u) << file;
        const WzDbObject* pText = texts.begin()->second.get();
        const WzDbMTextImpl* t = rec(pText);
        // A 2000 file's dynamic columns of manual height whose first height
        // is below half the text height were no columns: they go.
        if (std::string(file) == "2000/Text.dwg")
        {
            // Only the type differs for this file: count, width, gutter and heights are still
            // compared with the reference below. The next two checks look at the 2018 record and
            // prove that the rule applies: heights are not automatic, and the first is under the
            // limit, which a text height of 0.2 puts at 0.1.
            EXPECT_EQ(t->columns().m_columnType, 0) << file;
            EXPECT_FALSE(n->columns().m_columnAutoHeight);
            EXPECT_LT(n->columns().m_columnHeights.front(), n->m_textHeight / 2.0);
        }
        else
        {
            EXPECT_EQ(t->columns().m_columnType, n->columns().m_columnType) << file;
        }
        EXPECT_EQ(t->columns().m_columnCount, n->columns().m_columnCount) << file;
        EXPECT_DOUBLE_EQ(t->columns().m_columnWidth, n->columns().m_columnWidth) << file;
        EXPECT_DOUBLE_EQ(t->columns().m_columnGutter, n->columns().m_columnGutter) << file;
        EXPECT_EQ(t->columns().m_columnHeights, n->columns().m_columnHeights) << file;
        EXPECT_EQ(t->columns().m_columnAutoHeight, n->columns().m_columnAutoHeight) << file;
        // The dump's values stay.
        EXPECT_NEAR(t->m_location.x, 7.33298, 1e-5) << file;
        EXPECT_NEAR(t->m_location.y, 14.1158, 1e-4) << file;
        EXPECT_DOUBLE_EQ(t->m_textHeight, 0.2) << file;
        EXPECT_NEAR(t->m_width, 13.0319, 1e-4) << file;
        EXPECT_EQ(t->m_attachment, 1) << file;
        EXPECT_EQ(t->m_flowDirection, 5) << file;
        // The blocks were consumed.
        for (const std::string& s : acadStrings(pText))
        {
            // A substring search also catches longer marker names that contain this one.
            EXPECT_EQ(s.find("ACAD_MTEXT_COLUMN_INFO"), std::string::npos) << file << " " << s;
            EXPECT_EQ(s.find("MTEXTBEGIN"), std::string::npos) << file << " " << s;
        }
    }
}

TEST_F(MTextRoundTripTest, LineSpacingBlocksOfR2000FilesAreRemoved)
{
    const std::string root = testdata() + "/drawings/";
    for (const char* file : {"2000/Text.dwg", "example_2000.dwg", "example_2000.dxf", "example_2000.dxfb",
                             "2000/TS1.dwg"})
    {
        const WzDbDatabasePtr pDb = read(root + file);
        ASSERT_TRUE(pDb) << file;
        const auto texts = mtextsOf(pDb.get());
        // With no texts the loop below would run zero times and the test would pass without
        // checking anything.
        ASSERT_FALSE(texts.empty()) << file;
        for (const auto& [handle, p] : texts)
        {
            for (const std::string& s : acadStrings(p.get()))
            {
                EXPECT_NE(s, "MTEXTBEGIN") << file << " " << handle;
                EXPECT_NE(s, "MTEXTEND") << file << " " << handle;
            }
            const WzDbMTextImpl* t = rec(p.get());
            // The markers being gone is not enough: the record must also hold a usable style, 1 or
            // 2, and a factor of at least 0.25.
            EXPECT_TRUE(t->m_lineSpacingStyle == 1 || t->m_lineSpacingStyle == 2) << file << " " << handle;
            EXPECT_GE(t->m_lineSpacingFactor, 0.25) << file << " " << handle;
        }
    }
}

TEST_F(MTextRoundTripTest, ExampleTextKeepsItsDumpedValues)
{
    const std::string root = testdata() + "/drawings/";
    for (const char* file : {"example_2000.dwg", "example_2000.dxf", "example_2018.dwg", "example_2018.dxf"})
    {
        const WzDbDatabasePtr pDb = read(root + file);
        ASSERT_TRUE(pDb) << file;
        const auto texts = mtextsOf(pDb.get());
        const auto it = texts.find(0x179);
        ASSERT_NE(it, texts.end()) << file;
        const WzDbMTextImpl* t = rec(it->second.get());
        EXPECT_DOUBLE_EQ(t->m_textHeight, 50.0) << file;
        EXPECT_NEAR(t->m_width, 1465.77, 0.01) << file;
        // \P separates paragraphs, so the count starts at 1: two codes give the expected 3.
        int paragraphs = 1;
        // The bound i + 1 keeps the look-ahead inside the text; empty contents skip the loop and
        // count as one paragraph.
        for (int i = 0; i + 1 < t->m_contents.getLength(); ++i)
            if (t->m_contents.chars()[i] == u'\\' && t->m_contents.chars()[i + 1] == u'P') ++paragraphs;
        EXPECT_EQ(paragraphs, 3) << file;
    }
}

TEST_F(MTextRoundTripTest, ContentsRecordMatchingItsTextIsConsumed)
{
    const WzDbDatabasePtr pDb = read(testdata() + "/drawings/2000/TS1.dwg");
    ASSERT_TRUE(pDb);
    const auto texts = mtextsOf(pDb.get());
    const auto it = texts.find(0x1F7);
    ASSERT_NE(it, texts.end());
    const WzDbObject* pText = it->second.get();
    const WzDbMTextImpl* t = rec(pText);
    EXPECT_EQ(t->m_contents, WzString(u"\\A1;\u2205" u"2.3794")) << wztest::narrow(t->m_contents);
    // The record is gone (and with it an extension dictionary it alone filled).
    const WzDbObjectId dictId = pText->extensionDictionary();
    // Either outcome passes: no live dictionary at all, or one kept alive by other entries, which
    // then must not have the record's key.
    if (!dictId.isNull() && !dictId.isErased())
    {
        WzDbObjectPtr pDict;
        ASSERT_EQ(dictId.openObject(pDict, WzDb::kForRead), eOk);
        WzDbObjectId recordId;
        EXPECT_FALSE(static_cast<const WzDbDictionary*>(pDict.get())->getAt(WzString(u"ACAD_MTEXT_RT"), recordId));
    }
}
} // namespace mtext_round_trip_test
