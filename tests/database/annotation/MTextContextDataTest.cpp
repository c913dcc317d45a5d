// Per-scale data of multiline text and of multiline attributes: the column
// rules, both file forms (what each column kind files), the copy from the
// entities, the embedded data of an attribute, and the context extensions
// that carry the box sizes from the default scale to a new one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../blockref/BlockRefDrawingFixture.h"
#include "PerClassDataFixture.h"
#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/entities/WzDbEntityClasses.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/text/WzDbAttribute.h"
#include "runtime/values/WzResBuf.h"

namespace mtext_context_data_test
{
using common_data_test::KindDwgFiler;
using per_class_data_test::PerClassDataTest;
using wztest::thrownCode;

// Holds the pieces the tests below share: a resident text, direct access to its record, a data
// object with a different value in each box field so that swapped fields show up, and the list of
// DXF codes the class adds itself. Scales, round trips and the database come from the base
// fixture.
class MTextContextDataTest : public PerClassDataTest
{
protected:
    WzSmartPtr<WzDbMText> newMText() { return resident<WzDbMText>(); }
    // Reaches the stored fields past the accessors. The accessors of an annotative text answer for
    // the current scale, so a test that wants to know what the entity itself holds has to look
    // here.
    static WzDbMTextImpl* mrec(const WzDbMText* p) { return static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(p)); }
    WzDbMTextObjectContextDataPtr columnsData(std::int32_t type, std::int32_t count, bool autoHeight)
    {
        const WzDbMTextObjectContextDataPtr p = WzDbMTextObjectContextData::createInstance();
        // The 1:2 scale is what the round trips look for in scaleId(), and its ratio of 0.5 drives
        // the height conversion in LoadingScaleDataConvertsTheHeight.
        p->setContext(scale(u"1:2").get());
        p->setAttachment(5);
        p->setLocation(WzGePoint3d(1.5, -2.0, 0.25));
        p->setDefinedWidth(12.0);
        p->setDefinedHeight(7.0);
        p->setActualWidth(11.0);
        p->setActualHeight(6.5);
        p->setColumnType(type);
        p->setColumnCount(count);
        p->setColumnAutoHeight(autoHeight);
        // Runs after setColumnCount because a height index outside the count throws. Three columns
        // get 1.0, 2.0 and 3.0. The heights are set for auto height as well, so a test can see
        // that filing leaves them out.
        for (std::int32_t i = 0; i < count; ++i) p->setColumnHeight(i, 1.0 + i);
        return p;
    }
    // The groups a data writes after its base sections.
    std::vector<int> ownDxfCodes(const WzDbMTextObjectContextData* p)
    {
        // Writes the same data twice, once in full and once with the base class part alone; the
        // length of the second output is where the class's own groups begin in the first.
        WzDxfGroupFiler all, base;
        all.setDatabase(m_pDb.get());
        base.setDatabase(m_pDb.get());
        p->writeDxfFields(&all);
        // The qualified name picks the base version of the method, which stops before the
        // multiline fields.
        p->WzDbAnnotScaleObjectContextData::writeDxfFields(&base);
        std::vector<int> out;
        // Counting from the base length works as long as the full write puts out the base sections
        // first and unchanged.
        for (std::uint32_t i = base.groups().length(); i < all.groups().length(); ++i)
            out.push_back(all.groups()[i]->typeCode());
        return out;
    }
};

