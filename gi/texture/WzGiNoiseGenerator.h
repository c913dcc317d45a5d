#pragma once
// Smooth pseudo-random values in one to three dimensions (gradient noise)
// and the fractal sums built from them, for procedural textures.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzRxClass.h"

class WzGiNoiseGenerator : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiNoiseGenerator)

    // Fills the tables from the seed: one seed gives one set of tables.
    virtual void setSeed(std::int32_t seed) = 0;
    virtual double noise1(double x) = 0;
    virtual double noise2(const double v[2]) = 0;
    virtual double noise3(const WzGePoint3d& p) = 0;
    // dimension 0 gives 0, 1 and 2 the lower forms, anything else noise3.
    virtual double noise(const double* v, std::int32_t dimension) = 0;
    // Sum of |noise3(f p)| / f while f >= 1, halving f.
    virtual double turbulence(const WzGePoint3d& p, double frequency) = 0;
    // The same sum without the absolute value, clamped to [-1, 1].
    virtual double fractalSum(const WzGePoint3d& p, double frequency) = 0;
    // Fractional Brownian motion over the octaves (a fraction adds that
    // part of the next octave).
    virtual double fBm(const WzGePoint3d& p, double h, double lacunarity, double octaves) = 0;
};
using WzGiNoiseGeneratorPtr = WzSmartPtr<WzGiNoiseGenerator>;

// Creation function of the registered class.
WzRxObjectPtr wzGiCreateNoiseGenerator();
