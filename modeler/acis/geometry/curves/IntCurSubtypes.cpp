/*
 * Streams the subtypes of an interpolated curve and makes them from their names. The readers and
 * writers here handle the common Int_cur fields first and then the subtype's own, and a writer has
 * to follow the order and version tests of its reader, since the fields are told apart by
 * position. Several subtypes also hold a base curve, which Int_curWithBase owns and streams for
 * them. The table at the end links names to constructors, and registerIntCurSubtypes() hands it to
 * the subtype registry.
 */
#include "modeler/acis/geometry/curves/IntCurSubtypes.h"

#include <iterator>

#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisText.h"
#include "modeler/acis/geometry/curves/CurveDef.h"
#include "modeler/acis/geometry/curves/Helix_int_cur.h"
#include "modeler/acis/geometry/splines/AcisDefinitionLookups.h"
#include "modeler/acis/records/AcisRecordFactory.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
namespace
{
// The long name starts with kAcisV21200: "exact_int_cur" from there on, "exactcur" for anything
// earlier.
std::string subtypeNameFor(std::int32_t version, const char* pszLong, const char* pszShort)
{
    return since(version, kAcisV21200) ? pszLong : pszShort;
}
} // namespace

Exact_int_cur::Exact_int_cur(File* pFile) : Int_cur(pFile)
{
    m_startExtension.setValue(4);
    m_endExtension.setValue(4);
}

// Delegating to the other constructor sets both extensions before the curve is put in as the
// approximation.
Exact_int_cur::Exact_int_cur(File* pFile, const WzGeNurbCurve3d& curve) : Exact_int_cur(pFile)
{
    setApproximation(new BS3_Curve(curve), true);
}

std::string Exact_int_cur::subtypeName(std::int32_t version) const
{
    return subtypeNameFor(version, "exact_int_cur", "exactcur");
}

// The base range and the extensions came in at different versions, so a stream from kAcisV201 up
// to but not including kAcisV21500 gives a range and leaves both extensions at the value set here.
AUXStreamIn& Exact_int_cur::readFrom(AUXStreamIn& in)
{
    // Older data, which do not store them, are unextended.
    m_startExtension.setValue(4);
    m_endExtension.setValue(4);
    Int_cur::readFrom(in);
    if (since(in.version(), kAcisV201)) in.readInterval(m_baseRange);
    if (since(in.version(), kAcisV21500)) in.readEnum(m_startExtension).readEnum(m_endExtension);
    return in;
}

AUXStreamOut& Exact_int_cur::writeTo(AUXStreamOut& out)
{
    Int_cur::writeTo(out);
    if (since(out.version(), kAcisV201)) out.writeInterval(m_baseRange);
    if (since(out.version(), kAcisV21500)) out.writeEnum(m_startExtension).writeEnum(m_endExtension);
    return out;
}

std::string Int_int_cur::subtypeName(std::int32_t version) const
{
    return subtypeNameFor(version, "int_int_cur", "surfintcur");
}

Par_int_cur::Par_int_cur(File* pFile) : Int_cur(pFile), m_side(true) {}

std::string Par_int_cur::subtypeName(std::int32_t version) const
{
    return subtypeNameFor(version, "par_int_cur", "parcur");
}

// Both flags are reset first because the object may hold earlier data. A stream from kAcisV105 but
// before kAcisV21700 then sets the side and leaves m_flag false.
AUXStreamIn& Par_int_cur::readFrom(AUXStreamIn& in)
{
    m_side.setValue(true);
    m_flag.setValue(false);
    Int_cur::readFrom(in);
    if (since(in.version(), kAcisV105)) in.readLogical(m_side);
    if (since(in.version(), kAcisV21700)) in.readLogical(m_flag);
    return in;
}

AUXStreamOut& Par_int_cur::writeTo(AUXStreamOut& out)
{
    Int_cur::writeTo(out);
    if (since(out.version(), kAcisV105)) out.writeLogical(m_side);
    if (since(out.version(), kAcisV21700)) out.writeLogical(m_flag);
    return out;
}

Int_curWithBase::Int_curWithBase(File* pFile) : Int_cur(pFile) {}
Int_curWithBase::~Int_curWithBase() = default;

void Int_curWithBase::readBaseCurve(AUXStreamIn& in)
{
    // Released before the read, so if reading throws the object has no base curve instead of an
    // outdated one.
    m_pBaseCurve.reset();
    m_pBaseCurve = readCurveDef(file(), in);
}

void Int_curWithBase::writeBaseCurve(AUXStreamOut& out)
{
    writeNamedDef(m_pBaseCurve.get(), out);
}

