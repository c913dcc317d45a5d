// The index base: its update date through DWG (milliseconds clamped) and DXF
// (the packed double; values that are no date leave it), whether it is
// current against the drawing's update date, and the filing of filters in
// an object's extension dictionary.

#include "../curves/CurveFixture.h"

#include <cmath>
#include <limits>
#include <string>

#include "database/blockref/WzDbFilter.h"
#include "database/blockref/WzDbIndex.h"
#include "database/blockref/WzDbSpatialFilter.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "tests/support/WzTestSupport.h"

namespace index_test
{
using common_data_test::KindDwgFiler;
using curve_test::CurveTest;
using wztest::thrownCode;

// A filter of a class other than the spatial filter.
class OtherFilter : public WzDbFilter
{
public:
    // Hands the impl straight to WzDbFilter and overrides nothing, so whatever the filing code
    // does with this class comes from the base filter's behaviour.
    explicit OtherFilter(WzDbObjectImpl* pImpl) noexcept : WzDbFilter(pImpl) {}
};

// Extends the curve fixture with the index and filter classes registered for the whole suite, plus
// helpers for an index that lives in the drawing and for dates built from a day and a millisecond.
class IndexTest : public CurveTest
{
protected:
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        // AcDbFilter goes in ahead of AcDbSpatialFilter. Teardown walks the same three in reverse
        // and only then lets the base fixture tear down what it set up.
        for (WzDbClass::Id id : {WzDbClass::AcDbIndex, WzDbClass::AcDbFilter, WzDbClass::AcDbSpatialFilter})
            wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        for (WzDbClass::Id id : {WzDbClass::AcDbSpatialFilter, WzDbClass::AcDbFilter, WzDbClass::AcDbIndex})
            wzDbUnregisterClass(id);
        CurveTest::TearDownTestSuite();
    }
    WzSmartPtr<WzDbIndex> resident()
    {
        // The index has to be in a database before isUpToDate can find a drawing date to compare
        // with, so it is added first and then reopened for write so that the tests can set its
        // date or read into it.
        const WzDbObjectId id = m_pDb->addObject(WzDbIndex::createObject().get(), m_otherOwner);
        return checkedCast<WzDbIndex>(id.openOrThrow(WzDb::kForWrite).get());
    }
    static WzDateTime date(std::uint32_t day, std::uint32_t msec)
    {
        WzDateTime d;
        d.setDayAndMillisecond(day, msec);
        return d;
    }
};

TEST_F(IndexTest, DwgDateKeepsMillisecondsWithinTheDay)
{
    const WzSmartPtr<WzDbIndex> p = resident();
    struct Case
    {
        // msec is the raw value put in the record and readMsec what must come back. The last
        // millisecond of a day is 86399999, so 86400000 is the first to be clamped. 0xFFFFFFFF
        // must clamp to the top as well, which holds only if the value is taken as unsigned and
        // not as -1. The day is never clamped, not even at 0xFFFFFFFF.
        std::uint32_t day, msec, readMsec;
    } cases[] = {{2461039, 0, 0}, {2461039, 86399999, 86399999}, {7, 86400000, 86399999},
                 {0xFFFFFFFFu, 90000000, 86399999}, {1, 0xFFFFFFFFu, 86399999}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.msec);
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, 27, m_pDb.get());
        w.openWrite(bytes);
        // The qualified call files the base object's part alone. The test then writes the day and
        // the millisecond itself, in the order readDwgFields expects them, which lets it put
        // out-of-range values in the record.
        p->WzDbObject::writeDwgFields(&w);
        w.writeInt32(std::int32_t(c.day));
        w.writeInt32(std::int32_t(c.msec));
        w.closeWrite();
        const WzSmartPtr<WzDbIndex> q = resident();
        KindDwgFiler r(WzDbFiler::FileFiler, 27, m_pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(q->readDwgFields(&r), eOk);
        EXPECT_EQ(q->lastUpdatedAt(), date(c.day, c.readMsec));

        // What it writes reads back unchanged.
        WzUInt8Array again;
        KindDwgFiler w2(WzDbFiler::FileFiler, 27, m_pDb.get());
        w2.openWrite(again);
        q->writeDwgFields(&w2);
        w2.closeWrite();
        const WzSmartPtr<WzDbIndex> back = resident();
        KindDwgFiler r2(WzDbFiler::FileFiler, 27, m_pDb.get());
        r2.openRead(again);
        ASSERT_EQ(back->readDwgFields(&r2), eOk);
        EXPECT_EQ(back->lastUpdatedAt(), q->lastUpdatedAt());
    }
}

