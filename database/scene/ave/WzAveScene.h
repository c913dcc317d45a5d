#pragma once
// A scene of the legacy render data: a named view and the lights it shows,
// read from one reference of the block "AVE_RENDER". Transient and counted.

#include <vector>

#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbDatabase;

class WzAveScene : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzAveScene)

    // A new scene through the registered class (255 while unregistered).
    static WzSmartPtr<WzAveScene> createObject();

    WzString m_name;
    // The reference the scene was read from.
    WzDbObjectId m_sourceId;
    // The named view of the scene, null when it names none or none exists.
    WzDbObjectId m_viewId;
    WzDbObjectIdArray m_lightIds;

protected:
    WzAveScene() = default;
};
using WzAveScenePtr = WzSmartPtr<WzAveScene>;

// True for the names of the render-setting records that share the block
// "AVE_RENDER" with the scenes (compared with case).
bool isAveRenderSettingName(const WzString& name);
// The scene of a reference, or null (not an "AVE_RENDER" record, or a render
// setting). A record cut short keeps what was read.
WzAveScenePtr readAveScene(const WzDbObjectId& referenceId);
// The scene name of a reference; empty for none and for render settings.
WzString readAveSceneName(const WzDbObjectId& referenceId);
// The direct references of "AVE_RENDER" that hold a scene name.
void collectAveSceneReferences(WzDbDatabase* pDb, WzDbObjectIdArray& ids);
// Replaces the array's contents by the scenes of the database.
void collectAveScenes(WzDbDatabase* pDb, std::vector<WzRxObjectPtr>& scenes);
