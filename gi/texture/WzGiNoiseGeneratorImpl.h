#pragma once
// The reference gradient noise over tables of 256 gradients, filled from a
// private generator with the C runtime's seeding protocol (the process's
// own rand is never touched).

#include <cstdint>
#include <vector>

#include "gi/texture/WzGiNoiseGenerator.h"

class WzGiNoiseGeneratorImpl : public WzGiNoiseGenerator
{
public:
    // At most this many octaves are summed.
    static constexpr int kMaxOctaves = 64;

    void setSeed(std::int32_t seed) override;
    double noise1(double x) override;
    double noise2(const double v[2]) override;
    double noise3(const WzGePoint3d& p) override;
    double noise(const double* v, std::int32_t dimension) override;
    double turbulence(const WzGePoint3d& p, double frequency) override;
    double fractalSum(const WzGePoint3d& p, double frequency) override;
    double fBm(const WzGePoint3d& p, double h, double lacunarity, double octaves) override;

private:
    static constexpr int kB = 256;
    // The next value of the private generator, 0..32767.
    int nextRandom() noexcept;
    double randomUnit() noexcept { return double(nextRandom() % 512 - 256) / 256.0; }
    void fillTables();
    void ensureTables()
    {
        if (m_needsInit) fillTables();
    }

    std::uint32_t m_randomState = 1;
    int m_permutation[kB + kB + 2] = {};
    double m_gradients1[kB + kB + 2] = {};
    double m_gradients2[kB + kB + 2][2] = {};
    double m_gradients3[kB + kB + 2][3] = {};
    bool m_needsInit = true;
    // Octave weights of the last fBm parameters.
    std::vector<double> m_weights;
    double m_weightsH = 0.0, m_weightsLacunarity = 0.0;
};
