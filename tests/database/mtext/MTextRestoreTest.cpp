// The load-time restore of hand-made round-trip data: which blocks a version
// applies and which it only removes, malformed and unterminated blocks, the
// contents records with matching and stale checksums, a text saved as three
// columns merged back, and handles that name the text itself, a layer, texts
// naming each other or an entity of another block.

#include <string>
#include <vector>

#include "MTextDrawings.h"
#include "MTextFixture.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/fields/WzDbField.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/values/WzResBuf.h"

namespace mtext_restore_test
{
using common_data_test::chain;

// One item of an "ACAD" chain: a type code and its value.
struct RtItem
{
    // The code decides which of the other two members counts: itemOf() uses the text for 1000 and
    // the value for 1040, 1070 and 1071.
    int code;
    // One double serves the integers too, since it holds each 16-bit and 32-bit integer exactly;
    // itemOf() casts it back to the width that the code asks for.
    double value;
    std::u16string text;
};

RtItem s(const char16_t* text) { return {1000, 0.0, text}; }
// Inside the blocks a 1070 item often carries a code number and the item after it the value. So
// i16(73), i16(2) reads as "73 has the value 2", and i16(44), real(1.5) as "44 has the value 1.5".
RtItem i16(int v) { return {1070, double(v), {}}; }
RtItem i32(int v) { return {1071, double(v), {}}; }
RtItem real(double v) { return {1040, v, {}}; }

// Each restore test follows one path: fill the record directly, attach "ACAD" data or extension
// dictionary records by hand, call restore() as a loader would, then check both the text and what
// is left of the data. No file is read, so format and version can be chosen freely.
class MTextRestoreTest : public mtext_test::MTextTest
{
protected:
    static void SetUpTestSuite()
    {
        MTextTest::SetUpTestSuite();
        // The classes come after the base set-up and are taken away before the base tear-down, so
        // the two levels undo their work in reverse order.
        s_classes.registerMissing(
            {WzDbClass::AcDbXrecord, WzDbClass::AcDbLine, WzDbClass::AcDbField, WzDbClass::AcDbFieldList});
    }
    static void TearDownTestSuite()
    {
        s_classes.unregister();
        MTextTest::TearDownTestSuite();
    }
    // It is static because the suite's set-up and tear-down are static, and both need the same
    // instance to unregister what was registered.
    static inline common_data_test::SuiteClasses s_classes;

    WzResBufPtr itemOf(const RtItem& item)
    {
        switch (item.code)
        {
        case 1070: return WzResBuf::newInt16Buffer(1070, std::int16_t(item.value));
        case 1071: return WzResBuf::newInt32Buffer(1071, std::int32_t(item.value));
        case 1040: return WzResBuf::newDoubleBuffer(1040, item.value);
        default: return WzResBuf::newStringBuffer(1000, WzString(item.text.data(), int(item.text.size())));
        }
    }
    static WzResBufPtr handleItem(const WzDbObjectId& id)
    {
        // Code 1005 is the handle item of extended data. It is filled from an object id, which
        // lets the tests name objects that the restore should accept or pass over.
        WzResBufPtr p = WzResBuf::newBuffer(1005);
        p->setObjectId(id);
        return p;
    }
    // Stores the items (and handle items) as the text's "ACAD" data.
    void setAcad(WzDbMText* p, const std::vector<RtItem>& items, const std::vector<WzResBufPtr>& extra = {})
    {
        WzResBufPtr head = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        WzResBuf* tail = head.get();
        // setNextBuffer gives back the item just linked, so tail stays at the end of the chain.
        // The extra items follow all the plain ones, which is why blocks with handles pass their
        // end marker in the extra list.
        for (const RtItem& item : items) tail = tail->setNextBuffer(itemOf(item).get()).get();
        for (const WzResBufPtr& item : extra) tail = tail->setNextBuffer(item.get()).get();
        p->setXData(head.get());
    }
    static void restore(WzDbMText* p, int format, int version)
    {
        // The format is 0 for DWG and 1 for DXF. As the case names tell, version 21 goes with R14,
        // 23 with R2000, 25 with 2004, 27 with 2007, 29 with 2010 and 31 with 2013.
        WzDbObjectImpl::getImpl(p)->restoreAfterLoad(p, format, version);
    }
    static std::vector<std::string> acadStrings(const WzDbObject* p) { return mtext_test::acadStrings(p); }
    WzDbObjectId addContentsRecord(WzDbMText* p, const char16_t* key, double checksum, const char16_t* text)
    {
        // The first record creates the extension dictionary and later ones join it. Tests that
        // expect the dictionary to vanish therefore need every entry in it to go.
        if (p->extensionDictionary().isNull())
        {
            EXPECT_EQ(WzDbObjectImpl::getImpl(p)->createExtensionDictionary(p), eOk);
        }
        const WzDbDictionaryPtr pDict =
            checkedCast<WzDbDictionary>(p->extensionDictionary().openOrThrow(WzDb::kForWrite).get());
        const WzSmartPtr<WzDbXrecord> pRecord = WzDbXrecord::createObject();
        const WzDbObjectId id = pDict->setAt(WzString(key), pRecord.get());
        // The record pairs the checksum of the short contents (40) with the full contents (1). The
        // restore takes the full ones only if the checksum still fits the text.
        pRecord->setDataChain(
            chain({WzResBuf::newDoubleBuffer(40, checksum), WzResBuf::newStringBuffer(1, WzString(text))}).get());
        return id;
    }
    // A text field of the code with `children` child fields, set on the
    // object as its "TEXT" field (owner null) or added to the database
    // owned by `owner`.
    WzDbObjectId textField(WzDbObject* pHost, const char16_t* code, int children,
                           const WzDbObjectId& owner = WzDbObjectId())
    {
        const WzDbFieldPtr pField = WzDbField::createObject();
        pField->setFieldCode(WzString(code), WzDbField::kTextField);
        // With an owner given, the field exists in the database but is not the host's "TEXT" field
        // yet, which is the state a contents record leaves it in.
        const WzDbObjectId id =
            owner.isNull() ? pHost->setField(WzString(u"TEXT"), pField.get()) : m_pDb->addObject(pField.get(), owner);
        // The children are appended in order, so child i is the one that the placeholder with
        // index i in the code refers to.
        for (int i = 0; i < children; ++i)
        {
            const WzDbFieldPtr pChild = WzDbField::createObject();
            pChild->setFieldCode(WzString(u"\\AcVar Date"));
            pField->setField(WzString(), pChild.get());
        }
        return id;
    }
    static const WzDbFieldImpl* fieldRecord(const WzDbObjectId& id)
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        // The smart pointer ends with this call while the record pointer goes on, so use the
        // result only as long as the object stays in the database.
        return static_cast<const WzDbFieldImpl*>(WzDbObjectImpl::getImpl(p.get()));
    }
    template <class T>
    WzDbObjectId addTo(const WzDbObjectId& block)
    {
        // The pointer is released on return, so the new object is closed and the test or the
        // restore can open it by its id.
        const WzSmartPtr<T> p = T::createObject();
        return m_pDb->addObject(p.get(), block);
    }
};