TEST_F(MTextContextDataTest, ColumnCountAndHeightsKeepTheirBounds)
{
    const WzDbMTextObjectContextDataPtr p = WzDbMTextObjectContextData::createInstance();
    EXPECT_EQ(p->columnType(), 0);
    EXPECT_EQ(p->columnCount(), 0);
    EXPECT_FALSE(p->columnAutoHeight());
    EXPECT_EQ(p->attachment(), 0);
    // With a count of 0 there is no valid index, so even 0 is refused.
    EXPECT_EQ(thrownCode([&] { p->columnHeight(0); }), eInvalidIndex);

    p->setColumnCount(3);
    for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(p->columnHeight(i), 0.0);
    p->setColumnHeight(2, 4.5);
    // With three columns the valid indexes are 0 to 2: 3 is the first one past the end, and -1
    // must not wrap into a large unsigned index.
    EXPECT_EQ(thrownCode([&] { p->setColumnHeight(3, 1.0); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { p->setColumnHeight(-1, 1.0); }), eInvalidIndex);
    // Growing keeps the heights there are; the new ones start at 0.
    p->setColumnCount(5);
    EXPECT_EQ(p->columnHeight(2), 4.5);
    EXPECT_EQ(p->columnHeight(4), 0.0);
    // 100 is the most; above it, and any negative count, the count stays.
    p->setColumnCount(100);
    // 101 is the first value above the limit, and the smallest 32-bit integer is the negative
    // number that has no positive counterpart. The count is read after each throw to show that the
    // setter refuses before it changes anything.
    for (std::int32_t bad : {101, -1, std::numeric_limits<std::int32_t>::min()})
    {
        EXPECT_EQ(thrownCode([&] { p->setColumnCount(bad); }), eInvalidInput) << bad;
        EXPECT_EQ(p->columnCount(), 100);
    }
    // Zero is a valid count, unlike the negative ones, and it takes the heights away again.
    p->setColumnCount(0);
    EXPECT_EQ(thrownCode([&] { p->columnHeight(0); }), eInvalidIndex);
}

TEST_F(MTextContextDataTest, WhatEachColumnKindFiles)
{
    struct Case
    {
        // One column setup with what each file form is expected to hold for it. The two forms
        // differ, so the DXF groups and the number of DWG heights are stated apart.
        std::int32_t type, count;
        bool autoHeight;
        std::vector<int> dxf;  // groups after the base sections
        int dwgHeights;        // heights in the DWG record
    };
    // The box part, written for every kind. It ends with 71, the column type; for type 0 nothing
    // comes after it.
    const std::vector<int> box = {70, 10, 11, 40, 41, 42, 43, 71};
    // Works on a copy, so box stays as it is for the next case.
    auto with = [&](std::vector<int> more) {
        std::vector<int> v = box;
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    // Group 46 repeats once per column unless auto height is on, for type 1 as well as type 2. The
    // DWG record is stricter: it takes heights just for type 2 with manual height. Two static
    // columns therefore give two 46 groups but no DWG height.
    const Case cases[] = {
        {0, 0, false, box, 0},
        {1, 2, false, with({72, 44, 45, 73, 74, 46, 46}), 0},
        {2, 3, false, with({72, 44, 45, 73, 74, 46, 46, 46}), 3},
        {2, 3, true, with({72, 44, 45, 73, 74}), 0},
    };
    // Size of a record without columns, the baseline that each record with columns has to exceed.
    const std::int64_t noColumns = dwgBits(columnsData(0, 0, false).get());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.count) + (c.autoHeight ? " auto" : ""));
        const WzDbMTextObjectContextDataPtr p = columnsData(c.type, c.count, c.autoHeight);
        EXPECT_EQ(ownDxfCodes(p.get()), c.dxf);

        const WzDbMTextObjectContextDataPtr pDwg = dwgRoundTrip(p.get());
        EXPECT_EQ(pDwg->attachment(), 5);
        EXPECT_TRUE(pDwg->location().isEqualTo(WzGePoint3d(1.5, -2.0, 0.25)));
        EXPECT_EQ(pDwg->definedWidth(), 12.0);
        EXPECT_EQ(pDwg->definedHeight(), 7.0);
        EXPECT_EQ(pDwg->actualWidth(), 11.0);
        EXPECT_EQ(pDwg->actualHeight(), 6.5);
        EXPECT_EQ(pDwg->columnType(), c.type);
        EXPECT_EQ(pDwg->scaleId(), scale(u"1:2")->contextId());
        // Type 0 files no column fields in either form, so there is no count, flag or height to
        // compare.
        if (c.type == 0) continue;
        EXPECT_EQ(pDwg->columnCount(), c.count);
        EXPECT_EQ(pDwg->columnAutoHeight(), c.autoHeight);
        // Each height read is a double more than the record without columns.
        EXPECT_GT(dwgBits(p.get()), noColumns);
        for (int i = 0; i < c.dwgHeights; ++i) EXPECT_EQ(pDwg->columnHeight(i), 1.0 + i);
        // A stored count does not promise stored heights. Static columns come back from DWG with
        // columnCount() 2, yet columnHeight(0) throws, so code that walks the columns can't rely
        // on the count alone.
        if (c.dwgHeights == 0)
        {
            EXPECT_EQ(thrownCode([&] { pDwg->columnHeight(0); }), eInvalidIndex);
        }

        // DXF brings the static heights back, which the DWG trip above has dropped.
        const WzDbMTextObjectContextDataPtr pDxf = dxfRoundTrip(p.get());
        EXPECT_EQ(pDxf->columnCount(), c.count);
        EXPECT_EQ(pDxf->columnAutoHeight(), c.autoHeight);
        // Auto height writes no 46 groups, so no particular heights are expected after reading.
        if (c.autoHeight) continue;
        for (std::int32_t i = 0; i < c.count; ++i) EXPECT_EQ(pDxf->columnHeight(i), 1.0 + i);
    }

    // Dynamic columns with fewer stored heights than columns cannot be written.
    const WzDbMTextObjectContextDataPtr pShort = columnsData(2, 2, false);
    // Shortens the list behind the setter's back: the count still says 2 but only the height 1.0
    // is left. The writer goes by the count, asks for index 1 and throws instead of filing a
    // record with too few heights.
    static_cast<WzDbMTextObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pShort.get()))->m_columnHeights.pop_back();
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::UndoFiler, 33, m_pDb.get());
    w.openWrite(bytes);
    EXPECT_EQ(thrownCode([&] { pShort->writeDwgFields(&w); }), eInvalidIndex);
}

