// The spline-surface subtypes read from hand-made SAT and written back at
// their version edges: the same tokens, or the exact surface where the
// version cannot carry the subtype; and hostile counts and ranges.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/geometry/AcisDefinitionFixtures.h"
#include "modeler/acis/geometry/laws/BlendSupport.h"
#include "modeler/acis/geometry/splines/Blend_spl_sur.h"
#include "modeler/acis/geometry/splines/HelixSurfaces.h"
#include "modeler/acis/geometry/splines/Law_spl_sur.h"
#include "modeler/acis/geometry/splines/LoftSurfaces.h"
#include "modeler/acis/geometry/splines/NetSkinSurfaces.h"
#include "modeler/acis/geometry/splines/Rot_spl_sur.h"
#include "modeler/acis/geometry/splines/Sum_spl_sur.h"
#include "modeler/acis/geometry/splines/Sweep_spl_sur.h"
#include "modeler/acis/geometry/splines/Tube_spl_sur.h"
#include "modeler/acis/geometry/splines/Off_spl_sur.h"
#include "modeler/acis/geometry/splines/SubVblSurfaces.h"
#include "modeler/acis/geometry/splines/Sweep_sur.h"
#include "modeler/acis/geometry/splines/SweepManagers.h"
#include "modeler/acis/geometry/splines/TaperSurfaces.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"
#include "modeler/acis/geometry/surfaces/SplineDef.h"
#include "modeler/acis/records/SubUnknown.h"
#include "runtime/errors/WzError.h"

namespace acis_splsur_test
{
using namespace acistest;

// Splits on spaces, tabs and line ends, so two texts compare equal when they hold the same tokens
// in the same order, however the writer broke its lines. The comparison is still literal inside a
// token: "1" and "1.0" would differ.
std::vector<std::string> tokensOf(const std::string& text)
{
    std::vector<std::string> out;
    std::string token;
    for (char c : text)
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
        {
            // The test for an empty token makes a run of separators count as one: "a  b" gives a
            // and b, with no empty string between them.
            if (!token.empty()) out.push_back(token);
            token.clear();
        }
        else token += c;
    // The last token has no separator after it unless the text ends in one, so it is pushed here.
    if (!token.empty()) out.push_back(token);
    return out;
}

// A bilinear patch over [0, 1] x [0, 1]: the approximation every snippet carries.
const std::string kNet = "nubs 1 1 open open none none 2 2 0 1 1 1 0 1 1 1 0 0 0 1 0 0 0 1 0 1 1 1 ";
// Like the other pieces, it ends in a space. The snippets are built by plain concatenation, and a
// piece without that space would fuse its last token with the next one.
const std::string kLine = "straight 0 0 0 1 0 0 I I ";
const std::string kCircle = "ellipse 0 0 0 0 0 1 2 0 0 1 I I ";

// The base data of a subtype at the version: level, approximation, fit
// tolerance and, from 300, the two discontinuity lists.
std::string base(int version)
{
    // "full " appears from 500 and the six zeros of the two lists from 300. So base(299) is kNet
    // with a single 0, base(300) is kNet with seven zeros, and base(500) also has the level in
    // front. Nothing changes above 500, so base(700) and base(21500) are the same text.
    const std::string level = version >= 500 ? "full " : "";
    return level + kNet + (version >= 300 ? "0 0 0 0 0 0 0 " : "0 ");
}

// The exact layout a subtype falls back to (from 201: the patch's ranges).
std::string exactBody(int version)
{
    // The additions are tested in stream order, not in version order: the flag that starts at
    // 21500 stands before the ranges that start at 201. At 200 the body is the bare base data; at
    // 21400 it has the ranges and UNEXTENDED but not yet the flag.
    std::string text = base(version);
    if (version >= 21500) text += "F ";
    if (version >= 201) text += "F 0 F 1 F 0 F 1 ";
    if (version >= 21200) text += "UNEXTENDED ";
    return text;
}

// Wraps a subtype body into a whole surface definition. The result is itself a surface, so it can
// stand wherever a subtype expects one, which the nested tapers and the shared support surface
// below rely on.
std::string spline(const std::string& body)
{
    return "spline forward { " + body + "} I I I I ";
}

// A law is a length-prefixed string, and the prefix gains an "@" at 700: null_law is "8 null_law "
// at 500 and "@8 null_law " at 700. The length is taken from the formula, so the two cannot
// disagree.
std::string law(int version, const std::string& formula)
{
    return (version >= 700 ? "@" : "") + std::to_string(formula.size()) + " " + formula + " ";
}

// One round trip: text is read at readVersion and written at writeVersion, and the result must
// match written. With written left empty the text itself is expected back, which suits rows whose
// two versions are equal.
struct Row
{
    const char* what;
    int readVersion;
    std::string text;
    int writeVersion;
    std::string written; // empty: the text again
    const char* name;    // the subtype's name at the write version
};

// Takes each row through text and binary and then through truncated input. An ASSERT returns from
// this function, so a row that fails one also leaves the rows after it unchecked; an EXPECT lets
// the rest of the row run. The row's what is streamed into the messages because all rows share
// these lines.
void checkRows(const std::vector<Row>& rows)
{
    for (const Row& r : rows)
    {
        ACIS::File file;
        std::unique_ptr<ACIS::SplineDef> pDef;
        ASSERT_EQ(abCode([&] { pDef = readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, file, r.text, r.readVersion); }),
                  0)
            << r.what;
        ASSERT_TRUE(pDef) << r.what;
        ACIS::SUBTYPE_OBJECT* pSubtype = pDef->splSur();
        ASSERT_TRUE(pSubtype) << r.what;
        // Rules out a subtype held as SubUnknown, so that the comparisons below are about the
        // typed class that reads and writes these fields.
        EXPECT_EQ(dynamic_cast<ACIS::SubUnknown*>(pSubtype), nullptr) << r.what;
        EXPECT_EQ(pSubtype->subtypeName(r.writeVersion), r.name) << r.what;
        // Subtypes are numbered as they are written, and a numbered one may be written as a
        // reference. Numbering starts afresh before each separate output; otherwise a second
        // output of the same definition could refer to a subtype that only the first one holds.
        file.resetSubtypeNumbering();
        std::string out;
        ASSERT_EQ(abCode([&] { out = writeDefinitionText(*pDef, r.writeVersion); }), 0) << r.what;
        EXPECT_EQ(tokensOf(out), tokensOf(r.written.empty() ? r.text : r.written)) << r.what << "\n" << out;
        // What was written reads back at its own version.
        ACIS::File again;
        std::unique_ptr<ACIS::SplineDef> pFromText;
        EXPECT_EQ(abCode([&] {
                      pFromText = readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, again, out, r.writeVersion);
                  }),
                  0)
            << r.what;
        ASSERT_TRUE(pFromText) << r.what;
        again.resetSubtypeNumbering();
        // This is the reference for the binary round trip further down. It has been written and
        // read back once, as the binary result will have been, so both sides of that comparison
        // have lost whatever the write version does not carry.
        const std::string fromText = writeDefinitionText(*pFromText, r.writeVersion);
        // Written in binary instead, it reads back to the same definition.
        file.resetSubtypeNumbering();
        BinaryWriter binary(r.writeVersion);
        ASSERT_EQ(abCode([&] { ACIS::writeDefinition(*pDef, binary.stream); }), 0) << r.what;
        const Bytes bytes = binary.bytes();
        ACIS::File fromBinary;
        BinaryReader reader(bytes, r.writeVersion);
        std::unique_ptr<ACIS::Definition> pBack;
        ASSERT_EQ(abCode([&] { pBack = ACIS::readDefinition(ACIS::kSurfaceDefinition, fromBinary, reader.stream); }),
                  0)
            << r.what;
        ASSERT_TRUE(pBack) << r.what;
        fromBinary.resetSubtypeNumbering();
        std::string again2;
        ASSERT_EQ(abCode([&] { again2 = writeDefinitionText(*pBack, r.writeVersion); }), 0) << r.what;
        EXPECT_EQ(tokensOf(again2), tokensOf(fromText)) << r.what << " (through binary)";
        // Cut anywhere, the binary form fails to read with an error.
        for (std::size_t n = 0; n + 1 < bytes.size(); ++n)
        {
            ACIS::File partial;
            BinaryReader cutReader(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(n)), r.writeVersion);
            // A failure can arrive in two ways: as a nonzero result of abCode, or as a WzError
            // that passes through it. The second must be the end-of-file error; -1 merely marks it
            // as a failure for the check after the catch.
            int code = 0;
            try
            {
                code = abCode([&] { ACIS::readDefinition(ACIS::kSurfaceDefinition, partial, cutReader.stream); });
            }
            catch (const WzError& e)
            {
                code = -1;
                EXPECT_EQ(e.code(), eUnexpectedEndOfFile) << r.what << " binary cut at " << n;
            }
            EXPECT_NE(code, 0) << r.what << " binary cut at " << n;
        }
        // Cut after any token, the text fails to read with an error.
        const std::vector<std::string> tokens = tokensOf(r.text);
        // The binary cuts are made in what was written at the write version, while these are made
        // in the row's source text at its read version. For a row that changes version the two
        // loops therefore cover different layouts.
        std::string cut;
        for (std::size_t n = 0; n + 1 < tokens.size(); ++n)
        {
            // Grows by one token per pass and ends one token short of the whole text, which is
            // left out because it reads without error. The definition is read again from its start
            // for each prefix, so the cost rises with the square of the row's length.
            cut += tokens[n] + " ";
            ACIS::File partial;
            int code = 0;
            try
            {
                code = abCode([&] { readDefinitionText(ACIS::kSurfaceDefinition, partial, cut, r.readVersion); });
            }
            catch (const WzError& e)
            {
                code = -1;
                EXPECT_EQ(e.code(), eUnexpectedEndOfFile) << r.what << " cut after " << n + 1;
            }
            EXPECT_NE(code, 0) << r.what << " cut after " << n + 1;
        }
    }
}