TEST_F(IndexTest, DxfDateIsTheDayAndTheFractionOfIt)
{
    struct Case
    {
        const char* value;
        // The fraction is scaled by 86400000 milliseconds: 0.5 gives 43200000 and 0.25 gives
        // 21600000. For 12.999999999999 the product is just under 86400000 and must be cut, not
        // rounded, or it would name a millisecond outside the day. 4294967296 is 2^32, one more
        // than a 32-bit day number can hold.
        WzDateTime expected;
    } cases[] = {
        {"2461039.5", date(2461039, 43200000)},
        {"0.25", date(0, 21600000)},
        {"12.999999999999", date(12, 86399999)},
        // No date: the one there stays.
        {"-0.5", date(3, 4)},
        {"nan", date(3, 4)},
        {"4294967296.0", date(3, 4)},
        {"1e300", date(3, 4)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const WzSmartPtr<WzDbIndex> p = resident();
        // A known date is set before reading, so a refused value shows as this date left untouched
        // instead of as a default.
        p->setLastUpdatedAt(date(3, 4));
        WzResult read = eOk;
        const int thrown = thrownCode([&] {
            read = readDxfText(p.get(), std::string("100\nAcDbIndex\n40\n") + c.value + "\n", 23, m_pDb.get());
        });
        // A value the filer itself refuses leaves the date as well.
        if (c.expected != date(3, 4))
        {
            EXPECT_TRUE(thrown == 0 && read == eOk);
        }
        EXPECT_EQ(p->lastUpdatedAt(), c.expected);
    }
    const WzSmartPtr<WzDbIndex> p = resident();
    // 43200000 of 86400000 milliseconds is half a day, so the single group 40 must hold 2461039.5.
    p->setLastUpdatedAt(date(2461039, 43200000));
    const std::string out = writtenDxfText(p.get(), 23, false, m_pDb.get());
    const std::vector<std::string> values = groupValues(out, 40);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_DOUBLE_EQ(std::stod(values[0]), 2461039.5);
    EXPECT_NE(out.find("AcDbIndex"), std::string::npos);
}

TEST_F(IndexTest, UpToDateAgainstTheDrawingsUpdateDate)
{
    const WzSmartPtr<WzDbIndex> loose = WzDbIndex::createObject();
    // An index never added to a database has no drawing date to be measured against and counts as
    // out of date.
    EXPECT_FALSE(loose->isUpToDate());
    const WzDateTime updated = m_pDb->localUpdateDate();
    const WzSmartPtr<WzDbIndex> p = resident();
    p->setLastUpdatedAt(updated);
    EXPECT_TRUE(p->isUpToDate());
    // Equal dates count as current, and one millisecond less does not. At exactly midnight there
    // is no earlier millisecond in the same day to subtract to, so this check is then skipped.
    if (updated.millisecondOfDay() > 0)
    {
        p->setLastUpdatedAt(date(updated.dayNumber(), updated.millisecondOfDay() - 1));
        EXPECT_FALSE(p->isUpToDate());
    }
    // The next day at millisecond 0 is still later: the day decides before the millisecond does.
    p->setLastUpdatedAt(date(updated.dayNumber() + 1, 0));
    EXPECT_TRUE(p->isUpToDate());
    EXPECT_EQ(thrownCode([&] { (void)p->newIterator(nullptr); }), eNotApplicable);
}

TEST_F(IndexTest, FiltersGoUnderTheObjectsFilterDictionary)
{
    const WzDbEntityPtr pHost = newEntity(m_pDb->modelSpaceBlockId());
    const WzSmartPtr<WzDbSpatialFilter> first = WzDbSpatialFilter::createObject();
    const WzSmartPtr<WzDbSpatialFilter> second = WzDbSpatialFilter::createObject();
    // Both spatial filters go under the one key SPATIAL, so the second attach replaces the first
    // and erases it. The two OtherFilter objects have no such fixed key; each gets a generated
    // name and neither displaces the other. That leaves three entries from four attaches.
    wzAttachFilterToObject(pHost.get(), first.get());
    wzAttachFilterToObject(pHost.get(), second.get());
    const WzSmartPtr<WzDbFilter> other1 = wzCreateObjectWithImpl<OtherFilter, WzDbObjectImpl>();
    const WzSmartPtr<WzDbFilter> other2 = wzCreateObjectWithImpl<OtherFilter, WzDbObjectImpl>();
    wzAttachFilterToObject(pHost.get(), other1.get());
    wzAttachFilterToObject(pHost.get(), other2.get());

    // The way down is host, extension dictionary, ACAD_FILTER dictionary, filter. None of these
    // dictionaries is made by the test, so attaching has to create what is lacking.
    const WzDbObjectPtr pExt = pHost->extensionDictionaryId().openOrThrow(WzDb::kForRead);
    WzDbObjectId filtersId;
    ASSERT_TRUE(checkedCast<WzDbDictionary>(pExt.get())->getAt(WzString(u"ACAD_FILTER"), filtersId));
    const WzDbObjectPtr pFiltersObject = filtersId.openOrThrow(WzDb::kForRead);
    const auto pFilters = checkedCast<WzDbDictionary>(pFiltersObject.get());
    EXPECT_TRUE(pFilters->isTreatElementsAsHard());
    EXPECT_EQ(pFilters->numEntries(), 3u);
    EXPECT_EQ(pFilters->getAt(WzString(u"SPATIAL")), second->objectId());
    EXPECT_TRUE(first->objectId().isErased());
    EXPECT_EQ(pFilters->nameAt(other1->objectId()), WzString(u"*A1"));
    EXPECT_EQ(pFilters->nameAt(other2->objectId()), WzString(u"*A2"));
}
} // namespace index_test
