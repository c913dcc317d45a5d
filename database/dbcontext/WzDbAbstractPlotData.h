#pragma once
// One interface to the plot-time settings of what can be plotted: the scale,
// plot style table, shade plot, hidden-line and transparency settings that a
// paper-space viewport keeps in its own fields and a layout in its plot
// settings. Each kind carries one stateless static implementation as a
// protocol extension; every operation takes the object first (63 for an
// object of another class).
//
// WzDbSetPlotSettingsPE stores plot settings fields as given, without the
// checks of the plot settings' own setters.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGePoint2d.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"

class WzDbAbstractPlotData : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbAbstractPlotData)

    // Copies scale, plot style table, shade plot, hidden-line and
    // transparency settings from any object with plot data (63 without).
    virtual void copyFrom(WzRxObject* obj, const WzRxObject* source) const;
    virtual bool useStandardScale(const WzRxObject* obj) const = 0;
    virtual double customScale(const WzRxObject* obj) const = 0;
    virtual void setCustomScale(WzRxObject* obj, double scale) const = 0;
    // In the plot settings' numbering of standard scales.
    virtual std::int32_t standardScaleType(const WzRxObject* obj) const = 0;
    virtual void setStandardScaleType(WzRxObject* obj, std::int32_t type) const = 0;
    virtual WzString plotStyleSheet(const WzRxObject* obj) const = 0;
    virtual void setPlotStyleSheet(WzRxObject* obj, const WzString& name) const = 0;
    virtual std::int32_t shadePlot(const WzRxObject* obj) const = 0;
    virtual void setShadePlot(WzRxObject* obj, std::int32_t mode, const WzDbObjectId& id) const = 0;
    virtual void setShadePlot(WzRxObject* obj, std::int32_t mode) const = 0;
    virtual WzDbObjectId shadePlotId(const WzRxObject* obj) const = 0;
    virtual bool plotHidden(const WzRxObject* obj) const = 0;
    virtual void setPlotHidden(WzRxObject* obj, bool on) const = 0;
    virtual bool isWireframePlot(const WzRxObject* obj) const = 0;
    bool isShadedPlot(const WzRxObject* obj) const { return !isWireframePlot(obj); }
    virtual bool plotTransparency(const WzRxObject* obj) const = 0;
    virtual void setPlotTransparency(WzRxObject* obj, bool on) const = 0;
    virtual bool modelType(const WzRxObject* obj) const = 0;
    virtual void setModelType(WzRxObject* obj, bool on) const = 0;
};

// A viewport entity's own plot settings; its transparency is its layout's.
class WzDbAbstractPlotDataForDbViewport : public WzDbAbstractPlotData
{
    WZ_RX_DECLARE_MEMBERS(WzDbAbstractPlotDataForDbViewport)

    bool useStandardScale(const WzRxObject* obj) const override;
    double customScale(const WzRxObject* obj) const override;
    // Not above 1e-10, or not finite: 5.
    void setCustomScale(WzRxObject* obj, double scale) const override;
    std::int32_t standardScaleType(const WzRxObject* obj) const override;
    // Values outside the plot numbering (and 33) set 1:1.
    void setStandardScaleType(WzRxObject* obj, std::int32_t type) const override;
    WzString plotStyleSheet(const WzRxObject* obj) const override;
    void setPlotStyleSheet(WzRxObject* obj, const WzString& name) const override;
    std::int32_t shadePlot(const WzRxObject* obj) const override;
    void setShadePlot(WzRxObject* obj, std::int32_t mode, const WzDbObjectId& id) const override;
    void setShadePlot(WzRxObject* obj, std::int32_t mode) const override;
    WzDbObjectId shadePlotId(const WzRxObject* obj) const override;
    bool plotHidden(const WzRxObject* obj) const override;
    void setPlotHidden(WzRxObject* obj, bool on) const override;
    bool isWireframePlot(const WzRxObject* obj) const override;
    // Off when the viewport lies on no layout that opens.
    bool plotTransparency(const WzRxObject* obj) const override;
    // Needs the viewport open for read only: the layout is written.
    void setPlotTransparency(WzRxObject* obj, bool on) const override;
    bool modelType(const WzRxObject* obj) const override;
    void setModelType(WzRxObject* obj, bool on) const override;

