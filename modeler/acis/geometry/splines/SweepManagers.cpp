/*
 * Reads and writes the profile and path managers of a sweep surface as plain field sequences,
 * without evaluating anything. A derived manager lets its base handle the shared fields first and
 * then continues in the same stream, so the call order is the file layout. Flags read along the
 * way decide whether the fields after them exist, and version gates decide which fields a given
 * release has. Each write mirrors its read field by field, so a change to one side needs the same
 * change on the other.
 */
#include "modeler/acis/geometry/splines/SweepManagers.h"

#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/geometry/curves/CurveDef.h"
#include "modeler/acis/geometry/laws/LawDef.h"
#include "modeler/acis/geometry/laws/Law_Data.h"
#include "modeler/acis/geometry/splines/AcisDefinitionLookups.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
// Constructor and destructor are defined here because the header only forward declares Law_Data,
// and destroying the owned items needs the complete type.
SweepLawSlot::SweepLawSlot() = default;
SweepLawSlot::~SweepLawSlot() = default;

void SweepLawSlot::read(File* pFile, AUXStreamIn& in)
{
    // Items are appended below, so a slot that is read twice would otherwise keep the laws of the
    // first read in front of the new ones.
    data.clear();
    in.readString(formula);
    std::int32_t count = 0;
    in.readLong(count);
    // A kind name and a field at least per item; the list grows as read.
    in.checkCount(count, 2);
    for (std::int32_t i = 0; i < count; ++i) data.push_back(readLawData(pFile, in));
}

void SweepLawSlot::write(AUXStreamOut& out)
{
    out.writeString(formula);
    out.writeLong(static_cast<std::int32_t>(data.size()));
    // Each item goes out as its kind name and then its own fields, the order readLawData takes
    // them in. The name is asked for at the target version, since it may differ between releases.
    // The list must hold no null, as every entry is dereferenced.
    for (const std::unique_ptr<Law_Data>& pData : data)
    {
        out.writeNewLine();
        out.writeString(pData->entityName(out.version()));
        pData->writeTo(out);
    }
}

ProfileManager::ProfileManager(File* pFile) : SweepProfileManager(pFile)
{
    // The frame starts with zero axes. A profile read before kAcisV21500 brings no frame, so
    // writing it at a later version sends out this one.
    m_frame.setCoordSystem(WzGePoint3d(), WzGeVector3d(0, 0, 0), WzGeVector3d(0, 0, 0), WzGeVector3d(0, 0, 0));
}

ProfileManager::~ProfileManager() = default;

AUXStreamIn& ProfileManager::readFrom(AUXStreamIn& in)
{
    m_pProfile = readCurveDef(file(), in);
    in.readInterval(m_profileRange);
    in.readLogical(m_planarFlag);
    // The plane is in the stream only for a planar profile. The normal is brought to unit length
    // on reading, so a stored (0, 0, 2) is written back as (0, 0, 1).
    if (m_planarFlag.value())
    {
        in.readPosition(m_planePoint).readVector(m_planeNormal);
        m_planeNormal.normalize();
    }
    if (since(in.version(), kAcisV21500))
    {
        WzGePoint3d origin;
        WzGeVector3d x, y, z;
        in.readPosition(origin).readVector(x).readVector(y).readVector(z);
        m_frame.setCoordSystem(origin, x, y, z);
    }
    return in;
}

AUXStreamOut& ProfileManager::writeTo(AUXStreamOut& out)
{
    writeNamedDef(m_pProfile.get(), out);
    out.writeInterval(m_profileRange);
    out.writeLogical(m_planarFlag);
    if (m_planarFlag.value()) out.writePosition(m_planePoint).writeVector(m_planeNormal);
    if (since(out.version(), kAcisV21500))
    {
        // The matrix is taken apart into the same origin and three axes that readFrom built it
        // from.
        WzGePoint3d origin;
        WzGeVector3d x, y, z;
        m_frame.getCoordSystem(origin, x, y, z);
        out.writePosition(origin).writeVector(x).writeVector(y).writeVector(z);
    }
    out.writeNewLine();
    return out;
}

ProfileDraftManager::ProfileDraftManager(File* pFile) : ProfileManager(pFile) {}
ProfileDraftManager::~ProfileDraftManager() = default;

AUXStreamIn& ProfileDraftManager::readFrom(AUXStreamIn& in)
{
    // The draft fields follow the complete profile, the frame included, so the base has to consume
    // its part first.
    ProfileManager::readFrom(in);
    m_draft.read(file(), in);
    in.readInterval(m_draftRange).readVector(m_draftVector);
    return in;
}

AUXStreamOut& ProfileDraftManager::writeTo(AUXStreamOut& out)
{
    ProfileManager::writeTo(out);
    m_draft.write(out);
    out.writeInterval(m_draftRange).writeVector(m_draftVector);
    return out;
}

SweepPathManager::SweepPathManager(File* pFile) : BASE_OBJECT(pFile) {}
SweepPathManager::~SweepPathManager() = default;

AUXStreamIn& SweepPathManager::readFrom(AUXStreamIn& in)
{
    // Kept for readVersion(); writing goes by the version of the output stream instead.
    m_readVersion = in.version();
    in.readLogical(m_zFlag);
    m_pPath = readCurveDef(file(), in);
    in.readInterval(m_pathRange).readDouble(m_pathParam);
    in.readLogical(m_scaleFlag);
    // The law is read only when the scale flag is set. Clearing it here keeps a law from an
    // earlier read out of scaleLaw() when this stream has none.
    m_law.formula.clear();
    m_law.data.clear();
    if (m_scaleFlag.value()) m_law.read(file(), in);
    return in;
}