// The fields of the first sweep subtype at a version. Going from 21200 to 450 drops the three
// zeros after the angles, adds one more "0 1 " pair before the four range numbers, and loses the
// "@" of the laws and the "full" of the base data.
std::string sweepFields(int version)
{
    std::string text = "normal " + kLine + kCircle + "angled 0 0 1 ";
    if (version >= 21200) text += "0 0 0 ";
    text += "0 0 0 1 0 0 0 1 0 0 0 1 ";
    if (version < 500) text += "0 1 ";
    text += "0 1 0 1 ";
    text += law(version, "null_law") + law(version, "null_law") + law(version, "null_law");
    return text + base(version);
}

// Covers two sweep subtypes. The first is written in its own layout down to 450 and as the exact
// surface at 300; the second gives way to the exact surface as soon as a law path is written below
// 21800.
TEST(AcisSplSurSubtypesTest, SweepsByVersion)
{
    const std::string sweep21200 = spline("sweep_spl_sur 20900 " + sweepFields(21200));
    // One text serves two rows: at 21800 it must come back unchanged, and at 21700 nothing but the
    // exact surface may remain of it.
    const std::string lawPath21800 =
        "sweep_sur 21201 on_xy 0 " + kLine + "I I not_planar 0 0 0 1 0 0 0 1 0 0 0 1 1 has_z " + kLine +
        "F 0 F 1 0 no_scale @1 X 0 no_twist_periodic " + base(21800) + "F ";
    // The two scale laws have different one-letter formulas, S and L, so a reader or writer that
    // dropped one of them or swapped the two would change the tokens.
    const std::string scaled21800 = "sweep_sur 21201 on_xy 0 " + kLine +
                                    "I I not_planar 0 0 0 1 0 0 0 1 0 0 0 1 1 has_z " + kLine +
                                    "F 0 F 1 0 has_scale @1 S 0 @1 L 0 no_twist_periodic " + base(21800) + "F ";
    const std::string rails21500 = "sweep_sur 21201 not_on -2 " + kLine +
                                   "I I is_planar 0 0 0 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1 @1 D 0 F 0 F 1 0 0 1 "
                                   "2 no_z " + kLine + "I I 0 no_scale no_rail " + kLine +
                                   "I I 1 3 0.5 1.5 2.5 7 8 periodic yes_x_scaling no_y_scaling " + base(21500) +
                                   "T ";
    // The row reads and writes this text at 21200. Its last part, base(21200), is the same text as
    // base(21499) would be, so the version in the variable's name makes no difference there.
    const std::string normal21499 = "sweep_sur 21201 on_xy 0 " + kLine + "I I not_planar 3 no_z " + kLine +
                                    "I I 0 no_scale plane 0 0 0 0 0 1 1 0 0 forward_v I I I I no_pcurve "
                                    "has_svec " + base(21200);
    // In these tables an expected exact surface at 21200 or later has 21201 after its name, while
    // at 21100 and below the name is followed directly by the base data.
    checkRows({
        {"sweep at 21200", 21200, sweep21200, 21200, "", "sweep_spl_sur"},
        {"sweep at 450: no second direction, the u range written", 21200, sweep21200, 450,
         spline("sweepsur " + sweepFields(450)), "sweepsur"},
        {"sweep at 300: the exact surface", 21200, sweep21200, 300, spline("exactsur " + exactBody(300)), "exactsur"},
        {"law path at 21800", 21800, spline(lawPath21800), 21800, "", "sweep_sur"},
        {"law path written below the version it was read at", 21800, spline(lawPath21800), 21700,
         spline("exactsur 21201 " + exactBody(21700)), "exactsur"},
        {"law path with a scale law keeps both laws", 21800, spline(scaled21800), 21800, "", "sweep_sur"},
        {"draft profile and two rails", 21500, spline(rails21500), 21500, "", "sweep_sur"},
        {"normal path before 21500: no correction flag", 21200, spline(normal21499), 21200, "", "sweep_sur"},
    });
}

