/*
 * Changes page setups under rules that tie device, media, paper units and scale together. The
 * validator holds lists of devices, media and style sheets with a current device and a current
 * media, and its calls share this state under one recursive lock, so a locked method can call
 * another. To apply a media, selectDevice makes the settings' device current and fills its media
 * list, selectMedia finds the record, and applyMedia copies it into the settings in millimetres.
 * The device list has to be loaded by reloadLists before any name can be selected. The setters
 * mostly check arguments, open for writing, store, then call recompute.
 */
#include "database/layouts/WzDbPlotSettingsValidatorImpl.h"

#include <cmath>
#include <limits>

#include "database/layouts/WzDbPlotSettings.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbPlotSettingsValidator, WzRxObject, WzDbPlotSettingsValidator)
WZ_DB_DEFINE_MEMBERS(WzDbPlotSettingsValidatorPE, WzRxObject, WzDbPlotSettingsValidatorPE)

namespace
{
// Sizes and margins are in the record's own units (0 inches, 1 millimetres, 2 pixels), not in the
// millimetres the settings store; applyMedia converts them.
struct BuiltInMedia
{
    const char16_t* name;
    double width, height;
    int units;
    // The table rows are filled by position, so this order (left, bottom, right, top) must match
    // them. It differs from the order of the margin members in the settings.
    double left, bottom, right, top;
};

// The paper sizes of the device "None".
constexpr BuiltInMedia kBuiltInMedia[] = {
    {u"Letter_(8.50_x_11.00_Inches)", 8.5, 11, 0, 0.25, 0.25, 0.2500002, 0.2500002},
    {u"Legal_(8.50_x_14.0_Inches)", 8.5, 14, 0, 0.25, 0.25, 0.2500002, 0.2500002},
    {u"ANSI_A_(8.50_x_11.00_Inches)", 8.5, 11, 0, 0.25, 0.75, 0.2500002, 0.7499995},
    {u"ANSI_A_(11.00_x_8.50_Inches)", 11, 8.5, 0, 0.25, 0.75, 0.2500002, 0.7500001},
    {u"ANSI_B_(11.00_x_17.00_Inches)", 11, 17, 0, 0.25, 0.75, 0.2500002, 0.7499995},
    {u"ANSI_B_(17.00_x_11.00_Inches)", 17, 11, 0, 0.25, 0.75, 0.2500002, 0.7499995},
    {u"ANSI_C_(17.00_x_22.00_Inches)", 17, 22, 0, 0.25, 0.75, 0.2500002, 0.7499995},
    {u"ANSI_C_(22.00_x_17.00_Inches)", 22, 17, 0, 0.25, 0.75, 0.249999, 0.7499995},
    {u"ANSI_D_(22.00_x_34.00_Inches)", 22, 34, 0, 0.25, 0.75, 0.249999, 0.7499995},
    {u"ANSI_D_(34.00_x_22.00_Inches)", 34, 22, 0, 0.25, 0.75, 0.249999, 0.7499995},
    {u"ANSI_E_(34.00_x_44.00_Inches)", 34, 44, 0, 0.25, 0.75, 0.249999, 0.7500019},
    {u"ANSI_E_(44.00_x_34.00_Inches)", 44, 34, 0, 0.25, 0.75, 0.249999, 0.7499995},
    {u"ARCH_C_(18.00_x_24.00_Inches)", 18, 24, 0, 0.25, 0.75, 0.2500002, 0.7499995},
    {u"ARCH_C_(24.00_x_18.00_Inches)", 24, 18, 0, 0.25, 0.75, 0.249999, 0.7499995},
    {u"ARCH_D_(24.00_x_36.00_Inches)", 24, 36, 0, 0.25, 0.75, 0.249999, 0.7499995},
    {u"ARCH_D_(36.00_x_24.00_Inches)", 36, 24, 0, 0.25, 0.75, 0.249999, 0.7499995},
    {u"ARCH_E_(36.00_x_48.00_Inches)", 36, 48, 0, 0.25, 0.75, 0.249999, 0.7500019},
    {u"ARCH_E_(48.00_x_36.00_Inches)", 48, 36, 0, 0.25, 0.75, 0.249999, 0.7499995},
    {u"ARCH_E1_(30.00_x_42.00_Inches)", 30, 42, 0, 0.25, 0.75, 0.249999, 0.7500019},
    {u"ARCH_E1_(42.00_x_30.00_Inches)", 42, 30, 0, 0.25, 0.75, 0.249999, 0.7499995},
    {u"ISO_A4_(210.00_x_297.00_MM)", 210, 297, 1, 7.5, 20, 7.5, 20},
    {u"ISO_A4_(297.00_x_210.00_MM)", 297, 210, 1, 7.5, 20, 7.5, 20},
    {u"ISO_A3_(297.00_x_420.00_MM)", 297, 420, 1, 7.5, 20, 7.5, 20},
    {u"ISO_A3_(420.00_x_297.00_MM)", 420, 297, 1, 7.5, 20, 7.5, 20},
    {u"ISO_A2_(420.00_x_594.00_MM)", 420, 594, 1, 7.5, 20, 7.5, 20},
    {u"ISO_A2_(594.00_x_420.00_MM)", 594, 420, 1, 7.5, 20, 7.5, 20},
    {u"ISO_A1_(594.00_x_841.00_MM)", 594, 841, 1, 7.5, 20, 7.5, 20},
    {u"ISO_A1_(841.00_x_594.00_MM)", 841, 594, 1, 7.5, 20, 7.5, 20},
    {u"ISO_A0_(841.00_x_1189.00_MM)", 841, 1189, 1, 7.5, 20, 7.5, 20},
    {u"ISO_A0_(1189.00_x_841.00_MM)", 1189, 841, 1, 7.5, 20, 7.5, 20},
    {u"ISO_B5_(182.00_x_237.00_MM)", 182, 237, 1, 7.5, 20, 7.5, 20},
    {u"ISO_B5_(237.00_x_182.00_MM)", 237, 182, 1, 7.5, 20, 7.5, 20},
    {u"ISO_B4_(250.00_x_354.00_MM)", 250, 354, 1, 7.5, 20, 7.5, 20},
    {u"ISO_B4_(354.00_x_250.00_MM)", 354, 250, 1, 7.5, 20, 7.5, 20},
    {u"ISO_B2_(500.00_x_707.00_MM)", 500, 707, 1, 7.5, 20, 7.5, 20},
    {u"ISO_B2_(707.00_x_500.00_MM)", 707, 500, 1, 7.5, 20, 7.5, 20},
    {u"ISO_B1_(707.00_x_1000.00_MM)", 707, 1000, 1, 7.5, 20, 7.5, 20},
    {u"ISO_B1_(1000.00_x_707.00_MM)", 1000, 707, 1, 7.5, 20, 7.5, 20},
    {u"ISO_C5_(229.00_x_162.00_MM)", 229, 162, 1, 7.5, 20, 7.5, 20},
    {u"700mm_(700.00_x_1000.00_MM)", 700, 1000, 1, 7.5, 20, 7.5, 20},
    {u"VGA_(480.00_x_640.00_Pixels)", 480, 640, 2, 0, 0, 0, 0},
    {u"XGA_(768.00_x_1024.00_Pixels)", 768, 1024, 2, 0, 0, 0, 0},
    {u"Super_VGA_(600.00_x_800.00_Pixels)", 600, 800, 2, 0, 0, 0, 0},
    {u"XGA_Hi-Res_(1200.00_x_1600.00_Pixels)", 1200, 1600, 2, 0, 0, 0, 0},
    {u"Sun_Hi-Res_(1280.00_x_1600.00_Pixels)", 1280, 1600, 2, 0, 0, 0, 0},
    {u"Sun_Standard_(900.00_x_1152.00_Pixels)", 900, 1152, 2, 0, 0, 0, 0},
};

constexpr double kMillimetresPerInch = 25.4;
// Absolute difference allowed between a wanted factor and a table factor. The closest different
// factors, 1/96 and 1/100, lie about 0.0004 apart, so one value can match only entries of equal
// scale.
constexpr double kScaleTolerance = 1e-5;
// The device list and plotDeviceName use this spelling, while the settings store the one below;
// setDevice translates on the way in.
const WzString kNoneDevice(u"None");
const WzString kNoneDeviceStored(u"none_device");
// Stands for a paper size that the settings carry but no listed media describes. rebuildMediaList
// offers a record of this name only to settings that name it as their media.
const WzString kUserMedia(u"none_user_media");
// Has to be spelled as in the table above: setDevice hands it to applyMedia, which looks it up in
// the media list.
const WzString kLetter(u"Letter_(8.50_x_11.00_Inches)");

// The cast is unchecked and null is not handled, so callers test the pointer first.
WzDbPlotSettingsImpl* settingsImpl(const WzDbPlotSettings* pSettings)
{
    return static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(pSettings));
}