AUXStreamOut& SweepPathManager::writeTo(AUXStreamOut& out)
{
    out.writeLogical(m_zFlag);
    out.writeNewLine();
    writeNamedDef(m_pPath.get(), out);
    out.writeNewLine();
    out.writeInterval(m_pathRange).writeDouble(m_pathParam);
    out.writeLogical(m_scaleFlag);
    if (m_scaleFlag.value()) m_law.write(out);
    return out;
}

AUXStreamIn& PathLawManager::readFrom(AUXStreamIn& in)
{
    SweepPathManager::readFrom(in);
    // With the scale flag set, two laws stand in the stream: the base has put the first in m_law,
    // and this one goes to m_ownLaw.
    m_ownLaw.read(file(), in);
    // Streams before kAcisV21800 carry no twist flag, so it is set to false first and goes out as
    // false at a newer version.
    m_twistFlag.setValue(false);
    if (since(in.version(), kAcisV21800)) in.readLogical(m_twistFlag);
    return in;
}

AUXStreamOut& PathLawManager::writeTo(AUXStreamOut& out)
{
    SweepPathManager::writeTo(out);
    m_ownLaw.write(out);
    if (since(out.version(), kAcisV21800)) out.writeLogical(m_twistFlag);
    return out;
}

Path2RailManager::Path2RailManager(File* pFile) : SweepPathManager(pFile) {}
Path2RailManager::~Path2RailManager() = default;

AUXStreamIn& Path2RailManager::readFrom(AUXStreamIn& in)
{
    SweepPathManager::readFrom(in);
    // The branch without a rail fills none of these, so values of an earlier read are dropped
    // before the flag is known.
    m_pRail.reset();
    m_values1.clear();
    m_values2.clear();
    in.readLogical(m_railFlag);
    if (m_railFlag.value())
    {
        m_pRail = readCurveDef(file(), in);
        in.readInterval(m_railRange).readLong(m_count1).readLong(m_count2);
        // Counts in 64 bits, checked against what remains; arrays grow.
        const std::int64_t n1 = m_count2 > 0 ? m_count2 : 0;
        // The first list has m_count2 values and the second m_count2 - m_count1. Counts of 2 and 5
        // give 5 and 3 values, so 8 are checked; counts of 7 and 5 give -2, which adds nothing to
        // the check and runs no loop. In 32 bits, 2147483647 - (-1) would overflow.
        const std::int64_t n2 = std::int64_t(m_count2) - std::int64_t(m_count1);
        in.checkCount(n1 + (n2 > 0 ? n2 : 0), 1);
        for (std::int64_t i = 0; i < n1; ++i)
        {
            double x = 0.0;
            in.readDouble(x);
            m_values1.push_back(x);
        }
        for (std::int64_t i = 0; i < n2; ++i)
        {
            double x = 0.0;
            in.readDouble(x);
            m_values2.push_back(x);
        }
        // The periodic flag belongs to the rail branch only; without a rail a single point takes
        // the place of all these fields.
        m_periodicFlag.setValue(false);
        if (since(in.version(), kAcisV21500)) in.readLogical(m_periodicFlag);
    }
    else in.readPosition(m_railPoint);
    in.readLogical(m_xScalingFlag).readLogical(m_yScalingFlag);
    return in;
}

AUXStreamOut& Path2RailManager::writeTo(AUXStreamOut& out)
{
    SweepPathManager::writeTo(out);
    out.writeLogical(m_railFlag);
    if (m_railFlag.value())
    {
        writeNamedDef(m_pRail.get(), out);
        // The counts go out as they were read and the lists by their own length. A reader derives
        // the lengths from the counts, so code that changes a list must keep the two in step.
        out.writeInterval(m_railRange).writeLong(m_count1).writeLong(m_count2);
        for (double x : m_values1) out.writeDouble(x);
        for (double x : m_values2) out.writeDouble(x);
        if (since(out.version(), kAcisV21500)) out.writeLogical(m_periodicFlag);
    }
    else out.writePosition(m_railPoint);
    out.writeLogical(m_xScalingFlag).writeLogical(m_yScalingFlag);
    return out;
}

PathNormalManager::PathNormalManager(File* pFile) : SweepPathManager(pFile) {}
PathNormalManager::~PathNormalManager() = default;

AUXStreamIn& PathNormalManager::readFrom(AUXStreamIn& in)
{
    SweepPathManager::readFrom(in);
    m_pSurface = readSurfaceDef(file(), in);
    m_pPcurve.reset();
    in.readLogical(m_pcurveFlag);
    if (m_pcurveFlag.value()) m_pPcurve = readCurveDef(file(), in);
    // The two version ranges overlap: from kAcisV21500 up to kAcisV21900 both flags are present,
    // this one first.
    if (before(in.version(), kAcisV21900)) in.readLogical(m_svecFlag);
    if (since(in.version(), kAcisV21500))
    {
        in.readLogical(m_correctionFlag);
        if (m_correctionFlag.value()) in.readVector(m_correction1).readVector(m_correction2);
    }
    return in;
}

AUXStreamOut& PathNormalManager::writeTo(AUXStreamOut& out)
{
    SweepPathManager::writeTo(out);
    writeNamedDef(m_pSurface.get(), out);
    out.writeNewLine();
    out.writeLogical(m_pcurveFlag);
    if (m_pcurveFlag.value()) writeNamedDef(m_pPcurve.get(), out);
    if (before(out.version(), kAcisV21900)) out.writeLogical(m_svecFlag);
    if (since(out.version(), kAcisV21500))
    {
        out.writeLogical(m_correctionFlag);
        // The vectors follow only a set flag; a reader that finds it false goes straight on to the
        // next field.
        if (m_correctionFlag.value()) out.writeVector(m_correction1).writeVector(m_correction2);
    }
    return out;
}
} // namespace ACIS
