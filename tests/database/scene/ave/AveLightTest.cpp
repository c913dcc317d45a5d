// Legacy render lights: every value of a record read in its place, a record
// cut short or broken anywhere keeping what came before, sun date parts out
// of range reported and left at their defaults, kinds by block name without
// regard to case, and the order in which a drawing's lights are collected.

#include "AveFixture.h"

#include <cmath>

#include "database/scene/ave/WzAveLight.h"
#include "support/WzTestSupport.h"

namespace ave_test
{
namespace
{
class AveWarnings : public HvHostAppServices
{
public:
    using HvHostAppServices::warning;
    void warning(const void*, const WzString& text) override { warnings.push_back(wztest::narrow(text)); }
    std::vector<std::string> warnings;
};

const WzGePoint3d kAt(12.5, -3.25, 4.0);

// A whole light record; the comments give each item's index.
std::vector<AveItem> fullLightRecord(std::uint64_t listedHandle)
{
    return {
        aveText(1001, u"AVE_RENDER"),       // 0
        aveText(1002, u"{"),                // 1
        aveInt(1070, 1),                    // 2 version
        aveText(1000, u"Lamp"),             // 3
        avePoint(1011, 3.0, -4.0, 5.5),     // 4 target
        aveReal(1041, 7.25),                // 5 intensity
        avePoint(1010, 1.0, 0.5, 0.0),      // 6 colour
        aveText(1002, u"}"),                // 7
        aveInt(1070, 0x101),                // 8 flags
        aveInt(1070, -512),                 // 9 shadow map size
        aveReal(1040, 45.0),                // 10 falloff
        aveReal(1040, 5.0),                 // 11 falloff minus hotspot
        aveReal(1040, 2.5),                 // 12 softness
        aveText(1002, u"{"),                // 13
        aveText(1002, u"{"),                // 14
        aveInt(1070, 6),                    // 15 month
        aveInt(1070, 15),                   // 16 day
        aveInt(1070, 8),                    // 17 hour
        aveInt(1070, 30),                   // 18 minute
        aveReal(1040, 51.5),                // 19 latitude
        aveReal(1040, -0.12),               // 20 longitude
        aveText(1002, u"}"),                // 21
        aveText(1002, u"{"),                // 22
        aveHandle(listedHandle),            // 23
        aveHandle(0xFFFFFF),                // 24 no such object
    };
}

// The values a light holds when its record was read up to (not including)
// item `stop`; the rest keep their defaults.
void expectReadUpTo(const WzAveLight& light, std::size_t stop, const WzDbObjectId& listed)
{
    const WzAveLightImpl defaults;
    const WzAveLightImpl& r = light.record();
    EXPECT_TRUE(r.m_position.isEqualTo(kAt));
    EXPECT_EQ(wztest::narrow(r.m_name), stop > 3 ? "Lamp" : "");
    EXPECT_TRUE(r.m_target.isEqualTo(stop > 4 ? WzGePoint3d(3.0, -4.0, 5.5) : defaults.m_target));
    EXPECT_EQ(r.m_intensity, stop > 5 ? 7.25 : defaults.m_intensity);
    EXPECT_EQ(light.color(), stop > 6 ? 0x00007FFFu : 0x00FFFFFFu);
    EXPECT_EQ(r.m_flags, stop > 8 ? 0x101 : defaults.m_flags);
    EXPECT_EQ(light.castsShadows(), stop > 8 ? true : false);
    EXPECT_EQ(light.attenuation(), stop > 8 ? 2 : 1);
    EXPECT_EQ(light.shadowMapSize(), stop > 9 ? 512 : 0);
    EXPECT_EQ(light.shadowMapFlag(), stop > 9 ? false : true);
    EXPECT_EQ(light.falloff(), stop > 10 ? 45.0 : 0.0);
    EXPECT_EQ(light.hotspot(), stop > 11 ? 40.0 : 0.0);
    EXPECT_EQ(light.shadowSoftness(), stop > 12 ? 2.5 : 3.0);
    EXPECT_EQ(r.m_sunMonth, stop > 15 ? 6 : 9);
    EXPECT_EQ(r.m_sunDay, stop > 16 ? 15 : 21);
    EXPECT_EQ(r.m_sunHour, stop > 17 ? 8 : 15);
    EXPECT_EQ(r.m_sunMinute, stop > 18 ? 30 : 0);
    EXPECT_EQ(r.m_latitude, stop > 19 ? 51.5 : 37.62);
    EXPECT_EQ(r.m_longitude, stop > 20 ? -0.12 : 122.37);
    ASSERT_EQ(r.m_ids.length(), stop > 24 ? 2u : stop > 23 ? 1u : 0u);
    if (stop > 23)
    {
        EXPECT_EQ(r.m_ids[0], listed);
    }
    if (stop > 24)
    {
        EXPECT_TRUE(r.m_ids[1].isNull());
    }
}
} // namespace

class AveLightTest : public AveFixture
{
};

TEST_F(AveLightTest, RecordCutOrBrokenAnywhereKeepsWhatCameBefore)
{
    const WzDbObjectId listed = m_pDb->modelSpaceBlockId();
    const std::vector<AveItem> full = fullLightRecord(listed.handleRef().value());
    for (std::size_t stop = 1; stop <= full.size(); ++stop)
    {
        SCOPED_TRACE(stop);
        // Cut after the item before `stop` (the application name alone is
        // no record: it clears the application's xdata).
        if (stop > 1)
        {
            const std::vector<AveItem> cut(full.begin(), full.begin() + stop);
            const WzAveLightPtr p = readAveLight(reference(u"sh_spot", kAt, aveChain(cut)));
            ASSERT_TRUE(p);
            EXPECT_EQ(p->lightType(), 2);
            expectReadUpTo(*p, stop, listed);
        }
        if (stop == full.size()) break;
        // The item at `stop` under a code the reader does not expect there
        // (a point where a string was, a string everywhere else).
        std::vector<AveItem> broken = full;
        broken[stop] = full[stop].code == 1000 ? avePoint(1010, 1, 2, 3) : aveText(1000, u"x");
        const WzAveLightPtr p = readAveLight(reference(u"sh_spot", kAt, aveChain(broken)));
        ASSERT_TRUE(p);
        expectReadUpTo(*p, stop, listed);
    }
}

TEST_F(AveLightTest, ControlStringTextsAreNotLookedAt)
{
    std::vector<AveItem> record = fullLightRecord(m_pDb->modelSpaceBlockId().handleRef().value());
    for (AveItem& item : record)
        if (item.code == 1002) item.text = WzString(u"not a brace");
    const WzAveLightPtr p = readAveLight(reference(u"overhead", kAt, aveChain(record)));
    ASSERT_TRUE(p);
    expectReadUpTo(*p, record.size(), m_pDb->modelSpaceBlockId());
}

TEST_F(AveLightTest, SunDatePartOutOfRangeIsReportedAndKeepsItsDefault)
{
    struct Case
    {
        std::size_t index;
        std::int64_t value;
    };
    // Month 13 and 0, day 32, hour 24, minute 60 and a negative one.
    const Case cases[] = {{15, 13}, {15, 0}, {16, 32}, {17, 24}, {18, 60}, {18, -1}};
    WzStaticRxObject<AveWarnings> host;
    WzDbHostAppServices* const pSaved = m_pDb->appServices();
    m_pDb->setAppServices(&host);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        SCOPED_TRACE(c.value);
        host.warnings.clear();
        std::vector<AveItem> record = fullLightRecord(m_pDb->modelSpaceBlockId().handleRef().value());
        record[c.index].integer = c.value;
        const WzAveLightPtr p = readAveLight(reference(u"direct", kAt, aveChain(record)));
        ASSERT_TRUE(p);
        const WzAveLightImpl& r = p->record();
        const WzAveLightImpl defaults;
        EXPECT_EQ(r.m_sunMonth, c.index == 15 ? defaults.m_sunMonth : 6);
        EXPECT_EQ(r.m_sunDay, c.index == 16 ? defaults.m_sunDay : 15);
        EXPECT_EQ(r.m_sunHour, c.index == 17 ? defaults.m_sunHour : 8);
        EXPECT_EQ(r.m_sunMinute, c.index == 18 ? defaults.m_sunMinute : 30);
        // What follows is still read.
        EXPECT_EQ(r.m_longitude, -0.12);
        EXPECT_EQ(r.m_ids.length(), 2u);
        EXPECT_EQ(host.warnings.size(), 1u);
    }
    m_pDb->setAppServices(pSaved);
}

