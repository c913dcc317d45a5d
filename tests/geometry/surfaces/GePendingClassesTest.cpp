/*
 * Expects construction of WzGeNurbSurface to raise the not-implemented error, first as an
 * exception with its code and text, then under a ScopedReturningHandler, where the constructor
 * must return and leave an object that can still be queried.
 */
#include <gtest/gtest.h>

#include <functional>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "runtime/objects/WzRxObject.h"

namespace ge_pending_classes_tests
{
// Classes whose implementations are still to come: construction fails with
// the not-implemented error naming the constructor and the kind.
TEST(GePendingClasses, ConstructionRaisesNotImplemented)
{
    // One maker per class; the loop below applies the same check to each entry.
    const std::function<void()> makers[] = {
        [] { WzGeNurbSurface s; },
    };
    for (const auto& make : makers)
    {
        try
        {
            make();
            ADD_FAILURE() << "no error";
        }
        catch (const WzError_GeNotImplemted& e)
        {
            EXPECT_EQ(e.code(), eNotImplementedYet);
        }
    }
    try
    {
        WzGeNurbSurface s;
    }
    catch (const WzError& e)
    {
        const WzString text = e.description();
        EXPECT_NE(text.find(u"WzGeNurbSurface::WzGeNurbSurface"), -1);
        EXPECT_NE(text.find(u"kNurbSurface"), -1);
    }
}

TEST(GePendingClasses, ReturningHandlerLeavesUsableHandles)
{
    ScopedReturningHandler handler;
    WzGeNurbSurface surface;
    // The handle is expected to answer with the general kSurface, not kNurbSurface.
    EXPECT_EQ(surface.type(), kSurface);
    EXPECT_FALSE(surface.isClosedInU());
    // Without this check the loop below would pass on an empty list.
    EXPECT_FALSE(ScopedReturningHandler::codes().empty());
    for (WzResult code : ScopedReturningHandler::codes())
        EXPECT_EQ(code, eNotImplementedYet);
}
} // namespace ge_pending_classes_tests