Offset_int_cur::Offset_int_cur(File* pFile) : Int_curWithBase(pFile), m_law1(pFile), m_law2(pFile) {}

std::string Offset_int_cur::subtypeName(std::int32_t version) const
{
    return subtypeNameFor(version, "offset_int_cur", "offsetintcur");
}

// The stream holds either two laws, from kAcisV202, or two plain numbers before it. All of them
// are cleared first, so the pair that is not in the stream stays empty or zero.
AUXStreamIn& Offset_int_cur::readFrom(AUXStreamIn& in)
{
    m_pBaseCurve.reset();
    m_value1 = m_value2 = m_oldValue1 = m_oldValue2 = 0.0;
    m_vector = WzGeVector3d(0.0, 0.0, 0.0);
    m_law1.clearData();
    m_law2.clearData();
    Int_cur::readFrom(in);
    readBaseCurve(in);
    in.readDouble(m_value1).readDouble(m_value2).readVector(m_vector);
    if (since(in.version(), kAcisV202))
    {
        m_law1.readFrom(in);
        m_law2.readFrom(in);
    }
    else in.readDouble(m_oldValue1).readDouble(m_oldValue2);
    return in;
}

// The target version picks the pair, not the version the data came from: a curve read with laws
// writes 0 for both old numbers to a version before kAcisV202.
AUXStreamOut& Offset_int_cur::writeTo(AUXStreamOut& out)
{
    Int_cur::writeTo(out);
    writeBaseCurve(out);
    out.writeDouble(m_value1).writeDouble(m_value2).writeVector(m_vector);
    if (since(out.version(), kAcisV202))
    {
        m_law1.writeTo(out);
        m_law2.writeTo(out);
    }
    else out.writeDouble(m_oldValue1).writeDouble(m_oldValue2);
    return out;
}

Law_int_cur::Law_int_cur(File* pFile) : Int_cur(pFile), m_law(pFile) {}
Law_int_cur::~Law_int_cur() = default;

std::string Law_int_cur::subtypeName(std::int32_t version) const
{
    return subtypeNameFor(version, "law_int_cur", "lawintcur");
}

// The law's limits follow the parameter range from kAcisV500 and are numbers of their own before
// it. The common fields have to be read first, as the limits are copied from m_paramRange.
AUXStreamIn& Law_int_cur::readFrom(AUXStreamIn& in)
{
    m_extraLaws.clear();
    Int_cur::readFrom(in);
    if (since(in.version(), kAcisV500))
    {
        m_lawStart = m_paramRange.lowerBound();
        m_lawEnd = m_paramRange.upperBound();
    }
    else
    {
        in.readDouble(m_lawStart).readDouble(m_lawEnd);
        // Equal limits stand for one full period: 0 and 0 with a period of 2 become 0 and 2.
        if (m_lawEnd == m_lawStart) m_lawEnd = m_lawStart + period();
    }
    m_law.readFrom(in);
    std::int32_t count = 0;
    in.readLong(count);
    // The count goes through checkCount() before memory is reserved for it. A zero or negative
    // count reserves nothing and skips the loop below, leaving the list empty.
    if (count > 0)
    {
        in.checkCount(count, 1);
        m_extraLaws.reserve(std::size_t(count));
    }
    for (std::int32_t i = 0; i < count; ++i) m_extraLaws.push_back(readLawDef(file(), in));
    return in;
}

// The limits are written only where the reader expects them; from kAcisV500 they are left out,
// since the reader takes them from the parameter range.
AUXStreamOut& Law_int_cur::writeTo(AUXStreamOut& out)
{
    Int_cur::writeTo(out);
    if (before(out.version(), kAcisV500)) out.writeDouble(m_lawStart).writeDouble(m_lawEnd);
    m_law.writeTo(out);
    out.writeLong(static_cast<std::int32_t>(m_extraLaws.size()));
    // Entries are dereferenced without a test, so the list must not hold null. Their order is the
    // stream order.
    for (const std::unique_ptr<LawDef>& pLaw : m_extraLaws) pLaw->writeTo(out);
    return out;
}

std::string Subset_int_cur::subtypeName(std::int32_t version) const
{
    return subtypeNameFor(version, "subset_int_cur", "subsetintcur");
}

// The extension stands between the common fields and the base curve, so it has to be read before
// the curve.
AUXStreamIn& Subset_int_cur::readFrom(AUXStreamIn& in)
{
    Int_cur::readFrom(in);
    in.readEnum(m_extension);
    readBaseCurve(in);
    return in;
}

AUXStreamOut& Subset_int_cur::writeTo(AUXStreamOut& out)
{
    Int_cur::writeTo(out);
    out.writeEnum(m_extension);
    writeBaseCurve(out);
    return out;
}

