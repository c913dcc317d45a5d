/*
 * Reads and writes plot-time settings through one interface, whether they sit in a viewport entity
 * or in plot settings. Two stateless static adapters check the class of the object they are given
 * and then forward to it; plotDataOf picks the adapter for an object. Standard scales cross the
 * interface in the plot settings' numbering, so the viewport adapter converts both ways through a
 * table. copyFrom reads through the source's adapter and writes through its own, which lets the
 * two objects differ in kind. A third static object writes plot settings fields directly, after a
 * class check and a write-open check.
 */
#include "database/dbcontext/WzDbAbstractPlotData.h"

#include <cmath>

#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbPlotSettings.h"
#include "database/layouts/WzDbViewport.h"
#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS(WzDbAbstractPlotData, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzDbAbstractPlotDataForDbViewport, WzDbAbstractPlotData)
WZ_RX_DEFINE_MEMBERS(WzDbAbstractPlotDataForDbPlotSettings, WzDbAbstractPlotData)
WZ_RX_DEFINE_MEMBERS(WzDbSetPlotSettingsPE, WzRxObject)

namespace
{
// The functions below hand out the addresses of these three objects, so they must keep static
// storage and hold no data about a particular object: callers working on different objects share
// them.
WzStaticRxObject<WzDbAbstractPlotDataForDbViewport> g_viewportPlotData;
WzStaticRxObject<WzDbAbstractPlotDataForDbPlotSettings> g_plotSettingsPlotData;
WzStaticRxObject<WzDbSetPlotSettingsPE> g_setPlotSettings;

// Takes a const object and returns a non-const pointer, so getters and setters can share it. The
// compiler therefore does not stop a getter from changing the viewport; getters keep to reading by
// convention.
WzDbViewport* viewportOf(const WzRxObject* obj)
{
    return extensionTarget<WzDbViewport>(obj, eNotThatKindOfClass);
}

WzDbPlotSettings* plotSettingsOf(const WzRxObject* obj)
{
    return extensionTarget<WzDbPlotSettings>(obj, eNotThatKindOfClass);
}

WzDbPlotSettingsImpl* plotSettingsForWrite(WzDbPlotSettings* p)
{
    // Must run before the implementation pointer is used. It throws when the object may not be
    // written, so no field is touched in that case.
    p->requireWriteOpen();
    return static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(p));
}

// The layout the viewport lies on, opened in a mode; null when its owner is
// no block with a layout or the layout does not open.
WzSmartPtr<WzDbLayout> layoutOfViewport(const WzDbViewport* pViewport, int mode)
{
    const WzDbObjectId layoutId = pViewport->layoutId();
    if (layoutId.isNull()) return WzSmartPtr<WzDbLayout>();
    // pLayout ends with this function, so the caller depends on the reference held by the cast
    // result to keep the layout open while it works on it.
    const WzDbObjectPtr pLayout = layoutId.open(mode);
    return tryCast<WzDbLayout>(pLayout.get());
}
} // namespace

WzSmartPtr<WzDbAbstractPlotData> plotDataOf(const WzRxObject* pObject)
{
    if (!pObject) return WzSmartPtr<WzDbAbstractPlotData>();
    // An attached protocol object is preferred; the static adapters below serve objects whose
    // class has none attached. Swapping the order would hide an extension registered in their
    // place.
    if (WzSmartPtr<WzDbAbstractPlotData> p = tryCast<WzDbAbstractPlotData>(pObject)) return p;
    // Asked without a reference: releasing one would close an object the
    // caller holds closed.
    if (dynamic_cast<const WzDbViewport*>(pObject)) return WzSmartPtr<WzDbAbstractPlotData>(&g_viewportPlotData);
    if (dynamic_cast<const WzDbPlotSettings*>(pObject))
        return WzSmartPtr<WzDbAbstractPlotData>(&g_plotSettingsPlotData);
    // Null here means that the object has no plot data. copyFrom turns it into an exception, and
    // other callers must test for it.
    return WzSmartPtr<WzDbAbstractPlotData>();
}

WzRxObject* wzViewportPlotData()
{
    return &g_viewportPlotData;
}

WzRxObject* wzPlotSettingsPlotData()
{
    return &g_plotSettingsPlotData;
}

WzRxObject* wzSetPlotSettingsPE()
{
    return &g_setPlotSettings;
}

// --- shared ----------------------------------------------------------------------------