TEST_F(MTextContextDataTest, DxfHeightsFollowTheColumnCount)
{
    // Supplies nothing but the base sections. The multiline groups are put together by hand below,
    // because the count and the number of 46 groups must be free to disagree.
    const WzDbMTextObjectContextDataPtr pBase = WzDbMTextObjectContextData::createInstance();
    pBase->setContext(scale(u"1:1").get());
    // 73 and 74 are on only for exactly 1.
    struct Case
    {
        std::int16_t count;
        std::vector<double> heights;
        std::int16_t autoHeight;
        std::vector<double> expected;
    };
    // The reader settles the heights against the count. With a count of 3 and a single 2.5, the
    // two missing heights become 9.0, the value of group 41; with a count of 1 and three heights,
    // the last two are dropped.
    const Case cases[] = {
        {3, {2.5}, 0, {2.5, 9.0, 9.0}},           // too few: the defined height fills up
        {1, {2.5, 3.5, 4.5}, 0, {2.5}},           // too many: cut to the count
        {2, {}, 2, {9.0, 9.0}},                   // 73 = 2 is no auto height
        {2, {}, 1, {}},                           // auto height: none
        {-4, {1.0}, 0, {}},                       // a negative count holds none
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.count) + " columns, " + std::to_string(c.heights.size()) + " heights");
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        pBase->WzDbAnnotScaleObjectContextData::writeDxfFields(&f);
        // Group 41 is the defined height, the value used to fill up missing column heights.
        f.append(WzResBuf::newDoubleBuffer(41, 9.0));
        f.append(WzResBuf::newInt16Buffer(71, 2));
        f.append(WzResBuf::newInt16Buffer(72, c.count));
        f.append(WzResBuf::newInt16Buffer(73, c.autoHeight));
        // 74 is 3 in every case, so the flow has to read as not reversed although the value isn't
        // zero.
        f.append(WzResBuf::newInt16Buffer(74, 3));
        for (double h : c.heights) f.append(WzResBuf::newDoubleBuffer(46, h));
        // The filer stands at the end after the appends and must go back to the first group before
        // it can be read.
        f.rewind();
        const WzDbMTextObjectContextDataPtr p = WzDbMTextObjectContextData::createInstance();
        ASSERT_EQ(p->readDxfFields(&f), eOk);
        EXPECT_EQ(p->columnAutoHeight(), c.autoHeight == 1);
        EXPECT_FALSE(p->columnFlowReversed());
        // Compares the stored list itself: the number of heights is part of what is tested, and
        // columnHeight() would throw for the cases that hold none.
        const auto& got = static_cast<WzDbMTextObjectContextDataImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_columnHeights;
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(MTextContextDataTest, DwgColumnCountKeepsSixteenBits)
{
    // A count word of 0x00010003 is 3 columns; 0xFFFF is -1 and holds none.
    for (const auto& [word, count] : {std::pair<std::int32_t, std::int32_t>{0x00010003, 3}, {0x0000FFFF, -1}})
    {
        const WzDbMTextObjectContextDataPtr pBase = WzDbMTextObjectContextData::createInstance();
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::UndoFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        // Writes the base part through the class and the multiline fields by hand, because the
        // count setter would refuse both of these words. The calls below must keep the order in
        // which readDwgFields takes the fields, or each later value lands in the wrong one.
        pBase->WzDbAnnotScaleObjectContextData::writeDwgFields(&w);
        w.writeInt32(1);
        w.writeVector3d(WzGeVector3d::kXAxis);
        w.writePoint3d(WzGePoint3d::kOrigin);
        for (int i = 0; i < 4; ++i) w.writeDouble(2.0);
        // Type 2, which together with manual height makes the reader expect one double per column
        // after the flags.
        w.writeInt32(2);
        // Just the low 16 bits count, read as a signed number: 0x00010003 leaves 0x0003, which is
        // 3, and 0x0000FFFF leaves -1. Taken whole, the first word would ask for 65539 heights.
        w.writeInt32(word);
        w.writeDouble(3.0);
        w.writeDouble(0.5);
        w.writeBool(false);
        w.writeBool(true);
        // Files as many heights as the narrowed count asks for. For -1 that is none, so the record
        // ends at the flags.
        for (int i = 0; i < std::max(count, 0); ++i) w.writeDouble(10.0 * (i + 1));
        w.closeWrite();
        KindDwgFiler r(WzDbFiler::UndoFiler, 33, m_pDb.get());
        r.openRead(bytes);
        const WzDbMTextObjectContextDataPtr p = WzDbMTextObjectContextData::createInstance();
        ASSERT_EQ(p->readDwgFields(&r), eOk);
        // The -1 stays in the data as read, although setColumnCount refuses negative numbers. Code
        // that uses the count of loaded data has to cope with that.
        EXPECT_EQ(p->columnCount(), count);
        EXPECT_TRUE(p->columnFlowReversed());
        if (count > 0)
        {
            // For three columns the last height is 30.0, which shows that all three were read and
            // in order.
            EXPECT_EQ(p->columnHeight(count - 1), 10.0 * count);
        }
        else
        {
            EXPECT_EQ(thrownCode([&] { p->columnHeight(0); }), eInvalidIndex);
        }
    }
}

