#include "database/scene/WzPhotometricWeb.h"

#include <algorithm>
#include <cmath>

#include "database/scene/WzIesData.h"
#include "database/scene/WzIesReader.h"
#include "gi/WzGiGeometry.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/text/WzString.h"

namespace
{
// The most rows a symmetry makes of n horizontal angles (each of the
// file's rows mirrored at most four times; an axial web is 16 rows of one).
std::size_t webMadeRowsBound(std::size_t n) noexcept
{
    return n == 1 ? 16 : 4 * n;
}

void reportWebTooLarge(WzDbHostAppServices* pServices, const WzString& fileName)
{
    if (!pServices) return;
    WzString text(u"Photometric web file ");
    text += fileName;
    text += WzString(u": more values than a web may hold; the light draws without its web");
    // Grouped, so that a host sorting warnings by group hears it too.
    pServices->reportWarning(WzString(u"LIGHT"), text);
}
} // namespace

bool WzPhotometricWeb::load(const WzString& fileName, WzDbHostAppServices* pServices, WzRxObject* pDatabase)
{
    WzIesData data;
    if (!WzIesReader::readFile(fileName, pServices, pDatabase, data)) return false;
    // Refused before the rows are copied: the copies are what would grow.
    const std::size_t nv = data.verticalAngles.size(), nh = data.horizontalAngles.size();
    if (nv != 0 && webMadeRowsBound(nh) > kMaxWebValues / nv)
    {
        clear();
        reportWebTooLarge(pServices, fileName);
        return false;
    }
    const std::vector<double> vertical(data.verticalAngles.begin(), data.verticalAngles.end());
    const std::vector<double> horizontal(data.horizontalAngles.begin(), data.horizontalAngles.end());
    std::vector<std::vector<double>> rows;
    for (const std::vector<float>& row : data.candela) rows.emplace_back(row.begin(), row.end());
    m_photometricType = data.photometricType;
    data.clear();
    build(vertical, horizontal, rows);
    return true;
}

void WzPhotometricWeb::clear()
{
    m_vertical.clear();
    m_horizontal.clear();
    m_rows.clear();
}

bool WzPhotometricWeb::build(const std::vector<double>& vertical, const std::vector<double>& horizontal,
                             const std::vector<std::vector<double>>& rows)
{
    clear();
    m_from90To270 = false;
    m_maximum = 0.0;
    const std::size_t nh = horizontal.size();
    if (vertical.empty() || nh == 0 || rows.size() != nh ||
        std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.size() != vertical.size(); }))
        return false;
    if (webMadeRowsBound(nh) > kMaxWebValues / vertical.size()) return false;
    const auto [loIt, hiIt] = std::minmax_element(horizontal.begin(), horizontal.end());
    const double lo = *loIt, hi = *hiIt;
    if (nh == 1)
        m_symmetry = kAxial;
    else if (lo <= 0.01)
        m_symmetry = hi > 180.01 ? kFull : hi <= 90.01 ? kQuadrant : kBilateral;
    else if (lo <= 90.01 && hi <= 270.01)
    {
        m_symmetry = kBilateral;
        m_from90To270 = true;
    }
    else
        m_symmetry = kFull;
    m_vertical = vertical;

    // The rows of the file, scaled so that the largest is 1 (row 0 alone for
    // an axial web); a web of zeros stays as it is and counts as not loaded.
    std::vector<std::vector<double>> scaled(m_symmetry == kAxial ? 1 : nh);
    for (std::size_t i = 0; i < scaled.size(); ++i)
    {
        scaled[i] = rows[i];
        for (double v : rows[i])
            if (std::isfinite(v)) m_maximum = std::max(m_maximum, v);
    }
    if (m_maximum > 0.0)
        for (auto& row : scaled)
            for (double& v : row) v /= m_maximum;

    const auto put = [&](double angle, const std::vector<double>& row) {
        m_horizontal.push_back(angle);
        m_rows.push_back(row);
    };
    const int n = int(nh);
    switch (m_symmetry)
    {
    case kAxial:
        for (int k = 0; k < 16; ++k) put(k * 22.5, scaled[0]);
        break;
    case kFull:
        for (int i = 0; i < n; ++i) put(horizontal[i], scaled[i]);
        break;
    case kQuadrant:
    {
        const int f0 = horizontal[0] == 0.0, f90 = horizontal[n - 1] == 90.0;
        for (int i = 0; i < n; ++i) put(horizontal[i], scaled[i]);
        for (int j = n - 1 - f90; j >= 0; --j) put(180.0 - horizontal[j], scaled[j]);
        for (int j = 2 * n - f0 - f90 - 1; j >= f0; --j) put(360.0 - m_horizontal[j], m_rows[j]);
        break;
    }
    default:
        if (!m_from90To270)
        {
            const int f0 = horizontal[0] == 0.0, f180 = horizontal[n - 1] == 180.0;
            for (int i = 0; i < n; ++i) put(horizontal[i], scaled[i]);
            for (int j = n - 1 - f180; j >= f0; --j) put(360.0 - horizontal[j], scaled[j]);
        }
        else
        {
            const int f90 = horizontal[0] == 90.0, f270 = horizontal[n - 1] == 270.0;
            int o = n;
            for (int i = 0; i < n; ++i)
                if (horizontal[i] > 180.01)
                {
                    o = i;
                    break;
                }
            for (int j = o - 1; j >= f90; --j) put(180.0 - horizontal[j], scaled[j]);
            for (int i = 0; i < n; ++i) put(horizontal[i], scaled[i]);
            for (int j = n - 1 - f270; j >= o; --j) put(540.0 - horizontal[j], scaled[j]);
        }
        break;
    }
    return true;
}

