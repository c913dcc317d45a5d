// The display context's device flags, the display of one child with the
// temporary highlight of a wholly highlighted container, and the nested
// metafile marker class.

#include <gtest/gtest.h>

#include <stdexcept>

#include "gi/conveyor/WzGiCreateByClass.h"
#include "graphics/gs/WzGsFlags.h"
#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"
#include "gs/support/GsCacheVectorizer.h"
#include "gs/support/GsFixture.h"

namespace gstest
{
// Checks the display context and displayChild against a test vectorizer, using a node whose
// display() notes whether it was highlighted and which display state was set at that moment. The
// tests compare what the node saw during the call with what is left after it, because both the
// highlight and the state change last only for one child's display. The fixture gives the
// container and the child the same model and points the vectorizer at a view, through which the
// context finds the device's flags.
class DisplayTestNode : public WzGsNode
{
public:
    void drawableDestroyed() override {}
    WzGsModel* model() const override { return pModel; }
    void display(WzGsDisplayContext& context) override
    {
        // Both values are noted before the throw below, so a display that fails has still recorded
        // what it saw.
        highlightedDuringDisplay = isHighlighted();
        stateDuringDisplay = context.vectorizer().displayState();
        if (throwInDisplay) throw std::runtime_error("display");
    }
    WzGsModel* pModel = nullptr;
    bool throwInDisplay = false;
    bool highlightedDuringDisplay = false;
    std::uint32_t stateDuringDisplay = 0;
};

class DisplayContextTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        const WzSmartPtr<WzGsModel> m = device->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        view = addView("v");
        vect.pView = view.get();
        container.pModel = model.get();
        container.setFlags(WzGsNode::kContainer);
        child.pModel = model.get();
    }
    void TearDown() override
    {
        view = nullptr;
        model = nullptr;
        GsTest::TearDown();
    }
    WzGsBaseModelPtr model;
    WzSmartPtr<GsRecordingView> view;
    GsCacheTestVectorizer vect;
    DisplayTestNode container;
    DisplayTestNode child;
};

TEST_F(DisplayContextTest, FlagsComeFromTheDevice)
{
    struct Row
    {
        std::uint32_t device;
        std::uint32_t context;
    };
    // Device bits 0x8 and 0x10 give context bit 1 only when both are set, while 0x4000 alone gives
    // 2 and 0x4 alone gives 4. The last row combines them: 1 + 2 + 4 = 7.
    const Row rows[] = {
        {0x8, 0},
        {0x10, 0},
        {0x8 | 0x10, 1},
        {0x4000, 2},
        {0x4, 4},
        {0x8 | 0x10 | 0x4000 | 0x4, 7},
    };
    for (const Row& r : rows)
    {
        device->setFlags(r.device);
        WzGsDisplayContext context(vect);
        EXPECT_EQ(context.flags(), r.context) << r.device;
        EXPECT_EQ(context.hasFlag2(), (r.context & 2) != 0);
    }
    // These two bits would give 4 + 2 = 6 with a view, so the 0 expected below can only come from
    // the vectorizer having none.
    device->setFlags(0x4 | 0x4000);
    vect.pView = nullptr;
    WzGsDisplayContext noDevice(vect);
    EXPECT_EQ(noDevice.flags(), 0u);
}

TEST_F(DisplayContextTest, AWhollyHighlightedContainerHighlightsEachChildForItsDisplay)
{
    WzGsDisplayContext context(vect);
    container.highlight(true, true);
    vect.setHighlighted(true);
    displayChild(context, container, child);
    EXPECT_TRUE(child.highlightedDuringDisplay);
    EXPECT_FALSE(child.isHighlighted());

    // A failing display leaves the node unhighlighted and goes no further.
    child.throwInDisplay = true;
    // With the highlight on, the exception ends inside displayChild. Without it the exception
    // reaches the caller, as the next test expects.
    EXPECT_NO_THROW(displayChild(context, container, child));
    EXPECT_FALSE(child.isHighlighted());
    EXPECT_EQ(child.flags() & WzGsNode::kHighlightedAll, 0u);

    // Without the vectorizer's highlight-all the child shows as it is.
    child.throwInDisplay = false;
    vect.setHighlighted(false);
    displayChild(context, container, child);
    EXPECT_FALSE(child.highlightedDuringDisplay);
}

TEST_F(DisplayContextTest, LongTransactionModelsSetTheDisplayStateForTheChild)
{
    WzGsDisplayContext context(vect);
    // The state starts at 0x1 so that adding 0x4 to it can be told from replacing it: the child
    // must see 0x5, and 0x1 must be back afterwards.
    vect.setDisplayState(0x1);
    model->setModelFlags(0x1, true);
    displayChild(context, container, child);
    EXPECT_EQ(child.stateDuringDisplay, 0x1u | 0x4u);
    EXPECT_EQ(vect.displayState(), 0x1u);

    // A node of the transaction's work set shows without it.
    child.setFlags(0x200);
    displayChild(context, container, child);
    EXPECT_EQ(child.stateDuringDisplay, 0x1u);

    // Without highlighting a failing display still restores the state and
    // reaches the caller.
    child.setFlags(0);
    child.throwInDisplay = true;
    EXPECT_THROW(displayChild(context, container, child), std::runtime_error);
    EXPECT_EQ(vect.displayState(), 0x1u);
}

TEST_F(DisplayContextTest, NestedMetafilesAreMadeByTheirClass)
{
    const WzSmartPtr<WzGsNestedMetafile> a = wzGiCreateByClass<WzGsNestedMetafile>();
    const WzSmartPtr<WzGsNestedMetafile> b = wzGiCreateByClass<WzGsNestedMetafile>();
    ASSERT_TRUE(a);
    EXPECT_NE(a.get(), b.get());
    // A count of one means that the smart pointer is the sole owner, so creation left no extra
    // reference behind.
    EXPECT_EQ(a->referenceCount(), 1u);
    EXPECT_EQ(a->dynamicClass(), WzGsNestedMetafile::desc());
    EXPECT_TRUE(a->dynamicClass()->className() == WzString(u"WzGsNestedMetafile"));
}
}  // namespace gstest
