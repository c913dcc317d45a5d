/*
 * Holds three independent factors that default to 1, meaning no scaling; the single-factor
 * constructor is explicit, so a bare double never converts silently.
 */
#pragma once
// Per-axis scale factors.

class WzGeScale3d
{
public:
    constexpr WzGeScale3d() noexcept = default;
    constexpr explicit WzGeScale3d(double factor) noexcept : sx(factor), sy(factor), sz(factor) {}
    constexpr WzGeScale3d(double xf, double yf, double zf) noexcept : sx(xf), sy(yf), sz(zf) {}

    double sx = 1.0;
    double sy = 1.0;
    double sz = 1.0;
};
