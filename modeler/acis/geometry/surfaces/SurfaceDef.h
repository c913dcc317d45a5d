#pragma once
// The geometry of a surface record, or of a surface held inside other
// geometry: its own stream fields, then (SurfaceDef.rows.def, from version
// 106) its u and v ranges. It hands out geometry-library surfaces wrapped in
// the external-surface adaptor, and exact NURBS patches over a parameter box.
//
// A definition whose data give no surface (a zero normal, a zero radius)
// keeps its values and writes them back; it hands out no geometry (null,
// false) and is counted by its model.

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGePoint3d.h"
#include "modeler/acis/records/AcisRows.h"
#include "modeler/acis/records/Definition.h"

class WzGeNurbSurface;
class WzGeSurface;

namespace ACIS
{
class SurfaceDef : public Definition
{
public:
    explicit SurfaceDef(File* pFile) noexcept : Definition(pFile) {}

    // The kinds write every field themselves.
    AUXStreamIn& readFrom(AUXStreamIn& in) override { return in; }
    AUXStreamOut& writeTo(AUXStreamOut& out) override { return out; }

    virtual WzGeEntityKind geKind() const = 0;
    // A new external bounded surface the caller owns, or null.
    virtual WzGeSurface* makeGeSurface() = 0;
    virtual bool projectPoint(const WzGePoint3d& point, WzGePoint3d& onSurface) = 0;
    // False (out untouched) when the ranges do not suffice or there is no
    // surface.
    virtual bool toNurbSurface(WzGeNurbSurface& out, const WzGeInterval& uRange, const WzGeInterval& vRange) = 0;
    virtual bool hasGeometry() const { return true; }

    void ranges(WzGeInterval& u, WzGeInterval& v) const noexcept
    {
        u = m_uRange;
        v = m_vRange;
    }
    void setRanges(const WzGeInterval& u, const WzGeInterval& v) noexcept
    {
        m_uRange = u;
        m_vRange = v;
    }

protected:
    // Counts a degenerate definition with its model.
    void countDegenerate() const;

    WzGeInterval m_uRange{1e-12};
    WzGeInterval m_vRange{1e-12};
};

// No geometry: nothing on the stream.
class Null_surfaceDef : public SurfaceDef
{
public:
    static constexpr const char* kName = "null_surface";

    using SurfaceDef::SurfaceDef;
    std::string definitionName(std::int32_t) const override { return kName; }
    WzGeEntityKind geKind() const override { return kExternalBoundedSurface; }
    WzGeSurface* makeGeSurface() override { return nullptr; }
    bool projectPoint(const WzGePoint3d&, WzGePoint3d&) override { return false; }
    bool toNurbSurface(WzGeNurbSurface&, const WzGeInterval&, const WzGeInterval&) override { return false; }
    bool hasGeometry() const override { return false; }
};
} // namespace ACIS
