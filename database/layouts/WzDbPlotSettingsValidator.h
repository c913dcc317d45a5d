#pragma once
// The only code that changes the device, paper, plot area, scale, rotation
// and origin of a page setup (a plot settings object or a layout). It keeps
// the devices, the media (paper sizes) of the current device and the plot
// style tables; every setter checks its value against them, writes the
// fields and brings the derived fields (image origin, fit scale, centred
// offset) up to date. Results: 0, or 5 "Invalid input" for a refused value
// unless said otherwise.
//
// Here the device list holds only "None", whose media are 46 built-in paper
// sizes. Devices, media, printable areas and style sheets of real output
// devices come from a protocol extension (WzDbPlotSettingsValidatorPE) that
// a host may register on the validator's class.

#include <cstdint>

#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

class WzDbPlotSettings;

// One paper size: lengths in the record's units (0 inches, 1 millimetres,
// 2 pixels); margins not known are negative infinity.
struct WzPlotMediaRecord
{
    WzPlotMediaRecord();
    WzString canonicalName;
    WzString displayName;
    double width = 0.0;
    double height = 0.0;
    double leftMargin;
    double topMargin;
    double rightMargin;
    double bottomMargin;
    std::int32_t units = 1;
};

class WzDbPlotSettingsValidator : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbPlotSettingsValidator)

    // Setters: the settings must be open for write (62 otherwise, from the
    // write-open step); null settings give 5.
    virtual WzResult setDevice(WzDbPlotSettings* pSettings, const WzString& device, const WzString& media) = 0;
    virtual WzResult setMedia(WzDbPlotSettings* pSettings, const WzString& media) = 0;
    virtual WzResult setOrigin(WzDbPlotSettings* pSettings, double x, double y) = 0;
    virtual WzResult setPaperUnits(WzDbPlotSettings* pSettings, int units) = 0;
    virtual WzResult setRotation(WzDbPlotSettings* pSettings, int rotation) = 0;
    virtual WzResult setCentered(WzDbPlotSettings* pSettings, bool centered) = 0;
    virtual WzResult setAreaType(WzDbPlotSettings* pSettings, int type) = 0;
    virtual WzResult setWindow(WzDbPlotSettings* pSettings, double x1, double y1, double x2, double y2) = 0;
    // 122 is thrown for settings without a database.
    virtual WzResult setNamedView(WzDbPlotSettings* pSettings, const WzString& viewName) = 0;
    virtual WzResult setUseScaleTable(WzDbPlotSettings* pSettings, bool use) = 0;
    virtual WzResult setCustomScale(WzDbPlotSettings* pSettings, double numerator, double denominator) = 0;
    virtual WzResult setStyleSheet(WzDbPlotSettings* pSettings, const WzString& name) = 0;
    // 0 to 34; 0 means scaled to fit.
    virtual WzResult setScaleTableIndex(WzDbPlotSettings* pSettings, int index) = 0;
    // The table entry whose factor lies within 1e-5 of the value, searched
    // from the last index down.
    virtual WzResult setScaleFromTable(WzDbPlotSettings* pSettings, double factor) = 0;
    virtual void appendDeviceNames(WzArray<WzString>& names) = 0;
    virtual WzResult appendMediaNames(const WzDbPlotSettings* pSettings, WzArray<WzString>& names) = 0;
    // Empty for a refused device or an index past the list; 28 is thrown for
    // a negative index.
    virtual WzString mediaDisplayNameAt(const WzDbPlotSettings* pSettings, int index) = 0;
    virtual WzString mediaDisplayName(const WzDbPlotSettings* pSettings, const WzString& canonicalName) = 0;
    // The media closest to the size (units 0 to 2), turned when that fits
    // better; the printable flag compares printable sizes.
    virtual WzResult fitMedia(WzDbPlotSettings* pSettings, double width, double height, int units,
                              bool printable) = 0;
    virtual WzResult appendStyleSheetNames(WzArray<WzString>& names) = 0;
    // Rebuilds the lists (devices: "None", then the extension's); with
    // settings (open for read) their device and media are selected.
    virtual void reloadLists(const WzDbPlotSettings* pSettings) = 0;
    virtual WzResult setZoomOnPaperUpdate(WzDbPlotSettings* pSettings, bool on) = 0;
    virtual WzResult resetToDefaults(WzDbPlotSettings* pSettings) = 0;
    // Brings image origin, fit scale and centred offset up to date: 0, 122
    // without database, 21 for a missing source view, 5 for a zero
    // denominator or a scale that is no number (nothing written), or the
    // code of an error raised inside.
    virtual WzResult recompute(WzDbPlotSettings* pSettings) = 0;
    virtual WzResult applyMedia(WzDbPlotSettings* pSettings, const WzString& media, bool updateAlternative) = 0;

protected:
    WzDbPlotSettingsValidator() = default;
};

using WzDbPlotSettingsValidatorPtr = WzSmartPtr<WzDbPlotSettingsValidator>;

// What a host registers on the validator's class to bring real devices.
class WzDbPlotSettingsValidatorPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbPlotSettingsValidatorPE)

    virtual void appendDeviceNames(WzArray<WzString>& names) = 0;
    // Non-zero on failure.
    virtual WzResult fillMediaList(const WzString& device, WzArray<WzPlotMediaRecord>& media) = 0;
    // A display name.
    virtual WzString defaultMediaName(const WzString& device) = 0;
    // Fills in margins that are not known; non-zero goes to the caller.
    virtual WzResult completeMediaRecord(const WzString& device, WzPlotMediaRecord& record) = 0;
    virtual void appendStyleSheetNames(WzArray<WzString>& names) = 0;

protected:
    WzDbPlotSettingsValidatorPE() = default;
};

// A new validator with its lists loaded (what the host services keep).
WzDbPlotSettingsValidatorPtr newPlotSettingsValidator();
// The validator of the database's host services; null without them.
WzDbPlotSettingsValidator* plotSettingsValidatorOf(class WzDbHostAppServices* pServices);

// The built-in media of the device "None" and the standard scales.
struct WzPlotStandardScale
{
    double numerator;
    double denominator;
    double factor;
};
extern const WzPlotStandardScale kWzPlotStandardScales[35];
std::uint32_t builtInMediaCount() noexcept;
WzPlotMediaRecord builtInMedia(std::uint32_t index);
