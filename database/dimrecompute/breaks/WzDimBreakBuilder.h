#pragma once
// Gaps in the lines and arcs of an annotation where other entities cross
// them (automatic breaks) or between two points placed by hand (manual
// breaks). The builder never changes an input entity: broken lines and arcs
// come back as clones cut into pieces, everything else passes unchanged.

#include <cstddef>
#include <memory>
#include <vector>

#include "database/dimrecompute/WzDimRecomputor.h"
#include "database/dimrecompute/breaks/WzDimBreakData.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeTolerance.h"
#include "runtime/errors/WzError.h"

class WzDbDimension;
class WzGeCurve3d;

struct WzDimBreakInterval
{
    enum Kind : int
    {
        kCrossingPoint = 1,
        kCrossingPair = 2,
        kManualPair = 3,
    };
    int kind = kCrossingPoint;
    WzGePoint3d point1, point2;
    // Lines: from the start to point1, the sort key.
    double distance = 0.0;
    // Arcs: the angular range, startParam the sort key.
    double startParam = 0.0, endParam = 0.0;
};

class WzDimBreakBuilder
{
public:
    // At most this many gaps per entity; further ones are dropped and reported.
    static constexpr std::size_t kMaxIntervals = 10000;

    explicit WzDimBreakBuilder(double breakSize);

    // The entities to break in their own coordinates, the matrix to world
    // coordinates and, per entity, its line index (-1: none; a shorter list
    // leaves the rest at -1). Resets the tolerance to 1e-8.
    void setInput(const WzDimEntityList& entities, const WzGeMatrix3d& blockTransform,
                  const std::vector<int>& lineIndexes = {});
    // Appends the result to outputEntities (in input order, a broken entity
    // replaced by its pieces from its start).
    void breakEntities(const WzDimBreakData& data);

    // One gap found for the current entity, given in world coordinates.
    void addInterval(WzDimBreakInterval interval);
    // The angle at the centre under which a chord of half the gap is seen.
    double chordAngle(double radius) const;

    const WzGeTolerance& tolerance() const { return m_tolerance; }
    const std::vector<WzDimBreakInterval>& intervals() const { return m_intervals; }
    // Notes a crossing that could not be used; the first code is kept.
    void noteProblem(WzResult code)
    {
        if (firstProblem == eOk) firstProblem = code;
    }

    WzDimEntityList outputEntities;
    // The first problem met (references that open nothing or no entity,
    // gaps past the cap, nesting past the cap); eOk when none.
    WzResult firstProblem = eOk;
    // Entity-against-curve tests made, for the benchmark's figures.
    std::size_t crossingTests = 0;

private:
    void collectIntervals(const WzDbEntity* pEntity, int lineIndex, const WzDimBreakData& data);
    void addManualBreak(const WzDbEntity* pEntity, const WzGePoint3d& p1, const WzGePoint3d& p2);
    bool applyIntervals();

    double m_halfGap = 0.0;
    WzGeMatrix3d m_blockTransform;
    WzGeMatrix3d m_inverse;
    WzGeTolerance m_tolerance{1e-10, 1e-10};
    WzSmartPtr<WzDbEntity> m_current;
    std::vector<WzDimBreakInterval> m_intervals;
    WzDimEntityList m_input;
    std::vector<int> m_lineIndexes;
};

// The entity's geometric curve, null for none (no curve, or it cannot give one).
std::unique_ptr<WzGeCurve3d> wzDimBreakCurveOf(const WzDbEntity* pEntity);

// The crossing step: every gap where the entity (world coordinates, open for
// read) meets the dimension curve (a segment or a circular arc in world
// coordinates) goes to the builder's addInterval.
void wzAddBreakCrossings(WzDimBreakBuilder& builder, const WzDbEntity* pCrossing, const WzGeCurve3d& dimCurve);

// While a dimension's breaks are computed its id is on this list, so that a
// crossing dimension without a block is rebuilt only when it is not already
// being rebuilt, and at most four rebuilds deep.
class WzDimBreakRebuildScope
{
public:
    explicit WzDimBreakRebuildScope(const WzDbObjectId& id);
    ~WzDimBreakRebuildScope();
    WzDimBreakRebuildScope(const WzDimBreakRebuildScope&) = delete;
    WzDimBreakRebuildScope& operator=(const WzDimBreakRebuildScope&) = delete;
    static bool mayRebuild(const WzDbObjectId& id);
};

// The break data of an annotation, a dimension or a multileader (its
// extension dictionary's "ACAD_BREAKDATA"); false when it has none.
bool wzDimBreakDataOf(const WzDbObject* pAnnotation, WzDimBreakData& data);

// The break step of a rebuild: the block's entities (world coordinates, as
// the rebuild leaves its block placed) replaced by the builder's output, with
// the gap of the break size. Answers the first problem met, eOk when none;
// a problem loses no rebuild.
WzResult wzBreakDimBlockEntities(const WzDbDimension* pDimension, double breakSize, const WzDimBreakData& data,
                                 WzDimEntityList& entities, const std::vector<int>& lineIndexes);
