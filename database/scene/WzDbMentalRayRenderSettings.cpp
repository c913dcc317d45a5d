/*
 * Implements a render settings object whose state lives partly in its Impl fields and partly in an
 * xrecord that is read on demand. Filing goes through a table of field rows bound to the class by
 * a macro, while equality and the transfer to the renderer traits name each field by hand. One
 * small table of group codes and defaults serves the comparison, the default xrecord and the
 * traits transfer, so the three agree on which extra values exist. A field added to the Impl
 * therefore has to be considered in the rows, in the comparison and in the transfer separately.
 */
#include "database/scene/WzDbMentalRayRenderSettings.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbRenderFiling.h"
#include "database/scene/WzDbRenderGlobal.h"
#include "database/scene/WzDbRenderLookups.h"
#include "gi/WzGiRenderTraits.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

WZ_DB_DEFINE_MEMBERS(WzDbMentalRayRenderSettings, WzDbRenderSettings, AcDbMentalRayRenderSettings)
WZ_DB_DEFINE_CREATOR(AcDbMentalRayRenderSettings, &WzDbMentalRayRenderSettings::pseudoConstructor)

namespace
{
// Unchecked downcast to the concrete Impl. It holds because the constructor accepts only a
// WzDbMentalRayRenderSettingsImpl and createObject pairs the two types. A const object still
// yields a non-const Impl pointer, so const callers must keep from writing through it.
WzDbMentalRayRenderSettingsImpl* mentalRayImpl(const WzDbMentalRayRenderSettings* p) noexcept
{
    return static_cast<WzDbMentalRayRenderSettingsImpl*>(WzDbObjectImpl::getImpl(p));
}

// The rows of WzDbMentalRayRenderSettings.fields.def as one visit.
#define WZ_ROWS MentalRayFieldRows
// Both macros must be defined before the include below, which uses them to produce
// MentalRayFieldRows; the filing description that follows names that type.
#define WZ_ROWS_TABLE "database/scene/WzDbMentalRayRenderSettings.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// Compile-time description handed to WZ_FILED_OBJECT further down: the Impl that holds the values,
// the rows to visit and the constants that adjust the filing.
struct MentalRayFiledClass
{
    static constexpr const char16_t* kMarker = u"AcDbMentalRayRenderSettings";
    static constexpr WzResult kDxfOutOfOrder = eBadDxfSequence;
    static constexpr const char16_t kNonFiniteName[] = u"Mental ray render settings";
    using Impl = WzDbMentalRayRenderSettingsImpl;
    using Rows = MentalRayFieldRows;
    static constexpr bool kLeavesFailedRead = true;
};


// The xrecord values: group code and default, in group order.
struct MentalRayXrecordValue
{
    int code;
    // Sixteen bits wide, matching both newInt16Buffer and readXrecordInt16; DXF groups 70 to 72
    // carry 16-bit integers.
    std::int16_t defaultValue;
};
// Positions matter as well as codes: subSetAttributes picks entries 0, 1 and 2 by index, so
// reordering the rows would send values to the wrong setters. New rows belong at the end.
constexpr MentalRayXrecordValue kMentalRayXrecordValues[] = {{70, 2}, {71, 4}, {72, 0}};

// Group 71 picks one of these sampling multipliers.
constexpr double kMentalRaySamplingSteps[] = {0.0, 0.125, 0.25, 0.5, 1.0, 2.0};

// Reads the value from the object's xrecord at each call, with the table's default as the
// fallback. The Impl caches none of these values, so there is no copy to keep in step.
std::int16_t mentalRayXrecordValue(const WzDbMentalRayRenderSettings* p, const MentalRayXrecordValue& v)
{
    return readXrecordInt16(*mentalRayImpl(p), p, v.code, v.defaultValue);
}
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
    // The base comparison runs first, and pOther's Impl is not touched until it has succeeded.
    if (!equalsBase(pOther)) return false;
    // Every value but the class version, exactly (a NaN never equals).
    const WzDbMentalRayRenderSettingsImpl& a = *mentalRayImpl(this);
    const WzDbMentalRayRenderSettingsImpl& b = *mentalRayImpl(pOther);
    bool equal = true;
    // Once a pair differs, equal stays false and later pairs are no longer compared. The arguments
    // are still evaluated, so the xrecord reads in the loop below happen even after a mismatch.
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
    for (const MentalRayXrecordValue& v : kMentalRayXrecordValues)
        same(mentalRayXrecordValue(this, v), mentalRayXrecordValue(pOther, v));
    return equal;
}

// Supplies the DWG and DXF read and write overrides declared in the header, which have no
// hand-written bodies here.
WZ_FILED_OBJECT(WzDbMentalRayRenderSettings, WzDbRenderSettings, MentalRayFiledClass)

WzString WzDbMentalRayRenderSettingsImpl::xrecordKey() const { return WzString(u"ADSK_XREC_MENTALRAYSETTINGSINFO"); }