TEST_F(MTextContextDataTest, CopiesFromAMultilineTextAndGivesBack)
{
    const WzSmartPtr<WzDbMText> pText = newMText();
    WzDbMTextImpl* m = mrec(pText.get());
    m->m_location = WzGePoint3d(3.0, 4.0, 5.0);
    // Already of unit length, so the comparison below holds whether or not the vector is
    // normalized on the way.
    m->m_direction = WzGeVector3d(0.6, 0.8, 0.0);
    m->m_width = 10.0;
    m->m_definedHeight = 2.0;
    m->m_actualWidth = 9.5;
    m->m_actualHeight = 1.75;
    m->m_attachment = 7;
    // editColumns() gives a writable column record even to a text that had none; columnsIfAny()
    // merely reports whether there is one.
    m->editColumns().m_columnType = 2;
    m->editColumns().m_columnCount = 2;
    m->editColumns().m_columnHeights = {1.0, 2.0};
    const WzDbMTextObjectContextDataPtr p = WzDbMTextObjectContextData::createInstance();
    p->copyContentsFrom(pText.get());
    EXPECT_TRUE(p->location().isEqualTo(WzGePoint3d(3.0, 4.0, 5.0)));
    EXPECT_TRUE(p->direction().isEqualTo(WzGeVector3d(0.6, 0.8, 0.0)));
    EXPECT_EQ(p->definedWidth(), 10.0);
    EXPECT_EQ(p->actualHeight(), 1.75);
    EXPECT_EQ(p->attachment(), 7);
    EXPECT_EQ(p->columnHeight(1), 2.0);
    // Another entity changes nothing.
    p->copyContentsFrom(newText().get());
    // A single-line text is of the wrong kind for this data, so the width copied before must
    // survive.
    EXPECT_EQ(p->definedWidth(), 10.0);

    // The text takes the data of a scale when that becomes its default.
    p->setDefinedWidth(40.0);
    p->setLocation(WzGePoint3d(-1.0, 0.0, 0.0));
    // Without previous data there is no scale to convert from, so this call just moves the box and
    // the position into the text.
    m->applyContextData(pText.get(), p.get(), nullptr);
    EXPECT_EQ(m->m_width, 40.0);
    EXPECT_TRUE(m->m_location.isEqualTo(WzGePoint3d(-1.0, 0.0, 0.0)));
    // The data got 9.5 from the text in the copy above and nobody changed it since, so applying it
    // gives the same value back.
    EXPECT_EQ(m->m_actualWidth, 9.5);
}

// At a scale other than the default one an annotative text reads its height
// scaled by default / current scale and stores the inverse; its location
// goes to that scale's data alone.
TEST_F(MTextContextDataTest, AnnotativeTextReadsAndWritesItsCurrentScale)
{
    setCurrentScale(u"1:1");
    const WzSmartPtr<WzDbMText> pText = newMText();
    mrec(pText.get())->m_textHeight = 2.5;
    const WzDbObjectContextPEPtr pPE = checkedCast<WzDbObjectContextPE>(queryObjectContextInterface(pText.get()).get());
    // The scale added first becomes the default, so 1:1 has to come before 1:50 for the ratios
    // below to hold.
    ASSERT_EQ(pPE->addContext(pText.get(), scale(u"1:1").get()), eOk);
    ASSERT_EQ(pPE->addContext(pText.get(), scale(u"1:50").get()), eOk);
    writeAnnotativeXData(pText.get(), true);
    setCurrentScale(u"1:50");
    // Default ratio 1 over current ratio 0.02 is 50, and 2.5 * 50 = 125.
    EXPECT_DOUBLE_EQ(pText->textHeight(), 125.0);
    pText->setTextHeight(250.0);
    // The setter goes the other way: 250 * 0.02 = 5. Height is a single value kept in the entity,
    // not one per scale.
    EXPECT_DOUBLE_EQ(mrec(pText.get())->m_textHeight, 5.0);
    pText->setLocation(WzGePoint3d(5.0, 6.0, 0.0));
    EXPECT_EQ(pText->location(), WzGePoint3d(5.0, 6.0, 0.0));
    // The entity still has its initial location, since it stands for the default scale; the new
    // point went to the data of 1:50.
    EXPECT_EQ(mrec(pText.get())->m_location, WzGePoint3d());
    pText->setAttachment(9);
    EXPECT_EQ(pText->attachment(), 9);
    EXPECT_EQ(mrec(pText.get())->m_attachment, 1);
    setCurrentScale(u"1:1");
    // Back at the default scale the stored height is read as it is. It is 5.0 and no longer 2.5,
    // so setting the height at 1:50 shows here too, while location and attachment have kept their
    // old values.
    EXPECT_DOUBLE_EQ(pText->textHeight(), 5.0);
    EXPECT_EQ(pText->location(), WzGePoint3d());
    EXPECT_EQ(pText->attachment(), 1);
    // Moving it moves each scale's data through the text: a text without
    // columns keeps no column part.
    ASSERT_EQ(pText->transformBy(WzGeMatrix3d::translation(WzGeVector3d(1.0, 0.0, 0.0))), eOk);
    EXPECT_EQ(pText->location(), WzGePoint3d(1.0, 0.0, 0.0));
    // Moving the scale data must not leave an empty column record behind in a text that had none.
    EXPECT_EQ(mrec(pText.get())->columnsIfAny(), nullptr);
    EXPECT_EQ(pText->columnType(), 0);
}

