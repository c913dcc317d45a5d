// Round-trip data of the curve entities for older formats: the lightweight
// polyline's vertex identifiers in binary chunks of an xrecord, the spline's
// fit settings in extended data; written, read back, and damaged records.

#include "CurveFixture.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzResBuf.h"

namespace curve_round_trip_test
{
using namespace curve_test;

// The tests keep an xrecord in an extension dictionary, so the dictionary and xrecord classes have
// to be registered besides those the curve suite sets up.
const WzDbClass::Id kRoundTripClasses[] = {WzDbClass::AcDbDictionary, WzDbClass::AcDbXrecord, WzDbClass::AcDb2dPolyline,
                                           WzDbClass::AcDb2dVertex, WzDbClass::AcDbSequenceEnd};

class RoundTripServices : public WzDbHostAppServices
{
public:
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
};

// The tests call writeRoundTripData and restoreRoundTripData directly on the implementation
// objects, with version codes passed as plain numbers, so no file is written. Between the two
// calls a test can inspect, replace or damage what was stored on the entity.
class CurveRoundTripTest : public CurveTest
{
protected:
    // The base suite is set up first, then the extra classes are registered; TearDownTestSuite
    // undoes this in reverse order.
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        s_classes.registerMissing(kRoundTripClasses);
    }
    static void TearDownTestSuite()
    {
        s_classes.unregister();
        CurveTest::TearDownTestSuite();
    }
    // Static because the suite hooks are static and run once for all tests of the suite, not once
    // per test.
    static inline common_data_test::SuiteClasses s_classes;
    void SetUp() override
    {
        CurveTest::SetUp();
        // Each test gets a new fixture and so its own m_services; switching the setting off in one
        // test does not reach the next.
        m_services.setSAVEROUNDTRIP(true);
        m_pDb->setAppServices(&m_services);
    }
    void TearDown() override
    {
        // The database holds the address of a member of this fixture, so it is detached before the
        // base tears down and the member is destroyed.
        m_pDb->setAppServices(nullptr);
        CurveTest::TearDown();
    }

    // The static_cast is not checked at run time; the parameter type is what ties the object to
    // the right implementation class.
    static WzDbPolylineImpl* lwImpl(const WzDbPolyline* p)
    {
        return static_cast<WzDbPolylineImpl*>(WzDbObjectImpl::getImpl(p));
    }
    static WzDbSplineImpl* splImpl(const WzDbSpline* p)
    {
        return static_cast<WzDbSplineImpl*>(WzDbObjectImpl::getImpl(p));
    }
    // A resident polyline of n vertices with the identifiers given.
    WzDbPolylinePtr polyline(std::uint32_t n, const std::vector<std::int32_t>& ids)
    {
        WzDbPolylinePtr p = make<WzDbPolyline>();
        // Vertices beyond the end of ids get identifier 0, which counts as having none: an empty
        // list gives a polyline with nothing to store.
        for (std::uint32_t i = 0; i < n; ++i)
            p->addVertexAt(i, WzGePoint2d(double(i), double(i % 3)), 0.0, -1.0, -1.0,
                           i < ids.size() ? ids[i] : 0);
        return p;
    }
    // The round-trip xrecord's items, or an empty list.
    static std::vector<WzResBufPtr> roundTripItems(WzDbObject* p)
    {
        std::vector<WzResBufPtr> out;
        // The false asks for an existing record only, in contrast to storeChunks. Otherwise
        // looking would create the record whose absence the tests check.
        const WzDbXrecordPtr pXrec = getOrCreateXrecord(p, WzString(u"ACAD_XREC_ROUNDTRIP"), false, 1);
        if (!pXrec) return out;
        for (WzResBufPtr q = pXrec->dataChain(); q; q = q->next()) out.push_back(q);
        return out;
    }
    static bool hasLiveExtensionDictionary(const WzDbObject* p)
    {
        const WzDbObjectId dict = p->extensionDictionary();
        // An erased dictionary can still leave its id behind, so a null check alone would not show
        // that it is gone.
        return !dict.isNull() && !dict.isErased();
    }
    // Replaces the round-trip xrecord's items by a tag and the chunks.
    static void storeChunks(WzDbObject* p, const std::vector<std::vector<std::uint8_t>>& chunks)
    {
        const WzDbXrecordPtr pXrec = getOrCreateXrecord(p, WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1);
        const WzResBufPtr pHead = WzResBuf::newStringBuffer(102, WzString(u"VERTEXIDENTIFIER"));
        // pLast is a raw pointer and pChunk goes out of scope after each pass, so a buffer lives
        // on through the link from its predecessor. With no chunks the record holds the tag alone.
        WzResBuf* pLast = pHead.get();
        for (const auto& chunk : chunks)
        {
            WzArray<std::uint8_t> bytes;
            for (std::uint8_t b : chunk) bytes.append(b);
            const WzResBufPtr pChunk = WzResBuf::newBuffer(310);
            pChunk->setBinaryChunkValue(bytes);
            pLast->setNextBuffer(pChunk.get());
            pLast = pChunk.get();
        }
        pXrec->setDataChain(pHead.get());
    }
    static std::vector<std::uint8_t> int32s(const std::vector<std::uint32_t>& values)
    {
        // Low byte first, whatever the byte order of the machine: 1000 is 0x3E8 and becomes E8 03
        // 00 00.
        std::vector<std::uint8_t> out;
        for (std::uint32_t v : values)
            for (int k = 0; k < 4; ++k) out.push_back(std::uint8_t(v >> (8 * k)));
        return out;
    }

