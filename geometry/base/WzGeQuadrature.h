#pragma once
// Adaptive Gauss-Legendre integration, used where a length has no closed form.

#include <functional>

// Integral of f over [breaks[0], breaks[count-1]], piece by piece between
// consecutive breaks (pieces of zero width are skipped). Each piece is halved
// until two levels agree within its share of `tol` (shared out by a first
// estimate of each piece) or within the rounding of its own value; depth and total
// work are capped (a few thousand halvings), so the call always ends quickly.
// `f` returns false when it cannot evaluate; the result is then false, as it is
// for a non-finite integral.
bool wzGeIntegrate(const std::function<bool(double, double&)>& f, const double* breaks, int count,
                   double tol, double& result);
