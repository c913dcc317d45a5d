/*
 * Splits the modeler body of one entity by a live section and sorts the pieces into the lists of a
 * request. generate checks the input, empties the lists, reads the live settings and borrows the
 * section's cache record; run then chooses the path by the section's state. A plane of two
 * vertices goes to the modeler as a clone, while the other handled states get a tool from
 * sectionTool, which reuses the cached one or builds a sheet or solid, and pass it to classify.
 * classify fills background, foreground and cut pieces first, because the closing modeler call
 * receives the request with those lists in place. The request and the cache record are the state
 * the steps share.
 */
#include "database/sections/WzSectionGeometryBuilder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/modelerapi/WzModelerServices.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/sections/WzDbSectionSettings.h"
#include "geometry/base/WzGeExtents3d.h"
#include "runtime/errors/WzError.h"

namespace
{
// Serves both as a length, below which segments and spans count as nothing, and as a margin on
// cosines, where it tells parallel from merely close directions.
constexpr double kBuilderTolerance = 1e-10;
constexpr std::int32_t kBuilderLive = WzDbSectionSettings::kLiveSection;

WzDbEntityPtr cloneOfEntity(const WzDbEntity* pEntity)
{
    const WzRxObjectPtr pClone = pEntity->cloneObject();
    return checkedCast<WzDbEntity>(pClone.get());
}

// An entity outside any database holding the body: a region for a region
// body, a 3D solid otherwise.
WzDbEntityPtr entityOfBody(const WzModelerGeometryPtr& pBody)
{
    if (!pBody) return WzDbEntityPtr();
    const bool region = pBody->bodyKind() == 3;
    const WzRxObjectPtr pMade = rxCreateObjectOf(region ? WzDbRegion::desc() : WzDb3dSolid::desc());
    WzDbEntityPtr pEntity = checkedCast<WzDbEntity>(pMade.get());
    if (pEntity && wzSetModelerBodyOf(pEntity.get(), pBody.get()) != eOk) return WzDbEntityPtr();
    return pEntity;
}

// A body that is null or cannot be put into an entity is skipped, so the list may gain fewer
// entries than there are bodies and holds no null from here.
void appendBodies(WzArray<WzDbEntityPtr>& to, const std::vector<WzModelerGeometryPtr>& bodies)
{
    for (const WzModelerGeometryPtr& pBody : bodies)
        if (const WzDbEntityPtr pEntity = entityOfBody(pBody)) to.append(pEntity);
}

// The normal of a closed outline (Newell's sum), not normalised.
WzGeVector3d outlineNormal(const WzArray<WzGePoint3d>& outline)
{
    // The length of the sum is twice the enclosed area and its sign follows the winding. The unit
    // square (0,0), (1,0), (1,1), (0,1) at z = 0 gives (0, 0, 2); walked the other way it gives
    // (0, 0, -2).
    WzGeVector3d n(0.0, 0.0, 0.0);
    const std::uint32_t count = outline.length();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const WzGePoint3d& a = outline[i];
        const WzGePoint3d& b = outline[(i + 1) % count];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

bool finiteBuilderPoint(const WzGePoint3d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Whether the modeler can be given a tool swept from the points along the
// direction between the depths: depths finite and apart, points finite,
// each segment of some length and not along the direction (a section read
// from a file holds what the file gave, unchecked by the setters).
bool toolIsBuildable(const WzArray<WzGePoint3d>& points, bool closed, const WzGeVector3d& direction, double lower,
                     double upper)
{
    // The comparison is written as a negated "greater than" so that a NaN fails it too; the same
    // form is used for the segment length below.
    if (!std::isfinite(lower) || !std::isfinite(upper) || !std::isfinite(upper - lower) ||
        !(upper - lower > kBuilderTolerance) || points.length() < 2)
        return false;
    const std::uint32_t n = points.length();
    for (std::uint32_t i = 0; i < n; ++i)
    {
        if (!finiteBuilderPoint(points[i])) return false;
        // An open line has no segment from its last point back to the first, so the loop stops
        // here, after the last point has still been checked for finite coordinates.
        if (!closed && i + 1 == n) break;
        const WzGeVector3d segment = points[(i + 1) % n] - points[i];
        const double length = segment.length();
        if (!(length > kBuilderTolerance) || !std::isfinite(length)) return false;
        // With a direction of unit length the quotient is the cosine of the angle between segment
        // and sweep. A value near 1 means the segment would slide along itself and sweep no area.
        if (std::fabs(segment.dotProduct(direction)) / length > 1.0 - kBuilderTolerance) return false;
    }
    return true;
}

bool isSubDMesh(const WzDbEntity* pEntity)
{
    const WzRxClass* pClass = pEntity->dynamicClass();
    return pClass && pClass->className() == WzString(u"AcDbSubDMesh");
}
} // namespace

bool WzSectionGeometryBuilder::depthRange(const WzGePoint3d& origin, const WzGeVector3d& normal,
                                          WzModelerGeometry* pBody, double& lowest, double& highest)
{
    if (!pBody) return false;
    // The box starts inside out, with its minimum above its maximum, so one that getExtents leaves
    // untouched is recognised as empty by the test below.
    WzGeExtents3d box(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
    if (pBody->getExtents(box) != eOk) return false;
    const WzGePoint3d& lo = box.minPoint();
    const WzGePoint3d& hi = box.maxPoint();
    if (hi.x < lo.x || hi.y < lo.y || hi.z < lo.z) return false;
    lowest = 1e300;
    highest = -1e300;
    // The three low bits of the counter choose the high or low side on x, y and z: corner 5 is
    // binary 101 and gives hi.x, lo.y, hi.z. All eight are needed because the normal may point in
    // any direction relative to the axes.
    for (int corner = 0; corner < 8; ++corner)
    {
        const WzGePoint3d p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        const double d = (p - origin).dotProduct(normal);
        lowest = std::min(lowest, d);
        highest = std::max(highest, d);
    }
    return std::isfinite(lowest) && std::isfinite(highest);
}

void WzSectionGeometryBuilder::widen(double& lower, double& upper) noexcept
{
    double span = upper - lower;
    // Without this a flat body lying across the direction would give a tool of no height. Depths 0
    // and 10 become -45 and 55; depths 3 and 3 count as a span of 1 and become -2 and 8.
    if (std::fabs(span) <= kBuilderTolerance) span = 1.0;
    const double middle = (lower + upper) / 2.0;
    lower = middle - 5.0 * span;
    upper = middle + 5.0 * span;
}

WzResult WzSectionGeometryBuilder::generate(const WzDbSection* pSection, const WzDbEntity* pEntity,
                                            WzSectionGeometryRequest& lists)
{
    lists.m_boundary.setLogicalLength(0);
    lists.m_fill.setLogicalLength(0);
    lists.m_background.setLogicalLength(0);
    lists.m_foreground.setLogicalLength(0);
    lists.m_cutPieces.setLogicalLength(0);
    if (!pSection || !pEntity || pSection->numVertices() < 2) return eInvalidInput;
    const WzModelerGeometryPtr pBody = wzModelerBodyOf(pEntity);
    if (!pBody) return isSubDMesh(pEntity) ? eOk : eInvalidInput;
    // The wanted lists come from the settings: a section without them has
    // no geometry to give.
    const WzSmartPtr<WzDbSectionSettings> pSettings = pSection->getSettings(WzDb::kForRead);
    if (!pSettings) return eInvalidInput;
    lists.m_pSection = pSection;
    lists.m_pSettings = pSettings.get();
    // The live type is used throughout, whatever section type the settings object holds as its
    // current one. Background and boundary are asked for unconditionally; only foreground and fill
    // depend on the settings.
    lists.m_sectionType = kBuilderLive;
    lists.m_wantBackground = true;
    lists.m_wantBoundary = true;
    lists.m_wantForeground = pSettings->visibility(kBuilderLive, WzDbSectionSettings::kForegroundGeometry);
    lists.m_wantFill = pSettings->fillVisibility(kBuilderLive, WzDbSectionSettings::kIntersectionFill);
    lists.m_forceCut = false;

    // The section keeps its tools between generations; the record taken is
    // given back however generation ends.
    auto* pCacheOwner = const_cast<WzDbSection*>(pSection);
    WzDbSectionCacheNodePtr pCache = pCacheOwner->popCacheNode();
    if (!pCache) pCache = std::make_shared<WzDbSectionCacheNode>();
    // The destructor runs on a normal return and on an exception alike. The struct refers to
    // pCache rather than copying it, which holds because giveBack is declared later and so
    // destroyed earlier.
    struct GiveBack
    {
        WzDbSection* pOwner;
        const WzDbSectionCacheNodePtr& pNode;
        ~GiveBack() { pOwner->pushCacheNode(pNode); }
    } giveBack{pCacheOwner, pCache};
    WzSectionGeometryBuilder builder(pSection, pSettings.get(), pEntity, lists);
    const WzResult result = builder.run(pBody.get(), *pCache);
    // The request outlives this call, while pSettings lets go of the settings object on return, so
    // the raw pointer must not stay in the request.
    lists.m_pSettings = nullptr;
    return result;
}

WzResult WzSectionGeometryBuilder::run(WzModelerGeometry* pBody, WzDbSectionCacheNode& cache)
{
    switch (m_pSection->state())
    {
    case WzDbSection::kPlane:
    {
        // generate has already refused fewer than two vertices, so this is the straight section
        // line. A line with bends needs a swept sheet and goes on to classify.
        if (m_pSection->numVertices() <= 2) return cutClone(false);
        const WzModelerGeometryPtr pTool = sectionTool(pBody, cache);
        return pTool ? classify(pTool.get(), pBody, true) : WzResult(eInvalidInput);
    }
    case WzDbSection::kBoundary:
    {
        const WzModelerGeometryPtr pTool = sectionTool(pBody, cache);
        return pTool ? classify(pTool.get(), pBody, false) : WzResult(eInvalidInput);
    }
    case WzDbSection::kVolume:
    {
        // The section's own heights: no body widens them.
        const WzModelerGeometryPtr pTool = sectionTool(nullptr, cache);
        return pTool ? classify(pTool.get(), pBody, false) : WzResult(eInvalidInput);
    }
    // Any other state is no error: the lists stay empty and the answer is eOk.
    default:
        return eOk;
    }
}

// The flag m_forceCut is raised only for the one modeler call and lowered again after it. It is
// true when classify falls back to this path because the modeler could not intersect the body with
// the sheet.
WzResult WzSectionGeometryBuilder::cutClone(bool delegated)
{
    const WzDbEntityPtr pClone = cloneOfEntity(m_pEntity);
    const WzModelerGeometryPtr pCloneBody = wzModelerBodyOf(pClone.get());
    if (!pCloneBody) return eInvalidInput;
    m_request.m_forceCut = delegated;
    const WzResult result = pCloneBody->buildSectionGeometry(m_request, pClone.get(), nullptr);
    m_request.m_forceCut = false;
    return result;
}

// Makes sure the cached solid reaches beyond the body on both sides, replacing it when it does
// not. False means the question cannot be answered: no vertices, no usable vertical direction or
// no box for the body.
bool WzSectionGeometryBuilder::checkDepth(WzModelerGeometry* pBody, WzDbSectionCacheNode& cache)
{
    WzArray<WzGePoint3d> vertices;
    m_pSection->getVertices(vertices);
    WzGeVector3d direction = m_pSection->verticalDirection();
    const double length = direction.length();
    if (vertices.isEmpty() || length <= kBuilderTolerance) return false;
    direction = direction / length;
    double lowest = 0.0, highest = 0.0;
    if (!depthRange(vertices[0], direction, pBody, lowest, highest)) return false;
    // A body that only touches an end of the tool counts as outside, so the caps of the solid do
    // not coincide with its faces.
    if (lowest - cache.m_lowerDepth > kBuilderTolerance && cache.m_upperDepth - highest > kBuilderTolerance)
        return true;
    // The new range covers the old one as well, so bodies that fitted before still fit. With
    // cached depths -45 to 55 and a body from 0 to 60, the union -45 to 60 widens to -517.5 to
    // 532.5, which leaves room for later bodies without another rebuild.
    double lower = std::min(lowest, cache.m_lowerDepth);
    double upper = std::max(highest, cache.m_upperDepth);
    widen(lower, upper);
    if (vertices.length() > 2)
        if (const WzModelerGeometryPtr pTool = solidTool(vertices, direction, lower, upper))
            cache.setTool(pTool, lower, upper);
    return true;
}

WzModelerGeometryPtr WzSectionGeometryBuilder::sectionTool(WzModelerGeometry* pBody, WzDbSectionCacheNode& cache)
{
    const bool live = m_pSection->isLiveSectionEnabled();
    if (live && cache.m_pTool)
    {
        // Only a boundary section is checked against the body here; checkDepth may put another
        // tool into the record, which is why m_pTool is read again below.
        if (m_pSection->state() == WzDbSection::kBoundary && !checkDepth(pBody, cache))
            return WzModelerGeometryPtr();
        if (cache.m_pTool) return cache.m_pTool;
    }
    double lower = 0.0, upper = 0.0;
    const WzModelerGeometryPtr pTool = buildTool(pBody, lower, upper);
    // A tool built without a body takes its extent from the section's heights, so no body depths
    // are recorded for it. A section that is not live gets a new tool on each call.
    if (live && pTool) cache.setTool(pTool, pBody ? lower : 0.0, pBody ? upper : 0.0);
    return pTool;
}

WzModelerGeometryPtr WzSectionGeometryBuilder::buildTool(WzModelerGeometry* pBody, double& lower, double& upper)
{
    WzArray<WzGePoint3d> vertices;
    m_pSection->getVertices(vertices);
    if (vertices.length() <= 2) return WzModelerGeometryPtr();
    WzGeVector3d direction = m_pSection->verticalDirection();
    const double length = direction.length();
    if (!(length > kBuilderTolerance)) return WzModelerGeometryPtr();
    direction = direction / length;
    // The heights count in units of the vertical direction's original length, which the
    // normalising above has removed. With a vector of length 2, a height below of 3 and above of 5
    // give depths -6 and 10.
    lower = -(m_pSection->heightBelow() * length);
    upper = m_pSection->heightAbove() * length;
    if (pBody)
    {
        double lowest = 0.0, highest = 0.0;
        // The body's widened range replaces the section's heights; if the body has no usable box,
        // the heights stay in force.
        if (depthRange(vertices[0], direction, pBody, lowest, highest))
        {
            lower = lowest;
            upper = highest;
            widen(lower, upper);
        }
    }
    const bool plane = m_pSection->state() == WzDbSection::kPlane;
    // Reversing the vertices turns the sheet to face the other way. classify takes the first
    // result of the slice as the front and the second as what lies behind, so the sheet has to
    // agree with the viewing direction.
    if (plane && m_pSection->viewingDirection().dotProduct(m_pSection->normal()) < 0.0)
    {
        WzArray<WzGePoint3d> reversed;
        for (std::uint32_t i = vertices.length(); i > 0; --i) reversed.append(vertices[i - 1]);
        vertices = reversed;
    }
    // One thread runs here: the modeler's serialized execution is not
    // needed.
    return plane ? sheetTool(vertices, direction, pBody, lower, upper) : solidTool(vertices, direction, lower, upper);
}

WzModelerGeometryPtr WzSectionGeometryBuilder::sheetTool(const WzArray<WzGePoint3d>& v, const WzGeVector3d& direction,
                                                         WzModelerGeometry* pBody, double lower, double upper)
{
    const WzSmartPtr<WzModelerGeometryCreator> pCreator = modelerGeometryCreator();
    if (!pCreator) return WzModelerGeometryPtr();
    // The end segments reach past the body: by the diagonal of its box (1
    // when it has no box or an empty one).
    double reach = 1.0;
    WzGeExtents3d box(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
    if (pBody && pBody->getExtents(box) == eOk && box.isValidExtents())
    {
        const double diagonal = box.minPoint().distanceTo(box.maxPoint());
        if (diagonal > 0.0 && std::isfinite(diagonal)) reach = diagonal;
    }
    // The line is moved to the lower depth before the sweep, which then covers upper - lower: for
    // depths -45 and 55 it starts at -45 and runs 100 along the direction.
    const WzGeVector3d base = direction * lower;
    const std::uint32_t n = v.length();
    WzArray<WzGePoint3d> line;
    line.append(v[1] + (v[0] - v[1]) * reach + base);
    for (std::uint32_t i = 1; i + 1 < n; ++i) line.append(v[i] + base);
    line.append(v[n - 1] + (v[n - 1] - v[n - 2]) * reach + base);
    if (!toolIsBuildable(line, false, direction, lower, upper)) return WzModelerGeometryPtr();
    WzModelerGeometryPtr pSheet;
    if (pCreator->extrudedSheet(line, direction * (upper - lower), pSheet) != eOk) return WzModelerGeometryPtr();
    return pSheet;
}

WzModelerGeometryPtr WzSectionGeometryBuilder::solidTool(const WzArray<WzGePoint3d>& v, const WzGeVector3d& direction,
                                                         double lower, double upper)
{
    const WzSmartPtr<WzModelerGeometryCreator> pCreator = modelerGeometryCreator();
    if (!pCreator) return WzModelerGeometryPtr();
    const WzGeVector3d base = direction * lower;
    WzArray<WzGePoint3d> outline;
    for (std::uint32_t i = 0; i < v.length(); ++i) outline.append(v[i] + base);
    // The outline is checked as closed, so the segment from the last vertex back to the first must
    // have length as well; a last vertex that repeats the first is refused.
    if (!toolIsBuildable(outline, true, direction, lower, upper)) return WzModelerGeometryPtr();
    // An outline seen edge-on along the direction sweeps no volume.
    const WzGeVector3d normal = outlineNormal(outline);
    const double normalLength = normal.length();
    if (!(normalLength > kBuilderTolerance) || !std::isfinite(normalLength) ||
        std::fabs(normal.dotProduct(direction)) / normalLength <= kBuilderTolerance)
        return WzModelerGeometryPtr();
    double height = upper - lower;
    // The creator takes only a signed height, so its sign must carry the side. For an outline
    // whose winding puts the normal against the direction, a height of 100 is passed as -100 and
    // the solid still grows from lower towards upper.
    if (normal.dotProduct(direction) < 0.0) height = -height;
    WzModelerGeometryPtr pSolid;
    if (pCreator->extrudedSolid(outline, height, pSolid) != eOk) return WzModelerGeometryPtr();
    return pSolid;
}

// An entity in no database counts as belonging. For one from a different database than the
// settings, takeEntityProperties leaves the pieces as they were made.
bool WzSectionGeometryBuilder::inSameDatabase() const
{
    return !m_pEntity->database() || m_pEntity->database() == m_pSettings->database();
}

void WzSectionGeometryBuilder::takeEntityProperties(WzArray<WzDbEntityPtr>& entities) const
{
    if (!inSameDatabase()) return;
    for (std::uint32_t i = 0; i < entities.length(); ++i)
        if (entities[i]) entities[i]->copyPropertiesFrom(m_pEntity, true);
}

WzResult WzSectionGeometryBuilder::classify(WzModelerGeometry* pTool, WzModelerGeometry* pBody, bool planeMode)
{
    WzSectionGeometryRequest& r = m_request;
    // This stands as the answer when the sheet misses the body and the body has no valid box to
    // decide its side.
    WzResult result = eInvalidInput;
    if (planeMode)
    {
        std::vector<WzModelerGeometryPtr> pieces;
        // The intersection serves here only to learn whether the sheet meets the body at all; the
        // pieces themselves are not kept.
        if (pBody->booleanPieces(1, pTool, pieces) != eOk) return cutClone(true);
        if (!pieces.empty())
        {
            WzModelerGeometryPtr pFirst, pSecond;
            result = pBody->sliceBySheet(pTool, pFirst, pSecond);
            if (result == eOk)
            {
                if (const WzDbEntityPtr pBehind = entityOfBody(pSecond)) r.m_background.append(pBehind);
                takeEntityProperties(r.m_background);
                m_nothingBehind = r.m_background.isEmpty();
                if (pFirst && (r.m_wantForeground || !m_nothingBehind))
                    if (const WzDbEntityPtr pFront = entityOfBody(pFirst)) r.m_foreground.append(pFront);
                if (!r.m_wantForeground) r.m_foreground.setLogicalLength(0);
            }
        }
        else
        {
            WzGeExtents3d box(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
            if (pBody->getExtents(box) == eOk && box.isValidExtents())
            {
                const WzGePoint3d centre = box.minPoint() + (box.maxPoint() - box.minPoint()) * 0.5;
                bool hit = false;
                // The sheet misses the body, so the whole body lies on one side and its box centre
                // stands for it. With a sheet at y = 0 and a view along +y, a centre at y = 5
                // sends the ray along -y into the sheet and is behind it; a centre at y = -5
                // misses and is in front.
                result = pTool->rayTest(centre, -m_pSection->viewingDirection(), 0.1, hit);
                if (result == eOk)
                {
                    if (hit)
                    {
                        r.m_background.append(cloneOfEntity(m_pEntity));
                        m_nothingBehind = false;
                    }
                    else if (r.m_wantForeground)
                        r.m_foreground.append(cloneOfEntity(m_pEntity));
                }
            }
        }
    }
    else
    {
        std::vector<WzModelerGeometryPtr> inside;
        // Operation 1 yields the pieces within the tool, which become the background; operation 2
        // below yields those outside it, the foreground.
        result = pBody->booleanPieces(1, pTool, inside);
        appendBodies(r.m_background, inside);
        takeEntityProperties(r.m_background);
        m_nothingBehind = r.m_background.isEmpty();
        if (r.m_wantForeground || !r.m_background.isEmpty())
        {
            // The second operation overwrites result, so a failure of the first has to leave
            // before it.
            if (result != eOk) return result;
            std::vector<WzModelerGeometryPtr> outside;
            result = pBody->booleanPieces(2, pTool, outside);
            appendBodies(r.m_foreground, outside);
            if (!r.m_wantForeground) r.m_foreground.setLogicalLength(0);
        }
    }
    if (result != eOk) return result;
    // Cut pieces are made only when something lies behind the section and, if the foreground is
    // wanted, something lies in front as well.
    if (!r.m_background.isEmpty() && (!r.m_wantForeground || !r.m_foreground.isEmpty()))
    {
        std::vector<WzModelerGeometryPtr> toolPieces;
        if (pTool->explodePieces(toolPieces) != eOk) return eOk;
        // The parts of the tool are intersected with the body one by one, so m_cutPieces holds
        // separate entities for each part that meets it.
        for (const WzModelerGeometryPtr& pPiece : toolPieces)
        {
            if (!pPiece) continue;
            std::vector<WzModelerGeometryPtr> cut;
            pBody->booleanPieces(1, pPiece.get(), cut);
            appendBodies(r.m_cutPieces, cut);
        }
    }
    // Nothing above writes the boundary or fill lists; they are left to this call on the tool,
    // which has to come after the other lists are complete.
    return pTool->buildSectionGeometry(r, m_pEntity, nullptr);
}