void WzDbAbstractPlotData::copyFrom(WzRxObject* obj, const WzRxObject* source) const
{
    // The source's adapter is looked up at run time, while obj goes through this adapter's own
    // setters and must be of its kind. Settings are applied one by one, so an exception part way
    // leaves the earlier ones changed.
    const WzSmartPtr<WzDbAbstractPlotData> src = plotDataOf(source);
    if (!src) rxThrowNotThatKindOfClass(source, WzDbAbstractPlotData::desc());
    // Exactly one of the two scale forms is copied. A viewport source with scale value 19 is read
    // as plot value 1, and a viewport target turns that 1 back into 19. A plot settings target
    // ignores both forms.
    if (src->useStandardScale(source))
        setStandardScaleType(obj, src->standardScaleType(source));
    else
        setCustomScale(obj, src->customScale(source));
    setPlotStyleSheet(obj, src->plotStyleSheet(source));
    // The id is copied together with the mode, because a mode that refers to an object cannot be
    // set on plot settings through the overload that takes the mode alone.
    const WzDbObjectId shadeId = src->shadePlotId(source);
    setShadePlot(obj, src->shadePlot(source), shadeId);
    // Plot settings of model type answer false here whatever flag they store, so copying from them
    // turns hidden-line plotting off in the target.
    setPlotHidden(obj, src->plotHidden(source));
    // For a viewport target this writes to the layout it lies on, which affects that layout as a
    // whole and not just the viewport.
    setPlotTransparency(obj, src->plotTransparency(source));
}

// --- viewport entities -------------------------------------------------------------------

namespace
{
// Plot numbering of the viewport standard scales 0..34 (1, custom, has no
// plot value of its own).
constexpr std::int8_t kPlotOfViewportScale[35] = {
    0,  16, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
    32, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 34, 13, 14, 15,
};
} // namespace

// Converts by table lookup: viewport value 19 gives 1 and 31 gives 34. Custom (1) gives 16, the
// same as 1:1, so a caller has to ask useStandardScale first to tell the two apart.
std::int32_t WzDbAbstractPlotDataForDbViewport::plotScaleTypeOfViewport(std::int32_t viewportType) noexcept
{
    // Keeps the index within the 35 entries of the table; values beyond it count as 1:1.
    if (viewportType < 0 || viewportType > 34) return 16;
    return kPlotOfViewportScale[viewportType];
}

// Searches the same table backwards, so the two directions cannot drift apart when an entry
// changes: plot value 1 is found at index 19 and 34 at index 31. The table holds no 33, which is
// why that value is answered before the search.
std::int16_t WzDbAbstractPlotDataForDbViewport::viewportScaleTypeOfPlot(std::int32_t plotType) noexcept
{
    // 16 and 33 (and values outside the numbering) are 1:1; every other plot
    // value has one viewport value.
    if (plotType < 0 || plotType > 34 || plotType == 16 || plotType == 33) return 2;
    for (std::int16_t v = 0; v <= 34; ++v)
        if (v != 1 && kPlotOfViewportScale[v] == plotType) return v;
    return 2;
}

bool WzDbAbstractPlotDataForDbViewport::useStandardScale(const WzRxObject* obj) const
{
    // Value 1 stands for a custom scale; other values, 0 included, count as standard.
    return viewportOf(obj)->standardScale() != 1;
}

double WzDbAbstractPlotDataForDbViewport::customScale(const WzRxObject* obj) const
{
    return viewportOf(obj)->customScale();
}

void WzDbAbstractPlotDataForDbViewport::setCustomScale(WzRxObject* obj, double scale) const
{
    // The class is checked before the number, so an object of the wrong class is reported as such
    // even when the scale is bad too.
    WzDbViewport* p = viewportOf(obj);
    // An infinite scale would leave a view of no height.
    if (!std::isfinite(scale)) throw WzError(eInvalidInput);
    p->setCustomScale(scale);
}

std::int32_t WzDbAbstractPlotDataForDbViewport::standardScaleType(const WzRxObject* obj) const
{
    return plotScaleTypeOfViewport(viewportOf(obj)->standardScale());
}

void WzDbAbstractPlotDataForDbViewport::setStandardScaleType(WzRxObject* obj, std::int32_t type) const
{
    // The conversion has an answer for every integer, so an unknown type such as -5 becomes
    // viewport value 2 (1:1) and raises no error.
    viewportOf(obj)->setStandardScale(viewportScaleTypeOfPlot(type));
}

WzString WzDbAbstractPlotDataForDbViewport::plotStyleSheet(const WzRxObject* obj) const
{
    return viewportOf(obj)->plotStyleSheet();
}

void WzDbAbstractPlotDataForDbViewport::setPlotStyleSheet(WzRxObject* obj, const WzString& name) const
{
    viewportOf(obj)->setPlotStyleSheet(name);
}