std::string Blend_int_cur::subtypeName(std::int32_t version) const
{
    return subtypeNameFor(version, "blend_int_cur", "bldcur");
}

AUXStreamIn& Blend_int_cur::readFrom(AUXStreamIn& in)
{
    Int_cur::readFrom(in);
    // Earlier streams carry no side, and m_side then keeps the value it had.
    if (since(in.version(), kAcisV105)) in.readLogical(m_side);
    return in;
}

AUXStreamOut& Blend_int_cur::writeTo(AUXStreamOut& out)
{
    Int_cur::writeTo(out);
    if (since(out.version(), kAcisV105)) out.writeLogical(m_side);
    return out;
}

std::string Surf_int_cur::subtypeName(std::int32_t version) const
{
    return subtypeNameFor(version, "surf_int_cur", "surfcur");
}

std::string Off_int_cur::subtypeName(std::int32_t version) const
{
    return subtypeNameFor(version, "off_int_cur", "offintcur");
}

AUXStreamIn& Off_int_cur::readFrom(AUXStreamIn& in)
{
    Int_cur::readFrom(in);
    return in.readDouble(m_value1).readDouble(m_value2);
}

AUXStreamOut& Off_int_cur::writeTo(AUXStreamOut& out)
{
    Int_cur::writeTo(out);
    return out.writeDouble(m_value1).writeDouble(m_value2);
}

std::string Persp_silh_int_cur::subtypeName(std::int32_t version) const
{
    return subtypeNameFor(version, "persp_silh_int_cur", "perspsil");
}

AUXStreamIn& Persp_silh_int_cur::readFrom(AUXStreamIn& in)
{
    Int_cur::readFrom(in);
    return in.readPosition(m_viewPosition);
}

AUXStreamOut& Persp_silh_int_cur::writeTo(AUXStreamOut& out)
{
    Int_cur::writeTo(out);
    return out.writePosition(m_viewPosition);
}

std::string Para_silh_int_cur::subtypeName(std::int32_t version) const
{
    return subtypeNameFor(version, "para_silh_int_cur", "parasil");
}

AUXStreamIn& Para_silh_int_cur::readFrom(AUXStreamIn& in)
{
    Int_cur::readFrom(in);
    return in.readVector(m_viewVector).readDouble(m_value1);
}

AUXStreamOut& Para_silh_int_cur::writeTo(AUXStreamOut& out)
{
    Int_cur::writeTo(out);
    return out.writeVector(m_viewVector).writeDouble(m_value1);
}

std::string Off_surf_int_cur::subtypeName(std::int32_t version) const
{
    return subtypeNameFor(version, "off_surf_int_cur", "offsurfintcur");
}

// The base curve sits in the middle of the record: two ranges come before it, the third range and
// the three numbers after it.
AUXStreamIn& Off_surf_int_cur::readFrom(AUXStreamIn& in)
{
    Int_cur::readFrom(in);
    in.readInterval(m_range1).readInterval(m_range2);
    readBaseCurve(in);
    return in.readInterval(m_range3).readDouble(m_value1).readDouble(m_value2).readDouble(m_value3);
}

AUXStreamOut& Off_surf_int_cur::writeTo(AUXStreamOut& out)
{
    Int_cur::writeTo(out);
    out.writeInterval(m_range1).writeInterval(m_range2);
    writeBaseCurve(out);
    return out.writeInterval(m_range3).writeDouble(m_value1).writeDouble(m_value2).writeDouble(m_value3);
}

std::string Proj_int_cur::subtypeName(std::int32_t version) const
{
    return subtypeNameFor(version, "proj_int_cur", "projcur");
}

// Gives the range that streams before kAcisV21200 store after the base curve. A bounded range of
// the base curve wins: with 0 to 2 there and 0 to 5 as the parameter range the result is 0 to 2.
// With no base curve, or an unbounded one, it is the parameter range.
WzGeInterval Proj_int_cur::projectionRange() const
{
    if (m_pBaseCurve && m_pBaseCurve->range().isBounded()) return m_pBaseCurve->range();
    return m_paramRange;
}

AUXStreamIn& Proj_int_cur::readFrom(AUXStreamIn& in)
{
    Int_cur::readFrom(in);
    readBaseCurve(in);
    if (before(in.version(), kAcisV21200))
    {
        // The value is not kept, but it must be consumed, or the logical after it would be read
        // from the wrong place. Writing takes the range from projectionRange() again.
        WzGeInterval dropped;
        in.readInterval(dropped);
    }
    return in.readLogical(m_side);
}