bool sameNoCase(const WzString& a, const WzString& b) { return a.compareNoCase(b) == 0; }

// The write-open step of a setter.
WzDbPlotSettingsImpl* openForChange(WzDbPlotSettings* pSettings)
{
    pSettings->requireWriteOpen();
    return settingsImpl(pSettings);
}

// Factor from a record's units to stored units: 8.5 inches times 25.4 gives 215.9 mm. Millimetres
// and pixels pass unchanged, so pixel counts must never be compared with lengths.
double unitFactor(int units) { return units == 0 ? kMillimetresPerInch : 1.0; }
} // namespace

// The index is the value stored as the standard scale type, so entries cannot be moved or removed
// without changing the meaning of stored settings. Some scales occur more than once: 1:1 at 0, 15
// and 16, 1:2 at 14 and 17, 1:8 at 20 and 34. The factors are rounded decimals of numerator /
// denominator, which is why the lookup by factor needs a tolerance.
const WzPlotStandardScale kWzPlotStandardScales[35] = {
    {1, 1, 1.0},
    {1, 1536, 0.0006510416666667},
    {1, 768, 0.0013020833333333},
    {1, 384, 0.0026041666666667},
    {1, 192, 0.0052083333333333},
    {1, 128, 0.0078125},
    {1, 96, 0.0104166666666667},
    {1, 64, 0.015625},
    {1, 48, 0.0208333333333333},
    {1, 32, 0.03125},
    {1, 24, 0.0416666666666667},
    {1, 16, 0.0625},
    {1, 12, 0.0833333333333333},
    {1, 4, 0.25},
    {1, 2, 0.5},
    {1, 1, 1.0},
    {1, 1, 1.0},
    {1, 2, 0.5},
    {1, 4, 0.25},
    {1, 5, 0.2},
    {1, 8, 0.125},
    {1, 10, 0.1},
    {1, 16, 0.0625},
    {1, 20, 0.05},
    {1, 30, 0.03333333333333},
    {1, 40, 0.025},
    {1, 50, 0.02},
    {1, 100, 0.01},
    {2, 1, 2.0},
    {4, 1, 4.0},
    {8, 1, 8.0},
    {10, 1, 10.0},
    {100, 1, 100.0},
    {1000, 1, 1000.0},
    {1, 8, 0.125},
};

