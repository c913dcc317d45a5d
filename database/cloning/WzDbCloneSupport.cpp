/*
 * Supports cloning objects between drawings: it pairs the objects that both drawings already have,
 * gives each clone its owner and translates the ids clones hold, and it builds and splits numbered
 * names. The id mapping is the shared state. Pairs for standard objects are entered as settled, so
 * the owner pass skips them but finds destination owners through them; they therefore have to be
 * in place before that pass runs. Clones that find no place are collected and erased at the end.
 */
#include "database/cloning/WzDbCloneSupport.h"

#include <limits>

#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbOwnerIdUpdateFiler.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"

namespace
{
// Enters a pair that needs no further work: with the owner marked as translated, wzTranslateOwners
// passes it over. A null id on either side enters nothing, so callers can hand over look-ups that
// found nothing.
void mapSettled(WzDbIdMapping& mapping, const WzDbObjectId& source, const WzDbObjectId& destination)
{
    if (source.isNull() || destination.isNull()) return;
    WzDbIdPair pair;
    pair.m_key = source;
    pair.m_value = destination;
    pair.m_bOwnerXlated = true;
    mapping.assign(pair);
}

// Finds a dictionary by its key in the named objects dictionary. A root that is missing, does not
// open or is no dictionary gives a null id, which mapSettled then ignores.
WzDbObjectId namedDictionaryOf(WzDbDatabase* pDb, const WzString& key, bool create)
{
    WzDbObjectPtr pRoot;
    const WzDbObjectId rootId = pDb->namedObjectsDictionaryId();
    if (rootId.isNull() || rootId.openObject(pRoot, create ? WzDb::kForWrite : WzDb::kForRead) != eOk) return {};
    auto* pDict = dynamic_cast<WzDbDictionary*>(pRoot.get());
    if (!pDict) return {};
    WzDbObjectId id;
    // An erased entry counts as missing, so with create set a new dictionary is put under the key.
    if (pDict->getAt(key, id) && !id.isNull() && !id.isErased()) return id;
    if (!create) return {};
    const WzSmartPtr<WzDbDictionary> pNew = WzDbDictionary::createObject();
    return pDict->setAt(key, pNew.get());
}

// Accepts ASCII digits only, so digits of other scripts stay part of the name when it is split.
bool isScaleNameDigit(char16_t c) noexcept
{
    return c >= u'0' && c <= u'9';
}

// Removes a clone that found no place: what it owns goes without owner.
void removeUnplaced(WzDbXlateFilerImpl& xlate, WzDbObject* pClone)
{
    try
    {
        // The clone's ids are translated first; the filer then goes over its references with a
        // null owner, by way of an ordinary DWG write.
        xlate.translateObject(pClone);
        WzStaticRxObject<OwnerIdUpdateFiler> disown(pClone->database(), WzDbObjectId());
        pClone->writeDwg(&disown);
    }
    catch (const WzError&)
    {
        // When translating or filing throws, the clone is at least cut from its reactors, and it
        // is still erased below.
        for (const WzDbObjectId& reactor : pClone->persistentReactors()) pClone->removePersistentReactor(reactor);
    }
    if (!pClone->isErased()) pClone->erase(true);
}
} // namespace

// Takes the source's symbol tables, three standard linetypes and root dictionary out of the
// mapping. Pairs for layer zero and the Defpoints layer, which wzMapStandardObjects also enters,
// stay in it.
void wzUnmapFixedObjects(WzDbIdMappingImpl& mapping)
{
    WzDbDatabase* pSource = mapping.sourceDatabase();
    if (!pSource) throw WzError(eNoDatabase);
    for (const WzDbObjectId& id :
         {pSource->blockTableId(), pSource->layerTableId(), pSource->linetypeTableId(),
          pSource->continuousLinetypeId(), pSource->byBlockLinetypeId(), pSource->byLayerLinetypeId(),
          pSource->regAppTableId(), pSource->textStyleTableId(), pSource->dimStyleTableId(), pSource->viewTableId(),
          pSource->viewportTableId(), pSource->ucsTableId(), pSource->namedObjectsDictionaryId()})
        if (!id.isNull()) mapping.remove(id);
}

