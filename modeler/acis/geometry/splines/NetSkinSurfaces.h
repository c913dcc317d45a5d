/*
 * Declares the net and skin surfaces with the curve classes they own, which extend the shared
 * curve base. A surface's read empties its lists, makes new curves and calls readCurve on each;
 * the override reads its own fields around the shared part. Writing goes over the same lists, so
 * their order is the order on the stream. Sizes are tied across members too: the net's grid and
 * vectors follow from the numbers of curves and must change along with them.
 */
#pragma once
// Surfaces made through families of curves: the net (a family in each
// direction with its grid, values, vectors and laws) and the skin (one
// family of section curves with their laws and parameter curves). Both
// keep their data to write it back and are drawn from the approximation.

#include <memory>
#include <utility>
#include <vector>

#include "modeler/acis/geometry/laws/LawDef.h"
#include "modeler/acis/geometry/splines/NetSkinBaseCurve.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"

namespace ACIS
{
class PCurveDef;

class NetSplineCurveU : public NetSkinBaseCurve
{
public:
    void readCurve(File* pFile, AUXStreamIn& in) override;
    void writeCurve(File* pFile, AUXStreamOut& out) override;
    double param = 0.0;
};

class NetSplineCurveV : public NetSkinBaseCurve
{
public:
    void readCurve(File* pFile, AUXStreamIn& in) override;
    void writeCurve(File* pFile, AUXStreamOut& out) override;
    double param = 0.0;
};

class Net_spl_sur : public Spl_sur
{
public:
    explicit Net_spl_sur(File* pFile);
    ~Net_spl_sur() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    void readSubtypeFlag(AUXStreamIn& in) override { readOwnFlag(in); }
    void writeSubtypeFlag(AUXStreamOut& out) override { writeOwnFlag(out); }

    std::size_t vCount() const noexcept { return m_vCurves.size(); }
    std::size_t uCount() const noexcept { return m_uCurves.size(); }
    const std::vector<std::pair<double, double>>& grid() const noexcept { return m_grid; }
    // The index runs from 0 to 3. The constructor fills all four and reading reuses the same
    // objects, so the reference stays valid as long as the surface lives.
    const LawDef& law(int i) const noexcept { return *m_laws[i]; }

private:
    std::vector<std::unique_ptr<NetSplineCurveV>> m_vCurves;
    std::vector<std::unique_ptr<NetSplineCurveU>> m_uCurves;
    // The cell of U curve i and V curve j is at j + i * vCount(), with uCount() times vCount()
    // cells in all.
    std::vector<std::pair<double, double>> m_grid;
    // Two values per V curve, all -1 after reading a stream below 21200.
    std::vector<double> m_netValues;
    std::int32_t m_netFlag = 0;
    // One vector per grid cell, kept in stream order.
    std::vector<WzGeVector3d> m_netVectors;
    std::unique_ptr<LawDef> m_laws[4];
};

class SkinSurCurve : public NetSkinBaseCurve
{
public:
    SkinSurCurve();
    // Defined in the .cpp file, because PCurveDef is only declared here and the owning pointer
    // needs its full type to delete it.
    ~SkinSurCurve() override;
    void readCurve(File* pFile, AUXStreamIn& in) override;
    void writeCurve(File* pFile, AUXStreamOut& out) override;

private:
    double m_skinValues[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    WzGeVector3d m_skinVector{0.0, 0.0, 0.0};
    double m_skinScalar = 0.0;
    // Empty until readCurve has run.
    std::unique_ptr<LawDef> m_pLaw;
    std::unique_ptr<PCurveDef> m_pPcurve;
};

class Skin_spl_sur : public Spl_sur
{
public:
    explicit Skin_spl_sur(File* pFile);
    ~Skin_spl_sur() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    void readSubtypeFlag(AUXStreamIn& in) override { readOwnFlag(in); }
    void writeSubtypeFlag(AUXStreamOut& out) override { writeOwnFlag(out); }

    std::size_t skinCurveCount() const noexcept { return m_skinCurves.size(); }

private:
    AUXLogicalSkin2p1Surface m_skin2p1{false};
    AUXLogicalArcLengthParameter m_arcLength{false};
    AUXLogicalPerpendicularOption m_perpendicular{false};
    std::vector<std::unique_ptr<SkinSurCurve>> m_skinCurves;
    std::vector<std::unique_ptr<CurveDef>> m_extraCurves;
};
} // namespace ACIS
