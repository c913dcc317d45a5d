/*
 * Streams parameter curves and yields them as 2D NURBS curves. A PCurve either holds its own
 * definition, whose subtype supplies the data, or refers to an Intcurve and takes one of that
 * curve's two parameter curves; m_refKind decides which, both when streaming and in getParamCurve.
 * A reference has to go through resolveReferences after reading before getParamCurve can use it.
 * The u and v offsets live in m_def in both forms. The registration at the end ties the names in a
 * stream to these classes.
 */
#include "modeler/acis/geometry/curves/AcisCurveRecords.h"

#include <iterator>

#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/geometry/curves/AcisParamCurveReversal.h"
#include "modeler/acis/geometry/curves/Int_cur.h"
#include "modeler/acis/geometry/curves/Intcurve.h"
#include "modeler/acis/geometry/curves/PCurve.h"
#include "modeler/acis/geometry/curves/Par_cur.h"
#include "modeler/acis/geometry/splines/AcisDefinitionLookups.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"
#include "modeler/acis/records/AcisRecordFactory.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
Exp_par_cur::Exp_par_cur(File* pFile) : Par_cur(pFile) {}
// Defined where SurfaceDef.h is included, since deleting through m_pSurface needs the complete
// type.
Exp_par_cur::~Exp_par_cur() = default;

// The name depends on the target version; kParCurSubtypes lists both spellings, so either one can
// be read.
std::string Exp_par_cur::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? "exp_par_cur" : "exppc";
}

void Exp_par_cur::setSurface(std::unique_ptr<SurfaceDef> pSurface)
{
    m_pSurface = std::move(pSurface);
}

AUXStreamIn& Exp_par_cur::readFrom(AUXStreamIn& in)
{
    m_pcurve.readFrom(in);
    in.readDouble(m_fitTolerance);
    // Dropping the old surface first means that a read that throws cannot leave it paired with the
    // new curve.
    m_pSurface.reset();
    m_pSurface = readSurfaceDef(file(), in);
    return in;
}

AUXStreamOut& Exp_par_cur::writeTo(AUXStreamOut& out)
{
    // Checked before the first field goes out, because the surface is a required part of the
    // layout.
    if (!m_pSurface) throw ABException(kAbUnresolved);
    m_pcurve.writeTo(out);
    out.writeDouble(m_fitTolerance);
    out.writeNewLine();
    writeNamedDef(m_pSurface.get(), out);
    out.writeNewLine();
    return out;
}

std::string Law_par_cur::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? "law_par_cur" : "lawpc";
}

AUXStreamIn& Law_par_cur::readFrom(AUXStreamIn& in)
{
    // A law subtype is an explicit one with a law and two doubles appended, so the inherited
    // fields must be streamed first.
    Exp_par_cur::readFrom(in);
    m_law.readFrom(in);
    return in.readDouble(m_lawLower).readDouble(m_lawUpper);
}

AUXStreamOut& Law_par_cur::writeTo(AUXStreamOut& out)
{
    Exp_par_cur::writeTo(out);
    m_law.writeTo(out);
    return out.writeDouble(m_lawLower).writeDouble(m_lawUpper);
}

std::string Imp_par_cur::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? "imp_par_cur" : "imppc";
}

AUXStreamIn& Imp_par_cur::readFrom(AUXStreamIn& in)
{
    m_intcurve.readFrom(in);
    return in.readLogical(m_side);
}

AUXStreamOut& Imp_par_cur::writeTo(AUXStreamOut& out)
{
    m_intcurve.writeTo(out);
    return out.writeLogical(m_side);
}

// Stores no 2D data itself: the curve is borrowed from the intcurve's Int_cur, the first one when
// m_side is true, else the second. The pointer refers into that object and is null when there is
// none. surface() chooses by the same flag, so curve and surface stay a pair.
const BS2_Curve* Imp_par_cur::pcurveData() const
{
    Int_cur* pInt = m_intcurve.intCur();
    if (!pInt) return nullptr;
    return m_side.value() ? &pInt->pcurve1() : &pInt->pcurve2();
}

SurfaceDef* Imp_par_cur::surface() const
{
    Int_cur* pInt = m_intcurve.intCur();
    if (!pInt) return nullptr;
    return m_side.value() ? pInt->surface1() : pInt->surface2();
}

AUXStreamIn& PCurveDef::readFrom(AUXStreamIn& in)
{
    in.readLogical(m_reversed);
    // readSubtype needs the file, because the file owns the subtype it returns.
    if (!file()) throw ABException(kAbUnresolved);
    // The subtype belongs to the file; the definition only refers to it.
    m_pSubtype = readSubtype(*file(), in);
    return readOffsets(in);
}

AUXStreamOut& PCurveDef::writeTo(AUXStreamOut& out)
{
    out.writeLogical(m_reversed);
    // An own definition cannot be written for versions before kAcisV105, whereas PCurve still
    // writes the reference form there, without offsets.
    if (before(out.version(), kAcisV105)) throw ABException(kAbUnresolved);
    writeSubtype(m_pSubtype, out);
    return writeOffsets(out);
}

AUXStreamIn& PCurveDef::readOffsets(AUXStreamIn& in)
{
    return in.readDouble(m_uOffset).readDouble(m_vOffset);
}

AUXStreamOut& PCurveDef::writeOffsets(AUXStreamOut& out)
{
    return out.writeDouble(m_uOffset).writeDouble(m_vOffset);
}

