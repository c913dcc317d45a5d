/*
 * Implements the viewport entity of a paper layout: its rectangle on the paper, the view shown in
 * it, its frozen layers, clip entity and annotation scale. The data sits in an implementation
 * object, reached through two helpers that first check that the entity is open for reading or
 * writing. Many switches share one word of status bits. The scale is not stored: it is the
 * viewport height divided by the view height, so changing either height changes it. Position and
 * on state also depend on the layout, which is found through the owning block.
 */
#include "database/layouts/WzDbViewport.h"

#include <cmath>
#include <set>

#include "database/annotation/WzDbObjectContext.h"
#include "database/annotation/WzDbScale.h"
#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/layouts/WzDbLayout.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "gi/gsinterface/WzGsView.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbViewport, WzDbEntity, AcDbViewport)
WZ_DB_DEFINE_CREATOR(AcDbViewport, &WzDbViewport::pseudoConstructor)

namespace
{
const WzDbViewportImpl* vpRead(const WzDbViewport* p)
{
    return static_cast<const WzDbViewportImpl*>(WzDbObject::requireReadOpen(p));
}

// Takes a const pointer but hands out writable data, so the write-open check has to come first.
// The size, UCS and custom scale setters test their values before calling this, so a refused value
// never reaches the data.
WzDbViewportImpl* vpWrite(const WzDbViewport* p)
{
    p->requireWriteOpen();
    return static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(p));
}

// Throws 5 for zero, negative and extremely small sizes, which keeps zero out of the divisions
// that form the scale. Infinity passes; subGetGeomExtents has its own test for that.
void requireSize(double value)
{
    // Also refuses NaN.
    if (!(value >= 1e-50)) throw WzError(eInvalidInput);
}

// Factors of the standard scale types 2 to 34 (paper units per model unit).
constexpr double kStandardScaleFactors[] = {
    1.0,          1.0 / 2,    1.0 / 4,   1.0 / 5,   1.0 / 8,   1.0 / 10,  1.0 / 16,  1.0 / 20,  1.0 / 30,
    1.0 / 40,     1.0 / 50,   1.0 / 100, 2.0,       4.0,       8.0,       10.0,      100.0,     1.0 / 1536,
    1.0 / 768,    1.0 / 384,  1.0 / 192, 1.0 / 128, 1.0 / 96,  1.0 / 64,  1.0 / 48,  1.0 / 32,  1.0 / 24,
    1.0 / 16,     1.0 / 12,   1.0 / 8,   1.0 / 4,   1.0 / 2,   1.0};
// The table index is the type less 2: type 4 reads index 2, which is 1/4. Types 0 and 1 have no
// entry; 0 means zoom to extents and 1 is the answer for a scale that matches no entry.
constexpr int kFirstStandardScale = 2;
} // namespace

// Keeps the existing order and appends only ids that are new and not null. The set also catches
// repeats within ids: a list of A, B given B, C, null, C becomes A, B, C.
void WzDbViewportImpl::addFrozenLayers(const WzDbObjectIdArray& ids)
{
    std::set<WzDbObjectId> listed(m_frozenLayers.begin(), m_frozenLayers.end());
    for (const WzDbObjectId& id : ids)
        if (!id.isNull() && listed.insert(id).second) m_frozenLayers.append(id);
}

// Drops each id that doesn't open as a layer record. An id whose opening throws is dropped as
// well, because layer is still false then.
void WzDbViewportImpl::keepOnlyFrozenLayerRecords()
{
    WzDbObjectIdArray kept;
    for (const WzDbObjectId& id : m_frozenLayers)
    {
        bool layer = false;
        try
        {
            const WzDbObjectPtr pLayer = id.open(WzDb::kForRead, true);
            layer = dynamic_cast<WzDbLayerTableRecord*>(pLayer.get()) != nullptr;
        }
        catch (const WzError&)
        {
        }
        if (layer) kept.append(id);
    }
    // kept is built from the same list in the same order, so equal lengths mean equal contents and
    // the array is left alone.
    if (kept.length() != m_frozenLayers.length()) m_frozenLayers = kept;
}