TEST(AcisSplSurSubtypesTest, RotationsSumsCylindersAndLaws)
{
    // In this short form the subtype holds no approximation: after the curve and the axis come the
    // two intervals and then the six zeros of the discontinuity lists. At 299 those zeros are gone
    // as well, and at 21500 the base data replaces the intervals.
    const std::string rot450 = "rotsur " + kCircle + "0 0 0 0 0 1 F 0 F 1 F 0 F 6.5 0 0 0 0 0 0 ";
    const std::string rot299 = "rotsur " + kCircle + "0 0 0 0 0 1 F 0 F 1 F 0 F 6.5 ";
    const std::string sum450 = "sumsur " + kLine + kCircle + "1 2 3 F 0 F 1 F 0 F 1 0 0 0 0 0 0 ";
    const std::string sum299 = "sumsur " + kLine + kCircle + "1 2 3 F 0 F 1 F 0 F 1 ";
    const std::string cyl20800 = "cylsur " + kCircle + "0 0 2 1 1 0 " + base(20800);
    // Below its own layout the cylinder is spelled out as a sum. Its vector 0 0 2 becomes the
    // direction of a straight, and its point 1 1 0 is written twice, once as the start of that
    // straight and once as the sum's own point.
    const std::string cylAsSum700 = "sumsur " + kCircle + "straight 1 1 0 0 0 2 I I 1 1 0 " + base(700);
    // At 450 the numbers 0 1 0 1 come before the main law, and at 500 they are gone. In "1 1 X"
    // the first 1 counts the further laws and the second is the length of the formula X.
    const std::string law450 = "lawsur 0 1 0 1 8 null_law 1 1 X 0 " + base(450);
    const std::string law500 = "lawsur 8 null_law 1 1 X 0 " + base(500);
    checkRows({
        {"rotation at 450: intervals and discontinuities", 450, spline(rot450), 450, "", "rotsur"},
        {"rotation at 299: intervals only", 299, spline(rot299), 299, "", "rotsur"},
        {"rotation at 21500 with its flag", 21500,
         spline("rot_spl_sur 20900 " + kCircle + "0 0 0 0 0 1 " + base(21500) + "T "), 21500, "", "rot_spl_sur"},
        {"sum at 450", 450, spline(sum450), 450, "", "sumsur"},
        {"sum at 299", 299, spline(sum299), 299, "", "sumsur"},
        {"sum at 21200", 21200, spline("sum_spl_sur 20900 " + kLine + kCircle + "1 2 3 " + base(21200)), 21200, "",
         "sum_spl_sur"},
        {"cylinder at 20800", 20800, spline(cyl20800), 20800, "", "cylsur"},
        {"cylinder at 700: the sum with both curves", 20800, spline(cyl20800), 700, spline(cylAsSum700), "sumsur"},
        {"law surface at 450: the ranges first", 450, spline(law450), 450, "", "lawsur"},
        {"law surface at 500", 500, spline(law500), 500, "", "lawsur"},
        {"law surface at 300: the exact surface", 500, spline(law500), 300, spline("exactsur " + exactBody(300)),
         "exactsur"},
    });
}

// The prefix is the length of the support's name: blendsupcur has 11 characters and
// blend_support_curve has 19. The name changes at 21200 together with the three extra tokens at
// the end, while the "@" has been there since 700.
std::string support(int version)
{
    const std::string fields = "null_surface " + kLine + "nullbs 0 0 1 ";
    if (version >= 21200) return "@19 blend_support_curve " + fields + "nullbs 0 nullbs ";
    return (version >= 700 ? "@11 " : "11 ") + std::string("blendsupcur ") + fields;
}