    WzStaticRxObject<RoundTripServices> m_services;
};

TEST_F(CurveRoundTripTest, PolylineIdentifiersTravelInChunksOf127Bytes)
{
    // 1 + n integers of four bytes: 8 bytes, 128 bytes (one byte past a
    // chunk) and 164 bytes.
    for (std::uint32_t n : {1u, 31u, 40u})
    {
        SCOPED_TRACE(n);
        std::vector<std::int32_t> ids;
        // Even indices give small positive values and odd ones large negative values, such as
        // -65537 (0xFFFEFFFF) for i = 1, so a lost sign or swapped bytes would show. None is 0,
        // which would look like a missing identifier.
        for (std::uint32_t i = 0; i < n; ++i) ids.push_back(i % 2 ? -std::int32_t(i * 65537) : std::int32_t(i + 1));
        WzDbPolylinePtr p = polyline(n, ids);
        lwImpl(p.get())->writeRoundTripData(p.get(), 23);
        const auto items = roundTripItems(p.get());
        ASSERT_GE(items.size(), 2u);
        EXPECT_EQ(items[0]->typeCode(), 102);
        EXPECT_EQ(items[0]->stringValue(), WzString(u"VERTEXIDENTIFIER"));
        const std::uint32_t total = 4 * (n + 1);
        // One item for the tag plus the byte count divided by 127, rounded up: 8 bytes need one
        // chunk, 128 and 164 bytes need two.
        ASSERT_EQ(items.size(), 1 + (total + 126) / 127);
        std::vector<std::uint8_t> joined;
        for (std::size_t k = 1; k < items.size(); ++k)
        {
            EXPECT_EQ(items[k]->typeCode(), 310);
            const WzArray<std::uint8_t>& chunk = items[k]->binaryChunkValue();
            // Every chunk but the last is full; the last holds the rest: 8 bytes for n = 1, 128 -
            // 127 = 1 for n = 31 and 164 - 127 = 37 for n = 40.
            EXPECT_EQ(chunk.length(), k + 1 < items.size() ? 127u : total - 127 * std::uint32_t(k - 1));
            for (std::uint32_t b = 0; b < chunk.length(); ++b) joined.push_back(chunk[b]);
        }
        // The leading integer counts itself as well as the identifiers, so a single vertex is
        // stored as 2 followed by its identifier.
        std::vector<std::uint32_t> expected{n + 1};
        for (std::int32_t id : ids) expected.push_back(std::uint32_t(id));
        EXPECT_EQ(joined, int32s(expected));

        // Forgotten and read back: the xrecord and the emptied dictionary go.
        lwImpl(p.get())->m_vertexIds.setLogicalLength(0);
        lwImpl(p.get())->restoreRoundTripData(p.get());
        for (std::uint32_t i = 0; i < n; ++i) EXPECT_EQ(p->getVertexIdentifierAt(i), ids[i]) << i;
        EXPECT_TRUE(roundTripItems(p.get()).empty());
        EXPECT_FALSE(hasLiveExtensionDictionary(p.get()));
    }
}

