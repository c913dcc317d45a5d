// Saved state of layout helpers: written as section 1 of a graphics filer
// and read back by a helper of the same database; a section of another kind
// or another database is passed over; damaged sections are refused.

#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "gi/gsinterface/WzGsFiler.h"
#include "graphics/gs/persist/WzGsFilerCreator.h"
#include "gs/support/GsMemoryFiler.h"
#include "render/layout/WzDbLayoutViews.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"
#include "support/WzTestSupport.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
using wztest::thrownCode;

namespace
{
using gstest::MemoryGsFiler;

}  // namespace

// The fixture adds nothing of its own: the drawing and context come from the base class. The tests
// share one pattern: make a known view active, save, load into a helper whose active view differs,
// then look at which view is active. That view tells whether the load took effect. Refused input
// is told apart by its answer: false for state that is absent or belongs elsewhere, an
// eInvalidInput error for state that is damaged.
class LayoutStateTest : public LayoutDrawingTest
{
};

TEST_F(LayoutStateTest, StateRoundTripsWithinItsDatabaseOnly)
{
    // A model helper with two views, the second active.
    addViewportRecord(m_db.get(), u"*Active", 0.0, 0.0, 10.0);
    // The block record is held open only inside the lambda; its pointer is released on return,
    // before any view is built from the layout id.
    const WzDbObjectId modelLayout = [&] {
        const WzDbObjectPtr p = m_db->modelSpaceBlockId().openOrThrow();
        return checkedCast<WzDbBlockTableRecord>(p.get())->getLayoutId();
    }();
    const WzGsDevicePtr d1 = newDevice(m_context.get());
    const WzGsLayoutHelperPtr h1 = buildLayoutViews(modelLayout, d1.get(), m_context.get());
    ASSERT_EQ(h1->numViews(), 2u);
    // Index 1 is chosen because a newly built helper starts at view 0, so a load that does nothing
    // cannot look like a success.
    h1->makeViewActive(h1->viewAt(1));
    MemoryGsFiler filer;
    ASSERT_TRUE(h1->saveState(&filer));
    ASSERT_EQ(filer.sections.size(), 1u);
    EXPECT_EQ(filer.sections[0].kind, WzGsFiler::kLayoutHelperSection);

    // Another helper of the same database takes the active view back.
    const WzGsDevicePtr d2 = newDevice(m_context.get());
    const WzGsLayoutHelperPtr h2 = buildLayoutViews(modelLayout, d2.get(), m_context.get());
    // Fixes the starting point: without this check, the comparison after the load could pass even
    // if the load changed nothing.
    EXPECT_EQ(h2->activeView().get(), h2->viewAt(0));
    filer.rewind();
    EXPECT_TRUE(h2->loadState(&filer));
    EXPECT_EQ(h2->activeView().get(), h2->viewAt(1));

    // A helper of another database passes the section over and answers false.
    const WzDbDatabasePtr other = readDrawing("drawings/example_2004.dwg");
    ASSERT_TRUE(other);
    const WzGiContextForDbDatabasePtr otherContext = newContext(other.get());
    const WzGsDevicePtr d3 = newDevice(otherContext.get());
    const WzGsLayoutHelperPtr h3 = buildActiveLayoutViews(d3.get(), otherContext.get());
    // Kept as a pointer to the view itself, so the check after the load proves identity and not
    // merely an equal index.
    const WzSmartPtr<WzGsView> before = h3->activeView();
    filer.rewind();
    EXPECT_FALSE(h3->loadState(&filer));
    EXPECT_EQ(h3->activeView(), before);

    // A filer that writes no helper section: nothing is written, true.
    MemoryGsFiler none;
    none.enabled = 7;
    // True means that nothing failed, not that something was stored, hence the separate check that
    // no section exists. saveLayoutState answers differently: it gives false when there is no
    // filer maker.
    EXPECT_TRUE(h1->saveState(&none));
    EXPECT_TRUE(none.sections.empty());
    // A section of another kind is passed over.
    none.beginSection(7);
    none.endSection();
    none.rewind();
    // Skipping a foreign kind still counts as success, while a helper section of another database
    // gave false above.
    EXPECT_TRUE(h2->loadState(&none));
}