// The common part of the blend subtypes: two equal supports, a curve, the two offsets, the radius,
// the ranges and the trailing data. An empty radius gives no_radius; otherwise the given text is
// set between single_radius and circular, so it must end in a space.
std::string blendFields(int version, const std::string& radius)
{
    std::string text = support(version) + support(version) + kLine + "-1.5 1.5 ";
    text += radius.empty() ? "no_radius " : "single_radius " + radius + "circular ";
    // Below 500 there are three ranges and two zeros where later versions have one range, and no
    // base data follows. The variable blend at 300 therefore carries no approximation at all.
    if (version < 500) text += "F 0 F 1 F 0 F 1 F 0 F 1 0 0 ";
    else text += "F 0 F 1 ";
    text += "F 0 F 1 0 0 0 0 ";
    if (version >= 500) text += base(version);
    if (version >= 21500) text += "F ";
    if (version >= 21200) text += "0 0 0 ";
    return text;
}

TEST(AcisSplSurSubtypesTest, BlendsByVersion)
{
    const std::string rb700 = "rbblnsur " + blendFields(700, "");
    const std::string g2 = "g2_blend_spl_sur 21700 1 1 " + blendFields(21200, "");
    const std::string edgeOffset = "edge_offset calibrated 0 1 0.5 ";
    // blendFields gives the same text for 700 and for 20800, as none of its thresholds lies
    // between them. What differs is the treatment on writing: with an edge offset the subtype is
    // kept at 20800 and replaced by the exact surface at 700.
    const std::string srf700 = "srfsrfblndsur " + blendFields(20800, edgeOffset) + kLine + "convex rb_envelope ";
    const std::string var300 = "varblendsplsur " + blendFields(300, "two_ends calibrated 0 1 2 3 ") + kLine + "concave ";
    // In the last row the name and the text disagree on purpose. subtypeName answers srfsrfblndsur
    // for 700, yet the stream must hold exactsur, so the name at a version does not tell whether
    // this blend will be written as itself.
    checkRows({
        {"rolling ball at 700", 700, spline(rb700), 700, "", "rbblnsur"},
        {"G2 blend at 21200", 21200, spline(g2), 21200, "", "g2_blend_spl_sur"},
        {"G2 blend at 21100: the exact surface", 21200, spline(g2), 21100, spline("exactsur " + exactBody(21100)),
         "exactsur"},
        {"variable blend at 300: no envelope", 300, spline(var300), 300, "", "varblendsplsur"},
        {"surface blend with an edge offset at 20800", 20800, spline(srf700), 20800, "", "srfsrfblndsur"},
        {"surface blend with an edge offset below 20800: the exact surface", 20800, spline(srf700), 700,
         spline("exactsur " + exactBody(700)), "srfsrfblndsur"},
    });
    // A negative first offset gives its support the positive one.
    ACIS::File file;
    auto pDef = readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, file, spline(rb700), 700);
    ASSERT_TRUE(pDef);
    auto* pBlend = dynamic_cast<ACIS::Blend_spl_sur*>(pDef->splSur());
    ASSERT_TRUE(pBlend);
    // The blend keeps the sign it read, whereas its support holds the positive value. Code that
    // needs the side must ask the blend, not the support.
    EXPECT_EQ(pBlend->offset(0), -1.5);
    EXPECT_EQ(pBlend->support(0)->offset(), 1.5);
    EXPECT_EQ(pBlend->support(1)->offset(), 1.5);
}

TEST(AcisSplSurSubtypesTest, TheSurfaceBlendFallbackAlsoHoldsInBinary)
{
    const std::string srf = "srfsrfblndsur " + blendFields(20800, "edge_offset calibrated 0 1 0.5 ") + kLine +
                            "convex rb_envelope ";
    ACIS::File file;
    auto pDef = readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, file, spline(srf), 20800);
    ASSERT_TRUE(pDef);
    // Both outputs come from the one definition, and the fallback runs first. If writing at 700
    // changed the blend in memory, the pass at 20800 would no longer give back a blend.
    for (const int version : {700, 20800})
    {
        file.resetSubtypeNumbering();
        BinaryWriter writer(version);
        ACIS::writeDefinition(*pDef, writer.stream);
        const Bytes bytes = writer.bytes();
        ACIS::File again;
        BinaryReader reader(bytes, version);
        std::unique_ptr<ACIS::Definition> pBack;
        ASSERT_EQ(abCode([&] { pBack = ACIS::readDefinition(ACIS::kSurfaceDefinition, again, reader.stream); }), 0)
            << version;
        auto* pSpline = dynamic_cast<ACIS::SplineDef*>(pBack.get());
        ASSERT_TRUE(pSpline) << version;
        const bool exact = dynamic_cast<ACIS::Exact_spl_sur*>(pSpline->splSur()) != nullptr;
        EXPECT_EQ(exact, version < 20800) << version;
        // Read back and written again, the bytes are the same.
        again.resetSubtypeNumbering();
        BinaryWriter second(version);
        ACIS::writeDefinition(*pSpline, second.stream);
        // Bytes are compared here instead of tokens, so this is stricter than the table checks: a
        // difference in how a value is encoded would show too.
        EXPECT_EQ(second.bytes(), bytes) << version;
    }
}

