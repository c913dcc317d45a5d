// LiveSection1's model space shown through a graphics model whose drawing
// context hands devices the section geometry manager: the manager finds the
// drawing's live section for model space, and every entity still reaches
// the device exactly as it does without a manager (the drawing's solids are
// cut by the modeler, which answers that it cannot).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/meshes/WzGiSectionGeometryManager.h"
#include "gs/support/GsPrimitiveCompare.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "tests/render/cache/ShownModelSpace.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
namespace
{
// The program's manager, written down as it is asked.
class LsCountingManager : public WzGiSectionGeometryManager
{
public:
    WzDbObjectId findLiveSection(const WzDbObjectId& blockId, WzDbObjectId& settingsId) override
    {
        const WzDbObjectId id = real().findLiveSection(blockId, settingsId);
        if (!id.isNull()) found.push_back(id);
        return id;
    }
    WzSmartPtr<WzGiDrawable> createSection(WzDbDatabase* pDb, const WzDbObjectId& visualStyleId,
                                           const WzArray<WzGePoint3d>& vertices, const WzGeVector3d& verticalDir,
                                           const double* pTopHeight, const double* pBottomHeight) override
    {
        return real().createSection(pDb, visualStyleId, vertices, verticalDir, pTopHeight, pBottomHeight);
    }
    bool isLiveSectionEnabled(const WzGiDrawable* pSection) override { return real().isLiveSectionEnabled(pSection); }
    bool generateSectionGeometry(const WzGiDrawable* pSection, const WzGiDrawable* pEntity, const WzGeMatrix3d& xform,
                                 WzGiSectionGeometry& result) override
    {
        const bool made = real().generateSectionGeometry(pSection, pEntity, xform, result);
        if (made) ++produced;
        return made;
    }
    WzSmartPtr<WzGiSectionGeometryMap> createSectionGeometryMap() override
    {
        return real().createSectionGeometryMap();
    }
    std::int32_t classifyExtents(const WzGiDrawable* pSection, const WzGeExtents3d& box) override
    {
        return real().classifyExtents(pSection, box);
    }
    std::vector<WzDbObjectId> found;
    int produced = 0;

private:
    static WzGiSectionGeometryManager& real() { return *WzGiSectionGeometryManager::instance(); }
};

// A database's context that hands devices a section geometry manager.
class LsSectionContext : public WzGiContextForDbDatabase
{
public:
    WzRxObjectPtr sectionGeometryManager() const override { return manager; }
    WzRxObjectPtr manager;
};
}  // namespace

class LiveSectionDrawingTest : public LayoutHelperTest
{
protected:
    void SetUp() override
    {
        gstest::GsRecordingModule::s_vectorViews = true;
        LayoutHelperTest::SetUp();
    }
    void TearDown() override
    {
        LayoutHelperTest::TearDown();
        gstest::GsRecordingModule::s_vectorViews = false;
    }
    // What model space sends to the device, with or without a manager.
    std::vector<gstest::GsPrimitive> shown(WzDbDatabase* pDb, WzGiSectionGeometryManager* pManager)
    {
        const WzSmartPtr<LsSectionContext> context = WzRxObjectImpl<LsSectionContext>::createObject();
        context->setDatabase(pDb, true);
        context->manager = WzRxObjectPtr(pManager);
        ShownModelSpace ms;
        EXPECT_TRUE(ms.show(newDevice(context.get()), pDb));
        if (!ms.view) return {};
        // Looking down on the drawing's extents, a frame drawn afresh.
        ms.view->setView(WzGePoint3d(0, 0, 1), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 1, 1, 0);
        ms.view->zoomExtents(pDb->getEXTMIN(), pDb->getEXTMAX());
        ms.view->primitives().clear();
        ms.device->update();
        std::vector<gstest::GsPrimitive> out = ms.view->primitives();
        ms.release();
        return out;
    }
};

TEST_F(LiveSectionDrawingTest, EveryEntityDrawsAsWithoutASectionWhenTheModelerCannotCut)
{
    for (const char* ext : {".dwg", ".dxf"})
    {
        SCOPED_TRACE(ext);
        const WzDbDatabasePtr pDb = readDrawing(std::string("drawings/2018/LiveSection1") + ext);
        ASSERT_TRUE(pDb);
        const std::vector<gstest::GsPrimitive> plain = shown(pDb.get(), nullptr);
        ASSERT_FALSE(plain.empty());
        const WzSmartPtr<LsCountingManager> manager = WzRxObjectImpl<LsCountingManager>::createObject();
        const std::vector<gstest::GsPrimitive> sectioned = shown(pDb.get(), manager.get());
        // The section plane of model space (handle 228) is live.
        ASSERT_FALSE(manager->found.empty());
        EXPECT_EQ(manager->found[0].ownHandle().value(), 0x228u);
        EXPECT_EQ(manager->produced, 0);
        ASSERT_EQ(sectioned.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i)
        {
            SCOPED_TRACE(i);
            gstest::expectSamePrimitive(plain[i], sectioned[i]);
        }
    }
}
}  // namespace layouttest
