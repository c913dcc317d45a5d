#pragma once
// Two spline-surface subtypes with small data: a surface standing for a
// parent surface over given ranges (it answers the parent's B-spline), and
// a vertex-blend surface that only carries its boundaries.

#include <memory>
#include <vector>

#include "modeler/acis/geometry/surfaces/Spl_sur.h"

namespace ACIS
{
class BdyGeom;
class SurfaceDef;

class Sub_spl_sur : public Spl_sur
{
public:
    explicit Sub_spl_sur(File* pFile);
    ~Sub_spl_sur() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    // The parent spline's whole approximation; false for another parent.
    bool makeNurbs(BS3_Surface& out) override;
    const SurfaceDef* parent() const noexcept { return m_pParent.get(); }

private:
    std::unique_ptr<SurfaceDef> m_pParent;
};

class Vbl_spl_sur : public Spl_sur
{
public:
    explicit Vbl_spl_sur(File* pFile);
    ~Vbl_spl_sur() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    bool makeNurbs(BS3_Surface&) override { return false; }
    std::size_t boundaryCount() const noexcept { return m_boundaries.size(); }
    const BdyGeom* boundary(std::size_t i) const noexcept
    {
        return i < m_boundaries.size() ? m_boundaries[i].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<BdyGeom>> m_boundaries;
    std::int32_t m_extraValue = 0;
    double m_vblFitTolerance = 0.0;
};
} // namespace ACIS