AUXStreamOut& Proj_int_cur::writeTo(AUXStreamOut& out)
{
    Int_cur::writeTo(out);
    writeBaseCurve(out);
    if (before(out.version(), kAcisV21200)) out.writeInterval(projectionRange());
    return out.writeLogical(m_side);
}

Spring_int_cur::Spring_int_cur(File* pFile) : Int_cur(pFile)
{
    m_edgeSide.setValue(1);
}

std::string Spring_int_cur::subtypeName(std::int32_t version) const
{
    return subtypeNameFor(version, "spring_int_cur", "blndsprngcur");
}

// From kAcisV21200 the side is an enum; before that it is a logical, whose keyword is looked up as
// the enum's name. Both forms end in m_edgeSide, so the rest of the class deals with one field.
AUXStreamIn& Spring_int_cur::readFrom(AUXStreamIn& in)
{
    Int_cur::readFrom(in);
    if (since(in.version(), kAcisV21200)) return in.readEnum(m_edgeSide);
    AUXLogicalSide side;
    in.readLogical(side);
    m_edgeSide.setFromName(side.keyword());
    return in;
}

AUXStreamOut& Spring_int_cur::writeTo(AUXStreamOut& out)
{
    Int_cur::writeTo(out);
    if (since(out.version(), kAcisV21200)) return out.writeEnum(m_edgeSide);
    // Only left and right have a flag: the middle is written as left.
    const std::string name = m_edgeSide.nameOf();
    // The side counts as right under either text, "right" or "0". The flag is true for left, so
    // right writes false and anything else writes true.
    const bool right = name == "right" || name == "0";
    return out.writeLogical(AUXLogicalSide(!right));
}

namespace
{
// Each instance is a plain function of the same signature, which lets the table hold constructors
// of different classes. The object is allocated with new and passed to the caller as a bare
// pointer.
template <class T>
SUBTYPE_OBJECT* createIntCurOf(File* pFile)
{
    return new T(pFile);
}

// Each class appears under its long and its short name, so a name is recognised whatever the
// stream version. The texts must agree with what subtypeName() returns, and a new subtype needs
// both rows. "lawintcur" makes a Law_int_cur, so a helix written to a version before kAcisV20800
// comes back as a law curve.
const SubtypeRow kIntCurSubtypes[] = {
    {"exact_int_cur", createIntCurOf<Exact_int_cur>},
    {"exactcur", createIntCurOf<Exact_int_cur>},
    {"int_int_cur", createIntCurOf<Int_int_cur>},
    {"surfintcur", createIntCurOf<Int_int_cur>},
    {"par_int_cur", createIntCurOf<Par_int_cur>},
    {"parcur", createIntCurOf<Par_int_cur>},
    {"offset_int_cur", createIntCurOf<Offset_int_cur>},
    {"offsetintcur", createIntCurOf<Offset_int_cur>},
    {"law_int_cur", createIntCurOf<Law_int_cur>},
    {"lawintcur", createIntCurOf<Law_int_cur>},
    {"subset_int_cur", createIntCurOf<Subset_int_cur>},
    {"subsetintcur", createIntCurOf<Subset_int_cur>},
    {"blend_int_cur", createIntCurOf<Blend_int_cur>},
    {"bldcur", createIntCurOf<Blend_int_cur>},
    {"surf_int_cur", createIntCurOf<Surf_int_cur>},
    {"surfcur", createIntCurOf<Surf_int_cur>},
    {"off_int_cur", createIntCurOf<Off_int_cur>},
    {"offintcur", createIntCurOf<Off_int_cur>},
    {"persp_silh_int_cur", createIntCurOf<Persp_silh_int_cur>},
    {"perspsil", createIntCurOf<Persp_silh_int_cur>},
    {"para_silh_int_cur", createIntCurOf<Para_silh_int_cur>},
    {"parasil", createIntCurOf<Para_silh_int_cur>},
    {"off_surf_int_cur", createIntCurOf<Off_surf_int_cur>},
    {"offsurfintcur", createIntCurOf<Off_surf_int_cur>},
    {"proj_int_cur", createIntCurOf<Proj_int_cur>},
    {"projcur", createIntCurOf<Proj_int_cur>},
    {"spring_int_cur", createIntCurOf<Spring_int_cur>},
    {"blndsprngcur", createIntCurOf<Spring_int_cur>},
    {"helix_int_cur", createIntCurOf<Helix_int_cur>},
    {"helixintcur", createIntCurOf<Helix_int_cur>},
};
} // namespace

void registerIntCurSubtypes()
{
    // The count is taken from the array itself, so added rows are registered without a change
    // here.
    registerSubtypes(kIntCurSubtypes, std::size(kIntCurSubtypes));
}
} // namespace ACIS
