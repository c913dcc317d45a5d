// The operations of the DWG filer and of the abstract view protocols keep
// their places in the interfaces: object code relies on these positions, so
// the lists the declarations are expanded from must not reorder them.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "database/filing/WzDbFiler.h"

namespace interface_slot_order_test
{
// The place of a virtual operation in its class's table, from the pointer to
// it: with the Itanium C++ ABI of x86 its first word is 1 plus the offset of
// the slot in bytes.
template <class F>
std::ptrdiff_t slotOf(F f)
{
    // The copy below relies on a pointer to a member being two machine words: the function word
    // and the adjustment of this. The check runs at compile time for each F, so a pointer of
    // another size stops the build instead of giving words that are partly unset.
    static_assert(sizeof(F) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    // A pointer to a member cannot be cast to an integer, so its bytes are copied out to look at
    // them.
    std::memcpy(words, &f, sizeof words);
    // For the third slot with 8-byte slots the offset is 16 and the result 17. A function that is
    // not virtual gives its address here instead. The second word, the adjustment, plays no part
    // in the order.
    return words[0];
}

using Slots = std::vector<std::pair<const char*, std::ptrdiff_t>>;

// Expands to the braces of one Slots entry: the name as text for the failure message and the place
// for the comparison. The name must not be overloaded, because slotOf deduces F from &Class::name
// and could not choose between overloads.
#define WZ_SLOT(Class, name) {#name, slotOf(&Class::name)}

// The first operation out of place, or "" when every one follows the one
// before it.
std::string firstOutOfOrder(const Slots& slots)
{
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        // Slot offsets are multiples of the pointer size, so adding 1 makes a virtual operation's
        // word odd, while a plain function's address is even. This is tested before the comparison
        // because an address says nothing about order.
        if ((slots[i].second & 1) == 0) return std::string(slots[i].first) + " is not virtual";
        // Each place is compared only with the one before it, and an equal place fails too. Gaps
        // are allowed: 17, 25, 41 passes, while 17, 41, 25 reports the third name as standing
        // before the second.
        if (i > 0 && slots[i].second <= slots[i - 1].second)
            return std::string(slots[i].first) + " before " + slots[i - 1].first;
    }
    return "";
}

#if defined(__x86_64__) || defined(__i386__)
// The condition is about the processor because the encoding differs between them: ARM, for
// instance, marks virtual functions in the adjustment word, so the odd-word test would not hold
// there.
constexpr bool kItaniumX86 = true;
#else
constexpr bool kItaniumX86 = false;
#endif

TEST(InterfaceSlotOrderTest, OperationsFollowTheInterfaceOrder)
{
    // The skip leaves the test function at once, so the table below is never built where its words
    // would mean something else.
    if (!kItaniumX86) GTEST_SKIP() << "slot places are read with the x86 Itanium ABI";
    // The order of the entries is itself the expectation, so they must not be sorted or grouped to
    // look regular. The filer reads hard pointer ids before soft ones but writes soft before hard,
    // and the abstract view has setLensLength ahead of lensLength while its clip flags have the
    // getter first.
    const std::vector<std::pair<const char*, Slots>> interfaces = {
        {"DWG filer",
         {WZ_SLOT(WzDbDwgFiler, readBool), WZ_SLOT(WzDbDwgFiler, readString), WZ_SLOT(WzDbDwgFiler, readBytes),
          WZ_SLOT(WzDbDwgFiler, readInt8), WZ_SLOT(WzDbDwgFiler, readUInt8), WZ_SLOT(WzDbDwgFiler, readInt16),
          WZ_SLOT(WzDbDwgFiler, readInt32), WZ_SLOT(WzDbDwgFiler, readInt64), WZ_SLOT(WzDbDwgFiler, readAddress),
          WZ_SLOT(WzDbDwgFiler, readDouble), WZ_SLOT(WzDbDwgFiler, readHandle),
          WZ_SLOT(WzDbDwgFiler, readSoftOwnershipId), WZ_SLOT(WzDbDwgFiler, readHardOwnershipId),
          WZ_SLOT(WzDbDwgFiler, readHardPointerId), WZ_SLOT(WzDbDwgFiler, readSoftPointerId),
          WZ_SLOT(WzDbDwgFiler, readPoint2d), WZ_SLOT(WzDbDwgFiler, readPoint3d),
          WZ_SLOT(WzDbDwgFiler, readVector2d), WZ_SLOT(WzDbDwgFiler, readVector3d),
          WZ_SLOT(WzDbDwgFiler, readScale3d), WZ_SLOT(WzDbDwgFiler, writeBool), WZ_SLOT(WzDbDwgFiler, writeString),
          WZ_SLOT(WzDbDwgFiler, writeBytes), WZ_SLOT(WzDbDwgFiler, writeInt8), WZ_SLOT(WzDbDwgFiler, writeUInt8),
          WZ_SLOT(WzDbDwgFiler, writeInt16), WZ_SLOT(WzDbDwgFiler, writeInt32), WZ_SLOT(WzDbDwgFiler, writeInt64),
          WZ_SLOT(WzDbDwgFiler, writeAddress), WZ_SLOT(WzDbDwgFiler, writeDouble),
          WZ_SLOT(WzDbDwgFiler, writeHandle), WZ_SLOT(WzDbDwgFiler, writeSoftOwnershipId),
          WZ_SLOT(WzDbDwgFiler, writeHardOwnershipId), WZ_SLOT(WzDbDwgFiler, writeSoftPointerId),
          WZ_SLOT(WzDbDwgFiler, writeHardPointerId), WZ_SLOT(WzDbDwgFiler, writePoint2d),
          WZ_SLOT(WzDbDwgFiler, writePoint3d), WZ_SLOT(WzDbDwgFiler, writeVector2d),
          WZ_SLOT(WzDbDwgFiler, writeVector3d), WZ_SLOT(WzDbDwgFiler, writeScale3d)}},
        {"abstract view",
         {WZ_SLOT(WzAbstractViewPE, setLensLength), WZ_SLOT(WzAbstractViewPE, lensLength),
          WZ_SLOT(WzAbstractViewPE, isFrontClipOn), WZ_SLOT(WzAbstractViewPE, setFrontClipOn),
          WZ_SLOT(WzAbstractViewPE, isBackClipOn), WZ_SLOT(WzAbstractViewPE, setBackClipOn),
          WZ_SLOT(WzAbstractViewPE, isFrontClipAtEye), WZ_SLOT(WzAbstractViewPE, setFrontClipAtEye),
          WZ_SLOT(WzAbstractViewPE, frontClipDistance), WZ_SLOT(WzAbstractViewPE, setFrontClipDistance),
          WZ_SLOT(WzAbstractViewPE, backClipDistance), WZ_SLOT(WzAbstractViewPE, setBackClipDistance),
          WZ_SLOT(WzAbstractViewPE, setRenderMode), WZ_SLOT(WzAbstractViewPE, renderMode),
          WZ_SLOT(WzAbstractViewPE, setVisualStyle), WZ_SLOT(WzAbstractViewPE, visualStyle),
          WZ_SLOT(WzAbstractViewPE, setBackground), WZ_SLOT(WzAbstractViewPE, background),
          WZ_SLOT(WzAbstractViewPE, isDefaultLightingOn), WZ_SLOT(WzAbstractViewPE, setDefaultLightingOn),
          WZ_SLOT(WzAbstractViewPE, defaultLightingType), WZ_SLOT(WzAbstractViewPE, setDefaultLightingType),
          WZ_SLOT(WzAbstractViewPE, frozenLayers)}},
        {"viewport data",
         {WZ_SLOT(WzDbAbstractViewportData, copyViewportSettings),
          WZ_SLOT(WzDbAbstractViewportData, isUcsSavedWithViewport),
          WZ_SLOT(WzDbAbstractViewportData, setUcsPerViewport), WZ_SLOT(WzDbAbstractViewportData, isUcsFollowModeOn),
          WZ_SLOT(WzDbAbstractViewportData, setUcsFollowModeOn), WZ_SLOT(WzDbAbstractViewportData, circleSides),
          WZ_SLOT(WzDbAbstractViewportData, setCircleSides), WZ_SLOT(WzDbAbstractViewportData, isGridOn),
          WZ_SLOT(WzDbAbstractViewportData, setGridOn), WZ_SLOT(WzDbAbstractViewportData, gridIncrement),
          WZ_SLOT(WzDbAbstractViewportData, setGridIncrement),
          WZ_SLOT(WzDbAbstractViewportData, isGridBoundToLimits),
          WZ_SLOT(WzDbAbstractViewportData, setGridBoundToLimits), WZ_SLOT(WzDbAbstractViewportData, isGridAdaptive),
          WZ_SLOT(WzDbAbstractViewportData, setGridAdaptive),
          WZ_SLOT(WzDbAbstractViewportData, isGridSubdivisionRestricted),
          WZ_SLOT(WzDbAbstractViewportData, setGridSubdivisionRestricted),
          WZ_SLOT(WzDbAbstractViewportData, isGridFollow), WZ_SLOT(WzDbAbstractViewportData, setGridFollow),
          WZ_SLOT(WzDbAbstractViewportData, gridMajor), WZ_SLOT(WzDbAbstractViewportData, setGridMajor),
          WZ_SLOT(WzDbAbstractViewportData, isUcsIconVisible), WZ_SLOT(WzDbAbstractViewportData, setUcsIconVisible),
          WZ_SLOT(WzDbAbstractViewportData, isUcsIconAtOrigin),
          WZ_SLOT(WzDbAbstractViewportData, setUcsIconAtOrigin), WZ_SLOT(WzDbAbstractViewportData, isSnapOn),
          WZ_SLOT(WzDbAbstractViewportData, setSnapOn), WZ_SLOT(WzDbAbstractViewportData, isSnapIsometric),
          WZ_SLOT(WzDbAbstractViewportData, setSnapIsometric), WZ_SLOT(WzDbAbstractViewportData, snapAngle),
          WZ_SLOT(WzDbAbstractViewportData, setSnapAngle), WZ_SLOT(WzDbAbstractViewportData, snapBase),
          WZ_SLOT(WzDbAbstractViewportData, setSnapBase), WZ_SLOT(WzDbAbstractViewportData, snapIncrement),
          WZ_SLOT(WzDbAbstractViewportData, setSnapIncrement), WZ_SLOT(WzDbAbstractViewportData, snapIsoPair),
          WZ_SLOT(WzDbAbstractViewportData, setSnapIsoPair), WZ_SLOT(WzDbAbstractViewportData, brightness),
          WZ_SLOT(WzDbAbstractViewportData, setBrightness)}},
    };
    // An empty string means the order holds, so on a failure the message shows the offending pair
    // next to the interface's name. EXPECT rather than ASSERT lets the remaining interfaces be
    // checked after one fails.
    for (const auto& [name, slots] : interfaces) EXPECT_EQ(firstOutOfOrder(slots), "") << name;
}

#undef WZ_SLOT
} // namespace interface_slot_order_test