// Pairs the standard objects of two different drawings; within one drawing there is nothing to
// pair. With fixedOnly it stops at the tables, their standard records and the root dictionary,
// while the full run adds the layout blocks, one more application id and the named dictionaries.
void wzMapStandardObjects(WzDbIdMappingImpl& mapping, bool fixedOnly)
{
    WzDbDatabase* pSource = mapping.sourceDatabase();
    WzDbDatabase* pDest = mapping.destinationDatabase();
    if (!pSource) throw WzError(eNoDatabase);
    if (!pDest || pDest == pSource) return;
    WzDbIdPair self;
    self.m_key = pSource->objectId();
    // If the source database's own entry is already marked as cloned, no standard pairs are added.
    if (!self.m_key.isNull() && mapping.lookup(self) && self.m_bCloned) return;

    if (fixedOnly)
    {
        mapSettled(mapping, pSource->layerTableId(), pDest->layerTableId());
        if (const WzDbObjectId zero = pSource->layerZeroId(); !zero.isNull() && !zero.isErased())
            mapSettled(mapping, zero, pDest->layerZeroId());
        // The destination is asked for this layer only when the source has one.
        if (const WzDbObjectId defpoints = pSource->defpointsLayerId(false); !defpoints.isNull())
            mapSettled(mapping, defpoints, pDest->defpointsLayerId(true));
        mapSettled(mapping, pSource->blockTableId(), pDest->blockTableId());
        mapSettled(mapping, pSource->linetypeTableId(), pDest->linetypeTableId());
        mapSettled(mapping, pSource->continuousLinetypeId(), pDest->continuousLinetypeId());
        mapSettled(mapping, pSource->byBlockLinetypeId(), pDest->byBlockLinetypeId());
        mapSettled(mapping, pSource->byLayerLinetypeId(), pDest->byLayerLinetypeId());
        mapSettled(mapping, pSource->regAppTableId(), pDest->regAppTableId());
        mapSettled(mapping, pSource->textStyleTableId(), pDest->textStyleTableId());
        mapSettled(mapping, pSource->dimStyleTableId(), pDest->dimStyleTableId());
        mapSettled(mapping, pSource->viewTableId(), pDest->viewTableId());
        mapSettled(mapping, pSource->viewportTableId(), pDest->viewportTableId());
        mapSettled(mapping, pSource->ucsTableId(), pDest->ucsTableId());
        mapSettled(mapping, pSource->namedObjectsDictionaryId(), pDest->namedObjectsDictionaryId());
        return;
    }
    mapSettled(mapping, pSource->layerTableId(), pDest->layerTableId());
    if (const WzDbObjectId zero = pSource->layerZeroId(); !zero.isNull() && !zero.isErased())
        mapSettled(mapping, zero, pDest->layerZeroId());
    if (const WzDbObjectId defpoints = pSource->defpointsLayerId(false); !defpoints.isNull())
        mapSettled(mapping, defpoints, pDest->defpointsLayerId(true));
    mapSettled(mapping, pSource->blockTableId(), pDest->blockTableId());
    mapSettled(mapping, pSource->modelSpaceBlockId(), pDest->modelSpaceBlockId());
    // In this one context the paper space blocks are not paired; model space is paired in every
    // full run.
    if (mapping.cloneContext() != WzDbIdMapping::kDcWblkObjects)
        mapSettled(mapping, pSource->paperSpaceBlockId(), pDest->paperSpaceBlockId());
    mapSettled(mapping, pSource->linetypeTableId(), pDest->linetypeTableId());
    mapSettled(mapping, pSource->continuousLinetypeId(), pDest->continuousLinetypeId());
    mapSettled(mapping, pSource->byBlockLinetypeId(), pDest->byBlockLinetypeId());
    mapSettled(mapping, pSource->byLayerLinetypeId(), pDest->byLayerLinetypeId());
    mapSettled(mapping, pSource->dimStyleTableId(), pDest->dimStyleTableId());
    mapSettled(mapping, pSource->regAppTableId(), pDest->regAppTableId());
    mapSettled(mapping, pSource->acadRegAppId(), pDest->acadRegAppId());
    mapSettled(mapping, pSource->textStyleTableId(), pDest->textStyleTableId());
    mapSettled(mapping, pSource->viewTableId(), pDest->viewTableId());
    mapSettled(mapping, pSource->viewportTableId(), pDest->viewportTableId());
    mapSettled(mapping, pSource->ucsTableId(), pDest->ucsTableId());
    mapSettled(mapping, pSource->namedObjectsDictionaryId(), pDest->namedObjectsDictionaryId());
    // Dictionaries the destination takes on when the source has them.
    for (const char16_t* key :
         {u"ACAD_GROUP", u"ACAD_LAYOUT", u"ACAD_PLOTSETTINGS", u"ACAD_PLOTSTYLENAME", u"ACAD_MLINESTYLE"})
    {
        const WzDbObjectId from = namedDictionaryOf(pSource, WzString(key), false);
        // The destination's dictionary is created only when the source has one, so a drawing
        // without groups, for example, does not bring an empty dictionary along.
        if (!from.isNull()) mapSettled(mapping, from, namedDictionaryOf(pDest, WzString(key), true));
    }
    // Dictionaries paired only when both drawings have them.
    for (const char16_t* key : {u"ACAD_IMAGE_DICT", u"ACAD_COLOR", u"ACAD_MATERIAL", u"ACAD_TABLESTYLE",
                                u"ACAD_MLEADERSTYLE", u"ACAD_SCALELIST", u"ACAD_VISUALSTYLE"})
    {
        const WzDbObjectId from = namedDictionaryOf(pSource, WzString(key), false);
        // If the destination lacks the dictionary, the look-up gives null and no pair is entered.
        if (!from.isNull()) mapSettled(mapping, from, namedDictionaryOf(pDest, WzString(key), false));
    }
}

