#pragma once
// Surfaces swept by a circle of fixed radius along a spine: the tube, drawn
// from its approximation, and the pipe, whose reference curve fixes where
// the angle starts, with its section circles and exact NURBS form (u the
// angle, v the spine parameter).

#include <memory>

#include "geometry/base/WzGeInterval.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"

namespace ACIS
{
class ABc_NURBSCurve;
class CurveDef;

class Tube_spl_sur : public Spl_sur
{
public:
    explicit Tube_spl_sur(File* pFile);
    ~Tube_spl_sur() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t) const override { return "tubesur"; }
    virtual void clearCurves();

    double radius() const noexcept { return m_radius; }
    const CurveDef* spine() const noexcept { return m_pSpine.get(); }

protected:
    double m_radius = 0.0;
    std::unique_ptr<CurveDef> m_pSpine;
};

class Pipe_spl_sur : public Tube_spl_sur
{
public:
    explicit Pipe_spl_sur(File* pFile);
    ~Pipe_spl_sur() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    void readSubtypeFlag(AUXStreamIn& in) override { readOwnFlag(in); }
    void writeSubtypeFlag(AUXStreamOut& out) override { writeOwnFlag(out); }
    void clearCurves() override;

    // The section circle at spine parameter v over the angle range, or null.
    WzGeNurbCurve3d* sectionCurve(double v) override;
    bool makeNurbs(BS3_Surface& out) override;
    // The same from a given spine NURBS curve; false when it fails.
    bool sectionOf(const ABc_NURBSCurve& spine, double v, ABc_NURBSCurve& out);

    void set(double radius, std::unique_ptr<CurveDef> pSpine, std::unique_ptr<CurveDef> pReference,
             const WzGeInterval& angleRange);
    const CurveDef* referenceCurve() const noexcept { return m_pReference.get(); }
    const WzGeInterval& angleRange() const noexcept { return m_angleRange; }

private:
    std::unique_ptr<CurveDef> m_pReference;
    WzGeInterval m_angleRange{1e-12};
};
} // namespace ACIS
