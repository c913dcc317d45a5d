#pragma once
// What a live section makes of one entity whose geometry is a modeler body:
// a cutting tool built from the section (a sheet swept from the section
// line for a plane section, a solid extruded from the outline for a
// boundary or volume section), kept on the section for the next entity,
// and the entity's body split by it through the modeler into the
// intersection boundary, the fill, the background and the foreground.
// Every geometric step is the modeler's; where it cannot (it answers 3),
// generation answers that code and gives no geometry, so the entity is
// drawn whole.

#include <cstdint>

#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerapi/WzSectionGeometryRequest.h"
#include "database/sections/WzDbSection.h"

class WzSectionGeometryBuilder
{
public:
    // The lists of the request with the live-section settings of the
    // section: 5 for a section of fewer than 2 vertices or without
    // settings, an entity without a body (but a subdivision mesh, which
    // gives 0 and nothing), or no cutting tool; otherwise the modeler's
    // answer. The lists are emptied first.
    static WzResult generate(const WzDbSection* pSection, const WzDbEntity* pEntity, WzSectionGeometryRequest& lists);

    // The lowest and highest signed distance of the corners of the body's
    // box from the plane through origin with the unit normal; false
    // without a box.
    static bool depthRange(const WzGePoint3d& origin, const WzGeVector3d& normal, WzModelerGeometry* pBody,
                           double& lowest, double& highest);
    // Ten times the span about its middle (a span of 1e-10 or less counts
    // as 1).
    static void widen(double& lower, double& upper) noexcept;

    // The tool from the cache record, or built (and kept in the record
    // when the live section is on). A boundary section's cached tool grows
    // to take in a body beyond its depths.
    WzModelerGeometryPtr sectionTool(WzModelerGeometry* pBody, WzDbSectionCacheNode& cache);
    WzModelerGeometryPtr buildTool(WzModelerGeometry* pBody, double& lower, double& upper);

private:
    WzSectionGeometryBuilder(const WzDbSection* pSection, const WzDbSectionSettings* pSettings,
                             const WzDbEntity* pEntity, WzSectionGeometryRequest& request) noexcept
        : m_request(request), m_pSection(pSection), m_pSettings(pSettings), m_pEntity(pEntity)
    {
    }
    WzResult run(WzModelerGeometry* pBody, WzDbSectionCacheNode& cache);
    WzResult classify(WzModelerGeometry* pTool, WzModelerGeometry* pBody, bool planeMode);
    // The modeler cuts a clone of the entity by itself.
    WzResult cutClone(bool delegated);
    WzModelerGeometryPtr solidTool(const WzArray<WzGePoint3d>& vertices, const WzGeVector3d& direction, double lower,
                                   double upper);
    WzModelerGeometryPtr sheetTool(const WzArray<WzGePoint3d>& vertices, const WzGeVector3d& direction,
                                   WzModelerGeometry* pBody, double lower, double upper);
    bool checkDepth(WzModelerGeometry* pBody, WzDbSectionCacheNode& cache);
    void takeEntityProperties(WzArray<WzDbEntityPtr>& entities) const;
    bool inSameDatabase() const;

    WzSectionGeometryRequest& m_request;
    const WzDbSection* m_pSection;
    const WzDbSectionSettings* m_pSettings;
    const WzDbEntity* m_pEntity;
    // Nothing lies behind the section.
    bool m_nothingBehind = true;
};
