#include "database/scene/WzDbMentalRayRenderSettings.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbRenderFiling.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

WZ_DB_DEFINE_MEMBERS(WzDbMentalRayRenderSettings, WzDbRenderSettings, AcDbMentalRayRenderSettings)
WZ_DB_DEFINE_CREATOR(AcDbMentalRayRenderSettings, &WzDbMentalRayRenderSettings::pseudoConstructor)

namespace
{
WzDbMentalRayRenderSettingsImpl* mentalRayImpl(const WzDbMentalRayRenderSettings* p) noexcept
{
    return static_cast<WzDbMentalRayRenderSettingsImpl*>(WzDbObjectImpl::getImpl(p));
}

// The rows of WzDbMentalRayRenderSettings.fields.def as one visit.
#define WZ_ROWS MentalRayFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbMentalRayRenderSettings.fields.def"
#include "database/filing/WzDbFieldRows.inc"

struct MentalRayFiledClass
{
    using Impl = WzDbMentalRayRenderSettingsImpl;
    using Rows = MentalRayFieldRows;
    static constexpr bool kLeavesFailedRead = true;
};

const char16_t kMentalRayMarker[] = u"AcDbMentalRayRenderSettings";
} // namespace

WzDbMentalRayRenderSettings::WzDbMentalRayRenderSettings(WzDbMentalRayRenderSettingsImpl* pImpl) noexcept
    : WzDbRenderSettings(pImpl)
{
}

WzSmartPtr<WzDbMentalRayRenderSettings> WzDbMentalRayRenderSettings::createObject()
{
    return wzCreateObjectWithImpl<WzDbMentalRayRenderSettings, WzDbMentalRayRenderSettingsImpl>();
}

WzRxObjectPtr WzDbMentalRayRenderSettings::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

bool WzDbMentalRayRenderSettings::equals(const WzDbMentalRayRenderSettings* pOther) const
{
    if (!equalsBase(pOther)) return false;
    // Every value but the class version, exactly (a NaN never equals).
    const WzDbMentalRayRenderSettingsImpl& a = *mentalRayImpl(this);
    const WzDbMentalRayRenderSettingsImpl& b = *mentalRayImpl(pOther);
    bool equal = true;
    const auto same = [&](const auto& x, const auto& y) { equal = equal && x == y; };
    same(a.m_minSamples, b.m_minSamples), same(a.m_maxSamples, b.m_maxSamples);
    same(a.m_samplingFilterType, b.m_samplingFilterType), same(a.m_filterWidth, b.m_filterWidth);
    same(a.m_filterHeight, b.m_filterHeight), same(a.m_contrastRed, b.m_contrastRed);
    same(a.m_contrastGreen, b.m_contrastGreen), same(a.m_contrastBlue, b.m_contrastBlue);
    same(a.m_contrastAlpha, b.m_contrastAlpha), same(a.m_shadowMode, b.m_shadowMode);
    same(a.m_shadowMapsEnabled, b.m_shadowMapsEnabled), same(a.m_rayTracingEnabled, b.m_rayTracingEnabled);
    same(a.m_rayTraceReflection, b.m_rayTraceReflection), same(a.m_rayTraceRefraction, b.m_rayTraceRefraction);
    same(a.m_rayTraceMaximum, b.m_rayTraceMaximum);
    same(a.m_globalIlluminationEnabled, b.m_globalIlluminationEnabled), same(a.m_giSampleCount, b.m_giSampleCount);
    same(a.m_giSampleRadiusEnabled, b.m_giSampleRadiusEnabled), same(a.m_giSampleRadius, b.m_giSampleRadius);
    same(a.m_photonsPerLight, b.m_photonsPerLight), same(a.m_photonTraceReflection, b.m_photonTraceReflection);
    same(a.m_photonTraceRefraction, b.m_photonTraceRefraction), same(a.m_photonTraceMaximum, b.m_photonTraceMaximum);
    same(a.m_finalGatheringEnabled, b.m_finalGatheringEnabled), same(a.m_finalGatheringRays, b.m_finalGatheringRays);
    same(a.m_fgRadiusMinEnabled, b.m_fgRadiusMinEnabled), same(a.m_fgRadiusMaxEnabled, b.m_fgRadiusMaxEnabled);
    same(a.m_fgRadiusInPixels, b.m_fgRadiusInPixels), same(a.m_fgRadiusMin, b.m_fgRadiusMin);
    same(a.m_fgRadiusMax, b.m_fgRadiusMax), same(a.m_lightLuminanceScale, b.m_lightLuminanceScale);
    same(a.m_diagnosticMode, b.m_diagnosticMode), same(a.m_diagnosticGridMode, b.m_diagnosticGridMode);
    same(a.m_diagnosticGridSize, b.m_diagnosticGridSize), same(a.m_diagnosticPhotonMode, b.m_diagnosticPhotonMode);
    same(a.m_diagnosticSamples, b.m_diagnosticSamples), same(a.m_diagnosticBspMode, b.m_diagnosticBspMode);
    same(a.m_exportMiEnabled, b.m_exportMiEnabled), same(a.m_miFileName, b.m_miFileName);
    same(a.m_tileSize, b.m_tileSize), same(a.m_tileOrder, b.m_tileOrder), same(a.m_memoryLimit, b.m_memoryLimit);
    same(a.m_energyMultiplier, b.m_energyMultiplier);
    return equal;
}

WZ_FILED_OBJECT_DWG(WzDbMentalRayRenderSettings, WzDbRenderSettings, MentalRayFiledClass)

WzResult WzDbMentalRayRenderSettings::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbRenderSettings::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(kMentalRayMarker))) return eOk;
    return wzfields::readDxfInOrder(pFiler, *mentalRayImpl(this), MentalRayFieldRows{}) ? eOk : eBadDxfSequence;
}

void WzDbMentalRayRenderSettings::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbRenderSettings::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(kMentalRayMarker));
    wzfields::writeDxfTable(pFiler, *mentalRayImpl(this), MentalRayFieldRows{});
}