WzDbViewport::WzDbViewport(WzDbViewportImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

WzSmartPtr<WzDbViewport> WzDbViewport::createObject()
{
    return wzCreateObjectWithImpl<WzDbViewport, WzDbViewportImpl>();
}

WzRxObjectPtr WzDbViewport::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

// For class types, passed by const reference; the macro below does the same for plain values. Both
// store what they are given without a range check, so a property that needs one has its setter
// written out by hand.
#define WZ_VP_PROPERTY(Type, getter, setter, member)                                \
    Type WzDbViewport::getter() const { return vpRead(this)->member; }              \
    void WzDbViewport::setter(const Type& value) { vpWrite(this)->member = value; }
#define WZ_VP_VALUE(Type, getter, setter, member)                                   \
    Type WzDbViewport::getter() const { return vpRead(this)->member; }              \
    void WzDbViewport::setter(Type value) { vpWrite(this)->member = value; }

// Similar names hold different things: m_centerPoint is the middle of the rectangle on the paper,
// as subGetGeomExtents uses it, while m_center belongs to the view.
WZ_VP_PROPERTY(WzGePoint3d, centerPoint, setCenterPoint, m_centerPoint)
WZ_VP_PROPERTY(WzGePoint3d, viewTarget, setViewTarget, m_target)
WZ_VP_PROPERTY(WzGeVector3d, viewDirection, setViewDirection, m_viewDirection)
WZ_VP_PROPERTY(WzGePoint2d, viewCenter, setViewCenter, m_center)
WZ_VP_VALUE(double, twistAngle, setTwistAngle, m_twist)
WZ_VP_VALUE(double, lensLength, setLensLength, m_lensLength)
WZ_VP_VALUE(double, frontClipDistance, setFrontClipDistance, m_frontClip)
WZ_VP_VALUE(double, backClipDistance, setBackClipDistance, m_backClip)
WZ_VP_VALUE(std::uint16_t, circleSides, setCircleSides, m_circleZoom)
WZ_VP_VALUE(double, snapAngle, setSnapAngle, m_snapAngle)
WZ_VP_PROPERTY(WzGePoint2d, snapBasePoint, setSnapBasePoint, m_snapBase)
WZ_VP_VALUE(std::int16_t, snapIsoPair, setSnapIsoPair, m_snapIsoPair)
WZ_VP_PROPERTY(WzGeVector2d, gridIncrement, setGridIncrement, m_gridIncrements)
WZ_VP_PROPERTY(WzString, plotStyleSheet, setPlotStyleSheet, m_plotStyleSheet)
WZ_VP_VALUE(bool, isUcsSavedWithViewport, setUcsPerViewport, m_ucsPerViewport)
WZ_VP_VALUE(double, elevation, setElevation, m_elevation)
WZ_VP_PROPERTY(WzDbObjectId, background, setBackground, m_backgroundId)
WzDbObjectId WzDbViewport::visualStyle() const { return vpRead(this)->m_visualStyleId; }

// The second and third arguments are ignored, and the result is 0 whenever the write-open check
// passes.
WzResult WzDbViewport::setVisualStyle(const WzDbObjectId& id, int, bool)
{
    vpWrite(this)->m_visualStyleId = id;
    return eOk;
}

WZ_VP_VALUE(bool, isDefaultLightingOn, setDefaultLightingOn, m_defaultLightingOn)
WZ_VP_VALUE(std::uint8_t, defaultLightingType, setDefaultLightingType, m_defaultLightingType)
WZ_VP_VALUE(double, brightness, setBrightness, m_brightness)
WZ_VP_VALUE(double, contrast, setContrast, m_contrast)
WZ_VP_PROPERTY(WzCmColor, ambientLightColor, setAmbientLightColor, m_ambientLightColor)
#undef WZ_VP_PROPERTY
#undef WZ_VP_VALUE

double WzDbViewport::width() const { return vpRead(this)->m_width; }
// Mind the field names: m_viewportHeight is the height on paper and m_height is the height of the
// view. Swapping them would turn the scale upside down.
double WzDbViewport::height() const { return vpRead(this)->m_viewportHeight; }
double WzDbViewport::viewHeight() const { return vpRead(this)->m_height; }

void WzDbViewport::setWidth(double width)
{
    requireSize(width);
    vpWrite(this)->m_width = width;
}

// The view height stays as it is, so the scale moves with the new height: with a view height of
// 200, going from 100 to 200 takes the scale from 0.5 to 1.
void WzDbViewport::setHeight(double height)
{
    requireSize(height);
    vpWrite(this)->m_viewportHeight = height;
}

void WzDbViewport::setViewHeight(double height)
{
    requireSize(height);
    vpWrite(this)->m_height = height;
}

WzGeVector2d WzDbViewport::snapIncrement() const { return vpRead(this)->m_snapIncrements; }

// An increment that is too small or NaN in either direction is ignored without an error, unlike a
// refused size. Both values are kept or replaced together.
void WzDbViewport::setSnapIncrement(const WzGeVector2d& increment)
{
    if (!(increment.x >= 1e-13) || !(increment.y >= 1e-13)) return;
    vpWrite(this)->m_snapIncrements = increment;
}

std::int16_t WzDbViewport::gridMajor() const { return std::int16_t(vpRead(this)->m_gridMajor); }
// Stored unsigned but passed signed; the casts keep the 16 bits, so -1 is held as 65535 and read
// back as -1.
void WzDbViewport::setGridMajor(std::int16_t major) { vpWrite(this)->m_gridMajor = std::uint16_t(major); }
std::uint8_t WzDbViewport::renderMode() const { return vpRead(this)->m_renderMode; }
// A mode above 6 becomes 0 instead of raising an error.
void WzDbViewport::setRenderMode(std::uint8_t mode) { vpWrite(this)->m_renderMode = mode > 6 ? 0 : mode; }
std::int16_t WzDbViewport::shadePlot() const { return vpRead(this)->m_shadePlotMode; }

// The hidden plot bit follows the mode: 2 sets it and any other mode clears it. The reverse does
// not hold, since setHiddenPlotOn changes the bit and leaves the mode alone. The stored shade plot
// id is kept too, and isWireframePlot goes by that id, not by the mode.
void WzDbViewport::setShadePlot(std::int16_t mode)
{
    WzDbViewportImpl* p = vpWrite(this);
    p->m_shadePlotMode = mode;
    p->setStatus(WzDbViewportImpl::kHiddenPlot, mode == 2);
}

void WzDbViewport::setShadePlotWithId(std::int16_t mode, const WzDbObjectId& id)
{
    WzDbViewportImpl* p = vpWrite(this);
    p->m_shadePlotMode = mode;
    p->m_shadePlotId = id;
    p->setStatus(WzDbViewportImpl::kHiddenPlot, mode == 2);
}

WzDbObjectId WzDbViewport::shadePlotObjectId() const { return vpRead(this)->m_shadePlotId; }
std::uint32_t WzDbViewport::statusFlags() const { return vpRead(this)->m_status; }
WzDbObjectId WzDbViewport::sunId() const { return vpRead(this)->m_sunId; }
WzDbObjectId WzDbViewport::vxRecordId() const { return vpRead(this)->m_vxRecordId; }
// The implementation object is itself a WzUCSInfo, so this is a reference into live data and not a
// copy; it must not outlive the viewport.
const WzUCSInfo& WzDbViewport::ucsInfo() const { return *vpRead(this); }
bool WzDbViewport::hasGroup74Flag() const { return vpRead(this)->m_group74; }
// Gives the stored list itself, which may hold ids of erased layers; getFrozenLayerList leaves
// those out.
const WzDbObjectIdArray& WzDbViewport::frozenLayers() const { return vpRead(this)->m_frozenLayers; }

// For switches where a set bit means on. Those whose bit means the opposite are written out below.
#define WZ_VP_FLAG(getter, onSetter, offSetter, bit)                                            \
    bool WzDbViewport::getter() const { return vpRead(this)->hasStatus(bit); }                  \
    void WzDbViewport::onSetter() { vpWrite(this)->setStatus(bit, true); }                      \
    void WzDbViewport::offSetter() { vpWrite(this)->setStatus(bit, false); }
WZ_VP_FLAG(isPerspectiveOn, setPerspectiveOn, setPerspectiveOff, WzDbViewportImpl::kPerspective)
WZ_VP_FLAG(isFrontClipOn, setFrontClipOn, setFrontClipOff, WzDbViewportImpl::kFrontClip)
WZ_VP_FLAG(isBackClipOn, setBackClipOn, setBackClipOff, WzDbViewportImpl::kBackClip)
WZ_VP_FLAG(isUcsFollowOn, setUcsFollowOn, setUcsFollowOff, WzDbViewportImpl::kUcsFollow)
WZ_VP_FLAG(isUcsIconVisible, setUcsIconVisible, setUcsIconInvisible, WzDbViewportImpl::kUcsIconVisible)
WZ_VP_FLAG(isUcsIconAtOrigin, setUcsIconAtOrigin, setUcsIconAtCorner, WzDbViewportImpl::kUcsIconAtOrigin)
WZ_VP_FLAG(isFastZoomOn, setFastZoomOn, setFastZoomOff, WzDbViewportImpl::kFastZoom)
WZ_VP_FLAG(isSnapOn, setSnapOn, setSnapOff, WzDbViewportImpl::kSnapOn)
WZ_VP_FLAG(isGridOn, setGridOn, setGridOff, WzDbViewportImpl::kGridOn)
WZ_VP_FLAG(isSnapIsometric, setSnapIsometric, setSnapStandard, WzDbViewportImpl::kIsometricSnap)
WZ_VP_FLAG(isHiddenPlot, setHiddenPlotOn, setHiddenPlotOff, WzDbViewportImpl::kHiddenPlot)
#undef WZ_VP_FLAG

bool WzDbViewport::isFrontClipAtEye() const { return !vpRead(this)->hasStatus(WzDbViewportImpl::kFrontClipNotAtEye); }
// The bit says "not at eye", so choosing the eye position clears it.
void WzDbViewport::setFrontClipAtEye() { vpWrite(this)->setStatus(WzDbViewportImpl::kFrontClipNotAtEye, false); }
void WzDbViewport::setFrontClipNotAtEye() { vpWrite(this)->setStatus(WzDbViewportImpl::kFrontClipNotAtEye, true); }
bool WzDbViewport::isNonRectClipOn() const { return vpRead(this)->hasStatus(WzDbViewportImpl::kNonRectClip); }
bool WzDbViewport::gridDisplayBit1Clear() const { return !vpRead(this)->hasStatus(WzDbViewportImpl::kGridDisplay1); }
// Grid bits 1 and 4 are exposed inverted, hence the negation here and in the getter; bits 2 and 8
// are passed straight through.
void WzDbViewport::setGridDisplayBit1Clear(bool clear) { vpWrite(this)->setStatus(WzDbViewportImpl::kGridDisplay1, !clear); }
bool WzDbViewport::gridDisplayBit2() const { return vpRead(this)->hasStatus(WzDbViewportImpl::kGridDisplay2); }
void WzDbViewport::setGridDisplayBit2(bool on) { vpWrite(this)->setStatus(WzDbViewportImpl::kGridDisplay2, on); }
bool WzDbViewport::gridDisplayBit4Clear() const { return !vpRead(this)->hasStatus(WzDbViewportImpl::kGridDisplay4); }
void WzDbViewport::setGridDisplayBit4Clear(bool clear) { vpWrite(this)->setStatus(WzDbViewportImpl::kGridDisplay4, !clear); }
bool WzDbViewport::gridDisplayBit8() const { return vpRead(this)->hasStatus(WzDbViewportImpl::kGridDisplay8); }
void WzDbViewport::setGridDisplayBit8(bool on) { vpWrite(this)->setStatus(WzDbViewportImpl::kGridDisplay8, on); }

void WzDbViewport::getUcs(WzGePoint3d& origin, WzGeVector3d& xAxis, WzGeVector3d& yAxis) const
{
    const WzDbViewportImpl* p = vpRead(this);
    origin = p->m_ucsOrigin;
    xAxis = p->m_ucsXAxis;
    yAxis = p->m_ucsYAxis;
}

// Takes axes of any length above zero and stores unit vectors: (2,0,0) and (0,5,0) become (1,0,0)
// and (0,1,0). Axes that are zero, not finite or not perpendicular throw before anything is
// written.
void WzDbViewport::setUcs(const WzGePoint3d& origin, const WzGeVector3d& xAxis, const WzGeVector3d& yAxis)
{
    const double lx = xAxis.length(), ly = yAxis.length();
    if (!(lx > 0.0) || !(ly > 0.0) || !std::isfinite(lx) || !std::isfinite(ly)) throw WzError(eInvalidAxis);
    const WzGeVector3d x = xAxis / lx, y = yAxis / ly;
    if (!x.isPerpendicularTo(y)) throw WzError(eInvalidAxis);
    WzDbViewportImpl* p = vpWrite(this);
    p->m_ucsOrigin = origin;
    p->m_ucsXAxis = x;
    p->m_ucsYAxis = y;
    // Axes given directly belong to no named, base or orthographic UCS, so the old links are
    // cleared; otherwise they would point to a UCS that may differ from the stored axes.
    p->m_orthographicUcsType = 0;
    p->m_baseUcsId = WzDbObjectId();
    p->m_namedUcsId = WzDbObjectId();
}

// Returns the viewport height over the view height, held within 1e300 either way so that no
// division overflows. Heights of 100 and 200 give 0.5.
double WzDbViewport::customScale() const
{
    const WzDbViewportImpl* p = vpRead(this);
    const double h = p->m_viewportHeight, vh = p->m_height;
    if (h == 0.0) return 0.0;
    int eh = 0, evh = 0;
    std::frexp(h, &eh);
    std::frexp(vh, &evh);
    // frexp gives the binary exponents. A difference of at most 996 keeps the quotient below
    // 2^997, about 1.3e300, so dividing is possible. A larger difference or a zero view height
    // takes the capped value below, with its sign from the two heights.
    if (vh != 0.0 && eh - evh < 997) return h / vh;
    return (h < 0.0) == (vh < 0.0) ? 1e300 : -1e300;
}

// Keeps the rectangle on the paper and changes the view height: at a viewport height of 100, scale
// 0.5 gives a view height of 200. NaN fails the test and is refused too.
void WzDbViewport::setCustomScale(double scale)
{
    if (!(scale > 1e-10)) throw WzError(eInvalidInput);
    WzDbViewportImpl* p = vpWrite(this);
    p->m_height = p->m_viewportHeight / scale;
}

// Looks for a table factor within 1e-10 of the current ratio: heights of 100 and 200 give 0.5 and
// so type 3. It returns 1 when nothing matches, and never 0, because a zoom to extents is not
// remembered as a type.
std::int16_t WzDbViewport::standardScale() const
{
    const WzDbViewportImpl* p = vpRead(this);
    const double q = p->m_viewportHeight / p->m_height;
    // Types 29 and 31 to 34 repeat earlier factors: the search stops at 30.
    for (int type = kFirstStandardScale; type <= 30; ++type)
    {
        if (type == 29) continue;
        if (std::fabs(q - kStandardScaleFactors[type - kFirstStandardScale]) <= 1e-10) return std::int16_t(type);
    }
    return 1;
}

// Type 1 is refused, as it stands for no particular factor. Repeated factors don't read back as
// set: type 29 at a viewport height of 10 gives a view height of 160, for which standardScale
// returns 8, the first type with 1/16.
void WzDbViewport::setStandardScale(std::int16_t type)
{
    // Called before the type is looked at, so the zoom branch needs write access as well.
    WzDbViewportImpl* p = vpWrite(this);
    if (type == 0)
    {
        checkedAbstractViewOf(this)->zoomExtents(this, nullptr, 1.02);
        return;
    }
    if (type < kFirstStandardScale || type > 34) throw WzError(eInvalidInput);
    p->m_height = p->m_viewportHeight / kStandardScaleFactors[type - kFirstStandardScale];
}

bool WzDbViewport::isLayerFrozenInViewport(const WzDbObjectId& layerId) const
{
    return vpRead(this)->m_frozenLayers.contains(layerId);
}

void WzDbViewport::freezeLayersInViewport(const WzDbObjectIdArray& layerIds)
{
    vpWrite(this)->addFrozenLayers(layerIds);
}

void WzDbViewport::thawAllLayersInViewport() { vpWrite(this)->m_frozenLayers.setLogicalLength(0); }

// Appends to layerIds without clearing it first, so entries the caller already has stay in front.
void WzDbViewport::getFrozenLayerList(WzDbObjectIdArray& layerIds) const
{
    for (const WzDbObjectId& id : vpRead(this)->m_frozenLayers)
        if (!id.isErased()) layerIds.append(id);
}

// A clear off bit is not enough: the viewport also needs a positive position in its layout.
bool WzDbViewport::isOn() const
{
    if (vpRead(this)->hasStatus(WzDbViewportImpl::kOff)) return false;
    return viewportPositionInLayout(this, true) > 0;
}

std::int16_t WzDbViewport::number() const
{
    const int position = viewportPositionInLayout(this, false);
    const auto* p = static_cast<const WzDbViewportImpl*>(WzDbObjectImpl::getImpl(this));
    // An off viewport reports -1 unless it is first in the layout: off at position 3 gives -1, off
    // at position 1 still gives 1.
    if (p->hasStatus(WzDbViewportImpl::kOff) && position != 1) return -1;
    return std::int16_t(position);
}

void WzDbViewport::setOn()
{
    // A viewport whose off bit is already clear returns here, so the call then needs read access
    // only.
    if (!vpRead(this)->hasStatus(WzDbViewportImpl::kOff)) return;
    WzDbViewportImpl* p = vpWrite(this);
    p->setStatus(WzDbViewportImpl::kOff, false);
    // The bit is cleared, but a position of -1 still makes isOn false, so the layout update is
    // marked as pending.
    if (viewportPositionInLayout(this, true) == -1) p->m_layoutUpdatePending = true;
    if (WzGsView* pView = p->m_pGsView; pView && !pView->isVisible()) pView->show();
}

void WzDbViewport::setOff()
{
    if (vpRead(this)->hasStatus(WzDbViewportImpl::kOff)) return;
    WzDbViewportImpl* p = vpWrite(this);
    p->setStatus(WzDbViewportImpl::kOff, true);
    // An attached display view is hidden along with the bit, and only if it is visible now; setOn
    // does the reverse.
    if (WzGsView* pView = p->m_pGsView; pView && pView->isVisible()) pView->hide();
}

WzDbObjectId WzDbViewport::nonRectClipEntityId() const { return vpRead(this)->m_clipEntityId; }

// Moves the persistent reactor from the old clip entity to the new one, then stores the id and its
// status bit. Asking for the viewport itself or another viewport counts as a null id, so it
// removes an existing clip.
void WzDbViewport::setNonRectClipEntityId(const WzDbObjectId& id)
{
    WzDbObjectId target = id;
    // A viewport never clips by a viewport: boundary building and erase
    // following would go round in circles.
    if (!target.isNull())
    {
        const WzDbObjectPtr pTarget = target.open(WzDb::kForRead, true);
        if (target == objectId() || dynamic_cast<WzDbViewport*>(pTarget.get())) target = WzDbObjectId();
    }
    // Compared after the target has been corrected, so a request that changes nothing needs no
    // write access and leaves the reactors alone.
    if (target == vpRead(this)->m_clipEntityId) return;
    WzDbViewportImpl* p = vpWrite(this);
    const WzDbObjectId self = objectId();
    // A viewport that has no id yet can't be named as a reactor, so both reactor steps are skipped
    // for it.
    if (!p->m_clipEntityId.isNull() && !self.isNull())
        if (const WzDbObjectPtr pOld = p->m_clipEntityId.open(WzDb::kForWrite, true))
            pOld->removePersistentReactor(self);
    if (!target.isNull() && !self.isNull())
        if (const WzDbObjectPtr pNew = target.open(WzDb::kForWrite))
            if (!pNew->hasPersistentReactor(self)) pNew->addPersistentReactor(self);
    p->m_clipEntityId = target;
    // The bit always follows the id here, so isNonRectClipOn and nonRectClipEntityId agree after
    // this call.
    p->setStatus(WzDbViewportImpl::kNonRectClip, !target.isNull());
}

WzGsView* WzDbViewport::gsView() const { return vpRead(this)->m_pGsView; }

// Needs read access only and works on a const viewport, so a display view can be attached without
// opening the entity for writing.
void WzDbViewport::setGsView(WzGsView* pView) const
{
    requireReadOpen();
    static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(this))->m_pGsView = pView;
}

