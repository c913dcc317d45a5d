// The extended clip boundary: type 2, and clones and copies that share the
// loop counts and points until one of them writes.

#include <gtest/gtest.h>

#include "gi/WzGiClipBoundary.h"

namespace
{
TEST(ExtendedClipBoundary, ClonesShareTheLoopsUntilOneWrites)
{
    WzGiExtendedClipBoundary outline;
    // An outer square and a triangular hole.
    for (const std::int32_t n : {4, 3}) outline.m_loopCounts.append(n);
    for (const WzGePoint2d& p : {WzGePoint2d(0, 0), WzGePoint2d(10, 0), WzGePoint2d(10, 10), WzGePoint2d(0, 10),
                                 WzGePoint2d(2, 2), WzGePoint2d(5, 2), WzGePoint2d(3, 6)})
        outline.m_clipPoints.append(p);

    const std::unique_ptr<WzGiAbstractClipBoundary> pClone = outline.clone();
    ASSERT_EQ(pClone->type(), kWzGiClipBoundaryExtended);
    auto* pCopy = dynamic_cast<WzGiExtendedClipBoundary*>(pClone.get());
    ASSERT_NE(pCopy, nullptr);
    const WzGiExtendedClipBoundary& original = outline;
    const WzGiExtendedClipBoundary& copy = *pCopy;
    EXPECT_EQ(copy.m_loopCounts.asArrayPtr(), original.m_loopCounts.asArrayPtr());
    EXPECT_EQ(copy.m_clipPoints.asArrayPtr(), original.m_clipPoints.asArrayPtr());

    // Writing to the clone leaves the original's loops as they were.
    pCopy->m_clipPoints[6] = WzGePoint2d(4, 7);
    pCopy->m_loopCounts.append(0);
    EXPECT_NE(copy.m_clipPoints.asArrayPtr(), original.m_clipPoints.asArrayPtr());
    EXPECT_EQ(original.m_clipPoints[6].x, 3.0);
    EXPECT_EQ(original.m_clipPoints[6].y, 6.0);
    EXPECT_EQ(original.m_loopCounts.length(), 2u);
    EXPECT_EQ(copy.m_loopCounts.length(), 3u);

    // A plain boundary stays the base kind.
    EXPECT_EQ(WzGiAbstractClipBoundary().clone()->type(), kWzGiClipBoundaryNormal);
}
} // namespace
