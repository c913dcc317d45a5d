#pragma once
// A view's complex entity: records of lines, arcs and circles in two sets;
// only the second set is drawn.

#include <cstdint>
#include <vector>

#include "database/entities/WzDbEntity.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzIdComplexEntity : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzIdComplexEntity)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    struct LineRecord
    {
        WzGePoint3d start, end;
        WzDbObjectId objectId;
    };
    struct ArcRecord
    {
        WzGePoint3d centre;
        WzGeVector3d normal;
        double radius = 0.0;
        WzGeVector3d startVector;
        double sweep = 0.0;
    };
    struct CircleRecord
    {
        WzGePoint3d centre;
        WzGeVector3d normal;
        double radius = 0.0;
    };

    static WzSmartPtr<WzIdComplexEntity> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // The records of both sets, first set first, and the first set's sizes.
    const std::vector<LineRecord>& lines() const;
    const std::vector<ArcRecord>& arcs() const;
    const std::vector<CircleRecord>& circles() const;
    std::uint32_t firstSetLines() const;
    std::uint32_t firstSetArcs() const;
    std::uint32_t firstSetCircles() const;
    // Each list's records of the second set follow those of the first.
    void setRecords(std::vector<LineRecord> lines, std::uint32_t firstLines, std::vector<ArcRecord> arcs,
                    std::uint32_t firstArcs, std::vector<CircleRecord> circles, std::uint32_t firstCircles);

    // The second set: its lines as one polyline through their ends in order,
    // then its arcs and its circles.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // No entities, no error.
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    void copyContentsFrom(const WzRxObject* pSource) override;
    // Six groups, each a count and its records: first-set lines, circles and
    // arcs, then the second set's. Counts are checked against the bits left;
    // a number that is not finite makes the record damaged.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;

protected:
    explicit WzIdComplexEntity(WzDbEntityImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

private:
    // Its filing struct hands the records to the rows (WzDbFiledClass.h).
    friend struct WzIdComplexEntityFiledClass;
    std::vector<LineRecord> m_lines;
    std::vector<ArcRecord> m_arcs;
    std::vector<CircleRecord> m_circles;
    std::uint32_t m_firstLines = 0, m_firstArcs = 0, m_firstCircles = 0;
};
