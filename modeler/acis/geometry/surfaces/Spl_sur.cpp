/*
 * Holds a spline surface as a full approximation, as a summary of its knots, or as bare ranges,
 * with m_approxLevel telling which. readFrom and readShortForm start with reset, and writeTo
 * follows the same level and version tests as readFrom. bs3Surface delivers the surface to use: it
 * copies the full approximation or calls makeNurbs, and keeps the result in m_pCache or a refusal
 * in m_cacheRefused. m_pApproximation is owned or borrowed, as m_ownsApproximation says, and
 * dropApproximation frees it. Exact_spl_sur adds its own fields after those of the base.
 */
#include "modeler/acis/geometry/surfaces/Spl_sur.h"

#include <cmath>

#include "geometry/nurbs/WzGeKnotVector.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
namespace
{
// Steps the summary's range by whole knot-range lengths onto the
// approximation's, and maps the approximation's knots onto it when they
// then agree (a periodic surface saved at another period).
void alignWithSummary(BS3_Surface& surface, const WzGeInterval& summaryRange, bool inU)
{
    if (!summaryRange.isBounded()) return;
    const int n = inU ? surface.numKnotsU() : surface.numKnotsV();
    if (n < 2) return;
    const double lo = inU ? surface.knotU(0) : surface.knotV(0);
    const double hi = inU ? surface.knotU(n - 1) : surface.knotV(n - 1);
    const double span = hi - lo;
    double a = summaryRange.lowerBound();
    const double length = summaryRange.upperBound() - a;
    // Only a shift is mended: the lengths have to agree within 1e-10, and a range that already
    // starts at the first knot needs nothing.
    if (!(span > 1e-10) || !std::isfinite(span) || std::fabs(length - span) > 1e-10 || std::fabs(a - lo) <= 1e-10)
        return;
    // Floor arithmetic: a stored offset of any size shifts in one step.
    a -= std::floor((a - lo) / span + 0.5) * span;
    // With knots from 0 to 6, a summary of 12 to 18 steps back two spans to 0, and the knots are
    // mapped onto 12 to 18. A summary of 13 to 19 lands on 1, so the knots stay.
    if (std::fabs(a - lo) > 1e-10) return;
    if (inU) surface.setUKnotRange(summaryRange.lowerBound(), summaryRange.upperBound());
    else surface.setVKnotRange(summaryRange.lowerBound(), summaryRange.upperBound());
}
} // namespace

Spl_sur::Spl_sur(File* pFile) : SUBTYPE_OBJECT(pFile), m_discU(pFile), m_discV(pFile)
{
    m_approxLevel.setValue(kNone);
}

Spl_sur::~Spl_sur()
{
    dropApproximation();
}

void Spl_sur::dropApproximation()
{
    // A borrowed approximation is left to its owner. Clearing the refusal lets bs3Surface try
    // again with whatever comes next.
    if (m_ownsApproximation) delete m_pApproximation;
    m_pApproximation = nullptr;
    m_cacheRefused = false;
}

void Spl_sur::readDataVersion(AUXStreamIn& in)
{
    in.readLong(m_dataVersion);
}

void Spl_sur::writeDataVersion(AUXStreamOut& out)
{
    if (since(out.version(), kAcisV21200)) out.writeLong(m_dataVersion);
}

void Spl_sur::reset()
{
    // This must come before m_ownsApproximation is cleared, or an owned surface would leak. It
    // does not touch m_pCache, which is cleared separately.
    dropApproximation();
    m_pCache.reset();
    m_approxLevel.setValue(kNone);
    m_fitTolerance = 0.0;
    m_ownsApproximation = false;
    m_summary.clear();
    m_closureU.setValue(0);
    m_closureV.setValue(0);
    m_singularityU.setValue(0);
    m_singularityV.setValue(0);
    m_uRange = WzGeInterval(1e-12);
    m_vRange = WzGeInterval(1e-12);
    m_discU = Discontinuity_info(file());
    m_discV = Discontinuity_info(file());
    m_dataVersion = dataVersion();
}

void Spl_sur::resetApproximation(BS3_Surface*& out)
{
    dropApproximation();
    m_pApproximation = new BS3_Surface();
    m_ownsApproximation = true;
    m_approxLevel.setValue(kFull);
    out = m_pApproximation;
}

void Spl_sur::setApproximation(BS3_Surface* pApproximation, bool owned)
{
    // Thrown before anything is dropped, so a null argument leaves the present approximation in
    // place.
    if (!pApproximation) throw ABException(kAbUnresolved);
    dropApproximation();
    m_pApproximation = pApproximation;
    m_ownsApproximation = owned;
    m_approxLevel.setValue(kFull);
}

