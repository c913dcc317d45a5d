#pragma once
// What two primitives that reached the recording device must share to count
// as the same drawing: kind, points, what the kind carries, the pen and every
// effective trait (the selection marker aside: it is the vectorizer's, not a
// trait a display list keeps).

#include <gtest/gtest.h>

#include "gs/support/GsVectorView.h"

namespace gstest
{
inline void expectSamePrimitive(const GsPrimitive& expected, const GsPrimitive& actual)
{
    const GsPrimitive& a = expected;
    const GsPrimitive& b = actual;
    EXPECT_EQ(b.kind, a.kind);
    ASSERT_EQ(b.points.size(), a.points.size());
    for (std::size_t k = 0; k < a.points.size(); ++k)
    {
        EXPECT_NEAR(b.points[k].x, a.points[k].x, 1e-9) << k;
        EXPECT_NEAR(b.points[k].y, a.points[k].y, 1e-9) << k;
        EXPECT_NEAR(b.points[k].z, a.points[k].z, 1e-9) << k;
    }
    const WzGeTolerance tol(1e-9, 1e-9);
    EXPECT_EQ(b.detail, a.detail);
    EXPECT_NEAR(b.radius, a.radius, 1e-9);
    EXPECT_NEAR(b.sweep, a.sweep, 1e-9);
    EXPECT_TRUE(b.normal.isEqualTo(a.normal, tol));
    EXPECT_TRUE(b.startVector.isEqualTo(a.startVector, tol));
    EXPECT_TRUE(b.u.isEqualTo(a.u, tol));
    EXPECT_TRUE(b.v.isEqualTo(a.v, tol));
    EXPECT_EQ(b.vertexColors, a.vertexColors);
    EXPECT_EQ(b.image != nullptr, a.image != nullptr);
    EXPECT_EQ(b.rgb, a.rgb);
    EXPECT_EQ(b.colorPolicy, a.colorPolicy);
    EXPECT_EQ(b.lineweight, a.lineweight);
    EXPECT_EQ(b.penLineweight, a.penLineweight);
    EXPECT_EQ(b.fillStyle, a.fillStyle);
    EXPECT_EQ(b.hasOverride, a.hasOverride);
    const WzGiSubEntityTraitsData& x = a.traits;
    const WzGiSubEntityTraitsData& y = b.traits;
    EXPECT_EQ(y.m_color.color(), x.m_color.color());
    EXPECT_EQ(y.m_layerId.stub(), x.m_layerId.stub());
    EXPECT_EQ(y.m_linetypeId.stub(), x.m_linetypeId.stub());
    EXPECT_EQ(y.m_fillType, x.m_fillType);
    EXPECT_EQ(y.m_lineWeight, x.m_lineWeight);
    EXPECT_EQ(y.m_linetypeScale, x.m_linetypeScale);
    EXPECT_EQ(y.m_thickness, x.m_thickness);
    EXPECT_EQ(y.m_plotStyleNameType, x.m_plotStyleNameType);
    EXPECT_EQ(y.m_plotStyleNameId.stub(), x.m_plotStyleNameId.stub());
    EXPECT_EQ(y.m_materialId.stub(), x.m_materialId.stub());
    EXPECT_EQ(y.m_transparency, x.m_transparency);
    EXPECT_EQ(y.m_drawFlags, x.m_drawFlags);
    EXPECT_EQ(y.m_flags, x.m_flags);
    EXPECT_EQ(y.m_visualStyleId.stub(), x.m_visualStyleId.stub());
    EXPECT_EQ(y.m_shadowFlags, x.m_shadowFlags);
}
}  // namespace gstest
