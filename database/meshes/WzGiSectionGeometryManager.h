#pragma once
// The service through which the graphics system finds a block's live
// section and the geometry a section cuts from an entity, and the map in
// which a device keeps what was cut, so that an entity drawn again with the
// same section and nesting is not cut again.
//
// The cutting itself is the section geometry builder's (through the
// modeler): where the modeler cannot cut, the entity has no section
// geometry and is drawn uncut.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "database/entities/WzDbEntity.h"
#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzRxClass.h"

class WzDbDatabase;
class WzGiDrawable;
class WzGiPathNode;
class WzGiSectionGeometryMap;

// What a section cuts from one entity: entities to draw in its place and
// the transparencies (percent) of the foreground faces and edges.
struct WzGiSectionGeometry
{
    WzArray<WzSmartPtr<WzDbEntity>> m_boundary;
    WzArray<WzSmartPtr<WzDbEntity>> m_fill;
    WzArray<WzSmartPtr<WzDbEntity>> m_background;
    WzArray<WzSmartPtr<WzDbEntity>> m_foreground;
    std::int32_t m_faceTransparency = 50;
    std::int32_t m_edgeTransparency = 50;
};

class WzGiSectionGeometryManager : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiSectionGeometryManager)

    // The live section of a block (its settings' id in settingsId), or null.
    virtual WzDbObjectId findLiveSection(const WzDbObjectId& blockId, WzDbObjectId& settingsId) = 0;
    // A new section outside any database, shown in the given visual style
    // (null: the section's own); null while sections cannot be made.
    virtual WzSmartPtr<WzGiDrawable> createSection(WzDbDatabase* pDb, const WzDbObjectId& visualStyleId,
                                                   const WzArray<WzGePoint3d>& vertices,
                                                   const WzGeVector3d& verticalDir, const double* pTopHeight,
                                                   const double* pBottomHeight) = 0;
    // False for a drawable that is no section.
    virtual bool isLiveSectionEnabled(const WzGiDrawable* pSection) = 0;
    // The geometry the section cuts from the entity placed by the transform;
    // false when there is none (a singular transform included).
    virtual bool generateSectionGeometry(const WzGiDrawable* pSection, const WzGiDrawable* pEntity,
                                         const WzGeMatrix3d& xform, WzGiSectionGeometry& result) = 0;
    virtual WzSmartPtr<WzGiSectionGeometryMap> createSectionGeometryMap() = 0;
    // -1 when the box lies wholly on the kept side of a plane section's
    // line, 1 when wholly on the other, 0 when it crosses or touches it;
    // -2 for a drawable that is no section of the plane state.
    virtual std::int32_t classifyExtents(const WzGiDrawable* pSection, const WzGeExtents3d& box) = 0;

    // The one manager of the program (made on first request, never freed).
    static WzGiSectionGeometryManager* instance();

protected:
    WzGiSectionGeometryManager() = default;
};

// The plane data of a section line, as classifyExtents reads it.
struct WzSectionLine
{
    WzArray<WzGePoint3d> m_vertices;
    WzGeVector3d m_verticalDir;
    WzGeVector3d m_normal;
    WzGeVector3d m_viewingDir;
};

class WzGiSectionGeometryManagerImpl : public WzGiSectionGeometryManager
{
public:
    WzDbObjectId findLiveSection(const WzDbObjectId& blockId, WzDbObjectId& settingsId) override;
    WzSmartPtr<WzGiDrawable> createSection(WzDbDatabase* pDb, const WzDbObjectId& visualStyleId,
                                           const WzArray<WzGePoint3d>& vertices, const WzGeVector3d& verticalDir,
                                           const double* pTopHeight, const double* pBottomHeight) override;
    bool isLiveSectionEnabled(const WzGiDrawable* pSection) override;
    bool generateSectionGeometry(const WzGiDrawable* pSection, const WzGiDrawable* pEntity, const WzGeMatrix3d& xform,
                                 WzGiSectionGeometry& result) override;
    WzSmartPtr<WzGiSectionGeometryMap> createSectionGeometryMap() override;
    std::int32_t classifyExtents(const WzGiDrawable* pSection, const WzGeExtents3d& box) override;

    // The classification of a box against the planes of a section line.
    static std::int32_t classifyAgainstLine(const WzSectionLine& line, const WzGeExtents3d& box);

protected:
    // The plane data of a plane section; false for anything else.
    virtual bool planeSectionLine(const WzGiDrawable* pSection, WzSectionLine& line) const;
};

class WzGiSectionGeometryMap : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiSectionGeometryMap)

    // The geometry the map keeps for the entity at the end of the path, cut
    // once through the manager; null when the cut failed or the path names
    // no database object.
    virtual const WzGiSectionGeometry* sectionGeometry(const WzGiDrawable* pSection, const WzGiPathNode* pPath,
                                                       const WzGiDrawable* pEntity, const WzGeMatrix3d& xform) = 0;
    // Forgets everything kept.
    virtual void clear() = 0;

protected:
    WzGiSectionGeometryMap() = default;
};

class WzGiSectionGeometryMapImpl : public WzGiSectionGeometryMap
{
public:
    explicit WzGiSectionGeometryMapImpl(WzGiSectionGeometryManager* pManager) noexcept : m_pManager(pManager) {}
    ~WzGiSectionGeometryMapImpl() override { clear(); }

    const WzGiSectionGeometry* sectionGeometry(const WzGiDrawable* pSection, const WzGiPathNode* pPath,
                                               const WzGiDrawable* pEntity, const WzGeMatrix3d& xform) override;
    void clear() override;

private:
    struct Entry
    {
        WzMutexAux m_lock;
        // None when the cut failed: it is not tried again.
        std::unique_ptr<WzGiSectionGeometry> m_pRecord;
    };
    struct Table
    {
        std::map<std::uint64_t, std::unique_ptr<Entry>> m_byDrawable;
        std::map<std::vector<std::uint64_t>, std::unique_ptr<Entry>> m_byPath;
        WzMutexAux m_byDrawableLock;
        WzMutexAux m_byPathLock;
    };
    Table& tableOf(const WzGiDrawable* pSection);
    template <class M, class K>
    const WzGiSectionGeometry* lookUp(M& entries, WzMutexAux& lock, const K& key, const WzGiDrawable* pSection,
                                      const WzGiDrawable* pEntity, const WzGeMatrix3d& xform);

    std::map<WzDbObjectId, std::unique_ptr<Table>> m_persistent;
    std::map<const WzGiDrawable*, std::unique_ptr<Table>> m_transient;
    WzGiSectionGeometryManager* m_pManager;
    WzMutexAux m_lock;
};