bool Spl_sur::makeNurbs(BS3_Surface& out)
{
    if (!m_pApproximation) return false;
    out = *m_pApproximation;
    return true;
}

WzGeNurbCurve3d* Spl_sur::sectionCurve(double)
{
    throw ABException(kAbNoGeometry);
}

bool Spl_sur::fixApproximation()
{
    BS3_Surface* pComputed = bs3Surface();
    if (!pComputed) return false;
    // bs3Surface returns the object m_pCache owns, so the approximation gets a copy of its own.
    // Copying first means that a failed copy leaves the old approximation in place.
    auto pCopy = std::make_unique<BS3_Surface>(*pComputed);
    dropApproximation();
    m_pApproximation = pCopy.release();
    m_ownsApproximation = true;
    m_approxLevel.setValue(kFull);
    return true;
}

BS3_Surface* Spl_sur::bs3Surface()
{
    if (m_pCache) return m_pCache.get();
    if (m_cacheRefused) return nullptr;
    std::unique_ptr<BS3_Surface> pSurface;
    if (m_approxLevel.value() == kFull && m_pApproximation)
        pSurface = std::make_unique<BS3_Surface>(*m_pApproximation);
    else
    {
        pSurface = std::make_unique<BS3_Surface>();
        if (!makeNurbs(*pSurface))
        {
            m_cacheRefused = true;
            return nullptr;
        }
    }
    if (!pSurface->hasSurface())
    {
        m_cacheRefused = true;
        return nullptr;
    }
    // At the summary level the surface was computed afresh and may lie whole periods away from the
    // stored knots. It is shifted before it is cached, so callers get the aligned knots.
    if (m_approxLevel.value() == kSummary)
    {
        alignWithSummary(*pSurface, m_summary.range(true), true);
        alignWithSummary(*pSurface, m_summary.range(false), false);
    }
    m_pCache = std::move(pSurface);
    return m_pCache.get();
}

void Spl_sur::deriveFromApproximation()
{
    if (!m_pApproximation) return;
    m_closureU.setValue(m_pApproximation->formU().value());
    m_closureV.setValue(m_pApproximation->formV().value());
    m_singularityU.setValue(m_pApproximation->singU().value());
    m_singularityV.setValue(m_pApproximation->singV().value());
    // Closure and singularity are taken even from an approximation without a surface; knots and
    // ranges need one.
    if (!m_pApproximation->hasSurface()) return;
    WzGeKnotVector ku, kv;
    m_pApproximation->getUKnots(ku);
    m_pApproximation->getVKnots(kv);
    m_summary.setKnots(std::vector<double>(ku.getPtr(), ku.getPtr() + ku.length()),
                       std::vector<double>(kv.getPtr(), kv.getPtr() + kv.length()));
    m_pApproximation->getEnvelope(m_uRange, m_vRange);
}

void Spl_sur::paramRanges(WzGeInterval& u, WzGeInterval& v) const
{
    if (m_approxLevel.value() == kSummary)
    {
        u = m_summary.range(true);
        v = m_summary.range(false);
        return;
    }
    u = WzGeInterval(1e-12);
    v = WzGeInterval(1e-12);
}

AUXStreamIn& Spl_sur::readFrom(AUXStreamIn& in)
{
    reset();
    // Older streams carry no level and are read as a full approximation.
    if (since(in.version(), kAcisV500)) in.readEnum(m_approxLevel);
    else m_approxLevel.setValue(kFull);
    switch (m_approxLevel.value())
    {
    case kFull:
    {
        if (!m_pApproximation)
        {
            m_pApproximation = new BS3_Surface();
            m_ownsApproximation = true;
        }
        m_pApproximation->readFrom(in);
        if (since(in.version(), kAcisV103)) in.readDouble(m_fitTolerance);
        // The full form stores no closure, singularity or ranges of its own, so they come from the
        // approximation just read.
        deriveFromApproximation();
        break;
    }
    case kSummary:
        m_summary.readFrom(in);
        in.readDouble(m_fitTolerance);
        in.readEnum(m_closureU).readEnum(m_closureV).readEnum(m_singularityU).readEnum(m_singularityV);
        break;
    default:
        in.readInterval(m_uRange).readInterval(m_vRange);
        in.readEnum(m_closureU).readEnum(m_closureV).readEnum(m_singularityU).readEnum(m_singularityV);
        break;
    }
    if (since(in.version(), kAcisV300))
    {
        m_discU.readFrom(in);
        m_discV.readFrom(in);
    }
    return in;
}