// Loading a scale's data converts the height from the scale it was at; a
// second data whose scale cannot be read leaves it. Static columns keep no
// heights.
TEST_F(MTextContextDataTest, LoadingScaleDataConvertsTheHeight)
{
    const WzSmartPtr<WzDbMText> pText = newMText();
    WzDbMTextImpl* m = mrec(pText.get());
    m->m_textHeight = 2.0;
    // Data without columns give a text without columns no column record.
    const WzDbMTextObjectContextDataPtr pNone = columnsData(0, 0, false);
    m->applyContextData(pText.get(), pNone.get(), nullptr);
    EXPECT_EQ(m->columnsIfAny(), nullptr);
    EXPECT_EQ(pText->columnType(), 0);
    // Two leftover heights, there to be dropped when static columns are applied.
    m->editColumns().m_columnHeights = {1.0, 2.0};
    const WzDbMTextObjectContextDataPtr pHalf = columnsData(1, 2, false);
    const WzDbMTextObjectContextDataPtr pOne = WzDbMTextObjectContextData::createInstance();
    pOne->setContext(scale(u"1:1").get());
    // The height was at 1:1 and goes to 1:2, so it grows by 1 / 0.5: 2.0 becomes 4.0.
    m->applyContextData(pText.get(), pHalf.get(), pOne.get());
    EXPECT_DOUBLE_EQ(m->m_textHeight, 4.0);
    EXPECT_EQ(m->columns().m_columnType, 1);
    EXPECT_TRUE(m->columns().m_columnHeights.empty());
    // This previous data has no scale, so there is no ratio to work out and the height stays 4.0
    // instead of being converted a second time.
    const WzDbMTextObjectContextDataPtr pUnscaled = WzDbMTextObjectContextData::createInstance();
    m->applyContextData(pText.get(), pHalf.get(), pUnscaled.get());
    EXPECT_DOUBLE_EQ(m->m_textHeight, 4.0);
    // Dynamic columns of manual height take the data's heights.
    const WzDbMTextObjectContextDataPtr pDynamic = columnsData(2, 3, false);
    m->applyContextData(pText.get(), pDynamic.get(), nullptr);
    EXPECT_EQ(m->columns().m_columnHeights, (std::vector<double>{1.0, 2.0, 3.0}));
}

TEST_F(MTextContextDataTest, AddingAScaleCarriesTheBoxFromTheDefault)
{
    setCurrentScale(u"1:1");
    const WzSmartPtr<WzDbMText> pText = newMText();
    // Four different sizes, so that the products below show which field each one came from.
    mrec(pText.get())->m_width = 10.0;
    mrec(pText.get())->m_definedHeight = 4.0;
    mrec(pText.get())->m_actualWidth = 8.0;
    mrec(pText.get())->m_actualHeight = 3.0;
    const WzDbObjectContextPEPtr pPE = checkedCast<WzDbObjectContextPE>(queryObjectContextInterface(pText.get()).get());
    // The first scale is its own reference: nothing is rescaled.
    ASSERT_EQ(pPE->addContext(pText.get(), scale(u"1:2").get()), eOk);
    const auto pFirst = checkedCast<WzDbMTextObjectContextData>(pPE->getContextData(pText.get(), scale(u"1:2").get()).get());
    ASSERT_TRUE(pFirst);
    // With no other scale present, the first one becomes the default and takes the box as it
    // stands, although 1:2 is not the current scale.
    EXPECT_TRUE(pFirst->isDefault());
    EXPECT_EQ(pFirst->definedWidth(), 10.0);
    // From the default 1:2 (ratio 0.5) to 1:50 (0.02): r = 25.
    ASSERT_EQ(pPE->addContext(pText.get(), scale(u"1:50").get()), eOk);
    const auto pNew = checkedCast<WzDbMTextObjectContextData>(pPE->getContextData(pText.get(), scale(u"1:50").get()).get());
    ASSERT_TRUE(pNew);
    // Each of the four sizes is multiplied by 0.5 / 0.02 = 25: 10 gives 250, 4 gives 100, 8 gives
    // 200 and 3 gives 75.
    EXPECT_DOUBLE_EQ(pNew->definedWidth(), 250.0);
    EXPECT_DOUBLE_EQ(pNew->definedHeight(), 100.0);
    EXPECT_DOUBLE_EQ(pNew->actualWidth(), 200.0);
    EXPECT_DOUBLE_EQ(pNew->actualHeight(), 75.0);
    // And to 2:1 (ratio 2) from the same default: r = 0.25.
    ASSERT_EQ(pPE->addContext(pText.get(), scale(u"2:1").get()), eOk);
    const auto pUp = checkedCast<WzDbMTextObjectContextData>(pPE->getContextData(pText.get(), scale(u"2:1").get()).get());
    // A larger scale shrinks the box: 0.5 / 2 = 0.25, and 10 * 0.25 = 2.5.
    EXPECT_DOUBLE_EQ(pUp->definedWidth(), 2.5);
    // Removing the default scale makes the next its default and gives the
    // text that data.
    ASSERT_EQ(pPE->removeContext(pText.get(), scale(u"1:2").get()), eOk);
    // 1:50 was added right after 1:2, so it is next in line, and its width of 250 replaces the 10
    // in the text itself.
    EXPECT_DOUBLE_EQ(mrec(pText.get())->m_width, 250.0);
}

// --- multiline attributes ---------------------------------------------------------------

