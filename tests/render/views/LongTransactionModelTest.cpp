// A view that makes the root node of a database drawable asks the
// drawable's database for a long transaction; while there is one, the
// drawable's graphics model carries its long-transaction flag.

#include <gtest/gtest.h>

#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "gs/support/GsVectorView.h"
#include "render/views/WzDbDatabasePE.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
// The database's own answers, with a long transaction when one is set.
class LtrDatabasePE : public WzDbDatabasePE
{
public:
    WzDbObjectId currentLongTransaction(const WzRxObject*) const override { return transaction; }
    WzDbObjectId transaction;
};

class LongTransactionModelTest : public LayoutHelperTest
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
    // The model's flag word after a frame of a view showing model space.
    std::uint32_t modelFlagsAfterAFrame()
    {
        const WzDbDatabasePtr db = readDrawing("drawings/2000/Line.dwg");
        if (!db) return 0xFFFFFFFFu;
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        const WzGsDevicePtr device = newDevice(context.get());
        auto* pDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(device.get());
        if (!pDevice) return 0xFFFFFFFFu;
        const WzSmartPtr<WzGsView> p = device->createView(nullptr, false);
        const WzSmartPtr<gstest::GsVectorView> view(dynamic_cast<gstest::GsVectorView*>(p.get()));
        if (!view) return 0xFFFFFFFFu;
        device->addView(view.get());
        device->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        const WzSmartPtr<WzGsModel> m = pDevice->createModel();
        auto* pModel = dynamic_cast<WzGsBaseModel*>(m.get());
        const WzDbObjectPtr pMs = db->modelSpaceBlockId().open(WzDb::kForRead);
        view->addDrawable(pMs.get(), m.get());
        device->update();
        const std::uint32_t flags = pModel->modelFlags();
        view->eraseAllDrawables();
        device->eraseView(view.get());
        return flags;
    }
};

TEST_F(LongTransactionModelTest, AModelFollowsItsDrawablesDatabaseInALongTransaction)
{
    // The databases of this system keep no long transactions.
    EXPECT_EQ(modelFlagsAfterAFrame() & 0x1u, 0u);
    WzRxClass* pProtocol = protocolClass(kGsPeDatabase);
    ASSERT_NE(pProtocol, nullptr);
    LtrDatabasePE pe;
    const WzRxObjectPtr pPrevious = WzDbDatabase::desc()->addProtocolExtension(pProtocol, &pe);
    ASSERT_TRUE(pPrevious);
    struct Restore
    {
        WzRxClass* pProtocol;
        WzRxObject* pPrevious;
        ~Restore() { WzDbDatabase::desc()->addProtocolExtension(pProtocol, pPrevious); }
    } restore{pProtocol, pPrevious.get()};
    EXPECT_EQ(modelFlagsAfterAFrame() & 0x1u, 0u);
    // Any id stands for a transaction in progress.
    WzDbStub stub(nullptr, WzDbHandle(0x77));
    pe.transaction = WzDbObjectId(&stub);
    const std::uint32_t flags = modelFlagsAfterAFrame();
    ASSERT_NE(flags, 0xFFFFFFFFu);
    EXPECT_EQ(flags & 0x1u, 0x1u);
}
}  // namespace layouttest

namespace layouttest
{
TEST_F(LongTransactionModelTest, AModelThatCannotOpenDrawablesLeavesNoNodeInTheBlockItDrew)
{
    const WzDbDatabasePtr db = readDrawing("drawings/2000/Line.dwg");
    ASSERT_TRUE(db);
    const WzGiContextForDbDatabasePtr context = newContext(db.get());
    const WzGsDevicePtr device = newDevice(context.get());
    auto* pDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(device.get());
    ASSERT_NE(pDevice, nullptr);
    const WzSmartPtr<WzGsView> view = device->createView(nullptr, false);
    device->addView(view.get());
    device->onSize(WzGsDCRect{{0, 600}, {800, 0}});
    WzSmartPtr<WzGsModel> model = pDevice->createModel();
    {
        const WzDbObjectPtr pMs = db->modelSpaceBlockId().open(WzDb::kForRead);
        dynamic_cast<WzGsViewImpl*>(view.get())->addDrawable(pMs.get(), model.get());
        device->update();
        ASSERT_NE(pMs->gsNode(), nullptr);
    }
    // The view lets go of the block, then the model (without an
    // open-drawable function) deletes its nodes.
    dynamic_cast<WzGsViewImpl*>(view.get())->eraseAllDrawables();
    model = nullptr;
    const WzDbObjectPtr pMs = db->modelSpaceBlockId().open(WzDb::kForRead);
    EXPECT_EQ(pMs->gsNode(), nullptr);
    device->eraseView(view.get());
}
}  // namespace layouttest
