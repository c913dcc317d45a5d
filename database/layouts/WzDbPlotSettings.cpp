/*
 * Gives the plot settings object its accessors over a separate implementation record, together
 * with the operations that do more than read or store a field. Readers obtain that record through
 * plotRead and most setters through plotWrite, so the open check comes before the access. The
 * device name and the style sheet each have a file tracking record beside them, which copying
 * updates; closing and erasing deal with the device's record. Plot transparency has no field and
 * is kept in the object's extended data.
 */
#include "database/layouts/WzDbPlotSettings.h"

#include "database/filing/WzDwgMakeProxy.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbVisualStyle.h"
#include "gi/WzGiVisualStyle.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbPlotSettings, WzDbObject, AcDbPlotSettings)
WZ_DB_DEFINE_CREATOR(AcDbPlotSettings, &WzDbPlotSettings::pseudoConstructor)

namespace
{
const WzDbPlotSettingsImpl* plotRead(const WzDbPlotSettings* p)
{
    return static_cast<const WzDbPlotSettingsImpl*>(WzDbObject::requireReadOpen(p));
}

// Takes a const pointer but hands out writable data, so it belongs in modifying methods only. The
// write check comes first, ahead of any change to a field.
WzDbPlotSettingsImpl* plotWrite(const WzDbPlotSettings* p)
{
    p->requireWriteOpen();
    return static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(p));
}

constexpr const char16_t* kPlotTransparencyApp = u"PLOTTRANSPARENCY";
} // namespace

// --- implementation --------------------------------------------------------------------

void WzDbPlotSettingsImpl::resolvePlotViewName(WzDbDatabase* pDb, const WzString& name)
{
    // Cleared first, so an empty name or a missing database leaves no view selected instead of the
    // previous one.
    m_plotViewId = WzDbObjectId();
    if (!pDb || name.isEmpty()) return;
    m_plotViewId = findSymbolRecord(pDb->viewTableId(), name);
}

void WzDbPlotSettingsImpl::trackPlotConfigName(const WzString& name, WzDbDatabase* pDb, bool track)
{
    m_deviceName = name;
    const int n = name.getLength();
    // Names that do not end in .pc3 are stored but leave the tracking record alone. The length
    // test keeps the start index from going negative: "a.pc3" has length 5, and mid(1) yields
    // ".pc3".
    if (n >= 4 && name.mid(n - 4) == WzString(u".pc3")) m_deviceTracking.setTrackedFileName(name, pDb, track);
}

// --- interface ---------------------------------------------------------------------------