TEST_F(AveLightTest, WhatIsNoLight)
{
    const std::vector<AveItem> record = fullLightRecord(0);
    // A light block's reference without the record.
    EXPECT_FALSE(readAveLight(reference(u"overhead", kAt, nullptr)));
    // A reference of another block, even with a light record.
    EXPECT_FALSE(readAveLight(reference(u"overhead2", kAt, aveChain(record))));
    // Not a reference at all, and the null id.
    EXPECT_FALSE(readAveLight(m_pDb->modelSpaceBlockId()));
    EXPECT_FALSE(readAveLight(WzDbObjectId::kNull));
    // The record's application under another name is not the light's.
    {
        std::vector<AveItem> other = record;
        other[0] = aveText(1001, u"AVE_MATERIAL");
        EXPECT_FALSE(readAveLight(reference(u"overhead", kAt, aveChain(other))));
    }
}

TEST_F(AveLightTest, KindsFollowTheBlockNameWithoutRegardToCaseAndCollectInKindOrder)
{
    // The blocks are looked up by their names as written: a block named in
    // upper case is the same block for the drawing.
    struct Case
    {
        const char16_t* block;
        const char16_t* name;
    };
    const Case order[] = {{u"SH_SPOT", u"s1"}, {u"Overhead", u"p1"}, {u"direct", u"d1"},
                          {u"sh_spot", u"s2"}, {u"overhead", u"p2"}, {u"DIRECT", u"d2"}};
    for (const Case& c : order)
    {
        std::vector<AveItem> record = fullLightRecord(0);
        record[3] = aveText(1000, c.name);
        record.resize(13);
        reference(c.block, kAt, aveChain(record));
    }
    // A reference inside another block inserts the light block directly: it
    // counts, after the model space's.
    {
        const WzDbObjectId holder = block(u"holder");
        const auto p = WzDbBlockReference::createObject();
        p->setBlockTableRecord(block(u"overhead"));
        const WzDbObjectPtr pHolder = holder.open(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pHolder.get())->appendEntity(p.get());
        std::vector<AveItem> record = fullLightRecord(0);
        record.resize(13);
        p->setXData(aveChain(record).get());
    }
    std::vector<WzRxObjectPtr> lights{WzRxObjectPtr(WzAveLight::createObject())};
    m_pModule->legacyLights(m_pDb.get(), lights);
    std::vector<std::string> names;
    for (const WzRxObjectPtr& p : lights)
    {
        const WzAveLightPtr pLight = checkedCast<WzAveLight>(p.get());
        names.push_back(wztest::narrow(pLight->name()) + ":" + std::to_string(pLight->lightType()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"p1:0", "p2:0", "Lamp:0", "d1:1", "d2:1", "s1:2", "s2:2"}));
}

TEST_F(AveLightTest, ADrawingWithoutLegacyLightsGivesNone)
{
    std::vector<WzRxObjectPtr> lights{WzRxObjectPtr(WzAveLight::createObject())};
    m_pModule->legacyLights(m_pDb.get(), lights);
    EXPECT_TRUE(lights.empty());
    const WzRxArrayIteratorPtr it = m_pModule->newAveLightIterator(m_pDb.get());
    ASSERT_TRUE(it);
    EXPECT_TRUE(it->done());
    EXPECT_FALSE(it->next());
    EXPECT_FALSE(it->object());
}
} // namespace ave_test
