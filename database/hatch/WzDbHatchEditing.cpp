// The hatch's pattern and loop editing and the pattern lines made from its
// pattern definition.

#include <cmath>
#include <numbers>

#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/hatch/WzHatchPatternManager.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
// Opens the hatch for writing before handing out its record, so code that changes fields takes the
// record from here and not from viewRecord, which only asks for read access.
WzDbHatchImpl* editRecord(WzDbHatch* pHatch)
{
    pHatch->requireWriteOpen(true, true);
    return static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(pHatch));
}

const WzDbHatchImpl* viewRecord(const WzDbHatch* pHatch)
{
    return static_cast<const WzDbHatchImpl*>(WzDbObject::requireReadOpen(pHatch));
}

// The list has to be emptied first: makePatternLines returns at once while any line is present,
// and the old angle or scale would stay in force.
void remakePatternLines(WzDbHatchImpl& r)
{
    r.m_patternLines.clear();
    r.makePatternLines();
}

// endAllowed admits the position just past the last loop, which only an insertion can use. With 3
// loops, 0 to 2 pass for either caller and 3 passes only with endAllowed.
void checkLoopIndex(const WzDbHatchImpl& r, int index, bool endAllowed)
{
    const auto count = std::int64_t(r.m_loops.size());
    if (index < 0 || index > count || (!endAllowed && index == count)) throw WzError(eInvalidIndex);
}

// Builds the loop apart from the record, so bad arguments throw before the callers open the hatch
// for writing.
WzDbHatchLoop polylineLoop(std::int32_t loopType, const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges)
{
    if ((loopType & WzDbHatchLoop::kPolyline) == 0) throw WzError(eNotApplicable);
    if (vertices.isEmpty()) throw WzError(eInvalidIndex);
    WzDbHatchLoop loop;
    loop.m_loopType = loopType;
    loop.m_hasGeometry = true;
    loop.m_closed = true;
    loop.m_vertices = vertices;
    loop.m_bulges = bulges;
    loop.m_hasBulges = false;
    // Bulges that are all zero count as none, since each segment is then straight.
    for (double b : bulges) loop.m_hasBulges = loop.m_hasBulges || b != 0.0;
    const std::uint32_t n = vertices.length();
    // The closing segment is implied, so a repeated first point is dropped: a square given as 5
    // points is kept as 4. The bulge list keeps its length; bulges are read by vertex index, so a
    // surplus one at the end is not reached.
    if (n >= 2 && vertices[n - 1].isEqualTo(vertices[0])) loop.m_vertices.removeLast();
    return loop;
}
} // namespace

// The pattern's frame is the world coordinate system: origin (0, 0), no
// turn of the UCS.
void WzDbHatchImpl::makePatternLines()
{
    WzDbHatchImpl& r = *this;
    // Existing lines are kept as they are, and a scale of almost zero gives no lines because they
    // would all fall together.
    if (!r.m_patternLines.empty() || std::fabs(r.m_patternScale) <= 1e-10) return;
    WzArray<WzHatchPatternLine> lines;
    if (r.m_patternType == WzDbHatchImpl::kUserDefined)
    {
        WzHatchPatternLine line;
        line.offset = WzGeVector2d(0.0, 1.0);
        lines.append(line);
        if (r.m_patternDouble != 0)
        {
            // The second family keeps the offset (0, 1) because offsets are given in the line's
            // own axes; placing it at 90 degrees turns that into (-1, 0) times the scale.
            line.angle = std::numbers::pi / 2.0;
            lines.append(line);
        }
    }
    else
    {
        const WzString name = parsePatternName(r.m_patternName, WzDbHatchImpl::kPreDefined).name;
        WzDbDatabase* pDb = r.m_pDatabase;
        if (!pDb) throw WzError(eNoDatabase);
        WzDbHostAppServices* pServices = pDb->appServices();
        auto* pManager = pServices ? dynamic_cast<WzHatchPatternManager*>(pServices->hatchPatternManager()) : nullptr;
        // Without a manager or a loadable pattern the list just stays empty. setPattern reports
        // that as a bad name, while evaluateHatch falls back to a solid fill.
        if (!pManager) return;
        if (pManager->loadPattern(r.m_patternType, name, int(pDb->getMEASUREMENT()), lines) != eOk) return;
    }
    placePatternLines(lines, WzGePoint2d(0.0, 0.0), r.m_patternScale, r.m_patternAngle);
    r.m_patternLines.assign(lines.begin(), lines.end());
    r.pushPatternLinesToContextData();
}