class MTextAttributeContextDataTest : public MTextContextDataTest
{
protected:
    // A resident attribute with a multiline text of the given box.
    WzDbAttributePtr newMultilineAttribute(double width, const WzGePoint3d& at)
    {
        const WzDbAttributePtr p = WzDbAttribute::createObject();
        p->setTag(WzString(u"T"));
        const WzDbObjectId id = m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        // The attribute is added to the database first and then opened by its id, so that the
        // tests get a resident object that is open for writing.
        const WzDbAttributePtr pOpen = checkedCast<WzDbAttribute>(id.openOrThrow(WzDb::kForWrite).get());
        const WzSmartPtr<WzDbMText> pBox = WzDbMText::createObject();
        mrec(pBox.get())->m_width = width;
        mrec(pBox.get())->m_location = at;
        // The box is put straight into the attribute's record and is not added to the database on
        // its own. The pointer stored here keeps it alive once pBox goes out of scope.
        static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(pOpen.get()))->m_pMText = WzRxObjectPtr(pBox.get());
        return pOpen;
    }
    // Attribute data with an embedded box. The flag decides whether the box has a scale of its
    // own, which in turn decides whether DWG files it. The values 33.0, (6, 7), (1, 2) and 0.5
    // tell the embedded fields from the attribute's own.
    WzDbMTextAttributeObjectContextDataPtr withBox(bool boxContext)
    {
        const WzDbMTextAttributeObjectContextDataPtr p = WzDbMTextAttributeObjectContextData::createInstance();
        p->setPosition(WzGePoint2d(1.0, 2.0));
        p->setRotation(0.5);
        const WzDbMTextObjectContextDataPtr pBox = WzDbMTextObjectContextData::createInstance();
        pBox->setDefinedWidth(33.0);
        pBox->setLocation(WzGePoint3d(6.0, 7.0, 0.0));
        // 1:4 differs from the 1:2 that the tests give the attribute data, so a result shows which
        // of the two scales was used.
        if (boxContext) pBox->setContext(scale(u"1:4").get());
        p->setMTextContextData(pBox.get());
        return p;
    }
};

TEST_F(MTextAttributeContextDataTest, EmbeddedDataInBothFileForms)
{
    // DWG: embedded data without a context are not filed.
    {
        const WzDbMTextAttributeObjectContextDataPtr p = withBox(false);
        const WzDbMTextAttributeObjectContextDataPtr pBack = dwgRoundTrip(p.get());
        EXPECT_FALSE(pBack->mtextContextData());
        EXPECT_EQ(pBack->rotation(), 0.5);
        // Text data of the same fields are exactly one bit shorter.
        const WzDbTextObjectContextDataPtr pText = WzDbTextObjectContextData::createInstance();
        pText->setPosition(WzGePoint2d(1.0, 2.0));
        pText->setRotation(0.5);
        // The extra bit says whether an embedded record follows; here it says no, and nothing else
        // is added.
        EXPECT_EQ(dwgBits(p.get()), dwgBits(pText.get()) + 1);
    }
    // With a context: the whole embedded record follows; a null scale of the
    // embedded record takes the attribute data's.
    {
        const WzDbMTextAttributeObjectContextDataPtr p = withBox(true);
        p->setContext(scale(u"1:2").get());
        // Binding the attribute data binds the embedded data too.
        EXPECT_EQ(p->mtextContextData()->scaleId(), scale(u"1:2")->contextId());
        // Clears the scale id but keeps a context, set to 1:4 just below. The context gets the
        // embedded record filed, and the null id makes the reader fall back on the scale of the
        // attribute data. The result must therefore be 1:2 and not 1:4.
        static_cast<WzDbMTextObjectContextDataImpl*>(WzDbObjectImpl::getImpl(p->mtextContextData().get()))->m_scaleId =
            WzDbObjectId();
        static_cast<WzDbMTextObjectContextDataImpl*>(WzDbObjectImpl::getImpl(p->mtextContextData().get()))->m_pContext =
            WzDbObjectContextPtr(scale(u"1:4").get());
        const WzDbMTextAttributeObjectContextDataPtr pBack = dwgRoundTrip(p.get());
        ASSERT_TRUE(pBack->mtextContextData());
        EXPECT_EQ(pBack->mtextContextData()->definedWidth(), 33.0);
        EXPECT_EQ(pBack->mtextContextData()->scaleId(), scale(u"1:2")->contextId());
        EXPECT_EQ(pBack->scaleId(), scale(u"1:2")->contextId());
    }
    // DXF: 290 and the embedded groups whatever the embedded context; the
    // embedded 10, 11 and 70 do not reach the attribute data.
    {
        const WzDbMTextAttributeObjectContextDataPtr p = withBox(false);
        p->setContext(scale(u"1:2").get());
        // setContext has just bound the embedded data too, so the context and the id are both
        // taken away again. DWG would leave such data out; DXF must still write them.
        p->mtextContextData()->releaseContext();
        static_cast<WzDbMTextObjectContextDataImpl*>(WzDbObjectImpl::getImpl(p->mtextContextData().get()))->m_scaleId =
            WzDbObjectId();
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        p->writeDxfFields(&f);
        const WzArray<int> codes = f.codes();
        std::uint32_t at101 = 0;
        while (at101 < codes.length() && codes[at101] != 101) ++at101;
        // Stops the test if there is no 101 group, since the lines below index with this position.
        ASSERT_LT(at101, codes.length());
        EXPECT_EQ(codes[at101 - 1], 290);
        EXPECT_TRUE(f.groups()[at101 - 1]->boolValue());
        f.rewind();
        const WzDbMTextAttributeObjectContextDataPtr pBack = WzDbMTextAttributeObjectContextData::createInstance();
        ASSERT_EQ(pBack->readDxfFields(&f), eOk);
        // The embedded part has a group 10 of its own, with (6, 7). If the attribute reader went
        // on past 101, that point would replace (1, 2).
        EXPECT_TRUE(pBack->position().isEqualTo(WzGePoint2d(1.0, 2.0)));
        EXPECT_DOUBLE_EQ(pBack->rotation(), 0.5);
        ASSERT_TRUE(pBack->mtextContextData());
        EXPECT_EQ(pBack->mtextContextData()->definedWidth(), 33.0);
        EXPECT_TRUE(pBack->mtextContextData()->location().isEqualTo(WzGePoint3d(6.0, 7.0, 0.0)));
        EXPECT_EQ(pBack->mtextContextData()->scaleId(), scale(u"1:2")->contextId());
    }
    // Without embedded data: 290 false and nothing after it.
    {
        const WzDbMTextAttributeObjectContextDataPtr p = WzDbMTextAttributeObjectContextData::createInstance();
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        p->writeDxfFields(&f);
        EXPECT_EQ(f.codes()[f.codes().length() - 1], 290);
        EXPECT_FALSE(dxfRoundTrip(p.get())->mtextContextData());
    }
}