TEST_F(MTextRestoreTest, EachBlockIsAppliedOrOnlyRemovedByVersion)
{
    const std::vector<RtItem> spacing = {s(u"MTEXTBEGIN"), i16(73), i16(2), i16(44), real(1.5), s(u"MTEXTEND")};
    // By the checks below, 91 carries the flags, 46 the scale factor and 442 the transparency.
    const std::vector<RtItem> background = {s(u"ACAD_MTEXT_BBRT"), i16(91), i32(3),   i16(46),
                                            real(2.0),              i16(442), i32(7), s(u"ACAD_MTEXT_BERT")};
    // Code 46 is the defined height here but the scale factor in the background block. A code has
    // its meaning only within its block, so the blocks can't be read with one common table.
    const std::vector<RtItem> height = {s(u"ACAD_MTEXT_DEFINED_HEIGHT_BEGIN"), i16(46), real(4.5),
                                        s(u"ACAD_MTEXT_DEFINED_HEIGHT_END")};
    struct Case
    {
        const char* name;
        const std::vector<RtItem>* block;
        int format, version;
        // False means that the values are ignored, not that the block stays: it is removed in
        // either case.
        bool applied;
    } cases[] = {
        {"spacing R14 DWG", &spacing, 0, 21, true},   {"spacing R2000 DWG", &spacing, 0, 23, false},
        {"spacing R14 DXF", &spacing, 1, 21, false},  {"background R2000", &background, 0, 23, true},
        {"background 2004", &background, 0, 25, false}, {"height 2004", &height, 0, 25, true},
        {"height 2007", &height, 0, 27, false},
    };
    for (const Case& c : cases)
    {
        const auto p = newMText();
        std::vector<RtItem> items = *c.block;
        // This string belongs to no block. It has to survive, which shows that the restore cuts
        // out its own blocks and not the whole "ACAD" data.
        items.push_back(s(u"kept"));
        setAcad(p.get(), items);
        restore(p.get(), c.format, c.version);
        const WzDbMTextImpl* r = rec(p.get());
        // None of these values is the default of a new text (style 1, factor 1, flags 0, scale
        // 1.5, height 0), so a match can only come from the block.
        const bool spacingApplied = r->m_lineSpacingStyle == 2 && r->m_lineSpacingFactor == 1.5;
        const bool backgroundApplied =
            r->background().m_backgroundFlags == 3 && r->background().m_backgroundScaleFactor == 2.0 && r->background().m_backgroundTransparency == 7;
        const bool heightApplied = r->m_definedHeight == 4.5;
        EXPECT_EQ(spacingApplied || backgroundApplied || heightApplied, c.applied) << c.name;
        EXPECT_EQ(acadStrings(p.get()), std::vector<std::string>{"kept"}) << c.name;
        // No block here is about columns: the text gets no column record.
        EXPECT_EQ(rec(p.get())->columnsIfAny(), nullptr) << c.name;
    }
    // Of two line spacing blocks only the first applies; both go.
    const auto p = newMText();
    // The copy of the first block comes before a second one with style 1 and factor 3.0. If the
    // later block won, the checks would see those values instead of 2 and 1.5.
    std::vector<RtItem> two = spacing;
    two.insert(two.end(), {s(u"MTEXTBEGIN"), i16(73), i16(1), i16(44), real(3.0), s(u"MTEXTEND")});
    setAcad(p.get(), two);
    restore(p.get(), 0, 21);
    EXPECT_EQ(rec(p.get())->m_lineSpacingStyle, 2);
    EXPECT_EQ(rec(p.get())->m_lineSpacingFactor, 1.5);
    EXPECT_TRUE(acadStrings(p.get()).empty());
}