std::int32_t WzDbAbstractPlotDataForDbViewport::shadePlot(const WzRxObject* obj) const
{
    return viewportOf(obj)->shadePlot();
}

void WzDbAbstractPlotDataForDbViewport::setShadePlot(WzRxObject* obj, std::int32_t mode, const WzDbObjectId& id) const
{
    // The mode is narrowed to 16 bits before the viewport sees it, so callers must pass a value
    // that fits.
    viewportOf(obj)->setShadePlotWithId(std::int16_t(mode), id);
}

void WzDbAbstractPlotDataForDbViewport::setShadePlot(WzRxObject* obj, std::int32_t mode) const
{
    viewportOf(obj)->setShadePlot(std::int16_t(mode));
}

WzDbObjectId WzDbAbstractPlotDataForDbViewport::shadePlotId(const WzRxObject* obj) const
{
    return viewportOf(obj)->shadePlotObjectId();
}

bool WzDbAbstractPlotDataForDbViewport::plotHidden(const WzRxObject* obj) const
{
    return viewportOf(obj)->isHiddenPlot();
}

void WzDbAbstractPlotDataForDbViewport::setPlotHidden(WzRxObject* obj, bool on) const
{
    WzDbViewport* p = viewportOf(obj);
    on ? p->setHiddenPlotOn() : p->setHiddenPlotOff();
}

bool WzDbAbstractPlotDataForDbViewport::isWireframePlot(const WzRxObject* obj) const
{
    return viewportOf(obj)->isWireframePlot();
}

bool WzDbAbstractPlotDataForDbViewport::plotTransparency(const WzRxObject* obj) const
{
    const WzDbViewport* p = viewportOf(obj);
    // The answer comes from another object, the layout, so read access to the viewport itself is
    // checked here first.
    p->requireReadOpen();
    const WzSmartPtr<WzDbLayout> pLayout = layoutOfViewport(p, WzDb::kForRead);
    return pLayout && pLayout->plotTransparency();
}

void WzDbAbstractPlotDataForDbViewport::setPlotTransparency(WzRxObject* obj, bool on) const
{
    // The viewport is only read to find its layout. The layout is open for write just for the
    // length of the if statement; with no layout to open, the call returns without an error and
    // nothing is stored.
    const WzDbViewport* p = viewportOf(obj);
    p->requireReadOpen();
    if (const WzSmartPtr<WzDbLayout> pLayout = layoutOfViewport(p, WzDb::kForWrite)) pLayout->setPlotTransparency(on);
}

bool WzDbAbstractPlotDataForDbViewport::modelType(const WzRxObject* obj) const
{
    // Called for its class check alone: a viewport answers true, but an object of another class
    // must still throw.
    viewportOf(obj);
    return true;
}

void WzDbAbstractPlotDataForDbViewport::setModelType(WzRxObject* obj, bool) const
{
    // The value is ignored and only the class is checked, so setModelType(false) followed by
    // modelType still gives true.
    viewportOf(obj);
}

// --- plot settings -----------------------------------------------------------------------

bool WzDbAbstractPlotDataForDbPlotSettings::useStandardScale(const WzRxObject* obj) const
{
    return plotSettingsOf(obj)->usesStandardScale();
}

double WzDbAbstractPlotDataForDbPlotSettings::customScale(const WzRxObject* obj) const
{
    // A ratio of 1 to 2 gives 0.5. A zero denominator gives 0 without dividing, and a quotient
    // that overflows, such as 1e300 over 1e-300, is turned into 0 as well, so the result is finite
    // in each case.
    double numerator = 0.0, denominator = 0.0;
    plotSettingsOf(obj)->customScale(numerator, denominator);
    const double scale = denominator != 0.0 ? numerator / denominator : 0.0;
    return std::isfinite(scale) ? scale : 0.0;
}

void WzDbAbstractPlotDataForDbPlotSettings::setCustomScale(WzRxObject* obj, double) const
{
    // Checks the class and drops the value. Copying from a viewport therefore leaves the scale of
    // a layout as it was, without an error.
    plotSettingsOf(obj);
}

std::int32_t WzDbAbstractPlotDataForDbPlotSettings::standardScaleType(const WzRxObject* obj) const
{
    return plotSettingsOf(obj)->standardScaleType();
}

void WzDbAbstractPlotDataForDbPlotSettings::setStandardScaleType(WzRxObject* obj, std::int32_t) const
{
    plotSettingsOf(obj);
}

WzString WzDbAbstractPlotDataForDbPlotSettings::plotStyleSheet(const WzRxObject* obj) const
{
    return plotSettingsOf(obj)->styleSheet();
}

