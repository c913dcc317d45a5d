#include "render/text/WzShxFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "gi/WzGiExtentsBox.h"
#include "gi/WzGiWorldDraw.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzTypefaceDescriptor.h"

WZ_RX_DEFINE_MEMBERS_CONS(SequenceHandle, WzRxObject, rxCreateCounted<SequenceHandle>)
WZ_RX_DEFINE_MEMBERS_CONS(WzShxFont, WzFont, rxCreateCounted<WzShxFont>)
WZ_RX_DEFINE_MEMBERS_CONS(WzShxBigFont, WzShxFont, rxCreateCounted<WzShxBigFont>)

namespace
{
constexpr double kShxPi = 3.14159265358979323846;
constexpr double kShxTwoPi = 2.0 * kShxPi;
// Files larger than this are not shape files anyone drew.
constexpr std::uint64_t kMaxShxFileSize = std::uint64_t(64) << 20;

const double kShxDirX[16] = {1, 1, 1, 0.5, 0, -0.5, -1, -1, -1, -1, -1, -0.5, 0, 0.5, 1, 1};
const double kShxDirY[16] = {0, 0.5, 1, 1, 1, 1, 1, 0.5, 0, -0.5, -1, -1, -1, -1, -1, -0.5};

// Codes 3 and 4 and the big-font cell scale keep the scale finite and non-zero.
double clampShxScale(double s)
{
    if (!(s >= 1e-6)) return 1e-6;
    if (s > 1e6) return 1e6;
    return s;
}

double shxAboveOrOne(double above)
{
    return std::fabs(above) <= 1e-10 ? 1.0 : above;
}

}  // namespace

struct ShxBudget
{
    std::int64_t commands = 0;
    std::int64_t points = 0;
    std::int64_t bytes = 0;
};
// Bytes one glyph build may read (names skipped by fanned-out subshapes count).
constexpr std::int64_t kShxMaxBytesPerGlyph = 16000000;
// Thrown by the interpreter when a build has spent its budget.
struct ShxBudgetSpent
{
};

// The interpreter of one glyph build (and of the subshapes it calls).
class ShxShapeReader
{
public:
    ShxShapeReader(WzShxFont& font, ShxBudget& budget) : m_font(font), m_budget(budget), kind(font.kindFlags()) {}

    WzShxFont& m_font;
    ShxBudget& m_budget;
    std::uint32_t kind;
    double sx = 1.0;
    double sy = 1.0;
    WzGePoint2d cur;
    bool penDown = true;
    bool collect = true;
    bool includePenUp = false;
    bool drawn = false;
    bool outputEnabled = false;
    ShxGlyph* pOut = nullptr;
    WzGlyphDrawOptions options;
    int depth = 0;
    WzGePoint2d extMin{1e20, 1e20};
    WzGePoint2d extMax{-1e20, -1e20};

    WzResult interpret(std::uint16_t number, bool asSubshape);

private:
    std::uint8_t next()
    {
        if (++m_budget.bytes > kShxMaxBytesPerGlyph) throw ShxBudgetSpent();
        return m_font.byteAt(m_pc++);
    }
    int nextSigned() { return static_cast<std::int8_t>(next()); }
    bool spendPoints(std::int64_t n)
    {
        m_budget.points += n;
        return m_budget.points <= WzShxFont::kMaxPointsPerGlyph;
    }
    void addExtents(const WzGePoint2d& p)
    {
        extMin.x = std::min(extMin.x, p.x);
        extMin.y = std::min(extMin.y, p.y);
        extMax.x = std::max(extMax.x, p.x);
        extMax.y = std::max(extMax.y, p.y);
    }
    bool counts() const noexcept { return penDown || includePenUp; }
    bool startPolyline(const WzGePoint2d& p);
    bool drawTo(const WzGePoint2d& p);
    void handOn();
    bool addArc(const WzGePoint2d& centre, double a0, double a1, double radius);
    WzResult execute(std::uint8_t cmd, bool asSubshape);
    void skip(std::uint8_t cmd);
    WzResult subshape();
    bool octantArc(double radius, int startOffset, int endOffset, std::uint8_t octant);
    bool bulgeArc(double dx, double dy, int bulge);

    std::int64_t m_pc = 0;
    bool m_afterPenDown = false;
    std::vector<WzGePoint2d> m_poly;
    std::vector<WzGePoint2d> m_stack;
};

bool ShxShapeReader::startPolyline(const WzGePoint2d& p)
{
    handOn();
    if (collect) m_poly.push_back(p);
    if (counts()) addExtents(p);
    cur = p;
    return spendPoints(1);
}

bool ShxShapeReader::drawTo(const WzGePoint2d& p)
{
    if (counts())
    {
        addExtents(p);
        if (collect) m_poly.push_back(p);
    }
    cur = p;
    return spendPoints(1);
}

void ShxShapeReader::handOn()
{
    if (m_poly.size() >= 2)
    {
        drawn = true;
        if (outputEnabled && pOut)
        {
            WzPolyPolygon3d& out = pOut->polylines;
            const WzGePoint3d first(m_poly.front().x, m_poly.front().y, 0.0);
            std::size_t from = 0;
            if (!out.counts.empty() && !out.points.empty() && out.points.back().isEqualTo(first))
            {
                from = 1;
                out.counts.back() += static_cast<std::int32_t>(m_poly.size() - 1);
            }
            else
            {
                out.counts.push_back(static_cast<std::int32_t>(m_poly.size()));
            }
            for (std::size_t i = from; i < m_poly.size(); ++i)
                out.points.emplace_back(m_poly[i].x, m_poly[i].y, 0.0);
        }
    }
    m_poly.clear();
}

