/*
 * Reads, writes and evaluates blend surfaces that run between two supports along a spine.
 * Blend_spl_sur handles the common fields, and the derived classes put their own before or after
 * them, so each reader and its writer must keep the same order and the same version tests. Ranges
 * and closure flags are stored among the blend's fields before kAcisV500 and come from the Spl_sur
 * part from then on. Where a version cannot hold a blend, the writer puts out the exact surface
 * instead. The rolling-ball blend can also build its NURBS surface from the supports, the spine
 * and the first offset.
 */
#include "modeler/acis/geometry/splines/Blend_spl_sur.h"

#include <cmath>
#include <cstring>

#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisFile.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/surfaces/WzGeExternalBoundedSurface.h"
#include "geometry/surfaces/WzGeRollingBallBlend.h"
#include "modeler/acis/geometry/curves/CurveDef.h"
#include "modeler/acis/geometry/curves/EllipseDef.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSSurface.h"
#include "modeler/acis/geometry/splines/blendSupportExternalImpl.h"
#include "modeler/acis/geometry/laws/BlendSupport.h"
#include "modeler/acis/geometry/splines/AcisDefinitionLookups.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
namespace
{
// The count is a code rather than a plain number: -1 means no radius function and no cross section
// follow, 1 means two radius functions, and other values mean one.
bool namedNoRadius(const Enum::RadiusCount& count)
{
    return count.value() == -1;
}

// Two different form values count as closed, so the 0 or 1 kept in m_uClosed and m_vClosed no
// longer tells them apart.
bool closedForm(const Enum::Bs_BigForm& form)
{
    return form.value() == 1 || form.value() == 2;
}
} // namespace

Blend_spl_sur::Blend_spl_sur(File* pFile) : Spl_sur(pFile), m_crossSection(pFile)
{
    // With -1 a new blend has no radius functions, and writeTo does not ask for them.
    m_radiusCount.setValue(-1);
}

Blend_spl_sur::~Blend_spl_sur() = default;

AUXStreamIn& Blend_spl_sur::readFrom(AUXStreamIn& in)
{
    // Everything owned is dropped before reading. The radius functions are read for some counts
    // and not for others, so without this a second read could keep those of the first.
    m_pSupport1.reset();
    m_pSupport2.reset();
    m_pSpine.reset();
    m_pRadius1.reset();
    m_pRadius2.reset();
    m_pSupport1 = readBlendSupport(file(), in);
    m_pSupport2 = readBlendSupport(file(), in);
    m_pSpine = readCurveDef(file(), in);
    in.readDouble(m_offset1).readDouble(m_offset2);
    // The supports get the magnitude, while the members keep the sign for writeTo.
    if (m_pSupport1) m_pSupport1->setOffset(std::fabs(m_offset1));
    if (m_pSupport2) m_pSupport2->setOffset(std::fabs(m_offset2));
    in.readEnum(m_radiusCount);
    if (!namedNoRadius(m_radiusCount))
    {
        m_pRadius1 = readVarRadius(file(), in);
        if (m_radiusCount.value() == 1) m_pRadius2 = readVarRadius(file(), in);
        m_crossSection.readFrom(in);
    }
    if (before(in.version(), kAcisV500))
    {
        // The limit range stands between the u and v ranges, and u and v go through locals because
        // the base holds them behind setters.
        WzGeInterval u(1e-12), v(1e-12);
        in.readInterval(u).readInterval(m_uLimitRange).readInterval(v);
        in.readLong(m_uClosed).readLong(m_vClosed);
        setURange(u);
        setVRange(v);
    }
    else in.readInterval(m_uLimitRange);
    if (since(in.version(), kAcisV201))
    {
        in.readInterval(m_spineRange).readLong(m_auxLong1).readDouble(m_auxDouble1).readDouble(m_auxDouble2);
        in.readLong(m_auxLong2);
    }
    if (since(in.version(), kAcisV500))
    {
        // The base must be read first, since the summary and the closure forms used below belong
        // to it. The flags are derived here, not read, so that a later write before kAcisV500 has
        // values for them.
        Spl_sur::readFrom(in);
        if (approxLevel().value() == kSummary)
        {
            setURange(summary().range(true));
            setVRange(summary().range(false));
        }
        m_uClosed = closedForm(closure(true)) ? 1 : 0;
        m_vClosed = closedForm(closure(false)) ? 1 : 0;
    }
    // The flag and the longs are cleared first, so a stream too old to hold them leaves no values
    // from an earlier read. The flag stands before the longs although it belongs to a later
    // version; writeTo keeps the same order.
    m_subtypeFlag.setValue(false);
    if (since(in.version(), kAcisV21500)) in.readLogical(m_subtypeFlag);
    m_trailingLong[0] = m_trailingLong[1] = m_trailingLong[2] = 0;
    if (since(in.version(), kAcisV21200))
        in.readLong(m_trailingLong[0]).readLong(m_trailingLong[1]).readLong(m_trailingLong[2]);
    return in;
}