TEST_F(MTextRestoreTest, MalformedBlocksResetWhatTheyGovernAndGo)
{
    // A background whose 46 is followed by a string: the background is new,
    // the block goes, and the column info after it still applies.
    const auto p = newMText();
    // Starting values away from the defaults make a reset visible: flags go from 5 to 0 and the
    // scale factor from 3.0 to 1.5. Had the bad block merely been skipped, 5 and 3.0 would remain.
    rec(p.get())->editBackground().m_backgroundFlags = 5;
    rec(p.get())->editBackground().m_backgroundScaleFactor = 3.0;
    setAcad(p.get(), {s(u"ACAD_MTEXT_BBRT"), i16(46), s(u"bad"), s(u"ACAD_MTEXT_BERT"),
                      s(u"ACAD_MTEXT_COLUMN_INFO_BEGIN"), i16(75), i16(2), i16(79), i16(1), i16(76), i16(2),
                      i16(48), real(6.0), i16(49), real(1.0), s(u"ACAD_MTEXT_COLUMN_INFO_END")});
    restore(p.get(), 0, 23);
    const WzDbMTextImpl* r = rec(p.get());
    EXPECT_EQ(r->background().m_backgroundFlags, 0);
    EXPECT_EQ(r->background().m_backgroundScaleFactor, 1.5);
    // The column block pairs 75 with the type, 76 with the count and 79 with the automatic height.
    // That these arrive shows that reading picks up again after the end marker of the bad block.
    EXPECT_EQ(r->columns().m_columnType, 2);
    EXPECT_EQ(r->columns().m_columnCount, 2);
    EXPECT_TRUE(r->columns().m_columnAutoHeight);
    EXPECT_TRUE(acadStrings(p.get()).empty());

    // A line spacing block with a value where a code belongs, and one without
    // its end marker.
    struct SpacingCase
    {
        const char* name;
        std::vector<RtItem> items;
        int style;
        double factor;
    } spacingCases[] = {
        {"value for a code", {s(u"MTEXTBEGIN"), real(2.0), s(u"MTEXTEND"), s(u"kept")}, 1, 1.0},
        {"code without value", {s(u"MTEXTBEGIN"), i16(73), i16(2), i16(44)}, 1, 1.0},
        {"no end marker", {s(u"MTEXTBEGIN"), i16(73), i16(2), i16(44), real(1.5)}, 2, 1.5},
    };
    for (const SpacingCase& c : spacingCases)
    {
        const auto q = newMText();
        // Both start away from the defaults 1 and 1.0, so the malformed rows prove a reset. For
        // the row without a value, the style 2 read before the error must not be kept either. The
        // row without an end marker has complete pairs, so its values apply.
        rec(q.get())->m_lineSpacingStyle = 2;
        rec(q.get())->m_lineSpacingFactor = 3.0;
        setAcad(q.get(), c.items);
        restore(q.get(), 0, 21);
        EXPECT_EQ(rec(q.get())->m_lineSpacingStyle, c.style) << c.name;
        EXPECT_EQ(rec(q.get())->m_lineSpacingFactor, c.factor) << c.name;
        const std::vector<std::string> left = acadStrings(q.get());
        // An unterminated block reaches to the end of the data, so nothing remains. The only row
        // that leaves something is the one whose last item is the "kept" string after its end
        // marker.
        EXPECT_EQ(left, c.items.back().text == u"kept" ? std::vector<std::string>{"kept"} : std::vector<std::string>{})
            << c.name;
    }

    // A column count of 32767 heights with few items: bounded, no crash.
    const auto t = newMText();
    // Code 50 announces 32767 heights and one follows. The reader can trust neither the count nor
    // that the items last as long as it says.
    setAcad(t.get(), {s(u"ACAD_MTEXT_COLUMN_INFO_BEGIN"), i16(75), i16(2), i16(50), i16(32767), real(1.0),
                      s(u"ACAD_MTEXT_COLUMN_INFO_END")});
    restore(t.get(), 0, 27);
    // The limit of 100 agrees with setColumnCount, which refuses 101.
    EXPECT_LE(rec(t.get())->columns().m_columnHeights.size(), 100u);
    EXPECT_TRUE(acadStrings(t.get()).empty());
}

