// Cameras of named views: linking to the view record, copying its camera
// parameters, following the views' perspective mode, naming private view
// copies, transform and filing. The glyph is drawn in WzDbCameraDraw.cpp.

#include "database/scene/WzDbCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "database/curves/WzDbCurveFiling.h"
#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbCameraImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbCamera, WzDbEntity, AcDbCamera)
WZ_DB_DEFINE_CREATOR(AcDbCamera, &WzDbCamera::pseudoConstructor)

WzDbCamera::WzDbCamera(WzDbCameraImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzSmartPtr<WzDbCamera> WzDbCamera::createObject() { return wzCreateObjectWithImpl<WzDbCamera, WzDbCameraImpl>(); }
WzRxObjectPtr WzDbCamera::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
const char16_t* const kCameraLayerName = u"*temporary_system_cameras_layer";

WzDbCameraImpl* cameraRead(const WzDbCamera* p) { return wzcurves::readable<WzDbCameraImpl>(p); }
WzDbCameraImpl* cameraWrite(const WzDbCamera* p) { return wzcurves::writable<WzDbCameraImpl>(p); }
WzDbCameraImpl* cameraRecord(const WzDbCamera* p)
{
    return static_cast<WzDbCameraImpl*>(WzDbObjectImpl::getImpl(p));
}

// A new view record through its registered class (255 while it is not).
WzSmartPtr<WzDbViewTableRecord> newCameraViewRecord()
{
    const WzRxClass* pClass = wzDbClassDesc(WzDbClass::AcDbViewTableRecord);
    const WzRxObjectPtr pNew = pClass ? pClass->createObject() : WzRxObjectPtr();
    if (!pNew) throw WzError(eNotInitializedYet);
    return checkedCast<WzDbViewTableRecord>(pNew.get());
}

// The view record of an id in the mode; null when it does not open. Another
// class throws when `checked`, else answers null.
WzSmartPtr<WzDbViewTableRecord> openCameraView(const WzDbObjectId& id, int openMode, bool checked)
{
    WzDbObjectPtr pObject;
    if (id.isNull() || id.openObject(pObject, WzDb::OpenMode(openMode)) != eOk || !pObject) return nullptr;
    if (checked) return checkedCast<WzDbViewTableRecord>(pObject.get());
    return tryCast<WzDbViewTableRecord>(pObject.get());
}

bool isLiveCameraLink(const WzDbObjectId& id) { return !id.isNull() && !id.isErased(); }
} // namespace

// --- the record ------------------------------------------------------------------------------

WzSmartPtr<WzDbViewTableRecord> WzDbCameraImpl::openViewRecord(const WzDbCamera* pCamera, int openMode)
{
    if (!m_viewId.isNull()) return openCameraView(m_viewId, openMode, true);
    if (pCamera && pCamera->isDatabaseResident()) return m_pendingView;
    if (!m_pendingView && pCamera) m_pendingView = newCameraViewRecord();
    return m_pendingView;
}

void WzDbCameraImpl::setViewId(WzDbCamera* pCamera, const WzDbObjectId& viewId)
{
    if (viewId == m_viewId) return;
    m_viewId = viewId;
    m_pendingView = nullptr;
    const WzSmartPtr<WzDbViewTableRecord> pView = openCameraView(viewId, WzDb::kForWrite, true);
    if (!pView) return;
    const WzDbObjectId self = pCamera->objectId();
    if (pView->cameraId() != self) pView->setCameraId(self);
}

void WzDbCameraImpl::updateFromView(const WzDbCamera*)
{
    const WzSmartPtr<WzDbViewTableRecord> pView = openViewRecord(nullptr, WzDb::kForRead);
    if (pView) copyFromView(pView.get());
}

void WzDbCameraImpl::copyFromView(const WzDbViewTableRecord* pView)
{
    const WzSmartPtr<WzAbstractViewPE> pPE = checkedAbstractViewOf(pView);
    m_targetLocation = pPE->target(pView);
    m_position = m_targetLocation + pView->viewDirection();
    m_lensLength = pView->lensLength();
    m_horizontalFieldOfView = std::atan(35.0 / (m_lensLength * 2.0)) * 2.0;
    m_verticalFieldOfView = std::atan(24.0 / (m_lensLength * 2.0)) * 2.0;
    m_twistAngle = pView->viewTwist();
    m_cameraPlottable = pView->isCameraPlottable();
    m_frontClipOn = pView->frontClipEnabled();
    m_frontClipDistance = pView->frontClipDistance();
    m_backClipOn = pView->backClipEnabled();
    m_backClipDistance = pView->backClipDistance();
}

