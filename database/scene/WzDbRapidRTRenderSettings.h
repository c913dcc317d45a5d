#pragma once
// Render settings of the rapid RT renderer: the common part and the
// renderer's target, level, time, lighting model and filter.

#include <cstdint>

#include "database/scene/WzDbRenderSettings.h"

class WzDbRapidRTRenderSettingsImpl;

class WzDbRapidRTRenderSettings : public WzDbRenderSettings
{
    WZ_RX_DECLARE_MEMBERS(WzDbRapidRTRenderSettings)
    WZ_DB_FILES_OWN_STATE(WzDbRenderSettings)

    static WzSmartPtr<WzDbRapidRTRenderSettings> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // The common parts and every rapid RT value but the class version.
    virtual bool equals(const WzDbRapidRTRenderSettings* pOther) const;

    // The common traits, then the rapid RT ones; a render target of 2 passes
    // 0 for target, level and time.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;

    // The trailing flag goes at the end of the common part in files of
    // AC1027 maintenance 57 and at the end of this part in all others.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbRapidRTRenderSettings(WzDbRapidRTRenderSettingsImpl* pImpl) noexcept;
};

class WzDbRapidRTRenderSettingsImpl : public WzDbRenderSettingsImpl
{
public:
    std::int32_t m_rapidRTVersion = 3;
    std::int32_t m_renderTarget = 0;
    std::int32_t m_renderLevel = 1;
    std::int32_t m_renderTime = 1;
    std::int32_t m_lightingModel = 1;
    std::int32_t m_filterType = 0;
    // Floats, kept as the doubles they widen to.
    double m_filterWidth = 1.0;
    double m_filterHeight = 1.0;
    // The class version the last read found; not state of the object.
    std::int32_t m_rapidRTVersionRead = 3;

    bool isRapidRTKind() const override { return true; }
};
