// Legacy render scenes: the references of the block "AVE_RENDER" that are
// not render settings, each read from its "AVE_RENDER" record.

#include "database/scene/ave/WzAveScene.h"

#include "database/blockref/WzDbBlockReference.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/ave/WzAveRecordCursor.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS_CONS(WzAveScene, WzRxObject, &rxCreateCounted<WzAveScene>)

WzAveScenePtr WzAveScene::createObject()
{
    const WzRxObjectPtr pNew = desc() ? desc()->createObject() : WzRxObjectPtr();
    if (!pNew) throw WzError(eNotInitializedYet);
    return checkedCast<WzAveScene>(pNew.get());
}

// Render settings share the "AVE_RENDER" record name and the same first items with the scenes, so
// the name in the record is what tells them apart.
bool isAveRenderSettingName(const WzString& name)
{
    static const char16_t* const kNames[] = {u"Pref",      u"Full Opt",  u"Quick Opt", u"Scanl Opt",
                                             u"Raytr Opt", u"RFile Opt", u"Fog Opt",   u"BG Opt"};
    for (const char16_t* pName : kNames)
        if (name == pName) return true;
    return false;
}

namespace
{
// The scene record of a reference, or null when it has none.
WzResBufPtr aveSceneRecord(const WzDbObjectId& referenceId, WzDbDatabase*& pDb)
{
    WzDbObjectPtr pObject;
    // A null id, an object that cannot be opened and one that is no block reference give the same
    // answer as a missing record. pDb is then left as the caller set it.
    if (referenceId.isNull() || referenceId.openObject(pObject, WzDb::kForRead) != eOk || !pObject) return nullptr;
    if (!tryCast<WzDbBlockReference>(pObject.get())) return nullptr;
    pDb = pObject->database();
    return pObject->xData(WzString(u"AVE_RENDER"));
}

// Starts again at the front of the chain and stores values as it goes, so when an expected item is
// missing the scene keeps the name, view and lights read up to there.
void readAveSceneRecord(WzAveScene& scene, const WzResBufPtr& pChain, WzDbDatabase* pDb)
{
    WzAveRecordCursor rec(pChain);
    rec.expect(1002);
    rec.expect(1070);
    scene.m_name = rec.expect(1000)->stringValue();
    const WzString viewName = rec.expect(1000)->stringValue();
    // Without a view name or a database the scene's view id is left untouched.
    if (!viewName.isEmpty() && pDb)
    {
        const WzSmartPtr<WzDbSymbolTable> pViews =
            checkedCast<WzDbSymbolTable>(pDb->viewTableId().openOrThrow(WzDb::kForRead).get());
        scene.m_viewId = pViews->getAt(viewName);
    }
    rec.expect(1002);
    // With a value other than 0 no lights are read: the closing item follows directly.
    if (rec.expect(1070)->int16Value() != 0)
    {
        rec.expect(1002);
        return;
    }
    while (rec.nextIs(1005)) scene.m_lightIds.append(rec.expect(1005)->objectId(pDb));
    // The loop looks ahead without moving, so the first item that is not a light is still to come.
    // For 1005, 1005, 1070, 1002 the loop takes two lights, this step the 1070 whatever its code,
    // and the last step the 1002.
    rec.advance();
    rec.expect(1002);
}
} // namespace

WzAveScenePtr readAveScene(const WzDbObjectId& referenceId)
{
    WzDbDatabase* pDb = nullptr;
    const WzResBufPtr pChain = aveSceneRecord(referenceId, pDb);
    if (!pChain) return nullptr;
    WzAveScenePtr pScene = WzAveScene::createObject();
    pScene->m_sourceId = referenceId;
    // The name is checked with a cursor of its own before the scene is filled, so settings give
    // null. A record that ends before its name still gives a scene, but one without a name. The
    // catch takes just the record error; others go on to the caller.
    try
    {
        WzAveRecordCursor rec(pChain);
        rec.expect(1002);
        rec.expect(1070);
        if (isAveRenderSettingName(rec.expect(1000)->stringValue())) return nullptr;
        readAveSceneRecord(*pScene, pChain, pDb);
    }
    catch (const WzError_InvalidResBuf&)
    {
        // The record ends here: the scene keeps what was read before.
    }
    return pScene;
}

WzString readAveSceneName(const WzDbObjectId& referenceId)
{
    WzDbDatabase* pDb = nullptr;
    const WzResBufPtr pChain = aveSceneRecord(referenceId, pDb);
    if (!pChain) return WzString();
    try
    {
        WzAveRecordCursor rec(pChain);
        rec.expect(1002);
        rec.expect(1070);
        const WzString name = rec.expect(1000)->stringValue();
        // Settings answer like a record without a name, so callers can test for an empty string
        // alone.
        return isAveRenderSettingName(name) ? WzString() : name;
    }
    catch (const WzError_InvalidResBuf&)
    {
        // No name in the record: not a scene.
    }
    return WzString();
}

void collectAveSceneReferences(WzDbDatabase* pDb, WzDbObjectIdArray& ids)
{
    if (!pDb) throw WzError(eNoDatabase);
    // Emptied before the block is looked up, so the early returns below leave an empty list and
    // not the caller's old ids.
    ids.setLogicalLength(0);
    WzDbObjectIdArray all;
    {
        // The inner scope lets go of the block table and the block before the references are
        // opened one by one.
        const WzSmartPtr<WzDbSymbolTable> pBlocks =
            checkedCast<WzDbSymbolTable>(pDb->blockTableId().openOrThrow(WzDb::kForRead).get());
        const WzDbObjectId blockId = pBlocks->getAt(WzString(u"AVE_RENDER"));
        WzDbObjectPtr pObject;
        if (blockId.isNull() || blockId.openObject(pObject, WzDb::kForRead) != eOk || !pObject) return;
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = tryCast<WzDbBlockTableRecord>(pObject.get());
        if (!pBlock) return;
        pBlock->getBlockReferenceIds(all, true, false);
    }
    // Drops settings, references without a record and scenes with an empty name.
    for (const WzDbObjectId& id : all)
        if (!readAveSceneName(id).isEmpty()) ids.append(id);
}

void collectAveScenes(WzDbDatabase* pDb, std::vector<WzRxObjectPtr>& scenes)
{
    // Cleared before the database is checked, so with a null database the array is already empty
    // when the error is thrown.
    scenes.clear();
    WzDbObjectIdArray ids;
    collectAveSceneReferences(pDb, ids);
    for (const WzDbObjectId& id : ids)
        if (const WzAveScenePtr pScene = readAveScene(id)) scenes.push_back(WzRxObjectPtr(pScene));
}