void WzDbCameraImpl::decomposeForSave(WzDbObject* pEntity, int format, int version)
{
    if ((m_cameraFlags & kWblockCloned) && format == 0)
    {
        WzDbEntityImpl::decomposeForSave(pEntity, format, version);
        return;
    }
    // The view keeps its camera id: the camera goes, the link comes back with it.
    const WzDbObjectId viewId = m_viewId;
    m_viewId = WzDbObjectId::kNull;
    try
    {
        pEntity->erase(true);
    }
    catch (...)
    {
        m_viewId = viewId;
        throw;
    }
    m_viewId = viewId;
}

// --- properties ------------------------------------------------------------------------------

WzDbObjectId WzDbCamera::viewId() const { return cameraRead(this)->m_viewId; }
void WzDbCamera::setViewId(const WzDbObjectId& id) { cameraWrite(this)->setViewId(this, id); }
void WzDbCamera::refreshFromView()
{
    WzDbCameraImpl* p = cameraRead(this);
    if (p->m_pendingView) cameraWrite(this)->updateFromView(this);
}
WzSmartPtr<WzDbViewTableRecord> WzDbCamera::openViewRecord(int openMode) const
{
    return cameraRead(this)->openViewRecord(this, openMode);
}
WzGePoint3d WzDbCamera::position() const { return cameraRead(this)->m_position; }
WzGePoint3d WzDbCamera::target() const { return cameraRead(this)->m_targetLocation; }
double WzDbCamera::lensLength() const { return cameraRead(this)->m_lensLength; }
double WzDbCamera::horizontalFieldOfView() const { return cameraRead(this)->m_horizontalFieldOfView; }
double WzDbCamera::verticalFieldOfView() const { return cameraRead(this)->m_verticalFieldOfView; }
double WzDbCamera::twistAngle() const { return cameraRead(this)->m_twistAngle; }
bool WzDbCamera::isHighlighted() const { return (cameraRead(this)->m_cameraFlags & WzDbCameraImpl::kHighlighted) != 0; }

// --- the views' cameras ----------------------------------------------------------------------