TEST_F(LayoutStateTest, DamagedSectionsAreRefused)
{
    const WzGsDevicePtr device = newDevice(m_context.get());
    const WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), m_context.get());
    MemoryGsFiler good;
    ASSERT_TRUE(helper->saveState(&good));
    // The count of values in an undamaged section, used below to cut exactly one value off its
    // end.
    const std::size_t fields = good.sections[0].values.size();
    // One overwritten slot of the saved section. The index counts from the section's first value,
    // and the replacement matters by its type as well as by its content.
    struct Case
    {
        const char* what;
        std::size_t index;
        MemoryGsFiler::Value value;
    };
    // Slot 2 holds the active view's index, slot 3 a bool telling whether the helper is the paper
    // kind, and slot 4 something other than an int32. The 99 is out of range only while the helper
    // has fewer than 100 views.
    const Case cases[] = {
        {"active index past the views", 2, std::int32_t(99)},
        {"negative active index", 2, std::int32_t(-1)},
        {"the other kind of helper", 3, !hasProtocol<WzGsPaperLayoutHelper>(helper.get())},
        {"a value of another type", 4, std::int32_t(1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy, so one run never carries over the damage of the one
        // before.
        MemoryGsFiler bad = good;
        bad.sections[0].values[c.index] = c.value;
        bad.rewind();
        // Finds the active view's index by comparing pointers, with -1 for no match. It is taken
        // again for each case because all cases load into the same helper.
        const std::int32_t active = [&] {
            for (std::uint32_t i = 0; i < helper->numViews(); ++i)
                if (helper->viewAt(i) == helper->activeView().get()) return static_cast<std::int32_t>(i);
            return -1;
        }();
        EXPECT_EQ(thrownCode([&] { helper->loadState(&bad); }), eInvalidInput);
        // A refused load must leave the helper as it was, so bad values have to be detected before
        // the active view is switched.
        EXPECT_EQ(helper->activeView().get(), helper->viewAt(static_cast<std::uint32_t>(active)));
    }
    // A section holding more than the helper's fields.
    MemoryGsFiler longer = good;
    // Every expected field is still present and valid here; only a check for leftovers at the
    // section's end can notice the extra value.
    longer.sections[0].values.push_back(std::int32_t(0));
    longer.rewind();
    EXPECT_EQ(thrownCode([&] { helper->loadState(&longer); }), eInvalidInput);
    // Cut short.
    MemoryGsFiler shorter = good;
    // Drops just the last value, so the fields before it are still good and the read runs out at
    // the very end.
    shorter.sections[0].values.resize(fields - 1);
    shorter.rewind();
    EXPECT_EQ(thrownCode([&] { helper->loadState(&shorter); }), eInvalidInput);
    // With a null argument these calls report by returning false instead of throwing as the
    // damaged sections do.
    EXPECT_FALSE(helper->saveLayoutState(nullptr));
    EXPECT_FALSE(helper->loadLayoutState(nullptr));
    EXPECT_FALSE(helper->supportsLayoutState());
}
}  // namespace layouttest

