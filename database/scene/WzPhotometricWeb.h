#pragma once
// The intensity distribution of a web light as the light uses it: the
// vertical angles, a full circle of horizontal angles made from the symmetry
// of the file's data, and per horizontal angle the intensities scaled so that
// the largest is 1.

#include <cstddef>
#include <cstdint>
#include <vector>

class WzDbHostAppServices;
class WzGiGeometry;
class WzRxObject;
class WzString;

class WzPhotometricWeb
{
public:
    enum Symmetry : std::int32_t
    {
        kFull = 0,
        kBilateral = 1,
        kQuadrant = 2,
        kAxial = 3,
    };

    // Reads the web file and builds the web; false (the web as it was) when
    // the file cannot be read, and false with a warning to the host (the web
    // empty) when its web made whole would hold more than kMaxWebValues.
    bool load(const WzString& fileName, WzDbHostAppServices* pServices, WzRxObject* pDatabase);
    // Replaces the web: rows[i] holds the values at horizontal angle i for
    // every vertical angle. Empty angle lists, rows of another length and a
    // web past kMaxWebValues leave the web empty (false).
    bool build(const std::vector<double>& vertical, const std::vector<double>& horizontal,
               const std::vector<std::vector<double>>& rows);
    // The most values a web holds made whole (mirrored by its symmetry): as
    // many bytes as the largest web file read, so that the memory a web
    // takes stays a small multiple of its file's size.
    static constexpr std::size_t kMaxWebValues = std::size_t(1) << 19;
    // The most angles of each direction the glyph is drawn through: every
    // angle of a web of whole degrees, both ends of the circle included.
    static constexpr std::size_t kMaxGlyphAngles = 361;

    // The web glyph: wires along both angle directions, scaled by s; a web
    // finer than kMaxGlyphAngles is drawn through an even spread of them.
    void draw(WzGiGeometry& geometry, double scale) const;
    void clear();

    // A web whose largest candela value is 0 holds nothing to draw: it counts
    // as not loaded.
    bool isLoaded() const noexcept { return !m_horizontal.empty() && m_maximum > 0.0; }
    double maximumIntensity() const noexcept { return m_maximum; }
    std::int32_t photometricType() const noexcept { return m_photometricType; }
    std::int32_t symmetry() const noexcept { return m_symmetry; }
    bool horizontalAngles90To270() const noexcept { return m_from90To270; }
    const std::vector<double>& verticalAngles() const noexcept { return m_vertical; }
    const std::vector<double>& horizontalAngles() const noexcept { return m_horizontal; }
    const std::vector<std::vector<double>>& rows() const noexcept { return m_rows; }

private:
    std::vector<double> m_vertical;
    std::vector<double> m_horizontal;
    std::vector<std::vector<double>> m_rows;
    double m_maximum = 0.0;
    std::int32_t m_photometricType = 0;
    std::int32_t m_symmetry = kFull;
    bool m_from90To270 = false;
};
