// Small helpers of the database: sets of strings shared by several holders,
// and the casts with class test to text and to per-scale text data.

#include "fileio/DwgLoadFixture.h"

#include "database/annotation/WzDbTextObjectContextData.h"
#include "database/curves/WzDbLine.h"
#include "database/registry/WzSharedStringSet.h"
#include "database/text/WzDbText.h"

namespace auxiliary_helpers_test
{
using wztest::thrownCode;

TEST(SharedStringSet, TheLastHolderFreesTheSet)
{
    WzSharedStringSet first = newSharedStringSet();
    ASSERT_TRUE(first.pSet && first.pCount);
    EXPECT_EQ(*first.pCount, 1u);
    first.pSet->insert(u"Beta");
    first.pSet->insert(u"Alpha");
    WzSharedStringSet second = shareSharedStringSet(first);
    EXPECT_EQ(second.pSet, first.pSet);
    EXPECT_EQ(*first.pCount, 2u);

    releaseSharedStringSet(first);
    EXPECT_EQ(first.pSet, nullptr);
    EXPECT_EQ(first.pCount, nullptr);
    // The other holder still reads the whole set, sorted by content.
    ASSERT_EQ(*second.pCount, 1u);
    EXPECT_EQ(*second.pSet->begin(), u"Alpha");
    EXPECT_EQ(second.pSet->size(), 2u);
    releaseSharedStringSet(second);
    EXPECT_EQ(second.pSet, nullptr);

    // Empty holders change nothing, released or shared.
    WzSharedStringSet empty;
    releaseSharedStringSet(empty);
    EXPECT_EQ(shareSharedStringSet(empty).pCount, nullptr);
}

class TextCastsTest : public DwgLoadFixture
{
};

TEST_F(TextCastsTest, CastsWithClassTestKeepNullAndRefuseOtherClasses)
{
    const WzDbTextPtr pText = WzDbText::createObject();
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    const WzSmartPtr<WzDbTextObjectContextData> pData = WzDbTextObjectContextData::createObject();

    EXPECT_FALSE(checkedCast<WzDbText>(nullptr));
    EXPECT_FALSE(checkedCast<WzDbTextObjectContextData>(nullptr));
    EXPECT_EQ(checkedCast<WzDbText>(pText.get()).get(), pText.get());
    EXPECT_EQ(checkedCast<WzDbTextObjectContextData>(pData.get()).get(), pData.get());
    EXPECT_EQ(thrownCode([&] { checkedCast<WzDbText>(pLine.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { checkedCast<WzDbTextObjectContextData>(pText.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { checkedCast<WzDbText>(pData.get()); }), eNotThatKindOfClass);
}
} // namespace auxiliary_helpers_test
