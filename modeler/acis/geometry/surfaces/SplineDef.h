#pragma once
// A free-form surface: the sense, and a spline-surface subtype (which the
// file owns: one may be shared by several definitions through a back
// reference). It is evaluated through the subtype's approximation, or an
// exact surface where the subtype offers one.

#include <memory>

#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"

namespace ACIS
{
class ABSurface_ExternalImpl;
class Spl_sur;
class SUBTYPE_OBJECT;

class SplineDef : public SurfaceDef
{
public:
    static constexpr const char* kName = "spline";

    explicit SplineDef(File* pFile);
    ~SplineDef() override;
    std::string definitionName(std::int32_t) const override { return kName; }

    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;

    WzGeEntityKind geKind() const override { return kNurbSurface; }
    WzGeSurface* makeGeSurface() override;
    bool projectPoint(const WzGePoint3d&, WzGePoint3d&) override { return false; }
    // The ranges are ignored: the whole approximation.
    bool toNurbSurface(WzGeNurbSurface& out, const WzGeInterval& uRange, const WzGeInterval& vRange) override;

    // ABException 6 when one is already held.
    void setSplSur(SUBTYPE_OBJECT* pSubtype);
    SUBTYPE_OBJECT* splSur() const noexcept { return m_pSubtype; }
    // The subtype as a spl_sur, or null (a subtype kept as tokens).
    Spl_sur* splSurface() const noexcept;
    bool isReversed() const noexcept { return m_reversed.value(); }
    void setReversed(bool reversed) noexcept { m_reversed.setValue(reversed); }

private:
    AUXLogicalReverse m_reversed;
    SUBTYPE_OBJECT* m_pSubtype = nullptr;
    WzGeNurbSurface m_nurbs;
    std::unique_ptr<ABSurface_ExternalImpl> m_pAdaptor;
};

// The approximation's NURBS of the definition's subtype, or null.
const WzGeNurbSurface* nurbSurfaceOf(SplineDef& definition);
} // namespace ACIS
