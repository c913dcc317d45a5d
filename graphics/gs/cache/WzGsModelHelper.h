#pragma once
// What a graphics model shares with the rest of the graphics system without
// holding it in its own fields: its lazily made locks, the multithreaded
// regeneration switch, the view property snapshot (filling one from a view
// and comparing two), and the viewports a drawable that is not a container
// is shown in.

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzRxObject.h"

class WzDbDatabase;
class WzGiDrawable;
class WzGiSectionGeometryManager;
class WzGsBaseModel;
class WzGsNode;
class WzGsViewImpl;
class WzGsXrefUnloadReactorImpl;
struct WzGsViewportsInUse;

// What a view looked like when the model's nodes were last brought up to date.
struct WzGsViewPropsRecord
{
    WzDbObjectId viewportId;
    const void* viewportObject = nullptr;
    // Never 0 in a filled record: 0 marks an empty one.
    std::int32_t regenClass = 0;
    std::int32_t renderMode = 0;
    WzGeMatrix3d worldToEye;
    WzGePoint3d position;
    WzGePoint3d target;
    WzGeVector3d upVector;
    WzGeVector3d direction;
    WzGePoint2d fieldMin;
    WzGePoint2d fieldMax;
    double deviations[5] = {0, 0, 0, 0, 0};
    double frontClip = 0.0;
    double backClip = 0.0;
    std::vector<WzDbObjectId> frozenLayers;
    double scale = 1.0;
    const void* device = nullptr;
    const void* further1 = nullptr;
    const void* further2 = nullptr;
    WzDbObjectId visualStyle;
    std::uint32_t changeFlags = 0;
};

// Difference bits of two snapshots.
enum WzGsViewPropsBit : std::uint32_t
{
    kGsPropViewport = 0x1,
    kGsPropRegenClass = 0x2,
    kGsPropRenderMode = 0x4,
    kGsPropWorldToEye = 0x8,
    kGsPropDeviation = 0x40,
    kGsPropPosition = 0x800,
    kGsPropTarget = 0x1000,
    kGsPropUpVector = 0x2000,
    kGsPropDirection = 0x4000,
    kGsPropField = 0x8000,
    kGsPropClips = 0x10000,
    kGsPropFrozenLayers = 0x20000,
    kGsPropScale = 0x40000,
    kGsPropDevice = 0x1000000,
    kGsPropFurther1 = 0x2000000,
    kGsPropFurther2 = 0x4000000,
    kGsPropVisualStyle = 0x8000000,
    kGsPropEverything = 0x1FFFFFFF,
};

class WzGsModelHelper
{
public:
    enum Flags : std::uint32_t
    {
        kMultithreadedPass = 0x1,
        kDatabaseMultithreaded = 0x2,
    };

    explicit WzGsModelHelper(WzGsBaseModel& model);
    ~WzGsModelHelper();
    WzGsModelHelper(const WzGsModelHelper&) = delete;
    WzGsModelHelper& operator=(const WzGsModelHelper&) = delete;

    WzGsBaseModel& model() const noexcept { return m_model; }
    WzMutexAux& nodeListLock() noexcept { return m_nodeListLock; }
    WzMutexAux& layerNodeLock() noexcept { return m_layerNodeLock; }
    // Guards the spatial indexes of the model's containers: the workers of a
    // multithreaded regeneration put their nodes in the same index.
    WzMutexAux& spatialIndexLock() noexcept { return m_spatialIndexLock; }
    std::uint32_t flags() const noexcept { return m_flags; }
    void setFlags(std::uint32_t bits, bool on) noexcept { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
    std::uint32_t threadCount() const noexcept { return m_threadCount; }
    // Nothing when on equals flag 0x2; the thread count follows, the
    // database (when given and answering its protocol) is multithreaded
    // while on with at least one thread; flag 0x2 := on.
    void setDatabaseMultithreaded(bool on, WzDbDatabase* pDb, std::uint32_t threads);

    // Watches the database of an external reference (null is ignored): when
    // it goes away the model marks the block nodes of that database, and it
    // leaves the watch list. One registration serves every database.
    void watchDatabase(WzDbDatabase* pDb);
    // The watched databases, first watched first.
    std::vector<const WzDbDatabase*> watchedDatabases() const;

    // --- sections ---
    // The drawing context's section geometry manager, taken from the first
    // view of the model once there is one (null: none).
    WzGiSectionGeometryManager* sectionManager();
    // The live section of the block when the manager has one for it; one
    // block's answer is kept until the section or its owner changes.
    WzDbObjectId liveSection(const WzDbObjectId& blockId);
    // The section made from the model's sectioning settings, on first use
    // (null: sectioning off, no points or no manager).
    WzRxObjectPtr sectionGeometry();
    // The section goes, and every node that drew something it cut is
    // invalidated in every view of the model.
    void dropSectionGeometry();
    // A modified drawable that is the live section, its owner or a section
    // object invalidates what its block drew that sections cut.
    void noteModified(WzGsNode* pNode, WzGiDrawable* pDrawable, WzGiDrawable* pParent);

    static void fillViewProps(WzGsViewPropsRecord& record, const WzGsViewImpl& view);
    // 0x1FFFFFFF when either record is empty, else the difference bits.
    static std::uint32_t compareViewProps(const WzGsViewPropsRecord& stored, const WzGsViewPropsRecord& fresh);
    // Emptied, then the model's index in each of its views, last view first.
    void collectModelViewports(WzGsViewportsInUse& record) const;

private:
    // The section-dependent children of a block's container node.
    void invalidateSectionedContent(WzGiDrawable* pBlock);
    void clearLiveSection();

    WzGsBaseModel& m_model;
    WzMutexAux m_nodeListLock;
    WzMutexAux m_spatialIndexLock;
    WzMutexAux m_layerNodeLock;
    WzMutexAux m_reactorLock;
    std::unique_ptr<WzGsXrefUnloadReactorImpl> m_pReactor;
    std::uint32_t m_flags = 0;
    std::uint32_t m_threadCount = 0;
    WzRxObjectPtr m_sectionManager;
    WzDbObjectId m_liveSection;
    WzDbObjectId m_liveSectionOwner;
    WzDbObjectId m_liveSectionKey;
    WzRxObjectPtr m_sectionGeometry;
};

// The model's spatial-index lock; one shared lock for a node without a model.
WzMutexAux& wzGsSpatialIndexLock(WzGsBaseModel* pModel) noexcept;
