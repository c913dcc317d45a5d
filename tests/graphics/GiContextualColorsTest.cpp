// Contextual colour tables: creation by name, the presets of every scheme,
// copies and the redirecting table.

#include <gtest/gtest.h>

#include "GiFixture.h"
#include "gi/WzGiContextualColors.h"
#include "gi/WzGiModule.h"
#include "gi/WzGiVariant.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "support/WzTestSupport.h"

namespace contextual_colors_test
{
using wztest::thrownCode;

// Checks colour tables made by class name: their empty state, the presets that a scheme loads,
// copying, and a second table class that passes its calls to a target. Choosing a scheme and
// loading its presets are two steps: setScheme records the number, and applyScheme then fills
// colours and switches. The tests therefore call them in that order before reading entries. The
// module is entered before each test and released after it, while the runtime underneath is
// started once for the suite by the base fixture.
class GiContextualColorsTest : public GiRuntimeTest
{
protected:
    void SetUp() override { ASSERT_NE(wzGiModuleEntry(), nullptr); }
    void TearDown() override { wzGiModuleRelease(); }
    static WzGiContextualColorsImplPtr makeTable()
    {
        const WzRxObjectPtr p = createObjectOfClass(WzString(u"WzGiContextualColorsImpl"));
        return checkedCast<WzGiContextualColorsImpl>(p.get());
    }
};

// Packs three components under the top byte 0xC2, so rgb(32, 105, 160) gives 0xC22069A0. Nothing
// is masked: a component above 255 would spill into its neighbour.
constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return 0xC2000000u | (r << 16) | (g << 8) | b;
}

// Lets the colour class encode the index itself, so the expected values follow its own packing
// instead of repeating it here.
std::uint32_t aci(std::uint16_t n)
{
    WzCmEntityColor c(0u);
    c.setColorIndex(n);
    return c.color();
}