// Builds a linked chain with one buffer per table row and returns its head: 70 holding 2, then 71
// holding 4, then 72 holding 0.
WzResBufPtr WzDbMentalRayRenderSettingsImpl::defaultXrecordData() const
{
    WzResBufPtr pHead;
    WzResBuf* pLast = nullptr;
    for (const MentalRayXrecordValue& v : kMentalRayXrecordValues)
    {
        WzResBufPtr pItem = WzResBuf::newInt16Buffer(v.code, v.defaultValue);
        WzResBuf* pItemRaw = pItem.get();
        // The first buffer becomes the head and each later one is hung on its predecessor. pLast
        // is a raw pointer that outlives pItem, so it relies on the chain to keep the buffer
        // alive.
        if (pLast)
            pLast->setNextBuffer(pItemRaw);
        else
            pHead = pItem;
        pLast = pItemRaw;
    }
    return pHead;
}

std::uint32_t WzDbMentalRayRenderSettings::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    WzDbRenderSettings::subSetAttributes(pTraits);
    const WzSmartPtr<WzGiMentalRayRenderSettingsTraits> pTo = tryCast<WzGiMentalRayRenderSettingsTraits>(pTraits);
    // Traits of another kind receive just the common settings set by the base call above; this is
    // a normal outcome, and the result is 0 either way.
    if (!pTo) return 0;
    const WzDbMentalRayRenderSettingsImpl& p = *mentalRayImpl(this);
    pTo->setSampling(p.m_minSamples, p.m_maxSamples);
    pTo->setSamplingFilter(p.m_samplingFilterType, p.m_filterWidth, p.m_filterHeight);
    // The traits take floats. The default contrast, 0.1f widened to double, narrows back to
    // exactly 0.1f.
    pTo->setSamplingContrastColor(float(p.m_contrastRed), float(p.m_contrastGreen), float(p.m_contrastBlue),
                                  float(p.m_contrastAlpha));
    pTo->setShadowMode(p.m_shadowMode);
    pTo->setShadowMapsEnabled(p.m_shadowMapsEnabled);
    pTo->setRayTracingEnabled(p.m_rayTracingEnabled);
    pTo->setRayTraceDepth(p.m_rayTraceReflection, p.m_rayTraceRefraction, p.m_rayTraceMaximum);
    pTo->setGlobalIlluminationEnabled(p.m_globalIlluminationEnabled);
    pTo->setGISampleCount(p.m_giSampleCount);
    pTo->setGISampleRadiusEnabled(p.m_giSampleRadiusEnabled);
    pTo->setGISampleRadius(p.m_giSampleRadius);
    pTo->setGIPhotonsPerLight(p.m_photonsPerLight);
    pTo->setPhotonTraceDepth(p.m_photonTraceReflection, p.m_photonTraceRefraction, p.m_photonTraceMaximum);
    pTo->setFinalGatheringEnabled(p.m_finalGatheringEnabled);
    pTo->setFGRayCount(p.m_finalGatheringRays);
    pTo->setFGRadiusState(p.m_fgRadiusMinEnabled, p.m_fgRadiusMaxEnabled, p.m_fgRadiusInPixels);
    pTo->setFGSampleRadius(p.m_fgRadiusMin, p.m_fgRadiusMax);
    pTo->setLightLuminanceScale(p.m_lightLuminanceScale);
    pTo->setDiagnosticMode(p.m_diagnosticMode);
    pTo->setDiagnosticGridMode(p.m_diagnosticGridMode, float(p.m_diagnosticGridSize));
    pTo->setDiagnosticPhotonMode(p.m_diagnosticPhotonMode);
    pTo->setDiagnosticBSPMode(p.m_diagnosticBspMode);
    pTo->setExportMIEnabled(p.m_exportMiEnabled);
    pTo->setExportMIFileName(p.m_miFileName);
    pTo->setTileSize(p.m_tileSize);
    pTo->setTileOrder(p.m_tileOrder);
    pTo->setMemoryLimit(p.m_memoryLimit);
    pTo->setEnergyMultiplier(float(p.m_energyMultiplier));
    pTo->setFirstExtensionValue(mentalRayXrecordValue(this, kMentalRayXrecordValues[0]));
    const int index = mentalRayXrecordValue(this, kMentalRayXrecordValues[1]);
    // The bounds match the six entries of kMentalRaySamplingSteps. The default index 4 gives 1.0
    // and 5 gives 2.0, while -1 or 6 leaves the traits' scale as it was.
    if (index >= 0 && index <= 5) pTo->setExtensionScale(kMentalRaySamplingSteps[index]);
    pTo->setSecondExtensionValue(mentalRayXrecordValue(this, kMentalRayXrecordValues[2]));
    std::int16_t globalValue = 0;
    // This value belongs to the render global, so the read uses that object and its own Impl, with
    // group 70 and a fallback of 0.
    if (const WzSmartPtr<WzDbRenderGlobal> pGlobal = openRenderGlobal(database(), WzDb::kForRead, false))
        globalValue = readXrecordInt16(*static_cast<const WzDbRenderGlobalImpl*>(WzDbObjectImpl::getImpl(pGlobal.get())),
                                       pGlobal.get(), 70, 0);
    pTo->setGlobalExtensionValue(globalValue);
    return 0;
}
