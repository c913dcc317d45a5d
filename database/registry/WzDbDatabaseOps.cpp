// Database operations over the header variables and the named-objects
// dictionary: UCS origins of orthographic views, current table and
// multileader styles, default style records, the active viewport, the layout
// of a block, security settings.

#include "database/filing/WzDbFilerController.h"
#include "database/layouts/WzDbLayout.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/scene/WzDbCurrentStyles.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

// Takes the orthographic view codes 1 to 6, so 3 gives UCSORGFRONT. Any other code, 0 included,
// throws, so a caller must sort out views that are not orthographic first.
WzGePoint3d WzDbDatabase::modelUcsOriginForView(std::int16_t view) const
{
    switch (view)
    {
    case 1: return getUCSORGTOP();
    case 2: return getUCSORGBOTTOM();
    case 3: return getUCSORGFRONT();
    case 4: return getUCSORGBACK();
    case 5: return getUCSORGLEFT();
    case 6: return getUCSORGRIGHT();
    default: throw WzError(eInvalidInput);
    }
}

// Uses the same codes as modelUcsOriginForView, over the paper space variables. The two switches
// have to stay in step.
WzGePoint3d WzDbDatabase::paperUcsOriginForView(std::int16_t view) const
{
    switch (view)
    {
    case 1: return getPUCSORGTOP();
    case 2: return getPUCSORGBOTTOM();
    case 3: return getPUCSORGFRONT();
    case 4: return getPUCSORGBACK();
    case 5: return getPUCSORGLEFT();
    case 6: return getPUCSORGRIGHT();
    default: throw WzError(eInvalidInput);
    }
}

WzDbObjectId WzDbDatabase::currentTableStyleId()
{
    return wzEnsureCurrentTableStyle(this);
}

WzDbObjectId WzDbDatabase::currentMLeaderStyleId()
{
    return wzEnsureCurrentMLeaderStyle(this);
}

WzDbObjectId WzDbDatabase::standardMLineStyleId()
{
    const WzDbDictionaryPtr pDict =
        checkedCast<WzDbDictionary>(mlineStyleDictionaryId(true).openOrThrow(WzDb::kForRead).get());
    // Only an empty dictionary counts as an invalid drawing here. One with other styles but no
    // "Standard" is left to getAt.
    if (pDict->numEntries() == 0) throw WzError(eInvalidDrawing);
    return pDict->getAt(WzString(u"Standard"));
}

WzDbObjectId WzDbDatabase::standardTextStyleId()
{
    // A reference into the private record, so the assignment below fills the cache itself. A
    // non-null id is returned without opening the table; a null result is searched for again on
    // the next call.
    WzDbObjectId& cached = impl()->m_textStyleStandardId;
    if (cached.isNull())
    {
        // The result is dropped on purpose: the line is there to throw when the table cannot be
        // opened or has another class, before the search.
        checkedCast<WzDbSymbolTable>(textStyleTableId().openOrThrow(WzDb::kForRead).get());
        cached = findSymbolRecord(textStyleTableId(), WzString(u"Standard"));
    }
    return cached;
}

WzDbObjectId WzDbDatabase::standardDimStyleId()
{
    WzDbObjectId& cached = impl()->m_dimStyleStandardId;
    if (cached.isNull())
    {
        checkedCast<WzDbSymbolTable>(dimStyleTableId().openOrThrow(WzDb::kForRead).get());
        // The name has to match the one createDefaultObjects gives: "ISO-25" for a nonzero
        // MEASUREMENT, "Standard" for 0.
        cached = findSymbolRecord(dimStyleTableId(), WzString(getMEASUREMENT() != 0 ? u"ISO-25" : u"Standard"));
    }
    return cached;
}

WzDbObjectId WzDbDatabase::activeViewportId()
{
    // With TILEMODE 0 the answer comes from the current layout; otherwise it is the "*Active"
    // record of the viewport table.
    if (!getTILEMODE())
    {
        const WzDbObjectPtr pLayout = currentLayoutId().openOrThrow(WzDb::kForRead);
        return checkedCast<WzDbLayout>(pLayout.get())->currentViewportId();
    }
    checkedCast<WzDbSymbolTable>(viewportTableId().openOrThrow(WzDb::kForRead).get());
    return findSymbolRecord(viewportTableId(), WzString(u"*Active"));
}

WzDbObjectId WzDbDatabase::blockLayoutId(const WzDbObjectId& blockId)
{
    const WzDbObjectPtr pBlock = blockId.openOrThrow(WzDb::kForRead);
    return checkedCast<WzDbBlockTableRecord>(pBlock.get())->getLayoutId();
}

WzDbObjectId WzDbDatabase::xrefBlockId() const
{
    return impl()->m_xrefBlockId;
}

void WzDbDatabase::setSecuritySettings(const WzDwgSecuritySettings& settings)
{
    impl()->m_securitySettings = settings;
}

bool WzDbDatabase::isPartiallyLoaded() const
{
    const WzDbFilerController* pController = impl()->m_pFilerController;
    // No controller means that no file is being read, which answers false.
    return pController && pController->supportsPartialLoad();
}

bool isActiveViewportName(const WzString& name)
{
    // Case is ignored, so "*ACTIVE" matches too.
    return name.compareNoCase(WzString(u"*Active")) == 0;
}

WzDbObjectId blockIdByName(const WzString& name, WzDbDatabase* pDb)
{
    // A null database gives a null id instead of an error; a block table that cannot be opened
    // still throws.
    if (!pDb) return WzDbObjectId();
    checkedCast<WzDbSymbolTable>(pDb->blockTableId().openOrThrow(WzDb::kForRead).get());
    return findSymbolRecord(pDb->blockTableId(), name);
}