// Turns lines from definition form into placed form, in place. It must run once on fresh
// definitions, since a second pass would scale and turn them again.
void placePatternLines(WzArray<WzHatchPatternLine>& lines, const WzGePoint2d& origin, double scale, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    for (std::uint32_t i = 0; i < lines.length(); ++i)
    {
        WzHatchPatternLine& line = lines[i];
        line.angle += angle;
        // The offset turns by the line's full angle, the base point below only by the pattern's.
        // With scale 2 and angle 90 degrees, a line at angle 0 with offset (0, 1) and base (1, 0)
        // gets offset (-2, 0) and base (0, 2) from the origin.
        const double lc = std::cos(line.angle), ls = std::sin(line.angle);
        const WzGeVector2d along = line.offset;
        line.offset = WzGeVector2d((along.x * lc - along.y * ls) * scale, (along.x * ls + along.y * lc) * scale);
        const WzGePoint2d base(line.basePoint.x * scale, line.basePoint.y * scale);
        line.basePoint = WzGePoint2d(origin.x + base.x * c - base.y * s, origin.y + base.x * s + base.y * c);
        for (std::uint32_t k = 0; k < line.dashes.length(); ++k) line.dashes[k] *= scale;
    }
}

void WzDbHatch::setPatternAngle(double angle)
{
    if (isSolidFill()) throw WzError(eNotApplicable);
    if (patternAngle() == angle) return;
    WzDbHatchImpl* p = editRecord(this);
    p->resetCaches();
    // Takes the difference from the old angle, so it must come before the assignment: going from
    // 0.5 to 0.75 passes 0.25.
    p->turnContextDataDirections(angle - p->m_patternAngle);
    p->m_patternAngle = angle;
    remakePatternLines(*p);
}

void WzDbHatch::setPatternScale(double scale)
{
    if (isSolidFill()) throw WzError(eNotApplicable);
    if (patternScale() == scale) return;
    WzDbHatchImpl* p = editRecord(this);
    p->resetCaches();
    p->m_patternScale = scale;
    remakePatternLines(*p);
}

// Spacing and scale share one field, so this call and setPatternScale overwrite each other's
// value.
void WzDbHatch::setPatternSpace(double space)
{
    if (isSolidFill()) throw WzError(eInvalidInput);
    if (patternScale() == space) return;
    WzDbHatchImpl* p = editRecord(this);
    p->resetCaches();
    p->m_patternScale = space;
    remakePatternLines(*p);
}

void WzDbHatch::setPatternDouble(bool isDouble)
{
    if (patternType() != kUserDefined) throw WzError(eInvalidInput);
    if (isSolidFill()) throw WzError(eNotApplicable);
    if (patternDouble() == isDouble) return;
    WzDbHatchImpl* p = editRecord(this);
    p->resetCaches();
    p->m_patternDouble = isDouble ? 1 : 0;
    remakePatternLines(*p);
}

void WzDbHatch::setPattern(PatternType type, const WzString& name)
{
    WzDbHatchImpl* p = editRecord(this);
    const WzHatchPatternNameParts parts = parsePatternName(name, type);
    // The style is set ahead of the no-change test below, so a name that differs only in its style
    // part still takes effect. If both parts are present, outer wins.
    if (parts.ignoreIslands) p->m_hatchStyle = WzDbHatchImpl::kIgnore;
    if (parts.outer) p->m_hatchStyle = WzDbHatchImpl::kOuter;
    p->resetCaches();
    // Only a change from pattern to solid closes the chains, so this must read m_solidFill before
    // it is overwritten. Loops marked as not closed are left open.
    if (p->m_solidFill == 0 && parts.solid)
        for (WzDbHatchLoop& loop : p->m_loops)
            if ((loop.m_loopType & WzDbHatchLoop::kNotClosed) == 0) loop.closeChain();
    if (p->m_patternType == type && p->m_patternName == parts.name && (p->m_solidFill != 0) == parts.solid) return;
    p->m_patternType = std::int16_t(type);
    p->m_patternName = parts.name;
    p->m_solidFill = parts.solid ? 1 : 0;
    p->m_patternLines.clear();
    if (parts.solid) return;
    p->makePatternLines();
    if (p->m_patternLines.empty()) throw WzError(eBadNameForHatchPattern);
}