WzDbPlotSettings::WzDbPlotSettings(WzDbPlotSettingsImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbPlotSettings> WzDbPlotSettings::createObject()
{
    return wzCreateObjectWithImpl<WzDbPlotSettings, WzDbPlotSettingsImpl>();
}

// The creator registered for the class above; going through createObject means the new object gets
// its implementation record as well.
WzRxObjectPtr WzDbPlotSettings::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

WzString WzDbPlotSettings::pageSetupName() const { return plotRead(this)->m_pageSetupName; }

WzString WzDbPlotSettings::plotDeviceName() const
{
    const WzDbPlotSettingsImpl* p = plotRead(this);
    // Only the returned text is replaced, whatever the case of the stored name; m_deviceName
    // itself keeps the original spelling.
    if (p->m_deviceName.compareNoCase(WzString(u"none_device")) == 0) return WzString(u"None");
    return p->m_deviceName;
}

WzString WzDbPlotSettings::mediaName() const { return plotRead(this)->m_mediaName; }

// The view is held by id and its name is read from the record on each call, so a renamed view is
// reported under its new name. A null id, a record that cannot be opened or one of another kind
// gives an empty string.
WzString WzDbPlotSettings::plotViewName() const
{
    const WzDbPlotSettingsImpl* p = plotRead(this);
    if (p->m_plotViewId.isNull()) return WzString();
    try
    {
        const WzDbObjectPtr pView = p->m_plotViewId.open(WzDb::kForRead);
        if (auto* pRecord = dynamic_cast<WzDbSymbolTableRecord*>(pView.get())) return pRecord->getName();
    }
    catch (const WzError&)
    {
    }
    return WzString();
}

void WzDbPlotSettings::paperMargins(double& left, double& bottom, double& right, double& top) const
{
    const WzDbPlotSettingsImpl* p = plotRead(this);
    left = p->m_leftMargin;
    bottom = p->m_bottomMargin;
    right = p->m_rightMargin;
    top = p->m_topMargin;
}

double WzDbPlotSettings::leftMargin() const { return plotRead(this)->m_leftMargin; }
double WzDbPlotSettings::bottomMargin() const { return plotRead(this)->m_bottomMargin; }
double WzDbPlotSettings::topMargin() const { return plotRead(this)->m_topMargin; }

void WzDbPlotSettings::paperSize(double& width, double& height) const
{
    const WzDbPlotSettingsImpl* p = plotRead(this);
    width = p->m_paperWidth;
    height = p->m_paperHeight;
}

void WzDbPlotSettings::plotOffset(double& x, double& y) const
{
    const WzDbPlotSettingsImpl* p = plotRead(this);
    x = p->m_plotOffset.x;
    y = p->m_plotOffset.y;
}

void WzDbPlotSettings::imageOrigin(double& x, double& y) const
{
    const WzDbPlotSettingsImpl* p = plotRead(this);
    x = p->m_imageOrigin.x;
    y = p->m_imageOrigin.y;
}

std::int16_t WzDbPlotSettings::paperUnits() const { return plotRead(this)->m_paperUnits; }
std::int16_t WzDbPlotSettings::paperRotation() const { return plotRead(this)->m_rotation; }
std::int16_t WzDbPlotSettings::plotAreaType() const { return plotRead(this)->m_plotAreaType; }
std::int16_t WzDbPlotSettings::standardScaleType() const { return plotRead(this)->m_standardScaleType; }

void WzDbPlotSettings::plotWindow(double& minX, double& minY, double& maxX, double& maxY) const
{
    const WzDbPlotSettingsImpl* p = plotRead(this);
    minX = p->m_windowMin.x;
    minY = p->m_windowMin.y;
    maxX = p->m_windowMax.x;
    maxY = p->m_windowMax.y;
}

void WzDbPlotSettings::customScale(double& numerator, double& denominator) const
{
    const WzDbPlotSettingsImpl* p = plotRead(this);
    numerator = p->m_customNumerator;
    denominator = p->m_customDenominator;
}

double WzDbPlotSettings::standardScaleFactor() const { return plotRead(this)->m_standardScaleFactor; }
WzString WzDbPlotSettings::styleSheet() const { return plotRead(this)->m_styleSheet; }
std::int16_t WzDbPlotSettings::plotFlags() const { return plotRead(this)->m_plotFlags; }

// Each use defines a complete getter that tests one bit of m_plotFlags, so the uses below need no
// semicolon. A new flag needs its bit in the implementation, a declaration in the class and a line
// here.
#define WZ_PLOT_FLAG(getter, bit)                                                                  \
    bool WzDbPlotSettings::getter() const { return (plotRead(this)->m_plotFlags & (bit)) != 0; }
WZ_PLOT_FLAG(showsPlotStyles, WzDbPlotSettingsImpl::kShowPlotStyles)
WZ_PLOT_FLAG(isCentered, WzDbPlotSettingsImpl::kPlotCentered)
WZ_PLOT_FLAG(plotsHidden, WzDbPlotSettingsImpl::kPlotHidden)
WZ_PLOT_FLAG(usesStandardScale, WzDbPlotSettingsImpl::kUseStandardScale)
WZ_PLOT_FLAG(usesPlotStyles, WzDbPlotSettingsImpl::kPlotPlotStyles)
WZ_PLOT_FLAG(scalesLineweights, WzDbPlotSettingsImpl::kScaleLineweights)
WZ_PLOT_FLAG(printsLineweights, WzDbPlotSettingsImpl::kPrintLineweights)
WZ_PLOT_FLAG(drawsViewportsFirst, WzDbPlotSettingsImpl::kDrawViewportsFirst)
WZ_PLOT_FLAG(isModelType, WzDbPlotSettingsImpl::kModelType)
#undef WZ_PLOT_FLAG

namespace
{
void setPlotFlag(WzDbPlotSettingsImpl* p, std::int16_t bit, bool on)
{
    // Changes the one bit and keeps the others: with flags 6 and bit 2, off gives 4 and on gives
    // 6. The arithmetic is done in int, hence the cast back to 16 bits.
    p->m_plotFlags = std::int16_t(on ? (p->m_plotFlags | bit) : (p->m_plotFlags & ~bit));
}
} // namespace

void WzDbPlotSettings::setPlotsHidden(bool on) { setPlotFlag(plotWrite(this), WzDbPlotSettingsImpl::kPlotHidden, on); }
void WzDbPlotSettings::setModelType(bool on) { setPlotFlag(plotWrite(this), WzDbPlotSettingsImpl::kModelType, on); }

std::int16_t WzDbPlotSettings::shadePlotMode() const { return plotRead(this)->m_shadePlotMode; }
WzDbObjectId WzDbPlotSettings::shadePlotObjectId() const { return plotRead(this)->m_shadePlotId; }
std::int16_t WzDbPlotSettings::shadePlotResLevel() const { return plotRead(this)->m_shadePlotResLevel; }
std::int16_t WzDbPlotSettings::shadePlotCustomDpi() const { return plotRead(this)->m_shadePlotCustomDpi; }

WzResult WzDbPlotSettings::setShadePlotMode(std::int16_t mode)
{
    WzDbPlotSettingsImpl* p = plotWrite(this);
    // Modes 4 and 5 go with an object id, which this method cannot receive, so they are refused
    // with the settings unchanged; setShadePlot takes them.
    if (mode == 4 || mode == 5) return eInvalidInput;
    p->m_shadePlotMode = mode;
    // An id left from an earlier mode 4 or 5 would otherwise still be used by
    // shadePlotIsWireframe, which looks at the id and not at the mode.
    p->m_shadePlotId = WzDbObjectId();
    return eOk;
}

WzResult WzDbPlotSettings::setShadePlot(std::int16_t mode, const WzDbObjectId& objectId)
{
    WzDbPlotSettingsImpl* p = plotWrite(this);
    p->m_shadePlotMode = mode;
    // An id passed with any other mode is dropped, so a non-null id is stored only together with
    // mode 4 or 5.
    p->m_shadePlotId = (mode == 4 || mode == 5) ? objectId : WzDbObjectId();
    return eOk;
}

// Decided by the shade plot object alone: none or an erased one means wireframe, render settings
// mean no wireframe, and a visual style is examined further. An object of any other class throws.
bool WzDbPlotSettings::shadePlotIsWireframe() const
{
    const WzDbPlotSettingsImpl* p = plotRead(this);
    if (p->m_shadePlotId.isNull() || p->m_shadePlotId.isErased()) return true;
    const WzDbObjectPtr pObject = p->m_shadePlotId.open(WzDb::kForRead);
    if (!pObject) return true;
    const WzRxClass* pRender = g_wzDbClassSlots[WzDbClass::AcDbRenderSettings];
    // Must come before the visual style test, which throws for everything that is not a visual
    // style, render settings included.
    if (pRender && pObject->dynamicClass()->isDerivedFrom(pRender)) return false;
    const WzRxClass* pStyle = g_wzDbClassSlots[WzDbClass::AcDbVisualStyle];
    if (!pStyle || !pObject->dynamicClass()->isDerivedFrom(pStyle)) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), pStyle);
    // The static cast relies on the class test just above.
    return visualStylePlotsWireframe(static_cast<const WzDbVisualStyle*>(pObject.get()));
}