// Goes from the owner to its block record and on to that record's layout. A missing owner, an
// owner of another class or an error while opening gives a null id.
WzDbObjectId WzDbViewport::layoutId() const
{
    const WzDbObjectId owner = ownerId();
    if (owner.isNull()) return WzDbObjectId();
    try
    {
        const WzDbObjectPtr pOwner = owner.open(WzDb::kForRead, true);
        if (auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pOwner.get())) return pBlock->getLayoutId();
    }
    catch (const WzError&)
    {
    }
    return WzDbObjectId();
}

bool WzDbViewport::isOverallViewport() const
{
    const WzDbObjectPtr pObject = layoutId().open(WzDb::kForRead);
    auto* pLayout = dynamic_cast<WzDbLayout*>(pObject.get());
    // The null test matters: without it, a viewport that has no id would match a layout whose
    // overall viewport id is null.
    return pLayout && !objectId().isNull() && pLayout->overallViewportId() == objectId();
}

// Tells what keeps an overall viewport from being a plain plan view: 1 for direction or twist, 2
// for render mode, 4 for perspective. A twist of 0.5 with render mode 2 gives 3. Other viewports
// give 0. The bits are those resetToPlanView takes.
int WzDbViewport::nonPlanFlags() const
{
    if (!isOverallViewport()) return 0;
    const WzDbViewportImpl* p = vpRead(this);
    int flags = 0;
    const double len = p->m_viewDirection.length();
    // A direction of zero or infinite length can't be normalised and counts as not plan.
    const bool plan = len > 0.0 && std::isfinite(len) &&
                      (p->m_viewDirection / len).isCodirectionalTo(WzGeVector3d(0.0, 0.0, 1.0));
    // Written as a negated comparison so that a NaN twist also sets the bit.
    if (!plan || !(std::fabs(p->m_twist) <= 1e-10)) flags |= 1;
    if (p->m_renderMode != 0) flags |= 2;
    if (p->hasStatus(WzDbViewportImpl::kPerspective)) flags |= 4;
    return flags;
}

