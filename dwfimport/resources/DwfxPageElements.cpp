/*
 * Turns the element list of one fixed page into a stream of W2D opcode events. The translator
 * walks the elements in order and keeps a stack of open canvases, whose innermost entry gives the
 * matrix and clip for what follows. Each path or glyph run is mapped through that matrix to
 * integer logical points and then written as state events (colour, fill, weight, font) followed by
 * the geometry or text that uses them. Path geometry comes from readXpsPathData, images and fonts
 * from the package through Access. An element that cannot be used is left out and the walk goes
 * on.
 */
#include "dwfimport/resources/DwfxPageElements.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "dwfimport/DwfImporter.h"
#include "dwfimport/resources/DwfPackageAccess.h"
#include "dwfimport/resources/DwfSheetResources.h"
#include "dwfimport/resources/XpsPathData.h"
#include "dwfimport/toolkit/DwfKitEventStream.h"
#include "dwfimport/toolkit/DwfKitResource.h"
#include "render/text/truetype/WzTrueTypeMemoryFace.h"

namespace HV_DWF_IMPORT {
namespace {

using DwfKit::DwfKitEvent;
using DwfKit::DwfKitPoint;
using DwfKit::DwfKitValue;
using DwfKit::DwfOpcode;
using DwfKit::XpsKitElement;

// Rotations are counted in 65536 steps a turn, so this factor turns radians into steps: a quarter
// turn, pi / 2, gives 16384.
constexpr double kXpsTurn = 65536.0 / (2.0 * 3.14159265358979323846);

// x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
struct XpsMatrix
{
    // The defaults are the identity, which the bottom entry of the canvas stack relies on.
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    static XpsMatrix of(const std::array<double, 6>& t) { return XpsMatrix{t[0], t[1], t[2], t[3], t[4], t[5]}; }
    XpsPoint apply(const XpsPoint& p) const { return XpsPoint{m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy}; }
    // This matrix applied after `inner`.
    XpsMatrix after(const XpsMatrix& inner) const
    {
        // For example, an outer scale of 2 around an inner shift of 5 gives dx = 10: x = 1 goes to
        // 6 and then 12, the same as 2 * 1 + 10.
        return XpsMatrix{m11 * inner.m11 + m21 * inner.m12, m12 * inner.m11 + m22 * inner.m12,
                         m11 * inner.m21 + m21 * inner.m22, m12 * inner.m21 + m22 * inner.m22,
                         m11 * inner.dx + m21 * inner.dy + dx, m12 * inner.dx + m22 * inner.dy + dy};
    }
    // Composing finite matrices can still overflow, so the product is tested and not only its
    // factors.
    bool finite() const
    {
        return std::isfinite(m11) && std::isfinite(m12) && std::isfinite(m21) && std::isfinite(m22) &&
               std::isfinite(dx) && std::isfinite(dy);
    }
    // The factor lengths take (the root of the area's).
    double lengthScale() const { return std::sqrt(std::fabs(m11 * m22 - m12 * m21)); }
};

// One open canvas. Its matrix already includes those of the canvases around it, so an element
// needs only the innermost entry.
struct XpsCanvas
{
    XpsMatrix matrix;
    // The clip in force inside it (logical points; empty for none).
    std::vector<DwfKitPoint> clip;
    // Set only when the canvas sent a viewport event of its own; canvasEnd then has one to undo.
    bool setsClip = false;
    bool skipped = false;
};

// Made for one page: element is called for each element in page order, then take once, since it
// moves the events out. The importer and the access are held by reference and must outlive it.
class DwfxPageTranslator
{
public:
    DwfxPageTranslator(DwfImporter& importer, const Access& access, bool tell)
        : m_importer(importer), m_access(access), m_tell(tell)
    {
        // This bottom entry has no transform and no clip. It is never popped, so m_canvases.back()
        // is valid at any time.
        m_canvases.push_back(XpsCanvas{});
    }