TEST(AcisSplSurSubtypesTest, SubtypesDroppedWithTheSurfaceBlendFieldsAreWrittenAgainWhereReferenced)
{
    // The blend's first support lies on a spline whose subtype a later
    // surface references. Below 20800 the blend's fields are taken back, and
    // that subtype with them: the later surface must write it out in full
    // instead of referring to a number the stream no longer holds.
    std::string srf = "srfsrfblndsur " + blendFields(20800, "edge_offset calibrated 0 1 0.5 ") + kLine +
                      "convex rb_envelope ";
    const std::string shared = spline("exactsur " + exactBody(700));
    // find returns the first occurrence, so just the first support gets the spline; the second
    // keeps its null_surface.
    srf.replace(srf.find("null_surface"), std::string("null_surface").size(), shared);
    // The blend opens first and takes number 0, so the exact surface nested in its support is
    // number 1. Both definitions stand in one stream and are read into one ACIS::File, since the
    // reference can be resolved only against subtypes already read there.
    const std::string text = spline(srf) + spline("ref 1 ");
    ACIS::File file;
    TextReader reader(text, 20800);
    std::unique_ptr<ACIS::Definition> pBlend = ACIS::readDefinition(ACIS::kSurfaceDefinition, file, reader.stream);
    std::unique_ptr<ACIS::Definition> pLater = ACIS::readDefinition(ACIS::kSurfaceDefinition, file, reader.stream);
    auto* pLaterSpline = dynamic_cast<ACIS::SplineDef*>(pLater.get());
    ASSERT_TRUE(pLaterSpline);
    // Settles the precondition of the test: the reference has reached the nested exact surface and
    // not the blend around it.
    ASSERT_TRUE(dynamic_cast<ACIS::Exact_spl_sur*>(pLaterSpline->splSur()));
    for (const bool binary : {false, true})
    {
        // The numbering is reset once per stream and not between the two writes. The second write
        // has to see what the first one left behind, because a number that survived the removed
        // fields is what this test looks for.
        file.resetSubtypeNumbering();
        Bytes bytes;
        if (binary)
        {
            BinaryWriter writer(700);
            ACIS::writeDefinition(*pBlend, writer.stream);
            ACIS::writeDefinition(*pLater, writer.stream);
            bytes = writer.bytes();
        }
        else
        {
            TextWriter writer(700);
            ACIS::writeDefinition(*pBlend, writer.stream);
            ACIS::writeDefinition(*pLater, writer.stream);
            bytes = writer.bytes();
        }
        // One file takes both surfaces back, so a legitimate reference could still be resolved. A
        // reference to a dropped number could not lead to the exact surface that the loop below
        // demands.
        ACIS::File again;
        std::unique_ptr<ACIS::Definition> pBack[2];
        if (binary)
        {
            BinaryReader back(bytes, 700);
            for (auto& p : pBack) p = ACIS::readDefinition(ACIS::kSurfaceDefinition, again, back.stream);
        }
        else
        {
            TextReader back(bytes, 700);
            for (auto& p : pBack) p = ACIS::readDefinition(ACIS::kSurfaceDefinition, again, back.stream);
        }
        for (auto& p : pBack)
        {
            auto* pSpline = dynamic_cast<ACIS::SplineDef*>(p.get());
            ASSERT_TRUE(pSpline) << binary;
            EXPECT_TRUE(dynamic_cast<ACIS::Exact_spl_sur*>(pSpline->splSur())) << binary;
        }
    }
}

TEST(AcisSplSurSubtypesTest, TubesPipesNetsSkinsAndLofts)
{
    const std::string pipe450 = "pipesur 1 " + kLine + kCircle + "F 0 F 3.5 0 0 0 0 0 0 ";
    // The net has two curves in one direction and three in the other, each preceded by its
    // parameter. The unequal counts and the twelve different numbers after them make a swapped
    // direction or order visible.
    const std::string net600 = "netsur 2 0 " + kLine + "1 " + kLine + "3 0 " + kLine + "1 " + kLine + "2 " + kLine +
                               "1 2 3 4 5 6 7 8 9 10 11 12 " + base(600);
    // The same net at 700, with the four null laws placed between the numbers and the base data.
    // Read at 600 there are no laws in the text, so the writer has to supply them.
    const std::string net700 = "netsur 2 0 " + kLine + "1 " + kLine + "3 0 " + kLine + "1 " + kLine + "2 " + kLine +
                               "1 2 3 4 5 6 7 8 9 10 11 12 @8 null_law @8 null_law @8 null_law @8 null_law " +
                               base(700);
    // At 201 the count comes straight after the name. The skin snippet at 700 in the test of
    // hostile counts has three flags, F F F, before it.
    const std::string skin201 = "skinsur 1 0 0 0 0 0 " + kLine + "0 0 1 plane 0 0 0 0 0 1 1 0 0 forward_v I I I I 0 " +
                                base(201);
    const std::string entry21500 = "1 1 " + kLine + "null_surface nullbs F 211 0 1 2 0 0 1 F ";
    // Differs from the text for 21500 in a single token, the 4 after the 3, which the older
    // version does not carry.
    const std::string loft21600 = "loft_spl_sur 21201 1 0.5 " + entry21500 + kLine + "0 -1 0 I I I I F F F F 3 4 " +
                                  base(21600) + "F ";
    const std::string loft21500 = "loft_spl_sur 21201 1 0.5 " + entry21500 + kLine + "0 -1 0 I I I I F F F F 3 " +
                                  base(21500) + "F ";
    const std::string tail = "nubs 1 open 2 0 1 1 1 0 0 0 1 0 0 ";
    const std::string loftTail = kLine + "0 0 I I I I F F F F 3 ";
    // Only the kind number changes between this text and the next: 213 at 21200 is written as 212
    // at 21400, with the values after it untouched.
    const std::string loft213 = "loft_spl_sur 21201 1 0.5 1 " + kLine + "213 1 0 1 2 3 4 0 " + loftTail + base(21200);
    const std::string loft212 = "loft_spl_sur 21201 1 0.5 1 " + kLine + "212 1 0 1 2 3 4 0 " + loftTail + base(21400);
    const std::string loftVector =
        "loft_spl_sur 21201 1 0.5 1 " + kLine + "211 0 1 2 0 0 1 2 0 0 1 " + loftTail + base(21300);
    // Against the text read at 21300, the entry has gained a second leading 1 and the tokens
    // null_surface, nullbs and F before its kind. The vector 0 0 1 is announced by T here, where
    // the older layout has 2. A -1 is added after the last curve.
    const std::string loftVector21500 = "loft_spl_sur 21201 1 0.5 1 1 " + kLine +
                                        "null_surface nullbs F 211 0 1 2 0 0 1 T 0 0 1 " + kLine +
                                        "0 -1 0 I I I I F F F F 3 " + base(21500) + "F ";
    const std::string clLoft = "cl_loft_spl_sur 21201 " + base(21500) + "F " + entry21500 + kLine + "0 -1 " +
                               "1 " + entry21500 + kLine + "0 -1 0.25 F F 0 F F 1 " + tail + "F 0 F 1 " + tail;
    checkRows({
        {"tube", 700, spline("tubesur " + base(700) + "2 " + kLine), 700, "", "tubesur"},
        {"sub surface over a plane", 700,
         spline("subsur F 0 F 1 F 0 F 2 plane 0 0 0 0 0 1 1 0 0 forward_v I I I I "), 700, "", "subsur"},
        {"vertex blend keeps its boundary order", 700,
         spline("vertexblendsur 2 plane cross 0 0 1 smooth non_smooth 2 0 0 1 3 4 " + kLine +
                "plane cross 0 0 1 smooth non_smooth 5 0 0 1 6 7 " + kLine + "9 0.001 "),
         700, "", "vertexblendsur"},
        {"pipe at 450: its own short form", 450, spline(pipe450), 450, "", "pipesur"},
        {"net at 600: laws are null", 600, spline(net600), 600, "", "netsur"},
        {"net from 600 written at 700: four null laws", 600, spline(net600), 700, spline(net700), "netsur"},
        {"skin at 201: no option flags", 201, spline(skin201), 201, "", "skinsur"},
        {"loft at 21600", 21600, spline(loft21600), 21600, "", "loft_spl_sur"},
        {"loft at 21500: no second long", 21600, spline(loft21600), 21500, spline(loft21500), "loft_spl_sur"},
        {"closed loft with its B-spline twice", 21500, spline(clLoft), 21500, "", "cl_loft_spl_sur"},
        {"entry of kind 213 written at 21400 is 212", 21200, spline(loft213), 21400, spline(loft212),
         "loft_spl_sur"},
        {"entry with a vector read at 21300, written at 21500", 21300, spline(loftVector), 21500,
         spline(loftVector21500), "loft_spl_sur"},
        {"closed loft at 21200: the exact surface", 21500, spline(clLoft), 21200,
         spline("exactsur 21201 " + exactBody(21200)), "exactsur"},
    });
}

