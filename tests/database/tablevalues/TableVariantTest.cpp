// The override variant of the older table formats: its three kinds of its
// own, their copies, and the switch back to the runtime variant's kinds.

#include <gtest/gtest.h>

#include "database/tablevalues/WzTableVariant.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzVariant.h"
#include "support/WzTestSupport.h"

namespace table_variant_test
{
using wztest::thrownCode;

WzCmColor namedColor()
{
    WzCmColor c;
    c.setRGB(10, 20, 30);
    c.setNames(WzString(u"Sea"), WzString(u"Book"));
    return c;
}

TEST(TableVariantTest, OwnKindsHoldAndCopyTheirValues)
{
    WzTableVariant v;
    EXPECT_EQ(v.kind(), 0u);
    v.setColor(namedColor());
    EXPECT_EQ(v.kind(), 10u);
    WzTableVariant copy(v);
    EXPECT_EQ(copy.color(), namedColor());
    EXPECT_EQ(copy.color().colorName(), WzString(u"Sea"));
    // The copy owns its colour: changing the source leaves it alone.
    v.setColor(WzCmColor());
    EXPECT_EQ(copy.color().bookName(), WzString(u"Book"));
    v.setColor(v.color());  // a value set from itself survives
    EXPECT_EQ(v.color(), WzCmColor());

    WzTableFormatData data;
    data.dataType = 2;
    data.unitType = 1;
    data.format = WzString(u"%lu2%pr3");
    copy = WzTableVariant();
    copy.setFormatData(data);
    WzTableVariant assigned;
    assigned.setColor(namedColor());
    assigned = copy;
    EXPECT_EQ(assigned.kind(), 12u);
    EXPECT_EQ(assigned.formatData(), data);

    WzDbObjectId id;
    assigned.setObjectId(id);
    EXPECT_EQ(assigned.kind(), 11u);
    EXPECT_TRUE(assigned.objectId().isNull());
}

TEST(TableVariantTest, BaseKindsReplaceOwnKinds)
{
    WzVariant number;
    number.setDouble(2.5);
    WzTableVariant v;
    v.setColor(namedColor());
    v = number;
    EXPECT_EQ(v.kind(), std::uint32_t(WzVariant::kDouble));
    EXPECT_EQ(v.asDouble(), 2.5);
    EXPECT_EQ(thrownCode([&] { (void)v.color(); }), 68);

    WzTableVariant fromBase(number);
    EXPECT_EQ(fromBase.asDouble(), 2.5);

    // Through the base class, too, the held colour is released first.
    v.setColor(namedColor());
    WzVariant& base = v;
    WzVariant text;
    text.setString(WzString(u"x"));
    base = text;
    EXPECT_EQ(v.asString(), WzString(u"x"));
}

TEST(TableVariantTest, AccessorsOfAnotherKindThrow)
{
    WzTableVariant v;
    v.setBool(true);
    EXPECT_EQ(thrownCode([&] { (void)v.color(); }), 68);
    EXPECT_EQ(thrownCode([&] { (void)v.objectId(); }), 68);
    EXPECT_EQ(thrownCode([&] { (void)v.formatData(); }), 68);
    v.setFormatData(WzTableFormatData());
    EXPECT_EQ(thrownCode([&] { (void)v.asBool(); }), 68);
    EXPECT_EQ(thrownCode([&] { (void)v.color(); }), 68);
}
} // namespace table_variant_test
