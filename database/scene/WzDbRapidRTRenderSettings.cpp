/*
 * Files the rapid RT render settings, compares them and passes them to the renderer's traits. The
 * filing has two layouts, which differ in the class version written and in where the common part's
 * trailing flag stands. The version step therefore has to run before the trailing flag step on a
 * read: it records the version found, and the flag step decides by it whether the flag is still to
 * come. On a write both steps ask oldRapidRTLayout instead, so the layout written depends on the
 * target and not on the file the object came from.
 */
#include "database/scene/WzDbRapidRTRenderSettings.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbRenderFiling.h"
#include "gi/WzGiRenderTraits.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

WZ_DB_DEFINE_MEMBERS(WzDbRapidRTRenderSettings, WzDbRenderSettings, AcDbRapidRTRenderSettings)
WZ_DB_DEFINE_CREATOR(AcDbRapidRTRenderSettings, &WzDbRapidRTRenderSettings::pseudoConstructor)

namespace
{
// The cast relies on the constructor, which takes no Impl but a WzDbRapidRTRenderSettingsImpl.
WzDbRapidRTRenderSettingsImpl* rapidRTImpl(const WzDbRapidRTRenderSettings* p) noexcept
{
    return static_cast<WzDbRapidRTRenderSettingsImpl*>(WzDbObjectImpl::getImpl(p));
}

// The part's class version: the old layout writes it one down (2), and a 2
// read means the part ends after the filter height; 3 is stored.
struct RapidRTVersion
{
    // The raw number and the stored one are kept apart because the trailing flag step needs the
    // raw one. Reading 2 leaves 2 in m_rapidRTVersionRead and 3 in m_rapidRTVersion; reading 3
    // leaves 3 in both.
    static void take(WzDbRapidRTRenderSettingsImpl& r, std::int32_t version)
    {
        r.m_rapidRTVersionRead = version;
        r.m_rapidRTVersion = version == 2 ? 3 : version;
    }
    static std::int32_t written(const WzDbFiler* pFiler, const WzDbRapidRTRenderSettingsImpl& r)
    {
        // A stored 3 is written as 2 in the old layout and as 3 otherwise, so take gets the same
        // stored 3 back from either.
        return r.m_rapidRTVersion - (wzrender::oldRapidRTLayout(pFiler) ? 1 : 0);
    }
    static void readDwg(WzDbDwgFiler* pFiler, WzDbRapidRTRenderSettingsImpl& r) { take(r, pFiler->readInt32()); }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbRapidRTRenderSettingsImpl& r)
    {
        pFiler->writeInt32(written(pFiler, r));
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbRapidRTRenderSettingsImpl& r)
    {
        if (code != 90) return false;
        take(r, pFiler->readInt32());
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbRapidRTRenderSettingsImpl& r)
    {
        pFiler->writeInt32(90, written(pFiler, r));
    }
};

// The common part's trailing flag at the end of this part, except in the
// old layout, which keeps it at the end of the common part.
struct RapidRTTrailingFlag
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbRapidRTRenderSettingsImpl& r)
    {
        // After a version of 2 the flag was already filed with the common part, and a further
        // readBool here would consume data that belongs to whatever follows.
        if (r.m_rapidRTVersionRead != 2) r.m_trailingFlag = pFiler->readBool();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbRapidRTRenderSettingsImpl& r)
    {
        if (!wzrender::oldRapidRTLayout(pFiler)) pFiler->writeBool(r.m_trailingFlag);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbRapidRTRenderSettingsImpl& r)
    {
        if (r.m_rapidRTVersionRead == 2)
        {
            // The group handed in belongs to what follows this part, so it is given back for the
            // next reader. The answer is still true, since a missing flag is in order in this
            // layout; false would report a group out of place.
            pFiler->pushBackGroup();
            return true;
        }
        if (code != 290) return false;
        r.m_trailingFlag = pFiler->readBool();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbRapidRTRenderSettingsImpl& r)
    {
        if (!wzrender::oldRapidRTLayout(pFiler)) pFiler->writeBool(290, r.m_trailingFlag);
    }
};

// The rows of WzDbRapidRTRenderSettings.fields.def as one visit.
#define WZ_ROWS RapidRTFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbRapidRTRenderSettings.fields.def"
#include "database/filing/WzDbFieldRows.inc"

struct RapidRTFiledClass
{
    static constexpr const char16_t* kMarker = u"AcDbRapidRTRenderSettings";
    static constexpr WzResult kDxfOutOfOrder = eBadDxfSequence;
    static constexpr const char16_t kNonFiniteName[] = u"Rapid RT render settings";
    using Impl = WzDbRapidRTRenderSettingsImpl;
    using Rows = RapidRTFieldRows;
    static constexpr bool kLeavesFailedRead = true;
};
} // namespace

WzDbRapidRTRenderSettings::WzDbRapidRTRenderSettings(WzDbRapidRTRenderSettingsImpl* pImpl) noexcept
    : WzDbRenderSettings(pImpl)
{
}

WzSmartPtr<WzDbRapidRTRenderSettings> WzDbRapidRTRenderSettings::createObject()
{
    return wzCreateObjectWithImpl<WzDbRapidRTRenderSettings, WzDbRapidRTRenderSettingsImpl>();
}

WzRxObjectPtr WzDbRapidRTRenderSettings::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

bool WzDbRapidRTRenderSettings::equals(const WzDbRapidRTRenderSettings* pOther) const
{
    // The common part is compared first. The filter sizes below are compared exactly, without a
    // tolerance.
    if (!equalsBase(pOther)) return false;
    const WzDbRapidRTRenderSettingsImpl& a = *rapidRTImpl(this);
    const WzDbRapidRTRenderSettingsImpl& b = *rapidRTImpl(pOther);
    return a.m_renderTarget == b.m_renderTarget && a.m_renderLevel == b.m_renderLevel &&
           a.m_renderTime == b.m_renderTime && a.m_lightingModel == b.m_lightingModel &&
           a.m_filterType == b.m_filterType && a.m_filterWidth == b.m_filterWidth &&
           a.m_filterHeight == b.m_filterHeight;
}

WZ_FILED_OBJECT(WzDbRapidRTRenderSettings, WzDbRenderSettings, RapidRTFiledClass)

std::uint32_t WzDbRapidRTRenderSettings::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    // The common traits are set before the cast, so traits that are not rapid RT ones still
    // receive them.
    WzDbRenderSettings::subSetAttributes(pTraits);
    const WzSmartPtr<WzGiRapidRTRenderSettingsTraits> pTo = tryCast<WzGiRapidRTRenderSettingsTraits>(pTraits);
    if (!pTo) return 0;
    const WzDbRapidRTRenderSettingsImpl& p = *rapidRTImpl(this);
    // With level 5 and time 10, a target of 2 passes 0, 0, 0, while a target of 1 passes 1, 5, 10.
    // The stored values stay as they are and are still filed and compared.
    const bool byTarget = p.m_renderTarget == 2;
    pTo->setRenderTarget(byTarget ? 0 : p.m_renderTarget);
    pTo->setRenderLevel(byTarget ? 0 : p.m_renderLevel);
    pTo->setRenderTime(byTarget ? 0 : p.m_renderTime);
    pTo->setLightingModel(p.m_lightingModel);
    pTo->setFilterType(p.m_filterType);
    // The traits take floats. The members hold floats widened to double, so narrowing them again
    // loses nothing.
    pTo->setFilterWidth(float(p.m_filterWidth));
    pTo->setFilterHeight(float(p.m_filterHeight));
    return 0;
}
