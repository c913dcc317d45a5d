#pragma once
// The base of every spline-surface subtype: the B-spline approximation and
// its save level ("full" stores it, "summary" only its knots, the other
// levels only the ranges), the fit tolerance, closure and singularity, and
// the discontinuities. Drawing goes through bs3Surface.

#include <memory>

#include "geometry/base/WzGeInterval.h"
#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/geometry/laws/Discontinuity_info.h"
#include "modeler/acis/geometry/surfaces/BS3_Surface.h"
#include "modeler/acis/records/SUBTYPE_OBJECT.h"

class WzGeSurface;
class WzGeNurbCurve3d;

namespace ACIS
{
class Spl_sur : public SUBTYPE_OBJECT
{
public:
    explicit Spl_sur(File* pFile);
    ~Spl_sur() override;

    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t) const override { return "spl_sur"; }
    void resetDataVersion() override { m_dataVersion = dataVersion(); }
    void readDataVersion(AUXStreamIn& in) override;
    void writeDataVersion(AUXStreamOut& out) override;
    virtual std::int32_t dataVersion() const { return kAcisV20900; }

    // ABException 6 for a null out / approximation; the level becomes "full".
    void resetApproximation(BS3_Surface*& out);
    void setApproximation(BS3_Surface* pApproximation, bool owned);
    const WzGeInterval& uRange() const noexcept { return m_uRange; }
    const WzGeInterval& vRange() const noexcept { return m_vRange; }
    void setURange(const WzGeInterval& range) noexcept { m_uRange = range; }
    void setVRange(const WzGeInterval& range) noexcept { m_vRange = range; }

    // An exact geometry-library surface (the caller owns it), or null.
    virtual WzGeSurface* makeExactGeSurface() { return nullptr; }
    // The approximation into out: false without one.
    virtual bool makeNurbs(BS3_Surface& out);
    // ABException 5 unless a subtype offers it.
    virtual WzGeNurbCurve3d* sectionCurve(double v);
    bool hasApproximation() const { return m_approxLevel.value() != kNone; }
    bool fixApproximation();

    // The approximation used for drawing, computed once; null when none.
    BS3_Surface* bs3Surface();
    void reset();
    void deriveFromApproximation();
    void paramRanges(WzGeInterval& u, WzGeInterval& v) const;
    // The exact-surface layout, for subtypes written in it on older streams.
    void writeAsExact(AUXStreamOut& out);

    const Enum::Save_Approx_Level& approxLevel() const noexcept { return m_approxLevel; }
    double fitTolerance() const noexcept { return m_fitTolerance; }
    const BS3_Surface* approximation() const noexcept { return m_pApproximation; }
    const Summary_BS3_Surface& summary() const noexcept { return m_summary; }
    const Discontinuity_info& discontinuities(bool inU) const noexcept { return inU ? m_discU : m_discV; }
    const Enum::Bs_BigForm& closure(bool inU) const noexcept { return inU ? m_closureU : m_closureV; }
    bool subtypeFlag() const noexcept { return m_subtypeFlag.value(); }

    enum Level : std::int32_t
    {
        kFull = 0,
        kSummary = 1,
        kNone = 2,
    };

protected:
    // The older form of rotation and sum surfaces in place of the base data:
    // the u and v intervals and, from version 300, the discontinuities.
    void readShortForm(AUXStreamIn& in);
    void writeShortForm(AUXStreamOut& out);
    // The subtype object's own flag, for the subtypes that carry it.
    void readOwnFlag(AUXStreamIn& in);
    void writeOwnFlag(AUXStreamOut& out);
    // Taper surfaces before version 500 keep the u closure as a long.
    void setClosureU(std::int32_t value) { m_closureU.setValue(value); }
    Discontinuity_info& discontinuitiesOf(bool inU) noexcept { return inU ? m_discU : m_discV; }

    std::int32_t m_dataVersion = 0;

private:
    void dropApproximation();

    std::unique_ptr<BS3_Surface> m_pCache;
    // No NURBS form could be made: asked again, the surface answers at once
    // (a surface over another one asks its own surface more than once).
    bool m_cacheRefused = false;
    Enum::Save_Approx_Level m_approxLevel;
    double m_fitTolerance = 0.0;
    BS3_Surface* m_pApproximation = nullptr;
    bool m_ownsApproximation = true;
    Summary_BS3_Surface m_summary;
    Enum::Bs_BigForm m_closureU;
    Enum::Bs_BigForm m_closureV;
    Enum::Bs_BigSing m_singularityU;
    Enum::Bs_BigSing m_singularityV;
    WzGeInterval m_uRange{1e-12};
    WzGeInterval m_vRange{1e-12};
    Discontinuity_info m_discU;
    Discontinuity_info m_discV;
};

// The subtype whose approximation is its exact surface.
class Exact_spl_sur : public Spl_sur
{
public:
    explicit Exact_spl_sur(File* pFile) : Spl_sur(pFile) {}
    Exact_spl_sur(File* pFile, const WzGeInterval& u, const WzGeInterval& v)
        : Spl_sur(pFile), m_exactURange(u), m_exactVRange(v)
    {
    }

    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;

    const WzGeInterval& exactURange() const noexcept { return m_exactURange; }
    const WzGeInterval& exactVRange() const noexcept { return m_exactVRange; }
    const Enum::ExactSplSurExtendType& extendType() const noexcept { return m_extendType; }

private:
    WzGeInterval m_exactURange{1e-12};
    WzGeInterval m_exactVRange{1e-12};
    Enum::ExactSplSurExtendType m_extendType;
    AUXLogicalTF m_flagT;
};
} // namespace ACIS