TEST_F(MTextRestoreTest, ContentsRecordsRestoreOnlyWhatStillMatches)
{
    // "abc": 1 x 97 + 2 x 98 + 3 x 99.
    const double sum = 590.0;
    struct Case
    {
        const char* name;
        int format, version;
        // The checksum stored in the record, not that of the text. One more than the real sum
        // plays a text that was changed after the record was written.
        double checksum;
        const char* expected;
    } cases[] = {
        {"R2000 DWG match", 0, 23, sum, "full {\\Lcontents}"},
        {"R2000 DWG edited since", 0, 23, sum + 1.0, "abc"},
        {"2007 DXF match", 1, 27, sum, "full {\\Lcontents}"},
    };
    for (const Case& c : cases)
    {
        const auto p = newMText();
        rec(p.get())->m_contents = WzString(u"abc");
        const WzDbObjectId recordId = addContentsRecord(p.get(), u"ACAD_MTEXT_RT", c.checksum, u"full {\\Lcontents}");
        // The id is taken before the restore, as the dictionary goes with its last record and
        // could not be asked for through the text afterwards.
        const WzDbObjectId dictId = p->extensionDictionary();
        restore(p.get(), c.format, c.version);
        EXPECT_EQ(wztest::narrow(rec(p.get())->m_contents), c.expected) << c.name;
        // The record goes whether or not its checksum matched. A stale record is used up in the
        // same way as a good one.
        EXPECT_TRUE(recordId.isErased()) << c.name;
        EXPECT_TRUE(dictId.isErased()) << c.name;
    }
    // After the restore escapes are characters.
    const auto p = newMText();
    // The escape is written to the record directly because setContents would decode it at once.
    // The restore has to do it here: the four digits 0041 are the letter A, and BC follows as
    // plain text.
    rec(p.get())->m_contents = WzString(u"\\U+0041BC");
    restore(p.get(), 0, 23);
    EXPECT_EQ(rec(p.get())->m_contents, WzString(u"ABC"));
}

// A 2013 contents record puts the strike-through codes back, and the strike
// record's lines of the text's own block go; a line of another block stays.
TEST_F(MTextRestoreTest, StrikeRecordErasesOnlyLinesOfTheOwnBlock)
{
    const auto p = newMText();
    rec(p.get())->m_contents = WzString(u"abc");
    addContentsRecord(p.get(), u"ACAD_MTEXT_2013_RT", 590.0, u"{\\Kabc}");
    // The text lives in the block m_otherOwner, so a line added there counts as its own and one in
    // model space does not.
    const WzDbObjectId own = addTo<WzDbLine>(m_otherOwner), foreign = addTo<WzDbLine>(m_pDb->modelSpaceBlockId());
    {
        const WzDbDictionaryPtr pDict =
            checkedCast<WzDbDictionary>(p->extensionDictionary().openOrThrow(WzDb::kForWrite).get());
        const WzSmartPtr<WzDbXrecord> pRecord = WzDbXrecord::createObject();
        pDict->setAt(WzString(u"ACAD_MTEXT_STRIKE_RT"), pRecord.get());
        // The own line is listed twice. By the second handle it is already erased, and the restore
        // must get past that without failing.
        WzResBufPtr a = WzResBuf::newBuffer(340), b = WzResBuf::newBuffer(340), c = WzResBuf::newBuffer(340);
        a->setObjectId(own);
        b->setObjectId(foreign);
        c->setObjectId(own);
        pRecord->setDataChain(chain({WzResBuf::newInt32Buffer(90, 1), a, b, c}).get());
    }
    const WzDbObjectId dictId = p->extensionDictionary();
    restore(p.get(), 0, 29);
    EXPECT_EQ(rec(p.get())->m_contents, WzString(u"{\\Kabc}"));
    EXPECT_TRUE(own.isErased());
    EXPECT_FALSE(foreign.isErased());
    // Both records are used up, so the dictionary is empty and goes as well.
    EXPECT_TRUE(dictId.isErased());
}

