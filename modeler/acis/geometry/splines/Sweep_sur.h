#pragma once
// The general sweep surface: a profile manager and a path manager chosen by
// their kind numbers. A law path read at a version newer than the one it
// is written at goes out as the exact surface.

#include <memory>

#include "modeler/acis/geometry/surfaces/Spl_sur.h"

namespace ACIS
{
class SweepProfileManager;
class SweepPathManager;

class Sweep_sur : public Spl_sur
{
public:
    enum PathKind : std::int32_t
    {
        kLawPath = 1,
        kTwoRailPath = 2,
        kNormalPath = 3,
    };

    explicit Sweep_sur(File* pFile);
    ~Sweep_sur() override;

    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    void readSubtypeFlag(AUXStreamIn& in) override { readOwnFlag(in); }
    void writeSubtypeFlag(AUXStreamOut& out) override;
    std::int32_t dataVersion() const override { return kAcisV21201; }

    std::int32_t profileKind() const noexcept { return m_profileKind; }
    std::int32_t pathKind() const noexcept { return m_pathKind; }
    const SweepProfileManager* profileManager() const noexcept { return m_pProfile.get(); }
    const SweepPathManager* pathManager() const noexcept { return m_pPath.get(); }

private:
    bool writtenAsExact(std::int32_t version) const noexcept;

    AUXLogicalNotOnXY m_onXyFlag{false};
    std::int32_t m_profileKind = 0;
    std::unique_ptr<SweepProfileManager> m_pProfile;
    std::int32_t m_pathKind = 0;
    std::unique_ptr<SweepPathManager> m_pPath;
    std::int32_t m_readVersion = 0;
};
} // namespace ACIS
