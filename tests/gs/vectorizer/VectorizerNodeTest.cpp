// Drawables with a graphics model go through their node: the update pass
// updates it and takes its extents, the display pass displays it; a node
// marked changed makes the view invalid until its marks are cleared.

#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "gs/vectorizer/VectorizerFixture.h"

using namespace gstest;

namespace
{
// A node that draws its drawable when displayed and knows a fixed box.
class StandInNode : public WzGsNode
{
public:
    // Both pointers are raw and own nothing, so each test keeps the model and the drawable alive
    // for as long as the node is in use.
    StandInNode(WzGsModel* pModel, GsTestDrawable* pDrawable) : m_pModel(pModel), m_pDrawable(pDrawable) {}
    WzGsModel* model() const override { return m_pModel; }
    // After this call display() still counts itself but draws nothing, because it tests the
    // pointer first.
    void drawableDestroyed() override { m_pDrawable = nullptr; }
    void update(WzGsUpdateContext& context, WzGsContainerNode*, WzSiSpatialIndex*) override
    {
        ++updates;
        updatedInView = context.view();
        // Noted during the call, since the bits are gone again after the pass. Comparing with the
        // whole mask demands both bits; a plain nonzero test would pass with either one.
        nodeDrawingDuringUpdate = (context.vectorizer().gsFlags() & 0x404) == 0x404;
    }
    void display(WzGsDisplayContext& context) override
    {
        ++displays;
        // Going back through the vectorizer runs the drawable's own draw function, which is how a
        // display of the node shows up in the drawable's draws and in the view's primitives.
        if (m_pDrawable) context.vectorizer().giVectorizer().draw(m_pDrawable);
    }
    bool extentsInView(const WzGsViewImpl*, WzGeExtents3d& extents) const override
    {
        // The answer ignores both the view and the drawable's geometry, so a test can tell the
        // node's box from a measured one.
        extents = box;
        return true;
    }
    std::uint32_t maxLineweight() const override { return 53; }

    int updates = 0;
    int displays = 0;
    const WzGsViewImpl* updatedInView = nullptr;
    bool nodeDrawingDuringUpdate = false;
    WzGeExtents3d box{WzGePoint3d(-7, -3, 0), WzGePoint3d(9, 11, 2)};

private:
    WzGsModel* m_pModel;
    GsTestDrawable* m_pDrawable;
};
}  // namespace

class VectorizerNodeTest : public VectorizerTest
{
};