// Resets just what the flags name and leaves target, view centre and view height alone. It does
// not ask whether this is the overall viewport; nonPlanFlags does that.
void WzDbViewport::resetToPlanView(int flags)
{
    if (flags == 0) return;
    if (flags & 1)
    {
        WzDbViewportImpl* p = vpWrite(this);
        p->m_viewDirection = WzGeVector3d(0.0, 0.0, 1.0);
        p->m_twist = 0.0;
    }
    if (flags & 2) vpWrite(this)->m_renderMode = 0;
    if (flags & 4) vpWrite(this)->setStatus(WzDbViewportImpl::kPerspective, false);
}

// The box is the rectangle on the paper, whatever the clip entity: centre (5,5) with size 4 by 2
// gives (3,4) to (7,6). The overall viewport reports no extents.
WzResult WzDbViewport::subGetGeomExtents(WzGeExtents3d& extents) const
{
    const WzDbViewportImpl* p = vpRead(this);
    if (isOverallViewport()) return eNullExtents;
    const double hw = p->m_width / 2.0, hh = p->m_viewportHeight / 2.0;
    const WzGePoint3d& c = p->m_centerPoint;
    const WzGePoint3d low(c.x - hw, c.y - hh, c.z), high(c.x + hw, c.y + hh, c.z);
    // A negative size, or one that is no number or not finite, gives no box.
    if (!(low.x <= high.x && low.y <= high.y && low.z <= high.z)) return eNullExtents;
    // Infinite corners can pass the order test above, so they are caught separately.
    if (!std::isfinite(low.x) || !std::isfinite(low.y) || !std::isfinite(low.z) || !std::isfinite(high.x) ||
        !std::isfinite(high.y) || !std::isfinite(high.z))
        return eNullExtents;
    extents.set(low, high);
    return eOk;
}

