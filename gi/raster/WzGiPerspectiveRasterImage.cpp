/*
 * Resamples an image onto the rectangle that bounds its projected quadrilateral.
 * makePerspectiveRasterImage transforms the corners, leaves near rectangles alone, picks and sizes
 * the bounding rectangle, and gives the new image a layout and a mapping. The pixels are computed
 * when fetchPixels runs: each destination pixel centre goes back through the mapping to a place in
 * the source. The same mapping, run forward, carries the clip boundary, so it is used for that
 * before it is moved into the image.
 */
#include "gi/raster/WzGiPerspectiveRasterImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "gi/perspective/WzGiPerspectivePreprocessorImage.h"

// --- mapping ---------------------------------------------------------------------------

WzGiPerspectiveRasterImage::QuadMapping::QuadMapping(const WzGePoint2d& c0, const WzGePoint2d& c1,
                                                     const WzGePoint2d& c2, const WzGePoint2d& c3)
    : m_c0(c0)
{
    // In this frame c1 is (1, 0), c3 is (0, 1) and c2 is (a, b), which leaves two numbers to
    // describe the perspective. A parallelogram gives a = b = 1: m_a0, m_a1, m_g and m_h become 0,
    // the other four 1, and both directions turn affine.
    m_frame.setCoordSystem(WzGePoint2d(0.0, 0.0), c1 - c0, c3 - c0);
    // A singular frame reports and leaves the identity: the quad is
    // degenerate and its samples read nothing.
    m_frameInverse = m_frame.inverse();
    const WzGeVector2d corner = m_frameInverse.multiplyVector(c2 - c0);
    const double a = corner.x, b = corner.y;
    m_a0 = (b - 1.0) / a;
    m_a1 = (a - 1.0) / b;
    m_a2 = m_a0 + 1.0;
    m_a3 = m_a1 + 1.0;
    const double denominator = a + b - 1.0;
    m_g = (1.0 - b) / denominator;
    m_h = (1.0 - a) / denominator;
    m_g1 = a / denominator;
    m_h1 = b / denominator;
}

WzGePoint2d WzGiPerspectiveRasterImage::QuadMapping::forward(double s, double t) const noexcept
{
    // The divisor w makes the mapping projective. At s = t = 1 it is 1 / (a + b - 1), so the
    // result in the frame is (a, b), the corner c2.
    const double w = m_g * s + m_h * t + 1.0;
    return m_c0 + m_frame.multiplyVector(WzGeVector2d(m_g1 * s / w, m_h1 * t / w));
}

WzGePoint2d WzGiPerspectiveRasterImage::QuadMapping::inverse(const WzGePoint2d& point) const noexcept
{
    const WzGeVector2d pq = m_frameInverse.multiplyVector(point - m_c0);
    const double w = 1.0 + m_a0 * pq.x + m_a1 * pq.y;
    return {m_a2 * pq.x / w, m_a3 * pq.y / w};
}

// --- image -----------------------------------------------------------------------------

void WzGiPerspectiveRasterImage::fetchPixels() const
{
    // The base call comes first: it provides the bytes that computePixels writes into.
    WzGiRasterImagePixelsAccessor::fetchPixels();
    computePixels();
}

WzRxObjectPtr WzGiPerspectiveRasterImage::cloneObject() const
{
    auto pClone = WzRxObjectImpl<WzGiRasterImagePixelsEditor>::createObject();
    pClone->setOriginal(wrappedImage());
    copyAccessorState(*pClone);
    return WzRxObjectPtr(pClone.get());
}

void WzGiPerspectiveRasterImage::computePixels() const
{
    const WzGiRasterImage& source = original();
    auto pSource = WzRxObjectImpl<WzGiRasterImagePixelsAccessor>::createObject();
    pSource->setOriginal(&source);
    pSource->setLayout(static_cast<std::int32_t>(source.pixelWidth()), static_cast<std::int32_t>(source.pixelHeight()),
                       static_cast<std::int32_t>(source.colorDepth()), static_cast<std::int32_t>(source.scanLineSize()));
    pSource->setPixelData(source.scanLinesPointer());
    if (!pSource->pixelData())
    {
        pSource->fetchPixels();
        if (pSource->ownBytes()) source.scanLines(pSource->ownBytes(), 0, source.pixelHeight());
    }
    const std::int32_t height = static_cast<std::int32_t>(pixelHeight());
    // Work is counted in units of 65536 pixels. Below two units, 131072 pixels, the thread count
    // is not looked up and one band does it all.
    const std::uint64_t work = (std::uint64_t(pixelWidth()) * pixelHeight()) >> 16;
    std::uint64_t threads = 1;
    if (work >= 2)
        if (const WzGiPerspectivePreprocessorContextPtr pContext = wzGiPerspectiveContextOf(&source))
            threads = std::max<std::uint32_t>(pContext->threadCount(), 1u);
    const std::int32_t bands = static_cast<std::int32_t>(std::min<std::uint64_t>(
        std::min(work, threads), std::uint64_t(std::max(height, 1))));
    if (bands <= 1)
    {
        fillRows(*pSource, 0, height);
        return;
    }
    // Bands in row order, the first taking the remainder. No thread-pool
    // service exists here, so they run one after another on this thread;
    // each writes only its own rows, as pool threads would.
    const std::int32_t bandHeight = height / bands;
    std::int32_t first = 0;
    for (std::int32_t band = 0; band < bands; ++band)
    {
        // With 10 rows in 3 bands, bandHeight is 3 and the bands take 4, 3 and 3 rows.
        const std::int32_t rows = band == 0 ? height - (bands - 1) * bandHeight : bandHeight;
        fillRows(*pSource, first, first + rows);
        first += rows;
    }
}