bool ShxShapeReader::addArc(const WzGePoint2d& c, double a0, double a1, double r)
{
    const WzGePoint2d s(c.x + r * std::cos(a0), c.y + r * std::sin(a0));
    const WzGePoint2d e(c.x + r * std::cos(a1), c.y + r * std::sin(a1));
    addExtents(s);
    addExtents(e);
    // The quadrant points the sweep passes (a sweep is at most one turn).
    const double firstQuadrant = std::ceil(a0 / (kShxPi / 2));
    for (int k = 0; k < 5; ++k)
    {
        const double a = (firstQuadrant + k) * (kShxPi / 2);
        if (a > a1) break;
        addExtents(WzGePoint2d(c.x + r * std::cos(a), c.y + r * std::sin(a)));
    }
    handOn();
    if (outputEnabled && pOut)
    {
        if (std::fabs(a1 - a0 - kShxTwoPi) <= 1e-10)
            pOut->circles.push_back({c.x, c.y, std::fabs(r)});
        else
        {
            const double am = 0.5 * (a0 + a1);
            pOut->arcs.push_back({s.x, s.y, c.x + r * std::cos(am), c.y + r * std::sin(am), e.x, e.y});
        }
    }
    drawn = true;
    return spendPoints(3);
}

bool ShxShapeReader::octantArc(double radius, int startOffset, int endOffset, std::uint8_t octant)
{
    int b = static_cast<std::int8_t>(octant);
    const bool ccw = b >= 0;
    if (!ccw) b &= 0x7F;
    const int first = (b >> 4) & 7;
    int count = b & 15;
    if (count == 0) count = 8;
    int h = endOffset != 0 ? count - 1 : count;
    double a = 0.0;
    double e = 0.0;
    if (ccw)
    {
        h = first + h;
        if (h >= 8) h -= 8;
        a = first + startOffset / 256.0;
        e = h + endOffset / 256.0;
    }
    else
    {
        int l = first - h;
        if (l < 0) l += 8;
        e = l - endOffset / 256.0;
        a = first - startOffset / 256.0;
    }
    a *= kShxPi / 4;
    e *= kShxPi / 4;
    const WzGePoint2d centre(cur.x - radius * sx * std::cos(a), cur.y - radius * sy * std::sin(a));
    double from = ccw ? a : e;
    double to = ccw ? e : a;
    if (to <= from) to += kShxTwoPi;
    if (!addArc(centre, from, to, sx * radius)) return false;
    const WzGePoint2d end(centre.x + radius * sx * std::cos(e), centre.y + radius * sy * std::sin(e));
    return startPolyline(end);
}