void WzDbAbstractPlotDataForDbPlotSettings::setPlotStyleSheet(WzRxObject* obj, const WzString&) const
{
    plotSettingsOf(obj);
}

std::int32_t WzDbAbstractPlotDataForDbPlotSettings::shadePlot(const WzRxObject* obj) const
{
    return plotSettingsOf(obj)->shadePlotMode();
}

void WzDbAbstractPlotDataForDbPlotSettings::setShadePlot(WzRxObject* obj, std::int32_t mode,
                                                         const WzDbObjectId& id) const
{
    plotSettingsOf(obj)->setShadePlot(std::int16_t(mode), id);
}

void WzDbAbstractPlotDataForDbPlotSettings::setShadePlot(WzRxObject* obj, std::int32_t mode) const
{
    // The plot settings report a refused mode by result code, but this interface returns nothing,
    // so the code has to be thrown or the caller would take the refusal for success.
    const WzResult result = plotSettingsOf(obj)->setShadePlotMode(std::int16_t(mode));
    if (result != eOk) throw WzError(result);
}

WzDbObjectId WzDbAbstractPlotDataForDbPlotSettings::shadePlotId(const WzRxObject* obj) const
{
    return plotSettingsOf(obj)->shadePlotObjectId();
}

bool WzDbAbstractPlotDataForDbPlotSettings::plotHidden(const WzRxObject* obj) const
{
    const WzDbPlotSettings* p = plotSettingsOf(obj);
    // Model-type settings report false even if the flag is stored. setPlotHidden stores it without
    // that test, so a value just set can read back as false.
    return !p->isModelType() && p->plotsHidden();
}

void WzDbAbstractPlotDataForDbPlotSettings::setPlotHidden(WzRxObject* obj, bool on) const
{
    plotSettingsOf(obj)->setPlotsHidden(on);
}

bool WzDbAbstractPlotDataForDbPlotSettings::isWireframePlot(const WzRxObject* obj) const
{
    return plotSettingsOf(obj)->shadePlotIsWireframe();
}

bool WzDbAbstractPlotDataForDbPlotSettings::plotTransparency(const WzRxObject* obj) const
{
    return plotSettingsOf(obj)->plotTransparency();
}

void WzDbAbstractPlotDataForDbPlotSettings::setPlotTransparency(WzRxObject* obj, bool on) const
{
    plotSettingsOf(obj)->setPlotTransparency(on);
}

bool WzDbAbstractPlotDataForDbPlotSettings::modelType(const WzRxObject* obj) const
{
    return plotSettingsOf(obj)->isModelType();
}

void WzDbAbstractPlotDataForDbPlotSettings::setModelType(WzRxObject* obj, bool on) const
{
    plotSettingsOf(obj)->setModelType(on);
}

// --- raw plot settings setters -----------------------------------------------------------

namespace
{

// Stores through the write-open step; eNullPtr for no object.
template <class F>
WzResult storeRaw(WzRxObject* obj, F&& store)
{
    // A null object is answered by a code, while a wrong class or missing write access throws;
    // callers have to handle both.
    if (!obj) return eNullPtr;
    WzDbPlotSettings* p = plotSettingsOf(obj);
    // The write check is evaluated as an argument, before store runs, so a failure there leaves
    // the fields unchanged.
    store(p, plotSettingsForWrite(p));
    return eOk;
}
} // namespace

WzResult WzDbSetPlotSettingsPE::setPlotCfgName(WzRxObject* obj, const WzString& name) const
{
    return storeRaw(obj, [&](WzDbPlotSettings* pObject, WzDbPlotSettingsImpl* p) {
        p->m_deviceName = name;
        // The length test keeps the start position from going negative. For "office.PC3" n is 10
        // and mid(6) gives ".PC3", which matches without regard to case. A name without the ending
        // is stored, but the earlier tracking stays as it was.
        const int n = name.getLength();
        if (n >= 4 && name.mid(n - 4).compareNoCase(WzString(u".pc3")) == 0)
            p->m_deviceTracking.setTrackedFileName(name, pObject->database(), true);
    });
}

WzResult WzDbSetPlotSettingsPE::setPlotLayoutFlags(WzRxObject* obj, std::int16_t flags) const
{
    // Replaces the whole flag word; a caller who wants to change one bit must read the flags first
    // and pass the others back.
    return storeRaw(obj, [&](WzDbPlotSettings*, WzDbPlotSettingsImpl* p) { p->m_plotFlags = flags; });
}