namespace layouttest
{
namespace
{
// Hands the test's memory filer out as the filer over any stream.
class ForwardingFiler : public WzGsFiler
{
public:
    explicit ForwardingFiler(MemoryGsFiler& to) : m_to(to) {}
    bool isSectionEnabled(std::int32_t s) const override { return m_to.isSectionEnabled(s); }
    void beginSection(std::int32_t s) override { m_to.beginSection(s); }
    void endSection() override { m_to.endSection(); }
    std::int32_t readSectionHeader() override { return m_to.readSectionHeader(); }
    void skipSection() override { m_to.skipSection(); }
    void checkSectionEnd() override { m_to.checkSectionEnd(); }
    std::int32_t currentSection() const override { return m_to.currentSection(); }
    void writeDatabase(const WzDbDatabase* p) override { m_to.writeDatabase(p); }
    bool readDatabase(const WzDbDatabase* p) override { return m_to.readDatabase(p); }
    void writeHandle(const WzDbObjectId& id) override { m_to.writeHandle(id); }
    WzDbObjectId readHandle() override { return m_to.readHandle(); }
    void writeBool(bool v) override { m_to.writeBool(v); }
    bool readBool() override { return m_to.readBool(); }
    void writeInt32(std::int32_t v) override { m_to.writeInt32(v); }
    std::int32_t readInt32() override { return m_to.readInt32(); }
    void writeDouble(double v) override { m_to.writeDouble(v); }
    double readDouble() override { return m_to.readDouble(); }

private:
    // Not owned. The caller of createFiler destroys the forwarder, while the saved sections must
    // live on in the creator's store for a later load.
    MemoryGsFiler& m_to;
};

// Each call makes a new forwarder over the one store, so a load finds what an earlier save wrote.
// The stream argument is ignored, which lets the test pass nullptr for it.
class MemoryFilerCreator : public WzGsFilerCreatorPE
{
public:
    std::unique_ptr<WzGsFiler> createFiler(WzStreamBuf*, bool forWrite, WzDbDatabase* pDb) override
    {
        asked.push_back({forWrite, pDb});
        // Each reader starts at the first section again; the test loads twice from the same store
        // and relies on this.
        if (!forWrite) store.rewind();
        return std::make_unique<ForwardingFiler>(store);
    }
    MemoryGsFiler store;
    // One entry per createFiler call, in order: whether it was for writing, and the database
    // handed in.
    std::vector<std::pair<bool, WzDbDatabase*>> asked;
};
}  // namespace

TEST_F(LayoutStateTest, LayoutStateGoesThroughTheRegisteredFilerMaker)
{
    addViewportRecord(m_db.get(), u"*Active", 0.0, 0.0, 10.0);
    const WzDbObjectId modelLayout = [&] {
        const WzDbObjectPtr p = m_db->modelSpaceBlockId().openOrThrow();
        return checkedCast<WzDbBlockTableRecord>(p.get())->getLayoutId();
    }();
    const WzGsDevicePtr device = newDevice(m_context.get());
    const WzGsLayoutHelperPtr helper = buildLayoutViews(modelLayout, device.get(), m_context.get());
    ASSERT_EQ(helper->numViews(), 2u);
    // Without a filer maker nothing is saved.
    EXPECT_FALSE(helper->saveLayoutState(nullptr));

    WzRxClass* pClass = nullptr;
    // The class must exist before the creator can be attached under it, so this call comes first
    // and its counterpart comes last.
    rxInitClass(pClass, u"WzGsFilerCreatorPE", WzRxObject::desc(), nullptr, 0, 0, 0, u"", u"", 0);
    WzStaticRxObject<MemoryFilerCreator> creator;
    WzGsDevice::desc()->addProtocolExtension(pClass, &creator);
    helper->makeViewActive(helper->viewAt(1));
    EXPECT_TRUE(helper->saveLayoutState(nullptr));
    // Moves away from the saved view, so that only the load can bring view 1 back.
    helper->makeViewActive(helper->viewAt(0));
    EXPECT_TRUE(helper->loadLayoutState(nullptr));
    EXPECT_EQ(helper->activeView().get(), helper->viewAt(1));
    // One call for the save and one for the load. The earlier save ran before the creator was
    // attached, and the other database's load is still to come.
    ASSERT_EQ(creator.asked.size(), 2u);
    EXPECT_TRUE(creator.asked[0].first);
    EXPECT_FALSE(creator.asked[1].first);
    EXPECT_EQ(creator.asked[1].second, m_db.get());
    // A stream of another database loads nothing.
    const WzDbDatabasePtr other = readDrawing("drawings/example_2004.dwg");
    const WzGiContextForDbDatabasePtr otherContext = newContext(other.get());
    const WzGsDevicePtr otherDevice = newDevice(otherContext.get());
    const WzGsLayoutHelperPtr otherHelper = buildActiveLayoutViews(otherDevice.get(), otherContext.get());
    // The store still holds the section written for the first database, so this load finds a
    // section but not one of its own.
    EXPECT_FALSE(otherHelper->loadLayoutState(nullptr));
    // The creator is a local object, so it is detached from the device class before it goes out of
    // scope, and the class is removed only once nothing is attached under it.
    WzGsDevice::desc()->removeProtocolExtension(pClass);
    rxUninitClass(pClass);
}
}  // namespace layouttest