// Fills unbounded ranges from bounded ones. The spine range comes from v, or else from the spine
// curve, which then sets v as well; after that v borrows from the spine range, and u and its limit
// range borrow from each other. With v = [0, 5] and no spine range, the spine range becomes [0,
// 5]. Without a spine curve, and with v and the spine range both unbounded, those two stay
// unbounded.
void Blend_spl_sur::completeRanges()
{
    if (!m_spineRange.isBounded())
    {
        if (vRange().isBounded()) m_spineRange = vRange();
        else if (m_pSpine)
        {
            const WzGeInterval range = m_pSpine->range().isBounded()
                                           ? m_pSpine->range()
                                           : WzGeInterval(m_pSpine->startParam(), m_pSpine->endParam(), 1e-12);
            setVRange(range);
            m_spineRange = range;
        }
    }
    if (!vRange().isBounded()) setVRange(m_spineRange);
    if (!uRange().isBounded()) setURange(m_uLimitRange);
    else if (!m_uLimitRange.isBounded()) m_uLimitRange = uRange();
}

AUXStreamOut& Blend_spl_sur::writeTo(AUXStreamOut& out)
{
    if (!m_pSupport1 || !m_pSupport2) throw ABException(kAbUnresolved);
    writeBlendSupport(*m_pSupport1, out);
    writeBlendSupport(*m_pSupport2, out);
    writeNamedDef(m_pSpine.get(), out);
    out.writeDouble(m_offset1).writeDouble(m_offset2);
    out.writeNewLine();
    out.writeEnum(m_radiusCount);
    if (!namedNoRadius(m_radiusCount))
    {
        if (!m_pRadius1) throw ABException(kAbUnresolved);
        writeVarRadius(*m_pRadius1, out);
        if (m_radiusCount.value() == 1)
        {
            if (!m_pRadius2) throw ABException(kAbUnresolved);
            writeVarRadius(*m_pRadius2, out);
        }
        m_crossSection.writeTo(out);
    }
    out.writeNewLine();
    if (since(out.version(), kAcisV500)) out.writeInterval(m_uLimitRange);
    else
    {
        // This changes the blend itself, so later writes put out the completed ranges too. It must
        // come before the intervals below and before m_spineRange further down.
        if (out.version() <= kAcisV400) completeRanges();
        out.writeInterval(uRange()).writeInterval(m_uLimitRange).writeInterval(vRange());
        out.writeLong(m_uClosed).writeLong(m_vClosed);
        out.writeNewLine();
    }
    if (since(out.version(), kAcisV201))
    {
        out.writeInterval(m_spineRange);
        out.writeNewLine();
        out.writeLong(m_auxLong1).writeDouble(m_auxDouble1).writeDouble(m_auxDouble2);
        out.writeNewLine();
        out.writeLong(m_auxLong2);
        out.writeNewLine();
    }
    if (since(out.version(), kAcisV500)) Spl_sur::writeTo(out);
    if (since(out.version(), kAcisV21500)) out.writeLogical(m_subtypeFlag);
    if (since(out.version(), kAcisV21200))
        out.writeLong(m_trailingLong[0]).writeLong(m_trailingLong[1]).writeLong(m_trailingLong[2]);
    return out;
}

std::string Rb_Blend_spl_sur::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? "rb_blend_spl_sur" : "rbblnsur";
}

// Needs the spine and both supports. A false return before the final call leaves the output
// surface untouched.
bool Rb_Blend_spl_sur::makeNurbs(BS3_Surface& out)
{
    if (!m_pSpine || !m_pSupport1 || !m_pSupport2) return false;
    std::unique_ptr<WzGeCurve3d> pSpine(m_pSpine->makeGeCurve(WzGeInterval(1e-12)));
    if (!pSpine) return false;
    const WzGeInterval& bounds = m_spineRange.isBounded() ? m_spineRange : vRange();
    const bool ellipse = dynamic_cast<EllipseDef*>(m_pSpine.get()) != nullptr;
    // A closed spine has no ends of its own to stop at, so it is cut to an explicit interval; an
    // open one that is not an ellipse keeps its own. An ellipse starts from the defaults 0 to 2
    // pi, other closed curves from their own interval. An infinite, empty or reversed result gives
    // no surface.
    if (ellipse || pSpine->isClosed())
    {
        double a = 0.0, b = 2.0 * M_PI;
        if (!ellipse)
        {
            WzGeInterval own;
            pSpine->getInterval(own);
            a = own.lowerBound();
            b = own.upperBound();
        }
        ABc_NURBSSurface::rangeWithDefaults(bounds, a, b);
        if (!std::isfinite(a) || !std::isfinite(b) || !(b > a)) return false;
        pSpine->setInterval(WzGeInterval(a, b, 1e-12));
    }
    // The adaptors and the bounded surfaces over them live on this frame
    // and go on every path.
    blendSupportExternalImpl adaptor1(m_pSupport1.get()), adaptor2(m_pSupport2.get());
    // Declared after the adaptors, so these surfaces are destroyed before the adaptors they point
    // to.
    const WzGeExternalBoundedSurface surface1(static_cast<WzIGeExtSurface*>(&adaptor1), 0, false);
    const WzGeExternalBoundedSurface surface2(static_cast<WzIGeExtSurface*>(&adaptor2), 0, false);
    return makeRollingBallBlendSurface(out, *pSpine, &surface1, &surface2, std::fabs(m_offset1), 0);
}