namespace
{
// setAnnotationScale writes under this key and annotationScale reads it, so changing it would hide
// scales already stored in drawings.
constexpr const char16_t* kViewportScaleKey = u"ASDK_XREC_ANNOTATION_SCALE_INFO";
} // namespace

// Follows extension dictionary, xrecord and object id to the scale, and returns null as soon as a
// link is missing.
WzSmartPtr<WzDbScale> WzDbViewport::annotationScale() const
{
    requireReadOpen();
    WzDbDatabase* pDb = database();
    if (!pDb) return WzSmartPtr<WzDbScale>();
    const WzDbObjectId dictId = extensionDictionary();
    if (dictId.isNull()) return WzSmartPtr<WzDbScale>();
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(dictId.open(WzDb::kForRead).get());
    if (!pDict) return WzSmartPtr<WzDbScale>();
    const WzDbXrecordPtr pXrec = tryCast<WzDbXrecord>(pDict->getAt(WzString(kViewportScaleKey)).open(WzDb::kForRead).get());
    if (!pXrec) return WzSmartPtr<WzDbScale>();
    WzResult status = eOk;
    for (WzResBufPtr p = pXrec->dataChain(&status); p; p = p->next())
    {
        // Other groups, such as the leading 90, are skipped. The first 340 decides: if it leads to
        // something other than a scale, the result is null and the search ends.
        if (p->typeCode() != 340) continue;
        const WzDbObjectPtr pObject = p->objectId(pDb).open(WzDb::kForRead);
        return WzSmartPtr<WzDbScale>(dynamic_cast<WzDbScale*>(pObject.get()));
    }
    return WzSmartPtr<WzDbScale>();
}