TEST_F(MTextAttributeContextDataTest, CopiesKeepTheirOwnEmbeddedData)
{
    const WzDbMTextAttributeObjectContextDataPtr p = withBox(true);
    const WzDbMTextAttributeObjectContextDataPtr pCopy = WzDbMTextAttributeObjectContextData::createInstance();
    pCopy->copyContentsFrom(p.get());
    ASSERT_TRUE(pCopy->mtextContextData());
    // The copy makes its own embedded object. If the two shared one, the width of 1.0 set on the
    // copy would show up in the source, which has to keep 33.0.
    EXPECT_NE(pCopy->mtextContextData().get(), p->mtextContextData().get());
    pCopy->mtextContextData()->setDefinedWidth(1.0);
    EXPECT_EQ(p->mtextContextData()->definedWidth(), 33.0);
    // Setting the same data again keeps it; null drops it.
    const WzDbMTextObjectContextDataPtr pBox = p->mtextContextData();
    // Passing in the object already held must not lose it, for instance by letting go of the old
    // one before the new one is taken.
    p->setMTextContextData(pBox.get());
    EXPECT_EQ(p->mtextContextData().get(), pBox.get());
    p->setMTextContextData(nullptr);
    EXPECT_FALSE(p->mtextContextData());
    // Copying from a multiline attribute fills embedded data from its text.
    const WzDbAttributePtr pAttribute = newMultilineAttribute(8.0, WzGePoint3d(2.0, 3.0, 0.0));
    // The embedded data were dropped just above, so the copy has to create them here before it can
    // fill in the width of 8.0.
    p->copyContentsFrom(pAttribute.get());
    ASSERT_TRUE(p->mtextContextData());
    EXPECT_EQ(p->mtextContextData()->definedWidth(), 8.0);
}

TEST_F(MTextAttributeContextDataTest, AfterLoadTheEmbeddedDataFollowTheContext)
{
    const WzDbMTextAttributeObjectContextDataPtr p = withBox(false);
    p->setContext(scale(u"1:2").get());
    // Releasing drops the context objects but leaves the scale ids, which is the state right after
    // reading a file. The restore step then has to find the scale again for both objects.
    p->mtextContextData()->releaseContext();
    p->releaseContext();
    WzDbObjectImpl::getImpl(p.get())->restoreAfterLoad(p.get(), 0, 33);
    EXPECT_EQ(p->context().get(), scale(u"1:2").get());
    EXPECT_EQ(p->mtextContextData()->context().get(), scale(u"1:2").get());
    // withBox sets no alignment point, so (6, 7) can only have come from the location of the
    // embedded box.
    EXPECT_TRUE(p->alignmentPoint().isEqualTo(WzGePoint2d(6.0, 7.0)));
}

