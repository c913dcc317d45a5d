// The spot light "Spotlight1" of the example drawings, DWG against DXF: the
// values the drawing's own application shows, the colour of the 2000 DXF
// (a second 90 there), and the saved-by-version marker of older files gone.

#include "DwgLoadFixture.h"

#include <cmath>
#include <map>
#include <tuple>

#include "database/objects/WzDbDictionary.h"
#include "database/scene/WzDbLight.h"
#include "runtime/values/WzResBuf.h"

namespace light_twins_test
{
class LightTwinsTest : public DwgLoadFixture
{
protected:
    static WzDbLightPtr spotlightOf(WzDbDatabase* pDb)
    {
        WzDbLightPtr found;
        const auto lights =
            objectsByHandle(pDb, [](const WzDbObject* p) { return dynamic_cast<const WzDbLight*>(p) != nullptr; });
        for (const auto& [handle, p] : lights)
            if (static_cast<const WzDbLight*>(p.get())->name() == WzString(u"Spotlight1"))
                found = WzDbLightPtr(static_cast<WzDbLight*>(p.get()));
        return found;
    }
};

TEST_F(LightTwinsTest, SpotlightOfEveryReleaseMatchesItsTwin)
{
    constexpr double kDegree = 0.017453292519943295;
    for (const char* release : {"r13", "r14", "2000", "2004", "2007", "2010", "2013", "2018"})
    {
        for (const char* extension : {".dwg", ".dxf"})
        {
            // DXF files before 2000 hold no lights.
            if (release[0] == 'r' && extension[2] == 'x') continue;
            const std::string name = std::string("example_") + release + extension;
            SCOPED_TRACE(name);
            WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + name);
            ASSERT_TRUE(pDb);
            const WzDbLightPtr pLight = spotlightOf(pDb.get());
            ASSERT_TRUE(pLight);
            EXPECT_EQ(pLight->lightType(), 3);
            EXPECT_EQ(pLight->drawableType(), 3);
            EXPECT_TRUE(pLight->isOn());
            EXPECT_DOUBLE_EQ(pLight->intensity(), 5.4);
            EXPECT_NEAR(pLight->position().x, 1861.377715175666, 1e-9);
            EXPECT_NEAR(pLight->position().y, 2318.490304971529, 1e-9);
            EXPECT_NEAR(pLight->targetLocation().x, 2474.393801603597, 1e-9);
            EXPECT_NEAR(pLight->targetLocation().y, 2128.348974268964, 1e-9);
            EXPECT_NEAR(pLight->hotspotAngle(), 45 * kDegree, 1e-12);
            EXPECT_NEAR(pLight->falloffAngle(), 50 * kDegree, 1e-12);
            EXPECT_EQ(pLight->shadowSettings().shadowMapSize, 256);
            EXPECT_TRUE(pLight->lightColor().isByACI());
            EXPECT_EQ(pLight->lightColor().colorIndex(), 5);
            EXPECT_DOUBLE_EQ(pLight->attenuation().startLimit, 1.0);
            EXPECT_DOUBLE_EQ(pLight->attenuation().endLimit, 10.0);
            // The files hold the derived direction values only in the
            // photometric round-trip record (53 as 57.2957... degrees, one
            // radian): the load takes them from there and removes it.
            EXPECT_DOUBLE_EQ(pLight->directionY(), 1.0);
            EXPECT_EQ(pLight->directionNegX(), 0.0);
            EXPECT_TRUE(pLight->hasPhotometricData());
            if (pLight->hasPhotometricData()) EXPECT_EQ(pLight->photometricValue(), 1500.0);
            if (!pLight->extensionDictionary().isNull())
            {
                WzDbObjectPtr pDict = pLight->extensionDictionary().openOrThrow(WzDb::kForRead);
                EXPECT_FALSE(checkedCast<WzDbDictionary>(pDict.get())->has(WzString(u"ADSK_XREC_PHOTOMETRICLIGHTINFO")));
            }
            // Files before 2007 mark the light; the load of such a file takes
            // the marker away. Files of 2007 on that still carry it keep it.
            const bool older = release[0] == 'r' || release == std::string("2000") || release == std::string("2004");
            int markers = 0;
            for (WzResBufPtr p = pLight->xData(WzString(u"ACAD")); p; p = p->next())
                markers += p->typeCode() == 1000 && wztest::narrow(p->stringValue()) == "AcDbSavedByObjectVersion";
            if (older) EXPECT_EQ(markers, 0);
        }
    }
}
} // namespace light_twins_test

namespace light_twins_test
{
// The suns of the drawings that hold them, DWG against DXF, and where they
// stand there: the same place from both twins.
TEST_F(LightTwinsTest, SunsOfTheDrawingsMatchTheirTwins)
{
    const struct
    {
        const char* name;
        std::int32_t day;
        std::uint32_t ms;
    } drawings[] = {{"example_2007", 2458383, 54000000u}, {"example_2010", 2458383, 54000000u},
                    {"example_2013", 2458383, 54000000u}, {"example_2018", 2458383, 54000000u},
                    {"2010/gh209_1", 2456039, 36000000u}};
    for (const auto& [name, viewDay, viewMs] : drawings)
    {
        std::map<std::uint64_t, std::tuple<bool, double, std::int32_t, std::uint32_t, double>> twins[2];
        for (int twin = 0; twin < 2; ++twin)
        {
            const std::string path = testdata() + "/drawings/" + name + (twin ? ".dxf" : ".dwg");
            SCOPED_TRACE(path);
            WzDbDatabasePtr pDb = sharedRead(path);
            ASSERT_TRUE(pDb);
            const auto suns =
                objectsByHandle(pDb.get(), [](const WzDbObject* p) { return dynamic_cast<const WzDbSun*>(p) != nullptr; });
            int viewSuns = 0;
            for (const auto& [handle, p] : suns)
            {
                const auto* pSun = static_cast<const WzDbSun*>(p.get());
                std::int32_t day = 0;
                std::uint32_t ms = 0;
                pSun->dateTime(day, ms);
                const double altitude = pSun->altitude();
                EXPECT_TRUE(std::isfinite(altitude) && altitude >= -90.0 && altitude <= 90.0);
                twins[twin][handle] = {pSun->isOn(), pSun->intensity(), day, ms, altitude};
                viewSuns += pSun->isOn() && pSun->intensity() == 1.0 && day == viewDay && ms == viewMs;
            }
            EXPECT_GE(viewSuns, 1);

        }
        EXPECT_EQ(twins[0], twins[1]) << name;
    }
}
} // namespace light_twins_test
