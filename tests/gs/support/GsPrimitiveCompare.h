/*
 * Walks two primitives in a fixed order, geometry first, then pen, then traits, and returns a text
 * for the first mismatch. Geometry is compared within the tolerance, the pen and traits exactly.
 * expectSamePrimitive compares that text with an empty string, so a failing test prints what
 * differed.
 */
#pragma once
// What two primitives that reached the recording device must share to count
// as the same drawing: kind, points, what the kind carries, the pen and every
// effective trait (the selection marker aside: it is the vectorizer's, not a
// trait a display list keeps).

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "gs/support/GsVectorView.h"

namespace gstest
{
// The first thing in which the actual primitive differs from the expected
// one (empty: none); lengths and coordinates may differ by the tolerance.
inline std::string primitiveDifference(const GsPrimitive& expected, const GsPrimitive& actual, double tolerance)
{
    const GsPrimitive& a = expected;
    const GsPrimitive& b = actual;
    std::ostringstream why;
    // With 17 significant digits, two doubles that are not equal also print differently.
    why.precision(17);
    // The limit itself still passes. A NaN on either side counts as a difference, even when both
    // are NaN, because the comparison is then false.
    const auto near = [tolerance](double x, double y) { return std::fabs(x - y) <= tolerance; };
    // Measures the length of the difference, which is stricter than the axis by axis test for
    // points: at 1e-9, an error of 0.8e-9 in both x and y passes for a point but fails for a
    // vector, being about 1.13e-9 long.
    const auto nearVector = [tolerance](const WzGeVector3d& x, const WzGeVector3d& y)
    { return (x - y).length() <= tolerance; };
    if (b.kind != a.kind) return "kind " + b.kind + " instead of " + a.kind;
    // The sizes must agree before the loop below, which indexes both lists by the expected count.
    if (b.points.size() != a.points.size())
    {
        why << b.points.size() << " points instead of " << a.points.size();
        return why.str();
    }
    for (std::size_t k = 0; k < a.points.size(); ++k)
        if (!near(b.points[k].x, a.points[k].x) || !near(b.points[k].y, a.points[k].y) ||
            !near(b.points[k].z, a.points[k].z))
        {
            why << "point " << k << " (" << b.points[k].x << ", " << b.points[k].y << ", " << b.points[k].z
                << ") instead of (" << a.points[k].x << ", " << a.points[k].y << ", " << a.points[k].z << ")";
            return why.str();
        }
    if (b.detail != a.detail) return "detail " + b.detail + " instead of " + a.detail;
    if (!near(b.radius, a.radius)) return "radius";
    if (!near(b.sweep, a.sweep)) return "sweep";
    if (!nearVector(b.normal, a.normal)) return "normal";
    if (!nearVector(b.startVector, a.startVector)) return "start vector";
    if (!nearVector(b.u, a.u) || !nearVector(b.v, a.v)) return "image vectors";
    if (b.vertexColors != a.vertexColors) return "vertex colours";
    // Only the presence of an image is compared, not which image it is.
    if ((b.image != nullptr) != (a.image != nullptr)) return "image";
    if (b.rgb != a.rgb || b.colorPolicy != a.colorPolicy)
    {
        // Reached when the colour or its policy differs; the text gives the two colours in
        // hexadecimal.
        why << "pen colour " << std::hex << b.rgb << " instead of " << a.rgb;
        return why.str();
    }
    if (b.lineweight != a.lineweight || b.penLineweight != a.penLineweight) return "lineweight";
    if (b.fillStyle != a.fillStyle) return "fill style";
    if (b.hasOverride != a.hasOverride) return "lineweight override";
    // From here x is the expected side and y the actual one.
    const WzGiSubEntityTraitsData& x = a.traits;
    const WzGiSubEntityTraitsData& y = b.traits;
    if (y.m_color.color() != x.m_color.color()) return "traits colour";
    // Ids are compared by stub pointer, here and for the other ids below.
    if (y.m_layerId.stub() != x.m_layerId.stub()) return "layer";
    if (y.m_linetypeId.stub() != x.m_linetypeId.stub()) return "linetype";
    if (y.m_fillType != x.m_fillType) return "fill type";
    if (y.m_lineWeight != x.m_lineWeight) return "traits lineweight";
    // No tolerance applies to the scale or the thickness, since both are values set on the traits
    // and not computed coordinates.
    if (y.m_linetypeScale != x.m_linetypeScale) return "linetype scale";
    if (y.m_thickness != x.m_thickness) return "thickness";
    if (y.m_plotStyleNameType != x.m_plotStyleNameType || y.m_plotStyleNameId.stub() != x.m_plotStyleNameId.stub())
        return "plot style";
    if (y.m_materialId.stub() != x.m_materialId.stub()) return "material";
    if (y.m_transparency != x.m_transparency) return "transparency";
    if (y.m_drawFlags != x.m_drawFlags) return "draw flags";
    if (y.m_flags != x.m_flags) return "traits flags";
    if (y.m_visualStyleId.stub() != x.m_visualStyleId.stub()) return "visual style";
    if (y.m_shadowFlags != x.m_shadowFlags) return "shadow flags";
    return std::string();
}

inline void expectSamePrimitive(const GsPrimitive& expected, const GsPrimitive& actual)
{
    EXPECT_EQ(primitiveDifference(expected, actual, 1e-9), std::string());
}
}  // namespace gstest
