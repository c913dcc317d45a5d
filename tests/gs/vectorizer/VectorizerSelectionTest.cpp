// A view's vectorizer while a selection runs: what is drawn goes to the
// selection sink only while it is selectable (whatever its visibility),
// each drawable is reported finished, a drawable found ends the selection;
// without a sink the same traits decide what reaches the device. A view's
// selection by points tells its reactor what lies under the pick and gives
// its vectorizer back as it was.

#include <cmath>

#include "gi/gsinterface/WzGsSelectionReactor.h"
#include "graphics/gs/cache/WzGsSelection.h"
#include "gs/vectorizer/VectorizerFixture.h"
#include "runtime/errors/WzError.h"

using namespace gstest;

namespace
{
// Stands in for the selection conveyor: what reaches its input is written
// down as the device's primitives are.
class SelectionSinkStandIn : public WzGsSelectionConveyor, public WzGiConveyorInput
{
public:
    explicit SelectionSinkStandIn(WzGiBaseVectorizerImpl& v) : recorder(v) {}
    WzGiConveyorInput& input() override { return *this; }
    void addSource(WzGiConveyorOutput& source) override
    {
        ++connected;
        source.setDestination(recorder);
    }
    void removeSource(WzGiConveyorOutput& source) override
    {
        --connected;
        source.setDestination(WzGiEmptyGeometry::kVoid());
    }
    void selectionMarkerChanged(std::int64_t) override {}
    void drawableFinished() override { ++finished; }