TEST_F(GiContextualColorsTest, NewTableIsEmptyUntilASchemeIsApplied)
{
    const WzGiContextualColorsImplPtr table = makeTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->scheme(), -1);
    table->applyScheme();  // no scheme: nothing
    for (int i = 0; i < WzGiContextualColors::kColorCount; ++i) EXPECT_EQ(table->colorAt(i).color(), 0u) << i;
    for (int i = 0; i < WzGiContextualColors::kSwitchCount; ++i) EXPECT_FALSE(table->switchAt(i));
    // The presets are numbered 0 to 4, so 5 is the first number without one. Applying it throws
    // nothing and leaves the entry at zero.
    table->setScheme(5);
    table->applyScheme();
    EXPECT_EQ(table->colorAt(3).color(), 0u);
    // Valid colour indices run from 0 to 14 and switch indices from 0 to 2. Both ends are refused
    // with an error, on writing as well as reading.
    EXPECT_EQ(thrownCode([&] { table->colorAt(15); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { table->colorAt(-1); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { table->switchAt(3); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { table->setColorAt(15, WzCmEntityColor(0u)); }), eInvalidIndex);
    // The first argument is a mask: 0x6 turns on bits 0x2 and 0x4, and clearing 0x2 afterwards
    // must leave 0x4 alone.
    table->setFlags(0x6, true);
    EXPECT_TRUE(table->testFlags(0x2));
    table->setFlags(0x2, false);
    EXPECT_FALSE(table->testFlags(0x3));
    EXPECT_TRUE(table->testFlags(0x4));
}

TEST_F(GiContextualColorsTest, PresetsOfEverySchemeTable)
{
    // One row per sampled table entry, with its five colours in scheme order. Entry 3, for
    // example, is rgb(32, 105, 160) under scheme 0 and index 153 under scheme 1.
    const struct
    {
        int entry;
        std::uint32_t colors[5];
    } rows[] = {
        {0, {rgb(73, 79, 105), rgb(157, 176, 234), rgb(220, 220, 220), rgb(230, 230, 230), rgb(157, 176, 234)}},
        {2, {rgb(71, 77, 93), rgb(157, 176, 234), aci(7), aci(7), rgb(140, 140, 140)}},
        {3, {rgb(32, 105, 160), aci(153), aci(7), aci(153), aci(153)}},
        {6, {aci(153), rgb(102, 102, 153), aci(153), rgb(102, 102, 153), rgb(102, 102, 153)}},
        {9, {aci(43), aci(43), aci(43), aci(43), aci(43)}},
        {12, {rgb(32, 105, 160), rgb(51, 102, 255), rgb(51, 102, 255), rgb(51, 102, 255), rgb(51, 102, 255)}},
        {14, {aci(153), rgb(166, 202, 240), rgb(166, 202, 240), rgb(166, 202, 240), rgb(166, 202, 240)}},
    };
    const bool switch2[5] = {true, false, true, true, true};
    for (int scheme = 0; scheme < 5; ++scheme)
    {
        const WzGiContextualColorsImplPtr table = makeTable();
        // Turned on beforehand, so that reading false later proves the preset writes this switch
        // and does not merely leave a new table's default.
        table->setSwitchAt(0, true);
        table->setScheme(scheme);
        table->applyScheme();
        for (const auto& row : rows)
            EXPECT_EQ(table->colorAt(row.entry).color(), row.colors[scheme]) << "scheme " << scheme << " entry "
                                                                             << row.entry;
        EXPECT_FALSE(table->switchAt(0));
        EXPECT_FALSE(table->switchAt(1));
        EXPECT_EQ(table->switchAt(2), switch2[scheme]) << scheme;
    }
}

TEST_F(GiContextualColorsTest, CopiesAndRedirection)
{
    const WzGiContextualColorsImplPtr source = makeTable();
    source->setScheme(0);
    source->applyScheme();
    source->setFlags(1, true);
    const WzGiContextualColorsImplPtr copy = makeTable();
    copy->copyContentsFrom(source.get());
    EXPECT_EQ(copy->colorAt(3).color(), rgb(32, 105, 160));
    EXPECT_TRUE(copy->switchAt(2));
    EXPECT_EQ(copy->scheme(), -1);      // not copied
    EXPECT_FALSE(copy->testFlags(1));  // nor the flags
    const WzRxObjectPtr other = createObjectOfClass(WzString(u"WzGiVariant"));
    EXPECT_EQ(thrownCode([&] { copy->copyContentsFrom(other.get()); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { copy->copyContentsFrom(nullptr); }), eNotApplicable);
    EXPECT_EQ(copy->colorAt(3).color(), rgb(32, 105, 160));  // unchanged

    const WzRxObjectPtr p = createObjectOfClass(WzString(u"WzGiContextualColorsRedir"));
    const WzSmartPtr<WzGiContextualColorsRedir> redir = checkedCast<WzGiContextualColorsRedir>(p.get());
    ASSERT_TRUE(redir);
    // Without a target, even a valid index or a plain setter ends in the null pointer error.
    EXPECT_EQ(thrownCode([&] { redir->colorAt(0); }), eNullObjectPointer);
    EXPECT_EQ(thrownCode([&] { redir->switchAt(0); }), eNullObjectPointer);
    EXPECT_EQ(thrownCode([&] { redir->setScheme(1); }), eNullObjectPointer);
    EXPECT_EQ(thrownCode([&] { redir->applyScheme(); }), eNullObjectPointer);
    EXPECT_EQ(thrownCode([&] { redir->testFlags(1); }), eNullObjectPointer);
    redir->setTarget(copy.get());
    EXPECT_EQ(redir->target(), copy.get());
    // The scheme lands in the target: copy goes from -1 to 1, and its entry 3 changes from the
    // copied rgb(32, 105, 160) to index 153.
    redir->setScheme(1);
    redir->applyScheme();
    EXPECT_EQ(copy->scheme(), 1);
    EXPECT_EQ(redir->colorAt(3).color(), aci(153));
    EXPECT_EQ(thrownCode([&] { redir->colorAt(15); }), eInvalidIndex);
    // Passing null detaches the target, and calls fail again as they did before one was set.
    redir->setTarget(nullptr);
    EXPECT_EQ(thrownCode([&] { redir->scheme(); }), eNullObjectPointer);
}
} // namespace contextual_colors_test
