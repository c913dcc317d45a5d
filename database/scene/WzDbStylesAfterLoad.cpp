/*
 * Completes the visual, multileader and table styles of a drawing after it was read. Entries are
 * converted class by class, the preset visual styles are added, and then the current table and
 * multileader styles are settled. Errors are caught at three levels, for one entry, for one class
 * and for one current style, and passed to the host as warnings, so later steps still run. The
 * handle seed is compared before the work and updated after it.
 */
#include "database/scene/WzDbStylesAfterLoad.h"

#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/scene/WzDbCurrentStyles.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/scene/WzDbVisualStyleImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
void stylesWarn(WzDbDatabase* pDb, const WzError& error)
{
    if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(error.code());
}

// Runs each entry's load-time conversion when the entry is of the class.
template <class TStyle>
void stylesRestoreEntries(WzDbDatabase* pDb, const WzString& key)
{
    const WzDbDictionaryPtr pNamed = tryCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().open(WzDb::kForRead).get());
    if (!pNamed) return;
    const WzDbObjectId dictId = pNamed->getAt(key);
    if (dictId.isNull()) return;
    const WzDbObjectPtr pObject = dictId.open(WzDb::kForRead);
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pObject.get());
    if (!pDict)
    {
        // An entry of the wrong class is reported with its id, while a missing one returns
        // silently above.
        if (pObject)
            if (WzDbHostAppServices* pServices = pDb->appServices())
                pServices->warning(dictId.stub(), eNotThatKindOfClass);
        return;
    }
    const int format = pDb->sourceFileType() == 1 ? 1 : 0;
    const int version = pDb->version();
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
    {
        // The try block is inside the loop so that one entry that fails to open or convert does
        // not keep the rest from their conversion.
        try
        {
            const WzDbObjectPtr pEntry = it->objectId().open(WzDb::kForWrite);
            if (!tryCast<TStyle>(pEntry.get())) continue;
            // At most once: the named-objects walk may have converted it.
            pEntry->composeForLoad(format, version);
        }
        catch (const WzError& error)
        {
            stylesWarn(pDb, error);
        }
    }
}
} // namespace

void wzRestoreStylesAfterLoad(WzDbDatabase* pDb)
{
    if (!pDb) return;
    // Objects made here take handles past the file's seed: a sound seed
    // follows them, a seed the file left too low stays for the audit.
    WzDbDatabaseImpl* pImpl = pDb->impl();
    // Must be taken before any object is made, because making objects moves handleSeed(). If both
    // are 0x50 here and handleSeed() ends at 0x53, m_HANDSEED becomes 0x53; had it been 0x40 at
    // the start, it would stay 0x40.
    const bool soundSeed = pImpl->m_HANDSEED >= pImpl->handleSeed();
    try
    {
        stylesRestoreEntries<WzDbVisualStyle>(pDb, WzString(u"ACAD_VISUALSTYLE"));
        // The presets come after the conversion of the styles read from the file. An error that
        // leaves the call above skips this one too, since both share a try block.
        wzCreatePresetVisualStyles(pDb);
    }
    catch (const WzError& error)
    {
        stylesWarn(pDb, error);
    }
    try
    {
        stylesRestoreEntries<WzDbMLeaderStyle>(pDb, WzString(u"ACAD_MLEADERSTYLE"));
    }
    catch (const WzError& error)
    {
        stylesWarn(pDb, error);
    }
    try
    {
        stylesRestoreEntries<WzDbTableStyle>(pDb, WzString(u"ACAD_TABLESTYLE"));
    }
    catch (const WzError& error)
    {
        stylesWarn(pDb, error);
    }
    // Each ends naming a style of its class.
    for (WzDbObjectId (*ensure)(WzDbDatabase*) : {&wzEnsureCurrentTableStyle, &wzEnsureCurrentMLeaderStyle})
    {
        try
        {
            ensure(pDb);
        }
        catch (const WzError& error)
        {
            stylesWarn(pDb, error);
        }
    }
    if (soundSeed) pImpl->m_HANDSEED = pImpl->handleSeed();
}
