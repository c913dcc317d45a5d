/*
 * Gives view records and viewport records one interface for camera, clipping, lighting, UCS, grid
 * and snap settings. Static adapter objects check the class of the record on each call and forward
 * to it; what both record kinds share sits in a common base adapter, whose setters take write
 * access for the length of the call. Cameras pass through wzDbViewCamera, which turns target, up
 * vector and offset into the stored target, centre and twist, and the target and upVector getters
 * reverse that. Extents come from a service that has to be registered before viewExtents is called
 * on a viewport record.
 */
#include "database/dbcontext/WzDbAbstractViewportData.h"

#include <cmath>

#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "database/dbcontext/WzDbViewRecordsViewportData.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbSun.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

// The interface's parent is registered by the root module; without it the
// class hangs below the root class.
#define WZ_VIEWPORT_DATA_MEMBERS(C, P)                                                                   \
    WzRxClass* C::g_pDesc = nullptr;                                                                     \
    WzRxClass* C::desc() { return g_pDesc; }                                                             \
    WzRxClass* C::dynamicClass() const { return g_pDesc; }                                               \
    void C::rxInit()                                                                                     \
    {                                                                                                    \
        rxInitClass(g_pDesc, u"" #C, P::desc() ? P::desc() : WzRxObject::desc(), nullptr, 0, 0, 0, u"", u"", \
                    0);                                                                                  \
    }                                                                                                    \
    void C::rxUninit() { rxUninitClass(g_pDesc); }                                                       \
    WzRxObject* C::queryProtocol(const WzRxClass* pClass) const                                          \
    {                                                                                                    \
        if (WzRxObject* p = rxQueryLevel(this, g_pDesc, pClass)) return p;                               \
        return P::queryProtocol(pClass);                                                                 \
    }

// The parent's descriptor is read when rxInit runs, so rxInit must be called in the order of these
// four lines. A class initialised before its parent would be hung below the root class, and class
// tests against the parent would then fail.
WZ_VIEWPORT_DATA_MEMBERS(WzDbAbstractViewportData, WzAbstractViewPE)
WZ_VIEWPORT_DATA_MEMBERS(WzDbAbstractViewportDataForAbstractViewTabRec, WzDbAbstractViewportData)
WZ_VIEWPORT_DATA_MEMBERS(WzDbAbstractViewportDataForDbViewTabRec, WzDbAbstractViewportDataForAbstractViewTabRec)
WZ_VIEWPORT_DATA_MEMBERS(WzDbAbstractViewportDataForDbVpTabRec, WzDbAbstractViewportDataForAbstractViewTabRec)