bool ShxShapeReader::bulgeArc(double dx, double dy, int bulge)
{
    const WzGePoint2d s = cur;
    const WzGePoint2d t(s.x + dx, s.y + dy);
    if (bulge == 0)
    {
        if (!startPolyline(s)) return false;
        return drawTo(t);
    }
    const double chord = std::sqrt(dx * dx + dy * dy);
    const double h = chord * bulge / 254.0;
    // Apex: the chord's midpoint moved to the right of the travel by h.
    const WzGePoint2d p(s.x + dx / 2 + h * dy / chord, s.y + dy / 2 - h * dx / chord);
    // Centre of the circle through s, p and t.
    const double ax = s.x, ay = s.y, bx = p.x, by = p.y, cx = t.x, cy = t.y;
    const double d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    if (std::fabs(d) < 1e-300)
    {
        if (!startPolyline(s)) return false;
        return drawTo(t);
    }
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const WzGePoint2d centre((a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d,
                             (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d);
    const double r = std::hypot(s.x - centre.x, s.y - centre.y);
    double a0 = std::atan2(s.y - centre.y, s.x - centre.x);
    double a1 = std::atan2(t.y - centre.y, t.x - centre.x);
    if (h < 0) std::swap(a0, a1);
    if (a1 < a0) a1 += kShxTwoPi;
    if (!addArc(centre, a0, a1, r)) return false;
    return startPolyline(t);
}

void ShxShapeReader::skip(std::uint8_t cmd)
{
    for (;;)
    {
        switch (static_cast<std::int8_t>(cmd))
        {
        case 3:
        case 4:
            next();
            return;
        case 7:
            next();
            if (kind & kFontUnifont) next();
            return;
        case 8:
        case 10:
            next();
            next();
            return;
        case 9:
            for (;;)
            {
                const int dx = next();
                const int dy = next();
                if (dx == 0 && dy == 0) return;
            }
        case 11:
            for (int i = 0; i < 5; ++i) next();
            return;
        case 12:
            for (int i = 0; i < 3; ++i) next();
            return;
        case 13:
            for (;;)
            {
                const int dx = next();
                const int dy = next();
                if (dx == 0 && dy == 0) return;
                next();
            }
        case 14:
            // The command after it goes too (a loop: data can chain codes 14).
            cmd = next();
            continue;
        default:
            return;
        }
    }
}

WzResult ShxShapeReader::subshape()
{
    WzResult result = eOk;
    std::uint16_t number = 0;
    if (!(kind & kFontBig))
    {
        number = next();
        if (kind & kFontUnifont) number = std::uint16_t((number << 8) | next());
        result = interpret(number, true);
    }
    else
    {
        const std::uint8_t n = next();
        if (n != 0)
        {
            number = n;
            result = interpret(number, false);
        }
        else
        {
            const std::uint8_t hi = next();
            const std::uint8_t lo = next();
            number = std::uint16_t((hi << 8) | lo);
            const int xo = nextSigned();
            const int yo = nextSigned();
            const int w = nextSigned();
            const int h = nextSigned();
            const double savedSx = sx, savedSy = sy;
            const WzGePoint2d savedCur = cur;
            cur = WzGePoint2d(cur.x + xo, cur.y + yo);
            if (m_font.charWidth() != 0) sx = clampShxScale(double(w) / m_font.charWidth());
            if (m_font.charHeight() != 0) sy = clampShxScale(double(h) / m_font.charHeight());
            result = interpret(number, true);
            sx = savedSx;
            sy = savedSy;
            cur = savedCur;
        }
    }
    WzShxFont* pCompanion = m_font.companion();
    if (result != eOk && (kind & kFontBig) && pCompanion && pCompanion != &m_font)
    {
        handOn();
        ShxShapeReader other(*pCompanion, m_budget);
        other.includePenUp = includePenUp;
        other.options = options;
        other.collect = collect;
        other.outputEnabled = outputEnabled;
        other.pOut = pOut;
        other.cur = cur;
        // Depth carries on so that two fonts naming each other stay bounded.
        other.depth = depth;
        const double ratio = shxAboveOrOne(m_font.heightAbove()) / shxAboveOrOne(pCompanion->heightAbove());
        other.sx = clampShxScale(sx * ratio);
        other.sy = clampShxScale(sy * ratio);
        result = other.interpret(number, true);
        if (other.extMin.x <= other.extMax.x)
        {
            addExtents(other.extMin);
            addExtents(other.extMax);
        }
        // What this glyph drew before the fallback still counts.
        drawn = drawn || other.drawn;
        cur = other.cur;
    }
    return result;
}

WzResult ShxShapeReader::execute(std::uint8_t cmd, bool asSubshape)
{
    const bool afterPenDown = m_afterPenDown;
    m_afterPenDown = false;
    const int code = static_cast<std::int8_t>(cmd);
    if (code < 1 || code > 14)
    {
        const int length = cmd >> 4;
        const int dir = cmd & 15;
        if (!startPolyline(cur)) return eKeyNotFound;
        return drawTo(WzGePoint2d(cur.x + length * kShxDirX[dir] * sx, cur.y + length * kShxDirY[dir] * sy))
                   ? eOk
                   : eKeyNotFound;
    }
    bool ok = true;
    switch (code)
    {
    case 1:
        penDown = true;
        m_afterPenDown = true;
        break;
    case 2:
        penDown = false;
        if (afterPenDown)
        {
            addExtents(cur);
            drawn = true;
        }
        break;
    case 3:
    {
        // Dividing by 0 would make the scale infinite: the command is ignored.
        const std::uint8_t n = next();
        if (n != 0)
        {
            sx = clampShxScale(sx / n);
            sy = clampShxScale(sy / n);
        }
        break;
    }
    case 4:
    {
        const std::uint8_t n = next();
        sx = clampShxScale(sx * n);
        sy = clampShxScale(sy * n);
        break;
    }
    case 5:
        ok = spendPoints(1);
        if (ok) m_stack.push_back(cur);
        break;
    case 6:
        if (!m_stack.empty())
        {
            cur = m_stack.back();
            m_stack.pop_back();
        }
        break;
    case 7:
        return subshape();
    case 8:
    {
        const int dx = nextSigned();
        const int dy = nextSigned();
        ok = startPolyline(cur) && drawTo(WzGePoint2d(cur.x + dx * sx, cur.y + dy * sy));
        break;
    }
    case 9:
    {
        ok = startPolyline(cur);
        while (ok)
        {
            const int dx = nextSigned();
            const int dy = nextSigned();
            if (dx == 0 && dy == 0) break;
            ok = drawTo(WzGePoint2d(cur.x + dx * sx, cur.y + dy * sy));
        }
        break;
    }
    case 10:
    {
        const std::uint8_t r = next();
        const std::uint8_t oct = next();
        ok = octantArc(r, 0, 0, oct);
        break;
    }
    case 11:
    {
        const std::uint8_t s = next();
        const std::uint8_t e = next();
        const std::uint8_t rh = next();
        const std::uint8_t rl = next();
        const std::uint8_t oct = next();
        ok = octantArc(rh * 256.0 + rl, s, e, oct);
        break;
    }
    case 12:
    {
        const int dx = nextSigned();
        const int dy = nextSigned();
        if (dx == 0 && dy == 0) break;
        ok = bulgeArc(dx * sx, dy * sy, nextSigned());
        break;
    }
    case 13:
        while (ok)
        {
            const int dx = nextSigned();
            const int dy = nextSigned();
            if (dx == 0 && dy == 0) break;
            ok = bulgeArc(dx * sx, dy * sy, nextSigned());
            if (ok && ++m_budget.commands > WzShxFont::kMaxCommandsPerGlyph) ok = false;
        }
        break;
    case 14:
    {
        // Runs the next command in vertical text of the character itself;
        // skips it otherwise.
        const std::uint8_t following = next();
        if ((options.flags & WzGlyphDrawOptions::kVertical) && !asSubshape)
        {
            if (static_cast<std::int8_t>(following) == 14)
            {
                // A chain of codes 14: each one is a command of its own.
                m_pc -= 1;
                return eOk;
            }
            return execute(following, asSubshape);
        }
        skip(following);
        break;
    }
    default:
        break;
    }
    return ok ? eOk : eKeyNotFound;
}

WzResult ShxShapeReader::interpret(std::uint16_t number, bool asSubshape)
{
    std::lock_guard<std::recursive_mutex> guard(m_font.m_lock.section());
    const ShxShapeEntry* pEntry = m_font.findEntry(number);
    if (!pEntry) return eKeyNotFound;
    if (depth > 3) return eKeyNotFound;
    ++depth;
    penDown = true;
    const std::int64_t returnPc = m_pc;
    m_pc = pEntry->offset;
    WzResult result = eOk;
    try
    {
        while (next() != 0) {}
        for (;;)
        {
            const std::uint8_t cmd = next();
            if (cmd == 0) break;
            if (++m_budget.commands > WzShxFont::kMaxCommandsPerGlyph)
            {
                result = eKeyNotFound;
                break;
            }
            result = execute(cmd, asSubshape);
            if (result != eOk) break;
        }
    }
    catch (const ShxBudgetSpent&)
    {
        // Stops like a failed subshape.
        result = eKeyNotFound;
    }
    handOn();
    --depth;
    m_pc = returnPc;
    return result;
}

// --- sequence handles -------------------------------------------------------------

SequenceHandlePtr newSequenceHandle()
{
    return WzRxObjectImpl<SequenceHandle>::createObject();
}

// --- the shape font ------------------------------------------------------------------

WzShxFont::WzShxFont() = default;
WzShxFont::~WzShxFont() = default;

WzShxFontPtr createShxFont()
{
    if (WzShxFont::desc())
    {
        WzShxFontPtr p = tryCast<WzShxFont>(rxCreateObjectOf(WzShxFont::desc()).get());
        if (p) return p;
    }
    return WzRxObjectImpl<WzShxFont>::createObject();
}

std::uint8_t WzShxFont::byteAt(std::int64_t pos) const
{
    if (pos < 0 || pos >= static_cast<std::int64_t>(m_data.size())) throw WzError_InvalidIndex();
    return m_data[static_cast<std::size_t>(pos)];
}

std::uint16_t WzShxFont::wordAt(std::int64_t pos) const
{
    const std::uint8_t lo = byteAt(pos);
    return std::uint16_t(lo | (byteAt(pos + 1) << 8));
}

const ShxShapeEntry* WzShxFont::findEntry(std::uint16_t number) const
{
    return const_cast<WzShxFont*>(this)->findEntry(number);
}

ShxShapeEntry* WzShxFont::findEntry(std::uint16_t number)
{
    if (number < m_lowShapes.size()) return m_lowShapes[number];
    auto it = m_shapes.find(number);
    return it == m_shapes.end() ? nullptr : &it->second;
}

void WzShxFont::addEntry(std::uint16_t number, std::int64_t offset)
{
    // The first entry of a number is kept.
    auto res = m_shapes.try_emplace(number);
    if (!res.second) return;
    res.first->second.offset = offset;
    if (number < m_lowShapes.size()) m_lowShapes[number] = &res.first->second;
}

void WzShxFont::setCompanion(WzShxFont* pFont)
{
    m_pCompanion = WzShxFontPtr(pFont);
}

std::uint32_t readShxHeaderKind(WzStreamBuf* pStream, std::vector<std::uint8_t>* pHeader)
{
    std::vector<std::uint8_t> header(23);
    pStream->seek(0, kSeekFromStart);
    pStream->readBytes(header.data(), 23);
    if (header[22] != 0x1A)
    {
        for (int offset = 23; offset <= 40; ++offset)
        {
            const std::uint8_t b = pStream->readByte();
            if (offset == 40 && b != 0x1A) break;  // the 41st byte is not part of the text
            header.push_back(b);
            if (b == 0x1A) break;
        }
    }
    if (pHeader) *pHeader = header;
    auto contains = [&header](const char* text) {
        const std::size_t n = std::strlen(text);
        return std::search(header.begin(), header.end(), text, text + n) != header.end();
    };
    if (contains("bigfont")) return 1;
    if (contains("unifont 1.0")) return 2;
    if (contains("shapes 1.1")) return 264;
    if (contains("1.0")) return 4;
    if (contains("1.1")) return 8;
    return 0;
}

bool WzShxFont::readWholeFile(WzStreamBuf* pStream, std::int64_t& headerEnd)
{
    std::uint32_t kind = 0;
    try
    {
        kind = readShxHeaderKind(pStream);
    }
    catch (const WzError&)
    {
        kind = 0;
    }
    m_kind = kind;
    if (kind == 0) return false;
    headerEnd = static_cast<std::int64_t>(pStream->position());
    const std::uint64_t size = pStream->size();
    if (size > kMaxShxFileSize) return false;
    m_data.resize(static_cast<std::size_t>(size));
    pStream->seek(0, kSeekFromStart);
    if (size) pStream->readBytes(m_data.data(), static_cast<std::uint32_t>(size));
    return true;
}

WzResult WzShxFont::initialize(WzStreamBuf* pStream)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock.section());
    std::int64_t headerEnd = 0;
    if (!readWholeFile(pStream, headerEnd)) return eFileInternalError;
    readIndex(headerEnd);
    return eOk;
}

