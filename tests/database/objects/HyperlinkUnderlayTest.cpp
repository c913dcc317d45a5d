/*
 * Checks parts of the hyperlink and underlay classes that need no database: the text a link
 * displays, the registration of the run-time classes, and the life of an underlay layer entry. The
 * class test registers three classes and unregisters them itself, so its calls must stay paired or
 * later tests would find leftover registrations. The entry test owns raw pointers and frees them
 * through the delete function.
 */
#include <gtest/gtest.h>

#include "database/objects/WzDbHyperlink.h"
#include "database/objects/WzDbUnderlayItem.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"

namespace hyperlink_underlay_test
{
TEST(Hyperlink, DisplayTextPrefersDescriptionThenNameWithLocation)
{
    // A description wins outright; without one, a location is joined to the name by " - ", even
    // when the name is empty.
    struct Case
    {
        const char16_t* name;
        const char16_t* description;
        const char16_t* location;
        const char16_t* shown;
    } cases[] = {
        {u"a", u"", u"b", u"a - b"},
        {u"a", u"d", u"b", u"d"},
        {u"a", u"", u"", u"a"},
        {u"", u"", u"b", u" - b"},
    };
    for (const Case& c : cases)
    {
        const WzDbHyperlink link(WzString(c.name), WzString(c.description), WzString(c.location));
        EXPECT_TRUE(link.displayText() == c.shown) << "case " << (&c - cases);
        EXPECT_EQ(link.flags(), 0);
    }
}

TEST(Hyperlink, ClassesRegisterOnce)
{
    WzDbHyperlinkCollection::rxInit();
    WzDbEntityHyperlinkPE::rxInit();
    WzDbUnderlayItem::rxInit();
    ASSERT_NE(WzDbHyperlinkCollection::desc(), nullptr);
    EXPECT_TRUE(WzDbHyperlinkCollection::desc()->className() == u"WzDbHyperlinkCollection");
    EXPECT_TRUE(WzDbEntityHyperlinkPE::desc()->className() == u"WzDbEntityHyperlinkPE");
    EXPECT_TRUE(WzDbUnderlayItem::desc()->className() == u"WzDbUnderlayItem");
    EXPECT_EQ(WzDbUnderlayItem::desc()->parentClass(), WzRxObject::desc());
    // No constructor function is registered, so the descriptor offers none to create an extension
    // with.
    EXPECT_EQ(WzDbEntityHyperlinkPE::desc()->constructorFunction(), nullptr);
    // Registering a class a second time throws.
    EXPECT_EQ(wztest::thrownCode([] { WzDbEntityHyperlinkPE::rxInit(); }), eExtendedError);
    WzDbUnderlayItem::rxUninit();
    WzDbEntityHyperlinkPE::rxUninit();
    WzDbHyperlinkCollection::rxUninit();
    EXPECT_EQ(WzDbHyperlinkCollection::desc(), nullptr);
    // The descriptor is already gone, so unregistering again throws.
    EXPECT_EQ(wztest::thrownCode([] { WzDbUnderlayItem::rxUninit(); }), eNotInitializedYet);
}

TEST(UnderlayLayerEntries, NewCloneAndDelete)
{
    UnderlayLayerEntry* pEntry = newUnderlayLayerEntry();
    EXPECT_TRUE(underlayLayerName(pEntry).isEmpty());
    EXPECT_EQ(pEntry->state, 1);
    pEntry->name = u"Walls";
    setUnderlayLayerState(pEntry, 0);
    // The clone has its own state and name: it keeps 0 and "Walls" after the source changes to 1
    // and "Doors".
    UnderlayLayerEntry* pClone = cloneUnderlayLayerEntry(pEntry);
    setUnderlayLayerState(pEntry, 1);
    pEntry->name = u"Doors";
    EXPECT_EQ(pClone->state, 0);
    EXPECT_TRUE(underlayLayerName(pClone) == u"Walls");
    deleteUnderlayLayerEntry(pEntry);
    // The delete function also clears the caller's pointer, so the repeated call below receives
    // null and does nothing.
    EXPECT_EQ(pEntry, nullptr);
    deleteUnderlayLayerEntry(pEntry);
    deleteUnderlayLayerEntry(pClone);
    EXPECT_EQ(wztest::thrownCode([] { underlayLayerName(nullptr); }), eInvalidInput);
}
} // namespace hyperlink_underlay_test