// Minus infinity marks margins that are not known yet. Zero could not do so, since the pixel media
// really have zero margins. applyMedia tests the top margin for this mark before it asks the
// extension for the rest.
WzPlotMediaRecord::WzPlotMediaRecord()
    : leftMargin(-std::numeric_limits<double>::infinity()),
      topMargin(-std::numeric_limits<double>::infinity()),
      rightMargin(-std::numeric_limits<double>::infinity()),
      bottomMargin(-std::numeric_limits<double>::infinity())
{
}

std::uint32_t builtInMediaCount() noexcept { return std::uint32_t(std::size(kBuiltInMedia)); }

// The margins come finite from the table, so applyMedia never has to ask the extension to complete
// such a record.
WzPlotMediaRecord builtInMedia(std::uint32_t index)
{
    if (index >= builtInMediaCount()) throw WzError(eInvalidIndex);
    const BuiltInMedia& m = kBuiltInMedia[index];
    WzPlotMediaRecord r;
    r.canonicalName = WzString(m.name);
    // The display name is the canonical one with blanks for underscores:
    // "ISO_A4_(210.00_x_297.00_MM)" becomes "ISO A4 (210.00 x 297.00 MM)".
    std::u16string display(m.name);
    for (char16_t& c : display)
        if (c == u'_') c = u' ';
    r.displayName = WzString(display.c_str());
    r.width = m.width;
    r.height = m.height;
    r.units = m.units;
    r.leftMargin = m.left;
    r.bottomMargin = m.bottom;
    r.rightMargin = m.right;
    r.topMargin = m.top;
    return r;
}

WzDbPlotSettingsValidatorPtr newPlotSettingsValidator()
{
    WzDbPlotSettingsValidatorPtr p(WzRxObjectImpl<WzDbPlotSettingsValidatorImpl>::createObject().get());
    // With null settings the lists are loaded but no device is chosen. Until this has run the
    // device list lacks even "None", and selectDevice would refuse every name.
    p->reloadLists(nullptr);
    return p;
}

// Null both without services and when the services return an object of another kind, so callers
// need a single test.
WzDbPlotSettingsValidator* plotSettingsValidatorOf(WzDbHostAppServices* pServices)
{
    if (!pServices) return nullptr;
    return dynamic_cast<WzDbPlotSettingsValidator*>(pServices->plotSettingsValidator());
}

// ------------------------------------------------------------------ lists

WzDbPlotSettingsValidatorPE* WzDbPlotSettingsValidatorImpl::extension() const
{
    // The extension is attached to the validator's class, not to one validator, and supplies
    // further devices, their media and the style sheets. Callers take null to mean that there is
    // nobody to ask.
    const WzRxClass* pClass = WzDbPlotSettingsValidator::desc();
    const WzRxClass* pProtocol = WzDbPlotSettingsValidatorPE::desc();
    if (!pClass || !pProtocol) return nullptr;
    // The class keeps its reference to the extension.
    const WzRxObjectPtr p = pClass->protocolExtension(pProtocol);
    return dynamic_cast<WzDbPlotSettingsValidatorPE*>(p.get());
}

WzResult WzDbPlotSettingsValidatorImpl::rebuildMediaList(const WzDbPlotSettings* pSettings)
{
    // Works on the device that selectDevice has just made current; the caller holds the lock.
    // Success means a list with at least one record.
    if (m_currentDevice < 0) return eInvalidInput;
    // An index into the old list says nothing about the new one, so the media has to be selected
    // again after each rebuild.
    m_currentMedia = -1;
    const WzString& device = m_devices[std::uint32_t(m_currentDevice)];
    if (device == kNoneDevice)
    {
        m_media.setLogicalLength(0);
        for (std::uint32_t i = 0; i < builtInMediaCount(); ++i) m_media.append(builtInMedia(i));
        const WzDbPlotSettingsImpl* s = pSettings ? settingsImpl(pSettings) : nullptr;
        if (s && sameNoCase(s->m_mediaName, kUserMedia))
        {
            // The paper the settings had, offered as a media of its own.
            WzPlotMediaRecord r;
            r.canonicalName = kUserMedia;
            r.units = s->m_paperUnits;
            // The settings hold millimetres, so a setup in inches is turned back: 215.9 mm becomes
            // 8.5. applyMedia multiplies by 25.4 again, which brings back the stored size.
            const double f = r.units == 0 ? 1.0 / kMillimetresPerInch : 1.0;
            r.width = s->m_paperWidth * f;
            r.height = s->m_paperHeight * f;
            r.leftMargin = s->m_leftMargin * f;
            r.topMargin = s->m_topMargin * f;
            r.rightMargin = s->m_rightMargin * f;
            r.bottomMargin = s->m_bottomMargin * f;
            const char16_t* word = r.units == 0 ? u"Inches" : r.units == 1 ? u"Millimeters" : u"Pixels";
            // For a Letter sheet in inches this reads "Previous paper size (8.50 x 11.00 Inches)".
            r.displayName.format(u"Previous paper size (%.2f x %.2f %ls)", r.width, r.height, word);
            m_media.append(r);
        }
    }
    else if (WzDbPlotSettingsValidatorPE* pExt = extension())
    {
        m_media.setLogicalLength(0);
        // When the extension refuses, the list may stay empty. selectDevice builds an empty list
        // again at its next call, even for the same device.
        if (pExt->fillMediaList(device, m_media) != eOk) return eInvalidInput;
    }
    return m_media.isEmpty() ? eInvalidInput : eOk;
}

