#pragma once
// The record that turns a surface's natural parameters (u, v) into
// reparametrised ones (s, t) and back: an optional swap of the two directions,
// a scale and an offset per direction. Natural (u, v) = (A s + C, B t + D), or
// (B t + D, A s + C) when swapped. A scale may be negative (the mapped interval
// then has its lower bound above its upper bound), never zero.

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGePoint2d.h"

class WzGeReparamSurfaceImpl
{
public:
    // Always true.
    bool getReparameterization(bool& swap, double& a, double& b, double& c, double& d) const;
    // A zero or non-finite scale, or a non-finite offset, reports 5 and keeps the
    // record; false then.
    bool setReparameterization(bool swap, double a, double b, double c, double d);
    // Whether the values ask for no change (within 1e-10).
    static bool isIdentity(bool swap, double a, double b, double c, double d) noexcept;
    // Whether the values can be stored.
    static bool isValid(double a, double b, double c, double d) noexcept;

    WzGePoint2d toNatural(const WzGePoint2d& st) const noexcept;
    WzGePoint2d fromNatural(const WzGePoint2d& uv) const noexcept;
    // Each bound mapped only when the source is bounded on that side; lower stays
    // lower (no exchange for a negative scale).
    void toNaturalEnvelope(const WzGeInterval& s, const WzGeInterval& t, WzGeInterval& u, WzGeInterval& v) const;
    void fromNaturalEnvelope(const WzGeInterval& u, const WzGeInterval& v, WzGeInterval& s, WzGeInterval& t) const;

private:
    bool m_swap = false;
    double m_a = 1.0;
    double m_b = 1.0;
    double m_c = 0.0;
    double m_d = 0.0;
};
