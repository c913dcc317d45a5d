#pragma once
// Render settings of the mental ray renderer: the common part and the
// renderer's sampling, shadow, ray-tracing, illumination, diagnostic and
// output parameters.

#include <cstdint>

#include "database/scene/WzDbRenderSettings.h"
#include "database/scene/WzDbRenderSettingsXdicHelper.h"
#include "runtime/text/WzString.h"

class WzDbMentalRayRenderSettingsImpl;

class WzDbMentalRayRenderSettings : public WzDbRenderSettings
{
    WZ_RX_DECLARE_MEMBERS(WzDbMentalRayRenderSettings)
    WZ_DB_FILES_OWN_STATE(WzDbRenderSettings)

    static WzSmartPtr<WzDbMentalRayRenderSettings> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // The common parts, every mental ray value but the class version, and
    // the three xrecord values, each read from its own object.
    virtual bool equals(const WzDbMentalRayRenderSettings* pOther) const;

    // The common traits, then the mental ray ones: the table's values, the
    // xrecord values (an index 71 outside 0 to 5 skips its setter) and the
    // render global's xrecord value (0 without a render global).
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbMentalRayRenderSettings(WzDbMentalRayRenderSettingsImpl* pImpl) noexcept;
};

class WzDbMentalRayRenderSettingsImpl : public WzDbRenderSettingsImpl, public WzDbRenderSettingsXdicHelper
{
public:
    // "ADSK_XREC_MENTALRAYSETTINGSINFO": (70: 2), (71: 4), (72: 0).
    WzString xrecordKey() const override;
    WzResBufPtr defaultXrecordData() const override;

    std::int32_t m_mentalRayVersion = 2;
    std::int32_t m_minSamples = -1;
    std::int32_t m_maxSamples = 0;
    std::int32_t m_samplingFilterType = 0;
    double m_filterWidth = 1.0;
    double m_filterHeight = 1.0;
    // Floats, kept as the doubles they widen to.
    double m_contrastRed = double(0.1f);
    double m_contrastGreen = double(0.1f);
    double m_contrastBlue = double(0.1f);
    double m_contrastAlpha = double(0.1f);
    std::int32_t m_shadowMode = 0;
    bool m_shadowMapsEnabled = true;
    bool m_rayTracingEnabled = true;
    std::int32_t m_rayTraceReflection = 2;
    std::int32_t m_rayTraceRefraction = 2;
    std::int32_t m_rayTraceMaximum = 4;
    bool m_globalIlluminationEnabled = false;
    std::int32_t m_giSampleCount = 500;
    bool m_giSampleRadiusEnabled = false;
    double m_giSampleRadius = 1.0;
    std::int32_t m_photonsPerLight = 10000;
    std::int32_t m_photonTraceReflection = 5;
    std::int32_t m_photonTraceRefraction = 5;
    std::int32_t m_photonTraceMaximum = 5;
    bool m_finalGatheringEnabled = false;
    std::int32_t m_finalGatheringRays = 1000;
    bool m_fgRadiusMinEnabled = false;
    bool m_fgRadiusMaxEnabled = false;
    bool m_fgRadiusInPixels = false;
    double m_fgRadiusMin = 1.0;
    double m_fgRadiusMax = 1.0;
    double m_lightLuminanceScale = 1500.0;
    std::int32_t m_diagnosticMode = 0;
    std::int32_t m_diagnosticGridMode = 0;
    double m_diagnosticGridSize = 10.0;
    std::int32_t m_diagnosticPhotonMode = 0;
    bool m_diagnosticSamples = false;
    std::int32_t m_diagnosticBspMode = 0;
    bool m_exportMiEnabled = false;
    WzString m_miFileName;
    std::int32_t m_tileSize = 32;
    std::int32_t m_tileOrder = 0;
    std::int32_t m_memoryLimit = 1048;
    double m_energyMultiplier = 1.0;
};