WzResult WzDbPlotSettingsValidatorImpl::selectDevice(const WzDbPlotSettings* pSettings, const WzString& name)
{
    // A device that is already current keeps its media list, whichever settings it was filled for.
    // Whoever needs the list to follow a change in the settings, as applyMedia does for the
    // previous paper size, has to empty it first.
    const bool keep = m_currentDevice >= 0 && sameNoCase(m_devices[std::uint32_t(m_currentDevice)], name);
    if (!keep)
    {
        int found = -1;
        for (std::uint32_t i = 0; i < m_devices.length() && found < 0; ++i)
            if (sameNoCase(m_devices[i], name)) found = int(i);
        // An unknown name leaves the current device and its media list as they were.
        if (found < 0) return eInvalidInput;
        // Set before the rebuild, because rebuildMediaList takes the device name through this
        // index.
        m_currentDevice = found;
        if (rebuildMediaList(pSettings) != eOk) return eInvalidInput;
    }
    // Reached with an empty list when the device was kept but applyMedia emptied the media, or
    // when an earlier fill failed.
    if (m_media.isEmpty() && rebuildMediaList(pSettings) != eOk) return eInvalidInput;
    return eOk;
}

WzResult WzDbPlotSettingsValidatorImpl::selectMedia(const WzString& name)
{
    // The current record is tried first and accepted under either of its names, which saves the
    // search when the same media is selected repeatedly. The range test guards against an index
    // left from a longer list.
    if (m_currentMedia >= 0 && std::uint32_t(m_currentMedia) < m_media.length())
    {
        const WzPlotMediaRecord& r = m_media[std::uint32_t(m_currentMedia)];
        if (sameNoCase(r.canonicalName, name) || sameNoCase(r.displayName, name)) return eOk;
    }
    // Canonical names are searched through the whole list before display names, so a display name
    // cannot hide a later record whose canonical name matches. A name found in neither pass leaves
    // the current media unchanged.
    for (std::uint32_t i = 0; i < m_media.length(); ++i)
        if (sameNoCase(m_media[i].canonicalName, name))
        {
            m_currentMedia = int(i);
            return eOk;
        }
    for (std::uint32_t i = 0; i < m_media.length(); ++i)
        if (sameNoCase(m_media[i].displayName, name))
        {
            m_currentMedia = int(i);
            return eOk;
        }
    return eInvalidInput;
}

WzString WzDbPlotSettingsValidatorImpl::closestMedia(double& width, double& height, int& units, bool printable,
                                                     bool& turned) const
{
    // Sizes are compared in millimetres, so a request in inches can find an ISO sheet. The
    // distance is the sum of the differences in width and height, taken once as the sheet lies and
    // once with its sides swapped.
    const double wanted = unitFactor(units);
    const double w0 = width * wanted, h0 = height * wanted;
    // Infinity lets the first comparable record win. A NaN request fails both comparisons below,
    // so nothing is taken and the name comes back empty.
    double best = std::numeric_limits<double>::infinity();
    int taken = -1;
    turned = false;
    for (std::uint32_t i = 0; i < m_media.length(); ++i)
    {
        const WzPlotMediaRecord& r = m_media[i];
        // Pixels have no length, so pixel requests see pixel media only and other requests never
        // see them.
        if ((units == 2) != (r.units == 2)) continue;
        const double f = unitFactor(r.units);
        double w = r.width, h = r.height;
        if (printable)
        {
            // The wanted size is then the area inside the margins. The margins are subtracted
            // before the conversion because they are in the record's units.
            w -= r.leftMargin + r.rightMargin;
            h -= r.topMargin + r.bottomMargin;
        }
        w *= f;
        h *= f;
        // A request of 297 x 210 mm scores 174 upright and 0 across on the 210 x 297 sheet, which
        // is taken turned. The 297 x 210 sheet that follows scores 0 upright, and this tie
        // replaces the turned match.
        const double upright = std::fabs(h0 - h) + std::fabs(w0 - w);
        const double across = std::fabs(w0 - h) + std::fabs(h0 - w);
        // Later records win ties upright, not turned.
        if (best >= upright || best > across)
        {
            taken = int(i);
            turned = across < upright;
            best = std::min(upright, across);
        }
    }
    if (taken < 0) return WzString();
    const WzPlotMediaRecord& r = m_media[std::uint32_t(taken)];
    // The caller gets the full sheet in the record's units, even when the printable area was
    // compared. Without a match the size and units stay as passed in.
    width = r.width;
    height = r.height;
    units = r.units;
    return r.canonicalName;
}

