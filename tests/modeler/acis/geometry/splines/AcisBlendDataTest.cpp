// Radius functions, cross sections, blend supports and vertex-blend
// boundaries read by their kind names and written back; and the spline
// definition's levels and names by version.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modeler/acis/AcisFile.h"
#include "modeler/acis/geometry/AcisDefinitionFixtures.h"
#include "modeler/acis/geometry/laws/BlendSupport.h"
#include "modeler/acis/geometry/laws/Var_Radius.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"
#include "modeler/acis/geometry/surfaces/SplineDef.h"

namespace acis_blend_test
{
using namespace acistest;

// Splits the text at blanks and line breaks so that texts are compared token by token and the
// writer's layout does not matter. Runs of separators give no empty tokens. Numbers are compared
// as text, so a value has to be written with the same digits as in the expected string.
std::vector<std::string> tokensOf(const std::string& text)
{
    std::vector<std::string> out;
    std::string token;
    for (char c : text)
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
        {
            if (!token.empty()) out.push_back(token);
            token.clear();
        }
        else token += c;
    // The last token has no separator behind it when the text ends without one and would otherwise
    // be lost.
    if (!token.empty()) out.push_back(token);
    return out;
}

// Each text is read at one version and written back at the same one. Where the writer settles on a
// single spelling, the expected text is given on its own and differs from the input.
TEST(AcisBlendDataTest, RadiusFunctionsAndCrossSectionsByKindAndVersion)
{
    ACIS::File file;
    struct Case
    {
        const char* what;
        std::int32_t version;
        std::string text;
        std::string written;
    };
    // The kind name is matched in any case and written in lower case. At 106 the elliptical text
    // has neither the calibration word nor the two numbers behind it, and ends in 1 where the text
    // at 700 has the word "right".
    const Case kCases[] = {
        {"two ends in capitals", 700, "TWO_ENDS calibrated 0 1 2 3 ", "two_ends calibrated 0 1 2 3 "},
        // Before 200 flags go as numbers.
        {"elliptical at 106", 106, "elliptical 1 2 3 4 5 6 1 ", "elliptical 1 2 3 4 5 6 1 "},
        {"elliptical at 700", 700, "elliptical uncalibrated 0 1 1 2 3 4 5 6 right ",
         "elliptical uncalibrated 0 1 1 2 3 4 5 6 right "},
        {"functional", 700, "functional calibrated 0 1 nubs 1 open 2 0 1 1 1 0 1 1 2 ",
         "functional calibrated 0 1 nubs 1 open 2 0 1 1 1 0 1 1 2 "},
    };
    for (const Case& c : kCases)
    {
        TextReader reader(c.text, c.version);
        std::unique_ptr<ACIS::Var_Radius> pRadius = ACIS::readVarRadius(&file, reader.stream);
        TextWriter writer(c.version);
        ACIS::writeVarRadius(*pRadius, writer.stream);
        EXPECT_EQ(tokensOf(writer.bytes()), tokensOf(c.written)) << c.what;
    }
    TextReader unknown("three_ends calibrated 0 1 ", 700);
    // An unknown kind name is already refused on reading. The edge offset below is different: it
    // reads without trouble at 700 and fails only when written at that version, with a code of its
    // own.
    EXPECT_EQ(abCode([&] { ACIS::readVarRadius(&file, unknown.stream); }), ACIS::kAbUnresolved);
    TextReader offset("edge_offset calibrated 0 1 0.5 ", 700);
    auto pOffset = ACIS::readVarRadius(&file, offset.stream);
    TextWriter old(700);
    EXPECT_EQ(abCode([&] { ACIS::writeVarRadius(*pOffset, old.stream); }), ACIS::kAbRadiusVersion);

    // The short name "rnd_chamfer" is accepted on reading, but "rounded_chamfer" is what gets
    // written. The radius behind it is optional and is announced by the words "radius" or
    // "no_radius".
    const std::pair<std::string, std::string> kSections[] = {
        {"circular ", "circular "},
        {"rnd_chamfer radius two_ends calibrated 0 1 2 3 ", "rounded_chamfer radius two_ends calibrated 0 1 2 3 "},
        {"rounded_chamfer no_radius ", "rounded_chamfer no_radius "},
        {"thumbweights 0.25 0.75 ", "thumbweights 0.25 0.75 "},
    };
    for (const auto& [text, written] : kSections)
    {
        ACIS::Var_Cross_Section section(&file);
        TextReader reader(text, 700);
        section.readFrom(reader.stream);
        TextWriter writer(700);
        section.writeTo(writer.stream);
        EXPECT_EQ(tokensOf(writer.bytes()), tokensOf(written)) << text;
    }
    ACIS::Var_Cross_Section g2(&file);
    TextReader g2Text("g2_continuous ", 700);
    g2.readFrom(g2Text.stream);
    TextWriter g2Out(700);
    // This section can be read but has no written form at 700, so a caller has to be ready for an
    // exception on writing even for data that came from a file.
    EXPECT_EQ(abCode([&] { g2.writeTo(g2Out.stream); }), ACIS::kAbBadToken);
}

TEST(AcisBlendDataTest, SupportsMatchTheirNamesExactlyAndBoundariesInAnyCase)
{
    ACIS::File file;
    // The fields that follow the kind name, shared by the readers below. The number after @ in
    // front of a name is its length: 11 for "blendsupcur", 19 for "blend_support_curve".
    const std::string fields = "null_surface straight 0 0 0 1 0 0 I I nullbs 0 0 1 ";
    TextReader old("@11 blendsupcur " + fields, 21200);
    std::unique_ptr<ACIS::BlendSupport> pSupport;
    // Below 21200 the weights take 1 and the flag 0; written at 21200 two
    // empty curves go around the flag.
    TextReader before("@11 blendsupcur " + fields, 21100);
    // Read at 21100 and written further down at 21200, so the defaults taken here have to show up
    // as real tokens in the newer form, together with the longer kind name.
    pSupport = ACIS::readBlendSupport(&file, before.stream);
    EXPECT_EQ(pSupport->weightFlag(), 0);
    EXPECT_EQ(pSupport->weight(4), 1.0);
    TextWriter writer(21200);
    ACIS::writeBlendSupport(*pSupport, writer.stream);
    EXPECT_EQ(tokensOf(writer.bytes()),
              tokensOf("@19 blend_support_curve " + fields + "nullbs 0 nullbs"));
    // The curve support projects onto its line; the zero curve does not.
    WzGePoint3d onLine;
    // The support's curve is the straight line through the origin along x, so only the x
    // coordinate of (2, 5, -1) is kept.
    ASSERT_TRUE(pSupport->projectPoint(WzGePoint3d(2, 5, -1), onLine));
    EXPECT_TRUE(onLine.isEqualTo(WzGePoint3d(2, 0, 0)));
    TextReader zero("@11 blendsupzro " + fields, 700);
    auto pZero = ACIS::readBlendSupport(&file, zero.stream);
    // The same fields under another kind name give no projection. The result says so, and the
    // point must not be used then.
    EXPECT_FALSE(pZero->projectPoint(WzGePoint3d(2, 5, -1), onLine));
    TextReader capital("@19 Blend_Support_Curve " + fields, 21200);
    // Support names are compared with their case, so this is an unknown name although only the
    // capitals differ.
    EXPECT_EQ(abCode([&] { ACIS::readBlendSupport(&file, capital.stream); }), ACIS::kAbUnresolved);

    // Each text is written back at the version it was read at. The ones at 105 and 150 open with a
    // number, the one at 700 with a name and with words such as "smooth" for its flags.
    const std::pair<std::int32_t, std::string> kBoundaries[] = {
        {105, "3 0.5 1 0 0 0 1 0 0 0 1 "},
        {700, "PLANE cross 0 0 1 smooth non_smooth 2 0 0 1 3 4 straight 0 0 0 1 0 0 I I "},
        {150, "3 1 0 0 1 1 0 2 1 0 0 0 1 0 0 0 1 "},
    };
    for (const auto& [version, text] : kBoundaries)
    {
        TextReader reader(text, version);
        std::unique_ptr<ACIS::BdyGeom> pPiece = ACIS::readBdyGeom(&file, reader.stream);
        TextWriter out(version);
        ACIS::writeBdyGeom(*pPiece, out.stream);
        std::vector<std::string> expected = tokensOf(text);
        // The only token allowed to change: the name is accepted in capitals and written in lower
        // case.
        if (expected[0] == "PLANE") expected[0] = "plane";
        EXPECT_EQ(tokensOf(out.bytes()), expected) << text;
    }
}

TEST(AcisSplineSurfaceTest, LevelsAndNamesByVersion)
{
    // A net of degree 1 in both directions over [0, 1] x [0, 1]. Each knot is followed by its
    // multiplicity, and the four points run along u first; the last one is lifted to z = 1, so the
    // surface is z = u * v.
    const std::string net = "nubs 1 1 open open none none 2 2 0 1 1 1 0 1 1 1 0 0 0 1 0 0 0 1 0 1 1 1 ";
    struct Case
    {
        const char* what;
        std::int32_t version;
        std::string text;
        bool surface;
    };
    // The level word decides what follows. At 400 there is none and the net comes at once; "none"
    // stores ranges and closure words but no net, so it alone can give no surface. At 21500 the
    // longer name is followed by a number and the record has extra fields at its end.
    const Case kCases[] = {
        {"400, no level", 400, "spline forward { exactsur " + net + "0 0 0 0 0 0 0 F 0 F 1 F 0 F 1 } I I I I ", true},
        {"none at 700", 700,
         "spline forward { exactsur none F 0 F 1 F 0 F 1 OPEN OPEN NON_SINGULAR NON_SINGULAR 0 0 0 0 0 0 "
         "F 0 F 1 F 0 F 1 } I I I I ",
         false},
        {"21100", 21100, "spline forward { exactsur full " + net + "0 0 0 0 0 0 0 F 0 F 1 F 0 F 1 } I I I I ",
         true},
        {"21500", 21500,
         "spline reversed { exact_spl_sur 20900 full " + net +
             "0 0 0 0 0 0 0 T F 0 F 1 F 0 F 1 EXTENDED_G1 } I I I I ",
         true},
    };
    for (const Case& c : kCases)
    {
        // A new file for each case, so that subtype numbers from one text cannot reach the next.
        ACIS::File file;
        auto pDef = readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, file, c.text, c.version);
        ASSERT_TRUE(pDef) << c.what;
        // Subtypes are numbered within one pass over a file. The numbers given while reading must
        // not carry over into the write pass.
        file.resetSubtypeNumbering();
        EXPECT_EQ(tokensOf(writeDefinitionText(*pDef, c.version)), tokensOf(c.text)) << c.what;
        WzGeNurbSurface nurbs;
        EXPECT_EQ(pDef->toNurbSurface(nurbs, WzGeInterval(), WzGeInterval()), c.surface) << c.what;
        // The caller owns the surface that is returned. Without a net the pointer is null and not
        // an empty surface.
        std::unique_ptr<WzGeSurface> pSurface(pDef->makeGeSurface());
        EXPECT_EQ(pSurface != nullptr, c.surface) << c.what;
    }
    ACIS::File file;
    auto pDef = readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, file, kCases[1].text, 700);
    // A level other than full cannot go to a stream before 500.
    file.resetSubtypeNumbering();
    EXPECT_EQ(abCode([&] { writeDefinitionText(*pDef, 400); }), ACIS::kAbUnresolved);
    // A spline definition always needs a subtype, so replacing it by null is refused with an
    // exception.
    EXPECT_EQ(abCode([&] { pDef->setSplSur(nullptr); }), ACIS::kAbUnresolved);
}

