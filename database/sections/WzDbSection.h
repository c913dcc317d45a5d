#pragma once
// A section (DXF "SECTIONOBJECT"): a cutting plane or bent cutting surface
// given by a section line swept along a vertical direction, reaching the
// plane itself (state 1), a closed boundary behind the line (2) or that
// boundary between a height above and below the line (4). It draws its
// outline and, beyond flat 2D display, a translucent band along the line;
// the cutting itself is done by the graphics system for the live section.

#include <cstdint>
#include <memory>

#include "database/entities/WzDbEntity.h"
#include "database/modelerapi/WzModelerGeometry.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbSectionSettings;
class WzDbSectionImpl;

// One record of a section's cache: the cutting tool the section geometry
// builder last made from the section and the range along the vertical
// direction it reaches. A generation takes a record from the section and
// gives it back; the section only stores, links, invalidates and releases
// records.
struct WzDbSectionCacheNode
{
    std::shared_ptr<WzDbSectionCacheNode> m_pNext;
    WzModelerGeometryPtr m_pTool;
    double m_lowerDepth = 0.0;
    double m_upperDepth = 0.0;

    void setTool(const WzModelerGeometryPtr& pTool, double lowerDepth, double upperDepth)
    {
        m_pTool = pTool;
        m_lowerDepth = lowerDepth;
        m_upperDepth = upperDepth;
    }
};
using WzDbSectionCacheNodePtr = std::shared_ptr<WzDbSectionCacheNode>;

class WzDbSection : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbSection)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    enum State : std::int32_t
    {
        kPlane = 1,
        kBoundary = 2,
        kVolume = 4
    };
    enum Flags : std::int32_t
    {
        kLiveSectionEnabled = 1,
        kViewingSide = 4
    };

    static WzSmartPtr<WzDbSection> createObject();
    static WzRxObjectPtr pseudoConstructor();
    // A new section outside any database, write-open, from the points and
    // the vertical direction (their checks' answers are not looked at).
    static WzSmartPtr<WzDbSection> createSection(const WzArray<WzGePoint3d>& points, const WzGeVector3d& verticalDir);

    std::int32_t state() const;
    // Clears the slice flag; leaving state 1 adds a back line when there is
    // none. Values are not checked.
    void setState(std::int32_t state);
    WzString name() const;
    // The section line's vertex count in state 1, the whole outline's
    // otherwise.
    std::int32_t numVertices() const;
    // 5 for an index outside 0 .. numVertices() - 1.
    WzResult getVertex(std::int32_t index, WzGePoint3d& point) const;
    void getVertices(WzArray<WzGePoint3d>& points) const;
    // 5 "Invalid input" (nothing changed) for fewer than 2 points (4 outside
    // state 1), a repeated point or a line that turns back on itself;
    // collinear middle points are dropped. Outside state 1 the last two
    // points are the back line.
    WzResult setVertices(const WzArray<WzGePoint3d>& points);
    WzGeVector3d verticalDirection() const;
    // 5 for a zero vector or one parallel to the first segment; stored unit.
    WzResult setVerticalDirection(const WzGeVector3d& direction);
    double heightAbove() const;
    double heightBelow() const;
    // 5 unless above 1e-10.
    WzResult setHeightAbove(double height);
    WzResult setHeightBelow(double height);
    std::int32_t indicatorTransparency() const;
    WzCmColor indicatorFillColor() const;
    bool isLiveSectionEnabled() const;
    // A change drops the cache first.
    void enableLiveSection(bool enable);
    bool isSlice() const;
    double thicknessDepth() const;
    // Vertical direction x first segment when that is defined, else zero.
    WzGeVector3d normal() const;
    // The normal, reversed when the viewing-side flag is off.
    WzGeVector3d viewingDirection() const;
    // The settings object's id, made (owned by the section) on first use
    // in a database; null outside one.
    WzDbObjectId settingsId() const;
    // The held settings, else the settings id opened in the mode (another
    // class throws the checked-cast error); null without either.
    WzSmartPtr<WzDbSectionSettings> getSettings(WzDb::OpenMode mode) const;
    // Settings that live outside any database, preferred to the id.
    void setHeldSettings(WzDbSectionSettings* pSettings);
    // The section's visual style ("AcSection" and the handle in hex), made
    // when missing and asked for; null otherwise.
    WzDbObjectId sectionVisualStyle(bool create) const;

    WzDbSectionCacheNodePtr popCacheNode();
    void pushCacheNode(const WzDbSectionCacheNodePtr& pNode);

    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    void subClose() override;
    // Nothing changes for a matrix with a zero or two parallel axes (0 all
    // the same); heights are not scaled.
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // 137 unless uniformly scaled and orthogonal.
    WzResult subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const override;

    // Vertex counts are refused before the list grows past what the record
    // holds (DWG) and grow as the points come (DXF).
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbSection(WzDbSectionImpl* pImpl) noexcept;
};

class WzDbSectionImpl : public WzDbEntityImpl
{
public:
    WzDbSectionImpl();
    ~WzDbSectionImpl() override;

    // The checks and the collinear-point rule of WzDbSection::setVertices.
    WzResult setVertices(const WzArray<WzGePoint3d>& points);
    // Appends the back line when outside state 1 the list has none.
    void addBackLineWhenMissing();
    // Appends the back line (two points) and keeps the section-line count.
    void computeBackLine();
    void invalidateCache();
    void releaseCache();
    WzGeVector3d normal() const;
    WzGeVector3d viewingDirection() const;
    std::int32_t numVertices() const noexcept;

    // After a load: the slice flag and thickness depth from their xdata.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // Before a save: the slice flag and thickness depth as xdata (the
    // entity base's round-trip data is not written for sections).
    void decomposeForSave(WzDbObject* pEntity, int format, int version) override;

    std::int32_t m_state = WzDbSection::kPlane;
    std::int32_t m_flags = WzDbSection::kViewingSide;
    WzString m_name;
    WzGeVector3d m_verticalDir{0.0, 0.0, 0.0};
    double m_heightAbove = 5.0;
    double m_heightBelow = 5.0;
    std::int32_t m_indicatorTransparency = 70;
    WzCmColor m_indicatorColor;
    std::int32_t m_sectionLineCount = 0;
    WzArray<WzGePoint3d> m_vertices;
    WzDbObjectId m_settingsId;
    bool m_bSlice = false;
    double m_thicknessDepth = 0.0;
    WzSmartPtr<WzDbSectionSettings> m_pHeldSettings;
    WzDbObjectId m_visualStyleId;
    WzDbSectionCacheNodePtr m_pCache;
    // Set by a DXF read that met a point that is not finite.
    bool m_bReadRefused = false;
};