    // The standard scale numberings of viewports and plot settings.
    static std::int32_t plotScaleTypeOfViewport(std::int32_t viewportType) noexcept;
    static std::int16_t viewportScaleTypeOfPlot(std::int32_t plotType) noexcept;
};

// Plot settings (and so layouts). Scale and plot style table are the page
// setup's own business: their setters here do nothing.
class WzDbAbstractPlotDataForDbPlotSettings : public WzDbAbstractPlotData
{
    WZ_RX_DECLARE_MEMBERS(WzDbAbstractPlotDataForDbPlotSettings)

    bool useStandardScale(const WzRxObject* obj) const override;
    // Numerator over denominator; 0 for a zero or non-finite quotient.
    double customScale(const WzRxObject* obj) const override;
    void setCustomScale(WzRxObject* obj, double scale) const override;
    std::int32_t standardScaleType(const WzRxObject* obj) const override;
    void setStandardScaleType(WzRxObject* obj, std::int32_t type) const override;
    WzString plotStyleSheet(const WzRxObject* obj) const override;
    void setPlotStyleSheet(WzRxObject* obj, const WzString& name) const override;
    std::int32_t shadePlot(const WzRxObject* obj) const override;
    void setShadePlot(WzRxObject* obj, std::int32_t mode, const WzDbObjectId& id) const override;
    // Modes 4 and 5 need an object: 5, nothing changes.
    void setShadePlot(WzRxObject* obj, std::int32_t mode) const override;
    WzDbObjectId shadePlotId(const WzRxObject* obj) const override;
    bool plotHidden(const WzRxObject* obj) const override;
    void setPlotHidden(WzRxObject* obj, bool on) const override;
    bool isWireframePlot(const WzRxObject* obj) const override;
    bool plotTransparency(const WzRxObject* obj) const override;
    void setPlotTransparency(WzRxObject* obj, bool on) const override;
    bool modelType(const WzRxObject* obj) const override;
    void setModelType(WzRxObject* obj, bool on) const override;
};

// Raw setters of plot settings fields. Each answers 417 for a null object
// and 0 otherwise; the write-open step's failures (62) are thrown.
class WzDbSetPlotSettingsPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbSetPlotSettingsPE)

    // A name ending in ".pc3" (any case) is also tracked as the plot
    // configuration file.
    virtual WzResult setPlotCfgName(WzRxObject* obj, const WzString& name) const;
    virtual WzResult setPlotLayoutFlags(WzRxObject* obj, std::int16_t flags) const;
    virtual WzResult setPlotPaperMargins(WzRxObject* obj, double left, double bottom, double right,
                                         double top) const;
    virtual WzResult setPlotPaperSize(WzRxObject* obj, double width, double height) const;
    virtual WzResult setCanonicalMediaName(WzRxObject* obj, const WzString& name) const;
    virtual WzResult setPlotOrigin(WzRxObject* obj, const WzGePoint2d& origin) const;
    virtual WzResult setPlotPaperUnits(WzRxObject* obj, std::int16_t units) const;
    virtual WzResult setPlotRotation(WzRxObject* obj, std::int16_t rotation) const;
    virtual WzResult setPlotType(WzRxObject* obj, std::int16_t type) const;
    virtual WzResult setPlotWindowArea(WzRxObject* obj, double minX, double minY, double maxX,
                                       double maxY) const;
    virtual WzResult setPlotViewId(WzRxObject* obj, const WzDbObjectId& viewId) const;
    virtual WzResult setCustomPrintScale(WzRxObject* obj, double numerator, double denominator) const;
    // Always tracked as the plot style file.
    virtual WzResult setCurrentStyleSheet(WzRxObject* obj, const WzString& name) const;
    virtual WzResult setStdScaleType(WzRxObject* obj, std::int16_t type) const;
    virtual WzResult setStdScale(WzRxObject* obj, double scale) const;
};

// The plot data protocol of an object; viewports and plot settings answer
// theirs also while it is not attached. Null for other objects.
WzSmartPtr<WzDbAbstractPlotData> plotDataOf(const WzRxObject* pObject);

WzRxObject* wzViewportPlotData();
WzRxObject* wzPlotSettingsPlotData();
WzRxObject* wzSetPlotSettingsPE();