void WzDbPlotSettingsValidatorImpl::reloadLists(const WzDbPlotSettings* pSettings)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Checked before the lists are emptied, so settings that are not open for reading leave them
    // intact.
    if (pSettings) WzDbObject::requireReadOpen(pSettings);
    m_devices.setLogicalLength(0);
    // "None" is added before the extension's names, so it is on offer with or without an extension
    // and has index 0.
    m_devices.append(kNoneDevice);
    m_media.setLogicalLength(0);
    // Both indices point into the lists just emptied and have to go with them.
    m_currentDevice = -1;
    m_currentMedia = -1;
    WzDbPlotSettingsValidatorPE* pExt = extension();
    if (pExt) pExt->appendDeviceNames(m_devices);
    // A device or media that is not listed is no error here: it merely stays unselected, and a
    // later call selects again.
    if (pSettings && selectDevice(pSettings, pSettings->plotDeviceName()) == eOk) selectMedia(pSettings->mediaName());
    // Without an extension the style sheet list is left as it was, not emptied.
    if (!pExt) return;
    m_styleSheets.setLogicalLength(0);
    pExt->appendStyleSheetNames(m_styleSheets);
}

void WzDbPlotSettingsValidatorImpl::appendDeviceNames(WzArray<WzString>& names)
{
    // Names are added behind what the caller's array already holds; the array is not cleared
    // first.
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (std::uint32_t i = 0; i < m_devices.length(); ++i) names.append(m_devices[i]);
}

WzResult WzDbPlotSettingsValidatorImpl::appendStyleSheetNames(WzArray<WzString>& names)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (std::uint32_t i = 0; i < m_styleSheets.length(); ++i) names.append(m_styleSheets[i]);
    return eOk;
}

WzResult WzDbPlotSettingsValidatorImpl::appendMediaNames(const WzDbPlotSettings* pSettings, WzArray<WzString>& names)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!pSettings) return eInvalidInput;
    WzDbObject::requireReadOpen(pSettings);
    // Asking for the names also makes the settings' device current in the shared state, which can
    // replace the media list and drop the selected media.
    if (selectDevice(pSettings, pSettings->plotDeviceName()) != eOk) return eInvalidInput;
    for (std::uint32_t i = 0; i < m_media.length(); ++i) names.append(m_media[i].canonicalName);
    return eOk;
}

WzString WzDbPlotSettingsValidatorImpl::mediaDisplayNameAt(const WzDbPlotSettings* pSettings, int index)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // The index counts in the order appendMediaNames gives for the same settings. A negative one
    // throws, while one past the end returns an empty name.
    if (index < 0) throw WzError(eInvalidIndex);
    if (!pSettings) return WzString();
    WzDbObject::requireReadOpen(pSettings);
    if (selectDevice(pSettings, pSettings->plotDeviceName()) != eOk) return WzString();
    if (std::uint32_t(index) >= m_media.length()) return WzString();
    return m_media[std::uint32_t(index)].displayName;
}

WzString WzDbPlotSettingsValidatorImpl::mediaDisplayName(const WzDbPlotSettings* pSettings, const WzString& name)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!pSettings || name.isEmpty()) return WzString();
    WzDbObject::requireReadOpen(pSettings);
    if (selectDevice(pSettings, pSettings->plotDeviceName()) != eOk) return WzString();
    // Only canonical names are looked up here, without regard to case; a display name passed in
    // finds nothing unless it equals one.
    for (std::uint32_t i = 0; i < m_media.length(); ++i)
        if (sameNoCase(m_media[i].canonicalName, name)) return m_media[i].displayName;
    return WzString();
}

// ------------------------------------------------------------------ device and media