    void element(const XpsKitElement& e);
    std::vector<DwfKitEvent> take() { return std::move(m_events); }

private:
    void warn(const char* kind, const std::string& text)
    {
        // The kind is the key for telling once, not the text: a second unreadable path stays
        // silent even when its reason differs.
        if (!m_tell || !m_warned.insert(kind).second) return;
        m_importer.warn(WzString().format(u"a DWFx page %hs", text.c_str()));
    }
    bool logical(const XpsMatrix& m, const XpsPoint& p, DwfKitPoint& out) const
    {
        const XpsPoint q = m.apply(p);
        // Page y runs downward and logical y upward, hence the minus: with the identity matrix,
        // (1.5, 2) becomes (150, -200).
        const double x = std::round(q.x * kXpsLogicalPerUnit), y = std::round(-q.y * kXpsLogicalPerUnit);
        constexpr double kMax = std::numeric_limits<std::int32_t>::max();
        // The tests are written negated so that NaN fails them too. They must precede the casts,
        // since converting a value out of range is undefined.
        if (!(std::fabs(x) <= kMax) || !(std::fabs(y) <= kMax)) return false;
        out = DwfKitPoint{std::int32_t(x), std::int32_t(y)};
        return true;
    }
    // The figures in logical points; false (warned) when a point leaves them.
    bool figures(const XpsMatrix& m, const XpsPathGeometry& g, std::vector<std::vector<DwfKitPoint>>& out)
    {
        out.clear();
        for (const XpsFigure& f : g.figures)
        {
            out.emplace_back();
            for (const XpsPoint& p : f.points)
            {
                DwfKitPoint q;
                if (!logical(m, p, q))
                {
                    warn("range", "element lies outside the coordinates a page can hold; it is skipped");
                    return false;
                }
                out.back().push_back(q);
            }
            // Closing is made explicit by repeating the first point, so a closed triangle has four
            // points. A lone point is not doubled.
            if (f.closed && out.back().size() > 1) out.back().push_back(out.back().front());
        }
        return true;
    }
    bool geometry(const std::u16string& data, XpsPathGeometry& g)
    {
        // The reader sets a reason on each failure, and the message below depends on it: a null
        // here could not be joined to the text.
        const char* why = nullptr;
        if (readXpsPathData(data, g, why)) return true;
        warn("data", std::string("path's geometry cannot be read (") + why + "); it is skipped");
        return false;
    }
    void event(DwfOpcode opcode, std::vector<DwfKitValue> operands)
    {
        m_events.push_back(DwfKitEvent{opcode, std::move(operands), 0});
    }
    void canvasStart(const XpsKitElement& e);
    void canvasEnd();
    void path(const XpsKitElement& e, const XpsMatrix& m);
    void imagePath(const XpsKitElement& e, const std::vector<std::vector<DwfKitPoint>>& figures);
    void glyphs(const XpsKitElement& e, const XpsMatrix& m);
    // An empty clip sends a contour count of 0, which lifts the clip. Otherwise one contour
    // follows with its point count and points: a closed rectangle gives 1, 5 and five points.
    void viewport(const std::vector<DwfKitPoint>& clip)
    {
        if (clip.empty())
            event(DwfOpcode::kViewport, {DwfKitValue::text(u""), DwfKitValue::integer(0)});
        else
            event(DwfOpcode::kViewport, {DwfKitValue::text(u""), DwfKitValue::integer(1),
                                         DwfKitValue::integer(std::int64_t(clip.size())), DwfKitValue::points(clip)});
    }