TEST(AcisSplSurSubtypesTest, HelicesOffsetsAndTapers)
{
    // Neither helix text contains a nubs approximation, unlike most other subtypes at these
    // versions.
    const std::string helix = "helix_spl_line 21201 F 0 F 1 F 0 F 12.5 I I 0 0 0 1 0 0 0 1 0 0 0 1 0 0 0 "
                              "0 null_surface null_surface nullbs nullbs 1 0 0 ";
    const std::string circ = "helix_spl_circ 21201 F 0 F 1 F 0 F 12.5 1 I I 0 0 0 1 0 0 0 1 0 0 0 1 2 "
                             "0 0 0 null_surface null_surface nullbs nullbs 3 ";
    const std::string plane = "plane 0 0 0 0 0 1 1 0 0 forward_v F 0 F 1 F 0 F 1 ";
    const std::string off201 = "offsur " + plane + "2 0 1 0 1 forward ";
    const std::string off400 = "offsur " + plane + "2 0 1 0 1 forward reversed ";
    const std::string taper200 = "tapersur " + plane + kLine + "0 0 1 1 2 F 0 F 1 F 0 F 1 0 ";
    const std::string taper500 = "orthosur " + plane + kLine + "nullbs 0 " + base(500) + "T ";
    // The two flags at the end have different values, T and then F, so a reader that took them in
    // the wrong order would fail the checks on subtypeFlag and orthoFlag below.
    const std::string taper21500 = "ortho_spl_sur 20900 " + plane + kLine + "nullbs 0 " + base(21500) + "T F ";
    const std::string ruled500 = "ruledtapersur " + plane + kLine + "nullbs 0 " + base(500) + "0 0 1 1 2 ";
    // Written at 200 this becomes the smallest exact surface in these tables: exactBody(200) is
    // the net and its tolerance, with no level, lists or ranges.
    const std::string swept21500 = "swept_tpr_spl_sur 20900 " + plane + kLine + "nullbs 0 " + base(21500) + "T 0 0 1 1 2 ";
    checkRows({
        {"helix line at 21200: no base data", 21200, spline(helix), 21200, "", "helix_spl_line"},
        {"helix circle at 21500", 21500, spline(circ), 21500, "", "helix_spl_circ"},
        {"offset at 201: reversed0 only", 201, spline(off201), 201, "", "offsur"},
        {"offset at 400: the ranges as four doubles", 400, spline(off400), 400, "", "offsur"},
        {"taper at 200: the base part only", 200, spline(taper200), 200, "", "tapersur"},
        {"ortho taper at 500", 500, spline(taper500), 500, "", "orthosur"},
        {"ortho taper at 21500: the flag inside, its own after", 21500, spline(taper21500), 21500, "",
         "ortho_spl_sur"},
        {"ruled taper at 500: no long", 500, spline(ruled500), 500, "", "ruledtapersur"},
        {"swept taper at 21500", 21500, spline(swept21500), 21500, "", "swept_tpr_spl_sur"},
        {"swept taper at 200: the exact surface", 21500, spline(swept21500), 200,
         spline("exactsur " + exactBody(200)), "exactsur"},
    });
    // The ruled taper read without its long keeps 1, the ortho flag lands
    // where its version puts it; an offset of 201 keeps reversed1 "reversed".
    ACIS::File file;
    auto pOffset = readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, file, spline(off201), 201);
    ASSERT_TRUE(pOffset);
    // The 201 text ends after its first direction word, so this value comes from the default and
    // not from the stream.
    EXPECT_TRUE(dynamic_cast<ACIS::Off_spl_sur*>(pOffset->splSur())->reversed(1));
    auto pRuled = readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, file, spline(ruled500), 500);
    ASSERT_TRUE(pRuled);
    EXPECT_EQ(dynamic_cast<ACIS::Ruled_taper_spl_sur*>(pRuled->splSur())->ruledLong(), 1);
    auto pOrtho = readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, file, spline(taper21500), 21500);
    ASSERT_TRUE(pOrtho);
    auto* pUnder = dynamic_cast<ACIS::Under_Taper_spl_sur*>(pOrtho->splSur());
    ASSERT_TRUE(pUnder);
    EXPECT_FALSE(pUnder->orthoFlag());
    EXPECT_TRUE(pUnder->subtypeFlag());
}