TEST_F(CurveRoundTripTest, PolylineIdentifiersAreKeptOnlyWhereNeeded)
{
    struct Case
    {
        int version;
        bool saveRoundTrip;
        bool withIds;
        bool kept;
    };
    // Versions 20 and 27 are the two ends of the range that stores identifiers, 19 and 28 lie just
    // outside it. The last two cases use a version inside the range, so only the setting or the
    // lack of identifiers can stop the write.
    const Case cases[] = {{20, true, true, true},   {27, true, true, true},  {19, true, true, false},
                          {28, true, true, false},  {23, false, true, false}, {23, true, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.version) + (c.saveRoundTrip ? " on" : " off") + (c.withIds ? " ids" : ""));
        m_services.setSAVEROUNDTRIP(c.saveRoundTrip);
        // One identifier other than 0 is enough for the record to be written.
        WzDbPolylinePtr p = polyline(3, c.withIds ? std::vector<std::int32_t>{0, 5, 0} : std::vector<std::int32_t>{});
        lwImpl(p.get())->writeRoundTripData(p.get(), c.version);
        EXPECT_EQ(!roundTripItems(p.get()).empty(), c.kept);
    }
}

TEST_F(CurveRoundTripTest, DamagedIdentifierRecordsAreDroppedWithoutHarm)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<std::uint8_t>> chunks;
        std::vector<std::int32_t> expected;  // identifiers of the three vertices afterwards
    };
    // These values differ from all the stored ones, so the result tells whether a record was
    // applied or ignored.
    const std::vector<std::int32_t> before{1, 2, 3};
    // A record is ignored when its count is 0, exceeds the whole integers present, or cannot be
    // read at all. A usable one replaces all identifiers: {3, 7, 8} holds two, so the third vertex
    // goes from 3 to 0, and surplus ones are dropped. Chunks are joined before the integers are
    // read, so a list may continue in the next chunk.
    const Case cases[] = {
        {"count larger than the bytes", {int32s({1000, 7, 8})}, before},
        {"count of zero", {int32s({0})}, before},
        {"three bytes", {{3, 0, 0}}, before},
        // A trailing byte does not change the count of whole integers.
        {"length not a multiple of four", {int32s({3, 7, 8}), {1}}, {7, 8, 0}},
        {"no chunk", {}, before},
        {"two stored for three vertices", {int32s({3, 7, 8})}, {7, 8, 0}},
        {"five stored for three vertices", {int32s({6, 7, 8, 9, 10, 11})}, {7, 8, 9}},
        {"split across chunks", {int32s({4, 7}), int32s({8, 9})}, {7, 8, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzDbPolylinePtr p = polyline(3, before);
        storeChunks(p.get(), c.chunks);
        lwImpl(p.get())->restoreRoundTripData(p.get());
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(p->getVertexIdentifierAt(i), c.expected[i]) << i;
        // The record goes whether or not its contents were used, so a damaged one is not met
        // again.
        EXPECT_TRUE(roundTripItems(p.get()).empty());
    }
    // Another tag: nothing taken, the record goes all the same.
    WzDbPolylinePtr p = polyline(2, {4, 5});
    const WzDbXrecordPtr pXrec = getOrCreateXrecord(p.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1);
    pXrec->setDataChain(WzResBuf::newStringBuffer(102, WzString(u"SOMETHINGELSE")).get());
    lwImpl(p.get())->restoreRoundTripData(p.get());
    EXPECT_EQ(p->getVertexIdentifierAt(1), 5);
    EXPECT_TRUE(roundTripItems(p.get()).empty());
}

TEST_F(CurveRoundTripTest, SplineSettingsTravelInExtendedData)
{
    struct Case
    {
        std::uint32_t flags;
        std::int32_t parameterization;
        int saveKind, version;
        bool data, data2;
    };
    using S = WzDbSplineImpl;
    // The first group is needed once a setting differs from the fit method with parameterisation
    // 0, as the fourth case shows by storing nothing. The second group appears in the two stored
    // cases that have kClosed. Version 29 still writes and 30 does not; a saveKind of 1 writes
    // nothing even at version 27.
    const Case cases[] = {
        {S::kClosed | S::kShowControlPoints, 0, 0, 27, true, true},
        {S::kFitMethod | S::kClosed, 2, 0, 29, true, true},
        {S::kFitMethod, 1, 0, 23, true, false},
        {S::kFitMethod, 0, 0, 23, false, false},
        {S::kClosed, 0, 0, 30, false, false},
        {S::kClosed, 0, 1, 27, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.flags) + "/" + std::to_string(c.parameterization) + "/" +
                     std::to_string(c.version));
        WzDbSplinePtr p = make<WzDbSpline>();
        splImpl(p.get())->m_splineFlags = c.flags;
        splImpl(p.get())->m_knotParameterization = c.parameterization;
        splImpl(p.get())->writeRoundTripData(p.get(), c.saveKind, c.version);
        const WzResBufPtr data = p->xData(WzString(u"ACAD_SPLINE_DATA"));
        const WzResBufPtr data2 = p->xData(WzString(u"ACAD_SPLINE_DATA2"));
        EXPECT_EQ(bool(data), c.data);
        EXPECT_EQ(bool(data2), c.data2);
        if (data)
        {
            std::vector<int> values;
            // The walk starts at the second item because the first carries the application name.
            for (WzResBufPtr q = data->next(); q; q = q->next())
            {
                EXPECT_EQ(q->typeCode(), 1070);
                values.push_back(q->int16Value());
            }
            // Each key is followed by its value. The value after 100 is inverted, 0 meaning that
            // kFitMethod is set: the second case gives 100, 0, 101, 0, 102, 2.
            EXPECT_EQ(values, (std::vector<int>{100, (c.flags & S::kFitMethod) ? 0 : 1, 101,
                                                (c.flags & S::kShowControlPoints) ? 1 : 0, 102,
                                                c.parameterization}));
        }
        if (!data && !data2) continue;
        // Read back into a spline of other settings: flags and
        // parameterisation return, the extended data go.
        splImpl(p.get())->m_splineFlags = c.flags & S::kFitMethod ? 0 : S::kFitMethod;
        // No case uses 16, so the parameterisation can match afterwards only if it was really read
        // back.
        splImpl(p.get())->m_knotParameterization = 16;
        splImpl(p.get())->restoreRoundTripData(p.get(), 0, c.version);
        // kClosed travels in the second group alone, so it is compared only when that group was
        // written. kFitMethod was flipped beforehand, so reading back has to clear it as well as
        // set it.
        const std::uint32_t mask = S::kFitMethod | S::kShowControlPoints | (c.data2 ? S::kClosed : 0);
        EXPECT_EQ(splImpl(p.get())->m_splineFlags & mask, c.flags & mask);
        EXPECT_EQ(splImpl(p.get())->m_knotParameterization, c.parameterization);
        EXPECT_FALSE(p->xData(WzString(u"ACAD_SPLINE_DATA")));
        EXPECT_FALSE(p->xData(WzString(u"ACAD_SPLINE_DATA2")));
    }
}