WzResult WzDbPlotSettingsValidatorImpl::applyMedia(WzDbPlotSettings* pSettings, const WzString& name,
                                                   bool updateAlternative)
{
    // Common end of setDevice, setMedia and fitMedia. The media must belong to the settings'
    // present device, so setDevice stores the device before it comes here.
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!pSettings || name.isEmpty()) return eInvalidInput;
    WzDbPlotSettingsImpl* s = openForChange(pSettings);
    // The previous paper size is offered only while the settings name it.
    const bool wantsUser = name == kUserMedia, hasUser = s->m_mediaName == kUserMedia;
    // The settings' media name is changed before the lists are consulted, because rebuildMediaList
    // reads it to decide whether the previous paper size is offered.
    if (!wantsUser && hasUser)
        s->m_mediaName = WzString();
    else if (wantsUser && !hasUser)
        s->m_mediaName = kUserMedia;
    if (wantsUser || hasUser)
    {
        // The device stays the same, so selectDevice would keep the list. Emptying it forces a
        // rebuild that adds or drops the previous paper size.
        m_media.setLogicalLength(0);
        m_currentMedia = -1;
    }
    const WzString device = pSettings->plotDeviceName();
    if (selectDevice(pSettings, device) != eOk || selectMedia(name) != eOk) return eInvalidInput;
    // Only a media the caller asked for by name or by size becomes the alternative name; one that
    // setDevice picked itself leaves the old alternative in place.
    if (updateAlternative) s->m_altMediaName = name;
    s->m_mediaName = name;
    // A reference into the list, not a copy: what the extension completes stays with the record
    // until the list is rebuilt, so it need not be asked each time.
    WzPlotMediaRecord& r = m_media[std::uint32_t(m_currentMedia)];
    if (std::isinf(r.topMargin) && r.topMargin < 0)
    {
        if (WzDbPlotSettingsValidatorPE* pExt = extension())
        {
            const WzResult result = pExt->completeMediaRecord(device, r);
            if (result != eOk) return result;
        }
    }
    // With a database the units change only between pixels and lengths. Inch settings that take an
    // ISO A4 sheet stay in inches, since the stored paper is in millimetres either way. Coming
    // from pixels, MEASUREMENT decides between the two; without a database the media's own units
    // are taken.
    WzDbDatabase* pDb = pSettings->database();
    if (!pDb)
        s->m_paperUnits = std::int16_t(r.units);
    else if (s->m_paperUnits == 2 && r.units != 2)
        s->m_paperUnits = pDb->getMEASUREMENT() != 0 ? 1 : 0;
    else if (r.units == 2)
        s->m_paperUnits = 2;
    // Stored paper values are millimetres (or pixels); margins still not
    // known are stored as none rather than as infinities.
    const double f = unitFactor(r.units);
    auto length = [f](double v) { return std::isfinite(v) ? v * f : 0.0; };
    // For Letter the stored size is 215.9 x 279.4 and a margin of 0.25 inches becomes 6.35.
    s->m_paperWidth = length(r.width);
    s->m_paperHeight = length(r.height);
    s->m_topMargin = length(r.topMargin);
    s->m_rightMargin = length(r.rightMargin);
    s->m_bottomMargin = length(r.bottomMargin);
    s->m_leftMargin = length(r.leftMargin);
    return recompute(pSettings);
}

WzResult WzDbPlotSettingsValidatorImpl::setDevice(WzDbPlotSettings* pSettings, const WzString& device,
                                                  const WzString& media)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!pSettings || device.isEmpty()) return eInvalidInput;
    WzDbPlotSettingsImpl* s = openForChange(pSettings);
    // Selected before anything is stored, so an unknown device leaves the settings unchanged.
    if (selectDevice(pSettings, device) != eOk) return eInvalidInput;
    const bool none = sameNoCase(device, kNoneDevice);
    s->trackPlotConfigName(none ? kNoneDeviceStored : device, pSettings->database(), true);
    // The media is chosen in this order: the caller's, the one the settings already name if the
    // new device has it, Letter for "None", the extension's default, then the first in the list.
    // Each step runs only while no name has been found.
    WzString chosen = media;
    if (chosen.isEmpty())
        for (std::uint32_t i = 0; i < m_media.length() && chosen.isEmpty(); ++i)
            if (sameNoCase(m_media[i].canonicalName, s->m_mediaName)) chosen = m_media[i].canonicalName;
    if (chosen.isEmpty() && none) chosen = kLetter;
    if (chosen.isEmpty())
    {
        if (WzDbPlotSettingsValidatorPE* pExt = extension())
        {
            // The extension names its default by display name, so it is translated to the
            // canonical name the settings store. The comparison is exact, and an empty answer
            // matches nothing.
            const WzString display = pExt->defaultMediaName(device);
            for (std::uint32_t i = 0; i < m_media.length() && chosen.isEmpty(); ++i)
                if (!display.isEmpty() && m_media[i].displayName == display) chosen = m_media[i].canonicalName;
        }
        if (chosen.isEmpty() && !m_media.isEmpty()) chosen = m_media[0].canonicalName;
    }
    return applyMedia(pSettings, chosen, !media.isEmpty());
}

WzResult WzDbPlotSettingsValidatorImpl::setMedia(WzDbPlotSettings* pSettings, const WzString& media)
{
    // Takes no lock of its own, since applyMedia does. The media is the caller's choice, so the
    // alternative name follows it.
    return applyMedia(pSettings, media, true);
}

WzResult WzDbPlotSettingsValidatorImpl::fitMedia(WzDbPlotSettings* pSettings, double width, double height, int units,
                                                 bool printable)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!pSettings || units < 0 || units > 2) return eInvalidInput;
    WzDbPlotSettingsImpl* s = openForChange(pSettings);
    if (selectDevice(pSettings, pSettings->plotDeviceName()) != eOk) return eInvalidInput;
    bool turned = false;
    // Size and units are this method's own copies, so the values closestMedia writes back do not
    // reach the caller; only the name and the turn are used.
    const WzString name = closestMedia(width, height, units, printable, turned);
    if (name.isEmpty()) return eInvalidInput;
    // Only a turned match sets the rotation (90 degrees counter-clockwise); an upright one keeps
    // whatever rotation the settings had.
    if (turned) s->m_rotation = 1;
    return applyMedia(pSettings, name, true);
}

