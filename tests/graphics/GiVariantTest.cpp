// The graphics variant: typed access, tables, deep copy and comparison.

#include <gtest/gtest.h>

#include <cmath>

#include "GiFixture.h"
#include "gi/WzGiVariant.h"
#include "support/WzTestSupport.h"

namespace gi_variant_test
{
using wztest::thrownCode;

WzGiVariantPtr fresh()
{
    return WzRxObjectImpl<WzGiVariant>::createObject();
}

WzString s(const char16_t* text)
{
    return WzString(text);
}

TEST(GiVariant, TypedAccessThrowsForAnotherType)
{
    WzGiVariantPtr v = fresh();
    const auto all = [&] {
        return std::vector<WzResult>{thrownCode([&] { v->asBool(); }), thrownCode([&] { v->asInt(); }),
                                     thrownCode([&] { v->asDouble(); }), thrownCode([&] { v->asColor(); }),
                                     thrownCode([&] { v->asString(); }), thrownCode([&] { v->tableSize(); })};
    };
    const WzResult bad = eInvalidResBuf;
    EXPECT_EQ(all(), (std::vector<WzResult>{bad, bad, bad, bad, bad, bad}));
    v->setBool(true);
    EXPECT_EQ(all(), (std::vector<WzResult>{0, bad, bad, bad, bad, bad}));
    v->setInt(-7);
    EXPECT_EQ(v->asInt(), -7);
    EXPECT_EQ(all(), (std::vector<WzResult>{bad, 0, bad, bad, bad, bad}));
    v->setDouble(0.25);
    EXPECT_EQ(all(), (std::vector<WzResult>{bad, bad, 0, bad, bad, bad}));
    v->setColor(WzCmEntityColor(0xC2102030u));
    EXPECT_EQ(v->asColor().color(), 0xC2102030u);
    EXPECT_EQ(all(), (std::vector<WzResult>{bad, bad, bad, 0, bad, bad}));
    v->setString(s(u"abc"));
    EXPECT_EQ(all(), (std::vector<WzResult>{bad, bad, bad, bad, 0, bad}));
    // setElement turns any variant into a table.
    v->setElement(s(u"k"), *WzGiVariantPtr(fresh()));
    EXPECT_EQ(v->type(), WzGiVariant::kTable);
    EXPECT_EQ(all(), (std::vector<WzResult>{bad, bad, bad, bad, bad, 0}));
}

TEST(GiVariant, TableElementsByNameAndIndex)
{
    WzGiVariantPtr t = fresh();
    t->setInt(3);
    WzGiVariantPtr one = fresh();
    one->setInt(1);
    t->setElement(s(u"a"), *one);
    EXPECT_EQ(t->type(), WzGiVariant::kTable);
    EXPECT_EQ(thrownCode([&] { t->asInt(); }), eInvalidResBuf);
    one->setInt(2);
    t->setElement(s(u"b"), *one);
    one->setInt(9);
    t->setElement(s(u"a"), *one);  // replaces, keeps the size and the value object
    EXPECT_EQ(t->tableSize(), 2);
    EXPECT_EQ(t->findElement(s(u"a"))->asInt(), 9);
    EXPECT_EQ(t->findElement(s(u"A")), nullptr);  // case-sensitive
    // The element holds a copy, not the given object.
    EXPECT_NE(t->findElement(s(u"a")), one.get());
    WzString name(u"unchanged");
    EXPECT_EQ(t->elementAt(1, name)->asInt(), 2);
    EXPECT_EQ(wztest::narrow(name), "b");
    name = s(u"unchanged");
    EXPECT_EQ(t->elementAt(2, name), nullptr);
    EXPECT_EQ(wztest::narrow(name), "unchanged");
    EXPECT_EQ(thrownCode([&] { t->elementAt(-1, name); }), eInvalidIndex);
}

TEST(GiVariant, DeepCopyAndComparison)
{
    WzGiVariantPtr a = fresh(), b = fresh(), x = fresh();
    EXPECT_TRUE(a->isEqualTo(b.get()));  // two undefined variants
    EXPECT_FALSE(a->isEqualTo(nullptr));
    x->setDouble(1.5);
    a->setElement(s(u"p"), *x);
    x->setString(s(u"q"));
    a->setElement(s(u"q"), *x);
    // The same names and values in another order are equal.
    b->setElement(s(u"q"), *x);
    x->setDouble(1.5);
    b->setElement(s(u"p"), *x);
    EXPECT_TRUE(a->isEqualTo(b.get()));
    x->setDouble(1.25);
    b->setElement(s(u"p"), *x);
    EXPECT_FALSE(a->isEqualTo(b.get()));
    // Same names, different sizes.
    b->assign(*a);
    x->setInt(0);
    b->setElement(s(u"r"), *x);
    EXPECT_FALSE(a->isEqualTo(b.get()));
    EXPECT_FALSE(b->isEqualTo(a.get()));

    // A copy owns distinct values; changing it leaves the source alone.
    WzGiVariantPtr c = fresh();
    c->assign(*a);
    EXPECT_TRUE(c->isEqualTo(a.get()));
    EXPECT_NE(c->findElement(s(u"p")), a->findElement(s(u"p")));
    x->setDouble(99.0);
    c->setElement(s(u"p"), *x);
    EXPECT_EQ(a->findElement(s(u"p"))->asDouble(), 1.5);

    // A copied colour gets its own container: equal values, one per variant.
    x->setColor(WzCmEntityColor(0xC3000005u));
    WzGiVariantPtr y = fresh();
    y->assign(*x);
    EXPECT_TRUE(y->isEqualTo(x.get()));
    EXPECT_NE(&y->asColor(), &x->asColor());

    // NaN equals nothing, not even itself.
    x->setDouble(NAN);
    EXPECT_FALSE(x->isEqualTo(x.get()));
}

TEST(GiVariant, SelfAndAliasedCopiesAreSafe)
{
    WzGiVariantPtr t = fresh(), x = fresh();
    x->setInt(4);
    t->setElement(s(u"a"), *x);
    WzGiVariantPtr before = fresh();
    before->assign(*t);
    // Assigning a variant to itself changes nothing.
    t->assign(*t);
    EXPECT_TRUE(t->isEqualTo(before.get()));
    // A table copied from one of its own elements: the element may be freed
    // by the copy; the value must survive as it was.
    t->assign(*t->findElement(s(u"a")));
    EXPECT_EQ(t->asInt(), 4);
    // A table put into itself holds a snapshot, not a loop.
    t->setElement(s(u"a"), *x);
    t->setElement(s(u"self"), *t);
    EXPECT_EQ(t->tableSize(), 2);
    const WzGiVariant* inner = t->findElement(s(u"self"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->tableSize(), 1);
    EXPECT_EQ(inner->findElement(s(u"a"))->asInt(), 4);
    // Replacing an element by the table that holds it.
    t->setElement(s(u"a"), *t);
    EXPECT_EQ(t->findElement(s(u"a"))->type(), WzGiVariant::kTable);
    EXPECT_EQ(t->findElement(s(u"a"))->tableSize(), 2);
}

TEST(GiVariant, DeepNestingIsCappedNotRecursedWithoutEnd)
{
    // Nest far past the cap: every copy stops at the cap, so the depth stays
    // bounded and comparing walks a bounded tree.
    WzGiVariantPtr v = fresh(), leaf = fresh();
    leaf->setInt(1);
    v->assign(*leaf);
    for (int i = 0; i < WzGiVariant::kMaxNesting + 10; ++i)
    {
        WzGiVariantPtr outer = fresh();
        outer->setElement(s(u"n"), *v);
        v = outer;
    }
    int depth = 0;
    for (const WzGiVariant* p = v.get(); p && p->type() == WzGiVariant::kTable; p = p->findElement(s(u"n"))) ++depth;
    EXPECT_LE(depth, WzGiVariant::kMaxNesting + 1);
    EXPECT_GE(depth, WzGiVariant::kMaxNesting - 1);
    WzGiVariantPtr copy = fresh();
    copy->assign(*v);
    EXPECT_TRUE(copy->isEqualTo(v.get()));
}

TEST(GiVariant, CopyContentsFromChecksItsArgument)
{
    WzGiVariantPtr v = fresh();
    EXPECT_EQ(thrownCode([&] { v->copyContentsFrom(nullptr); }), eNullObjectPointer);
    WzGiVariantColorContainer* pBox = new WzRxObjectImpl<WzGiVariantColorContainer>();
    EXPECT_EQ(thrownCode([&] { v->copyContentsFrom(pBox); }), eWrongObjectType);
    pBox->releaseReference();
    WzGiVariantPtr w = fresh();
    w->setString(s(u"z"));
    v->copyContentsFrom(w.get());
    EXPECT_EQ(wztest::narrow(v->asString()), "z");
}

using GiVariantCreationTest = GiRuntimeTest;

TEST_F(GiVariantCreationTest, CreationHelpersGoThroughTheClass)
{
    EXPECT_EQ(WzGiVariant::createBool(true)->asBool(), true);
    EXPECT_EQ(WzGiVariant::createInt(-3)->asInt(), -3);
    EXPECT_EQ(WzGiVariant::createDouble(2.5)->asDouble(), 2.5);
    EXPECT_EQ(WzGiVariant::createColor(WzCmEntityColor(0xC1000000u))->asColor().color(), 0xC1000000u);
    EXPECT_EQ(wztest::narrow(WzGiVariant::createString(s(u"w"))->asString()), "w");
    WzGiVariantPtr src = WzGiVariant::createInt(5);
    WzGiVariantPtr copy = WzGiVariant::createCopy(*src);
    EXPECT_TRUE(copy->isEqualTo(src.get()));
    EXPECT_EQ(copy->referenceCount(), 1u);
}
}  // namespace gi_variant_test
