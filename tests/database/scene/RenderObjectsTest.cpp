// The render environment, render global and render entry: those of a 2007
// drawing load as their classes; the fog colour bytes, the render entry's
// date-times (unset, out of range) and the DXF sequences out of place.

#include "fileio/DwgLoadFixture.h"

#include <cstdint>
#include <string>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/scene/WzDbRenderEntry.h"
#include "database/scene/WzDbRenderEnvironment.h"
#include "database/scene/WzDbRenderGlobal.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzResBuf.h"

namespace render_objects_test
{
WzDbRenderEntryImpl& entryOf(const WzDbObject* p) { return *static_cast<WzDbRenderEntryImpl*>(WzDbObjectImpl::getImpl(p)); }
WzDbRenderEnvironmentImpl& environmentOf(const WzDbObject* p)
{
    return *static_cast<WzDbRenderEnvironmentImpl*>(WzDbObjectImpl::getImpl(p));
}

class CountingServices : public WzDbHostAppServices
{
public:
    using WzDbHostAppServices::warning;
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
    void warning(const void*, const WzString&) override { ++count; }
    int count = 0;
};

class RenderObjectsTest : public DwgLoadFixture
{
};

TEST_F(RenderObjectsTest, DrawingLoadsItsRenderObjects)
{
    const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/2007/ATMOS-DC22S.dwg");
    ASSERT_TRUE(pDb);
    int entries = 0, globals = 0;
    for (const auto& [handle, p] : objectsByHandle(pDb.get(), [](const WzDbObject*) { return true; }))
    {
        if (const auto* pEntry = dynamic_cast<const WzDbRenderEntry*>(p.get()))
        {
            ++entries;
            EXPECT_EQ(entryOf(pEntry).m_classVersion, 2) << handle;
        }
        globals += dynamic_cast<const WzDbRenderGlobal*>(p.get()) != nullptr;
    }
    EXPECT_EQ(entries, 5);
    EXPECT_EQ(globals, 6);
}

// A date-time never set is written as 1 January 1990, midnight, and reads
// back so; a month of 0 leaves it unset, reported, and the read goes on.
TEST_F(RenderObjectsTest, RenderEntryDateTimes)
{
    WzStaticRxObject<CountingServices> services;
    WzDbDatabasePtr pDb = newDrawing();
    pDb->setAppServices(&services);
    const WzSmartPtr<WzDbRenderEntry> p = WzDbRenderEntry::createObject();
    entryOf(p.get()).m_dateTime2.setCalendarDate(7, 14, 2009);
    entryOf(p.get()).m_dateTime2.setTimeOfDay(13, 5, 9, 250);
    WzDxfGroupFiler f;
    f.setDatabase(pDb.get());
    p->writeDxfFields(&f);
    std::string parts;
    for (const WzResBufPtr& g : f.groups())
        if (g->typeCode() == 70) parts += std::to_string(g->int16Value()) + ",";
    EXPECT_EQ(parts, "1990,1,1,0,0,0,0,2009,7,14,13,5,9,250,");
    WzDxfGroupFiler own;
    own.setDatabase(pDb.get());
    bool from = false;
    int seventies = 0;
    for (const WzResBufPtr& g : f.groups())
    {
        from = from || g->typeCode() == 100;
        if (!from) continue;
        // The second date-time's month becomes 0.
        if (g->typeCode() == 70 && ++seventies == 9) own.append(WzResBuf::newInt16Buffer(70, 0));
        else own.append(g);
    }
    const WzSmartPtr<WzDbRenderEntry> pBack = WzDbRenderEntry::createObject();
    EXPECT_EQ(pBack->readDxfFields(&own), eOk);
    EXPECT_EQ(entryOf(pBack.get()).m_dateTime1.year(), 1990);
    EXPECT_EQ(entryOf(pBack.get()).m_dateTime1.month(), 1);
    EXPECT_EQ(entryOf(pBack.get()).m_dateTime2, WzDateTime());
    EXPECT_EQ(services.count, 1);
    EXPECT_EQ(entryOf(pBack.get()).m_sizeFirst, 700);
    pDb->setAppServices(nullptr);
}

// The fog colour's three bytes go as 280 groups red, green, blue and come
// back; a group out of place ends the read with 69.
TEST_F(RenderObjectsTest, RenderEnvironmentColourAndSequence)
{
    const WzSmartPtr<WzDbRenderEnvironment> p = WzDbRenderEnvironment::createObject();
    environmentOf(p.get()).m_fogRed = 255, environmentOf(p.get()).m_fogGreen = 0, environmentOf(p.get()).m_fogBlue = 10;
    WzDxfGroupFiler f;
    p->writeDxfFields(&f);
    std::string bytes;
    for (const WzResBufPtr& g : f.groups())
        if (g->typeCode() == 280) bytes += std::to_string(int(g->int8Value() & 0xFF)) + ",";
    EXPECT_EQ(bytes, "255,0,10,");
    WzDxfGroupFiler own;
    bool from = false;
    for (const WzResBufPtr& g : f.groups())
        if ((from = from || g->typeCode() == 100)) own.append(g);
    const WzSmartPtr<WzDbRenderEnvironment> pBack = WzDbRenderEnvironment::createObject();
    EXPECT_EQ(pBack->readDxfFields(&own), eOk);
    EXPECT_EQ(environmentOf(pBack.get()).m_fogRed, 255);
    EXPECT_EQ(environmentOf(pBack.get()).m_fogBlue, 10);

    WzDxfGroupFiler bad;
    bad.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbRenderGlobal")));
    bad.append(WzResBuf::newInt32Buffer(90, 2));
    bad.append(WzResBuf::newBoolBuffer(290, true));
    EXPECT_EQ(WzDbRenderGlobal::createObject()->readDxfFields(&bad), eBadDxfSequence);
}
} // namespace render_objects_test
