/*
 * Finds the render objects of a drawing by fixed keys and hands them out as ids or, for the render
 * global, as an open object. The id functions differ only in key and expected class and share one
 * named-settings lookup. The view lookup at the end combines two of the kinds and keeps errors
 * from reaching the drawing code.
 */
#include "database/scene/WzDbRenderLookups.h"

#include "database/objects/WzDbNamedSettingsObject.h"
#include "database/scene/WzDbMentalRayRenderSettings.h"
#include "database/scene/WzDbRapidRTRenderSettings.h"
#include "database/scene/WzDbRenderEnvironment.h"
#include "database/scene/WzDbRenderGlobal.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

WzDbObjectId renderGlobalId(WzDbDatabase* pDb, bool create)
{
    return namedSettingsObjectId(pDb, WzString(u"ACAD_RENDER_GLOBAL"), WzDbRenderGlobal::desc(), create);
}

WzDbObjectId renderEnvironmentId(WzDbDatabase* pDb, bool create)
{
    return namedSettingsObjectId(pDb, WzString(u"ACAD_RENDER_ENVIRONMENT"), WzDbRenderEnvironment::desc(), create);
}

WzDbObjectId activeRenderSettingsId(WzDbDatabase* pDb, bool create)
{
    return namedSettingsObjectId(pDb, WzString(u"ACAD_RENDER_ACTIVE_SETTINGS"), WzDbMentalRayRenderSettings::desc(),
                                 create);
}

WzDbObjectId activeRapidRTSettingsId(WzDbDatabase* pDb, bool create)
{
    return namedSettingsObjectId(pDb, WzString(u"ACAD_RENDER_ACTIVE_RAPIDRT_SETTINGS"),
                                 WzDbRapidRTRenderSettings::desc(), create);
}

WzSmartPtr<WzDbRenderGlobal> openRenderGlobal(WzDbDatabase* pDb, int mode, bool create)
{
    const WzDbObjectId id = renderGlobalId(pDb, create);
    if (id.isNull()) return nullptr;
    WzDbObjectPtr pObject;
    // A failed open and an open that yields no object are treated alike, so the caller has a
    // single null test to make.
    if (id.openObject(pObject, mode, false) != eOk || !pObject) return nullptr;
    return tryCast<WzDbRenderGlobal>(pObject.get());
}

void viewRenderObjectIds(WzDbDatabase* pDb, WzDbObjectId& environmentId, WzDbObjectId& settingsId)
{
    // Cleared before the lookups, so an error leaves null ids and not whatever the caller's
    // variables held.
    environmentId = WzDbObjectId();
    settingsId = WzDbObjectId();
    try
    {
        environmentId = renderEnvironmentId(pDb, false);
        settingsId = activeRapidRTSettingsId(pDb, false);
        // The mental ray settings are only a fallback: they are looked up when the drawing has no
        // active rapid RT settings.
        if (settingsId.isNull()) settingsId = activeRenderSettingsId(pDb, false);
    }
    catch (const WzError&)
    {
        // A damaged named objects dictionary is the audit's to report; the
        // view is drawn with what was found before it.
    }
}
