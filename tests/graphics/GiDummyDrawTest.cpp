// The default draw contexts answer the fixed defaults and ignore primitives.

#include <gtest/gtest.h>

#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiSubEntityTraits.h"

namespace gi_dummy_draw_test
{
using NullTraits = WzGiDummySubEntityTraits;

// Builds the do-nothing world and viewport contexts over one shared traits object and checks their
// fixed answers. No runtime fixture is needed. The traits are declared first because both contexts
// are built on them, and so they are also destroyed last.
TEST(GiDummyDraw, WorldAndViewportContextsAnswerTheDefaults)
{
    WzStaticRxObject<NullTraits> traits;
    WzStaticRxObject<WzGiDummyWorldDraw> wd(traits);
    EXPECT_EQ(wd.regenType(), kWzGiStandardDisplay);
    EXPECT_FALSE(wd.regenAbort());
    EXPECT_FALSE(wd.isDragging());
    EXPECT_EQ(wd.deviation(0, WzGePoint3d(1, 2, 3)), 0.0);
    EXPECT_EQ(wd.numberOfIsolines(), 4u);
    EXPECT_EQ(wd.currentGiPath(), nullptr);
    EXPECT_EQ(wd.context(), DummyContext::instance());
    EXPECT_FALSE(wd.displayModelerSilhouettes());
    // Compares addresses: the context hands back the caller's own traits object, not a copy.
    EXPECT_EQ(&wd.subEntityTraits(), &traits);
    EXPECT_EQ(wd.rawGeometry(), static_cast<WzGiGeometry*>(&wd.geometry()));
    WzGeMatrix3d shifted;
    shifted.setToTranslation(WzGeVector3d(3, 4, 5));
    // The pushed translation must be dropped, so both matrices still equal a default-built one.
    wd.geometry().pushModelTransform(shifted);
    EXPECT_TRUE(wd.geometry().getModelToWorldTransform().isEqualTo(WzGeMatrix3d()));
    EXPECT_TRUE(wd.geometry().getWorldToModelTransform().isEqualTo(WzGeMatrix3d()));
    const WzGePoint3d pts[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1)};
    // Nothing is asserted here; the primitives only have to be accepted and return.
    wd.geometry().polyline(2, pts);
    wd.geometry().polypoint(2, pts);

    WzStaticRxObject<WzGiDummyViewportDraw> vd(traits);
    EXPECT_EQ(vd.sequenceNumber(), 0u);
    EXPECT_FALSE(vd.isValidId(0));
    EXPECT_FALSE(vd.isValidId(7));
    EXPECT_TRUE(vd.viewportObjectId().isNull());
    EXPECT_EQ(&vd.viewport(), WzGiDummyViewport::instance());
    EXPECT_EQ(vd.regenType(), kWzGiStandardDisplay);
    // The traits that keep nothing answer the by-layer defaults.
    traits.setColor(5);
    // Still 256 although 5 was just set.
    EXPECT_EQ(traits.color(), 256);
    EXPECT_EQ(traits.lineWeight(), -1);
    EXPECT_EQ(traits.fillType(), 2);
}
}  // namespace gi_dummy_draw_test