void syncViewCamera(WzDbViewTableRecord* pView)
{
    if (!pView || pView->isPaperspaceView()) return;
    WzDbDatabase* pDb = pView->database();
    if (!pDb) return;
    const WzDbObjectId cameraId = pView->cameraId();
    if (pView->perspectiveEnabled())
    {
        if (isLiveCameraLink(cameraId))
        {
            WzDbObjectPtr pObject;
            if (cameraId.openObject(pObject, WzDb::kForWrite) == eOk && pObject)
                if (const WzDbCameraPtr pCamera = tryCast<WzDbCamera>(pObject.get()))
                    cameraWrite(pCamera.get())->copyFromView(pView);
            return;
        }
        // Without the camera class (a database module that left it out)
        // views simply have no camera.
        const WzRxClass* pClass = wzDbClassDesc(WzDbClass::AcDbCamera);
        if (!pClass) return;
        {
            const WzSmartPtr<WzDbSymbolTable> pLayers =
                checkedCast<WzDbSymbolTable>(pDb->layerTableId().openOrThrow(WzDb::kForRead).get());
            if (!pLayers->has(WzString(kCameraLayerName)))
            {
                const WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
                pLayer->setName(WzString(kCameraLayerName));
                pLayers->upgradeOpen();
                pLayers->add(pLayer.get());
            }
        }
        const WzSmartPtr<WzDbBlockTableRecord> pModel =
            checkedCast<WzDbBlockTableRecord>(pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        const WzDbCameraPtr pCamera = WzDbCamera::createObject();
        pCamera->applyDatabaseDefaults(pDb, false);
        pCamera->setLayer(WzString(kCameraLayerName), true, true);
        pModel->appendEntity(pCamera.get());
        // The view may be the record being closed: it is linked here rather
        // than opened again.
        WzDbCameraImpl* p = cameraWrite(pCamera.get());
        p->m_viewId = pView->objectId();
        if (!pView->isWriteEnabled()) pView->upgradeOpen();
        pView->setCameraId(pCamera->objectId());
        // The parameters are copied at once, in a transaction or not, so that
        // a camera never shows a view it does not have.
        p->copyFromView(pView);
        return;
    }
    if (!isLiveCameraLink(cameraId)) return;
    WzDbObjectPtr pObject;
    if (cameraId.openObject(pObject, WzDb::kForWrite) != eOk || !pObject) return;
    // Another kind of object under the camera id is left alone: this runs
    // while the view is closed, where a throw cannot be answered.
    const WzDbCameraPtr pCamera = tryCast<WzDbCamera>(pObject.get());
    if (!pCamera) return;
    if (!pView->isWriteEnabled()) pView->upgradeOpen();
    pView->setCameraId(WzDbObjectId::kNull);
    WzDbCameraImpl* p = cameraWrite(pCamera.get());
    p->m_viewId = WzDbObjectId::kNull;
    p->m_pendingView = nullptr;
    pCamera->erase(true);
}

void syncViewCameras(WzDbDatabase* pDb)
{
    if (!pDb) return;
    WzDbObjectIdArray ids;
    {
        const WzSmartPtr<WzDbSymbolTable> pViews =
            checkedCast<WzDbSymbolTable>(pDb->viewTableId().openOrThrow(WzDb::kForRead).get());
        for (WzDbSymbolTableIteratorPtr it = pViews->newIterator(); !it->done(); it->step())
            ids.append(it->getRecordId());
    }
    for (const WzDbObjectId& id : ids)
    {
        WzDbObjectPtr pObject;
        if (id.openObject(pObject, WzDb::kForRead) != eOk || !pObject) continue;
        if (const WzSmartPtr<WzDbViewTableRecord> pView = tryCast<WzDbViewTableRecord>(pObject.get()))
            syncViewCamera(pView.get());
    }
}

namespace
{
// The number after "Copy (" in a copy name of `name`, or -1 when the
// record's name is no such copy name.
std::int64_t viewCopyNumber(const WzString& recordName, const WzString& name)
{
    const std::u16string_view s(recordName.chars(), recordName.getLength());
    const std::u16string_view head = u"Copy (", tail = u") of ";
    const std::u16string_view n(name.chars(), name.getLength());
    if (s.size() < head.size() + tail.size() + n.size() || s.substr(0, head.size()) != head) return -1;
    if (s.substr(s.size() - n.size()) != n || s.substr(s.size() - n.size() - tail.size(), tail.size()) != tail)
        return -1;
    std::size_t i = head.size();
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    std::int64_t value = 0;
    // Saturated: a huge copy number gives the largest one, never a wrap.
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) value = std::min(kMax, value * 10 + (s[i] - u'0'));
    return negative ? -value : value;
}
} // namespace

WzDbObjectId addViewWithUniqueName(WzDbSymbolTable* pTable, WzDbViewTableRecord* pRecord)
{
    const WzString name = pRecord->getName();
    if (!pTable->has(name)) return pTable->add(pRecord);
    const WzString copyOf = WzString(u"Copy of ") + name;
    if (!pTable->has(copyOf))
    {
        pRecord->setName(copyOf);
        return pTable->add(pRecord);
    }
    std::int64_t k = 1;
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
    {
        const WzSmartPtr<WzDbSymbolTableRecord> pOther = it->getRecord(WzDb::kForRead);
        if (!pOther) continue;
        const std::int64_t n = viewCopyNumber(pOther->getName(), name);
        if (n >= 0) k = std::max(k, std::min<std::int64_t>(n + 1, std::numeric_limits<std::int32_t>::max()));
    }
    WzString numbered = WzString(u"Copy (");
    const std::string digits = std::to_string(k);
    for (char c : digits) numbered += char16_t(c);
    numbered += WzString(u") of ") + name;
    pRecord->setName(numbered);
    return pTable->add(pRecord);
}

// --- object operations -----------------------------------------------------------------------

void WzDbCamera::subClose()
{
    WzDbEntity::subClose();
    WzDbCameraImpl* p = cameraRecord(this);
    WzDbDatabase* pDb = p->m_pDatabase;
    if (!pDb || !isWriteEnabled()) return;
    if (p->m_pendingView && isDatabaseResident())
    {
        const WzSmartPtr<WzDbSymbolTable> pViews =
            checkedCast<WzDbSymbolTable>(pDb->viewTableId().openOrThrow(WzDb::kForWrite).get());
        const WzSmartPtr<WzDbViewTableRecord> pView = p->m_pendingView;
        const WzDbObjectId viewId = addViewWithUniqueName(pViews.get(), pView.get());
        p->m_viewId = viewId;
        pView->setCameraId(objectId());
        p->m_pendingView = nullptr;
    }
    if (pDb->isReadingFile() || !isModified() || isUndoing() || !eraseStatusChanged() || !isErased() ||
        pDb->suppressesDependentUpdates())
        return;
    // Erasing a camera erases its view.
    if (!isLiveCameraLink(p->m_viewId)) return;
    WzDbObjectPtr pView;
    if (p->m_viewId.openObject(pView, WzDb::kForWrite) == eOk && pView) pView->erase(true);
}

