// The scene objects of real drawings against their twins: the spot light
// "Spotlight1" of the example drawings (the values the drawing's own
// application shows, the colour of the 2000 DXF, a second 90 there, and the
// saved-by-version marker of older files gone), the suns and where they
// stand, and background records of a DXF that has no class list.

#include "DwgLoadFixture.h"

#include <cmath>
#include <map>
#include <tuple>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "database/objects/WzDbDictionary.h"
#include "database/scene/WzDbGradientBackground.h"
#include "database/scene/WzDbGroundPlaneBackground.h"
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
            if (pLight->hasPhotometricData())
            {
                EXPECT_EQ(pLight->photometricValue(), 1500.0);
            }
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
            if (older)
            {
                EXPECT_EQ(markers, 0);
            }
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

namespace light_twins_test
{
// A DXF without class list: "GRADIENT_BACKGROUND" makes a gradient, the
// real files' "GROUND_PLANE_BACKGROUND" a ground plane, each with its groups.
TEST_F(LightTwinsTest, BackgroundRecordsOfADxfWithoutClasses)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wz-backgrounds-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(folder / "b.dxf", std::ios::binary);
        out << wztest::dxfGroups(
            "0 SECTION|2 HEADER|9 $ACADVER|1 AC1018|9 $HANDSEED|5 FFF|0 ENDSEC|0 SECTION|2 OBJECTS|"
            "0 DICTIONARY|5 C|330 0|100 AcDbDictionary|3 ACAD_BACKGROUND|350 D0|"
            "0 DICTIONARY|5 D0|330 C|100 AcDbDictionary|3 G|350 D1|3 P|350 D2|"
            "0 GRADIENT_BACKGROUND|5 D1|330 D0|100 AcDbGradientBackground|90 -1040187392|91 -1040187391|"
            "92 -1040187390|140 0.5|141 0.25|142 30.0|"
            "0 GROUND_PLANE_BACKGROUND|5 D2|330 D0|100 AcDbGroundPlaneBackground|90 1|91 2|92 3|93 4|94 5|95 6|"
            "0 ENDSEC|0 EOF");
    }
    WzDbDatabasePtr pDb = read((folder / "b.dxf").string());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    ASSERT_TRUE(pDb);
    const WzDbObjectId gradientId = pDb->getObjectId(false, WzDbHandle(0xD1));
    const WzDbObjectId groundId = pDb->getObjectId(false, WzDbHandle(0xD2));
    const WzDbObjectPtr pGradient = gradientId.openOrThrow(WzDb::kForRead);
    const WzDbObjectPtr pGround = groundId.openOrThrow(WzDb::kForRead);
    ASSERT_TRUE(dynamic_cast<const WzDbGradientBackground*>(pGradient.get()));
    ASSERT_TRUE(dynamic_cast<const WzDbGroundPlaneBackground*>(pGround.get()));
    EXPECT_EQ(pGradient->drawableType(), 6);
    EXPECT_EQ(pGround->drawableType(), 8);
    const auto* g = static_cast<const WzDbGradientBackgroundImpl*>(WzDbObjectImpl::getImpl(pGradient.get()));
    EXPECT_EQ(g->m_color3.color(), 0xC2000002u);
    EXPECT_EQ(g->m_value3, 30.0);
    const auto* p = static_cast<const WzDbGroundPlaneBackgroundImpl*>(WzDbObjectImpl::getImpl(pGround.get()));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p->m_colors[i].color(), std::uint32_t(i + 1));
}
} // namespace light_twins_test
