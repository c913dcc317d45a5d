// The default draw contexts answer the fixed defaults and ignore primitives.

#include <gtest/gtest.h>

#include "graphics/gi/WzGiDummyDraw.h"
#include "graphics/gi/WzGiSubEntityTraits.h"

namespace gi_dummy_draw_test
{
// Traits that count what they are given; getters answer neutral values.
class NullTraits : public WzGiSubEntityTraits
{
public:
    void setColor(std::uint16_t) override {}
    void setTrueColor(const WzCmEntityColor&) override {}
    void setLayer(WzDbObjectId) override {}
    void setLineType(WzDbObjectId) override {}
    void setSelectionMarker(std::int64_t) override {}
    void setFillType(std::int32_t) override {}
    void setLineWeight(std::int32_t) override {}
    void setLineTypeScale(double) override {}
    void setThickness(double) override {}
    void setPlotStyleName(std::int32_t, WzDbObjectId) override {}
    void setMaterial(WzDbObjectId) override {}
    void setMapper(const WzGiMapper*) override {}
    std::uint16_t color() const override { return 0; }
    WzCmEntityColor trueColor() const override { return WzCmEntityColor(); }
    WzDbObjectId layer() const override { return WzDbObjectId(); }
    WzDbObjectId lineType() const override { return WzDbObjectId(); }
    std::int32_t fillType() const override { return kFillNever; }
    std::int32_t lineWeight() const override { return 0; }
    double lineTypeScale() const override { return 1.0; }
    double thickness() const override { return 0.0; }
    std::int32_t plotStyleNameType() const override { return 0; }
    WzDbObjectId plotStyleNameId() const override { return WzDbObjectId(); }
    WzDbObjectId material() const override { return WzDbObjectId(); }
    const WzGiMapper* mapper() const override { return nullptr; }
};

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
    EXPECT_EQ(&wd.subEntityTraits(), &traits);
    EXPECT_EQ(wd.rawGeometry(), static_cast<WzGiGeometry*>(&wd.geometry()));
    WzGeMatrix3d shifted;
    shifted.setToTranslation(WzGeVector3d(3, 4, 5));
    wd.geometry().pushModelTransform(shifted);
    EXPECT_TRUE(wd.geometry().getModelToWorldTransform().isEqualTo(WzGeMatrix3d()));
    EXPECT_TRUE(wd.geometry().getWorldToModelTransform().isEqualTo(WzGeMatrix3d()));
    const WzGePoint3d pts[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1)};
    wd.geometry().polyline(2, pts);
    wd.geometry().polypoint(2, pts);

    WzStaticRxObject<WzGiDummyViewportDraw> vd(traits);
    EXPECT_EQ(vd.sequenceNumber(), 0u);
    EXPECT_FALSE(vd.isValidId(0));
    EXPECT_FALSE(vd.isValidId(7));
    EXPECT_TRUE(vd.viewportObjectId().isNull());
    EXPECT_EQ(&vd.viewport(), WzGiDummyViewport::instance());
    EXPECT_EQ(vd.regenType(), kWzGiStandardDisplay);
}
}  // namespace gi_dummy_draw_test