namespace
{
// Lengths and offsets within this distance of zero count as not given.
constexpr double kRecordTol = 1e-10;
// Null until setViewExtentsService is called, so users must test it.
const WzViewExtentsService* g_pViewExtentsService = nullptr;

// True for a value that differs from zero by more than the tolerance; exactly 1e-10 still counts
// as zero. NaN fails both comparisons and so counts as zero too, which is why finiteness is tested
// separately.
bool outside(double v) noexcept
{
    return v > kRecordTol || v < -kRecordTol;
}

// The object viewed as T: 63 for another class (or none).
template <class T>
T* viewAs(const WzRxObject* obj)
{
    return extensionTarget<T>(obj, eNotThatKindOfClass);
}

// The const and non-const overloads give back the constness of the argument, which viewAs drops. A
// getter that calls a setter by mistake then fails to compile.
const WzDbAbstractViewTableRecord* record(const WzRxObject* obj)
{
    return viewAs<WzDbAbstractViewTableRecord>(obj);
}

WzDbAbstractViewTableRecord* record(WzRxObject* obj)
{
    return viewAs<WzDbAbstractViewTableRecord>(obj);
}

const WzDbViewportTableRecord* vport(const WzRxObject* obj)
{
    return viewAs<WzDbViewportTableRecord>(obj);
}

WzDbViewportTableRecord* vport(WzRxObject* obj)
{
    return viewAs<WzDbViewportTableRecord>(obj);
}

const WzDbViewTableRecord* viewRecord(const WzRxObject* obj)
{
    return viewAs<WzDbViewTableRecord>(obj);
}

// Undoes the temporary write access on every exit of a scope.
struct TemporaryWriteScope
{
    // The holder stays null when the object was already open for write, was not open for read, or
    // could not be upgraded. The destructor then changes nothing, and the caller's own open mode
    // survives.
    explicit TemporaryWriteScope(WzDbObject* pObject) : m_holder(beginTemporaryWriteOpen(pObject)) {}
    ~TemporaryWriteScope() { endTemporaryWriteOpen(m_holder); }
    // Copying is forbidden because two scopes with the same holder would downgrade the object
    // twice.
    TemporaryWriteScope(const TemporaryWriteScope&) = delete;
    TemporaryWriteScope& operator=(const TemporaryWriteScope&) = delete;
    WzDbObjectPtr m_holder;
};

// Runs a setter of the shared record fields with temporary write access.
template <class F>
void writeRecord(WzRxObject* obj, F&& set)
{
    // The class check comes first, so a wrong object throws before its open mode is touched. A
    // failed upgrade is not reported here: the setter runs all the same, and it is left to the
    // record to refuse.
    WzDbAbstractViewTableRecord* pRecord = record(obj);
    TemporaryWriteScope scope(pRecord);
    set(pRecord);
}

bool allFinite(std::initializer_list<double> values) noexcept
{
    // Rejects NaN as well as both infinities. An empty list counts as finite.
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

WzStaticRxObject<WzDbAbstractViewportDataForDbViewTabRec> g_viewRecordData;
WzStaticRxObject<WzDbAbstractViewportDataForDbVpTabRec> g_viewportRecordData;
} // namespace

WzDbViewCamera wzDbViewCamera(const WzGePoint3d& target, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                              double width, double height, const WzGeVector2d& offset, bool targetAtOrigin)
{
    // All inputs are tested before any arithmetic. Width and height are tested too, although the
    // camera does not use them, so that setView can rely on them being finite.
    if (!allFinite({target.x, target.y, target.z, direction.x, direction.y, direction.z, upVector.x, upVector.y,
                    upVector.z, width, height, offset.x, offset.y}))
        throw WzError(eInvalidInput);
    WzDbViewCamera camera;
    // The view's x axis is up cross direction: up (0,1,0) and direction (0,0,1) give (1,0,0). The
    // order of the factors matters, since swapping them would mirror the view.
    camera.xAxis = upVector.crossProduct(direction);
    // The twist is measured from the view's x axis: an up vector along the
    // direction has none.
    if (camera.xAxis.isZeroLength() || !allFinite({camera.xAxis.x, camera.xAxis.y, camera.xAxis.z}))
        throw WzError(eInvalidInput);
    // Only the x axis is normalised. The up vector scales offset.y as it was passed, so callers
    // should give one of unit length.
    camera.xAxis.normalize();
    const WzGeVector3d& x = camera.xAxis;
    camera.target = target;
    if (targetAtOrigin)
    {
        // The target moves to the world origin and the old one survives as a centre in view
        // coordinates. In a plan view, target (3,4,5) gives centre (3,4); the depth along the
        // direction is dropped. The offset argument plays no part in this branch.
        camera.target = WzGePoint3d::kOrigin;
        const WzGeVector3d t = target - WzGePoint3d::kOrigin;
        camera.centre = WzGePoint2d(t.dotProduct(x), t.dotProduct(upVector));
    }
    else if (outside(offset.x) || outside(offset.y))
    {
        // Shifts the target back by the offset and records the offset as centre, so the middle of
        // the view stays put. In a plan view, target (10,10,0) with offset (2,1) is stored as
        // target (8,9,0) and centre (2,1).
        camera.target = target - x * offset.x - upVector * offset.y;
        camera.centre = WzGePoint2d(offset.x, offset.y);
    }
    // The twist is measured against a reference vector that depends on the direction alone, so
    // equal directions with different up vectors can be compared.
    const WzGeVector3d perp = direction.perpVector();
    camera.twist = x.angleTo(perp);
    // angleTo gives no sign, so the side is taken from the triple product. With direction (0,0,1),
    // perp (1,0,0) and x (0,1,0) the angle is a quarter turn and the product is -1, so the twist
    // becomes three quarters of a turn. The tolerance keeps rounding noise from turning 0 into a
    // full turn.
    if (x.crossProduct(perp).dotProduct(direction) < -kRecordTol) camera.twist = 6.283185307179586 - camera.twist;
    // Finite values far apart can still overflow what is stored.
    if (!allFinite({camera.target.x, camera.target.y, camera.target.z, camera.centre.x, camera.centre.y, camera.twist}))
        throw WzError(eInvalidInput);
    return camera;
}

WzRxObject* wzViewRecordViewportData()
{
    return &g_viewRecordData;
}

WzRxObject* wzViewportRecordViewportData()
{
    return &g_viewportRecordData;
}

void setViewExtentsService(const WzViewExtentsService* pService) noexcept
{
    // Only the pointer is kept. The service must outlive its registration; pass null before
    // destroying it.
    g_pViewExtentsService = pService;
}

const WzViewExtentsService* viewExtentsService() noexcept
{
    return g_pViewExtentsService;
}

const WzDbAbstractViewportData* abstractViewportDataOf(const WzRxObject* pObject)
{
    // An attached protocol comes first, then the static adapters by record class. Any other object
    // gets null, which copyViewportSettings turns into an exception.
    if (!pObject) return nullptr;
    // The protocol objects are static: no reference needs keeping.
    if (const WzSmartPtr<WzDbAbstractViewportData> p = tryCast<WzDbAbstractViewportData>(pObject)) return p.get();
    // Without the root module the record classes carry no extension yet.
    if (hasProtocol<WzDbViewportTableRecord>(pObject)) return &g_viewportRecordData;
    if (hasProtocol<WzDbViewTableRecord>(pObject)) return &g_viewRecordData;
    return nullptr;
}

WzDbSun* sunObjectOf(WzDbObject* pObject)
{
    return extensionTarget<WzDbSun>(pObject, eNotThatKindOfClass);
}

WzDbObjectPtr beginTemporaryWriteOpen(WzDbObject* pObject)
{
    // Nothing is upgraded for a null object, one already open for write, or one not open for read.
    // The null holder tells endTemporaryWriteOpen that there is nothing to undo.
    if (!pObject || pObject->isWriteEnabled() || !pObject->isReadEnabled()) return WzDbObjectPtr();
    if (pObject->upgradeOpen() != eOk) return WzDbObjectPtr();
    // A non-null holder is the sign that the upgrade was made here, so it must be passed to
    // endTemporaryWriteOpen exactly as received.
    return WzDbObjectPtr(pObject);
}

void endTemporaryWriteOpen(WzDbObjectPtr& holder)
{
    if (!holder) return;
    // The downgrade comes before the release, while the holder still refers to the object.
    // Clearing the holder makes a second call do nothing.
    holder->downgradeOpen();
    holder = WzDbObjectPtr();
}

// --- shared bodies ----------------------------------------------------------------

void WzDbAbstractViewportData::copyViewportSettings(WzRxObject* obj, const WzRxObject* source) const
{
    // Reads through the source's adapter and writes through this one, so a view record and a
    // viewport record can be mixed. The camera, lens, clipping and render mode are not copied;
    // setView and the single setters cover those. The settings are applied in turn, and an
    // exception leaves the earlier ones in place.
    const WzDbAbstractViewportData* pFrom = abstractViewportDataOf(source);
    if (!pFrom) rxThrowNotThatKindOfClass(source, WzDbAbstractViewportData::desc());
    // On a named view this has an effect only for false, which removes its UCS; true leaves the
    // view as it is.
    setUcsPerViewport(obj, pFrom->isUcsSavedWithViewport(source));
    setUcsFollowModeOn(obj, pFrom->isUcsFollowModeOn(source));
    setUcsIconVisible(obj, pFrom->isUcsIconVisible(source));
    setUcsIconAtOrigin(obj, pFrom->isUcsIconAtOrigin(source));
    setCircleSides(obj, pFrom->circleSides(source));
    setSnapOn(obj, pFrom->isSnapOn(source));
    setSnapIsometric(obj, pFrom->isSnapIsometric(source));
    setSnapAngle(obj, pFrom->snapAngle(source));
    setSnapBase(obj, pFrom->snapBase(source));
    setSnapIncrement(obj, pFrom->snapIncrement(source));
    setSnapIsoPair(obj, pFrom->snapIsoPair(source));
    setGridOn(obj, pFrom->isGridOn(source));
    setGridIncrement(obj, pFrom->gridIncrement(source));
    setGridBoundToLimits(obj, pFrom->isGridBoundToLimits(source));
    setGridAdaptive(obj, pFrom->isGridAdaptive(source));
    setGridSubdivisionRestricted(obj, pFrom->isGridSubdivisionRestricted(source));
    setGridFollow(obj, pFrom->isGridFollow(source));
    setGridMajor(obj, pFrom->gridMajor(source));
    setBrightness(obj, pFrom->brightness(source));
    setContrast(obj, pFrom->contrast(source));
    setAmbientLightColor(obj, pFrom->ambientLightColor(source));
}

std::int16_t WzDbAbstractViewportData::navCubeDisplay(const WzRxObject* obj) const
{
    const WzDbObject* pObject = viewAs<WzDbObject>(obj);
    // The value lies in the extended data as the second buffer: the application name comes first,
    // then a 16-bit integer with code 1070. Without the data, or with another type in second
    // place, the answer is 3.
    const WzResBufPtr pData = pObject->xData(WzString(u"ACAD_NAV_VCDISPLAY"));
    const WzResBufPtr pValue = pData ? pData->next() : WzResBufPtr();
    return pValue && pValue->typeCode() == 1070 ? pValue->int16Value() : std::int16_t(3);
}

WzResult WzDbAbstractViewportData::setNavCubeDisplay(WzRxObject* obj, std::int16_t value) const
{
    // The range is tested before the class, so a bad value gives a result code even for an object
    // that would otherwise throw. Valid values are 0 to 3.
    if (value < 0 || value > 3) return eOutOfRange;
    WzDbObject* pObject = viewAs<WzDbObject>(obj);
    const WzString app(u"ACAD_NAV_VCDISPLAY");
    WzResBufPtr pData = pObject->xData(app);
    if (!pData)
    {
        // Extended data is filed under a registered application name, so the name is registered
        // before the data is attached. An object outside a database skips this step.
        if (WzDbDatabase* pDb = pObject->database()) pDb->registerAppName(app);
        pData = WzResBuf::newStringBuffer(1001, app);
    }
    const WzResBufPtr pValue = pData->next();
    // An existing 16-bit value is changed in place, which keeps any buffers after it. Otherwise a
    // new value is linked directly behind the application name, and a buffer of another type that
    // stood there is no longer part of the chain.
    if (pValue && pValue->typeCode() == 1070)
        pValue->setInt16Value(value);
    else
        pData->setNextBuffer(WzResBuf::newInt16Buffer(1070, value).get());
    // Write access is taken only once the data is ready, and it ends with the function.
    TemporaryWriteScope scope(pObject);
    pObject->setXData(pData.get());
    return eOk;
}

// --- what view and viewport records share -------------------------------------------

WzGeVector3d WzDbAbstractViewportDataForAbstractViewTabRec::direction(const WzRxObject* obj) const
{
    // A zero direction is read as the z axis, so the callers below get a vector they can build a
    // plane and a cross product from.
    const WzGeVector3d d = record(obj)->viewDirection();
    return d.isZeroLength() ? WzGeVector3d(0.0, 0.0, 1.0) : d;
}

WzGeVector3d WzDbAbstractViewportDataForAbstractViewTabRec::upVector(const WzRxObject* obj) const
{
    // Turns the y axis of the view plane by the twist about the reversed direction, which is the
    // inverse of the twist computed in wzDbViewCamera. With direction (0,0,1), y (0,1,0) and a
    // twist of a quarter turn, the up vector is (1,0,0).
    const WzGeVector3d d = direction(obj);
    WzGePoint3d origin;
    WzGeVector3d x, y, z;
    WzGeMatrix3d::planeToWorld(d).getCoordSystem(origin, x, y, z);
    return y.rotateBy(record(obj)->viewTwist(), -d);
}

WzGePoint3d WzDbAbstractViewportDataForAbstractViewTabRec::target(const WzRxObject* obj) const
{
    const WzDbAbstractViewTableRecord* pRecord = record(obj);
    const WzGePoint2d centre = pRecord->centerPoint();
    // With no centre to add, the stored target is the answer, and the up vector need not be worked
    // out.
    if (!outside(centre.x) && !outside(centre.y)) return pRecord->target();
    const WzGeVector3d up = upVector(obj);
    // The stored direction may have any length, so the cross product is normalised before it is
    // scaled by the centre.
    const WzGeVector3d x = up.crossProduct(direction(obj)).normal();
    // Puts back what setView took off: in an untwisted plan view, target (8,9,0) with centre (2,1)
    // gives (10,10,0).
    return pRecord->target() + x * centre.x + up * centre.y;
}

double WzDbAbstractViewportDataForAbstractViewTabRec::fieldWidth(const WzRxObject* obj) const
{
    return record(obj)->width();
}

double WzDbAbstractViewportDataForAbstractViewTabRec::fieldHeight(const WzRxObject* obj) const
{
    return record(obj)->height();
}

bool WzDbAbstractViewportDataForAbstractViewTabRec::isPerspective(const WzRxObject* obj) const
{
    return record(obj)->perspectiveEnabled();
}

WzGeVector2d WzDbAbstractViewportDataForAbstractViewTabRec::viewOffset(const WzRxObject* obj) const
{
    // The stored centre is the offset that setView was given, so target, viewOffset and the other
    // getters together can be passed back to setView.
    const WzGePoint2d centre = record(obj)->centerPoint();
    return WzGeVector2d(centre.x, centre.y);
}

double WzDbAbstractViewportDataForAbstractViewTabRec::viewTwist(const WzRxObject* obj) const
{
    return record(obj)->viewTwist();
}

void WzDbAbstractViewportDataForAbstractViewTabRec::setView(WzRxObject* obj, const WzGePoint3d& target,
                                                            const WzGeVector3d& direction,
                                                            const WzGeVector3d& upVector, double width,
                                                            double height, bool isPerspective,
                                                            const WzGeVector2d& offset) const
{
    // The class is checked first, before the numbers, so a wrong object is reported as such
    // whatever the arguments are.
    WzDbAbstractViewTableRecord* pRecord = record(obj);
    // Everything is checked before anything is stored.
    const WzDbViewCamera camera = wzDbViewCamera(target, direction, upVector, width, height, offset, false);
    // The old size has to be read before anything is stored, because it supplies the aspect ratio
    // when only one of the two lengths is given.
    const double w0 = pRecord->width();
    const double h0 = pRecord->height();
    double newWidth = width;
    double newHeight = height;
    // Both lengths given: they are used as they are. The next case, an old size with a zero side
    // or neither length given, also keeps the arguments, because there is no ratio to work with or
    // nothing to scale.
    if (outside(width) && outside(height))
    {
    }
    else if (!outside(w0) || !outside(h0) || (!outside(width) && !outside(height)))
    {
    }
    else if (outside(width))
    {
        // Only the width is given, so the height follows the old ratio: an old size of 20 by 10
        // and a new width of 40 give a height of 20. The case above has already ruled out a zero
        // w0.
        newHeight = width * h0 / w0;
    }
    else
    {
        // The mirror case: an old size of 20 by 10 and a new height of 5 give a width of 10.
        newWidth = height * w0 / h0;
    }
    // A negative length passes the tests above as a given value, so it is refused here. Finiteness
    // is tested again because scaling can overflow even when every input was finite.
    if (newWidth < 0.0 || newHeight < 0.0 || !std::isfinite(newWidth) || !std::isfinite(newHeight))
        throw WzError(eInvalidInput);

    // Opened after the last check, so a refused view leaves the record unchanged. One scope spans
    // the whole group of setters, and the record is upgraded and downgraded once.
    TemporaryWriteScope scope(pRecord);
    pRecord->setViewDirection(direction);
    pRecord->setTarget(camera.target);
    pRecord->setCenterPoint(camera.centre);
    pRecord->setHeight(newHeight);
    pRecord->setWidth(newWidth);
    pRecord->setPerspectiveEnabled(isPerspective);
    pRecord->setViewTwist(camera.twist);
}

void WzDbAbstractViewportDataForAbstractViewTabRec::setLensLength(WzRxObject* obj, double value) const
{
    // The lambda runs before writeRecord returns, so capturing the arguments by reference is
    // sound; the single-field setters below follow the same pattern.
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setLensLength(value); });
}

