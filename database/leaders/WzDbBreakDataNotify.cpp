// How a break data follows the objects it watches: erase and modify
// notifications, the break cycle test and the watcher that marks the
// annotation modified or takes the emptied break data out of its extension
// dictionary.

#include "database/leaders/WzDbBreakDataWatcherPE.h"

#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/leaders/WzDbBreakData.h"
#include "database/leaders/WzDbBreakDataImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
WzStaticRxObject<WzDbBreakDataWatcherPE> g_breakDataWatcher;

WzDbBreakDataImpl* breakImpl(const WzDbBreakData* p)
{
    return static_cast<WzDbBreakDataImpl*>(WzDbObjectImpl::getImpl(p));
}

// Whether a notification reaches the break data at all.
bool listens(const WzDbBreakData* pData, const WzDbObject* pObject)
{
    pData->requireNotifyOpen();
    if (!pObject || pObject->isUndoing()) return false;
    if (breakImpl(pData)->m_dimensionId.isNull()) return false;
    const WzDbDatabase* pDb = pData->database();
    return !(pDb && (pDb->isReadingFile() || pDb->suppressesDependentUpdates()));
}

void reportToHost(const WzDbBreakData* pData, WzResult code)
{
    WzDbDatabase* pDb = pData->database();
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(code, pData->objectId().stub());
}

// Marking an annotation modified closes it, which notifies the break data
// watching it in turn: a chain of break data read from a file nests that
// deep. The depth of such notices now running on this thread.
thread_local int t_noticeDepth = 0;

struct NoticeDepthScope
{
    NoticeDepthScope() { ++t_noticeDepth; }
    ~NoticeDepthScope() { --t_noticeDepth; }
    NoticeDepthScope(const NoticeDepthScope&) = delete;
    NoticeDepthScope& operator=(const NoticeDepthScope&) = delete;
};

WzDbBreakData* asBreakData(WzDbObject* pWatching)
{
    auto* pData = dynamic_cast<WzDbBreakData*>(pWatching);
    if (!pData) throw WzError(eNotThatKindOfClass);
    return pData;
}

// The annotation open for write, null when it is not set, is erased or is
// the notifying object itself.
WzDbObjectPtr openAnnotation(const WzDbBreakData* pData, const WzDbObject* pNotifying)
{
    const WzDbObjectId id = breakImpl(pData)->m_dimensionId;
    if (id.isNull() || id.isErased()) return WzDbObjectPtr();
    if (pNotifying && pNotifying->objectId() == id) return WzDbObjectPtr();
    WzDbObjectPtr pObject;
    if (id.openObject(pObject, WzDb::kForWrite, false) != eOk) return WzDbObjectPtr();
    return pObject;
}

// Whether a dimension's own break data names an object that does not open
// while the dimension rebuilds its block as it closes: the rebuild meets
// that reference and reports it, so a notice about the same change need not.
bool rebuildReportsOwnDeadReference(const WzDbObject* pObject)
{
    const auto* pDimension = dynamic_cast<const WzDbDimension*>(pObject);
    if (!pDimension || pDimension->isErased() || isConstraintDimension(pDimension) ||
        !WzDbObjectImpl::getImpl(pDimension)->isSet(WzDbObjectImpl::kGraphicsChanged) ||
        !dimensionRecomputePE(pDimension))
        return false;
    const WzDbBreakDataPtr pData = breakDataOf(pDimension);
    if (!pData) return false;
    for (const WzDbBreakPointRefPtr& pRef : pData->breakPointRefs())
    {
        const WzDbRefPath path = pRef->refPath();
        WzDbObjectPtr pTarget;
        if (!path.ids.isEmpty() && path.ids[0].openObject(pTarget, WzDb::kForRead, false) != eOk) return true;
    }
    return false;
}

bool breakCycleFrom(const WzDbObject* pDimension, WzDbObjectIdArray& visited, int depth)
{
    if (depth >= kMaxBreakCycleDepth) return false;
    const WzDbBreakDataPtr pData = breakDataOf(pDimension);
    if (!pData) return false;
    for (const WzDbBreakPointRefPtr& pRef : pData->breakPointRefs())
    {
        const WzDbRefPath path = pRef->refPath();
        if (path.ids.isEmpty()) continue;
        const WzDbObjectId first = path.ids[0];
        const WzDbObjectPtr pObject = first.openOrThrow(WzDb::kForRead);
        if (!dynamic_cast<const WzDbDimension*>(pObject.get())) continue;
        if (visited.contains(first)) return true;
        visited.append(first);
        if (breakCycleFrom(pObject.get(), visited, depth + 1)) return true;
    }
    return false;
}
} // namespace

