#pragma once
// A page setup: output device, paper (name, size and margins in millimetres,
// units, rotation), what part of the drawing is plotted at what scale, the
// plot style table, plot flags and shade plot settings. Every layout is one
// (WzDbLayout derives from it). Values come from files; the numeric getters
// return them as stored whatever the paper units say.

#include <cstdint>

#include "database/filing/WzDbTrackedFileName.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "geometry/base/WzGePoint2d.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/text/WzString.h"

class WzDbPlotSettingsImpl : public WzDbObjectImpl
{
public:
    // Plot flags (DXF 70).
    enum : std::int16_t
    {
        kPlotViewportBorders = 1,
        kShowPlotStyles = 2,
        kPlotCentered = 4,
        kPlotHidden = 8,
        kUseStandardScale = 16,
        kPlotPlotStyles = 32,
        kScaleLineweights = 64,
        kPrintLineweights = 128,
        kDrawViewportsFirst = 512,
        kModelType = 1024,
        kZoomToPaperOnUpdate = 4096,
    };

    WzGePoint2d m_imageOrigin;
    double m_standardScaleFactor = 1.0;
    std::int16_t m_standardScaleType = 16;
    WzString m_styleSheet;
    // 0 last screen, 1 extents, 2 limits, 3 view, 4 window, 5 layout.
    std::int16_t m_plotAreaType = 5;
    // 0 none, 1 90 degrees counter-clockwise, 2 180 degrees, 3 90 clockwise.
    std::int16_t m_rotation = 0;
    // 0 inches, 1 millimetres, 2 pixels.
    std::int16_t m_paperUnits = 0;
    double m_customDenominator = 1.0;
    double m_customNumerator = 1.0;
    WzGePoint2d m_windowMax;
    WzGePoint2d m_windowMin;
    WzGePoint2d m_plotOffset;
    double m_paperHeight = 0.0;
    double m_paperWidth = 0.0;
    double m_topMargin = 0.0;
    double m_rightMargin = 0.0;
    double m_bottomMargin = 0.0;
    double m_leftMargin = 0.0;
    WzDbObjectId m_plotViewId;
    WzDbObjectId m_shadePlotId;
    WzString m_mediaName;
    WzString m_deviceName{u"none_device"};
    // Set with the media name by the validator; filed by in-memory filers only.
    WzString m_altMediaName;
    WzDbTrackedFileName m_deviceTracking{WzString(WzDbTrackedFileName::kPlotConfigFeature)};
    WzDbTrackedFileName m_styleTracking{WzString(WzDbTrackedFileName::kPlotStyleFeature)};
    WzString m_pageSetupName;
    std::int16_t m_plotFlags = kUseStandardScale | kPlotPlotStyles | kPrintLineweights | kDrawViewportsFirst;
    std::int16_t m_shadePlotMode = 0;
    std::int16_t m_shadePlotResLevel = 2;
    std::int16_t m_shadePlotCustomDpi = 300;

    // The plot view is the view record of that name in the database's view
    // table (null when there is none).
    void resolvePlotViewName(WzDbDatabase* pDb, const WzString& name);
    // Stores the device name; a name ending in ".pc3" (case counts) is also
    // tracked as a plot configuration file dependency.
    void trackPlotConfigName(const WzString& name, WzDbDatabase* pDb, bool track);
    // The shade plot values of a round-trip chain: "SHADEPLOTID" 330, then
    // "SHADEPLOT" 70 with the resolution level and DPI two and four items on.
    void takeShadePlotData(const WzResBufPtr& head);
    // The shade plot values an older file kept in the round-trip xrecord.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // Before an older version is written: the shade plot values go to the
    // round-trip xrecord (with SAVEROUNDTRIP on).
    void decomposeForSave(WzDbObject* pObject, int version);
};

class WzDbVisualStyle;

// A visual style plots as wireframe when its type is 4 or 5, or when its
// faces are unlit (lighting model 0) and its edges isolines (edge model 1).
bool visualStylePlotsWireframe(const WzDbVisualStyle* pStyle);

class WzDbPlotSettings : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbPlotSettings)

    static WzSmartPtr<WzDbPlotSettings> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Getters: 61 unless open for read. Setters: the write-open step (62).
    WzString pageSetupName() const;
    // "None" for the "none_device" name (any case).
    WzString plotDeviceName() const;
    WzString mediaName() const;
    // The plot view record's name; empty for none or one that cannot open.
    WzString plotViewName() const;
    void paperMargins(double& left, double& bottom, double& right, double& top) const;
    double leftMargin() const;
    double bottomMargin() const;
    double topMargin() const;
    void paperSize(double& width, double& height) const;
    void plotOffset(double& x, double& y) const;
    void imageOrigin(double& x, double& y) const;
    std::int16_t paperUnits() const;
    std::int16_t paperRotation() const;
    std::int16_t plotAreaType() const;
    std::int16_t standardScaleType() const;
    void plotWindow(double& minX, double& minY, double& maxX, double& maxY) const;
    void customScale(double& numerator, double& denominator) const;
    double standardScaleFactor() const;
    WzString styleSheet() const;
    std::int16_t plotFlags() const;

    bool showsPlotStyles() const;
    bool isCentered() const;
    bool plotsHidden() const;
    bool usesStandardScale() const;
    bool usesPlotStyles() const;
    bool scalesLineweights() const;
    bool printsLineweights() const;
    bool drawsViewportsFirst() const;
    bool isModelType() const;
    void setPlotsHidden(bool on);
    void setModelType(bool on);

    std::int16_t shadePlotMode() const;
    WzDbObjectId shadePlotObjectId() const;
    std::int16_t shadePlotResLevel() const;
    std::int16_t shadePlotCustomDpi() const;
    // Modes 4 and 5 need an object: 5 "Invalid input", nothing changes. Any
    // other mode is stored and clears the object.
    WzResult setShadePlotMode(std::int16_t mode);
    // The object is kept for modes 4 and 5 only.
    WzResult setShadePlot(std::int16_t mode, const WzDbObjectId& objectId);
    // True without a shade plot object (or an erased one); otherwise by the
    // object's kind. Objects of classes not built yet count as wireframe.
    bool shadePlotIsWireframe() const;
    bool shadePlotIsShaded() const { return !shadePlotIsWireframe(); }

    // The "PLOTTRANSPARENCY" extended data holding 1.
    bool plotTransparency() const;
    void setPlotTransparency(bool on);

    // Copies the plot settings (not a layout's own fields) through an
    // in-memory filer: 20 for null, 39 for another class.
    void copyContentsFrom(const WzRxObject* pSource) override;

    void subClose() override;
    WzResult subErase(bool erasing) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbPlotSettings(WzDbPlotSettingsImpl* pImpl) noexcept;
};

using WzDbPlotSettingsPtr = WzSmartPtr<WzDbPlotSettings>;