TEST_F(CurveRoundTripTest, SplineDataOfNewerFilesOrOddShapeIsLeftOrDropped)
{
    using S = WzDbSplineImpl;
    WzDbSplinePtr p = make<WzDbSpline>();
    splImpl(p.get())->m_splineFlags = S::kClosed;
    splImpl(p.get())->writeRoundTripData(p.get(), 0, 27);
    // Cleared so that a flag coming back from the stored data would be noticed.
    splImpl(p.get())->m_splineFlags = 0;
    // A file of version code 30 keeps the data as they are.
    splImpl(p.get())->restoreRoundTripData(p.get(), 0, 30);
    EXPECT_TRUE(p->xData(WzString(u"ACAD_SPLINE_DATA")));
    EXPECT_EQ(splImpl(p.get())->m_splineFlags, 0u);

    // A group that does not start with a 1070 changes nothing but goes.
    WzDbSplinePtr q = make<WzDbSpline>();
    // Extended data are filed under a registered application name, so the name is registered
    // before they are set.
    m_pDb->registerAppName(WzString(u"ACAD_SPLINE_DATA"));
    // The key 100 is given as a string of type 1000 instead of a 1070 integer, while the value
    // after it is well formed.
    q->setXData(common_data_test::chain({WzResBuf::newStringBuffer(1001, WzString(u"ACAD_SPLINE_DATA")),
                                         WzResBuf::newStringBuffer(1000, WzString(u"100")),
                                         WzResBuf::newInt16Buffer(1070, 0)})
                    .get());
    splImpl(q.get())->restoreRoundTripData(q.get(), 0, 23);
    // Had the pair been accepted, its value 0 would have set kFitMethod, so flags of 0 show that
    // the group was not applied.
    EXPECT_EQ(splImpl(q.get())->m_splineFlags, 0u);
    EXPECT_FALSE(q->xData(WzString(u"ACAD_SPLINE_DATA")));
}
} // namespace curve_round_trip_test