// Walks the clones whose owner is still to be settled and appends each to the destination's
// counterpart of its owner. Clones without a place go into pUnplaced when it is given, and that
// array is emptied first. Each pair is marked as done, so a second run passes it over.
void wzTranslateOwners(WzDbIdMapping& mapping, WzArray<WzDbObjectPtr>* pUnplaced)
{
    auto* pImpl = dynamic_cast<WzDbIdMappingImpl*>(&mapping);
    if (!pImpl) throw WzError(eNotThatKindOfClass);
    WzDbDatabase* pDest = mapping.destinationDatabase();
    if (pUnplaced) pUnplaced->setLogicalLength(0);
    // Pairs added while clones are placed (records that merge) are walked too.
    for (const auto pIter = pImpl->newIterator(); !pIter->done(); pIter->next())
    {
        WzDbIdPair pair;
        if (!pIter->entry(pair) || !pair.m_bCloned || pair.m_bOwnerXlated || pair.m_value.isNull()) continue;
        const WzDbObjectPtr pClone = pair.m_value.openOrThrow(WzDb::kForWrite);
        const WzDbObjectId owner = pClone->ownerId();
        WzDbObjectId placed = owner;
        // An owner already in the destination is used as it stands; any other must be found
        // through the mapping.
        if (owner.database() != pDest)
        {
            WzDbIdPair ownerPair;
            ownerPair.m_key = owner;
            // The owner is null or was not brought over, so the clone has no place. Its pair is
            // emptied, so that no later look-up translates a reference to a clone that is about to
            // be removed.
            if (owner.isNull() || !mapping.lookup(ownerPair) || ownerPair.m_value.isNull())
            {
                if (pUnplaced) pUnplaced->append(pClone);
                pair.m_value = WzDbObjectId();
                pair.m_bCloned = false;
                pair.m_bOwnerXlated = true;
                mapping.assign(pair);
                continue;
            }
            placed = ownerPair.m_value;
        }
        if (placed.database() != pDest) throw WzError(eInvalidOwnerObject);
        const WzDbObjectPtr pOwner = placed.openOrThrow(WzDb::kForWrite);
        // Kept because appending can change the clone's id as well as the pair's value; the two
        // comparisons below tell these cases apart.
        const WzDbObjectId before = pClone->objectId();
        pClone->appendToOwner(pair, pOwner.get(), mapping);
        // The pair now names another object, so the clone was not the one taken on and counts as
        // unplaced. The pair stays marked as cloned only if that other object is itself a clone in
        // progress.
        if (pair.m_value != pClone->objectId())
        {
            if (pUnplaced) pUnplaced->append(pClone);
            WzDbObjectPtr pTarget;
            if (pair.m_value.openObject(pTarget, WzDb::kForRead) != eOk || !pTarget || !pTarget->isCloneInProgress())
                pair.m_bCloned = false;
        }
        else if (pair.m_value != before)
        {
            // The clone is in place but under a new id. If the stub of its old id still names an
            // owner outside the destination, it is given the destination database as owner.
            WzDbStub* pStub = before.stub();
            if (pStub && !pStub->ownerId().isNull() && pStub->ownerId().database() != pDest)
                pStub->setOwnerId(pDest->objectId());
        }
        pair.m_bOwnerXlated = true;
        mapping.assign(pair);
    }
}