WzResult WzDbPlotSettingsValidatorImpl::setPaperUnits(WzDbPlotSettings* pSettings, int units)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!pSettings) return eInvalidInput;
    WzDbPlotSettingsImpl* s = openForChange(pSettings);
    const bool valid = units >= 0 && units <= 2;
    if (selectDevice(pSettings, pSettings->plotDeviceName()) != eOk || selectMedia(s->m_mediaName) != eOk)
    {
        // When the device or media is not in the lists, valid units are still stored although the
        // result is an error, so this failure does not mean that nothing changed.
        if (valid) s->m_paperUnits = std::int16_t(units);
        return eInvalidInput;
    }
    if (!valid || m_currentMedia < 0) return eInvalidInput;
    // Pixels go with pixel media only, and the other units with the others.
    if ((m_media[std::uint32_t(m_currentMedia)].units == 2) != (units == 2)) return eInvalidInput;
    // The paper size needs no conversion, because it is kept in millimetres for inches and
    // millimetres alike.
    s->m_paperUnits = std::int16_t(units);
    return recompute(pSettings);
}

// ------------------------------------------------------------------ plain setters

WzResult WzDbPlotSettingsValidatorImpl::setOrigin(WzDbPlotSettings* pSettings, double x, double y)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!pSettings) return eInvalidInput;
    openForChange(pSettings)->m_plotOffset = WzGePoint2d(x, y);
    return recompute(pSettings);
}

WzResult WzDbPlotSettingsValidatorImpl::setRotation(WzDbPlotSettings* pSettings, int rotation)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!pSettings || rotation < 0 || rotation > 3) return eInvalidInput;
    openForChange(pSettings)->m_rotation = std::int16_t(rotation);
    return recompute(pSettings);
}

namespace
{
void setFlag(WzDbPlotSettingsImpl* s, std::int16_t flag, bool on)
{
    // The bit operations work on int, hence the cast back. Switching on kPlotCentered (4) turns
    // the default flags 688 into 692; switching it off clears that bit alone.
    s->m_plotFlags = std::int16_t(on ? s->m_plotFlags | flag : s->m_plotFlags & ~flag);
}
} // namespace

WzResult WzDbPlotSettingsValidatorImpl::setCentered(WzDbPlotSettings* pSettings, bool centered)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!pSettings) return eInvalidInput;
    setFlag(openForChange(pSettings), WzDbPlotSettingsImpl::kPlotCentered, centered);
    return recompute(pSettings);
}

WzResult WzDbPlotSettingsValidatorImpl::setUseScaleTable(WzDbPlotSettings* pSettings, bool use)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!pSettings) return eInvalidInput;
    // This is the flag that setCustomScale clears and setScaleTableIndex sets; here it changes
    // without a new scale being given.
    setFlag(openForChange(pSettings), WzDbPlotSettingsImpl::kUseStandardScale, use);
    return recompute(pSettings);
}

WzResult WzDbPlotSettingsValidatorImpl::setZoomOnPaperUpdate(WzDbPlotSettings* pSettings, bool on)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!pSettings) return eInvalidInput;
    setFlag(openForChange(pSettings), WzDbPlotSettingsImpl::kZoomToPaperOnUpdate, on);
    // Returns without recompute, unlike the setters of the other two flags.
    return eOk;
}

WzResult WzDbPlotSettingsValidatorImpl::setAreaType(WzDbPlotSettings* pSettings, int type)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!pSettings || type < 0 || type > 5) return eInvalidInput;
    const WzDbPlotSettingsImpl* r = settingsImpl(pSettings);
    // The checks need read access only; the settings are opened for writing once the type is
    // accepted, so a refusal does not get that far.
    WzDbObject::requireReadOpen(pSettings);
    // Four zero coordinates count as no window, so setWindow has to come before the window type.
    if (type == 4 && r->m_windowMin.x == 0.0 && r->m_windowMin.y == 0.0 && r->m_windowMax.x == 0.0 &&
        r->m_windowMax.y == 0.0)
        return eInvalidInput;
    // Model settings cannot plot a layout (5), and layout settings cannot plot limits (2).
    const bool model = (r->m_plotFlags & WzDbPlotSettingsImpl::kModelType) != 0;
    if ((model && type == 5) || (!model && type == 2)) return eInvalidInput;
    WzDbPlotSettingsImpl* s = openForChange(pSettings);
    s->m_plotAreaType = std::int16_t(type);
    if (type == 5)
    {
        setFlag(s, WzDbPlotSettingsImpl::kPlotCentered, false);
        // Scale type 0 means scaled to fit. For the layout area its factor and custom pair go back
        // to 1:1, while the type itself stays 0; other scales are kept.
        if ((s->m_plotFlags & WzDbPlotSettingsImpl::kUseStandardScale) && s->m_standardScaleType == 0)
        {
            s->m_standardScaleFactor = 1.0;
            s->m_customNumerator = 1.0;
            s->m_customDenominator = 1.0;
        }
    }
    return recompute(pSettings);
}

WzResult WzDbPlotSettingsValidatorImpl::setWindow(WzDbPlotSettings* pSettings, double x1, double y1, double x2,
                                                  double y2)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!pSettings) return eInvalidInput;
    WzDbPlotSettingsImpl* s = openForChange(pSettings);
    // The corners may come in any order: (10, 5) and (2, 8) are stored as minimum (2, 5) and
    // maximum (10, 8).
    s->m_windowMin = WzGePoint2d(std::min(x1, x2), std::min(y1, y2));
    s->m_windowMax = WzGePoint2d(std::max(x1, x2), std::max(y1, y2));
    return recompute(pSettings);
}

