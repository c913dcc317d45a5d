// "CONVERTOLDLIGHTS": each legacy render light becomes a light entity of its
// kind in model space with its values carried over, and its reference goes.

#include "AveFixture.h"

#include <cmath>

#include "database/registry/WzDbCommandContext.h"
#include "database/scene/WzDbLight.h"
#include "database/scene/ave/WzAveConvertLights.h"
#include "database/scene/ave/WzAveLight.h"
#include "runtime/host/WzEdCommandStack.h"
#include "support/WzTestSupport.h"

namespace ave_test
{
namespace
{
// Gives the command its database and a null user IO, so the conversion has to run without
// prompting or printing through one. The raw pointer is borrowed: the drawing must outlive the
// context.
class AveCommandContext : public WzDbCommandContext
{
public:
    explicit AveCommandContext(WzDbDatabase* pDb) : m_pDb(pDb) {}
    WzDbDatabase* database() const override { return m_pDb; }
    WzEdUserIO* userIO() const override { return nullptr; }

private:
    WzDbDatabase* m_pDb;
};

// Derives from the general command context instead of the database one, so it offers no drawing;
// the registration test passes it in to provoke the class error.
class AveOtherContext : public WzEdCommandContext
{
};

// A light record with the values that matter to the conversion.
std::vector<AveItem> convertibleRecord(const char16_t* name, std::int64_t flags, std::int64_t mapSize,
                                       double falloff, double spread, double softness)
{
    // The reader goes by position, so the order matters and the braces count as items. Target (4,
    // -2, 9), intensity 3.5 and colour (1, 0.5, 0) are shared by the lights built here. The list
    // ends at the softness, leaving out the sun values and ids.
    return {aveText(1001, u"AVE_RENDER"), aveText(1002, u"{"), aveInt(1070, 1), aveText(1000, name),
            avePoint(1011, 4.0, -2.0, 9.0), aveReal(1041, 3.5), avePoint(1010, 1.0, 0.5, 0.0),
            aveText(1002, u"}"), aveInt(1070, flags), aveInt(1070, mapSize), aveReal(1040, falloff),
            aveReal(1040, spread), aveReal(1040, softness)};
}

std::vector<WzDbLightPtr> modelLights(WzDbDatabase* pDb)
{
    std::vector<WzDbLightPtr> out;
    const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForRead);
    // pSpace has to live through the loop, because the cast result that makes the iterator is gone
    // after the first clause. Entries that fail to open or are of another class are passed over.
    for (auto it = checkedCast<WzDbBlockTableRecord>(pSpace.get())->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pObject;
        if (it->objectId().openObject(pObject, WzDb::kForRead) == eOk)
            if (const WzDbLightPtr p = tryCast<WzDbLight>(pObject.get())) out.push_back(p);
    }
    return out;
}
} // namespace

class AveConvertLightsTest : public AveFixture
{
};