// Tests both sides of the switch at 21200. A subtype that has no layout at a version answers
// exactsur, which the closed loft does on both sides because neither version carries it. The tube,
// the variable blend and the law surface keep one name throughout. No stream is needed: the
// objects are built empty.
TEST(AcisSplSurSubtypesTest, ShortNamesUpTo21199AndLongOnesFrom21200)
{
    struct Case
    {
        std::unique_ptr<ACIS::Spl_sur> subtype;
        const char* at21199;
        const char* at21200;
    };
    Case cases[] = {
        {std::make_unique<ACIS::Sweep_spl_sur>(nullptr), "sweepsur", "sweep_spl_sur"},
        {std::make_unique<ACIS::Rot_spl_sur>(nullptr), "rotsur", "rot_spl_sur"},
        {std::make_unique<ACIS::Sum_spl_sur>(nullptr), "sumsur", "sum_spl_sur"},
        {std::make_unique<ACIS::Cyl_sur>(nullptr), "cylsur", "cyl_spl_sur"},
        {std::make_unique<ACIS::Sub_spl_sur>(nullptr), "subsur", "sub_spl_sur"},
        {std::make_unique<ACIS::Vbl_spl_sur>(nullptr), "vertexblendsur", "VBL_SURF"},
        {std::make_unique<ACIS::Rb_Blend_spl_sur>(nullptr), "rbblnsur", "rb_blend_spl_sur"},
        {std::make_unique<ACIS::G2_Blend_spl_sur>(nullptr), "exactsur", "g2_blend_spl_sur"},
        {std::make_unique<ACIS::Var_blend_spl_sur>(nullptr), "varblendsplsur", "varblendsplsur"},
        {std::make_unique<ACIS::Srf_srf_v_bl_spl_sur>(nullptr), "srfsrfblndsur", "srf_srf_v_bl_spl_sur"},
        {std::make_unique<ACIS::Tube_spl_sur>(nullptr), "tubesur", "tubesur"},
        {std::make_unique<ACIS::Pipe_spl_sur>(nullptr), "pipesur", "pipe_spl_sur"},
        {std::make_unique<ACIS::Net_spl_sur>(nullptr), "netsur", "net_spl_sur"},
        {std::make_unique<ACIS::Skin_spl_sur>(nullptr), "skinsur", "skin_spl_sur"},
        {std::make_unique<ACIS::Loft_spl_sur>(nullptr), "exactsur", "loft_spl_sur"},
        {std::make_unique<ACIS::Cl_loft_spl_sur>(nullptr), "exactsur", "exactsur"},
        {std::make_unique<ACIS::Helix_spl_line>(nullptr), "exactsur", "helix_spl_line"},
        {std::make_unique<ACIS::Helix_spl_circ>(nullptr), "exactsur", "helix_spl_circ"},
        {std::make_unique<ACIS::Off_spl_sur>(nullptr), "offsur", "off_spl_sur"},
        {std::make_unique<ACIS::Swept_taper_spl_sur>(nullptr), "swepttapersur", "swept_tpr_spl_sur"},
        {std::make_unique<ACIS::Ruled_taper_spl_sur>(nullptr), "ruledtapersur", "ruled_tpr_spl_sur"},
        {std::make_unique<ACIS::Under_Taper_spl_sur>(nullptr), "orthosur", "ortho_spl_sur"},
        {std::make_unique<ACIS::Law_spl_sur>(nullptr), "lawsur", "lawsur"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.subtype->subtypeName(21199), c.at21199) << c.at21200;
        EXPECT_EQ(c.subtype->subtypeName(21200), c.at21200) << c.at21199;
    }
}

TEST(AcisSplSurSubtypesTest, ASubSurfaceOverAPlaneHasNoNurbsForm)
{
    ACIS::File file;
    auto pDef = readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, file,
                                        spline("subsur F 0 F 1 F 0 F 2 plane 0 0 0 0 0 1 1 0 0 forward_v I I I I "), 700);
    ASSERT_TRUE(pDef);
    ACIS::BS3_Surface nurbs;
    EXPECT_FALSE(pDef->splSurface()->makeNurbs(nurbs));
    // The plane's own ranges are given as I I I I, so the upper bounds 1 and 2 come from the
    // subtype's ranges.
    EXPECT_EQ(pDef->splSurface()->uRange().upperBound(), 1.0);
    EXPECT_EQ(pDef->splSurface()->vRange().upperBound(), 2.0);
}

TEST(AcisSplSurSubtypesTest, APipeOverCurvesWithoutNurbsFormsHasNoNurbsForm)
{
    // A straight holds no NURBS curve: as spine or as reference curve it
    // leaves the pipe without its exact form, an answer and not an error.
    const std::string kCases[] = {
        "pipesur 1 " + kLine + kCircle + "F 0 F 3.5 0 0 0 0 0 0 ",
        "pipesur 1 " + kCircle + kLine + "F 0 F 3.5 0 0 0 0 0 0 ",
    };
    for (const std::string& text : kCases)
    {
        ACIS::File file;
        auto pDef = readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, file, spline(text), 450);
        ASSERT_TRUE(pDef) << text;
        ACIS::BS3_Surface nurbs;
        // Starts as true so that a makeNurbs which threw before answering would also fail the
        // check for false.
        bool made = true;
        EXPECT_EQ(abCode([&] { made = pDef->splSurface()->makeNurbs(nurbs); }), 0) << text;
        EXPECT_FALSE(made) << text;
        EXPECT_EQ(abCode([&] { std::unique_ptr<WzGeSurface>(pDef->makeGeSurface()); }), 0) << text;
    }
}

