/*
 * Holds shared lists of style sheets, devices and media, and serves page setups passed in by the
 * caller. The chosen device and medium are kept as positions in those lists, so a position means
 * something only together with the list it was taken from. Selecting a device comes before
 * selecting a medium, since the media belong to the current device. The public setters take the
 * page setup to change, while the selection steps change the state kept here.
 */
#pragma once
// The validator of this system: the lists, the selection of device and
// media, and the setters of WzDbPlotSettingsValidator.

#include <mutex>

#include "database/layouts/WzDbPlotSettingsValidator.h"

class WzDbPlotSettingsImpl;

// No page setup is remembered between calls: the fields hold lists and positions only, so one
// object can serve many setups in turn.
class WzDbPlotSettingsValidatorImpl : public WzDbPlotSettingsValidator
{
public:
    WzDbPlotSettingsValidatorImpl() = default;

    WzResult setDevice(WzDbPlotSettings* pSettings, const WzString& device, const WzString& media) override;
    WzResult setMedia(WzDbPlotSettings* pSettings, const WzString& media) override;
    WzResult setOrigin(WzDbPlotSettings* pSettings, double x, double y) override;
    WzResult setPaperUnits(WzDbPlotSettings* pSettings, int units) override;
    WzResult setRotation(WzDbPlotSettings* pSettings, int rotation) override;
    WzResult setCentered(WzDbPlotSettings* pSettings, bool centered) override;
    WzResult setAreaType(WzDbPlotSettings* pSettings, int type) override;
    WzResult setWindow(WzDbPlotSettings* pSettings, double x1, double y1, double x2, double y2) override;
    WzResult setNamedView(WzDbPlotSettings* pSettings, const WzString& viewName) override;
    WzResult setUseScaleTable(WzDbPlotSettings* pSettings, bool use) override;
    WzResult setCustomScale(WzDbPlotSettings* pSettings, double numerator, double denominator) override;
    WzResult setStyleSheet(WzDbPlotSettings* pSettings, const WzString& name) override;
    WzResult setScaleTableIndex(WzDbPlotSettings* pSettings, int index) override;
    WzResult setScaleFromTable(WzDbPlotSettings* pSettings, double factor) override;
    void appendDeviceNames(WzArray<WzString>& names) override;
    WzResult appendMediaNames(const WzDbPlotSettings* pSettings, WzArray<WzString>& names) override;
    WzString mediaDisplayNameAt(const WzDbPlotSettings* pSettings, int index) override;
    WzString mediaDisplayName(const WzDbPlotSettings* pSettings, const WzString& canonicalName) override;
    WzResult fitMedia(WzDbPlotSettings* pSettings, double width, double height, int units, bool printable) override;
    WzResult appendStyleSheetNames(WzArray<WzString>& names) override;
    void reloadLists(const WzDbPlotSettings* pSettings) override;
    WzResult setZoomOnPaperUpdate(WzDbPlotSettings* pSettings, bool on) override;
    WzResult resetToDefaults(WzDbPlotSettings* pSettings) override;
    WzResult recompute(WzDbPlotSettings* pSettings) override;
    WzResult applyMedia(WzDbPlotSettings* pSettings, const WzString& media, bool updateAlternative) override;

    // The selection steps (0 or 5).
    WzResult selectDevice(const WzDbPlotSettings* pSettings, const WzString& name);
    WzResult rebuildMediaList(const WzDbPlotSettings* pSettings);
    WzResult selectMedia(const WzString& name);
    // The closest media's canonical name (empty for none); width, height and
    // units become its own, turned tells whether it fits better turned.
    WzString closestMedia(double& width, double& height, int& units, bool printable, bool& turned) const;

    // Hands out the live list, not a copy, and takes no lock. Don't keep the reference across a
    // call that may rebuild the list.
    const WzArray<WzPlotMediaRecord>& media() const noexcept { return m_media; }
    int currentMedia() const noexcept { return m_currentMedia; }
    int currentDevice() const noexcept { return m_currentDevice; }

private:
    WzDbPlotSettingsValidatorPE* extension() const;

    // recompute holds this for its whole run. It is recursive so that a method already holding it
    // can call recompute on the same thread without a deadlock.
    std::recursive_mutex m_lock;
    WzArray<WzString> m_styleSheets;
    WzArray<WzString> m_devices;
    WzArray<WzPlotMediaRecord> m_media;
    // -1 means that nothing is selected, so test for it before using either position as an index.
    int m_currentMedia = -1;
    int m_currentDevice = -1;
};