double WzDbAbstractViewportDataForAbstractViewTabRec::lensLength(const WzRxObject* obj) const
{
    return record(obj)->lensLength();
}

bool WzDbAbstractViewportDataForAbstractViewTabRec::isFrontClipOn(const WzRxObject* obj) const
{
    return record(obj)->frontClipEnabled();
}

void WzDbAbstractViewportDataForAbstractViewTabRec::setFrontClipOn(WzRxObject* obj, bool on) const
{
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setFrontClipEnabled(on); });
}

bool WzDbAbstractViewportDataForAbstractViewTabRec::isBackClipOn(const WzRxObject* obj) const
{
    return record(obj)->backClipEnabled();
}

void WzDbAbstractViewportDataForAbstractViewTabRec::setBackClipOn(WzRxObject* obj, bool on) const
{
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setBackClipEnabled(on); });
}

bool WzDbAbstractViewportDataForAbstractViewTabRec::isFrontClipAtEye(const WzRxObject* obj) const
{
    return record(obj)->frontClipAtEye();
}

void WzDbAbstractViewportDataForAbstractViewTabRec::setFrontClipAtEye(WzRxObject* obj, bool on) const
{
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setFrontClipAtEye(on); });
}

double WzDbAbstractViewportDataForAbstractViewTabRec::frontClipDistance(const WzRxObject* obj) const
{
    return record(obj)->frontClipDistance();
}