WzResult WzDbSetPlotSettingsPE::setPlotPaperMargins(WzRxObject* obj, double left, double bottom, double right,
                                                    double top) const
{
    // The order is left, bottom, right, top. All four are doubles, so the compiler will not notice
    // arguments in another order.
    return storeRaw(obj, [&](WzDbPlotSettings*, WzDbPlotSettingsImpl* p) {
        p->m_leftMargin = left;
        p->m_bottomMargin = bottom;
        p->m_rightMargin = right;
        p->m_topMargin = top;
    });
}

WzResult WzDbSetPlotSettingsPE::setPlotPaperSize(WzRxObject* obj, double width, double height) const
{
    return storeRaw(obj, [&](WzDbPlotSettings*, WzDbPlotSettingsImpl* p) {
        p->m_paperWidth = width;
        p->m_paperHeight = height;
    });
}

WzResult WzDbSetPlotSettingsPE::setCanonicalMediaName(WzRxObject* obj, const WzString& name) const
{
    return storeRaw(obj, [&](WzDbPlotSettings*, WzDbPlotSettingsImpl* p) { p->m_mediaName = name; });
}

WzResult WzDbSetPlotSettingsPE::setPlotOrigin(WzRxObject* obj, const WzGePoint2d& origin) const
{
    return storeRaw(obj, [&](WzDbPlotSettings*, WzDbPlotSettingsImpl* p) { p->m_plotOffset = origin; });
}

WzResult WzDbSetPlotSettingsPE::setPlotPaperUnits(WzRxObject* obj, std::int16_t units) const
{
    return storeRaw(obj, [&](WzDbPlotSettings*, WzDbPlotSettingsImpl* p) { p->m_paperUnits = units; });
}

WzResult WzDbSetPlotSettingsPE::setPlotRotation(WzRxObject* obj, std::int16_t rotation) const
{
    return storeRaw(obj, [&](WzDbPlotSettings*, WzDbPlotSettingsImpl* p) { p->m_rotation = rotation; });
}

WzResult WzDbSetPlotSettingsPE::setPlotType(WzRxObject* obj, std::int16_t type) const
{
    return storeRaw(obj, [&](WzDbPlotSettings*, WzDbPlotSettingsImpl* p) { p->m_plotAreaType = type; });
}

WzResult WzDbSetPlotSettingsPE::setPlotWindowArea(WzRxObject* obj, double minX, double minY, double maxX,
                                                  double maxY) const
{
    // The corners are stored as passed and not sorted, so the caller must give the minimum first.
    return storeRaw(obj, [&](WzDbPlotSettings*, WzDbPlotSettingsImpl* p) {
        p->m_windowMin = WzGePoint2d(minX, minY);
        p->m_windowMax = WzGePoint2d(maxX, maxY);
    });
}

WzResult WzDbSetPlotSettingsPE::setPlotViewId(WzRxObject* obj, const WzDbObjectId& viewId) const
{
    // Stores the id alone; the plot area type is a separate field, set through setPlotType.
    return storeRaw(obj, [&](WzDbPlotSettings*, WzDbPlotSettingsImpl* p) { p->m_plotViewId = viewId; });
}

WzResult WzDbSetPlotSettingsPE::setCustomPrintScale(WzRxObject* obj, double numerator, double denominator) const
{
    // Leaves the standard scale type and factor alone. A zero denominator is accepted.
    return storeRaw(obj, [&](WzDbPlotSettings*, WzDbPlotSettingsImpl* p) {
        p->m_customNumerator = numerator;
        p->m_customDenominator = denominator;
    });
}

WzResult WzDbSetPlotSettingsPE::setCurrentStyleSheet(WzRxObject* obj, const WzString& name) const
{
    return storeRaw(obj, [&](WzDbPlotSettings* pObject, WzDbPlotSettingsImpl* p) {
        // Each name is tracked here, whatever its ending, unlike in setPlotCfgName.
        p->m_styleSheet = name;
        p->m_styleTracking.setTrackedFileName(name, pObject->database(), true);
    });
}

WzResult WzDbSetPlotSettingsPE::setStdScaleType(WzRxObject* obj, std::int16_t type) const
{
    // The type and the factor stored by setStdScale are independent fields. Neither setter updates
    // the other, so a caller changing the scale has to keep them in step.
    return storeRaw(obj, [&](WzDbPlotSettings*, WzDbPlotSettingsImpl* p) { p->m_standardScaleType = type; });
}

WzResult WzDbSetPlotSettingsPE::setStdScale(WzRxObject* obj, double scale) const
{
    return storeRaw(obj, [&](WzDbPlotSettings*, WzDbPlotSettingsImpl* p) { p->m_standardScaleFactor = scale; });
}