TEST_F(AveConvertLightsTest, EachKindBecomesItsLightEntity)
{
    const WzGePoint3d at(1.5, 2.5, -3.0);
    // Flags 0x101 give shadows and attenuation 2, 0x80 gives attenuation 1 without shadows, and 0
    // gives attenuation 0. The sign of the map size is read apart from its amount: 512 ends as
    // shadow mode 1, -500 as mode 0.
    const WzDbObjectId spot = reference(u"sh_spot", at, aveChain(convertibleRecord(u"S", 0x101, 512, 0.5, 0.2, 300.0)));
    const WzDbObjectId point = reference(u"overhead", at, aveChain(convertibleRecord(u"P", 0x80, -500, 0, 0, 2.9)));
    const WzDbObjectId distant = reference(u"direct", at, aveChain(convertibleRecord(u"D", 0, 8192, 0, 0, 0)));
    WzStaticRxObject<AveCommandContext> context(m_pDb.get());
    wzConvertOldLights(&context);
    for (const WzDbObjectId& id : {spot, point, distant}) EXPECT_TRUE(id.isErased());
    std::vector<WzRxObjectPtr> left;
    // Collecting again checks the result from the module's side as well: with the references
    // erased it must find no legacy light.
    m_pModule->legacyLights(m_pDb.get(), left);
    EXPECT_TRUE(left.empty());
    const std::vector<WzDbLightPtr> lights = modelLights(m_pDb.get());
    ASSERT_EQ(lights.size(), 3u);
    // The lights are told apart by the name carried over from the record, so the test does not
    // depend on the order in which they were appended.
    for (const WzDbLightPtr& p : lights)
    {
        const std::string name = wztest::narrow(p->name());
        SCOPED_TRACE(name);
        EXPECT_EQ(p->intensity(), 3.5);
        EXPECT_EQ(p->lightColor().red(), 255);
        // The 0.5 of the record becomes 0.5 * 255 = 127.5 and loses its fraction.
        EXPECT_EQ(p->lightColor().green(), 127);
        EXPECT_EQ(p->lightColor().blue(), 0);
        const LightShadowSettings shadow = p->shadowSettings();
        const LightAttenuation attenuation = p->attenuation();
        EXPECT_EQ(shadow.shadowShortValue, 16);
        EXPECT_EQ(shadow.shapeKind, 4);
        EXPECT_FALSE(attenuation.useLimits);
        if (name == "S")
        {
            EXPECT_EQ(p->lightType(), 3);
            EXPECT_TRUE(p->position().isEqualTo(at));
            EXPECT_TRUE(p->targetLocation().isEqualTo(WzGePoint3d(4.0, -2.0, 9.0)));
            // Both angles are doubled. The record holds a falloff of 0.5 and a spread of 0.2, so
            // the hotspot is 0.5 - 0.2 = 0.3 and comes out as 0.6.
            EXPECT_NEAR(p->falloffAngle(), 1.0, 1e-12);
            EXPECT_NEAR(p->hotspotAngle(), 0.6, 1e-12);
            EXPECT_TRUE(shadow.shadowsOn);
            EXPECT_EQ(shadow.shadowByteValue, 255);  // softness 300 held to the byte
            EXPECT_EQ(shadow.shadowMode, 1);
            EXPECT_EQ(shadow.shadowMapSize, 512);
            EXPECT_EQ(attenuation.attenuationType, 2);
            EXPECT_EQ(attenuation.startLimit, 0.2);
            EXPECT_EQ(attenuation.endLimit, 1.2);
        }
        else if (name == "P")
        {
            EXPECT_EQ(p->lightType(), 2);
            EXPECT_TRUE(p->position().isEqualTo(at));
            // A point light has no direction: the record's own target is dropped and the position
            // takes its place.
            EXPECT_TRUE(p->targetLocation().isEqualTo(at));
            EXPECT_FALSE(shadow.shadowsOn);
            // The softness is cut to a whole number, not rounded: 2.9 gives 2.
            EXPECT_EQ(shadow.shadowByteValue, 2);
            EXPECT_EQ(shadow.shadowMode, 0);
            // The amount of -500 is 500, which is no power of two, so the size falls back to 128.
            EXPECT_EQ(shadow.shadowMapSize, 128);
            EXPECT_EQ(attenuation.attenuationType, 1);
        }
        else
        {
            ASSERT_EQ(name, "D");
            EXPECT_EQ(p->lightType(), 1);
            // For a distant light the direction counts, not the two points: (4, -2, 9) - (1.5,
            // 2.5, -3) = (2.5, -4.5, 12).
            const WzGeVector3d direction = p->targetLocation() - p->position();
            EXPECT_TRUE(direction.isEqualTo(WzGePoint3d(4.0, -2.0, 9.0) - at));
            EXPECT_EQ(shadow.shadowMapSize, 128);
            EXPECT_EQ(attenuation.attenuationType, 0);
            EXPECT_EQ(attenuation.startLimit, 1.0);
            EXPECT_EQ(attenuation.endLimit, 10.0);
        }
    }
}

TEST_F(AveConvertLightsTest, ShadowMapSizesOutsideThePowersOfTwoBecome128)
{
    // Both ends of the range are kept, 64 and 4096. Being a power of two is not enough, as 32 and
    // 8192 show, and 96 fails although it lies inside the range.
    const std::pair<std::uint16_t, std::int16_t> cases[] = {
        {512, 512}, {500, 128}, {8192, 128}, {64, 64}, {4096, 4096}, {32, 128}, {0, 128}, {65535, 128}, {96, 128}};
    for (const auto& [size, expected] : cases) EXPECT_EQ(wzAveConvertedShadowMapSize(size), expected) << size;
}

TEST_F(AveConvertLightsTest, CommandIsRegisteredAndWantsADrawingContext)
{
    const WzEdCommandStackPtr pStack = registeredCommands();
    ASSERT_TRUE(pStack);
    EXPECT_TRUE(pStack->lookupCommand(WzString(u"CONVERTOLDLIGHTS"), WzEdCommandStack::kGlobalNames,
                                      WzString(u"Convert")));
    WzStaticRxObject<AveOtherContext> other;
    // The wrong kind of context is answered with a thrown error code, not with a silent return.
    EXPECT_EQ(wztest::thrownCode([&] { wzConvertOldLights(&other); }), eNotThatKindOfClass);
    m_pModule->uninitApp();
    EXPECT_FALSE(pStack->lookupCommand(WzString(u"CONVERTOLDLIGHTS"), WzEdCommandStack::kGlobalNames,
                                       WzString(u"Convert")));
    // Puts the module back in its initialised state before TearDown unloads it.
    m_pModule->initApp();
}
} // namespace ave_test