TEST_F(MTextAttributeContextDataTest, ContextExtensionsMakeTheMultilineForm)
{
    setCurrentScale(u"1:1");
    struct Case
    {
        const char* what;
        WzDbObjectPtr object;
        const WzRxClass* made;
    };
    const WzDbAttributePtr pSingle = checkedCast<WzDbAttribute>(
        m_pDb->addObject(WzDbAttribute::createObject().get(), m_pDb->modelSpaceBlockId()).openOrThrow(WzDb::kForWrite).get());
    const WzDbAttributeDefinitionPtr pDefinition = checkedCast<WzDbAttributeDefinition>(
        m_pDb->addObject(WzDbAttributeDefinition::createObject().get(), m_pDb->modelSpaceBlockId())
            .openOrThrow(WzDb::kForWrite)
            .get());
    // What counts is the kind of entity, not whether it holds multiline text: a plain attribute
    // and a definition get the multiline attribute class as well, and a simple text gets the text
    // class.
    const Case cases[] = {
        {"text", WzDbObjectPtr(newText().get()), WzDbTextObjectContextData::desc()},
        {"attribute", WzDbObjectPtr(pSingle.get()), WzDbMTextAttributeObjectContextData::desc()},
        {"definition", WzDbObjectPtr(pDefinition.get()), WzDbMTextAttributeObjectContextData::desc()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(c.object.get());
        ASSERT_EQ(pInterface->addContext(c.object.get(), scale(u"1:2").get()), eOk);
        // A second add of the same scale keeps one entry.
        ASSERT_EQ(pInterface->addContext(c.object.get(), scale(u"1:2").get()), eOk);
        const WzDbContextDataList* pList =
            wzContextDataSet(c.object.get())->findCollection(WzString(kWzAnnotationScalesCollection));
        ASSERT_EQ(pList->size(), 1u);
        // Compares the exact class, so data of a related class would not pass.
        EXPECT_EQ(pList->entry(0).m_pData->dynamicClass(), c.made);
    }

    // A multiline attribute: the box carried from the default 1:2 to 1:8
    // (r = 4), the alignment point at the box, the text's own data too.
    const WzDbAttributePtr pMulti = newMultilineAttribute(5.0, WzGePoint3d(4.0, -1.0, 0.0));
    const WzDbObjectContextPEPtr pPE = checkedCast<WzDbObjectContextPE>(queryObjectContextInterface(pMulti.get()).get());
    ASSERT_EQ(pPE->addContext(pMulti.get(), scale(u"1:2").get()), eOk);
    ASSERT_EQ(pPE->addContext(pMulti.get(), scale(u"1:8").get()), eOk);
    const auto pData =
        checkedCast<WzDbMTextAttributeObjectContextData>(pPE->getContextData(pMulti.get(), scale(u"1:8").get()).get());
    ASSERT_TRUE(pData && pData->mtextContextData());
    // From ratio 0.5 to 0.125 is a factor of 4, so the width of 5.0 becomes 20.0.
    EXPECT_DOUBLE_EQ(pData->mtextContextData()->definedWidth(), 20.0);
    EXPECT_EQ(pData->mtextContextData()->context().get(), scale(u"1:8").get());
    EXPECT_TRUE(pData->alignmentPoint().isEqualTo(WzGePoint2d(4.0, -1.0)));
    const auto* pBox = dynamic_cast<WzDbMText*>(
        static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(pMulti.get()))->m_pMText.get());
    ASSERT_TRUE(pBox);
    // The box inside the attribute has its own scale data, apart from the embedded ones. Adding a
    // scale to the attribute must fill both, or the two widths would drift apart.
    const auto pBoxData = checkedCast<WzDbMTextObjectContextData>(pPE->getContextData(pBox, scale(u"1:8").get()).get());
    ASSERT_TRUE(pBoxData);
    EXPECT_DOUBLE_EQ(pBoxData->definedWidth(), 20.0);
}
} // namespace mtext_context_data_test

namespace mtext_context_data_test
{
using MultilineBoxInBlockTest = blockref_drawing_test::BlockRefDrawingTest;

// A multiline attribute of a block reference given a new scale: the box of
// its data and its own text's data stand at the definition's alignment
// point under the reference's transform at that scale.
TEST_F(MultilineBoxInBlockTest, TheBoxFollowsTheReferenceToANewScale)
{
    setCurrentScale(u"1:1");
    const WzDbObjectId block = addBlock(u"MB", WzGePoint3d::kOrigin, true);
    WzGePoint3d align;
    {
        const WzSmartPtr<WzDbAttributeDefinition> pDefinition = WzDbAttributeDefinition::createObject();
        pDefinition->setTag(WzString(u"M"));
        pDefinition->setPosition(WzGePoint3d(1.0, 2.0, 0.0));
        WzDbObjectPtr pBlock = block.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pBlock.get())->appendEntity(pDefinition.get());
        // Read while the definition is still open; it is the point, in block coordinates, at which
        // the box is expected to stand.
        align = pDefinition->alignmentPoint();
    }
    const WzDbBlockReferencePtr p = newReference(block);
    // Puts the insertion point away from the origin, so that scaling about the wrong point shows:
    // about the insertion point x is 10 + 2 * align.x, about the origin it would be 20 + 2 *
    // align.x.
    p->setPosition(WzGePoint3d(10.0, 0.0, 0.0));
    const WzDbAttributePtr pAttribute = WzDbAttribute::createObject();
    pAttribute->setTag(WzString(u"M"));
    const WzSmartPtr<WzDbMText> pBox = WzDbMText::createObject();
    // The box has to be in place before the attribute is appended and the scales are added, so
    // that the attribute counts as multiline when its data are made. pBox is kept to look up the
    // box's own data at the end.
    static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(pAttribute.get()))->m_pMText = WzRxObjectPtr(pBox.get());
    const WzDbObjectId attribute = p->appendAttribute(pAttribute.get());
    const WzDbObjectContextPEPtr pPE = checkedCast<WzDbObjectContextPE>(queryObjectContextInterface(p.get()).get());
    ASSERT_EQ(pPE->addContext(p.get(), scale(u"1:1").get()), eOk);
    // The scale is added to the reference alone; the data checked below for the attribute and its
    // box must come about through this call.
    ASSERT_EQ(pPE->addContext(p.get(), scale(u"1:2").get()), eOk);
    // At 1:2 the block is twice as large about the insertion point (10, 0).
    const WzGePoint3d q(10.0 + 2.0 * align.x, 2.0 * align.y, 0.0);
    const WzDbObjectPtr pOpen = attribute.openOrThrow();
    const auto pData =
        checkedCast<WzDbMTextAttributeObjectContextData>(pPE->getContextData(pOpen.get(), scale(u"1:2").get()).get());
    ASSERT_TRUE(pData && pData->mtextContextData());
    EXPECT_TRUE(pData->mtextContextData()->location().isEqualTo(q));
    const auto pOwn = checkedCast<WzDbMTextObjectContextData>(pPE->getContextData(pBox.get(), scale(u"1:2").get()).get());
    ASSERT_TRUE(pOwn);
    // The embedded data and the text's own data must give the same point, since both describe one
    // box.
    EXPECT_TRUE(pOwn->location().isEqualTo(q));
}
} // namespace mtext_context_data_test