bool visualStylePlotsWireframe(const WzDbVisualStyle* pStyle)
{
    const std::int32_t type = pStyle->type();
    if (type == 4 || type == 5) return true;
    // Types 4 and 5 are settled by the type alone. For the rest both conditions must hold:
    // lighting model 0 with edge model 1 gives true, lighting model 0 with edge model 2 gives
    // false.
    return pStyle->faceStyle().lightingModel() == 0 && pStyle->edgeStyle().edgeModel() == 1;
}

bool WzDbPlotSettings::plotTransparency() const
{
    requireReadOpen();
    const WzResBufPtr pData = xData(WzString(kPlotTransparencyApp));
    const WzResBufPtr pValue = pData ? pData->next() : WzResBufPtr();
    // The value is expected directly after the application name. Missing data, another type code
    // or a value other than 1 all count as off.
    return pValue && pValue->typeCode() == 1071 && pValue->int32Value() == 1;
}

void WzDbPlotSettings::setPlotTransparency(bool on)
{
    // Nothing is written when the state already matches, so switching off an object without this
    // data adds none and does not need it open for write.
    if (plotTransparency() == on) return;
    requireWriteOpen();
    // Extended data belongs to an application name that must be in the database's table of
    // registered applications, so the name is registered before the data is attached.
    if (WzDbDatabase* pDb = database()) registerRegApp(pDb, WzString(kPlotTransparencyApp));
    const WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(kPlotTransparencyApp));
    // The same two-item chain that plotTransparency reads: the name under 1001, then the value
    // under 1071. Switching off stores 0 and does not remove the data.
    pHead->setNextBuffer(WzResBuf::newInt32Buffer(1071, on ? 1 : 0).get());
    setXData(pHead.get());
}