void WzDbAbstractViewportDataForAbstractViewTabRec::setFrontClipDistance(WzRxObject* obj, double value) const
{
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setFrontClipDistance(value); });
}

double WzDbAbstractViewportDataForAbstractViewTabRec::backClipDistance(const WzRxObject* obj) const
{
    return record(obj)->backClipDistance();
}

void WzDbAbstractViewportDataForAbstractViewTabRec::setBackClipDistance(WzRxObject* obj, double value) const
{
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setBackClipDistance(value); });
}

void WzDbAbstractViewportDataForAbstractViewTabRec::setRenderMode(WzRxObject* obj, std::int32_t mode) const
{
    // The record keeps a byte and stores a value above 6 as 0.
    const std::uint8_t stored = mode < 0 || mode > 6 ? std::uint8_t{0} : static_cast<std::uint8_t>(mode);
    // Narrowing without the range test would turn 257 into 1, which is a different mode, where the
    // record's own rule for a value that is too large gives 0.
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setRenderMode(stored); });
}

std::int32_t WzDbAbstractViewportDataForAbstractViewTabRec::renderMode(const WzRxObject* obj) const
{
    return record(obj)->renderMode();
}

void WzDbAbstractViewportDataForAbstractViewTabRec::setVisualStyle(WzRxObject* obj, const WzDbObjectId& id) const
{
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setVisualStyle(id); });
}