std::string G2_Blend_spl_sur::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? "g2_blend_spl_sur" : "exactsur";
}

AUXStreamIn& G2_Blend_spl_sur::readFrom(AUXStreamIn& in)
{
    // The two values stand ahead of the common fields, unlike the extra fields of
    // Var_blend_spl_sur, which follow them.
    in.readDouble(m_g2Value1).readDouble(m_g2Value2);
    return Blend_spl_sur::readFrom(in);
}

AUXStreamOut& G2_Blend_spl_sur::writeTo(AUXStreamOut& out)
{
    // This test must agree with subtypeName, which gives exactsur for the same versions; otherwise
    // the name and the fields would not match.
    if (before(out.version(), kAcisV21200))
    {
        writeAsExact(out);
        return out;
    }
    out.writeDouble(m_g2Value1).writeDouble(m_g2Value2);
    return Blend_spl_sur::writeTo(out);
}

Var_blend_spl_sur::Var_blend_spl_sur(File* pFile) : Blend_spl_sur(pFile) {}
Var_blend_spl_sur::~Var_blend_spl_sur() = default;

AUXStreamIn& Var_blend_spl_sur::readFrom(AUXStreamIn& in)
{
    Blend_spl_sur::readFrom(in);
    m_pGuideCurve.reset();
    m_pGuideCurve = readCurveDef(file(), in);
    in.readLogical(m_convex);
    // A stream before kAcisV400 leaves m_envelope as it is, which is true in a new object.
    if (since(in.version(), kAcisV400)) in.readLogical(m_envelope);
    if (since(in.version(), kAcisV21200))
    {
        in.readInterval(m_guideRange);
        m_guidePcurve0.readFrom(in);
        m_guidePcurve1.readFrom(in);
    }
    return in;
}

AUXStreamOut& Var_blend_spl_sur::writeTo(AUXStreamOut& out)
{
    Blend_spl_sur::writeTo(out);
    writeNamedDef(m_pGuideCurve.get(), out);
    out.writeNewLine();
    out.writeLogical(m_convex);
    out.writeNewLine();
    if (since(out.version(), kAcisV400))
    {
        out.writeLogical(m_envelope);
        out.writeNewLine();
    }
    if (since(out.version(), kAcisV21200))
    {
        out.writeInterval(m_guideRange);
        m_guidePcurve0.writeTo(out);
        m_guidePcurve1.writeTo(out);
    }
    return out;
}

std::string Srf_srf_v_bl_spl_sur::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? "srf_srf_v_bl_spl_sur" : "srfsrfblndsur";
}

AUXStreamOut& Srf_srf_v_bl_spl_sur::writeTo(AUXStreamOut& out)
{
    // The position and the subtype counter are noted before any field goes out, since both must be
    // restored if the write is abandoned halfway.
    const std::int64_t start = out.position();
    File* pFile = file();
    const std::int32_t counter = pFile ? pFile->subtypeCounter() : 0;
    try
    {
        return Var_blend_spl_sur::writeTo(out);
    }
    catch (const ABException& e)
    {
        // Other failures are passed on with the partial output left in place.
        if (e.code() != kAbRadiusVersion) throw;
    }
    // The name token was the last thing written before the fields: the
    // exact surface is written over it and whatever followed is dropped.
    const std::string name = subtypeName(out.version());
    // The bytes the name takes up: its characters plus two in binary or one in text. For
    // srfsrfblndsur, 13 characters, that is 15 or 14, so with start at 100 a binary stream goes
    // back to 85. The comparison with start keeps the seek from going before the beginning of the
    // stream.
    const std::int64_t nameLength = static_cast<std::int64_t>(name.size()) + (out.isBinary() ? 2 : 1);
    if (before(out.version(), kAcisV21200) && start >= nameLength)
    {
        out.seek(start - nameLength, 0);
        out.truncate();
        out.writeRecordName("exactsur");
    }
    else
    {
        // A data version stands between the name and the fields; the
        // fields alone are taken back.
        out.seek(start, 0);
        out.truncate();
    }
    // Numbers handed out while writing the dropped fields are returned, so that the numbering
    // matches what the stream really holds.
    if (pFile) pFile->takeBackSubtypeNumbers(counter);
    writeAsExact(out);
    return out;
}
} // namespace ACIS