TEST(AcisSplineSurfaceTest, APeriodicSummaryMovesTheApproximationOntoItsRange)
{
    // A summary over [2 pi, 4 pi] in u for a subtype whose approximation
    // runs over [0, 2 pi].
    class Shifted : public ACIS::Spl_sur
    {
    public:
        using ACIS::Spl_sur::Spl_sur;
        std::string subtypeName(std::int32_t) const override { return "test"; }
        // Supplies the approximation the summary lacks. Its u knots start at 0 whatever the
        // summary says; moving them is left to the base class.
        bool makeNurbs(ACIS::BS3_Surface& out) override
        {
            TextReader reader("nubs 1 1 periodic open none none 2 2 0 1 6.283185307179586 1 0 1 1 1 "
                              "0 0 0 1 0 0 0 1 0 1 1 1 ",
                              700);
            out.readFrom(reader.stream);
            return true;
        }
    };
    ACIS::File file;
    auto* pSpl = new Shifted(&file);
    // Two u values, 2 pi and 4 pi, then two v values, 0 and 1. The text starts at the level word,
    // without a subtype name, since readFrom is called directly on the subtype.
    TextReader reader("summary 2 6.283185307179586 12.566370614359172 2 0 1 0 CLOSED OPEN NON_SINGULAR "
                      "NON_SINGULAR 0 0 0 0 0 0 ",
                      700);
    pSpl->readFrom(reader.stream);
    // The knots are moved by one whole period: 0 goes to 2 pi and 2 pi to 4 pi. That keeps the
    // points of a periodic surface in place. The v range already agrees with the summary and stays
    // at 0.
    ACIS::BS3_Surface* pSurface = pSpl->bs3Surface();
    ASSERT_TRUE(pSurface);
    EXPECT_NEAR(pSurface->knotU(0), 6.283185307179586, 1e-12);
    EXPECT_NEAR(pSurface->knotU(pSurface->numKnotsU() - 1), 12.566370614359172, 1e-12);
    EXPECT_NEAR(pSurface->knotV(0), 0.0, 1e-12);
}
} // namespace acis_blend_test