    DwfImporter& m_importer;
    const Access& m_access;
    bool m_tell;
    std::vector<XpsCanvas> m_canvases;
    // Canvases opened inside one that is skipped.
    std::size_t m_skippedDepth = 0;
    std::vector<DwfKitEvent> m_events;
    std::set<std::string> m_warned;
};

void DwfxPageTranslator::element(const XpsKitElement& e)
{
    // Inside a skipped canvas only starts and ends are counted, so that its own end is found: a
    // skipped start gives 1, a nested start 2, and the two ends lead back to 0, after which
    // elements are read again.
    if (m_skippedDepth > 0)
    {
        if (e.kind == XpsKitElement::kCanvasStart) ++m_skippedDepth;
        if (e.kind == XpsKitElement::kCanvasEnd) --m_skippedDepth;
        return;
    }
    if (e.kind == XpsKitElement::kCanvasStart) return canvasStart(e);
    if (e.kind == XpsKitElement::kCanvasEnd) return canvasEnd();
    // The element's own transform acts first and the canvas's after it; the other way round, a
    // shift inside a scaled canvas would not be scaled.
    const XpsMatrix m = m_canvases.back().matrix.after(XpsMatrix::of(e.transform));
    if (!m.finite())
    {
        warn("transform", "element's transform is not finite; it is skipped");
        return;
    }
    if (e.kind == XpsKitElement::kPath) path(e, m);
    if (e.kind == XpsKitElement::kGlyphs) glyphs(e, m);
}

void DwfxPageTranslator::canvasStart(const XpsKitElement& e)
{
    // The bottom entry counts in the size: with 64 canvases open the size is 65, so the 65th is
    // the first to be refused.
    if (m_canvases.size() > kXpsMaxCanvasDepth)
    {
        warn("depth", "nests its canvases deeper than " + std::to_string(kXpsMaxCanvasDepth) +
                          "; the deeper ones are skipped");
        // The refused canvas is counted here instead of being pushed, so its end lowers this count
        // and pops nothing.
        m_skippedDepth = 1;
        return;
    }
    XpsCanvas canvas;
    canvas.matrix = m_canvases.back().matrix.after(XpsMatrix::of(e.transform));
    // The clip around is inherited first. It stays in force when the canvas has none of its own or
    // one that cannot be used, and the canvas is still opened.
    canvas.clip = m_canvases.back().clip;
    if (!canvas.matrix.finite())
    {
        warn("transform", "element's transform is not finite; it is skipped");
        m_skippedDepth = 1;
        return;
    }
    if (!e.clip.empty())
    {
        // A clip is the first figure of its geometry, in the canvas's own
        // coordinates; the innermost clip stands for the ones around it.
        XpsPathGeometry g;
        std::vector<std::vector<DwfKitPoint>> f;
        if (geometry(e.clip, g) && figures(canvas.matrix, g, f) && !f.empty() && f.front().size() >= 3)
        {
            canvas.clip = f.front();
            canvas.setsClip = true;
            viewport(canvas.clip);
        }
    }
    // Pushed last, because the steps above read back() as the surrounding canvas.
    m_canvases.push_back(std::move(canvas));
}

void DwfxPageTranslator::canvasEnd()
{
    // A closing without its opening is nothing.
    if (m_canvases.size() <= 1) return;
    const bool setClip = m_canvases.back().setsClip;
    m_canvases.pop_back();
    // A viewport event replaces the one before, so leaving a clipped canvas sends the outer clip
    // again, or lifts the clip when there was none.
    if (setClip) viewport(m_canvases.back().clip);
}

void DwfxPageTranslator::path(const XpsKitElement& e, const XpsMatrix& m)
{
    XpsPathGeometry g;
    std::vector<std::vector<DwfKitPoint>> f;
    // One point out of range drops the whole path, so no part of a figure is drawn without the
    // rest.
    if (!geometry(e.data, g) || !figures(m, g, f)) return;
    // An image source takes the place of both the fill and the stroke.
    if (!e.imageSource.empty()) return imagePath(e, f);
    // The top byte is the alpha: 0x00FF0000 paints nothing, 0x80FF0000 does.
    const bool filled = e.fill && (*e.fill >> 24) != 0;
    if (filled)
    {
        std::vector<DwfKitPoint> all;
        std::vector<DwfKitValue> operands;
        std::size_t contours = 0;
        // Contours are counted before anything is sent, because the count is the first operand and
        // a path without an area must send no fill events.
        for (const auto& figure : f)
            if (figure.size() >= 3) ++contours;
        if (contours > 0)
        {
            event(DwfOpcode::kColor, {DwfKitValue::integer(*e.fill)});
            event(DwfOpcode::kFill, {DwfKitValue::integer(1)});
            if (contours == 1)
            {
                for (const auto& figure : f)
                    if (figure.size() >= 3)
                        event(DwfOpcode::kPolygon,
                              {DwfKitValue::integer(std::int64_t(figure.size())), DwfKitValue::points(figure)});
            }
            else
            {
                // The operands are the contour count, the size of each contour, then all points in
                // one list: contours of 4 and 5 points give 2, 4, 5 and nine points.
                operands.push_back(DwfKitValue::integer(std::int64_t(contours)));
                for (const auto& figure : f)
                    if (figure.size() >= 3)
                    {
                        operands.push_back(DwfKitValue::integer(std::int64_t(figure.size())));
                        all.insert(all.end(), figure.begin(), figure.end());
                    }
                operands.push_back(DwfKitValue::points(std::move(all)));
                event(DwfOpcode::kContourSet, std::move(operands));
            }
            // Fill is a mode that lasts, so it is switched off again for the events that follow.
            event(DwfOpcode::kFill, {DwfKitValue::integer(0)});
        }
    }
    if (e.stroke && (*e.stroke >> 24) != 0)
    {
        // A thickness of 0.5 under a uniform scale of 2 gives 100. With unequal scales the root of
        // the area counts: 1 and 4 act as 2.
        const double weight = e.strokeThickness * m.lengthScale() * kXpsLogicalPerUnit;
        event(DwfOpcode::kColor, {DwfKitValue::integer(*e.stroke)});
        // A weight that is not finite, not positive or 1e9 and more becomes 0, which also keeps
        // the cast in range.
        event(DwfOpcode::kLineWeight,
              {DwfKitValue::integer(std::isfinite(weight) && weight > 0.0 && weight < 1e9 ? std::int64_t(weight) : 0)});
        for (const auto& figure : f)
            if (figure.size() >= 2)
                event(DwfOpcode::kPolyline,
                      {DwfKitValue::integer(std::int64_t(figure.size())), DwfKitValue::points(figure)});
    }
}

void DwfxPageTranslator::imagePath(const XpsKitElement& e, const std::vector<std::vector<DwfKitPoint>>& figures)
{
    const DwfKit::DwfKitResource* pPart = nullptr;
    // The order matters: pPart is looked into only after the part was found.
    if (m_access.materialize(e.imageSource, &pPart) != Access::kFound || !pPart->bytes)
    {
        warn("image", "image brush names no image of the package; its path is skipped");
        return;
    }
    const std::u16string& href = pPart->href;
    // Only the HREF's letters are lowered, so the extensions passed in must be in lower case.
    auto endsWith = [&](const char16_t* ext) {
        const std::size_t n = std::char_traits<char16_t>::length(ext);
        if (href.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i)
        {
            char16_t c = href[href.size() - n + i];
            if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
            if (c != ext[i]) return false;
        }
        return true;
    };
    // The name's extension alone chooses the format; the bytes are not looked at. Zero means that
    // no known extension matched.
    std::int64_t format = 0;
    if (endsWith(u".png")) format = 12;
    else if (endsWith(u".jpg") || endsWith(u".jpeg")) format = 8;
    else if (endsWith(u".tif") || endsWith(u".tiff")) format = 9;
    if (format == 0)
    {
        warn("image kind", "image brush holds an image of a kind it cannot show; its path is skipped");
        return;
    }
    // The image fills the path's box.
    std::int64_t x0 = std::numeric_limits<std::int64_t>::max(), y0 = x0, x1 = std::numeric_limits<std::int64_t>::min(),
                 y1 = x1;
    // The box starts inside out, so the first point sets all four sides. If it is still inside out
    // afterwards, there was no point and no image is sent.
    for (const auto& figure : figures)
        for (const DwfKitPoint& p : figure)
        {
            x0 = std::min<std::int64_t>(x0, p.x);
            y0 = std::min<std::int64_t>(y0, p.y);
            x1 = std::max<std::int64_t>(x1, p.x);
            y1 = std::max<std::int64_t>(y1, p.y);
        }
    if (x0 > x1) return;
    // With y upward, the first corner is the lower left and the second the upper right.
    event(DwfOpcode::kImage,
          {DwfKitValue::points({DwfKitPoint{std::int32_t(x0), std::int32_t(y0)}, DwfKitPoint{std::int32_t(x1), std::int32_t(y1)}}),
           DwfKitValue::integer(e.imageColumns), DwfKitValue::integer(e.imageRows), DwfKitValue::integer(format),
           DwfKitValue::integer(0), DwfKitValue::bytes(*pPart->bytes)});
}

void DwfxPageTranslator::glyphs(const XpsKitElement& e, const XpsMatrix& m)
{
    if (e.unicodeString.empty()) return;
    // An em size of 12 under a scale of 1 gives 1200. A height that is NaN fails the test below
    // because that test is negated.
    const double height = e.fontRenderingEmSize * m.lengthScale() * kXpsLogicalPerUnit;
    DwfKitPoint at;
    if (!(height > 0.0) || height > 1e9 || !logical(m, XpsPoint{e.originX, e.originY}, at))
    {
        warn("glyphs", "glyph run has no size or lies outside the page's coordinates; it is skipped");
        return;
    }
    // The run's direction on the page, y upward.
    const double angle = std::atan2(-m.m12, m.m11);
    // A run turned a quarter clockwise on the page has m11 = 0 and m12 = 1. Its angle is -pi / 2,
    // which gives -16384 steps and then 49152 after the wrap into 0 to 65535.
    std::int64_t rotation = std::llround(angle * kXpsTurn);
    if (rotation < 0) rotation += 65536;
    // This name stands when the run has no font URI, when the part is not found and when its face
    // cannot be made.
    std::u16string typeface = u"Arial";
    const DwfKit::DwfKitResource* pPart = nullptr;
    if (!e.fontUri.empty())
    {
        if (m_access.materialize(e.fontUri, &pPart) == Access::kFound && pPart->bytes)
        {
            if (const std::shared_ptr<WzTrueTypeMemoryFace> pFace = dwfxPageFace(m_importer, *pPart))
                typeface.assign(pFace->typeface().chars(), std::size_t(pFace->typeface().getLength()));
        }
        else
        {
            warn("font", "glyph run names no font of the package; its text takes a substitute font");
        }
    }
    // The run's brush colours its text.
    if (e.fill) event(DwfOpcode::kColor, {DwfKitValue::integer(*e.fill)});
    // Colour and font go before the text, since the text event carries only its place and its
    // characters.
    event(DwfOpcode::kFont, {DwfKitValue::text(typeface), DwfKitValue::integer(std::llround(height)),
                             DwfKitValue::integer(rotation)});
    event(DwfOpcode::kText, {DwfKitValue::points({at}), DwfKitValue::text(e.unicodeString)});
}

} // namespace

// Each call makes a new translator, so the once-only warnings start afresh for each page. A page
// without elements gives an empty stream.
std::shared_ptr<const DwfKit::DwfKitEventStream> dwfxPageEvents(DwfImporter& importer,
                                                                const DwfKit::DwfKitResource& page,
                                                                const Access& access, bool tell)
{
    DwfxPageTranslator translator(importer, access, tell);
    if (page.pageElements)
        for (const XpsKitElement& e : *page.pageElements) translator.element(e);
    return std::make_shared<const DwfKit::DwfKitEventStream>(translator.take(), false);
}

} // namespace HV_DWF_IMPORT
