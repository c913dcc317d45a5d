#pragma once
// The profile and path managers of a general sweep surface (Sweep_sur): a
// profile with its plane and frame (and a draft law), and a path along a
// law, along two rails or normal to a surface. They are read and written
// with their sweep, never evaluated.

#include <memory>
#include <string>
#include <vector>

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/records/AUXLogical.h"
#include "modeler/acis/records/BASE_OBJECT.h"

namespace ACIS
{
class CurveDef;
class Law_Data;
class SurfaceDef;

// A law as a sweep stores it: the formula, then its data objects counted.
struct SweepLawSlot
{
    SweepLawSlot();
    ~SweepLawSlot();
    void read(File* pFile, AUXStreamIn& in);
    void write(AUXStreamOut& out);

    std::string formula;
    std::vector<std::unique_ptr<Law_Data>> data;
};

class SweepProfileManager : public BASE_OBJECT
{
public:
    using BASE_OBJECT::BASE_OBJECT;
};

class ProfileManager : public SweepProfileManager
{
public:
    explicit ProfileManager(File* pFile);
    ~ProfileManager() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;

protected:
    std::unique_ptr<CurveDef> m_pProfile;
    WzGeInterval m_profileRange{1e-12};
    AUXLogicalIsPlanar m_planarFlag{true};
    WzGePoint3d m_planePoint;
    WzGeVector3d m_planeNormal{0.0, 0.0, 0.0};
    WzGeMatrix3d m_frame;
};

// The profile's fields, then the draft law, its range and vector.
class ProfileDraftManager : public ProfileManager
{
public:
    explicit ProfileDraftManager(File* pFile);
    ~ProfileDraftManager() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;

private:
    SweepLawSlot m_draft;
    WzGeInterval m_draftRange{1e-12};
    WzGeVector3d m_draftVector{0.0, 0.0, 0.0};
};

// The common part of every path: the path curve, its range and the scale law.
class SweepPathManager : public BASE_OBJECT
{
public:
    explicit SweepPathManager(File* pFile);
    ~SweepPathManager() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;

    bool hasScale() const noexcept { return m_scaleFlag.value(); }
    const SweepLawSlot& scaleLaw() const noexcept { return m_law; }
    std::int32_t readVersion() const noexcept { return m_readVersion; }

protected:
    AUXLogicalHasZ m_zFlag{false};
    std::unique_ptr<CurveDef> m_pPath;
    WzGeInterval m_pathRange{1e-12};
    double m_pathParam = 0.0;
    AUXLogicalHasScale m_scaleFlag{false};
    SweepLawSlot m_law;
    std::int32_t m_readVersion = 0;
};

// With a scale law the stream holds two laws; each keeps a slot of its own
// so that both are written back.
class PathLawManager : public SweepPathManager
{
public:
    using SweepPathManager::SweepPathManager;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    const SweepLawSlot& law() const noexcept { return m_ownLaw; }

private:
    SweepLawSlot m_ownLaw;
    AUXLogicalTwist_periodic m_twistFlag{false};
};

class Path2RailManager : public SweepPathManager
{
public:
    explicit Path2RailManager(File* pFile);
    ~Path2RailManager() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;

private:
    AUXLogicalHasRail m_railFlag{false};
    std::unique_ptr<CurveDef> m_pRail;
    WzGeInterval m_railRange{1e-12};
    std::int32_t m_count1 = 0;
    std::int32_t m_count2 = 0;
    std::vector<double> m_values1;
    std::vector<double> m_values2;
    AUXLogicalPeriodic m_periodicFlag{false};
    WzGePoint3d m_railPoint;
    AUXLogicalYesXScaling m_xScalingFlag{false};
    AUXLogicalYesYScaling m_yScalingFlag{false};
};

class PathNormalManager : public SweepPathManager
{
public:
    explicit PathNormalManager(File* pFile);
    ~PathNormalManager() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;

private:
    std::unique_ptr<SurfaceDef> m_pSurface;
    std::unique_ptr<CurveDef> m_pPcurve;
    AUXLogicalHasPCurve m_pcurveFlag{false};
    AUXLogicalHasSVec m_svecFlag{false};
    AUXLogicalHasCorrection m_correctionFlag{false};
    WzGeVector3d m_correction1{0.0, 0.0, 0.0};
    WzGeVector3d m_correction2{0.0, 0.0, 0.0};
};
} // namespace ACIS