TEST_F(MTextRestoreTest, ThreeColumnTextIsMergedBack)
{
    const auto pMain = newMText();
    const WzDbObjectId second = addTo<WzDbMText>(m_otherOwner), third = addTo<WzDbMText>(m_otherOwner);
    // The column texts are filled and closed again before the restore, which has to open and erase
    // them itself.
    for (const auto& [id, text] : {std::pair{second, u"two "}, std::pair{third, u"three"}})
    {
        const WzDbObjectPtr pColumn = id.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pColumn.get()))->m_contents = WzString(text);
    }
    WzDbMTextImpl* r = rec(pMain.get());
    // The trailing space matters: the contents are joined as they are, with no separator put
    // between the columns.
    r->m_contents = WzString(u"one ");
    r->m_attachment = 2;
    // The three columns take 3 x 10 + 2 x 2 = 34, which is 24 more than the first one alone. Half
    // of that is 12, so x goes from 100 to 112 for the centred attachment 2 while y stays.
    r->m_location = WzGePoint3d(100.0, 50.0, 0.0);
    r->m_width = 10.0;
    // The main text is the first column itself, so the count under 76 is 3 but only two handles
    // follow. By the expected shift, 48 is the column width and 49 the gap.
    setAcad(pMain.get(),
            {s(u"ACAD_MTEXT_COLUMN_INFO_BEGIN"), i16(75), i16(1), i16(79), i16(0), i16(76), i16(3), i16(78), i16(0),
             i16(48), real(10.0), i16(49), real(2.0), s(u"ACAD_MTEXT_COLUMN_INFO_END"), s(u"ACAD_MTEXT_COLUMNS_BEGIN"),
             i16(47), i16(3)},
            {handleItem(second), handleItem(third), WzResBuf::newStringBuffer(1000, WzString(u"ACAD_MTEXT_COLUMNS_END"))});
    restore(pMain.get(), 0, 31);
    EXPECT_EQ(r->m_contents, WzString(u"one two three"));
    EXPECT_EQ(r->columns().m_columnCount, 3);
    EXPECT_EQ(r->columns().m_columnType, 1);
    EXPECT_TRUE(second.isErased());
    EXPECT_TRUE(third.isErased());
    // The list of column texts must be emptied after the merge, or it would go on naming erased
    // objects.
    EXPECT_TRUE(r->columns().m_columnTextIds.isEmpty());
    // A centred text moves back by half of (3 - 1) x 2 + 3 x 10 - 10.
    EXPECT_DOUBLE_EQ(r->m_location.x, 112.0);
    EXPECT_DOUBLE_EQ(r->m_location.y, 50.0);
    // The checksum has to be taken again from the merged contents. One that still belonged to "one
    // " would no longer describe the text.
    EXPECT_DOUBLE_EQ(r->m_contentsChecksum, textChecksumWide(r->m_contents));
    EXPECT_TRUE(acadStrings(pMain.get()).empty());
}

TEST_F(MTextRestoreTest, HandlesNamingOtherThingsAreKept)
{
    const WzDbObjectId modelSpace = m_pDb->modelSpaceBlockId();
    const auto pMain = newMText();
    // The main text's own id goes into its list of columns. Taking it for a column would append
    // the text to itself and then erase it.
    const WzDbObjectId self = pMain->objectId();
    const WzDbObjectId other = addTo<WzDbMText>(m_otherOwner);
    // This line is wrong as a border by its block, and the polyline in model space below is too.
    // Only the polyline in the text's own block may be erased.
    const WzDbObjectId foreignLine = addTo<WzDbLine>(modelSpace);
    const WzDbObjectId ownBorder = addTo<WzDbPolyline>(m_otherOwner);
    const WzDbObjectId foreignBorder = addTo<WzDbPolyline>(modelSpace);
    {
        // The column text names the main text back.
        const WzDbObjectPtr pOther = other.openOrThrow(WzDb::kForWrite);
        auto* q = static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pOther.get()));
        q->m_contents = WzString(u"b");
        WzResBufPtr head = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        // This is the same chain that setAcad() builds, written out for an object pointer. With
        // the main text naming this one as well, the two form a circle that a restore following
        // the handles must not run round forever.
        head->setNextBuffer(itemOf(s(u"ACAD_MTEXT_COLUMN_INFO_BEGIN")).get())
            ->setNextBuffer(itemOf(i16(75)).get())
            ->setNextBuffer(itemOf(i16(1)).get())
            ->setNextBuffer(itemOf(s(u"ACAD_MTEXT_COLUMN_INFO_END")).get())
            ->setNextBuffer(itemOf(s(u"ACAD_MTEXT_COLUMNS_BEGIN")).get())
            ->setNextBuffer(handleItem(self).get())
            ->setNextBuffer(itemOf(s(u"ACAD_MTEXT_COLUMNS_END")).get());
        pOther->setXData(head.get());
    }
    rec(pMain.get())->m_contents = WzString(u"a");
    // Of the four handles, the text itself and the layer are passed over and the other text is
    // listed twice. It may be merged once only.
    setAcad(pMain.get(),
            {s(u"ACAD_MTEXT_COLUMN_INFO_BEGIN"), i16(75), i16(1), i16(76), i16(2), s(u"ACAD_MTEXT_COLUMN_INFO_END"),
             s(u"ACAD_MTEXT_COLUMNS_BEGIN")},
            {handleItem(self), handleItem(m_layerA), handleItem(other), handleItem(other),
             WzResBuf::newStringBuffer(1000, WzString(u"ACAD_MTEXT_COLUMNS_END")),
             WzResBuf::newStringBuffer(1000, WzString(u"ACAD_MTEXT_TEXT_BORDERS_BEGIN")),
             WzResBuf::newInt16Buffer(1070, 5), handleItem(foreignLine), WzResBuf::newInt16Buffer(1070, 5),
             handleItem(foreignBorder), WzResBuf::newInt16Buffer(1070, 5), handleItem(ownBorder),
             WzResBuf::newStringBuffer(1000, WzString(u"ACAD_MTEXT_TEXT_BORDERS_END"))});
    restore(pMain.get(), 0, 23);
    EXPECT_FALSE(self.isErased());
    EXPECT_FALSE(m_layerA.isErased());
    EXPECT_TRUE(other.isErased());
    // A single "b" shows that the repeated handle added nothing, and the single "a" that the main
    // text did not come in again through the column's own list.
    EXPECT_EQ(rec(pMain.get())->m_contents, WzString(u"ab"));
    EXPECT_FALSE(foreignLine.isErased());
    EXPECT_FALSE(foreignBorder.isErased());
    EXPECT_TRUE(ownBorder.isErased());
}
// Contents records of a DXF file of 2013 or later from maintenance release
// 105 go unread; other releases, versions and DWG files read them.
TEST_F(MTextRestoreTest, RecordsOfMaintenanceRelease105GoUnused)
{
    struct Case
    {
        const char* name;
        int maintenance, format, version;
        const char* expected;
    } cases[] = {
        {"105 DXF 2013", 105, 1, 31, "abc"},
        {"105 DXF 2010", 105, 1, 29, "{\\Kabc}"},
        {"105 DWG 2013", 105, 0, 31, "{\\Kabc}"},
        {"104 DXF 2013", 104, 1, 31, "{\\Kabc}"},
    };
    for (const Case& c : cases)
    {
        // The maintenance release is read from the database, while format and version are
        // arguments of the restore. It must be set before the call, and it stays in the database
        // afterwards.
        m_pDb->impl()->m_originalMaintenance = c.maintenance;
        const auto p = newMText();
        rec(p.get())->m_contents = WzString(u"abc");
        const WzDbObjectId recordId = addContentsRecord(p.get(), u"ACAD_MTEXT_2013_RT", 590.0, u"{\\Kabc}");
        restore(p.get(), c.format, c.version);
        EXPECT_EQ(wztest::narrow(rec(p.get())->m_contents), c.expected) << c.name;
        // Not reading a record doesn't mean leaving it: it is erased for release 105 as well.
        EXPECT_TRUE(recordId.isErased()) << c.name;
    }
}

