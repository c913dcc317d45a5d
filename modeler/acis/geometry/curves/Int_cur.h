#pragma once
// The base of every intcurve subtype: a 3D B-spline approximation of the
// curve (or only a summary of its knots, the approximation then computed on
// first need from a parameter curve and its surface), the fit tolerance,
// the parameter range and closure, up to two surfaces with a parameter
// curve on each, a safe range and discontinuities. Every query of an
// intcurve is answered from the approximation; the stored construction of
// a subtype is kept and written back, never evaluated.

#include <memory>

#include "geometry/base/WzGeInterval.h"
#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/geometry/curves/BS2_Curve.h"
#include "modeler/acis/geometry/curves/BS3_Curve.h"
#include "modeler/acis/geometry/laws/Discontinuity_info.h"
#include "modeler/acis/records/SUBTYPE_OBJECT.h"

class WzGeCurve3d;
class WzGeNurbSurface;
class WzGeSurface;

namespace ACIS
{
class SurfaceDef;

class Int_cur : public SUBTYPE_OBJECT
{
public:
    enum Level : std::int32_t
    {
        kFull = 0,
        kSummary = 1,
        kNone = 2,
    };

    explicit Int_cur(File* pFile);
    ~Int_cur() override;

    // The common head of every subtype's fields.
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;

    void readCurveDataVersion(AUXStreamIn& in, std::int32_t defaultVersion);
    void writeCurveDataVersion(AUXStreamOut& out) const;
    // ABException 6 for a null out: a new empty approximation.
    void resetApproximation(BS3_Curve** out);
    // ABException 6 for null; the level becomes "full".
    void setApproximation(BS3_Curve* pCurve, bool owned);
    // ABException 6 for a null source or a tolerance within 1e-10 of 0.
    void setApproximationFrom(const WzGeNurbCurve3d* pSource, double fitTolerance);
    void setSurface1(SurfaceDef* pSurface, bool owned);
    void setSurface2(SurfaceDef* pSurface, bool owned);
    // ABException 6 without an approximation.
    double paramOf(const WzGePoint3d& point);
    // 0 without an approximation.
    double period();
    // The usable approximation (computed from the summary first), or null.
    BS3_Curve* approximationCurve();

    // The approximation or the exact curve from the summary; true when one
    // exists afterwards. A failure is remembered: its inputs never change.
    bool computeFromSummary();
    bool liftIsoLine(const BS2_Curve& pcurve, const WzGeNurbSurface& surface);
    void isoCurve(const BS2_Curve& pcurve, const WzGeNurbSurface& surface, WzGeNurbCurve3d& out, bool constantV);
    bool makeExactCurve(const BS2_Curve& pcurve, const WzGeSurface& surface);
    static void extendPeriodic(WzGeNurbCurve3d& curve);
    static bool isoLineInU(const WzGeNurbCurve2d& curve, double tolerance);
    static bool isoLineInV(const WzGeNurbCurve2d& curve, double tolerance);

    const Enum::Save_Approx_Level& approxLevel() const noexcept { return m_approxLevel; }
    void setApproxLevel(std::int32_t level) { m_approxLevel.setValue(level); }
    std::int32_t curveDataVersion() const noexcept { return m_dataVersion; }
    const WzGeCurve3d* exactCurve() const noexcept { return m_pExactCurve.get(); }
    const BS3_Curve* approximation() const noexcept { return m_pApproximation; }
    const Summary_BS3_Curve& summary() const noexcept { return m_summary; }
    double fitTolerance() const noexcept { return m_fitTolerance; }
    const WzGeInterval& paramRange() const noexcept { return m_paramRange; }
    void setParamRange(const WzGeInterval& range) noexcept { m_paramRange = range; }
    SurfaceDef* surface1() const noexcept { return m_pSurface1; }
    SurfaceDef* surface2() const noexcept { return m_pSurface2; }
    BS2_Curve& pcurve1() noexcept { return m_pcurve1; }
    BS2_Curve& pcurve2() noexcept { return m_pcurve2; }
    const BS2_Curve& pcurve1() const noexcept { return m_pcurve1; }
    const BS2_Curve& pcurve2() const noexcept { return m_pcurve2; }
    const WzGeInterval& safeRange() const noexcept { return m_safeRange; }
    const Discontinuity_info& discontinuities() const noexcept { return m_discontinuities; }

protected:
    // The head's parts, for the helix, which reads its own fields first:
    // both surfaces and parameter curves; then the safe range, the
    // discontinuities and the closing long.
    AUXStreamIn& readSurfacesAndPcurves(AUXStreamIn& in);
    AUXStreamOut& writeSurfacesAndPcurves(AUXStreamOut& out);
    AUXStreamIn& readTail(AUXStreamIn& in);
    AUXStreamOut& writeTail(AUXStreamOut& out);
    void deleteSurfaces();
    void deleteApproximation();
    void deleteExactCurve();

    Enum::Save_Approx_Level m_approxLevel;
    std::int32_t m_dataVersion = kAcisV21500;
    Enum::Bs_BigForm m_closure;
    WzGeInterval m_paramRange{1e-12};

private:
    std::unique_ptr<WzGeCurve3d> m_pExactCurve;
    BS3_Curve* m_pApproximation;
    bool m_ownsApproximation = true;
    Summary_BS3_Curve m_summary;
    double m_fitTolerance = 0.0;
    SurfaceDef* m_pSurface1;
    bool m_ownsSurface1 = true;
    SurfaceDef* m_pSurface2;
    bool m_ownsSurface2 = true;
    BS2_Curve m_pcurve1;
    BS2_Curve m_pcurve2;
    WzGeInterval m_safeRange{1e-12};
    Discontinuity_info m_discontinuities;
    std::int32_t m_tailLong = 0;
    bool m_summaryFailed = false;
};
} // namespace ACIS
