// The array iterator: its own copy of the array, the end reached once, and
// the walk started again.

#include <gtest/gtest.h>

#include "runtime/objects/WzRxArrayIterator.h"
#include "tests/runtime/RxTestClasses.h"

namespace
{
WzRxObjectPtr aiItem()
{
    return WzRxObjectImpl<RxBase>::createObject();
}
}  // namespace

TEST(ArrayIteratorTest, EmptyArrayIsAtItsEnd)
{
    const WzRxArrayIteratorPtr it = newArrayIterator({});
    EXPECT_TRUE(it->done());
    EXPECT_FALSE(it->next());
    EXPECT_EQ(it->object(), nullptr);
    EXPECT_EQ(it->referenceCount(), 1u);
}

TEST(ArrayIteratorTest, WalksACopyAndStartsAgain)
{
    std::vector<WzRxObjectPtr> items = {aiItem(), aiItem(), aiItem()};
    const WzRxObjectPtr first = items[0];
    const WzRxArrayIteratorPtr it = newArrayIterator(items);
    // Later changes of the caller's array do not reach the iterator.
    items.clear();
    EXPECT_EQ(first->referenceCount(), 2u);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        EXPECT_FALSE(it->done());
        EXPECT_EQ(it->object(), first);
        EXPECT_TRUE(it->next());
        EXPECT_TRUE(it->next());
        EXPECT_NE(it->object(), nullptr);
        // The last step lands on the end and says so; further steps stay there.
        EXPECT_FALSE(it->next());
        EXPECT_TRUE(it->done());
        EXPECT_EQ(it->object(), nullptr);
        EXPECT_FALSE(it->next());
        it->start();
    }
}
