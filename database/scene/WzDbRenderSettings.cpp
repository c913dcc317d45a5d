/*
 * Files, compares and displays the parameters common to the render presets. A filing walks the
 * rows of the field table, with two hand-written steps for what depends on the file version: the
 * class version and the trailing flag. These steps work as a pair, since the version read is
 * remembered in m_versionRead and later decides whether the flag is read. On display the same
 * values go to the render traits, together with a scale derived from the drawing units.
 */
#include "database/scene/WzDbRenderSettings.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbRenderFiling.h"
#include "database/objects/WzDbRasterVariables.h"
#include "database/registry/WzDbDatabase.h"
#include "database/units/WzDbUnitScale.h"
#include "gi/WzGiRenderTraits.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

WZ_DB_DEFINE_MEMBERS(WzDbRenderSettings, WzDbObject, AcDbRenderSettings)
WZ_DB_DEFINE_CREATOR(AcDbRenderSettings, &WzDbRenderSettings::pseudoConstructor)

namespace
{
// Whether the common part carries the trailing flag for this filer.
bool commonPartHasFlag(const WzDbFiler* pFiler, const WzDbRenderSettingsImpl& r)
{
    // Both conditions are needed: the base implementation answers false for the kind, so plain
    // render settings never carry the flag, whatever the file version.
    return r.isRapidRTKind() && wzrender::oldRapidRTLayout(pFiler);
}

// The common part's class version: 3 in a file says the trailing flag
// follows, and 2 is stored.
struct RenderSettingsVersion
{
    static void take(WzDbRenderSettingsImpl& r, std::int32_t version)
    {
        // The raw number has to be kept as well, because after the next line a 3 can no longer be
        // told from a 2, and RenderSettingsTrailingFlag needs to know. Reading 3 gives
        // m_versionRead 3 and m_classVersion 2; reading 2 gives 2 in both.
        r.m_versionRead = version;
        r.m_classVersion = version == 3 ? 2 : version;
    }
    static void readDwg(WzDbDwgFiler* pFiler, WzDbRenderSettingsImpl& r) { take(r, pFiler->readInt32()); }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbRenderSettingsImpl& r)
    {
        // A held version of 2 goes out as 3 when the flag follows and as 2 otherwise. The
        // condition must stay the same as in RenderSettingsTrailingFlag, or a reader would expect
        // a flag that is not there or miss one that is.
        pFiler->writeInt32(r.m_classVersion + (commonPartHasFlag(pFiler, r) ? 1 : 0));
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbRenderSettingsImpl& r)
    {
        if (code != 90) return false;
        take(r, pFiler->readInt32());
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbRenderSettingsImpl& r)
    {
        pFiler->writeInt32(90, r.m_classVersion + (commonPartHasFlag(pFiler, r) ? 1 : 0));
    }
};

// The trailing flag after the display index, where the class version read
// was 3 or the rapid RT layout of AC1027 maintenance 57 is written.
struct RenderSettingsTrailingFlag
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbRenderSettingsImpl& r)
    {
        // Nothing may be read for another version: DWG data has no group codes, so one extra bool
        // would shift every field after it.
        if (r.m_versionRead == 3) r.m_trailingFlag = pFiler->readBool();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbRenderSettingsImpl& r)
    {
        if (commonPartHasFlag(pFiler, r)) pFiler->writeBool(r.m_trailingFlag);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbRenderSettingsImpl& r)
    {
        if (r.m_versionRead != 3)
        {
            // This group belongs to whatever follows the common part. It is put back for the next
            // reader, and the step reports success because an absent flag is no error here.
            pFiler->pushBackGroup();
            return true;
        }
        if (code != 290) return false;
        r.m_trailingFlag = pFiler->readBool();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbRenderSettingsImpl& r)
    {
        if (commonPartHasFlag(pFiler, r)) pFiler->writeBool(290, r.m_trailingFlag);
    }
};

// The rows of WzDbRenderSettings.fields.def as one visit.
#define WZ_ROWS RenderSettingsFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbRenderSettings.fields.def"
#include "database/filing/WzDbFieldRows.inc"

struct RenderSettingsFiledClass
{
    static constexpr const char16_t* kMarker = u"AcDbRenderSettings";
    static constexpr WzResult kDxfOutOfOrder = eBadDxfSequence;
    static constexpr const char16_t kNonFiniteName[] = u"Render settings";
    using Impl = WzDbRenderSettingsImpl;
    using Rows = RenderSettingsFieldRows;
    static constexpr bool kLeavesFailedRead = true;
};
} // namespace

WzDbRenderSettings::WzDbRenderSettings(WzDbRenderSettingsImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbRenderSettings> WzDbRenderSettings::createObject()
{
    return wzCreateObjectWithImpl<WzDbRenderSettings, WzDbRenderSettingsImpl>();
}

WzRxObjectPtr WzDbRenderSettings::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

bool WzDbRenderSettings::equalsBase(const WzDbRenderSettings* pOther) const
{
    // The open check comes before the null test, so it applies to this object even when there is
    // nothing to compare with.
    const WzDbRenderSettingsImpl& a = *static_cast<const WzDbRenderSettingsImpl*>(requireReadOpen());
    if (!pOther) return false;
    const WzDbRenderSettingsImpl& b = *static_cast<const WzDbRenderSettingsImpl*>(pOther->requireReadOpen());
    // Names and file name are compared as well as the switches, so two presets with the same
    // parameters but different names are not equal. The diagnostic background takes part although
    // it is not filed.
    return a.m_name == b.m_name && a.m_description == b.m_description && a.m_displayIndex == b.m_displayIndex &&
           a.m_materialsEnabled == b.m_materialsEnabled && a.m_textureSampling == b.m_textureSampling &&
           a.m_backFacesEnabled == b.m_backFacesEnabled && a.m_shadowsEnabled == b.m_shadowsEnabled &&
           a.m_previewImageFileName == b.m_previewImageFileName &&
           a.m_diagnosticBackground == b.m_diagnosticBackground;
}

WZ_FILED_OBJECT(WzDbRenderSettings, WzDbObject, RenderSettingsFiledClass)

std::uint32_t WzDbRenderSettings::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    const auto* p = static_cast<const WzDbRenderSettingsImpl*>(requireReadOpen());
    const WzSmartPtr<WzGiRenderSettingsTraits> pTo = tryCast<WzGiRenderSettingsTraits>(pTraits);
    // Traits of another kind are left alone, and the answer is the same 0 as after a full pass.
    if (!pTo) return 0;
    pTo->setMaterialEnabled(p->m_materialsEnabled);
    pTo->setTextureSampling(p->m_textureSampling);
    pTo->setBackFacesEnabled(p->m_backFacesEnabled);
    pTo->setShadowsEnabled(p->m_shadowsEnabled);
    pTo->setDiagnosticBackgroundEnabled(p->m_diagnosticBackground);
    double metresPerUnit = 1.0;
    if (const WzDbDatabase* pDb = database())
    {
        // The units table is indexed by the image units codes.
        const int units = WzDbRasterVariables::imageUnitsOfInsUnits(int(pDb->getINSUNITS()));
        // The table gives millimetres, hence the division: a drawing in inches gives 25.4 / 1000 =
        // 0.0254. A code of 0 has no length behind it and keeps the 1.0 set above.
        if (units != 0) metresPerUnit = millimetresPerUnit(units) / 1000.0;
    }
    pTo->setModelScaleFactor(metresPerUnit);
    return 0;
}