WzResult WzDbCamera::subErase(bool erasing)
{
    if (erasing) cameraWrite(this)->m_cameraFlags &= std::uint16_t(~WzDbCameraImpl::kHighlighted);
    return WzDbEntity::subErase(erasing);
}

void WzDbCamera::subHighlight(bool doIt, const WzDbSubentityPath* pSubId, bool highlightAll) const
{
    WzDbCameraImpl* p = cameraRecord(this);
    if (doIt)
        p->m_cameraFlags |= WzDbCameraImpl::kHighlighted;
    else
        p->m_cameraFlags &= std::uint16_t(~WzDbCameraImpl::kHighlighted);
    // Drawn again: the frustum shows or goes.
    if (!isWriteEnabled()) const_cast<WzDbCamera*>(this)->upgradeOpen();
    p->setFlags(WzDbObjectImpl::kGraphicsChanged);
    WzDbEntity::subHighlight(doIt, pSubId, highlightAll);
}

WzResult WzDbCamera::subTransformBy(const WzGeMatrix3d& xform)
{
    WzDbCameraImpl* p = cameraWrite(this);
    if (isLiveCameraLink(p->m_viewId) || p->m_pendingView)
    {
        const WzSmartPtr<WzDbViewTableRecord> pView = p->openViewRecord(this, WzDb::kForWrite);
        if (!pView) return eInvalidView;
        const WzSmartPtr<WzAbstractViewPE> pPE = checkedAbstractViewOf(pView.get());
        WzGePoint3d target = pPE->target(pView.get());
        WzGeVector3d direction = pPE->direction(pView.get()), up = pPE->upVector(pView.get());
        target.transformBy(xform);
        direction = xform.multiplyVector(direction);
        up = xform.multiplyVector(up);
        pPE->setView(pView.get(), target, direction, up, pPE->fieldWidth(pView.get()), pPE->fieldHeight(pView.get()),
                     pPE->isPerspective(pView.get()), WzGeVector2d(0.0, 0.0));
        if (p->m_pendingView) p->updateFromView(this);
    }
    transformXData(this, xform);
    return eOk;
}

// --- filing ----------------------------------------------------------------------------------

namespace
{
// The filers that carry the link to the view.
bool carriesLink(WzDbFiler::Kind k) noexcept
{
    return k == WzDbFiler::FileFiler || k == WzDbFiler::IdTranslationFiler || k == WzDbFiler::WblockCloneFiler;
}

// The camera and its record: the steps settle the link through the camera.
struct CameraFiling
{
    const WzDbCamera* pCamera;
    WzDbCameraImpl* p;
    // Whether a copy's view record follows (CameraViewFollows).
    bool hasView = false;
    const WzDbObjectImpl* filedObject() const noexcept { return p; }
};

// A copy carries the view's record when the camera has a view.
struct CameraViewFollows : wzfields::StoredAsRead
{
    static bool written(WzDbDwgFiler*, const CameraFiling& r)
    {
        return r.p->openViewRecord(r.pCamera, WzDb::kForRead) != nullptr;
    }
};

struct CameraViewCopy
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, CameraFiling& r)
    {
        if (!r.hasView) return eOk;
        WzSmartPtr<WzDbViewTableRecord> pView = r.p->openViewRecord(r.pCamera, WzDb::kForWrite);
        // A resident camera without any view: the record is read into a
        // scratch view and dropped, so the filer stays in step.
        if (!pView) pView = newCameraViewRecord();
        const WzResult viewResult = pView->readDwgFields(pFiler);
        if (viewResult != eOk) return viewResult;
        if (r.p->m_pendingView) r.p->updateFromView(r.pCamera);
        return eOk;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const CameraFiling& r)
    {
        const WzSmartPtr<WzDbViewTableRecord> pView = r.p->openViewRecord(r.pCamera, WzDb::kForRead);
        if (pView) pView->writeDwgFields(pFiler);
    }
};

// A write-block clone marks the camera before its link is read.
struct CameraWblockMark
{
    static void readDwg(WzDbDwgFiler*, CameraFiling& r) { r.p->m_cameraFlags |= WzDbCameraImpl::kWblockCloned; }
};