void WzDbHatch::getPatternDefinitionAt(std::uint32_t index, double& angle, double& baseX, double& baseY,
                                       double& offsetX, double& offsetY, WzArray<double>& dashes)
{
    if (isSolidFill()) throw WzError(eNotApplicable);
    // Lines are made on first demand, which needs write access; this is why the method is not
    // const. The values returned are already scaled and turned.
    if (viewRecord(this)->m_patternLines.empty()) editRecord(this)->makePatternLines();
    const WzDbHatchImpl* p = viewRecord(this);
    if (index >= p->m_patternLines.size()) throw WzError(eInvalidIndex);
    const WzHatchPatternLine& line = p->m_patternLines[index];
    angle = line.angle;
    baseX = line.basePoint.x;
    baseY = line.basePoint.y;
    offsetX = line.offset.x;
    offsetY = line.offset.y;
    dashes = line.dashes;
}

std::int32_t WzDbHatch::loopTypeAt(int index) const
{
    const WzDbHatchImpl* p = viewRecord(this);
    checkLoopIndex(*p, index, false);
    return p->m_loops[std::size_t(index)].m_loopType;
}

// Returns a copy, so changes to it do not reach the hatch.
WzDbHatchLoop WzDbHatch::getLoopAt(int index) const
{
    const WzDbHatchImpl* p = viewRecord(this);
    checkLoopIndex(*p, index, false);
    return p->m_loops[std::size_t(index)];
}

void WzDbHatch::appendLoop(std::int32_t loopType, const std::vector<WzDbHatchEdge>& edges)
{
    if ((loopType & WzDbHatchLoop::kPolyline) != 0) throw WzError(eNotApplicable);
    WzDbHatchLoop loop;
    loop.m_loopType = loopType;
    loop.m_hasGeometry = true;
    loop.m_edges = edges;
    // A solid fill needs closed boundaries, so the chain is closed before the loop joins the
    // record.
    if (isSolidFill()) loop.closeChain();
    WzDbHatchImpl* p = editRecord(this);
    p->resetCaches();
    p->m_loops.push_back(std::move(loop));
}

void WzDbHatch::appendLoop(std::int32_t loopType, const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges)
{
    WzDbHatchLoop loop = polylineLoop(loopType, vertices, bulges);
    WzDbHatchImpl* p = editRecord(this);
    p->resetCaches();
    p->m_loops.push_back(std::move(loop));
}

void WzDbHatch::insertLoopAt(int index, std::int32_t loopType, const WzArray<WzGePoint2d>& vertices,
                             const WzArray<double>& bulges)
{
    WzDbHatchLoop loop = polylineLoop(loopType, vertices, bulges);
    // An index equal to the loop count appends. The check uses read access, so a bad index throws
    // before the hatch is opened for writing.
    checkLoopIndex(*viewRecord(this), index, true);
    WzDbHatchImpl* p = editRecord(this);
    p->resetCaches();
    p->m_loops.insert(p->m_loops.begin() + index, std::move(loop));
}

void WzDbHatch::removeLoopAt(int index)
{
    WzDbHatchImpl* p = editRecord(this);
    p->resetCaches();
    // An empty hatch answers eNotApplicable whatever the index; eInvalidIndex is kept for hatches
    // that have loops.
    if (p->m_loops.empty()) throw WzError(eNotApplicable);
    checkLoopIndex(*p, index, false);
    p->m_loops.erase(p->m_loops.begin() + index);
}