// The order matters: owners are settled first, then the ids inside the clones are translated, and
// the unplaced clones are erased last, with the same translating filer.
void wzTranslateIdMapping(WzDbIdMappingImpl& mapping)
{
    WzArray<WzDbObjectPtr> unplaced;
    wzTranslateOwners(mapping, &unplaced);
    WzStaticRxObject<WzDbXlateFilerImpl> xlate;
    xlate.setPendingOnly(true);
    xlate.translateAll(mapping);
    while (!unplaced.isEmpty())
    {
        // Each clone is taken off the array before it is removed, so the loop shortens the array
        // on every turn and ends when it is empty.
        const WzDbObjectPtr pClone = unplaced.last();
        unplaced.removeLast();
        removeUnplaced(xlate, pClone.get());
    }
}

// For base "A", counters 1, 2 and 3 give "A", "A_1" and "A_2"; as xref names they give "A_XREF",
// "A_XREF(2)" and "A_XREF(3)". The plain form thus runs one behind the counter and the xref form
// does not.
WzString wzMakeNumberedName(const WzString& base, bool xref, std::int32_t counter)
{
    WzString name;
    if (xref)
    {
        if (counter < 2)
            name.format(u"%ls_XREF", base.chars());
        else
            name.format(u"%ls_XREF(%d)", base.chars(), int(counter));
    }
    else if (counter < 2)
        name = base;
    else
        name.format(u"%ls_%d", base.chars(), int(counter - 1));
    return name;
}

// Works backwards from the end of the name: digits, then the suffix, then the base. Bracketed,
// "A_XREF(2)" with suffix "_XREF" gives "A" and "2"; unbracketed, "Name_12" with suffix "_" gives
// "Name" and "12". On false, base holds the whole name and digits is empty.
bool wzSplitNumberedName(const WzString& name, const WzString& suffix, bool bracketed, WzString& base,
                         WzString& digits)
{
    base = name;
    digits = WzString();
    const char16_t* p = name.chars();
    const int length = name.getLength();
    int end = length;      // where the suffix must end
    int digitsFrom = length;
    int digitsTo = length;
    // A bracketed name without a closing bracket takes neither branch: "A_XREF" still splits into
    // "A" with empty digits and answers true.
    if (bracketed && length > 0 && p[length - 1] == u')')
    {
        digitsTo = length - 1;
        digitsFrom = digitsTo;
        while (digitsFrom > 0 && isScaleNameDigit(p[digitsFrom - 1])) --digitsFrom;
        // Empty brackets are refused, and the test for zero keeps the next one from reading before
        // the first character.
        if (digitsFrom == digitsTo || digitsFrom == 0 || p[digitsFrom - 1] != u'(') return false;
        end = digitsFrom - 1;
    }
    else if (!bracketed)
    {
        while (digitsFrom > 0 && isScaleNameDigit(p[digitsFrom - 1])) --digitsFrom;
        if (digitsFrom == digitsTo) return false;
        end = digitsFrom;
    }
    // A number past nine digits would not fit a counter.
    if (digitsTo - digitsFrom > 9) return false;
    const int suffixLength = suffix.getLength();
    const int start = end - suffixLength;
    // At least one character must remain for the base, so a name made of suffix and digits alone
    // does not split.
    if (start < 1) return false;
    if (WzString(p + start, suffixLength).compare(suffix) != 0) return false;
    base = WzString(p, start);
    // The digits stay text, so leading zeros survive: "A_007" gives "007".
    digits = WzString(p + digitsFrom, digitsTo - digitsFrom);
    return true;
}