void WzGiPerspectiveRasterImage::fillRows(const WzGiRasterImagePixelsAccessor& source, std::int32_t firstRow,
                                          std::int32_t endRow) const
{
    if (!m_pMapping) return;
    const double sourceWidth = source.pixelWidth(), sourceHeight = source.pixelHeight();
    const std::int64_t width = pixelWidth();
    for (std::int32_t i = firstRow; i < endRow; ++i)
        for (std::int64_t j = 0; j < width; ++j)
        {
            // The half moves from the pixel's corner to its centre. The unit-square result is then
            // scaled by the source size: s = 0.5 on a width of 200 samples at x = 100.
            const WzGePoint2d st = m_pMapping->inverse(WzGePoint2d(double(j) + 0.5, double(i) + 0.5));
            writePixel(j, i, source.samplePixel(sourceWidth * st.x, sourceHeight * st.y));
        }
}

// --- placement -------------------------------------------------------------------------

namespace
{
WzGeVector3d persp162Normalised(const WzGeVector3d& v)
{
    const double length = v.length();
    return length > 1e-300 ? v / length : v;
}

// floor(x) + 1 from a half up.
double persp162RoundHalfUp(double x)
{
    const double f = std::floor(x);
    return x - f >= 0.5 ? f + 1.0 : f;
}

bool persp162Finite(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

WzGiRasterImagePtr makePerspectiveRasterImage(const WzGiRasterImage* pImage, WzGePoint3d& origin,
                                              WzGeVector3d& u, WzGeVector3d& v,
                                              std::vector<WzGePoint2d>& boundary, const WzGeMatrix3d& xfm,
                                              bool skipRectangleTest, WzGiPerspectiveImagePlacement* pPlacement)
{
    WzGiPerspectiveImagePlacement placement = WzGiPerspectiveImagePlacement::kEdgeOn;
    // Writes the outcome on each return path. It holds a reference, so an assignment to placement
    // just before a return still reaches the caller. Returns that assign nothing report kEdgeOn, a
    // null image included.
    struct Report
    {
        WzGiPerspectiveImagePlacement& value;
        WzGiPerspectiveImagePlacement* pOut;
        ~Report()
        {
            if (pOut) *pOut = value;
        }
    } report{placement, pPlacement};
    if (!pImage) return {};

    const double W = pImage->pixelWidth(), H = pImage->pixelHeight();
    if (W < 1.0 || H < 1.0) return {};
    const std::array<WzGePoint3d, 4> P{xfm.multiplyPoint(origin), xfm.multiplyPoint(origin + u * W),
                                       xfm.multiplyPoint(origin + u * W + v * H), xfm.multiplyPoint(origin + v * H)};
    for (const WzGePoint3d& p : P)
        if (!persp162Finite(p)) return {};
    const WzGeVector3d N = persp162Normalised((P[1] - P[0]).crossProduct(P[3] - P[0]));

    if (!skipRectangleTest)
    {
        constexpr double kPi = 3.14159265358979323846;
        double worst = 0.0;
        for (int i = 0; i < 4; ++i)
        {
            // The angle at corner i between the edges to its two neighbours, folded into 0 to pi
            // so that the turning direction does not matter: -89 degrees becomes 271, then 89,
            // which is 1 degree off square.
            const WzGeVector3d a = P[(i + 1) % 4] - P[i], b = P[(i + 3) % 4] - P[i];
            double angle = std::atan2(a.crossProduct(b).dotProduct(N), a.dotProduct(b));
            if (angle < 0.0) angle += 2.0 * kPi;
            if (angle > kPi) angle = 2.0 * kPi - angle;
            worst = std::max(worst, std::fabs(angle - kPi / 2.0));
        }
        if (worst < kPi / 180.0)
        {
            origin = P[0];
            u = (P[1] - P[0]) / W;
            v = (P[3] - P[0]) / H;
            placement = WzGiPerspectiveImagePlacement::kUnchanged;
            return {};
        }
    }

    // The largest bounding rectangle along an edge, the earliest among equals.
    WzGePoint3d R;
    WzGeVector3d E, Nn;
    double c = 0.0, d = 0.0;
    bool kept = false;
    for (int j = 0; j < 4; ++j)
    {
        const WzGeVector3d e = persp162Normalised(P[(j + 1) % 4] - P[j]);
        const WzGeVector3d n = persp162Normalised(N.crossProduct(e));
        double minE = std::numeric_limits<double>::max(), maxE = -minE, minN = minE, maxN = -minE;
        for (const WzGePoint3d& p : P)
        {
            // Distances are taken from P[j], which itself projects to 0, so minE and minN are at
            // most 0 and R lands on the rectangle's lowest corner in both directions.
            const double pe = (p - P[j]).dotProduct(e), pn = (p - P[j]).dotProduct(n);
            minE = std::min(minE, pe);
            maxE = std::max(maxE, pe);
            minN = std::min(minN, pn);
            maxN = std::max(maxN, pn);
        }
        const double ce = maxE - minE, dn = maxN - minN;
        if (!kept || ce * dn > c * d + 1e-10)
        {
            R = P[j] + e * minE + n * minN;
            E = e;
            Nn = n;
            c = ce;
            d = dn;
            kept = true;
        }
    }
    // Edge-on or nearly so: the rectangle has (almost) no second extent, and
    // the scale below would blow the image up without bound.
    if (!(std::min(c, d) > 1e-9 * std::max(c, d)) || !std::isfinite(c * d)) return {};

    // k is pixels per unit of length, chosen so that the rectangle's short side gets as many
    // pixels as the image's. A 200 by 100 image on a rectangle of 256 by 2 gives k = 50 and 12800
    // by 100 pixels. That is four times the cap of 320000, so k halves to 25 and the size becomes
    // 6400 by 50.
    double k = std::min(W, H) / std::min(c, d);
    double W2 = persp162RoundHalfUp(k * c), H2 = persp162RoundHalfUp(k * d);
    const double cap = W * H * 16.0;
    if (W2 * H2 > cap)
    {
        // Smaller by one factor, keeping at least one pixel across a thin
        // image.
        k *= std::sqrt(cap / (W2 * H2));
        W2 = std::max(1.0, std::floor(k * c));
        H2 = std::max(1.0, std::floor(k * d));
        // Raising a side to 1 can exceed the cap again, and then the longer side gives way. For a
        // 10 by 10 image and extents of 100000 and 1, H2 is 1, W2 is 12649, and W2 is cut to 1600.
        if (W2 * H2 > cap)
        {
            if (W2 > H2)
                W2 = std::floor(cap / H2);
            else
                H2 = std::floor(cap / W2);
        }
    }
    // The layout takes 32-bit sizes, so larger values must be turned away before the casts.
    const double kIntMax = double(std::numeric_limits<std::int32_t>::max());
    if (W2 < 1.0 || H2 < 1.0 || W2 > kIntMax || H2 > kIntMax) return {};

    std::array<WzGePoint2d, 4> corners;
    for (int i = 0; i < 4; ++i)
        corners[i] = WzGePoint2d((P[i] - R).dotProduct(E) / c * W2, (P[i] - R).dotProduct(Nn) / d * H2);

    const std::uint32_t bits = pImage->colorDepth();
    const std::uint64_t align = pImage->scanLinesAlignment() ? pImage->scanLinesAlignment() : 1;
    // Bits round up to whole bytes, then to the alignment: 10 pixels of 24 bits are 30 bytes, or
    // 32 with an alignment of 4.
    const std::uint64_t lineBytes = ((std::uint64_t(W2) * bits + 7) / 8 + align - 1) / align * align;
    if (lineBytes > std::uint64_t(std::numeric_limits<std::int32_t>::max())) return {};

    auto pResult = WzRxObjectImpl<WzGiPerspectiveRasterImage>::createObject();
    pResult->setOriginal(pImage);
    pResult->setLayout(static_cast<std::int32_t>(W2), static_cast<std::int32_t>(H2), static_cast<std::int32_t>(bits),
                       static_cast<std::int32_t>(lineBytes));
    auto pMapping =
        std::make_unique<WzGiPerspectiveRasterImage::QuadMapping>(corners[0], corners[1], corners[2], corners[3]);

    if (boundary.empty())
        boundary = {WzGePoint2d(-0.5, -0.5), WzGePoint2d(-0.5, H - 0.5), WzGePoint2d(W - 0.5, H - 0.5),
                    WzGePoint2d(W - 0.5, -0.5)};
    for (WzGePoint2d& point : boundary)
    {
        // Boundary y counts from the last scan line while t grows with the row number, so y is
        // flipped on the way in and again, with the new height, on the way out.
        const WzGePoint2d mapped = pMapping->forward(point.x / W, 1.0 - point.y / H);
        point = WzGePoint2d(mapped.x, H2 - mapped.y);
    }
    pResult->setMapping(std::move(pMapping));

    // Set after the last early return, so a call that reports kEdgeOn leaves the caller's values
    // untouched. u and v are again steps of one pixel: u times W2 spans c.
    origin = R;
    u = E * c / W2;
    v = Nn * d / H2;
    placement = WzGiPerspectiveImagePlacement::kResampled;
    return WzGiRasterImagePtr(pResult.get());
}
