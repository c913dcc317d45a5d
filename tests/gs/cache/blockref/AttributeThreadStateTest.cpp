// The update state of a reference's attribute section in a multithreaded
// regeneration: a child of the level the reference records under, current
// for the section with the vectorizer's transform log and its logging off,
// and given up on every way out with the level, the log and the logging as
// they were and what the attributes gathered kept. Without a run nothing
// changes.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "geometry/base/WzGeMatrix3d.h"
#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/cache/blockref/WzGsAttributeThreadState.h"
#include "graphics/gs/mt/WzGsMtContext.h"
#include "gs/support/GsCacheVectorizer.h"
#include "gs/support/GsFixture.h"
#include "gs/support/GsPassContainer.h"

namespace gstest
{
// A run's thread map and nothing else: the section asks only whether a run
// is registered.
class AtsRun : public WzGsMtContext
{
};

class AttributeThreadStateTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        const WzSmartPtr<WzGsModel> m = device->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        view = addView("v");
        container.setFlags(WzGsNode::kContainer);
        container.pModel = model.get();
        vect.pView = view.get();
    }
    void TearDown() override
    {
        view = nullptr;
        model = nullptr;
        GsTest::TearDown();
    }
    // The level the reference records under, with one transform logged.
    void logOneTransform()
    {
        vect.setRecording(true);
        vect.logPushTransform(WzGeMatrix3d::translation(WzGeVector3d(1, 2, 3)));
    }
    bool logging() const { return (vect.flagsWord & WzGsCacheVectorizer::kRecordTransformClip) != 0; }

    WzSmartPtr<GsRecordingView> view;
    WzGsBaseModelPtr model;
    GsPassContainer container;
    GsCacheTestVectorizer vect;
    AtsRun run;
};

// With a run: the section's state is a child of the level, current, holding
// the level's log, with logging off; a second section start replaces it (no
// deeper nesting); at the end the level is current again with its log, logs
// again and holds what the section gathered, its not-shareable verdict too.
TEST_F(AttributeThreadStateTest, WithARunTheSectionHasAChildStateGivenUpAtTheEnd)
{
    WzGsUpdateRoot root(view.get(), &container);
    root.setMtContext(&run);
    WzGsUpdateContext context(vect, root);
    logOneTransform();
    WzGsUpdateState* pLevel = context.currentState();
    ASSERT_NE(pLevel, nullptr);
    WzGsAttributeThreadState section(context);

    section.begin();
    WzGsUpdateState* pFirst = section.state();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(context.currentState(), pFirst);
    EXPECT_EQ(vect.currentUpdateState(), pFirst);
    EXPECT_EQ(pFirst->parent(), pLevel);
    EXPECT_FALSE(logging());
    EXPECT_EQ(vect.transformClipLog(), nullptr);
    ASSERT_NE(pFirst->log(), nullptr);
    EXPECT_EQ(pFirst->log()->matrices().size(), 1u);

    section.begin();
    ASSERT_NE(section.state(), nullptr);
    EXPECT_EQ(section.state()->parent(), pLevel);
    EXPECT_EQ(context.currentState(), section.state());
    EXPECT_FALSE(logging());

    context.addResults(WzGeExtents3d(WzGePoint3d(0, 0, 0), WzGePoint3d(4, 5, 6)), 7);
    context.addAwareFlags(0x40);
    section.state()->setShareable(false);
    section.drop();
    EXPECT_EQ(section.state(), nullptr);
    EXPECT_EQ(context.currentState(), pLevel);
    EXPECT_EQ(vect.currentUpdateState(), pLevel);
    EXPECT_TRUE(logging());
    ASSERT_NE(vect.transformClipLog(), nullptr);
    EXPECT_EQ(vect.transformClipLog()->matrices().size(), 1u);
    context.flushInto(*pLevel);
    EXPECT_TRUE(pLevel->extents().isValidExtents());
    EXPECT_DOUBLE_EQ(pLevel->extents().maxPoint().y, 5.0);
    EXPECT_EQ(pLevel->maxLineweightIndex(), 7u);
    EXPECT_EQ(pLevel->awareFlags() & 0x40u, 0x40u);
    EXPECT_FALSE(pLevel->isShareable());
    section.drop();  // nothing left to give up
    EXPECT_EQ(context.currentState(), pLevel);
}

// A recording that fails inside the section leaves the level current and
// logging again.
TEST_F(AttributeThreadStateTest, AFailingRecordingGivesTheSectionUp)
{
    WzGsUpdateRoot root(view.get(), &container);
    root.setMtContext(&run);
    WzGsUpdateContext context(vect, root);
    logOneTransform();
    WzGsUpdateState* pLevel = context.currentState();
    EXPECT_THROW(
        {
            WzGsAttributeThreadState section(context);
            section.begin();
            ASSERT_NE(context.currentState(), pLevel);
            throw std::runtime_error("attribute failed");
        },
        std::runtime_error);
    EXPECT_EQ(context.currentState(), pLevel);
    EXPECT_TRUE(logging());
    ASSERT_NE(vect.transformClipLog(), nullptr);
    EXPECT_EQ(vect.transformClipLog()->matrices().size(), 1u);
}

// Without a run (a conversion) the section makes no state: the level, the
// log and the logging stay as they are.
TEST_F(AttributeThreadStateTest, WithoutARunNothingChanges)
{
    WzGsUpdateRoot root(view.get(), &container);
    WzGsUpdateContext context(vect, root);
    logOneTransform();
    WzGsUpdateState* pLevel = context.currentState();
    {
        WzGsAttributeThreadState section(context);
        section.begin();
        EXPECT_EQ(section.state(), nullptr);
        EXPECT_EQ(context.currentState(), pLevel);
        EXPECT_TRUE(logging());
        section.drop();
    }
    EXPECT_EQ(context.currentState(), pLevel);
    EXPECT_TRUE(logging());
    ASSERT_NE(vect.transformClipLog(), nullptr);
    EXPECT_EQ(vect.transformClipLog()->matrices().size(), 1u);
}
}  // namespace gstest