// A contents record's 360 field becomes the text's "TEXT" field again when
// it is a text field with children owned by the record; a field without
// children, or one of another owner, is left where it is.
TEST_F(MTextRestoreTest, RecordFieldIsTheTextFieldAgain)
{
    struct Case
    {
        const char* name;
        int children;
        bool foreignOwner;
        bool attached;
    } cases[] = {
        {"text field with a child", 1, false, true},
        {"no child", 0, false, false},
        {"owned by another object", 1, true, false},
    };
    for (const Case& c : cases)
    {
        const auto p = newMText();
        rec(p.get())->m_contents = WzString(u"abc");
        // The record is created with plain data first because its id is needed as the owner of the
        // field. Its data chain is replaced below by one that also names the field.
        const WzDbObjectId recordId = addContentsRecord(p.get(), u"ACAD_MTEXT_RT", 590.0, u"full");
        const WzDbObjectId fieldId =
            textField(p.get(), u"%<\\_FldIdx 0>%", c.children, c.foreignOwner ? m_layerA : recordId);
        {
            const WzSmartPtr<WzDbXrecord> pRecord = checkedCast<WzDbXrecord>(recordId.openOrThrow(WzDb::kForWrite).get());
            WzResBufPtr pField = WzResBuf::newBuffer(360);
            pField->setObjectId(fieldId);
            // The new chain keeps the checksum and the contents and adds the 360 item, so the
            // contents are restored in each row, whatever becomes of the field.
            pRecord->setDataChain(chain({WzResBuf::newDoubleBuffer(40, 590.0), WzResBuf::newStringBuffer(1, WzString(u"full")),
                                         pField})
                                      .get());
        }
        restore(p.get(), 1, 27);
        EXPECT_EQ(p->getFieldId(WzString(u"TEXT")) == fieldId, c.attached) << c.name;
        // The record is erased even where it owns a field that was not attached, and that field
        // must not be erased along with it.
        EXPECT_FALSE(fieldId.isErased()) << c.name;
        EXPECT_TRUE(recordId.isErased()) << c.name;
        EXPECT_EQ(rec(p.get())->m_contents, WzString(u"full")) << c.name;
    }
}