    GsPrimitiveRecorder recorder;
    int connected = 0;
    int finished = 0;
};

// A polyline at height y drawn with the given selection flags.
GsTestDrawablePtr selLine(double y, bool selectionGeom, std::uint8_t selectionFlags)
{
    return makeTestDrawable([=](WzGiWorldDraw* pWd) {
        pWd->subEntityTraits().setSelectionGeom(selectionGeom);
        pWd->subEntityTraits().setSelectionFlags(selectionFlags);
        const WzGePoint3d p[2] = {{-10, y, 0}, {10, y, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
    });
}

// Tells which drawables were hit (the transient drawable of each path).
class SelTellingReactor : public WzRxObject, public WzGsSelectionReactor
{
public:
    std::uint32_t selected(const WzGiPathNode& path, const WzGiViewport*) override
    {
        if (path.transientDrawable()) told.push_back(path.transientDrawable());
        return kContinue;
    }
    bool selectedDrawable(const WzGiDrawableDesc&) override { return true; }
    std::vector<const WzGiDrawable*> told;
};

std::vector<double> selHeights(const std::vector<GsPrimitive>& prims)
{
    std::vector<double> out;
    for (const GsPrimitive& p : prims)
        if (p.kind == "polyline") out.push_back((100 - p.points[0].y) / 2);
    return out;
}
}  // namespace

class VectorizerSelectionTest : public VectorizerTest
{
protected:
    // Runs a screen pass with the sink connected as a selection does, and
    // puts the device back afterwards.
    void selectPass(SelectionSinkStandIn& sink)
    {
        WzGiConveyorGeometry& device = view->output().destination();
        view->setSelectionSink(&sink);
        sink.input().addSource(view->output());
        view->screenPass();
        if (sink.connected > 0) sink.input().removeSource(view->output());
        view->setSelectionSink(nullptr);
        view->output().setDestination(device);
    }
};

TEST_F(VectorizerSelectionTest, SelectabilityDecidesDuringASelectionVisibilityOtherwise)
{
    // Normal, selectable but invisible, unselectable, drawn only while
    // highlighted, normal again (after the unselectable one).
    struct Row
    {
        double y;
        bool geom;
        std::uint8_t flags;
    };
    const Row rows[] = {{10, false, 0}, {20, true, 0}, {30, false, 1}, {40, false, 2}, {50, false, 0}};
    std::vector<GsTestDrawablePtr> keep;
    for (const Row& r : rows)
    {
        keep.push_back(selLine(r.y, r.geom, r.flags));
        view->addDrawable(keep.back().get(), nullptr);
    }
    view->screenPass();
    EXPECT_EQ(selHeights(view->primitives()), (std::vector<double>{10, 30, 50}));

    view->primitives().clear();
    SelectionSinkStandIn sink(*view);
    selectPass(sink);
    EXPECT_TRUE(view->primitives().empty());
    EXPECT_EQ(selHeights(sink.recorder.primitives), (std::vector<double>{10, 20, 40, 50}));
    EXPECT_EQ(sink.finished, 5);
    EXPECT_EQ(sink.connected, 0);

    // The device is drawn into as before once the selection is over.
    view->screenPass();
    EXPECT_EQ(selHeights(view->primitives()), (std::vector<double>{10, 30, 50}));
}

TEST_F(VectorizerSelectionTest, AFoundDrawableEndsTheSelection)
{
    // The second drawable is found (its descriptor marked by the selection):
    // nothing after it is drawn into the sink.
    const GsTestDrawablePtr a = selLine(10, false, 0);
    const GsTestDrawablePtr found = makeTestDrawable([this](WzGiWorldDraw* pWd) {
        const WzGePoint3d p[2] = {{-10, 20, 0}, {10, 20, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
        view->drawableDescHead()->m_selectionState |= 0x20;
    });
    const GsTestDrawablePtr c = selLine(30, false, 0);
    view->addDrawable(a.get(), nullptr);
    view->addDrawable(found.get(), nullptr);
    view->addDrawable(c.get(), nullptr);
    SelectionSinkStandIn sink(*view);
    selectPass(sink);
    EXPECT_EQ(selHeights(sink.recorder.primitives), (std::vector<double>{10, 20}));
    EXPECT_EQ(c->draws, 0);
    EXPECT_FALSE(view->regenAbort());

    // A drawable marked done stops what it nests; its siblings go on.
    view->eraseAllDrawables();
    const GsTestDrawablePtr inner = selLine(60, false, 0);
    const GsTestDrawablePtr outer = makeTestDrawable([&](WzGiWorldDraw* pWd) {
        view->drawableDescHead()->m_selectionState |= 0x1;
        pWd->geometry().draw(inner.get());
    });
    view->addDrawable(outer.get(), nullptr);
    view->addDrawable(c.get(), nullptr);
    SelectionSinkStandIn second(*view);
    selectPass(second);
    EXPECT_EQ(inner->draws, 0);
    EXPECT_EQ(selHeights(second.recorder.primitives), (std::vector<double>{30}));
}

TEST_F(VectorizerSelectionTest, SelectingByPointsTellsTheReactorAndGivesTheVectorizerBack)
{
    const GsTestDrawablePtr a = selLine(10, false, 0);
    const GsTestDrawablePtr b = selLine(30, false, 0);
    view->addDrawable(a.get(), nullptr);
    view->addDrawable(b.get(), nullptr);
    // The pixel under the middle of the first line, and one between the lines.
    const WzGePoint3d onA = view->worldToDeviceMatrix().multiplyPoint(WzGePoint3d(0.3, 10, 0));
    const WzGePoint3d between = view->worldToDeviceMatrix().multiplyPoint(WzGePoint3d(0.3, 20, 0));
    struct Row
    {
        WzGePoint3d at;
        std::size_t told;
    };
    for (const Row& r : {Row{onA, 1}, Row{between, 0}})
    {
        WzStaticRxObject<SelTellingReactor> reactor;
        const WzGsDCPoint pick[1] = {{std::int32_t(std::floor(r.at.x - 0.5)), std::int32_t(std::floor(r.at.y - 0.5))}};
        view->select(pick, 1, &reactor, 1);
        ASSERT_EQ(reactor.told.size(), r.told);
        if (r.told) { EXPECT_EQ(reactor.told[0], a.get()); }
        EXPECT_FALSE(view->flags() & kGsViewSelecting);
        EXPECT_EQ(view->vectorizerId(), 0);
        EXPECT_EQ(view->selectionSink(), nullptr);
    }
    // Without a reactor nothing is told and nothing fails; bad counts do.
    const WzGsDCPoint pick[1] = {{100, 100}};
    view->select(pick, 1, nullptr, 0);
    EXPECT_THROW(view->select(pick, -1, nullptr, 0), WzError);
    // The view still draws.
    view->screenPass();
    EXPECT_EQ(selHeights(view->primitives()), (std::vector<double>{10, 30}));
}