void WzShxFont::readIndex(std::int64_t pos)
{
    if (m_kind & kFontUnifont)
    {
        const int n = wordAt(pos);
        pos += 2;
        bool infoFirst = false;
        for (int i = 0; i < n; ++i)
        {
            const std::uint16_t number = wordAt(pos);
            const std::int16_t length = static_cast<std::int16_t>(wordAt(pos + 2));
            const std::int64_t definition = pos + 4;
            if (i == 0 && number == 0) infoFirst = true;
            addEntry(number, definition);
            pos = definition + length;
        }
        // Shape 0 is the information record only as the first record.
        if (!infoFirst)
        {
            m_shapes.erase(0);
            m_lowShapes[0] = nullptr;
        }
    }
    else
    {
        m_firstNumber = wordAt(pos);
        m_lastNumber = wordAt(pos + 2);
        const int n = wordAt(pos + 4);
        pos += 6;
        const std::int64_t indexEnd = pos + 4 * std::int64_t(n);
        if (n > 0) byteAt(indexEnd - 1);  // the whole index is there before any entry is taken
        std::int64_t record = indexEnd;
        int seen127 = 0, seen248 = 0;
        for (int i = 0; i < n; ++i)
        {
            const std::uint16_t number = wordAt(pos);
            const std::int16_t length = static_cast<std::int16_t>(wordAt(pos + 2));
            pos += 4;
            addEntry(number, record);
            record += length;
            seen127 += number == 127;
            seen248 += number == 248;
        }
        if (seen127 && seen248 && !(m_kind & kFontShapesNew11)) m_kind |= kFontHas127And248;
    }
    readInfoRecord();
    applyCapitalRule();
}