// Stores a link to the entry of the database's scale list that has the same name, not the object
// passed in. A name that isn't in the list gives 5 before the xrecord is created or changed.
WzResult WzDbViewport::setAnnotationScale(const WzDbAnnotationScale* pScale)
{
    requireWriteOpen();
    WzDbDatabase* pDb = database();
    if (!pDb || !pScale) return eInvalidInput;
    const WzString name = pScale->name();
    const WzDbDictionaryPtr pList =
        checkedCast<WzDbDictionary>(pDb->scaleListDictionaryId(true).openOrThrow(WzDb::kForRead).get());
    WzDbObjectId found;
    for (WzDbDictionaryIteratorPtr it = pList->newIterator(1); !it->done() && found.isNull(); it->next())
    {
        const WzDbObjectPtr pEntry = it->objectId().open(WzDb::kForRead);
        if (auto* pEntryScale = dynamic_cast<WzDbScale*>(pEntry.get()); pEntryScale && pEntryScale->scaleName() == name)
            found = it->objectId();
    }
    if (found.isNull()) return eInvalidInput;
    const WzDbXrecordPtr pXrec = getOrCreateXrecord(this, WzString(kViewportScaleKey), true, 1);
    // The record is a short chain, 90 with value 1 followed by 340 with the id of the scale;
    // annotationScale relies on the 340.
    const WzResBufPtr head = WzResBuf::newInt32Buffer(90, 1);
    const WzResBufPtr id = WzResBuf::newBuffer(340);
    id->setObjectId(found);
    head->setNextBuffer(id.get());
    pXrec->setDataChain(head.get());
    return eOk;
}

// Without a shade plot object the render mode decides, and 0 or 1 means wireframe. With one,
// render settings give false and a visual style is asked itself. An object that can't be opened or
// is of another class counts as wireframe.
bool WzDbViewport::isWireframePlot() const
{
    const WzDbViewportImpl* p = vpRead(this);
    if (p->m_shadePlotId.isNull()) return p->m_renderMode <= 1;
    WzDbObjectPtr pObject;
    try
    {
        pObject = p->m_shadePlotId.open(WzDb::kForRead);
    }
    catch (const WzError&)
    {
        return true;
    }
    if (!pObject) return true;
    const WzRxClass* pRender = g_wzDbClassSlots[WzDbClass::AcDbRenderSettings];
    // The class slot may be empty, so it is tested before the comparison.
    if (pRender && pObject->dynamicClass()->isDerivedFrom(pRender)) return false;
    if (const auto* pStyle = dynamic_cast<const WzDbVisualStyle*>(pObject.get())) return visualStylePlotsWireframe(pStyle);
    return true;
}
