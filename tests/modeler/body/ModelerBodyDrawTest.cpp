// A modeler body drawing through its renderer: the facet resolution as the
// shared tessellation angle, the material resolver handed over for one call,
// and a body without a model.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "database/modelerentities/WzMaterialResolver.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/body/BodyFixtures.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep_render/WzBrepRendererImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"
#include "modeler/entities/ModelerDrawFixture.h"
#include "modeler/service/ModelerModule.h"
#include "runtime/values/WzDbObjectId.h"

namespace modeler_body_draw_test
{
using namespace acistest;
using namespace bodytest;

// The module's settings as a test found them, given back after it.
class SettingsScope
{
public:
    SettingsScope() : m_saved(modelerRenderSettings()) {}
    ~SettingsScope() { modelerRenderSettings() = m_saved; }

private:
    wrRenderSettings m_saved;
};

TEST(ModelerBodyDrawTest, FacetResolutionSetsTheSharedAngleWithinItsRange)
{
    const SettingsScope scope;
    wrRenderSettings& settings = modelerRenderSettings();
    settings.maxNormalAngle = 15.0;
    settings.angleFromResolution = 1;
    const auto pBody = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
    struct Case
    {
        double facetRes;
        bool accepted;
        double angle;
    };
    // 12.342 - 8.8289 log10(r), the angle staying where a value is refused.
    const Case kCases[] = {{0.5, true, 14.99979}, {0.5, true, 14.99979}, {0.005, false, 14.99979},
                           {11.0, false, 14.99979}, {0.01, true, 29.9998}, {10.0, true, 3.5131},
                           {1.0, true, 12.342}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.facetRes);
        EXPECT_EQ(pBody->setFacetResolution(c.facetRes), c.accepted);
        EXPECT_NEAR(settings.maxNormalAngle, c.angle, 1e-4);
    }
    settings.angleFromResolution = 0;
    EXPECT_FALSE(pBody->setFacetResolution(0.5));
    EXPECT_NEAR(settings.maxNormalAngle, 12.342, 1e-12);
}

// The entity's resolver is the renderer's for the call alone.
TEST(ModelerBodyDrawTest, TheResolverIsTheRenderersForOneCallOnly)
{
    modeler_draw_test::ModelerEngine engine;
    class Resolver : public WzMaterialResolver
    {
    public:
        WzResult resolve(std::uint64_t key, WzDbObjectId&) override
        {
            keys.push_back(key);
            return eKeyNotFound;
        }
        std::vector<std::uint64_t> keys;
    } resolver;
    const auto pBody = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
    const WzMemoryStreamPtr pStream = streamOf(boxSat(0, 0, 0, 1, 2, 3));
    ASSERT_EQ(pBody->readModel(pStream.get(), nullptr, true), eOk);
    ASSERT_EQ(pBody->setMaterialResolver(static_cast<WzMaterialResolver*>(&resolver)), eOk);
    modeler_draw_test::RecordingModelerWorldDraw wd;
    EXPECT_TRUE(pBody->draw(&wd, 2, nullptr));
    EXPECT_EQ(pBody->renderer()->materialResolver(), nullptr);
    EXPECT_TRUE(pBody->isRenderCacheEnabled());
    // The box's twelve edges, each with its marker 4 x index + 2.
    ASSERT_EQ(wd.geometry_.drawn.size(), 12u);
    EXPECT_EQ(wd.geometry_.drawn[4].marker, 4 * 5 + 2);

    // No model: nothing drawn, and that is no failure.
    const auto pEmpty = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
    modeler_draw_test::RecordingModelerWorldDraw empty;
    EXPECT_TRUE(pEmpty->draw(&empty, 2, nullptr));
    EXPECT_TRUE(pEmpty->draw(&empty, 1, nullptr));
    EXPECT_TRUE(empty.geometry_.drawn.empty());
    // Flags of no mode the renderer knows: false.
    EXPECT_FALSE(pBody->draw(&wd, 0x20, nullptr));
    pBody->setMaterialResolver(nullptr);
}
// The caller's counts (U, V) reach the renderer V first.
TEST(ModelerBodyDrawTest, IsolineCountsReachTheRendererVFirst)
{
    modeler_draw_test::ModelerEngine engine;
    const auto pBody = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
    ASSERT_EQ(pBody->createFrustum(6.0, 2.5, 1.5, 1.0), eOk);
    WzBrBrep brep;
    brep.setImplementation(&pBody->model()->brepFile());
    auto drawnBy = [&](bool throughBody, std::int32_t first, std::int32_t second) {
        modeler_draw_test::RecordingModelerWorldDraw wd;
        const std::int32_t counts[2] = {first, second};
        if (throughBody)
            pBody->draw(&wd, 0x10, counts);
        else
        {
            WzBrepRendererImpl renderer;
            renderer.setBrep(&brep);
            renderer.draw(&wd, 0x10, counts);
        }
        std::vector<std::string> kinds;
        for (const modeler_draw_test::Drawn& d : wd.geometry_.drawn)
            kinds.push_back(d.kind + std::to_string(d.points.size()));
        return kinds;
    };
    const std::vector<std::string> body37 = drawnBy(true, 3, 7);
    EXPECT_FALSE(body37.empty());
    EXPECT_EQ(body37, drawnBy(false, 7, 3));
    EXPECT_NE(body37, drawnBy(false, 3, 7));
}

// A box whose first three faces name, as their loop, a record that is not
// there, no record, or a record of another kind.
std::string boxWithFaceLoops(const char* loop)
{
    std::istringstream in(boxSat(0.5, -1.5, 2.0, 3.0, 1.0, 2.0));
    std::string sat, line;
    int faces = 0;
    while (std::getline(in, line))
    {
        if (line.rfind("face ", 0) == 0 && faces++ < 3)
        {
            std::istringstream words(line);
            std::vector<std::string> tokens;
            for (std::string w; words >> w;) tokens.push_back(w);
            tokens[3] = loop;
            line.clear();
            for (const std::string& w : tokens) line += w + " ";
        }
        sat += line + "\n";
    }
    return sat;
}

// Faces without their loops: the model is refused, or the body draws what
// the other faces hold, every point finite.
TEST(ModelerBodyDrawTest, FacesReferencingMissingLoopsDrawBounded)
{
    modeler_draw_test::ModelerEngine engine;
    const std::pair<const char*, bool> kCases[] = {{"$9999", true}, {"$-1", true}, {"$0", false}};
    for (const auto& [loop, reads] : kCases)
    {
        SCOPED_TRACE(loop);
        const auto pBody = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
        const WzMemoryStreamPtr pStream = streamOf(boxWithFaceLoops(loop));
        ASSERT_EQ(pBody->readModel(pStream.get(), nullptr, true) == eOk, reads);
        for (const std::uint32_t mode : {1u, 2u, 8u})
        {
            SCOPED_TRACE(mode);
            modeler_draw_test::RecordingModelerWorldDraw wd;
            EXPECT_TRUE(pBody->draw(&wd, mode, nullptr));
            EXPECT_LE(wd.geometry_.drawn.size(), 24u);
            for (const modeler_draw_test::Drawn& d : wd.geometry_.drawn)
                for (const WzGePoint3d& p : d.points)
                    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            // The three faces that kept their loops show their edges.
            if (reads && mode == 8)
            {
                EXPECT_GE(wd.geometry_.drawn.size(), 12u);
            }
        }
        WzArray<WzRxObjectPtr> pieces;
        pBody->explode(pieces);
        EXPECT_LE(pieces.length(), 6u);
    }
}
} // namespace modeler_body_draw_test