WzDbObjectId WzDbAbstractViewportDataForAbstractViewTabRec::visualStyle(const WzRxObject* obj) const
{
    return record(obj)->visualStyle();
}

void WzDbAbstractViewportDataForAbstractViewTabRec::setBackground(WzRxObject* obj, const WzDbObjectId& id) const
{
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setBackground(id); });
}

WzDbObjectId WzDbAbstractViewportDataForAbstractViewTabRec::background(const WzRxObject* obj) const
{
    return record(obj)->background();
}

bool WzDbAbstractViewportDataForAbstractViewTabRec::isDefaultLightingOn(const WzRxObject* obj) const
{
    return record(obj)->isDefaultLightingOn();
}

void WzDbAbstractViewportDataForAbstractViewTabRec::setDefaultLightingOn(WzRxObject* obj, bool on) const
{
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setDefaultLightingOn(on); });
}

std::int32_t WzDbAbstractViewportDataForAbstractViewTabRec::defaultLightingType(const WzRxObject* obj) const
{
    return record(obj)->defaultLightingType();
}

void WzDbAbstractViewportDataForAbstractViewTabRec::setDefaultLightingType(WzRxObject* obj, std::int32_t type) const
{
    // The type is narrowed to a byte with no range test, unlike the render mode, so callers must
    // pass 0 to 255.
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setDefaultLightingType(static_cast<std::uint8_t>(type)); });
}

std::int32_t WzDbAbstractViewportDataForAbstractViewTabRec::orthoUcsType(const WzRxObject* obj,
                                                                         WzDbDatabase* pDb) const
{
    // An answer of 0 means that the UCS is not orthographic; whatever the record may leave in type
    // is used only when it answers true.
    std::int32_t type = 0;
    return record(obj)->isUcsOrthographic(type, pDb) ? type : 0;
}

void WzDbAbstractViewportDataForAbstractViewTabRec::setUcs(WzRxObject* obj, const WzGePoint3d& origin,
                                                           const WzGeVector3d& xAxis, const WzGeVector3d& yAxis) const
{
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setUcs(origin, xAxis, yAxis); });
}

bool WzDbAbstractViewportDataForAbstractViewTabRec::setUcs(WzRxObject* obj, const WzDbObjectId& ucsId) const
{
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setUcs(ucsId); });
    // True is returned whenever the setter comes back, so a caller learns of a failure only
    // through an exception.
    return true;
}

bool WzDbAbstractViewportDataForAbstractViewTabRec::setUcs(WzRxObject* obj, std::int32_t orthoType,
                                                           WzDbDatabase* pDb) const
{
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setUcs(orthoType, pDb); });
    return true;
}

void WzDbAbstractViewportDataForAbstractViewTabRec::setElevation(WzRxObject* obj, double value) const
{
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setElevation(value); });
}

double WzDbAbstractViewportDataForAbstractViewTabRec::brightness(const WzRxObject* obj) const
{
    return record(obj)->brightness();
}

void WzDbAbstractViewportDataForAbstractViewTabRec::setBrightness(WzRxObject* obj, double value) const
{
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setBrightness(value); });
}

double WzDbAbstractViewportDataForAbstractViewTabRec::contrast(const WzRxObject* obj) const
{
    return record(obj)->contrast();
}

void WzDbAbstractViewportDataForAbstractViewTabRec::setContrast(WzRxObject* obj, double value) const
{
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setContrast(value); });
}

WzCmColor WzDbAbstractViewportDataForAbstractViewTabRec::ambientLightColor(const WzRxObject* obj) const
{
    return record(obj)->ambientLightColor();
}

void WzDbAbstractViewportDataForAbstractViewTabRec::setAmbientLightColor(WzRxObject* obj,
                                                                         const WzCmColor& color) const
{
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setAmbientLightColor(color); });
}

WzDbObjectId WzDbAbstractViewportDataForAbstractViewTabRec::sunId(const WzRxObject* obj) const
{
    return record(obj)->sunId();
}

WzDbObjectId WzDbAbstractViewportDataForAbstractViewTabRec::setSun(WzRxObject* obj, WzDbObject* pSun) const
{
    // The record, the sun and the database are all checked before write access is taken, so a
    // refused call leaves the record as it was.
    WzDbAbstractViewTableRecord* pRecord = record(obj);
    WzDbSun* pTheSun = sunObjectOf(pSun);
    if (!pRecord->database()) throw WzError(eNoDatabase);
    WzDbObjectId id;
    // The id is handed out through the captured variable, because writeRecord returns nothing
    // itself.
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { id = p->setSun(pTheSun); });
    return id;
}