AUXStreamOut& Spl_sur::writeTo(AUXStreamOut& out)
{
    // A stream before version 500 has no place for the level, and readFrom takes it as full.
    // Another level is therefore refused before a value is written.
    if (since(out.version(), kAcisV500)) out.writeEnum(m_approxLevel);
    else if (m_approxLevel.value() != kFull) throw ABException(kAbUnresolved);
    switch (m_approxLevel.value())
    {
    case kFull:
        if (!m_pApproximation) throw ABException(kAbUnresolved);
        m_pApproximation->writeTo(out);
        if (since(out.version(), kAcisV103))
        {
            out.writeDouble(m_fitTolerance);
            out.writeNewLine();
        }
        break;
    case kSummary:
        m_summary.writeTo(out);
        out.writeNewLine();
        out.writeDouble(m_fitTolerance);
        out.writeEnum(m_closureU).writeEnum(m_closureV).writeEnum(m_singularityU).writeEnum(m_singularityV);
        out.writeNewLine();
        break;
    default:
        out.writeInterval(m_uRange).writeInterval(m_vRange);
        out.writeNewLine();
        out.writeEnum(m_closureU).writeEnum(m_closureV);
        out.writeNewLine();
        out.writeEnum(m_singularityU).writeEnum(m_singularityV);
        out.writeNewLine();
        break;
    }
    if (since(out.version(), kAcisV300))
    {
        m_discU.writeTo(out);
        m_discV.writeTo(out);
    }
    return out;
}

void Spl_sur::readShortForm(AUXStreamIn& in)
{
    reset();
    // The stored ranges are all the data there is; nothing approximates it.
    m_approxLevel.setValue(kNone);
    in.readInterval(m_uRange).readInterval(m_vRange);
    if (since(in.version(), kAcisV300))
    {
        m_discU.readFrom(in);
        m_discV.readFrom(in);
    }
}

void Spl_sur::writeShortForm(AUXStreamOut& out)
{
    // No level is written: readShortForm sets it to none, so this form carries neither an
    // approximation nor a summary.
    out.writeInterval(m_uRange).writeInterval(m_vRange);
    out.writeNewLine();
    if (since(out.version(), kAcisV300))
    {
        m_discU.writeTo(out);
        m_discV.writeTo(out);
    }
}

void Spl_sur::readOwnFlag(AUXStreamIn& in)
{
    m_subtypeFlag.setValue(false);
    in.readLogical(m_subtypeFlag);
}

void Spl_sur::writeOwnFlag(AUXStreamOut& out)
{
    out.writeLogical(m_subtypeFlag);
}

void Spl_sur::writeAsExact(AUXStreamOut& out)
{
    // The qualified call leaves out a subclass's own fields. What follows repeats the layout of
    // Exact_spl_sur::writeTo, so that its readFrom can take it, with a false flag and a default
    // extend type.
    Spl_sur::writeTo(out);
    if (since(out.version(), kAcisV21500)) out.writeLogical(AUXLogicalTF(false));
    if (since(out.version(), kAcisV201))
    {
        // The ranges run from the first to the last knot, so a surface is needed at every level;
        // knots 0, 0, 1, 1 give 0 to 1.
        BS3_Surface* pSurface = bs3Surface();
        if (!pSurface) throw ABException(kAbUnresolved);
        const int nu = pSurface->numKnotsU(), nv = pSurface->numKnotsV();
        out.writeInterval(WzGeInterval(pSurface->knotU(0), pSurface->knotU(nu - 1), 1e-12));
        out.writeInterval(WzGeInterval(pSurface->knotV(0), pSurface->knotV(nv - 1), 1e-12));
    }
    if (since(out.version(), kAcisV21200)) out.writeEnum(Enum::ExactSplSurExtendType());
}

std::string Exact_spl_sur::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? "exact_spl_sur" : "exactsur";
}

AUXStreamIn& Exact_spl_sur::readFrom(AUXStreamIn& in)
{
    Spl_sur::readFrom(in);
    // The flag and the extend type get defaults first, for streams that lack them. Fields come in
    // stream order, not version order: the flag of version 21500 stands before the ranges of
    // version 201.
    m_flagT.setValue(false);
    if (since(in.version(), kAcisV21500)) in.readLogical(m_flagT);
    if (since(in.version(), kAcisV201)) in.readInterval(m_exactURange).readInterval(m_exactVRange);
    m_extendType.setValue(0);
    if (since(in.version(), kAcisV21200)) in.readEnum(m_extendType);
    return in;
}

AUXStreamOut& Exact_spl_sur::writeTo(AUXStreamOut& out)
{
    // Must keep the order and version tests of readFrom; a field added here belongs in
    // writeAsExact too.
    Spl_sur::writeTo(out);
    if (since(out.version(), kAcisV21500)) out.writeLogical(m_flagT);
    if (since(out.version(), kAcisV201)) out.writeInterval(m_exactURange).writeInterval(m_exactVRange);
    if (since(out.version(), kAcisV21200)) out.writeEnum(m_extendType);
    return out;
}
} // namespace ACIS