WzResult WzDbPlotSettingsValidatorImpl::setNamedView(WzDbPlotSettings* pSettings, const WzString& viewName)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!pSettings) return eInvalidInput;
    WzDbDatabase* pDb = pSettings->database();
    // The view is kept as an object id looked up in the database's view table, so without a
    // database there is nothing to store. This throws, where a null argument only returns an
    // error. A name not in the table leaves the settings with no plot view.
    if (!pDb) throw WzError(eNoDatabase);
    openForChange(pSettings)->resolvePlotViewName(pDb, viewName);
    return recompute(pSettings);
}

WzResult WzDbPlotSettingsValidatorImpl::setCustomScale(WzDbPlotSettings* pSettings, double numerator,
                                                       double denominator)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // NaN fails both comparisons and is refused too.
    if (!pSettings || !(numerator > 0.0) || !(denominator > 0.0)) return eInvalidInput;
    WzDbPlotSettingsImpl* s = openForChange(pSettings);
    s->m_customNumerator = numerator;
    s->m_customDenominator = denominator;
    // Without this the settings would still count as using the standard scale, not the pair just
    // stored.
    setFlag(s, WzDbPlotSettingsImpl::kUseStandardScale, false);
    return recompute(pSettings);
}

WzResult WzDbPlotSettingsValidatorImpl::setScaleTableIndex(WzDbPlotSettings* pSettings, int index)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!pSettings || index < 0 || index >= int(std::size(kWzPlotStandardScales))) return eInvalidInput;
    WzDbPlotSettingsImpl* s = openForChange(pSettings);
    // Factor and custom pair are written together with the index so that they agree: index 24
    // gives 1:30 and 0.03333333333333.
    const WzPlotStandardScale& entry = kWzPlotStandardScales[index];
    setFlag(s, WzDbPlotSettingsImpl::kUseStandardScale, true);
    s->m_standardScaleType = std::int16_t(index);
    s->m_standardScaleFactor = entry.factor;
    s->m_customNumerator = entry.numerator;
    s->m_customDenominator = entry.denominator;
    return recompute(pSettings);
}

WzResult WzDbPlotSettingsValidatorImpl::setScaleFromTable(WzDbPlotSettings* pSettings, double factor)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Searched from the end, so the last of several equal scales is taken: 1.0 gives index 16
    // rather than 15 or 0, 0.5 gives 17 and 0.125 gives 34. Index 0 is therefore never chosen
    // here.
    for (int i = int(std::size(kWzPlotStandardScales)) - 1; i >= 0; --i)
    {
        const double d = kWzPlotStandardScales[i].factor - factor;
        // A difference of exactly the tolerance still matches. NaN would pass both comparisons,
        // hence the separate test. Null settings are refused by setScaleTableIndex.
        if (!(d > kScaleTolerance) && !(d < -kScaleTolerance) && !std::isnan(d)) return setScaleTableIndex(pSettings, i);
    }
    return eInvalidInput;
}

WzResult WzDbPlotSettingsValidatorImpl::setStyleSheet(WzDbPlotSettings* pSettings, const WzString& name)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!pSettings) return eInvalidInput;
    WzDbPlotSettingsImpl* s = openForChange(pSettings);
    if (name.isEmpty())
    {
        // An empty name means no style sheet; the tracker is replaced by a fresh one so that it no
        // longer holds the old file name.
        s->m_styleSheet = WzString();
        s->m_styleTracking = WzDbTrackedFileName(WzString(WzDbTrackedFileName::kPlotStyleFeature));
        return eOk;
    }
    for (std::uint32_t i = 0; i < m_styleSheets.length(); ++i)
        if (sameNoCase(m_styleSheets[i], name))
        {
            // The name must be in the list loaded by reloadLists, but the caller's spelling is
            // stored, which may differ from the listed one in case.
            s->m_styleSheet = name;
            s->m_styleTracking.setTrackedFileName(name, pSettings->database(), true);
            return eOk;
        }
    return eInvalidInput;
}

WzResult WzDbPlotSettingsValidatorImpl::resetToDefaults(WzDbPlotSettings* pSettings)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!pSettings) return eInvalidInput;
    WzDbPlotSettingsImpl* s = openForChange(pSettings);
    // Written straight into the members, without selecting a device or media and without
    // recompute. Plot flags, plot view and shade plot values are not part of the reset.
    s->m_imageOrigin = WzGePoint2d(0.0, 0.0);
    s->m_standardScaleFactor = 1.0;
    // These are not the values of a newly made object, which starts with scale type 16 and area
    // type 5 (layout).
    s->m_standardScaleType = 0;
    s->m_styleSheet = WzString();
    s->m_plotAreaType = 0;
    s->m_rotation = 0;
    s->m_paperUnits = 0;
    s->m_customDenominator = 1.0;
    s->m_customNumerator = 1.0;
    s->m_windowMin = s->m_windowMax = s->m_plotOffset = WzGePoint2d(0.0, 0.0);
    s->m_paperWidth = s->m_paperHeight = 0.0;
    s->m_leftMargin = s->m_rightMargin = s->m_topMargin = s->m_bottomMargin = 0.0;
    s->m_mediaName = WzString();
    // The stored spelling, which plotDeviceName reports as "None".
    s->m_deviceName = kNoneDeviceStored;
    s->m_pageSetupName = WzString();
    return eOk;
}