void WzDbAbstractViewportDataForAbstractViewTabRec::toneOperatorParameters(const WzRxObject* obj,
                                                                            WzGiToneOperatorParameters& params) const
{
    record(obj)->toneOperatorParameters(params);
}

void WzDbAbstractViewportDataForAbstractViewTabRec::setToneOperatorParameters(
    WzRxObject* obj, const WzGiToneOperatorParameters& params) const
{
    writeRecord(obj, [&](WzDbAbstractViewTableRecord* p) { p->setToneOperatorParameters(params); });
}

// --- named views ---------------------------------------------------------------------

bool WzDbAbstractViewportDataForDbViewTabRec::hasUcs(const WzRxObject* obj) const
{
    // The same flag answers isUcsSavedWithViewport, so the two agree for a named view.
    return viewRecord(obj)->isUcsAssociatedToView();
}

WzDbObjectId WzDbAbstractViewportDataForDbViewTabRec::ucsName(const WzRxObject* obj) const
{
    // A named view gives its own stored UCS here and in getUcs and elevation; it does not turn to
    // the drawing's current UCS as a viewport record can.
    return record(obj)->ucsName();
}

void WzDbAbstractViewportDataForDbViewTabRec::getUcs(const WzRxObject* obj, WzGePoint3d& origin,
                                                     WzGeVector3d& xAxis, WzGeVector3d& yAxis) const
{
    record(obj)->getUcs(origin, xAxis, yAxis);
}

double WzDbAbstractViewportDataForDbViewTabRec::elevation(const WzRxObject* obj) const
{
    return record(obj)->elevation();
}

bool WzDbAbstractViewportDataForDbViewTabRec::viewExtents(const WzRxObject* obj, WzGeBoundBlock3d&) const
{
    // Checks the class and answers false. The extents argument is left untouched, so callers must
    // not read it after false.
    viewRecord(obj);
    return false;
}

bool WzDbAbstractViewportDataForDbViewTabRec::isUcsSavedWithViewport(const WzRxObject* obj) const
{
    return viewRecord(obj)->isUcsAssociatedToView();
}

void WzDbAbstractViewportDataForDbViewTabRec::setUcsPerViewport(WzRxObject* obj, bool on) const
{
    // The helper exists only in a const form. obj arrived as non-const, so casting the constness
    // away is allowed here.
    auto* pView = const_cast<WzDbViewTableRecord*>(viewRecord(obj));
    // Only switching off does anything; true does not create an association. No temporary write
    // access is taken, unlike in the shared setters.
    if (!on) pView->disassociateUcsFromView();
}

// --- viewport records ----------------------------------------------------------------

WzGePoint2d WzDbAbstractViewportDataForDbVpTabRec::lowerLeftCorner(const WzRxObject* obj) const
{
    return vport(obj)->lowerLeftCorner();
}

WzGePoint2d WzDbAbstractViewportDataForDbVpTabRec::upperRightCorner(const WzRxObject* obj) const
{
    return vport(obj)->upperRightCorner();
}

void WzDbAbstractViewportDataForDbVpTabRec::setViewport(WzRxObject* obj, const WzGePoint2d& lowerLeft,
                                                        const WzGePoint2d& upperRight) const
{
    // The corners are fractions of the drawing window: (0,0) and (0.5,1) describe its left half.
    WzDbViewportTableRecord* pRecord = vport(obj);
    // Both corners are checked before either is stored.
    const auto inUnitSquare = [](const WzGePoint2d& p) {
        // The edges 0 and 1 are allowed. NaN fails every comparison, so it is refused without a
        // test of its own.
        return p.x >= 0.0 && p.x <= 1.0 && p.y >= 0.0 && p.y <= 1.0;
    };
    if (!inUnitSquare(lowerLeft) || !inUnitSquare(upperRight)) throw WzError(eInvalidInput);
    pRecord->setLowerLeftCorner(lowerLeft);
    pRecord->setUpperRightCorner(upperRight);
}

namespace
{
// A viewport record keeps its own UCS when it says so or has no database;
// otherwise the drawing's model-space UCS is in force.
WzDbDatabase* followedDatabase(const WzDbViewportTableRecord* pRecord)
{
    // Null tells the caller to read the record's own values; otherwise the values come from the
    // database returned.
    return pRecord->isUcsSavedWithViewport() ? nullptr : pRecord->database();
}
} // namespace

WzDbObjectId WzDbAbstractViewportDataForDbVpTabRec::ucsName(const WzRxObject* obj) const
{
    // ucsName, getUcs and elevation all choose their source through followedDatabase. They must go
    // on sharing that test, or a caller could combine the name of one UCS with the axes or
    // elevation of another.
    const WzDbViewportTableRecord* pRecord = vport(obj);
    if (WzDbDatabase* pDb = followedDatabase(pRecord)) return pDb->getUCSNAME();
    return pRecord->ucsName();
}

void WzDbAbstractViewportDataForDbVpTabRec::getUcs(const WzRxObject* obj, WzGePoint3d& origin,
                                                   WzGeVector3d& xAxis, WzGeVector3d& yAxis) const
{
    const WzDbViewportTableRecord* pRecord = vport(obj);
    if (WzDbDatabase* pDb = followedDatabase(pRecord))
    {
        // Origin and both axes are taken from the database together, so the result is one
        // consistent UCS.
        origin = pDb->getUCSORG();
        xAxis = pDb->getUCSXDIR();
        yAxis = pDb->getUCSYDIR();
        return;
    }
    pRecord->getUcs(origin, xAxis, yAxis);
}

double WzDbAbstractViewportDataForDbVpTabRec::elevation(const WzRxObject* obj) const
{
    const WzDbViewportTableRecord* pRecord = vport(obj);
    if (WzDbDatabase* pDb = followedDatabase(pRecord)) return pDb->getELEVATION();
    return pRecord->elevation();
}