namespace layouttest
{
// Through the graphics system's own filer maker: the state goes into a byte
// stream behind the cache header and comes back; a damaged stream is no
// state at all.
TEST_F(LayoutStateTest, LayoutStateRoundTripsThroughTheCacheStream)
{
    // An earlier suite may have detached the maker the module attached.
    registerFilerCreatorExtension();
    addViewportRecord(m_db.get(), u"*Active", 0.0, 0.0, 10.0);
    const WzDbObjectId modelLayout = [&] {
        const WzDbObjectPtr p = m_db->modelSpaceBlockId().openOrThrow();
        return checkedCast<WzDbBlockTableRecord>(p.get())->getLayoutId();
    }();
    const WzGsDevicePtr device = newDevice(m_context.get());
    const WzGsLayoutHelperPtr helper = buildLayoutViews(modelLayout, device.get(), m_context.get());
    ASSERT_EQ(helper->numViews(), 2u);
    helper->makeViewActive(helper->viewAt(1));
    const WzMemoryStreamPtr stream = newMemoryStream();
    ASSERT_TRUE(helper->saveLayoutState(stream.get()));
    // The header, then section 1.
    ASSERT_GT(stream->size(), 28u);
    // The whole stream is kept as bytes, both to look at fixed positions and to build the
    // shortened copy further down.
    std::vector<std::uint8_t> bytes(std::size_t(stream->size()));
    stream->rewind();
    stream->readBytes(bytes.data(), std::uint32_t(bytes.size()));
    EXPECT_EQ(bytes[8], 'H');
    EXPECT_EQ(bytes[20], 1u);

    helper->makeViewActive(helper->viewAt(0));
    stream->rewind();
    EXPECT_TRUE(helper->loadLayoutState(stream.get()));
    EXPECT_EQ(helper->activeView().get(), helper->viewAt(1));

    // Cut inside the section: refused, the active view stays.
    helper->makeViewActive(helper->viewAt(0));
    const WzMemoryStreamPtr cut = newMemoryStream();
    // Leaves out the last six bytes. The start of the stream stays intact, so the failure comes
    // from the section and not from the header.
    cut->writeBytes(bytes.data(), std::uint32_t(bytes.size() - 6));
    cut->rewind();
    EXPECT_EQ(thrownCode([&] { helper->loadLayoutState(cut.get()); }), eInvalidInput);
    EXPECT_EQ(helper->activeView().get(), helper->viewAt(0));
}

// A view's frozen layers and settings ids come back through the cache
// stream into a fresh device, which saves the same bytes again; a layer
// erased since is one the database still names.
TEST_F(LayoutStateTest, FrozenLayersAndSettingsIdsRoundTripByteForByte)
{
    // The test above removes the extension from the device class, so this one attaches the maker
    // itself and does not depend on the order of tests.
    registerFilerCreatorExtension();
    const WzDbObjectId modelLayout = [&] {
        const WzDbObjectPtr p = m_db->modelSpaceBlockId().openOrThrow();
        return checkedCast<WzDbBlockTableRecord>(p.get())->getLayoutId();
    }();
    const auto addLayer = [&](const char16_t* name) {
        WzSmartPtr<WzDbLayerTableRecord> p = WzDbLayerTableRecord::createObject();
        p->setName(WzString(name));
        WzDbObjectPtr table = m_db->layerTableId().openOrThrow(WzDb::kForWrite);
        return checkedCast<WzDbSymbolTable>(table.get())->add(p.get());
    };
    const WzDbObjectId kept = addLayer(u"kept"), erased = addLayer(u"erased");
    // Returns the full stream so that two saves can be compared whole. The check is an EXPECT
    // because gtest's ASSERT macros need a function returning void, and this lambda returns a
    // value.
    const auto save = [&](WzGsLayoutHelper& helper) {
        const WzMemoryStreamPtr stream = newMemoryStream();
        EXPECT_TRUE(helper.saveLayoutState(stream.get()));
        std::vector<std::uint8_t> bytes(std::size_t(stream->size()));
        stream->rewind();
        stream->readBytes(bytes.data(), std::uint32_t(bytes.size()));
        return bytes;
    };
    const WzGsDevicePtr device = newDevice(m_context.get());
    const WzGsLayoutHelperPtr helper = buildLayoutViews(modelLayout, device.get(), m_context.get());
    // The frozen layers and settings ids are reached through the implementation class; a failed
    // pointer cast gives null, which the next line catches.
    auto* pView = dynamic_cast<WzGsViewImpl*>(helper->viewAt(0));
    ASSERT_NE(pView, nullptr);
    // Drops whatever building the views may have frozen, so the set holds exactly the three layers
    // added next.
    pView->clearFrozenLayers();
    for (const WzDbObjectId& id : {m_db->layerZeroId(), kept, erased}) pView->freezeLayer(id);
    // Layer ids serve as background and visual style here, since only the ids are compared. Two
    // different ones are used so that a mix-up of the two fields would show.
    pView->setBackground(kept);
    pView->setVisualStyle(erased);
    {
        // Erased after the view has taken the id and before the save, so the stream must carry the
        // id of an erased object. The inner scope releases the write-opened layer before saving.
        WzDbObjectPtr p = erased.openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(p->erase(), 0);
    }
    std::vector<std::uint8_t> bytes = save(*helper);

    // A new device and helper carry none of the settings made above, so whatever matches below
    // came from the stream.
    const WzGsDevicePtr fresh = newDevice(m_context.get());
    const WzGsLayoutHelperPtr back = buildLayoutViews(modelLayout, fresh.get(), m_context.get());
    const WzMemoryStreamPtr in = newMemoryStream();
    in->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    in->rewind();
    ASSERT_TRUE(back->loadLayoutState(in.get()));
    const auto* pBack = dynamic_cast<const WzGsViewImpl*>(back->viewAt(0));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->frozenLayers(), pView->frozenLayers());
    EXPECT_EQ(pBack->background(), kept);
    EXPECT_EQ(pBack->visualStyle(), erased);
    // Saving again covers everything the stream holds, including fields that the three comparisons
    // above do not look at.
    EXPECT_EQ(save(*back), bytes);
}
}  // namespace layouttest
