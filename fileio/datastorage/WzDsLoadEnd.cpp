// What the data store does once a drawing has been read completely: the
// models go to their entities, and the located data is let go.

#include <vector>

#include "database/filing/datastorage/WzDsDataStore.h"
#include "fileio/datastorage/WzDsFileController.h"
#include "database/objectmodel/WzDbObjectLoading.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "runtime/errors/WzError.h"

namespace
{
void dsGiveModelToEntity(WzDbDatabase* pDb, WzDsDataStore& store, std::uint64_t handle)
{
    const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(handle), false);
    if (id.isNull()) return;
    const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
    if (!pObject) return;
    // A model the entity holds already stays.
    if (!WzDbObjectLoading::awaitsModelData(pObject.get())) return;
    WzDbObjectLoading::setModelData(pObject.get(), store.getData(WzDs::kModelData, handle));
}

void dsDropNamedEntries(WzDbDatabase* pDb)
{
    const WzDbObjectPtr pObject = pDb->namedObjectsDictionaryId().open(WzDb::kForWrite);
    auto* pNamed = dynamic_cast<WzDbDictionary*>(pObject.get());
    if (!pNamed) return;
    const WzString recompose(u"ACDB_RECOMPOSE_DATA");
    const WzDbObjectId recomposeId = pNamed->getAt(recompose);
    if (!recomposeId.isNull())
    {
        try
        {
            if (const WzDbObjectPtr pData = recomposeId.open(WzDb::kForWrite)) pData->erase(true);
        }
        catch (const WzError&)
        {
            // An entry that does not open is only removed.
        }
        pNamed->removeByKey(recompose);
    }
    pNamed->removeByKey(WzString(u"AcDsDecomposeData"));
}
} // namespace

void WzDs::finishLoading(WzDbDatabase* pDb)
{
    if (!pDb) return;
    WzDsDataStore& store = pDb->filedData()->m_dataStore;
    std::vector<std::uint64_t> handles = store.handles(kModelData);
    std::uint64_t previous = 0;
    for (std::size_t i = 0; i < handles.size(); ++i)
    {
        if (i > 0 && handles[i] == previous) continue;
        previous = handles[i];
        try
        {
            dsGiveModelToEntity(pDb, store, handles[i]);
        }
        catch (const WzError&)
        {
            // One entity that does not open costs only its own model.
        }
    }
    try
    {
        dsDropNamedEntries(pDb);
    }
    catch (const WzError&)
    {
        // A named-objects dictionary that does not open keeps its entries.
    }
    store.clearLocatedData();
}
