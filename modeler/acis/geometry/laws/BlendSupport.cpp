/*
 * Reads, writes and projects onto the supports of a blend, and reads and writes the pieces of a
 * boundary. Both families work alike: a free read function takes a name from the stream, creates
 * the matching object and lets it read its fields, and the free write function puts the name
 * before the fields. The stream version selects the spelling of the name and the layout of the
 * fields. Fields have no labels, so every readFrom() and its writeTo() must keep the same order
 * and the same version tests.
 */
#include "modeler/acis/geometry/laws/BlendSupport.h"

#include "geometry/base/WzGeTolerance.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisText.h"
#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/geometry/curves/CurveDef.h"
#include "modeler/acis/geometry/curves/StraightDef.h"
#include "modeler/acis/geometry/surfaces/SplineDef.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"
#include "modeler/acis/geometry/splines/AcisDefinitionLookups.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
namespace
{
// Both tables are indexed by BlendSupport::Kind, and readBlendSupport() turns the index it finds
// back into a Kind. Their order must therefore follow the enumeration, and a new kind needs an
// entry in both as well as a higher loop bound.
const char* const kSupportShortNames[] = {"blendsupsur", "blendsupcur", "blendsupzro", "blendsupcos", "blendsuppnt"};
const char* const kSupportLongNames[] = {"blend_support_surface", "blend_support_curve", "blend_support_zero_curve",
                                         "blend_support_cos_curve", "blend_support_point_curve"};
} // namespace

BlendSupport::BlendSupport(File* pFile, Kind kind) : BASE_OBJECT(pFile), m_kind(kind) {}
BlendSupport::~BlendSupport() = default;

std::string BlendSupport::entityName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? kSupportLongNames[m_kind] : kSupportShortNames[m_kind];
}

AUXStreamIn& BlendSupport::readFrom(AUXStreamIn& in)
{
    m_pSurface.reset();
    m_pCurve.reset();
    m_pSurface = readSurfaceDef(file(), in);
    m_pCurve = readCurveDef(file(), in);
    m_pcurve.readFrom(in);
    in.readPosition(m_direction);
    // The weights are set before the version test, so an older stream, or a newer one whose flag
    // is 0, leaves them all at 1 and not at values from an earlier read.
    for (double& w : m_weights) w = 1.0;
    m_weightFlag = 0;
    // Older streams end after the direction; the second and third parameter curves and the weights
    // came with this version.
    if (before(in.version(), kAcisV21200)) return in;
    m_pcurve2.readFrom(in);
    in.readLong(m_weightFlag);
    if (m_weightFlag != 0)
        for (double& w : m_weights) in.readDouble(w);
    return m_pcurve3.readFrom(in);
}

AUXStreamOut& BlendSupport::writeTo(AUXStreamOut& out)
{
    writeNamedDef(m_pSurface.get(), out);
    writeNamedDef(m_pCurve.get(), out);
    m_pcurve.writeTo(out);
    out.writePosition(m_direction);
    // Writing for an older version drops the weights and the last two parameter curves.
    if (before(out.version(), kAcisV21200)) return out;
    m_pcurve2.writeTo(out);
    out.writeLong(m_weightFlag);
    // The flag just written tells the reader whether weights follow, so they may be written just
    // when it is not 0.
    if (m_weightFlag != 0)
        for (double w : m_weights) out.writeDouble(w);
    return m_pcurve3.writeTo(out);
}

// Projects onto the surface or the curve, depending on the kind; the other three kinds give false,
// even if they hold a curve. False also means that the needed geometry is missing.
bool BlendSupport::projectPoint(const WzGePoint3d& point, WzGePoint3d& result)
{
    if (m_kind == kSurface)
    {
        if (!m_pSurface) return false;
        // A spline surface is projected through its NURBS surface with a tolerance of 1e-5; other
        // surfaces do their own projection.
        if (auto* pSpline = dynamic_cast<SplineDef*>(m_pSurface.get()))
        {
            const WzGeNurbSurface* pNurbs = nurbSurfaceOf(*pSpline);
            return pNurbs && pNurbs->project(point, result, WzGeTolerance(1e-5, 1e-5));
        }
        return m_pSurface->projectPoint(point, result);
    }
    if (m_kind != kCurve || !m_pCurve) return false;
    // A straight has to be handled before the general case, because its nurbCurve() throws.
    if (auto* pStraight = dynamic_cast<StraightDef*>(m_pCurve.get()))
    {
        // Without this test a zero direction would make paramOf() throw instead of giving false.
        if (!pStraight->hasGeometry()) return false;
        result = pStraight->evalPoint(pStraight->paramOf(point));
        return true;
    }
    const WzGeNurbCurve3d* pCurve = m_pCurve->nurbCurve();
    if (!pCurve) return false;
    result = pCurve->evalPointAt(pCurve->paramOf(point));
    return true;
}