bool WzDbAbstractViewportDataForDbVpTabRec::viewExtents(const WzRxObject* obj, WzGeBoundBlock3d& extents) const
{
    const WzDbViewportTableRecord* pRecord = vport(obj);
    WzDbDatabase* pDb = pRecord->database();
    // A missing database and a missing service are thrown, while false is kept for a view that has
    // no extents to give.
    if (!pDb) throw WzError(eNoDatabase);
    const WzViewExtentsService* pService = viewExtentsService();
    if (!pService) throw WzError(eNotInitializedYet);
    // Filled in by measure. The fallback below uses it after measure has answered false, so a
    // service must set it in that case as well.
    WzGeMatrix3d worldToEye;
    if (pService->measure(pDb, pRecord->objectId(), pDb->modelSpaceBlockId(), obj, extents, worldToEye)) return true;
    // The drawing limits stand in for a model space that shows nothing.
    const WzGePoint2d lo = pDb->getLIMMIN();
    const WzGePoint2d hi = pDb->getLIMMAX();
    extents.set(WzGePoint3d(lo.x, lo.y, 0.0), WzGePoint3d(hi.x, hi.y, 0.0));
    // The block is switched from a plain box to a base point with three edge vectors before it is
    // taken apart, because turned edges cannot be held as a box.
    extents.setToBox(false);
    WzGePoint3d base;
    WzGeVector3d s1, s2, s3;
    extents.get(base, s1, s2, s3);
    // The base is a point and also takes the matrix's translation; the edges are vectors, which a
    // translation does not move.
    base.transformBy(worldToEye);
    s1.transformBy(worldToEye);
    s2.transformBy(worldToEye);
    s3.transformBy(worldToEye);
    extents.set(base, s1, s2, s3);
    const auto axisAligned = [](const WzGeVector3d& v) {
        // Compares exactly with zero. An edge (12,0,0) has one nonzero component and counts as
        // aligned, (8,8,0) has two and does not. A zero edge counts as aligned, which lets flat
        // limits become a box again.
        int nonZero = (v.x != 0.0) + (v.y != 0.0) + (v.z != 0.0);
        return nonZero <= 1;
    };
    if (axisAligned(s1) && axisAligned(s2) && axisAligned(s3)) extents.setToBox(true);
    // Limits that collapse to a single point answer false. The extents have been overwritten by
    // then, so only a true answer makes them usable.
    return !lo.isEqualTo(hi);
}

WzRxObjectPtr WzDbAbstractViewportDataForDbVpTabRec::plotDataObject(const WzRxObject* obj, bool forWrite) const
{
    // A viewport record keeps no plot data of its own, so the path runs from its database to the
    // model-space block and on to the layout of that block.
    WzDbDatabase* pDb = vport(obj)->database();
    if (!pDb) throw WzError(eNoDatabase);
    // The block is needed only for its layout id, so it is opened for read even when the caller
    // wants to write.
    const WzDbObjectPtr pBlockObject = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = checkedCast<WzDbBlockTableRecord>(pBlockObject.get());
    // The returned pointer holds the layout open in the requested mode until the caller releases
    // it. A layout that does not open throws, so the result needs no null test.
    return pBlock->getLayoutId().openOrThrow(forWrite ? WzDb::kForWrite : WzDb::kForRead);
}

bool WzDbAbstractViewportDataForDbVpTabRec::isUcsSavedWithViewport(const WzRxObject* obj) const
{
    return vport(obj)->isUcsSavedWithViewport();
}

void WzDbAbstractViewportDataForDbVpTabRec::setUcsPerViewport(WzRxObject* obj, bool on) const
{
    // This and the setters below go straight to the record without a TemporaryWriteScope, unlike
    // the shared setters, so the caller has to open the record in a suitable mode.
    vport(obj)->setUcsPerViewport(on);
}

bool WzDbAbstractViewportDataForDbVpTabRec::isUcsFollowModeOn(const WzRxObject* obj) const
{
    return vport(obj)->ucsFollowMode();
}

void WzDbAbstractViewportDataForDbVpTabRec::setUcsFollowModeOn(WzRxObject* obj, bool on) const
{
    vport(obj)->setUcsFollowMode(on);
}

std::uint16_t WzDbAbstractViewportDataForDbVpTabRec::circleSides(const WzRxObject* obj) const
{
    return static_cast<std::uint16_t>(vport(obj)->circleSides());
}

void WzDbAbstractViewportDataForDbVpTabRec::setCircleSides(WzRxObject* obj, std::uint16_t sides) const
{
    // The record takes a signed 16-bit number. A count of 40000 reaches it as -25536, so counts
    // above 32767 should not be passed; the getter casts the other way.
    vport(obj)->setCircleSides(static_cast<std::int16_t>(sides));
}

bool WzDbAbstractViewportDataForDbVpTabRec::isGridOn(const WzRxObject* obj) const
{
    return vport(obj)->gridEnabled();
}

void WzDbAbstractViewportDataForDbVpTabRec::setGridOn(WzRxObject* obj, bool on) const
{
    vport(obj)->setGridEnabled(on);
}

WzGeVector2d WzDbAbstractViewportDataForDbVpTabRec::gridIncrement(const WzRxObject* obj) const
{
    return vport(obj)->gridIncrements();
}

void WzDbAbstractViewportDataForDbVpTabRec::setGridIncrement(WzRxObject* obj, const WzGeVector2d& v) const
{
    vport(obj)->setGridIncrements(v);
}

// The record's grid flags read bits 1 and 4 inverted: bound to the limits
// and subdivision restricted.
bool WzDbAbstractViewportDataForDbVpTabRec::isGridBoundToLimits(const WzRxObject* obj) const
{
    return vport(obj)->gridFlag(1);
}

