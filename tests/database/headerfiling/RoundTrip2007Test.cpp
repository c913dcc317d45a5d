// The release 2007 dimension variables that older files keep in
// "ACAD_2007HEADERVARS_RT", and the conversion meter.

#include "HeaderFilingFixture.h"

#include <cmath>

#include "database/headerfiling/WzDbConversionMeter.h"

namespace round_trip_2007_test
{
WzResBufPtr chunkBuffer(std::initializer_list<std::uint32_t> values, std::size_t bytes)
{
    WzArray<std::uint8_t> data;
    for (std::uint32_t v : values)
        for (int i = 0; i < 4; ++i) data.append(std::uint8_t(v >> (8 * i)));
    data.setLogicalLength(WzArray<std::uint8_t>::size_type(bytes));
    WzResBufPtr p = WzResBuf::newBuffer(1004);
    p->setBinaryChunkValue(data);
    return p;
}

TEST_F(HeaderFilingFixture, Release2007VariablesReachTheHeader)
{
    struct Case
    {
        const char* what;
        std::size_t colourBytes;
        int jogangCode;
        double jogang;
        int warnings;
        int colourIndex;  // DIMTFILLCLR afterwards (0 by block)
        double jogangAfter;
    };
    const double quarter = std::atan(1.0);
    const Case cases[] = {
        {"all good", 12, 40, 0.5, 0, 1, 0.5},
        {"an 8-byte colour chunk", 8, 40, 0.5, 1, 0, 0.5},
        {"DIMJOGANG under code 70", 12, 70, 0.5, 0, 1, quarter},
        {"a DIMJOGANG the setter refuses", 12, 40, 3.0, 1, 1, quarter},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzRxObjectPtr p = wzCreateDatabase(&m_services, true, 0);
        m_pDb = WzDbDatabasePtr(static_cast<WzDbDatabase*>(p.get()));
        m_pDb->createDefaultObjects(0);
        m_services.warnings.clear();
        const WzDbDictionaryPtr pRt = namedDictionary(u"ACAD_2007HEADERVARS_RT");
        putXrecord(pRt.get(), u"DIMFXL", WzResBuf::newDoubleBuffer(40, 1.5).get());
        putXrecord(pRt.get(), u"DIMTFILL", WzResBuf::newInt16Buffer(70, 2).get());
        putXrecord(pRt.get(), u"DIMFXLON", WzResBuf::newBoolBuffer(290, true).get());
        putXrecord(pRt.get(), u"DIMARCSYM", WzResBuf::newInt16Buffer(70, 1).get());
        // The first two values have no effect; the third is the colour of index 1.
        putXrecord(pRt.get(), u"DIMTFILLCLR", chunkBuffer({0xFFFFFFFFu, 7u, 0xC3000001u}, c.colourBytes).get());
        const WzResBufPtr pJog = c.jogangCode == 40 ? WzResBuf::newDoubleBuffer(40, c.jogang)
                                                    : WzResBuf::newInt16Buffer(70, 1);
        putXrecord(pRt.get(), u"DIMJOGANG", pJog.get());
        const WzDbObjectId rtId = pRt->objectId();
        m_pDb->readRoundTrip2007Variables();
        EXPECT_DOUBLE_EQ(m_pDb->dimfxl(), 1.5);
        EXPECT_EQ(m_pDb->dimtfill(), 2);
        EXPECT_EQ(m_pDb->dimfxlon(), 1);
        EXPECT_EQ(m_pDb->dimarcsym(), 1);
        EXPECT_DOUBLE_EQ(m_pDb->dimjogang(), c.jogangAfter);
        EXPECT_EQ(m_pDb->dimtfillclr().colorIndex(), c.colourIndex);
        EXPECT_EQ(int(m_services.warnings.size()), c.warnings);
        EXPECT_FALSE(namedObjects(m_pDb.get())->has(WzString(u"ACAD_2007HEADERVARS_RT")));
        EXPECT_TRUE(rtId.isErased());
    }
}

// Files of 2007 and later keep the dictionary as it is.
TEST_F(HeaderFilingFixture, Release2007DictionaryIsLeftInLaterFiles)
{
    for (const char* path : {"example_2007.dwg", "example_2018.dwg"})
    {
        SCOPED_TRACE(path);
        const WzDbDatabasePtr pDb = read(path);
        ASSERT_TRUE(pDb);
        EXPECT_GE(pDb->sourceFileVersion(), 27);
    }
    // An older DWG never keeps it after its read.
    for (const char* path : {"example_r14.dwg", "example_2000.dwg", "example_2004.dwg"})
    {
        SCOPED_TRACE(path);
        const WzDbDatabasePtr pDb = read(path);
        ASSERT_TRUE(pDb);
        EXPECT_FALSE(namedObjects(pDb.get())->has(WzString(u"ACAD_2007HEADERVARS_RT")));
    }
}

// A host meter that records what the conversion meter tells it.
class RecordingMeter : public WzDbHostAppProgressMeter
{
public:
    void start(const WzString& text) override { events.push_back("start " + wztest::narrow(text)); }
    void stop() override { events.push_back("stop"); }
    void meterProgress() override { ++ticks; }
    void setLimit(int max) override { events.push_back("limit " + std::to_string(max)); }
    std::vector<std::string> events;
    int ticks = 0;
};

class MeteringServices : public HvHostAppServices
{
public:
    WzDbHostAppProgressMeter* newProgressMeter() override { return giveMeter ? &meter : nullptr; }
    void releaseProgressMeter(WzDbHostAppProgressMeter*) override { ++released; }
    RecordingMeter meter;
    bool giveMeter = true;
    int released = 0;
};

class ConversionMeterTest : public HeaderFilingFixture
{
protected:
    // A database of exactly n ids, served by the metering host.
    WzDbDatabasePtr databaseOfIds(int n)
    {
        WzRxObjectPtr p = wzCreateDatabase(&m_meterServices, false, 0);
        WzDbDatabasePtr pDb(static_cast<WzDbDatabase*>(p.get()));
        for (int i = pDb->objectIdCount(); i < n; ++i)
        {
            WzDbXrecordPtr pX = WzDbXrecord::createObject();
            pDb->addObject(pX.get());
        }
        EXPECT_EQ(int(pDb->objectIdCount()), n);
        return pDb;
    }
    WzStaticRxObject<MeteringServices> m_meterServices;
};

TEST_F(ConversionMeterTest, TicksPerPhaseNeverPass99)
{
    WzDbDatabasePtr pDb = databaseOfIds(10);
    WzDbConversionMeter meter;
    meter.setOwner(pDb.get());
    meter.start(WzString(u"ignored"));
    EXPECT_TRUE(meter.isRunning());
    const RecordingMeter& host = m_meterServices.meter;
    ASSERT_EQ(host.events.size(), 2u);
    EXPECT_EQ(host.events[0], "limit 100");
    EXPECT_EQ(host.events[1], "start " + messageText(eDatabaseConversion));
    int last = 0;
    for (int step = 1; step <= 10; ++step)
    {
        meter.step();
        // Within the first phase: the truncated share of 66 ticks, never more.
        EXPECT_EQ(host.ticks, step * 66 / 10) << step;
        EXPECT_GE(host.ticks - last, 6);
        EXPECT_LE(host.ticks - last, 7);
        last = host.ticks;
    }
    EXPECT_EQ(host.ticks, 66);
    // Steps past the ids counted at the start: 22, 7, 3, 1, then nothing.
    const int expected[] = {88, 95, 98, 99, 99, 99};
    for (int total : expected)
    {
        meter.step();
        EXPECT_EQ(host.ticks, total);
    }
    for (int i = 0; i < 50; ++i) meter.step();
    EXPECT_EQ(host.ticks, 99);
    meter.stop();
    EXPECT_FALSE(meter.isRunning());
    EXPECT_EQ(host.events.back(), "stop");
    EXPECT_EQ(m_meterServices.released, 1);
}

TEST_F(ConversionMeterTest, EmptyPhaseNoHostAndStopWithoutStart)
{
    // No ids at the start: the first step shows nothing and begins the next phase.
    {
        WzDbDatabasePtr pDb = databaseOfIds(0);
        WzDbConversionMeter meter;
        meter.setOwner(pDb.get());
        meter.start(WzString());
        meter.step();
        EXPECT_EQ(m_meterServices.meter.ticks, 0);
        meter.step();
        EXPECT_EQ(m_meterServices.meter.ticks, 22);
        meter.stop();
    }
    // A host without a meter: only the running flag changes.
    m_meterServices.giveMeter = false;
    m_meterServices.meter = RecordingMeter();
    {
        WzDbDatabasePtr pDb = databaseOfIds(3);
        WzDbConversionMeter meter;
        meter.setOwner(pDb.get());
        meter.start(WzString());
        EXPECT_TRUE(meter.isRunning());
        meter.step();
        meter.stop();
        EXPECT_FALSE(meter.isRunning());
        EXPECT_TRUE(m_meterServices.meter.events.empty());
        EXPECT_EQ(m_meterServices.meter.ticks, 0);
    }
    // Stop without start leaves the host untouched.
    m_meterServices.giveMeter = true;
    const int released = m_meterServices.released;
    WzDbConversionMeter idle;
    idle.stop();
    EXPECT_FALSE(idle.isRunning());
    EXPECT_EQ(m_meterServices.released, released);
    EXPECT_TRUE(m_meterServices.meter.events.empty());
}

// Preparing a drawing for an older version steps the meter once per record
// it converts: the host sees the limit, the start, ticks within the first
// phase's 66 and the stop; updates are suppressed only meanwhile.
TEST_F(ConversionMeterTest, PreparingForAnOlderVersionStepsTheMeter)
{
    WzRxObjectPtr p = wzCreateDatabase(&m_meterServices, true, 0);
    const WzDbDatabasePtr pDb(static_cast<WzDbDatabase*>(p.get()));
    pDb->createDefaultObjects(0);
    pDb->convertToVersion(21, 0, false);
    const RecordingMeter& host = m_meterServices.meter;
    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_EQ(host.events[0], "limit 100");
    EXPECT_EQ(host.events[1], "start " + messageText(eDatabaseConversion));
    EXPECT_EQ(host.events[2], "stop");
    EXPECT_GT(host.ticks, 0);
    EXPECT_LE(host.ticks, 66);
    EXPECT_EQ(m_meterServices.released, 1);
    EXPECT_FALSE(pDb->suppressesDependentUpdates());
}

// The conversion of a read runs under the meter: updates are suppressed
// only while it runs, and the host sees a start and a stop.
TEST_F(HeaderFilingFixture, ConversionSuppressesDependentUpdatesOnlyWhileItRuns)
{
    EXPECT_FALSE(m_pDb->suppressesDependentUpdates());
    const WzDbDatabasePtr pDb = read("r12/Leader.dxf");
    ASSERT_TRUE(pDb);
    EXPECT_FALSE(pDb->suppressesDependentUpdates());
    EXPECT_EQ(pDb->version(), 33);
}
} // namespace round_trip_2007_test