std::unique_ptr<BlendSupport> readBlendSupport(File* pFile, AUXStreamIn& in)
{
    // The guard lives until the function returns, so it also spans the reading of the surface and
    // curve inside the support.
    AcisNestingGuard nesting(in);
    std::string name;
    in.readString(name);
    // Both spellings are accepted whatever the version of the stream. The comparison is exact,
    // unlike the one in readBdyGeom().
    for (int k = 0; k < 5; ++k)
        if (name == kSupportShortNames[k] || name == kSupportLongNames[k])
        {
            auto pSupport = std::make_unique<BlendSupport>(pFile, static_cast<BlendSupport::Kind>(k));
            pSupport->readFrom(in);
            return pSupport;
        }
    throw ABException(kAbUnresolved);
}

void writeBlendSupport(BlendSupport& support, AUXStreamOut& out)
{
    out.writeString(support.entityName(out.version()));
    support.writeTo(out);
    out.writeNewLine();
}

// Reads the head shared by all boundary pieces; the derived classes call it before their own
// fields. Version 105 stores the scalar alone, and the other members then keep their values. The
// test is for equality, so versions on either side of 105 use the full head.
AUXStreamIn& BdyGeom::readFrom(AUXStreamIn& in)
{
    if (in.version() == kAcisV105) return in.readDouble(m_scalar);
    in.readLogical(m_cross).readVector(m_point).readLogical(m_smooth0).readLogical(m_smooth1);
    return in.readDouble(m_scalar);
}

AUXStreamOut& BdyGeom::writeTo(AUXStreamOut& out)
{
    if (out.version() == kAcisV105) return out.writeDouble(m_scalar);
    out.writeLogical(m_cross).writeVector(m_point).writeLogical(m_smooth0).writeLogical(m_smooth1);
    return out.writeDouble(m_scalar);
}

namespace
{
// Older versions identify a piece by a digit written as text, newer ones by a word. A plane, for
// example, is "1" before kAcisV200 and "plane" from then on.
std::string boundaryName(std::int32_t version, const char* pszName, const char* pszNumber)
{
    return since(version, kAcisV200) ? pszName : pszNumber;
}
} // namespace

BdyGeom_PCurve::BdyGeom_PCurve(File* pFile) : BdyGeom(pFile) {}
BdyGeom_PCurve::~BdyGeom_PCurve() = default;
std::string BdyGeom_PCurve::entityName(std::int32_t version) const
{
    return boundaryName(version, "pcurve", "0");
}
AUXStreamIn& BdyGeom_PCurve::readFrom(AUXStreamIn& in)
{
    BdyGeom::readFrom(in);
    m_pSurface.reset();
    // The surface comes before the parameter curve on the stream, with the sense and the value
    // closing the piece.
    m_pSurface = readSurfaceDef(file(), in);
    m_pcurve.readFrom(in);
    return in.readLogical(m_reversed).readDouble(m_value);
}
AUXStreamOut& BdyGeom_PCurve::writeTo(AUXStreamOut& out)
{
    BdyGeom::writeTo(out);
    writeNamedDef(m_pSurface.get(), out);
    m_pcurve.writeTo(out);
    return out.writeLogical(m_reversed).writeDouble(m_value);
}

BdyGeom_Plane::BdyGeom_Plane(File* pFile) : BdyGeom(pFile) {}
BdyGeom_Plane::~BdyGeom_Plane() = default;
std::string BdyGeom_Plane::entityName(std::int32_t version) const
{
    return boundaryName(version, "plane", "1");
}
AUXStreamIn& BdyGeom_Plane::readFrom(AUXStreamIn& in)
{
    BdyGeom::readFrom(in);
    in.readVector(m_planeVector).readDouble(m_planeValue0).readDouble(m_planeValue1);
    m_pCurve.reset();
    m_pCurve = readCurveDef(file(), in);
    return in;
}
AUXStreamOut& BdyGeom_Plane::writeTo(AUXStreamOut& out)
{
    BdyGeom::writeTo(out);
    out.writeVector(m_planeVector).writeDouble(m_planeValue0).writeDouble(m_planeValue1);
    writeNamedDef(m_pCurve.get(), out);
    return out;
}

