/*
 * Reads and writes the general sweep surface by letting two kind numbers select the manager that
 * handles the profile and the one that handles the path. Each number comes before its manager's
 * fields, and the base data closes the record. Versions that cannot take this layout get the exact
 * surface instead.
 */
#include "modeler/acis/geometry/splines/Sweep_sur.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/geometry/splines/SweepManagers.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
Sweep_sur::Sweep_sur(File* pFile) : Spl_sur(pFile) {}
Sweep_sur::~Sweep_sur() = default;

// The name, the body and the subtype flag all ask this one test, so they agree on the layout. A
// law path read at kAcisV21800 and written at kAcisV21500 goes out as exact, while a two-rail path
// in the same case keeps its own form.
bool Sweep_sur::writtenAsExact(std::int32_t version) const noexcept
{
    return before(version, kAcisV21200) || (m_pathKind == kLawPath && version < m_readVersion);
}

std::string Sweep_sur::subtypeName(std::int32_t version) const
{
    return writtenAsExact(version) ? "exactsur" : "sweep_sur";
}

AUXStreamIn& Sweep_sur::readFrom(AUXStreamIn& in)
{
    m_pProfile.reset();
    m_pPath.reset();
    m_onXyFlag.setValue(true);
    m_profileKind = m_pathKind = 0;
    m_readVersion = in.version();
    in.readLogical(m_onXyFlag);
    in.readLong(m_profileKind);
    // Only -2 selects the profile with a draft law; every other number is read as a plain profile
    // and written back unchanged.
    if (m_profileKind == -2) m_pProfile = std::make_unique<ProfileDraftManager>(file());
    else m_pProfile = std::make_unique<ProfileManager>(file());
    m_pProfile->readFrom(in);
    in.readLong(m_pathKind);
    switch (m_pathKind)
    {
    case kLawPath:
        m_pPath = std::make_unique<PathLawManager>(file());
        break;
    case kTwoRailPath:
        m_pPath = std::make_unique<Path2RailManager>(file());
        break;
    case kNormalPath:
        m_pPath = std::make_unique<PathNormalManager>(file());
        break;
    default:
        // The path's field layout follows from its kind, so with an unknown number the rest of the
        // record cannot be read.
        throw ABException(kAbNoGeometry);
    }
    m_pPath->readFrom(in);
    return Spl_sur::readFrom(in);
}

AUXStreamOut& Sweep_sur::writeTo(AUXStreamOut& out)
{
    if (writtenAsExact(out.version()))
    {
        writeAsExact(out);
        return out;
    }
    // Both managers are null until a read has created them, so a surface that was never read
    // cannot be written in this form.
    if (!m_pProfile || !m_pPath) throw ABException(kAbUnresolved);
    out.writeLogical(m_onXyFlag);
    out.writeNewLine();
    out.writeLong(m_profileKind);
    m_pProfile->writeTo(out);
    out.writeNewLine();
    out.writeLong(m_pathKind);
    out.writeNewLine();
    m_pPath->writeTo(out);
    return Spl_sur::writeTo(out);
}

void Sweep_sur::writeSubtypeFlag(AUXStreamOut& out)
{
    // The exact layout written in its place carries its own flag.
    if (writtenAsExact(out.version())) return;
    writeOwnFlag(out);
}
} // namespace ACIS