TEST_F(VectorizerNodeTest, NodesUpdateInTheGeometryPassAndDisplayInTheScreenPass)
{
    const WzSmartPtr<WzGsModel> pModel = device->createModel();
    const GsTestDrawablePtr d = makeTestDrawable([](WzGiWorldDraw* pWd) {
        // The line spans x -4 to 6 and y 1 to 2, well inside the node's box, so a limit of -7 or
        // 11 can come only from the node.
        const WzGePoint3d p[2] = {{-4, 1, 0}, {6, 2, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
    });
    StandInNode node(pModel.get(), d.get());
    // The node lives on the stack and is destroyed before the drawable, so the link has to be set
    // back to null at the end of the test.
    d->setGsNode(&node);
    // The model passed here must be the one the node reports; with a different model the node
    // would not count as the drawable's root node.
    view->addDrawable(d.get(), pModel.get());
    device->update();
    EXPECT_EQ(node.updates, 1);
    EXPECT_EQ(node.displays, 1);
    EXPECT_EQ(node.updatedInView, view.get());
    EXPECT_TRUE(node.nodeDrawingDuringUpdate);
    // Drawn once, by the node's display.
    EXPECT_EQ(d->draws, 1);
    ASSERT_EQ(ofKind("polyline").size(), 1u);
    // The node's extents are the entry's and the overlay's.
    const DrawableHolder& h = view->drawables()[0];
    EXPECT_EQ(h.lineweight, 53);
    EXPECT_DOUBLE_EQ(h.extents.maxPoint().y, 11);
    const WzGeExtents3d overlay = view->overlayExtents(0);
    ASSERT_TRUE(overlay.isValidExtents());
    EXPECT_DOUBLE_EQ(overlay.minPoint().x, -7);
    EXPECT_DOUBLE_EQ(overlay.maxPoint().z, 2);
    // Bits 4 and 0x400 are back to what they were.
    EXPECT_EQ(view->gsFlags() & 0x404u, 0u);
    EXPECT_EQ(view->currentModel(), nullptr);
    d->setGsNode(nullptr);
}

TEST_F(VectorizerNodeTest, AChangedRootNodeInvalidatesTheViewUntilItsMarksAreCleared)
{
    const WzSmartPtr<WzGsModel> pModel = device->createModel();
    const GsTestDrawablePtr d = makeTestDrawable(nullptr);
    StandInNode node(pModel.get(), d.get());
    d->setGsNode(&node);
    view->addDrawable(d.get(), pModel.get());
    device->update();
    EXPECT_TRUE(view->isValid());
    // The mark is set on the node alone; the view learns of it when it is asked whether it is
    // valid.
    node.setFlagBits(WzGsNode::kChanged, true);
    EXPECT_FALSE(view->isValid());
    EXPECT_TRUE(view->flags() & kGsViewRegenNeeded);
    view->clearInvalidMarks();
    EXPECT_FALSE(node.flags() & WzGsNode::kChanged);
    // The view's own bit is taken off by hand: the view counts as valid again once both this bit
    // and the node's mark are gone.
    view->setFlags(view->flags() & ~kGsViewRegenNeeded);
    EXPECT_TRUE(view->isValid());
    // A node of another model is not the drawable's root node.
    const WzSmartPtr<WzGsModel> pOther = device->createModel();
    // Emptying the list makes the entry added below number 0, the one rootNodeOf is asked about.
    view->eraseAllDrawables();
    // The node reports pOther while the drawable is added with pModel, and this mismatch is what
    // makes rootNodeOf answer null.
    StandInNode stranger(pOther.get(), d.get());
    d->setGsNode(&stranger);
    view->addDrawable(d.get(), pModel.get());
    EXPECT_EQ(view->rootNodeOf(view->drawablesForPass()[0]), nullptr);
    d->setGsNode(nullptr);
}

TEST_F(VectorizerNodeTest, EnteringAnUpdateStateTakesItsSavedTraits)
{
    WzGsBaseVectorizer& v = *view;
    // States are entered within a pass, so this call is paired with endViewPass at the end of the
    // test.
    v.beginViewPass();
    WzGsUpdateRoot root(view.get(), nullptr);
    WzGsUpdateContext context(v, root);
    WzGsUpdateStatePtr child = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context));
    WzGiSubEntityTraitsData saved;
    // The colour is compared as a whole 32-bit value below, so its top byte has to survive the
    // trip through the state as well.
    saved.m_color = WzCmEntityColor(0xC2123456u);
    saved.m_lineWeight = 70;
    child->setTraits(&saved, nullptr, false, nullptr);
    child->setFlags(WzGsUpdateState::kVectorizerFlag80, true);
    // The traits changed since the last save: the saved ones are taken.
    v.setTraitsChanged(kWzGiColorChanged, true);
    ASSERT_TRUE(v.traitsChangedFlag());
    // The second argument is the root's state, different from the one entered. The call copies
    // colour and lineweight into the vectorizer, clears the changed mark and makes child the
    // current state.
    v.enterState(*child, &root.rootState());
    EXPECT_EQ(v.trueColor().color(), 0xC2123456u);
    EXPECT_EQ(v.lineWeight(), 70);
    EXPECT_FALSE(v.traitsChangedFlag());
    EXPECT_EQ(v.currentUpdateState(), child.get());
    EXPECT_TRUE(v.gsFlags() & WzGsCacheVectorizer::kStateFlag40);
    // Unchanged traits and unrelated states: nothing is taken again.
    v.setColor(3);
    WzGsUpdateStatePtr other = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context));
    other->setTraits(&saved, nullptr, false, nullptr);
    v.setTraitsChanged(0, true);
    // The state passed along may be null, as here, or the entered state itself, as in the next
    // call; both have to be accepted.
    v.enterState(*other, nullptr);
    v.enterState(*other, other.get());
    // The current state is dropped before the pass ends, so the vectorizer does not go on naming a
    // state that belongs to this test.
    v.setCurrentUpdateState(nullptr);
    v.endViewPass();
}

TEST_F(VectorizerNodeTest, PlayModeHoldsOnlyWhileAListPlays)
{
    WzGsBaseVectorizer& v = *view;
    view->displayLists = true;
    const WzRxObjectPtr pList = v.metafileCreate();
    ASSERT_TRUE(pList);
    EXPECT_EQ(v.playMode(), 0);
    v.playWithMode(pList.get(), 3);
    // One entry means the list was played once, with mode 3 in force at that moment; the mode
    // reads 0 both before and after.
    EXPECT_EQ(view->playModes, std::vector<std::int32_t>{3});
    EXPECT_EQ(v.playMode(), 0);
    EXPECT_EQ(v.layerSplitMode(), -1);
}