void WzShxFont::readInfoRecord()
{
    const ShxShapeEntry* pInfo = findEntry(0);
    if (!pInfo) return;
    std::int64_t p = pInfo->offset;
    while (byteAt(p) != 0) ++p;
    ++p;
    m_above = byteAt(p);
    m_below = byteAt(p + 1);
    m_modes = byteAt(p + 2);
}

void WzShxFont::applyCapitalRule()
{
    if (m_above != 0.0) return;
    m_above = 1.0;
    m_below = 0.0;
    if (!findEntry(0) || !findEntry(65)) return;
    ShxBudget budget;
    ShxShapeReader reader(*this, budget);
    reader.collect = false;
    try
    {
        if (reader.interpret(65, false) == eOk && reader.extMin.y <= reader.extMax.y)
        {
            const double top = std::ceil(reader.extMax.y);
            if (top > 0.0) m_above = top;
        }
    }
    catch (const WzError&)
    {
        // An 'A' whose data is broken leaves the height at 1.
    }
}

WzResult WzShxFont::initializeFromIndex(WzStreamBuf* pStream, std::int32_t count, std::int32_t dataSize,
                                        double above, double below, std::uint8_t modes, std::uint32_t kind)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock.section());
    if (count < 0 || dataSize < 0) return eInvalidInput;
    std::vector<std::uint8_t> index(std::size_t(count) * 6);
    if (!index.empty()) pStream->readBytes(index.data(), static_cast<std::uint32_t>(index.size()));
    m_data.resize(static_cast<std::size_t>(dataSize));
    if (dataSize) pStream->readBytes(m_data.data(), static_cast<std::uint32_t>(dataSize));
    for (std::int32_t i = 0; i < count; ++i)
    {
        const std::uint8_t* e = &index[std::size_t(i) * 6];
        const std::uint16_t number = std::uint16_t(e[0] | (e[1] << 8));
        const std::uint32_t offset = std::uint32_t(e[2]) | (std::uint32_t(e[3]) << 8) |
                                     (std::uint32_t(e[4]) << 16) | (std::uint32_t(e[5]) << 24);
        addEntry(number, offset);
    }
    m_above = above;
    m_below = below;
    m_modes = modes;
    m_kind = kind;
    return eOk;
}

std::int32_t WzShxFont::listGlyphCodes(std::vector<std::uint16_t>& codes) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock.section());
    for (const auto& e : m_shapes) codes.push_back(e.first);
    return static_cast<std::int32_t>(m_shapes.size());
}

bool WzShxFont::holdsGlyph(char16_t ch) const
{
    // The index is written only while the font is read in, before anything
    // draws with it; the table of low numbers is read without the lock that
    // glyph building takes (text asks it of every character it draws).
    if (ch < m_lowShapes.size()) return m_lowShapes[ch] != nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_lock.section());
    return findEntry(ch) != nullptr;
}

void WzShxFont::fillTypeface(WzTypefaceDescriptor& descriptor) const
{
    descriptor.typeface = m_fileName;
}

WzString WzShxFont::shapeName(std::uint16_t number) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock.section());
    const ShxShapeEntry* pEntry = findEntry(number);
    if (!pEntry) return WzString();
    std::string name;
    try
    {
        for (std::int64_t p = pEntry->offset;; ++p)
        {
            const std::uint8_t b = byteAt(p);
            if (b == 0 || b == '.') break;
            name.push_back(static_cast<char>(b));
        }
    }
    catch (const WzError&)
    {
        // A name running past the data ends there.
    }
    return WzString(name.c_str(), static_cast<int>(name.size()), kCodePageSystem);
}

std::uint16_t WzShxFont::shapeNumberByName(const WzString& name) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock.section());
    for (const auto& e : m_shapes)
        if (shapeName(e.first).compareNoCase(name) == 0) return e.first;
    return 0;
}

const ShxGlyph* WzShxFont::getGlyph(char16_t ch, const WzGlyphDrawOptions& options, bool forExtents,
                                    SequenceHandle* pHandle, WzResult& status)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock.section());
    return glyphLocked(ch, options, forExtents, pHandle, status);
}

