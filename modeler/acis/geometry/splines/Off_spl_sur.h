#pragma once
// The surface at a constant distance from a base surface: its exact NURBS
// form is the base surface's NURBS form offset on its control net, over the
// offset's own parameter ranges.

#include <memory>

#include "geometry/base/WzGeInterval.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"

namespace ACIS
{
class SurfaceDef;

class Off_spl_sur : public Spl_sur
{
public:
    explicit Off_spl_sur(File* pFile);
    ~Off_spl_sur() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    void readSubtypeFlag(AUXStreamIn& in) override { readOwnFlag(in); }
    void writeSubtypeFlag(AUXStreamOut& out) override { writeOwnFlag(out); }
    bool makeNurbs(BS3_Surface& out) override;

    const SurfaceDef* baseSurface() const noexcept { return m_pBase.get(); }
    double distance() const noexcept { return m_distance; }
    const WzGeInterval& offsetURange() const noexcept { return m_offsetURange; }
    const WzGeInterval& offsetVRange() const noexcept { return m_offsetVRange; }
    bool reversed(int i) const noexcept { return i == 0 ? m_reversed0.value() : m_reversed1.value(); }

private:
    void rangesFromBase();

    std::unique_ptr<SurfaceDef> m_pBase;
    double m_distance = 0.0;
    WzGeInterval m_offsetURange{1e-12};
    WzGeInterval m_offsetVRange{1e-12};
    AUXLogicalReverse m_reversed0{false};
    AUXLogicalReverse m_reversed1{true};
    AUXLogicalTF m_offsetFlag2{false};
    AUXLogicalTF m_offsetFlag3{false};
};
} // namespace ACIS