TEST_F(VectorizerNodeTest, RecordingLogsTransformsAndClipsAndAPushAndItsPopCancel)
{
    WzGsBaseVectorizer& v = *view;
    v.beginViewPass();
    WzGeMatrix3d a, b;
    // The two translations differ, so the one matrix left in the log shows which push survived.
    a.setToTranslation(WzGeVector3d(3, -2, 1));
    b.setToTranslation(WzGeVector3d(-7, 5, 0));
    // Not recording: nothing is logged.
    v.pushModelTransform(a);
    v.popModelTransform();
    EXPECT_FALSE(v.transformClipLog());
    v.setRecording(true);
    v.pushModelTransform(a);
    v.pushModelTransform(b);
    // The pop takes b's push out of the log instead of adding a code of its own: the log holds one
    // push, not push, push, pop.
    v.popModelTransform();
    ASSERT_TRUE(v.transformClipLog());
    EXPECT_EQ(v.transformClipLog()->codes(), std::vector<std::uint32_t>{WzGsTransformClipLog::kPushTransform});
    ASSERT_EQ(v.transformClipLog()->matrices().size(), 1u);
    EXPECT_TRUE(v.transformClipLog()->matrices()[0].isEqualTo(a));
    // The geometry still saw both pushes: the modelling matrix is a alone.
    EXPECT_TRUE(v.currentModelToWorld().isEqualTo(a));
    WzGiClipBoundary boundary;
    boundary.m_Points.append(WzGePoint2d(-10, -10));
    boundary.m_Points.append(WzGePoint2d(10, 10));
    v.pushClipBoundary(&boundary);
    EXPECT_EQ(v.transformClipLog()->clipCount(), 1u);
    // Pops come in the reverse order of the pushes, clip first and then transform, so each one
    // meets its own push as the last entry and removes it.
    v.popClipBoundary();
    v.popModelTransform();
    // While recording is on an emptied log still exists; turning recording off is what makes it
    // null.
    EXPECT_TRUE(v.transformClipLog()->isEmpty());
    v.setRecording(false);
    EXPECT_FALSE(v.transformClipLog());
    v.endViewPass();
}

TEST_F(VectorizerNodeTest, AModelsTransformMovesItsDrawables)
{
    const WzSmartPtr<WzGsModel> pModel = makeShiftedModel(WzGeVector3d(-11, 7.5, 0));
    ASSERT_TRUE(pModel);
    const GsTestDrawablePtr d = makeTestDrawable([](WzGiWorldDraw* pWd) {
        const WzGePoint3d p[2] = {{2, -3, 0}, {9, 4, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
    });
    // A stand-in node displays the drawable within the model's scope.
    StandInNode node(pModel.get(), d.get());
    d->setGsNode(&node);
    view->addDrawable(d.get(), pModel.get());
    device->update();
    const std::vector<GsPrimitive> lines = ofKind("polyline");
    ASSERT_EQ(lines.size(), 1u);
    // The model's shift is applied before the view's mapping: x 2 becomes -9 and then 82 on the
    // device, and y -3 becomes 4.5 and then 91, since device y runs downwards.
    EXPECT_NEAR(lines[0].points[0].x, 2 * (2 - 11) + 100, 1e-9);
    EXPECT_NEAR(lines[0].points[0].y, 100 - 2 * (-3 + 7.5), 1e-9);
    EXPECT_NEAR(lines[0].points[1].x, 2 * (9 - 11) + 100, 1e-9);
    // The transform is gone after the pass.
    EXPECT_TRUE(view->currentModelToWorld().isEqualTo(WzGeMatrix3d()));
    d->setGsNode(nullptr);
}

TEST_F(VectorizerNodeTest, AModelsRenderModeHoldsWhileItsDrawablesDraw)
{
    const WzSmartPtr<WzGsModel> pModel = device->createModel();
    auto* pBase = dynamic_cast<WzGsBaseModel*>(pModel.get());
    ASSERT_NE(pBase, nullptr);
    // The override counts in render modes while regenType reports drawing codes, so 2 set here is
    // seen as 3 by the drawable.
    pBase->setRenderModeOverride(2);
    std::vector<std::int32_t> seen;
    // Each call notes the mode in force at that moment, so the vector also gives the order in
    // which the drawables were drawn.
    const GsTestDrawablePtr d = makeTestDrawable([&seen](WzGiWorldDraw* pWd) { seen.push_back(pWd->regenType()); });
    const GsTestDrawablePtr plain = makeTestDrawable([&seen](WzGiWorldDraw* pWd) { seen.push_back(pWd->regenType()); });
    StandInNode node(pModel.get(), d.get());
    d->setGsNode(&node);
    view->addDrawable(d.get(), pModel.get());
    view->addDrawable(plain.get(), nullptr);
    device->update();
    // Taken before the extra screen pass, so the comparison below shows whether switching the mode
    // for one drawable has marked the view invalid.
    const std::uint32_t flagsBefore = view->flags() & kGsViewInvalid;
    view->screenPass();
    // Hidden line (drawing code 3) for the model's drawable, the view's own
    // 2D mode (2) for the other; the view keeps its mode and stays valid.
    ASSERT_GE(seen.size(), 2u);
    // The update has already added entries, so the last two are read: the model's drawable was
    // added first and comes before the plain one.
    EXPECT_EQ(seen[seen.size() - 2], 3);
    EXPECT_EQ(seen.back(), 2);
    EXPECT_EQ(view->mode(), 0);
    EXPECT_EQ(view->drawingMode(), 2);
    EXPECT_EQ(view->flags() & kGsViewInvalid, flagsBefore);
    // No override: the view's mode.
    pBase->setRenderModeOverride(WzGsBaseModel::kNoRenderModeOverride);
    // From an empty vector one screen pass gives exactly one entry for each drawable, and the
    // model's comes first.
    seen.clear();
    view->screenPass();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], 2);
    d->setGsNode(nullptr);
}