const ShxGlyph* WzShxFont::glyphLocked(char16_t ch, const WzGlyphDrawOptions& options, bool forExtents,
                                       SequenceHandle* pHandle, WzResult& status)
{
    status = eOk;
    double& scaleX = pHandle ? pHandle->scaleX : m_scaleX;
    double& scaleY = pHandle ? pHandle->scaleY : m_scaleY;
    if (ch == 0)
    {
        scaleX = scaleY = 1.0;
        status = eCharacterNotFound;
        return nullptr;
    }
    // A character the font lacks draws as the font's own missing-glyph form
    // when it has one, else as '?'.
    std::uint16_t number = ch;
    ShxShapeEntry* pEntry = findEntry(number);
    if (!pEntry && ch == 160) pEntry = findEntry(number = 32);
    if (!pEntry && ch != 160) pEntry = findEntry(number = kShxMissingGlyph);
    if (!pEntry && ch != 160) pEntry = findEntry(number = 63);
    if (!pEntry)
    {
        status = eCharacterNotFound;
        return nullptr;
    }
    ShxShapeEntry& entry = *pEntry;
    if (!entry.glyphs) entry.glyphs = std::make_unique<std::array<ShxGlyph, 5>>();
    const bool extentsOnly = (options.flags & WzGlyphDrawOptions::kExtentsOnly) != 0;
    const bool vertical = (options.flags & WzGlyphDrawOptions::kVertical) != 0;
    int slot = vertical ? (extentsOnly ? kShxSlotVerticalExtents : kShxSlotVertical)
                        : (extentsOnly ? kShxSlotHorizontalExtents : kShxSlotHorizontal);
    if (scaleX != 1.0 || scaleY != 1.0) slot = kShxSlotScaled;
    ShxGlyph* pRecord = &(*entry.glyphs)[slot];
    if (slot != kShxSlotScaled && pRecord->valid && (!extentsOnly || forExtents)) return pRecord;
    if (((extentsOnly && !forExtents) || slot == kShxSlotScaled) && pHandle) pRecord = &pHandle->scratch;

    pRecord->clearGeometry();
    ShxBudget budget;
    ShxShapeReader reader(*this, budget);
    reader.includePenUp = extentsOnly;
    reader.options = options;
    reader.sx = scaleX;
    reader.sy = scaleY;
    reader.outputEnabled = !extentsOnly;
    reader.pOut = pRecord;
    WzResult result = eOk;
    try
    {
        result = reader.interpret(number, false);
    }
    catch (const WzError& e)
    {
        if (e.code() != eInvalidIndex) throw;
        // Data running past the end fails this glyph alone.
        pRecord->clearGeometry();
        pRecord->valid = false;
        scaleX = reader.sx;
        scaleY = reader.sy;
        status = eInvalidIndex;
        return nullptr;
    }
    if (result == eOk)
    {
        if (reader.drawn && reader.extMin.x <= reader.extMax.x)
        {
            pRecord->minPoint = reader.extMin;
            pRecord->maxPoint = reader.extMax;
        }
        else
        {
            pRecord->minPoint = WzGePoint2d(0.0, 0.0);
            pRecord->maxPoint = extentsOnly ? reader.cur : WzGePoint2d(0.0, 0.0);
        }
        pRecord->advance = WzGeVector2d(reader.cur.x, reader.cur.y);
        pRecord->valid = slot != kShxSlotScaled && reader.sx == 1.0 && reader.sy == 1.0;
    }
    else
    {
        // What the shape drew before it stopped is kept; the caller hears
        // why it stopped.
        pRecord->valid = false;
        status = result;
    }
    scaleX = reader.sx;
    scaleY = reader.sy;
    return pRecord;
}

namespace
{
// The decoration lines under, over and through one character.
template <class Emit>
void emitShxDecorations(const WzGlyphDrawOptions& options, double above, double advanceX, Emit&& emit)
{
    const double x0 = -0.15 * above;
    const double x1 = x0 + advanceX;
    if (options.flags & WzGlyphDrawOptions::kUnderline) emit(x0, -0.2 * above, x1, -0.2 * above);
    if (options.flags & WzGlyphDrawOptions::kOverline) emit(x0, 1.2 * above, x1, 1.2 * above);
    if (options.flags & WzGlyphDrawOptions::kStrikethrough) emit(x0, 0.5 * above, x1, 0.5 * above);
}

// The two-point lines a glyph measured for extents draws: its box and its
// decoration lines, before the tracking scales its advance.
template <class Line>
void emitShxExtentsLines(const ShxGlyph& glyph, const WzGlyphDrawOptions& options, double above, Line&& line)
{
    const WzGePoint3d lo(glyph.minPoint.x, glyph.minPoint.y, 0.0);
    const WzGePoint3d hi(glyph.maxPoint.x, glyph.maxPoint.y, 0.0);
    // Only an empty glyph (both corners at the origin) has no box: a glyph
    // left of or below the origin has its maximum there.
    if (hi.x != 0.0 || hi.y != 0.0 || lo.x != 0.0 || lo.y != 0.0) line({lo, hi});
    auto segment = [&line](double xa, double ya, double xb, double yb) {
        line({WzGePoint3d(xa, ya, 0.0), WzGePoint3d(xb, yb, 0.0)});
    };
    if (!lo.isEqualTo(hi))
    {
        emitShxDecorations(options, above, glyph.advance.x, segment);
        return;
    }
    // A blank character measured: the lines span the character's height.
    const double x0 = -0.15 * above;
    const double x1 = x0 + glyph.advance.x;
    const bool under = (options.flags & WzGlyphDrawOptions::kUnderline) != 0;
    if (under) segment(x0, -0.2 * above, x1, 0.0);
    if (options.flags & WzGlyphDrawOptions::kOverline) segment(x0, under ? -0.2 * above : 0.0, x1, 1.2 * above);
    if (options.flags & WzGlyphDrawOptions::kStrikethrough) segment(x0, 0.5 * above, x1, 0.5 * above);
}
}  // namespace

template <class Use>
WzResult WzShxFont::withGlyph(char16_t ch, WzGeVector2d& advance, const WzGlyphDrawOptions& options, bool forExtents,
                              SequenceHandle* pHandle, Use&& use)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock.section());
    WzResult status = eOk;
    const ShxGlyph* pGlyph = glyphLocked(ch, options, forExtents, pHandle, status);
    if (!pGlyph)
    {
        advance = WzGeVector2d(0.0, 0.0);
        return status;
    }
    advance = pGlyph->advance;
    use(*pGlyph);
    advance.x *= options.tracking;
    return status;
}