AUXStreamIn& PCurve::readFrom(AUXStreamIn& in)
{
    ENTITYPatTemplate::readFrom(in);
    in.readLong(m_refKind);
    // Zero means an own definition follows; any other value means a pointer to a curve record.
    if (m_refKind != 0)
    {
        in.readPointer(m_curveRef);
        // Older streams hold no offsets for a reference, so they are cleared first; otherwise a
        // second read into this object would keep the previous ones.
        m_def.setOffsets(0.0, 0.0);
        if (since(in.version(), kAcisV105)) m_def.readOffsets(in);
    }
    else m_def.readFrom(in);
    // The compact form omits this number, which then counts as 1.
    m_extraLong = 1;
    if (!in.compactForm()) in.readLong(m_extraLong);
    return in;
}

AUXStreamOut& PCurve::writeTo(AUXStreamOut& out)
{
    ENTITYPatTemplate::writeTo(out);
    out.writeLong(m_refKind);
    if (m_refKind != 0)
    {
        out.writePointer(m_curveRef);
        if (since(out.version(), kAcisV105)) m_def.writeOffsets(out);
    }
    else m_def.writeTo(out);
    if (!out.compactForm()) out.writeLong(m_extraLong);
    return out;
}

void PCurve::resolveReferences(bool collect)
{
    ENTITYPatTemplate::resolveReferences(collect);
    // The own definition has no record pointer to resolve, so m_curveRef is left alone for kind 0.
    if (m_refKind != 0) m_curveRef.resolve(file(), collect);
}

// Turns the record into a reference to the intcurve's first parameter curve: getParamCurve treats
// 1 and -1 alike and would need 2 or -2 for the second.
void PCurve::setIntcurveReference(ENTITY* pIntcurve, bool negative)
{
    m_refKind = negative ? -1 : 1;
    m_curveRef.set(pIntcurve);
    m_extraLong = 0;
}

namespace
{
// Shifting each control point by the same amount shifts the whole curve, with knots and weights
// untouched. An offset of (2, 0) moves (0.5, 1) to (2.5, 1).
void translateCurve2d(WzGeNurbCurve2d& curve, double du, double dv)
{
    for (int i = 0; i < curve.numControlPoints(); ++i)
    {
        WzGePoint2d p = curve.controlPointAt(i);
        curve.setControlPointAt(i, WzGePoint2d(p.x + du, p.y + dv));
    }
}
} // namespace

// Answers false when there is nothing to give: a subtype that is absent, not a Par_cur or without
// a curve, a kind outside -2 to 2, or a reference that is unresolved or not an Intcurve.
bool PCurve::getParamCurve(WzGeNurbCurve2d& out) const
{
    if (m_refKind == 0)
    {
        const auto* pPar = dynamic_cast<const Par_cur*>(m_def.subtype());
        const BS2_Curve* pData = pPar ? pPar->pcurveData() : nullptr;
        if (!pData || !pData->hasCurve()) return false;
        out = pData->curve();
        // The reversal flag belongs to the own definition; the reference form below does not
        // consult it.
        if (m_def.isReversed()) reverseParamCurve(out);
        translateCurve2d(out, m_def.uOffset(), m_def.vOffset());
        return true;
    }
    if (m_refKind < -2 || m_refKind > 2 || !m_curveRef.isResolved()) return false;
    auto* pIntcurve = dynamic_cast<const Intcurve*>(m_curveRef.get());
    if (!pIntcurve) return false;
    // The sign of the kind changes nothing.
    const bool first = m_refKind == 1 || m_refKind == -1;
    if (!pIntcurve->curveDef().getPcurve(out, first)) return false;
    if (!WzGeVector2d(m_def.uOffset(), m_def.vOffset()).isZeroLength())
        translateCurve2d(out, m_def.uOffset(), m_def.vOffset());
    return true;
}

namespace
{
template <class T>
SUBTYPE_OBJECT* createParCurOf(File* pFile)
{
    return new T(pFile);
}
template <class T>
Definition* createPCurveDefOf(File* pFile)
{
    return new T(pFile);
}
ENTITY* createPCurveRecord(File* pFile)
{
    return new PCurve(pFile);
}

const RecordRow kPCurveRecords[] = {
    {PCurve::kRecordName, createPCurveRecord},
};
const DefinitionRow kPCurveDefinitions[] = {
    {PCurveDef::kName, createPCurveDefOf<PCurveDef>},
    {Null_pcurveDef::kName, createPCurveDefOf<Null_pcurveDef>},
};
// Old and new spellings share a factory; subtypeName picks between them again on writing.
const SubtypeRow kParCurSubtypes[] = {
    {"exppc", createParCurOf<Exp_par_cur>},
    {"exp_par_cur", createParCurOf<Exp_par_cur>},
    {"imppc", createParCurOf<Imp_par_cur>},
    {"imp_par_cur", createParCurOf<Imp_par_cur>},
    {"lawpc", createParCurOf<Law_par_cur>},
    {"law_par_cur", createParCurOf<Law_par_cur>},
};
} // namespace

void registerPCurveRecords()
{
    registerRecords(kPCurveRecords, std::size(kPCurveRecords));
    registerDefinitions(kPCurveDefinition, kPCurveDefinitions, std::size(kPCurveDefinitions));
    registerSubtypes(kParCurSubtypes, std::size(kParCurSubtypes));
}
} // namespace ACIS