BdyGeom_Circle::BdyGeom_Circle(File* pFile) : BdyGeom(pFile) {}
BdyGeom_Circle::~BdyGeom_Circle() = default;
std::string BdyGeom_Circle::entityName(std::int32_t version) const
{
    return boundaryName(version, "circle", "2");
}
// After the head and the curve there are three layouts: one for version 106 alone, one from
// kAcisV200 on with a section type, and one for the remaining versions with a plain long. The last
// two share the closing values and the sense.
AUXStreamIn& BdyGeom_Circle::readFrom(AUXStreamIn& in)
{
    BdyGeom::readFrom(in);
    m_pCurve.reset();
    m_pCurve = readCurveDef(file(), in);
    if (in.version() == kAcisV106)
    {
        in.readLong(m_hasVector);
        // The vector is on the stream just when the flag is not 0; reading it regardless would
        // shift all the fields after it.
        if (m_hasVector != 0) in.readPosition(m_sectionVector);
        // This layout ends with a long where the others have the sense, so it returns here and
        // m_reversed is left alone.
        return in.readDouble(m_startValue).readDouble(m_endValue).readLong(m_legacyCode);
    }
    if (since(in.version(), kAcisV200))
    {
        in.readEnum(m_sectionType);
        // The type decides what follows: 1 brings one vector, 2 a curve with its sense and a
        // value, 3 two vectors. For another value, such as 0, the closing values come next.
        switch (m_sectionType.value())
        {
        case 1:
            in.readPosition(m_sectionVector);
            break;
        case 2:
            m_twistCurve.readFrom(in);
            in.readLogical(m_twistReversed).readDouble(m_twistValue);
            break;
        case 3:
            in.readVector(m_twistPoint0).readVector(m_twistPoint1);
            break;
        default:
            break;
        }
    }
    else in.readLong(m_legacyType);
    return in.readDouble(m_startValue).readDouble(m_endValue).readLogical(m_reversed);
}
// Picks the layout by the target version. Each layout writes the members it reads, and nothing is
// converted between m_legacyCode, m_legacyType and m_sectionType.
AUXStreamOut& BdyGeom_Circle::writeTo(AUXStreamOut& out)
{
    BdyGeom::writeTo(out);
    writeNamedDef(m_pCurve.get(), out);
    if (out.version() == kAcisV106)
    {
        out.writeLong(m_hasVector);
        if (m_hasVector != 0) out.writePosition(m_sectionVector);
        return out.writeDouble(m_startValue).writeDouble(m_endValue).writeLong(m_legacyCode);
    }
    if (since(out.version(), kAcisV200))
    {
        out.writeEnum(m_sectionType);
        // The cases must match those in readFrom(), as the type is the reader's sole hint of what
        // follows.
        switch (m_sectionType.value())
        {
        case 1:
            out.writePosition(m_sectionVector);
            break;
        case 2:
            m_twistCurve.writeTo(out);
            out.writeLogical(m_twistReversed).writeDouble(m_twistValue);
            break;
        case 3:
            out.writeVector(m_twistPoint0).writeVector(m_twistPoint1);
            break;
        default:
            break;
        }
    }
    else out.writeLong(m_legacyType);
    return out.writeDouble(m_startValue).writeDouble(m_endValue).writeLogical(m_reversed);
}

std::string BdyGeom_DegPoint::entityName(std::int32_t version) const
{
    return boundaryName(version, "deg", "3");
}
AUXStreamIn& BdyGeom_DegPoint::readFrom(AUXStreamIn& in)
{
    BdyGeom::readFrom(in);
    // No count is stored: the fixed size of m_degPoint sets how many vectors are read, and
    // writeTo() relies on the same size.
    for (WzGeVector3d& v : m_degPoint) in.readVector(v);
    return in;
}
AUXStreamOut& BdyGeom_DegPoint::writeTo(AUXStreamOut& out)
{
    BdyGeom::writeTo(out);
    for (const WzGeVector3d& v : m_degPoint) out.writeVector(v);
    return out;
}

// Accepts the digit and the word for a piece in any version and ignores case. An unknown name
// throws before an object is made, since the length of its fields could not be known.
std::unique_ptr<BdyGeom> readBdyGeom(File* pFile, AUXStreamIn& in)
{
    AcisNestingGuard nesting(in);
    std::string name;
    in.readRecordName(name);
    std::unique_ptr<BdyGeom> pPiece;
    const char* c = name.c_str();
    if (equalsNoCase(c, "2") || equalsNoCase(c, "circle")) pPiece = std::make_unique<BdyGeom_Circle>(pFile);
    else if (equalsNoCase(c, "1") || equalsNoCase(c, "plane")) pPiece = std::make_unique<BdyGeom_Plane>(pFile);
    else if (equalsNoCase(c, "0") || equalsNoCase(c, "pcurve")) pPiece = std::make_unique<BdyGeom_PCurve>(pFile);
    else if (equalsNoCase(c, "3") || equalsNoCase(c, "deg")) pPiece = std::make_unique<BdyGeom_DegPoint>(pFile);
    else throw ABException(kAbUnresolved);
    // The piece is already owned by the unique_ptr, so it is released if reading its fields
    // throws.
    pPiece->readFrom(in);
    return pPiece;
}

void writeBdyGeom(BdyGeom& piece, AUXStreamOut& out)
{
    // The name has to suit the target version, and it goes first because readBdyGeom() chooses the
    // class from it.
    out.writeRecordName(piece.entityName(out.version()));
    piece.writeTo(out);
}
} // namespace ACIS