WzResult WzShxFont::emitGlyphImpl(char16_t ch, WzGeVector2d& advance, WzGiConveyorGeometry* pSink,
                                  const WzGlyphDrawOptions& options, SequenceHandle* pHandle,
                                  WzShxStrokeFilter* pFilter)
{
    return withGlyph(ch, advance, options, false, pHandle, [&](const ShxGlyph& glyph) {
        if (!pSink) return;
        constexpr std::uint16_t kDecorations =
            WzGlyphDrawOptions::kUnderline | WzGlyphDrawOptions::kOverline | WzGlyphDrawOptions::kStrikethrough;
        if (pFilter && !glyph.polylines.points.empty() && glyph.arcs.empty() && glyph.circles.empty() &&
            !(options.flags & kDecorations))
        {
            if (!glyph.strokesBoxKept)
            {
                const WzGePoint3d& first = glyph.polylines.points.front();
                glyph.strokesMin = glyph.strokesMax = WzGePoint2d(first.x, first.y);
                for (const WzGePoint3d& p : glyph.polylines.points)
                {
                    glyph.strokesMin.x = std::min(glyph.strokesMin.x, p.x);
                    glyph.strokesMin.y = std::min(glyph.strokesMin.y, p.y);
                    glyph.strokesMax.x = std::max(glyph.strokesMax.x, p.x);
                    glyph.strokesMax.y = std::max(glyph.strokesMax.y, p.y);
                }
                glyph.strokesBoxKept = true;
            }
            if (pFilter->leavesOut(glyph.strokesMin, glyph.strokesMax)) return;
        }
        const WzGeVector3d normal(0.0, 0.0, 1.0);
        std::size_t first = 0;
        for (const std::int32_t n : glyph.polylines.counts)
        {
            pSink->polylineProc(static_cast<std::uint32_t>(n), glyph.polylines.points.data() + first, &normal,
                                nullptr, -1);
            first += static_cast<std::size_t>(n);
        }
        for (const auto& a : glyph.arcs)
            pSink->circArc3ptProc(WzGePoint3d(a[0], a[1], 0.0), WzGePoint3d(a[2], a[3], 0.0),
                                  WzGePoint3d(a[4], a[5], 0.0));
        for (const auto& c : glyph.circles) pSink->circleProc(WzGePoint3d(c[0], c[1], 0.0), c[2], normal);
        emitShxDecorations(options, m_above, advance.x, [&](double xa, double ya, double xb, double yb) {
            const WzGePoint3d line[2] = {WzGePoint3d(xa, ya, 0.0), WzGePoint3d(xb, yb, 0.0)};
            pSink->polylineProc(2, line, &normal, nullptr, -1);
        });
    });
}

WzResult WzShxFont::emitGlyphInContextImpl(char16_t ch, WzGeVector2d& advance, WzGiCommonDraw* pDraw,
                                           const WzGlyphDrawOptions& options, SequenceHandle* pHandle)
{
    const bool forExtents = pDraw && pDraw->regenType() == kWzGiForExtents;
    return withGlyph(ch, advance, options, forExtents, pHandle, [&](const ShxGlyph& glyph) {
        WzGiGeometry* pGeometry = pDraw ? pDraw->rawGeometry() : nullptr;
        if (!pGeometry) return;
        const WzGeVector3d normal(0.0, 0.0, 1.0);
        auto line = [&](const WzGePoint3d (&pts)[2]) { pGeometry->polyline(2, pts, &normal, -1); };
        if (forExtents)
            emitShxExtentsLines(glyph, options, m_above, line);
        else
        {
            std::size_t first = 0;
            for (const std::int32_t n : glyph.polylines.counts)
            {
                pGeometry->polyline(static_cast<std::uint32_t>(n), glyph.polylines.points.data() + first, &normal,
                                    -1);
                first += static_cast<std::size_t>(n);
            }
            for (const auto& a : glyph.arcs)
                pGeometry->circularArc(WzGePoint3d(a[0], a[1], 0.0), WzGePoint3d(a[2], a[3], 0.0),
                                       WzGePoint3d(a[4], a[5], 0.0), 0);
            for (const auto& c : glyph.circles) pGeometry->circle(WzGePoint3d(c[0], c[1], 0.0), c[2], normal);
            emitShxDecorations(options, m_above, advance.x, [&](double xa, double ya, double xb, double yb) {
                line({WzGePoint3d(xa, ya, 0.0), WzGePoint3d(xb, yb, 0.0)});
            });
        }
    });
}

WzResult WzShxFont::glyphExtentsBox(char16_t ch, WzGeVector2d& advance, const WzGlyphDrawOptions& options,
                                    SequenceHandle* pHandle, WzGeExtents3d& local)
{
    local = WzGeExtents3d();
    return withGlyph(ch, advance, options, true, pHandle, [&](const ShxGlyph& glyph) {
        const auto gather = [](WzGeExtents3d& box) {
            return [&box](const WzGePoint3d (&pts)[2]) { wzGiAddPoints(box, 2, pts); };
        };
        constexpr std::uint16_t kDecorations =
            WzGlyphDrawOptions::kUnderline | WzGlyphDrawOptions::kOverline | WzGlyphDrawOptions::kStrikethrough;
        if (options.flags & kDecorations)
            emitShxExtentsLines(glyph, options, m_above, gather(local));
        else
        {
            // The box depends on the record alone (which a rebuild clears).
            if (!glyph.extentsBoxKept)
            {
                glyph.extentsBox = WzGeExtents3d();
                emitShxExtentsLines(glyph, options, m_above, gather(glyph.extentsBox));
                glyph.extentsBoxKept = true;
            }
            local = glyph.extentsBox;
        }
    });
}

WzResult WzShxFont::emitGlyph(char16_t ch, WzGeVector2d& advance, WzGiConveyorGeometry* pSink,
                              const WzGlyphDrawOptions& options)
{
    return emitGlyphImpl(ch, advance, pSink, options, nullptr);
}