// Completing a partial read restores the texts after the read has ended:
// the close that follows keeps the restored contents, as a whole read does,
// instead of putting the "TEXT" field's text over them.
TEST_F(MTextRestoreTest, CloseAfterALateRestoreKeepsTheRestoredContents)
{
    // A close during a file read may act differently, so the test first makes sure that it runs on
    // a database at rest.
    ASSERT_FALSE(m_pDb->isReadingFile());
    WzDbObjectId textId;
    WzString evaluated;
    {
        const auto p = newMText();
        textId = p->objectId();
        // When the text closes at the end of this scope, the field's evaluated text becomes its
        // contents. That is the very step which must not repeat after the restore.
        const WzDbObjectId fieldId = textField(p.get(), u"field %<\\_FldIdx 0>%", 1);
        // Round-trip data the restore takes away, so that it changes the text.
        setAcad(p.get(), {s(u"ACAD_MTEXT_DEFINED_HEIGHT_BEGIN"), i16(46), real(4.5), s(u"ACAD_MTEXT_DEFINED_HEIGHT_END")});
        evaluated = checkedCast<WzDbField>(fieldId.openOrThrow(WzDb::kForRead).get())
                        ->getFieldCode(WzDbField::kEvaluatedText);
    }
    // If the field happened to give "full" too, the checks below could not tell restored contents
    // from the field's text.
    ASSERT_NE(evaluated, WzString(u"full"));
    {
        const WzDbObjectPtr pObject = textId.openOrThrow(WzDb::kForWrite);
        auto* p = checkedCast<WzDbMText>(pObject.get()).get();
        // The contents the record's checksum was taken of.
        rec(p)->m_contents = WzString(u"abc");
        const WzDbObjectId recordId = addContentsRecord(p, u"ACAD_MTEXT_RT", 590.0, u"full");
        // The text is still open for write here, and the close comes only at the end of the scope.
        // The restore thus has to leave word for that close to spare the contents.
        restore(p, 1, 27);
        EXPECT_TRUE(recordId.isErased());
        EXPECT_TRUE(acadStrings(p).empty());
        // An unmodified object might be closed without any further work, which would make the test
        // pass for the wrong reason.
        ASSERT_TRUE(p->isModified());
        ASSERT_EQ(rec(p)->m_contents, WzString(u"full")) << wztest::narrow(rec(p)->m_contents);
    }
    {
        const WzDbObjectPtr pObject = textId.openOrThrow(WzDb::kForRead);
        EXPECT_EQ(rec(checkedCast<WzDbMText>(pObject.get()).get())->m_contents, WzString(u"full"));
    }
    // A later change shows the field's text again.
    {
        const WzDbObjectPtr pObject = textId.openOrThrow(WzDb::kForWrite);
        // An ordinary change is enough to end the exception. The restored contents are spared for
        // the one close after the restore, not for good.
        checkedCast<WzDbMText>(pObject.get())->setLocation(WzGePoint3d(1.0, 2.0, 3.0));
    }
    const WzDbObjectPtr pObject = textId.openOrThrow(WzDb::kForRead);
    EXPECT_EQ(rec(checkedCast<WzDbMText>(pObject.get()).get())->m_contents, evaluated);
}

TEST_F(MTextRestoreTest, ColumnFieldPlaceholdersFollowTheMainField)
{
    struct Case
    {
        const char16_t* code;
        // The number added to each placeholder index, which in a merge is the number of children
        // that the main field already has.
        std::uint64_t offset;
        const char16_t* expected;
    } cases[] = {
        {u"plain", 3, u"plain"},
        {u"%<\\_FldIdx 0>%", 2, u"%<\\_FldIdx 2>%"},
        // One pass: a renumbered placeholder is not renumbered again.
        {u"%<\\_FldIdx 1>%-%<\\_FldIdx 0>%", 1, u"%<\\_FldIdx 2>%-%<\\_FldIdx 1>%"},
        {u"%<\\_FldIdx 9>%", 1, u"%<\\_FldIdx 10>%"},
        {u"%<\\_FldIdx >% %<\\_FldIdx 4", 1, u"%<\\_FldIdx >% %<\\_FldIdx 4"},
        {u"%<\\_FldIdx 99999999999999999999>%", 1, u"%<\\_FldIdx 99999999999999999999>%"},
    };
    // Only a complete placeholder with a number that fits is changed. The row with 9 grows by a
    // digit to 10, so the string can get longer; a missing number, a missing end and a number
    // beyond 64 bits leave the code as it was. For the two-placeholder row, replacing 0 by 1 and
    // then 1 by 2 in turn would make both 2.
    for (const Case& c : cases)
        EXPECT_EQ(renumberedFieldCode(WzString(c.code), c.offset), WzString(c.expected)) << wztest::narrow(WzString(c.code));
}