namespace
{
// The angles a web glyph is drawn through: every one up to the cap, else an
// even spread of them (the last kept where the wires end there), so that a
// web file of millions of values draws a glyph of bounded size.
std::vector<std::size_t> webGlyphSamples(std::size_t count, bool keepLast)
{
    // With the last kept, the spread reaches it in at most cap - 1 steps so
    // that the kept angle does not make one over the cap.
    const std::size_t slots = keepLast ? WzPhotometricWeb::kMaxGlyphAngles - 1 : WzPhotometricWeb::kMaxGlyphAngles;
    const std::size_t span = keepLast ? count - 1 : count;
    const std::size_t step = (span + slots - 1) / slots;
    std::vector<std::size_t> samples;
    for (std::size_t k = 0; k < count; k += std::max<std::size_t>(step, 1)) samples.push_back(k);
    if (keepLast && !samples.empty() && samples.back() != count - 1) samples.push_back(count - 1);
    return samples;
}
} // namespace

void WzPhotometricWeb::draw(WzGiGeometry& geometry, double scale) const
{
    if (m_horizontal.size() < 2 || m_vertical.empty()) return;
    const std::vector<std::size_t> hs = webGlyphSamples(m_horizontal.size(), false);
    const std::vector<std::size_t> vs = webGlyphSamples(m_vertical.size(), true);
    const std::size_t n = hs.size(), nv = vs.size();
    if (n < 2) return;
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    const auto point = [&](std::size_t i, std::size_t j) {
        const std::size_t hi = hs[i], vi = vs[j];
        const double h = m_horizontal[hi] * kRad, v = m_vertical[vi] * kRad, r = scale * m_rows[hi][vi];
        return WzGePoint3d(r * std::cos(h) * std::sin(v), r * std::sin(h) * std::sin(v), r * std::cos(v));
    };
    const auto segment = [&](const WzGePoint3d& a, const WzGePoint3d& b) {
        const WzGePoint3d pair[2] = {a, b};
        geometry.polyline(2, pair, nullptr, -1);
    };
    WzGePoint3d lastA, lastB;
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = 0; j < nv; ++j)
        {
            const WzGePoint3d a = point(i, j), b = point(i + 1, j);
            if (i != 0 || j != 0)
            {
                segment(lastA, a);
                segment(lastB, b);
            }
            segment(a, b);
            lastA = a;
            lastB = b;
        }
    for (std::size_t j = 0; j < nv; ++j)
    {
        const WzGePoint3d a = point(n - 1, j), b = point(0, j);
        if (j != 0)
        {
            segment(lastA, a);
            segment(lastB, b);
        }
        segment(a, b);
        lastA = a;
        lastB = b;
    }
}