// Source and target are checked before anything is changed, so a null source or one of another
// class throws with the target intact. A source of a derived class is accepted.
void WzDbPlotSettings::copyContentsFrom(const WzRxObject* pSource)
{
    if (!pSource) throw WzError(eNullObjectPointer);
    const auto* pFrom = dynamic_cast<const WzDbPlotSettings*>(pSource);
    if (!pFrom) throw WzError(eWrongObjectType);
    const WzDbPlotSettingsImpl* s = plotRead(pFrom);
    WzDbPlotSettingsImpl* p = plotWrite(this);
    copyXData(pFrom, this);
    // Only the plot settings part travels; the tracking records stay the
    // target's own and follow the names.
    const WzDbTrackedFileName device = p->m_deviceTracking, style = p->m_styleTracking;
    p->m_imageOrigin = s->m_imageOrigin;
    p->m_standardScaleFactor = s->m_standardScaleFactor;
    p->m_standardScaleType = s->m_standardScaleType;
    p->m_styleSheet = s->m_styleSheet;
    p->m_plotAreaType = s->m_plotAreaType;
    p->m_rotation = s->m_rotation;
    p->m_paperUnits = s->m_paperUnits;
    p->m_customDenominator = s->m_customDenominator;
    p->m_customNumerator = s->m_customNumerator;
    p->m_windowMax = s->m_windowMax;
    p->m_windowMin = s->m_windowMin;
    p->m_plotOffset = s->m_plotOffset;
    p->m_paperHeight = s->m_paperHeight;
    p->m_paperWidth = s->m_paperWidth;
    p->m_topMargin = s->m_topMargin;
    p->m_rightMargin = s->m_rightMargin;
    p->m_bottomMargin = s->m_bottomMargin;
    p->m_leftMargin = s->m_leftMargin;
    p->m_plotViewId = s->m_plotViewId;
    p->m_shadePlotId = s->m_shadePlotId;
    p->m_mediaName = s->m_mediaName;
    p->m_altMediaName = s->m_altMediaName;
    p->m_pageSetupName = s->m_pageSetupName;
    p->m_plotFlags = s->m_plotFlags;
    p->m_shadePlotMode = s->m_shadePlotMode;
    p->m_shadePlotResLevel = s->m_shadePlotResLevel;
    p->m_shadePlotCustomDpi = s->m_shadePlotCustomDpi;
    // The target's own database is preferred for tracking; the source's serves only when the
    // target is not in a database yet.
    WzDbDatabase* pDb = database() ? database() : pFrom->database();
    p->m_deviceTracking = device;
    // The device name is missing from the assignments above because this call stores it along with
    // updating the tracking.
    p->trackPlotConfigName(s->m_deviceName, pDb, true);
    p->m_styleTracking = style;
    p->m_styleTracking.setTrackedFileName(s->m_styleSheet, pDb, true);
}

void WzDbPlotSettings::subClose()
{
    auto* p = static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(this));
    // A device file name that was tracked but not yet registered is registered on closing, with
    // the database the object belongs to by then.
    if (!p->m_deviceTracking.fileName().isEmpty() && !p->m_deviceTracking.isRegistered())
        p->m_deviceTracking.registerTrackedFileName(database());
    WzDbObject::subClose();
}

WzResult WzDbPlotSettings::subErase(bool erasing)
{
    auto* p = static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(this));
    // The flag is passed on as it came, so the tracking is told about both erasing and restoring
    // the object, before the base class carries it out.
    p->m_deviceTracking.trackFileName(erasing, database());
    return WzDbObject::subErase(erasing);
}