// A column text's field children move to the main text's field, numbered
// after its own, and the main field's code gains the column's.
TEST_F(MTextRestoreTest, ColumnFieldsJoinTheMainField)
{
    const auto pMain = newMText();
    // The main field has one child with index 0, so the column's children must start at index 1.
    const WzDbObjectId mainField = textField(pMain.get(), u"a%<\\_FldIdx 0>%", 1);
    const WzDbObjectId second = addTo<WzDbMText>(m_otherOwner);
    WzDbObjectIdArray columnChildren;
    {
        const WzDbObjectPtr pColumnObject = second.openOrThrow(WzDb::kForWrite);
        auto* pColumn = checkedCast<WzDbMText>(pColumnObject.get()).get();
        static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pColumn))->m_contents = WzString(u"b");
        // The ids are noted now, since the column text is erased by the merge and could no longer
        // lead to its field.
        columnChildren = fieldRecord(textField(pColumn, u"%<\\_FldIdx 0>%-%<\\_FldIdx 1>%", 2))->m_childIds;
    }
    ASSERT_EQ(columnChildren.length(), 2u);
    // Closed with its field, the column shows the field's text.
    const WzString columnText =
        static_cast<const WzDbMTextImpl*>(WzDbObjectImpl::getImpl(second.openOrThrow(WzDb::kForRead).get()))->m_contents;
    WzDbMTextImpl* r = rec(pMain.get());
    // The contents are set on the record of a text that stays open throughout, so no close puts
    // the field's text over them before the restore.
    r->m_contents = WzString(u"a");
    setAcad(pMain.get(),
            {s(u"ACAD_MTEXT_COLUMN_INFO_BEGIN"), i16(75), i16(1), i16(76), i16(2), s(u"ACAD_MTEXT_COLUMN_INFO_END"),
             s(u"ACAD_MTEXT_COLUMNS_BEGIN")},
            {handleItem(second), WzResBuf::newStringBuffer(1000, WzString(u"ACAD_MTEXT_COLUMNS_END"))});
    restore(pMain.get(), 0, 31);
    EXPECT_TRUE(second.isErased());
    EXPECT_EQ(r->m_contents, WzString(u"a") + columnText);
    const WzDbFieldImpl* f = fieldRecord(mainField);
    // The column's indices 0 and 1 each gain 1, and its code follows the main one without a
    // separator.
    EXPECT_EQ(f->m_fieldCode, WzString(u"a%<\\_FldIdx 0>%%<\\_FldIdx 1>%-%<\\_FldIdx 2>%"));
    ASSERT_EQ(f->m_childIds.length(), 3u);
    // Slot 0 holds the main field's own child, so the column's children are compared from slot 1
    // on.
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(f->m_childIds[i + 1], columnChildren[i]);
        // The column text is erased while its field's children live on, so they must be moved to
        // the main field before its own erasure can reach them.
        EXPECT_FALSE(columnChildren[i].isErased());
        EXPECT_EQ(columnChildren[i].openOrThrow(WzDb::kForRead)->ownerId(), mainField);
    }
    // Each column keeps its part of the joined code, with the renumbered indices and not those the
    // column's field had.
    EXPECT_EQ(r->columns().m_columnContents,
              (std::vector<WzString>{WzString(u"a%<\\_FldIdx 0>%"), WzString(u"%<\\_FldIdx 1>%-%<\\_FldIdx 2>%")}));
}

// A column field's child that is no field (a handle of a damaged file) keeps
// its owner; its slot stays empty, so the numbers of the others hold.
TEST_F(MTextRestoreTest, ColumnFieldChildOfAnotherClassStaysWhereItIs)
{
    const auto pMain = newMText();
    // This main field has no children, so the offset is 0 and the column's indices 0 and 1 stay
    // the same after the move.
    const WzDbObjectId mainField = textField(pMain.get(), u"a", 0);
    const WzDbObjectId second = addTo<WzDbMText>(m_otherOwner);
    // Noted for the comparison at the end: moving a child changes its owner, and the layer must
    // keep the one it has.
    const WzDbObjectId layerOwner = m_layerA.openOrThrow(WzDb::kForRead)->ownerId();
    WzDbObjectId columnField, fieldChild;
    {
        const WzDbObjectPtr pColumnObject = second.openOrThrow(WzDb::kForWrite);
        auto* pColumn = checkedCast<WzDbMText>(pColumnObject.get()).get();
        static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pColumn))->m_contents = WzString(u"b");
        // The code speaks of two children but only one is made here. The other slot is filled with
        // the layer below.
        columnField = textField(pColumn, u"%<\\_FldIdx 0>%%<\\_FldIdx 1>%", 1);
    }
    {
        const WzDbObjectPtr pField = columnField.openOrThrow(WzDb::kForWrite);
        auto* f = static_cast<WzDbFieldImpl*>(WzDbObjectImpl::getImpl(pField.get()));
        ASSERT_EQ(f->m_childIds.length(), 1u);
        fieldChild = f->m_childIds[0];
        // The list is rebuilt with the layer in slot 0 and the real field in slot 1. With the
        // layer first, dropping it would move the field to index 0 and make the code point to the
        // wrong child.
        f->m_childIds.setLogicalLength(0);
        f->m_childIds.append(m_layerA);
        f->m_childIds.append(fieldChild);
    }
    setAcad(pMain.get(),
            {s(u"ACAD_MTEXT_COLUMN_INFO_BEGIN"), i16(75), i16(1), i16(76), i16(2), s(u"ACAD_MTEXT_COLUMN_INFO_END"),
             s(u"ACAD_MTEXT_COLUMNS_BEGIN")},
            {handleItem(second), WzResBuf::newStringBuffer(1000, WzString(u"ACAD_MTEXT_COLUMNS_END"))});
    restore(pMain.get(), 0, 31);
    EXPECT_TRUE(second.isErased());
    EXPECT_FALSE(m_layerA.isErased());
    EXPECT_EQ(m_layerA.openOrThrow(WzDb::kForRead)->ownerId(), layerOwner);
    const WzDbFieldImpl* f = fieldRecord(mainField);
    ASSERT_EQ(f->m_childIds.length(), 2u);
    // The empty slot holds the place of index 0, so index 1 in the joined code still finds the
    // real field.
    EXPECT_TRUE(f->m_childIds[0].isNull());
    EXPECT_EQ(f->m_childIds[1], fieldChild);
    EXPECT_EQ(f->m_fieldCode, WzString(u"a%<\\_FldIdx 0>%%<\\_FldIdx 1>%"));
}
} // namespace mtext_restore_test