TEST(AcisSplSurSubtypesTest, HostileCountsAndRangesFailInBoundedTime)
{
    const std::string big = "2147483647 ";
    struct Case
    {
        const char* what;
        int version;
        std::string text;
    };
    // The counts reach the limits of int, and the products and spans exceed them: 65536 times
    // 65536 is 4294967296, which is 0 in 32-bit arithmetic, and -2147483647 to 2147483647 spans
    // 4294967294. A size computed in int from such numbers could look small or negative and pass a
    // simple check.
    const Case kCases[] = {
        {"net V count", 21200, spline("net_spl_sur 20900 " + big)},
        {"net grid beyond the data", 21200, spline("net_spl_sur 20900 0 0 ")},
        {"net U count", 700, spline("netsur 0 " + big)},
        {"skin count", 700, spline("skinsur F F F " + big)},
        {"loft count", 21500, spline("loft_spl_sur 21201 " + big)},
        {"section entry values", 21500,
         spline("loft_spl_sur 21201 1 0.5 1 1 " + kLine + "null_surface nullbs F 212 65536 65536 1 2 ")},
        {"rail values", 21500,
         spline("sweep_sur 21201 on_xy 0 " + kLine + "I I not_planar 0 0 0 1 0 0 0 1 0 0 0 1 2 no_z " + kLine +
                "I I 0 no_scale no_rail " + kLine + "I I -2147483647 2147483647 1 ")},
        {"vertex blend boundaries", 700, spline("vertexblendsur " + big)},
        {"law list", 500, spline("lawsur null_law " + big)},
        {"sweep path kind", 21500,
         spline("sweep_sur 21201 on_xy 0 " + kLine + "I I not_planar 0 0 0 1 0 0 0 1 0 0 0 1 4 ")},
        {"closed loft tail kind", 21500,
         spline("cl_loft_spl_sur 21201 " + base(21500) + "F 1 1 1 " + kLine +
                "null_surface nullbs F 211 0 1 2 0 0 1 F " + kLine + "0 -1 0 F F 0 F F 7 ")},
    };
    for (const Case& c : kCases)
    {
        ACIS::File file;
        // A malformed record, or data that ends before its counts are met.
        int code = 0;
        // No time is measured. A reader that allocated or looped by the stated count, before
        // looking for the data, would show up as a test that exhausts memory or does not finish.
        try
        {
            code = abCode([&] { readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, file, c.text, c.version); });
        }
        catch (const WzError& e)
        {
            code = -int(e.code());
            EXPECT_EQ(e.code(), eUnexpectedEndOfFile) << c.what;
        }
        EXPECT_NE(code, 0) << c.what;
    }
}
TEST(AcisSplSurSubtypesTest, ARotationWithoutAnAxisOrProfileDrawsItsApproximation)
{
    // Nothing turns about a zero axis, and a profile of no curve gives
    // nothing to turn: the stored approximation stands for the surface.
    const std::string kCases[] = {
        "rot_spl_sur 20900 " + kCircle + "0 0 0 0 0 0 " + base(21500) + "T ",
        "rot_spl_sur 20900 null_curve 0 0 0 0 0 1 " + base(21500) + "T ",
    };
    for (const std::string& text : kCases)
    {
        ACIS::File file;
        std::unique_ptr<ACIS::SplineDef> pDef;
        ASSERT_EQ(abCode([&] { pDef = readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, file, spline(text), 21500); }),
                  0)
            << text;
        ASSERT_TRUE(pDef) << text;
        WzGeNurbSurface approximation;
        ASSERT_TRUE(pDef->toNurbSurface(approximation, WzGeInterval(1e-12), WzGeInterval(1e-12))) << text;
        std::unique_ptr<WzGeSurface> pSurface(pDef->makeGeSurface());
        ASSERT_TRUE(pSurface) << text;
        // The point is off the centre and has unequal parameters. The patch's corner heights are
        // 0, 0, 0 and 1, so its height here is 0.25 times 0.75, or 0.1875, which a flat patch
        // through three of the corners would not give.
        const WzGePoint2d at(0.25, 0.75);
        WzGePoint3d p;
        EXPECT_NO_THROW(p = pSurface->evalPoint(at)) << text;
        EXPECT_TRUE(p.isEqualTo(approximation.evalPoint(at))) << text;
        EXPECT_NO_THROW(pSurface->paramOf(p)) << text;
    }
}

TEST(AcisSplSurSubtypesTest, TapersOverTapersAsDeepAsTheStreamAllowsAnswerInBoundedTime)
{
    // Each taper asks its surface for a NURBS form twice when the first
    // request fails (a plane answers only over its stored ranges). A failure
    // that is not kept doubles the work at every level.
    std::string text = "plane 0 0 0 0 0 1 1 0 0 forward_v F 0 F 1 F 0 F 1 ";
    // Each pass wraps the previous text once, so the text grows evenly while the nesting reaches
    // 31. With two requests per level and no failure kept, the innermost plane would be asked 2 to
    // the power 31 times, over two thousand million.
    for (int level = 0; level < 31; ++level)
        text = spline("tapersur " + text + kLine + "0 0 1 1 2 F 0 F 1 F 0 F 1 0 ");
    ACIS::File file;
    std::unique_ptr<ACIS::SplineDef> pDef;
    ASSERT_EQ(abCode([&] { pDef = readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, file, text, 200); }), 0);
    ASSERT_TRUE(pDef);
    // The second pass repeats both requests on the same object: a failure kept from the first must
    // still be answered as a failure, not as an empty surface that seems to have succeeded.
    for (int pass = 0; pass < 2; ++pass)
    {
        WzGeNurbSurface nurbs;
        EXPECT_FALSE(pDef->toNurbSurface(nurbs, WzGeInterval(1e-12), WzGeInterval(1e-12))) << pass;
        EXPECT_EQ(std::unique_ptr<WzGeSurface>(pDef->makeGeSurface()), nullptr) << pass;
    }
}

} // namespace acis_splsur_test