WzResult WzShxFont::emitGlyphInContext(char16_t ch, WzGeVector2d& advance, WzGiCommonDraw* pDraw,
                                       const WzGlyphDrawOptions& options)
{
    return emitGlyphInContextImpl(ch, advance, pDraw, options, nullptr);
}

WzResult WzShxFont::emitGlyphSeq(char16_t ch, WzGeVector2d& advance, WzGiConveyorGeometry* pSink,
                                 const WzGlyphDrawOptions& options, SequenceHandle* pHandle,
                                 WzShxStrokeFilter* pFilter)
{
    return emitGlyphImpl(ch, advance, pSink, options, pHandle, pFilter);
}

WzResult WzShxFont::emitGlyphInContextSeq(char16_t ch, WzGeVector2d& advance, WzGiCommonDraw* pDraw,
                                          const WzGlyphDrawOptions& options, SequenceHandle* pHandle)
{
    return emitGlyphInContextImpl(ch, advance, pDraw, options, pHandle);
}

double WzShxFont::advanceOf(char16_t ch, WzGeVector2d& advance, WzGePoint3d* pOverline, WzGePoint3d* pUnderline,
                            const WzGlyphDrawOptions& options)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock.section());
    WzResult status = eOk;
    const ShxGlyph* pGlyph = glyphLocked(ch, options, false, nullptr, status);
    if (!pGlyph)
    {
        advance = WzGeVector2d(0.0, 0.0);
        return 0.0;
    }
    advance = pGlyph->advance;
    const double d = -0.15 * m_above;
    if ((options.flags & WzGlyphDrawOptions::kUnderline) && pUnderline)
    {
        pUnderline[0] = WzGePoint3d(d, -0.2 * m_above, 0.0);
        pUnderline[1] = WzGePoint3d(d + advance.x, -0.2 * m_above, 0.0);
    }
    if ((options.flags & WzGlyphDrawOptions::kOverline) && pOverline)
    {
        pOverline[0] = WzGePoint3d(d, 1.2 * m_above, 0.0);
        pOverline[1] = WzGePoint3d(d + advance.x, 1.2 * m_above, 0.0);
    }
    advance.x *= options.tracking;
    return advance.x;
}

// --- big fonts -------------------------------------------------------------------

WzResult WzShxBigFont::initialize(WzStreamBuf* pStream)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock.section());
    // The whole file, read once; the header words, ranges and index are
    // taken from it with bounds checks, then the data block is kept.
    std::int64_t headerEnd = 0;
    if (!readWholeFile(pStream, headerEnd)) return eFileInternalError;
    std::int64_t pos = headerEnd;
    m_firstWord = wordAt(pos);
    m_indexCount = static_cast<std::int16_t>(wordAt(pos + 2));
    const int rangeCount = wordAt(pos + 4);
    pos += 6;
    for (int i = 0; i < rangeCount; ++i, pos += 4) m_ranges.emplace_back(wordAt(pos), wordAt(pos + 2));
    m_indexPosition = pos;
    const int entries = m_indexCount > 0 ? m_indexCount : 0;
    m_dataPosition = m_indexPosition + 8 * std::int64_t(entries);
    std::vector<std::pair<std::uint16_t, std::int64_t>> index;
    for (int i = 0; i < entries; ++i, pos += 8)
    {
        const std::uint16_t number = wordAt(pos);
        const std::uint32_t offset = std::uint32_t(wordAt(pos + 4)) | (std::uint32_t(wordAt(pos + 6)) << 16);
        index.emplace_back(number, std::int64_t(offset) - m_dataPosition);
    }
    if (m_dataPosition >= static_cast<std::int64_t>(m_data.size())) throw WzError_InvalidIndex();
    m_data.erase(m_data.begin(), m_data.begin() + static_cast<std::ptrdiff_t>(m_dataPosition));
    m_data.shrink_to_fit();
    for (const auto& e : index) addEntry(e.first, e.second);
    std::int64_t p = 0;
    while (byteAt(p) != 0) ++p;
    ++p;
    const std::uint8_t height = byteAt(p);
    const std::uint8_t below = byteAt(p + 1);
    const std::uint8_t modes = byteAt(p + 2);
    const std::uint8_t width = byteAt(p + 3);
    m_charHeight = height ? height : 8;
    m_below = below;
    m_modes = modes;
    m_charWidth = below ? m_charHeight : width;
    m_above = m_charHeight;
    return eOk;
}

bool WzShxBigFont::isEscapeLeadByte(std::uint16_t code) const
{
    for (const auto& r : m_ranges)
        if (r.first <= code && code <= r.second) return true;
    return false;
}

WzFontPtr loadShxFont(WzStreamBuf* pStream)
{
    std::uint32_t kind = 0;
    try
    {
        kind = readShxHeaderKind(pStream);
    }
    catch (const WzError&)
    {
        kind = 0;
    }
    if (kind == 0) return WzFontPtr();
    WzFontPtr pFont;
    if (kind & kFontBig)
    {
        if (WzShxBigFont::desc()) pFont = tryCast<WzFont>(rxCreateObjectOf(WzShxBigFont::desc()).get());
        if (!pFont) pFont = WzRxObjectImpl<WzShxBigFont, WzFont>::createObject();
    }
    else
    {
        pFont = createShxFont().get();
    }
    pFont->initialize(pStream);
    return pFont;
}

void registerShxFontClasses()
{
    WzFont::rxInit();
    WzShxFont::rxInit();
    WzShxBigFont::rxInit();
    SequenceHandle::rxInit();
}

void unregisterShxFontClasses()
{
    SequenceHandle::rxUninit();
    WzShxBigFont::rxUninit();
    WzShxFont::rxUninit();
    WzFont::rxUninit();
}