// The view read names the camera when it has none; when it names another,
// the camera works on a copy of the view until the link is settled.
struct CameraViewLink
{
    static void after(WzDbDwgFiler*, CameraFiling& r)
    {
        if (r.p->m_viewId.isNull()) return;
        const WzSmartPtr<WzDbViewTableRecord> pView = openCameraView(r.p->m_viewId, WzDb::kForWrite, false);
        const WzDbObjectId self = r.pCamera->objectId();
        if (!pView || pView->cameraId() == self) return;
        const WzDbObjectId other = pView->cameraId();
        if (!other.isValid())
        {
            pView->setCameraId(self);
            r.p->m_pendingView = nullptr;
        }
        else if (!r.p->m_pendingView)
            r.p->m_pendingView = checkedCast<WzDbViewTableRecord>(pView->cloneObject().get());
    }
};

bool filesHeldState(WzDbFiler::Kind k) noexcept { return carriesHeldState(k); }

// The camera as it is held, for records that stay in memory: the link is
// taken back as it was, without settling it with the view again (the view's
// own record brings back its side).
struct CameraHeldState
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, CameraFiling& r)
    {
        const WzDbObjectId viewId = pFiler->readHardPointerId();
        const auto flags = std::uint16_t(pFiler->readInt16());
        const WzGePoint3d position = pFiler->readPoint3d();
        const WzGePoint3d target = pFiler->readPoint3d();
        const double values[] = {pFiler->readDouble(), pFiler->readDouble(), pFiler->readDouble(),
                                 pFiler->readDouble(), pFiler->readDouble(), pFiler->readDouble()};
        for (double v : values) wzcurves::requireFinite(std::isfinite(v));
        wzcurves::requireFinite(wzcurves::isFinite(position) && wzcurves::isFinite(target));
        const bool plottable = pFiler->readBool(), frontOn = pFiler->readBool(), backOn = pFiler->readBool();
        WzSmartPtr<WzDbViewTableRecord> pView;
        if (pFiler->readBool())
        {
            pView = newCameraViewRecord();
            const WzResult viewResult = pView->readDwgFields(pFiler);
            if (viewResult != eOk) return viewResult;
        }
        WzDbCameraImpl& p = *r.p;
        p.m_viewId = viewId;
        p.m_cameraFlags = flags;
        p.m_position = position;
        p.m_targetLocation = target;
        p.m_lensLength = values[0];
        p.m_horizontalFieldOfView = values[1];
        p.m_verticalFieldOfView = values[2];
        p.m_twistAngle = values[3];
        p.m_frontClipDistance = values[4];
        p.m_backClipDistance = values[5];
        p.m_cameraPlottable = plottable;
        p.m_frontClipOn = frontOn;
        p.m_backClipOn = backOn;
        p.m_pendingView = pView;
        return eOk;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const CameraFiling& r)
    {
        const WzDbCameraImpl& p = *r.p;
        pFiler->writeHardPointerId(p.m_viewId);
        pFiler->writeInt16(std::int16_t(p.m_cameraFlags));
        pFiler->writePoint3d(p.m_position);
        pFiler->writePoint3d(p.m_targetLocation);
        for (double v : {p.m_lensLength, p.m_horizontalFieldOfView, p.m_verticalFieldOfView, p.m_twistAngle,
                         p.m_frontClipDistance, p.m_backClipDistance})
            pFiler->writeDouble(v);
        pFiler->writeBool(p.m_cameraPlottable);
        pFiler->writeBool(p.m_frontClipOn);
        pFiler->writeBool(p.m_backClipOn);
        pFiler->writeBool(p.m_pendingView != nullptr);
        if (p.m_pendingView) p.m_pendingView->writeDwgFields(pFiler);
    }
};

#define WZ_ROWS CameraFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbCamera.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The DWG filing (WzDbFiledClass.h): the rows visit a CameraFiling of the
// camera opened for writing; a read that fails leaves what it set.
struct CameraFiledClass
{
    using Impl = WzDbCameraImpl;
    using Rows = CameraFieldRows;
    static constexpr bool kDwgReadOpens = true;
    static constexpr bool kLeavesFailedRead = true;
    static CameraFiling filed(WzDbCameraImpl* p, const WzDbCamera* pSelf) { return CameraFiling{pSelf, p}; }
};
} // namespace

WZ_FILED_DWG(WzDbCamera, WzDbEntity, CameraFiledClass)

