#pragma once
// Stand-ins for drawing under a live section: a piece of cut geometry that
// draws one line per selection marker, and a section geometry manager that
// cuts every drawable into the lists it was given, writing down what it was
// asked. The live section itself is found by the program's manager when
// asked to, so that real drawings engage their own section.

#include <cstdint>
#include <utility>
#include <vector>

#include "database/meshes/WzGiSectionGeometryManager.h"
#include "database/entities/WzDbEntity.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizer.h"

namespace gstest
{
// One horizontal line at its height per marker (none: one line without a
// marker), from x0 to x1; optionally notes the vectorizer's option word
// while it draws.
class LiveSectionPiece : public WzDbEntity
{
public:
    double y = 0.0;
    double x0 = -10.0, x1 = 10.0;
    std::vector<std::int64_t> markers;
    std::uint32_t* pSeenFlags = nullptr;
    const WzGsBaseVectorizer* pVectorizer = nullptr;
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        if (pSeenFlags && pVectorizer) *pSeenFlags = pVectorizer->vectFlags();
        const WzGePoint3d line[2] = {WzGePoint3d(x0, y, 0), WzGePoint3d(x1, y, 0)};
        if (markers.empty()) pWd->geometry().polyline(2, line);
        for (std::int64_t m : markers)
        {
            pWd->subEntityTraits().setSelectionMarker(m);
            pWd->geometry().polyline(2, line);
        }
        return true;
    }
};

inline WzSmartPtr<WzDbEntity> liveSectionPiece(double y, std::vector<std::int64_t> markers = {}, double x0 = -10.0,
                                                double x1 = 10.0)
{
    WzSmartPtr<LiveSectionPiece> p(new LiveSectionPiece(), kWzAttach);
    p->y = y;
    p->x0 = x0;
    p->x1 = x1;
    p->markers = std::move(markers);
    return WzSmartPtr<WzDbEntity>(p.get());
}

// Cuts every drawable into `lists`; counts its calls and keeps the ids of
// the drawables (null for those not in a database) and the transforms it
// was given.
class StandInSectionManager : public WzGiSectionGeometryManager
{
public:
    WzGiSectionGeometry lists;
    bool produces = true;
    // Find the drawing's own live section (else there is none).
    bool findsRealSection = false;
    int calls = 0;
    std::vector<WzDbObjectId> cut;
    std::vector<WzGeMatrix3d> transforms;

    WzDbObjectId findLiveSection(const WzDbObjectId& blockId, WzDbObjectId& settingsId) override
    {
        return findsRealSection ? WzGiSectionGeometryManager::instance()->findLiveSection(blockId, settingsId)
                                : WzDbObjectId();
    }
    WzSmartPtr<WzGiDrawable> createSection(WzDbDatabase*, const WzDbObjectId&, const WzArray<WzGePoint3d>&,
                                           const WzGeVector3d&, const double*, const double*) override
    {
        return {};
    }
    bool isLiveSectionEnabled(const WzGiDrawable*) override { return true; }
    bool generateSectionGeometry(const WzGiDrawable*, const WzGiDrawable* pEntity, const WzGeMatrix3d& xform,
                                 WzGiSectionGeometry& result) override
    {
        ++calls;
        cut.push_back(pEntity ? pEntity->id() : WzDbObjectId());
        transforms.push_back(xform);
        if (produces) result = lists;
        return produces;
    }
    WzSmartPtr<WzGiSectionGeometryMap> createSectionGeometryMap() override { return {}; }
    std::int32_t classifyExtents(const WzGiDrawable*, const WzGeExtents3d&) override { return -2; }
};
} // namespace gstest