void WzDbAbstractViewportDataForDbVpTabRec::setGridBoundToLimits(WzRxObject* obj, bool on) const
{
    // The value is passed on in its plain sense. The inversion of bits 1 and 4 happens inside the
    // record, and negating here as well would cancel it.
    vport(obj)->setGridFlag(1, on);
}

bool WzDbAbstractViewportDataForDbVpTabRec::isGridAdaptive(const WzRxObject* obj) const
{
    // Bits 2 and 8 are read without inversion; the numbers are single-bit masks, not positions.
    return vport(obj)->gridFlag(2);
}

void WzDbAbstractViewportDataForDbVpTabRec::setGridAdaptive(WzRxObject* obj, bool on) const
{
    vport(obj)->setGridFlag(2, on);
}

bool WzDbAbstractViewportDataForDbVpTabRec::isGridSubdivisionRestricted(const WzRxObject* obj) const
{
    return vport(obj)->gridFlag(4);
}

void WzDbAbstractViewportDataForDbVpTabRec::setGridSubdivisionRestricted(WzRxObject* obj, bool on) const
{
    vport(obj)->setGridFlag(4, on);
}

bool WzDbAbstractViewportDataForDbVpTabRec::isGridFollow(const WzRxObject* obj) const
{
    return vport(obj)->gridFlag(8);
}

void WzDbAbstractViewportDataForDbVpTabRec::setGridFollow(WzRxObject* obj, bool on) const
{
    vport(obj)->setGridFlag(8, on);
}

std::uint16_t WzDbAbstractViewportDataForDbVpTabRec::gridMajor(const WzRxObject* obj) const
{
    return static_cast<std::uint16_t>(vport(obj)->gridMajor());
}

void WzDbAbstractViewportDataForDbVpTabRec::setGridMajor(WzRxObject* obj, std::uint16_t count) const
{
    // Signed in the record like the circle sides, so the same limit of 32767 applies.
    vport(obj)->setGridMajor(static_cast<std::int16_t>(count));
}

bool WzDbAbstractViewportDataForDbVpTabRec::isUcsIconVisible(const WzRxObject* obj) const
{
    return vport(obj)->iconEnabled();
}

void WzDbAbstractViewportDataForDbVpTabRec::setUcsIconVisible(WzRxObject* obj, bool on) const
{
    vport(obj)->setIconEnabled(on);
}

bool WzDbAbstractViewportDataForDbVpTabRec::isUcsIconAtOrigin(const WzRxObject* obj) const
{
    return vport(obj)->iconAtOrigin();
}

void WzDbAbstractViewportDataForDbVpTabRec::setUcsIconAtOrigin(WzRxObject* obj, bool on) const
{
    vport(obj)->setIconAtOrigin(on);
}

bool WzDbAbstractViewportDataForDbVpTabRec::isSnapOn(const WzRxObject* obj) const
{
    return vport(obj)->snapEnabled();
}

void WzDbAbstractViewportDataForDbVpTabRec::setSnapOn(WzRxObject* obj, bool on) const
{
    vport(obj)->setSnapEnabled(on);
}

bool WzDbAbstractViewportDataForDbVpTabRec::isSnapIsometric(const WzRxObject* obj) const
{
    return vport(obj)->isometricSnapEnabled();
}

void WzDbAbstractViewportDataForDbVpTabRec::setSnapIsometric(WzRxObject* obj, bool on) const
{
    vport(obj)->setIsometricSnapEnabled(on);
}

double WzDbAbstractViewportDataForDbVpTabRec::snapAngle(const WzRxObject* obj) const
{
    return vport(obj)->snapAngle();
}

void WzDbAbstractViewportDataForDbVpTabRec::setSnapAngle(WzRxObject* obj, double angle) const
{
    vport(obj)->setSnapAngle(angle);
}

WzGePoint2d WzDbAbstractViewportDataForDbVpTabRec::snapBase(const WzRxObject* obj) const
{
    return vport(obj)->snapBase();
}

void WzDbAbstractViewportDataForDbVpTabRec::setSnapBase(WzRxObject* obj, const WzGePoint2d& base) const
{
    vport(obj)->setSnapBase(base);
}

WzGeVector2d WzDbAbstractViewportDataForDbVpTabRec::snapIncrement(const WzRxObject* obj) const
{
    return vport(obj)->snapIncrements();
}

void WzDbAbstractViewportDataForDbVpTabRec::setSnapIncrement(WzRxObject* obj, const WzGeVector2d& v) const
{
    vport(obj)->setSnapIncrements(v);
}

std::uint16_t WzDbAbstractViewportDataForDbVpTabRec::snapIsoPair(const WzRxObject* obj) const
{
    return static_cast<std::uint16_t>(vport(obj)->snapPair());
}

void WzDbAbstractViewportDataForDbVpTabRec::setSnapIsoPair(WzRxObject* obj, std::uint16_t pair) const
{
    // Converted to the record's signed type; snapIsoPair converts back, so small values pass
    // through unchanged.
    vport(obj)->setSnapPair(static_cast<std::int16_t>(pair));
}

WzGsView* WzDbAbstractViewportDataForDbVpTabRec::gsView(const WzRxObject* obj) const
{
    // The cast is not checked at run time. It holds only as long as what was stored in the record
    // is a WzGsView, which setGsView ensures by its parameter type.
    return static_cast<WzGsView*>(vport(obj)->gsView());
}

void WzDbAbstractViewportDataForDbVpTabRec::setGsView(WzRxObject* obj, WzGsView* pView) const
{
    vport(obj)->setGsView(pView);
}