WzRxObject* wzBreakDataWatcher() { return &g_breakDataWatcher; }

bool hasBreakCycle(const WzDbObject* pDimension, WzDbObjectIdArray& visited)
{
    return breakCycleFrom(pDimension, visited, 0);
}

void WzDbBreakDataWatcherPE::modified(WzDbObject* pWatching, const WzDbObject* pNotifying)
{
    const WzDbBreakData* pData = asBreakData(pWatching);
    const WzDbObjectPtr pAnnotation = openAnnotation(pData, pNotifying);
    if (pAnnotation) pAnnotation->requireWriteOpen(true, true);
}

void WzDbBreakDataWatcherPE::erased(WzDbObject* pWatching, const WzDbObject* pNotifying, bool erasing)
{
    if (!erasing) return;
    const WzDbBreakData* pData = asBreakData(pWatching);
    const WzDbObjectPtr pAnnotation = openAnnotation(pData, pNotifying);
    if (!pAnnotation || !breakImpl(pData)->m_breakPointRefs.isEmpty()) return;
    const WzDbObjectId dictId = pAnnotation->extensionDictionary();
    WzDbObjectPtr pDictObject;
    if (dictId.isNull() || dictId.openObject(pDictObject, WzDb::kForWrite, false) != eOk) return;
    auto* pDict = dynamic_cast<WzDbDictionary*>(pDictObject.get());
    if (!pDict) return;
    pDict->removeByKey(WzString(u"ACAD_BREAKDATA"));
    const bool empty = pDict->numEntries() == 0;
    pDictObject = WzDbObjectPtr();
    if (empty) pAnnotation->dropEmptyExtensionDictionary();
}

void WzDbBreakData::onErase(const WzDbObject* pObject, bool erased)
{
    WzDbObject::onErase(pObject, erased);
    if (!listens(this, pObject)) return;
    WzDbBreakDataImpl* p = breakImpl(this);
    requireWriteOpen(true, true);
    const WzDbObjectId id = pObject->objectId();
    for (std::uint32_t i = 0; i < p->m_breakPointRefs.length(); ++i)
    {
        const WzDbRefPath path = p->m_breakPointRefs[i]->refPath();
        if (!path.ids.isEmpty() && path.ids[0] == id)
        {
            p->m_breakPointRefs.removeAt(i);
            break;
        }
    }
    if (!WzDbEvalWatcherPE::desc()) return;
    const WzRxObjectPtr pExt(queryProtocol(WzDbEvalWatcherPE::desc()), kWzAttach);
    if (auto* pWatcher = dynamic_cast<WzDbBreakDataWatcherPE*>(pExt.get())) pWatcher->erased(this, pObject, erased);
}

void WzDbBreakData::onModify(const WzDbObject* pObject)
{
    WzDbObject::onModify(pObject);
    if (!listens(this, pObject)) return;
    if (t_noticeDepth >= kMaxBreakNoticeDepth)
    {
        reportToHost(this, eOutOfRange);
        return;
    }
    const NoticeDepthScope depth;
    WzDbBreakDataImpl* p = breakImpl(this);
    if (dynamic_cast<const WzDbDimension*>(pObject))
    {
        if (p->m_cycleGuard == 1)
        {
            requireWriteOpen(true, true);
            p->m_cycleGuard = 0;
            return;
        }
        // Notices come while an object closes, where nothing may be thrown:
        // a reference that does not open finds no cycle and the host is told.
        WzDbObjectIdArray visited;
        bool cycle = false;
        try
        {
            cycle = hasBreakCycle(pObject, visited);
        }
        catch (const WzError& e)
        {
            if (!rebuildReportsOwnDeadReference(pObject)) reportToHost(this, e.code());
        }
        if (cycle)
        {
            requireWriteOpen(true, true);
            p->m_cycleGuard = 1;
        }
    }
    forwardToEvalWatcher(this, pObject);
}
