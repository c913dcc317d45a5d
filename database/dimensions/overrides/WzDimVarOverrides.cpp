// The override group's pairs and the effective style of an object with
// overrides.

#include "database/dimensions/overrides/WzDimVarOverrides.h"

#include <cmath>

#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimStyleTableRecordImpl.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/WzDimVarAudit.h"
#include "database/dimensions/WzDbDimensionContext.h"
#include "database/dimensions/WzDimVarRules.h"
#include "database/dimensions/WzDimensionInfo.h"
#include "database/filing/WzDbFiler.h"
#include "database/header/WzSysVarErrors.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// The "{" item of the object's override group; null without one, or for a
// damaged group (*pDamaged set).
WzResBufPtr overrideGroupStart(const WzDbObject* pObject, WzResBufPtr& pData, bool* pDamaged)
{
    // pData gives the caller the head of the whole chain. The returned item lies inside that
    // chain, and an edit made there is written back by passing the head to setXData.
    pData = pObject ? pObject->xData(WzString(u"ACAD")) : WzResBufPtr();
    if (!pData) return WzResBufPtr();
    try
    {
        return findOverrideGroup(pData.get());
    }
    catch (const WzError&)
    {
        // A "DSTYLE" item without its "{": the caller counts it as refused.
        if (pDamaged) *pDamaged = true;
        // Without pDamaged a damaged group looks the same as no group, so lookups find nothing and
        // removal returns false. setDimVarOverride calls findOverrideGroup itself and lets the
        // error through.
        return WzResBufPtr();
    }
}

// The database whose records and host services a style id and entity use.
WzDbDatabase* workingDatabase(const WzDbObjectId& styleId, const WzDbObject* pEntity)
{
    // The style's database comes first, since handles in the overrides are resolved there; the
    // entity's database serves a null or unresolved style id. The result can be null, and callers
    // check for it.
    if (!styleId.isNull() && styleId.resolvedDatabase()) return styleId.resolvedDatabase();
    return pEntity ? pEntity->database() : nullptr;
}
} // namespace

// Walks the pairs after the "{" and returns the value item, still linked to the items behind it,
// or null. With the pairs 40, 2.0 and 147, 0.5, a call for 147 steps over the 2.0 and returns the
// 0.5 item. Stepping two at a time matters: a value may itself be a 1070 item and must not be
// taken for a code.
WzResBufPtr getDimVarOverride(const WzDbObject* pObject, int groupCode)
{
    WzResBufPtr pData;
    const WzResBufPtr pStart = overrideGroupStart(pObject, pData, nullptr);
    // Each pair takes two items of the chain; the scan ends at the first
    // item in a code position that is no 1070.
    for (WzResBufPtr p = pStart ? pStart->next() : WzResBufPtr(); p && p->typeCode() == 1070;)
    {
        const WzResBufPtr pValue = p->next();
        if (!pValue) break;
        // The first pair wins if a code occurs twice.
        if (p->int16Value() == groupCode) return pValue;
        p = pValue->next();
    }
    return WzResBufPtr();
}

// Tells a reference-collecting filer which objects the overrides point to, for the codes from
// firstCode to lastCode inclusive. References come out in code order, not chain order: with 341
// stored before 340, the range 340 to 341 still reports 340 first.
void reportOverrideReferences(WzDbDwgFiler* pFiler, const WzDbObject* pObject, int firstCode, int lastCode)
{
    // An empty range, a missing argument or a filer that doesn't collect references ends the call
    // before the extended data is fetched.
    if (!pFiler || !pObject || !pFiler->usesReferences() || lastCode < firstCode) return;
    WzDbDatabase* pDb = pObject->database();
    // Handles can only be turned into ids within a database, so an object outside one reports
    // nothing.
    if (!pDb) return;
    WzResBufPtr pData;
    const WzResBufPtr pStart = overrideGroupStart(pObject, pData, nullptr);
    if (!pStart) return;
    for (int code = firstCode; code <= lastCode; ++code)
    {
        // The first pair of the code holds the override, as getDimVarOverride
        // finds it; the walk stops where it does.
        for (WzResBufPtr p = pStart->next(); p && p->typeCode() == 1070;)
        {
            const WzResBufPtr pValue = p->next();
            if (!pValue) break;
            if (p->int16Value() == code)
            {
                // Only handle items (1005) name an object. A value of another type is passed over,
                // and the search for this code still ends at it.
                if (pValue->typeCode() == 1005)
                {
                    const WzDbObjectId id = pValue->objectId(pDb);
                    if (!id.isNull()) pFiler->addReference(id, WzDb::kHardPointerRef);
                }
                break;
            }
            p = pValue->next();
        }
    }
}

// Replaces the value of an existing pair in place, or else adds a pair right after the "{",
// creating the extended data and the group as needed. The object must be open for write, and a
// null value is refused before anything is touched.
void setDimVarOverride(WzDbObject* pObject, int groupCode, const WzResBuf* pValue)
{
    if (!pValue) throw WzError(eNullObjectPointer);
    WzDbObject::requireWriteOpen(pObject);
    WzResBufPtr pHead = pObject->xData(WzString(u"ACAD"));
    // An object without this data gets a fresh head item; the 1001 name must lead the chain.
    if (!pHead) pHead = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
    WzResBufPtr pStart = findOverrideGroup(pHead.get());
    if (!pStart)
    {
        const WzResBufPtr pName = WzResBuf::newStringBuffer(1000, WzString(u"DSTYLE"));
        pStart = WzResBuf::newStringBuffer(1002, WzString(u"{"));
        const WzResBufPtr pClose = WzResBuf::newStringBuffer(1002, WzString(u"}"));
        // The links are made from the back: the closing brace takes hold of the existing items
        // before pHead is pointed at the new group. The other way round, those items would be
        // lost. The group ends up ahead of them.
        pClose->setNextBuffer(pHead->next().get());
        pStart->setNextBuffer(pClose.get());
        pName->setNextBuffer(pStart.get());
        pHead->setNextBuffer(pName.get());
    }
    // The chain gets its own item, because linking pValue itself would change the caller's next
    // pointer.
    const WzResBufPtr pCopy = WzResBuf::newBuffer(pValue->typeCode());
    pCopy->copyContentsFrom(pValue);
    for (WzResBufPtr p = pStart->next(); p && p->typeCode() == 1070;)
    {
        const WzResBufPtr pOld = p->next();
        if (!pOld) break;
        if (p->int16Value() == groupCode)
        {
            // The copy takes over what follows the old value before the code item is relinked, so
            // only the old value drops out and the pair keeps its place.
            pCopy->setNextBuffer(pOld->next().get());
            p->setNextBuffer(pCopy.get());
            pObject->setXData(pHead.get());
            return;
        }
        p = pOld->next();
    }
    // The code was not found, so the pair goes in front: adding 147 to a group holding 40 gives
    // 147 and then 40. This needs no search for the "}", and works for an empty group too.
    const WzResBufPtr pCode = WzResBuf::newInt16Buffer(1070, std::int16_t(groupCode));
    pCopy->setNextBuffer(pStart->next().get());
    pCode->setNextBuffer(pCopy.get());
    pStart->setNextBuffer(pCode.get());
    // The edited chain becomes the object's data through this call; relinking items alone is not
    // enough to rely on.
    pObject->setXData(pHead.get());
}

// Unlinks the first pair of the code and returns true, or returns false when there is none. The
// braces stay even if the group becomes empty. It is stricter than the lookup: an item in code
// position that is neither a 1070 nor the "}", with more items behind it, throws eBadDxfSequence.
bool removeDimVarOverride(WzDbObject* pObject, int groupCode)
{
    WzResBufPtr pData;
    const WzResBufPtr pStart = overrideGroupStart(pObject, pData, nullptr);
    // Tracks the item before the current pair, at first the "{" and later the previous value,
    // since the chain is linked one way only.
    WzResBufPtr pBefore = pStart;
    for (WzResBufPtr p = pStart ? pStart->next() : WzResBufPtr(); p && p->next();)
    {
        if (p->typeCode() != 1070)
        {
            if (p->typeCode() == 1002 && p->stringValue() == WzString(u"}")) return false;
            throw WzError(eBadDxfSequence);
        }
        const WzResBufPtr pValue = p->next();
        if (p->int16Value() == groupCode)
        {
            // Asked for only once there is something to remove, so a miss doesn't require the
            // object to be open for write.
            WzDbObject::requireWriteOpen(pObject);
            // Skips both items of the pair: removing 147 from 40, a, 147, b links a straight to
            // the "}".
            pBefore->setNextBuffer(pValue->next().get());
            pObject->setXData(pData.get());
            return true;
        }
        pBefore = pValue;
        p = pValue->next();
    }
    return false;
}

void getEntityDimVarOverride(WzResBufPtr& pValue, const WzDbObject* pEntity, int groupCode)
{
    pValue = getDimVarOverride(pEntity, groupCode);
}

// Presence means that a pair is stored, whatever its value: an override equal to the style's value
// still counts.
#define WZ_DIM_PRESENCE(Name, CODE) \
    bool has##Name##Override(const WzDbObject* pObject) { return bool(getDimVarOverride(pObject, CODE)); }
WZ_DIM_PRESENCE(Dimatfit, 289)
WZ_DIM_PRESENCE(Dimsoxd, 175)
WZ_DIM_PRESENCE(Dimtix, 174)
WZ_DIM_PRESENCE(Dimtmove, 279)
WZ_DIM_PRESENCE(Dimtofl, 172)
WZ_DIM_PRESENCE(Dimclrd, 176)
WZ_DIM_PRESENCE(Dimclrt, 178)
WZ_DIM_PRESENCE(Dimgap, 147)
WZ_DIM_PRESENCE(Dimscale, 40)
WZ_DIM_PRESENCE(Dimtxsty, 340)
WZ_DIM_PRESENCE(Dimtxt, 140)
WZ_DIM_PRESENCE(Dimldrblk, 341)
#undef WZ_DIM_PRESENCE

namespace
{
// Reals that are not finite are refused by every checked setter, those
// without a bound included: no variable has a meaning for them.
void refuseNonFiniteOverride(const char16_t* pName, double value)
{
    // Needed apart from the range rules, because a comparison with NaN is false and a bound test
    // could let it through.
    if (!std::isfinite(value)) throw WzError_InvalidSysvarValue(WzString(pName));
}
// The other value types land here. For a double the plain function above matches equally well and
// is preferred over the template.
template <class T> void refuseNonFiniteOverride(const char16_t*, const T&) {}

// Per variable: its pair's group code and its setter's check.
#include "database/dimensions/WzDimVarRulesBegin.h"
// Expands the variable list into one code constant and one check function per variable. RULE is
// pasted in as statements and may use pRuleObject, pName and value, so those parameter names can't
// be changed here alone; a rule that ignores them is why they are marked maybe_unused.
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE)                                           \
    constexpr int kOverrideCode_##NAME = DXF;                                                                   \
    void checkOverride_##NAME([[maybe_unused]] const WzDbObject* pRuleObject,                                   \
                              [[maybe_unused]] const char16_t* pName, [[maybe_unused]] WzHv::TYPE##_In value) \
    {                                                                                                           \
        refuseNonFiniteOverride(pName, value);                                                                  \
        RULE                                                                                                    \
    }
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
#include "database/dimensions/WzDimVarRulesEnd.h"

// The value item of a variable: its extended-data form in a record.
template <class T> WzResBufPtr overrideItemOf(int groupCode, T WzDimensionInfo::*pMember, const T& value)
{
    // Only the chosen member is set, and dimVarAsXdata reads just that variable. The item type
    // thus comes from the same code that setDimstyleData uses for a whole record.
    WzDimensionInfo info;
    info.*pMember = value;
    return info.dimVarAsXdata(groupCode);
}
} // namespace

// Generates a free setter and a WzDbDimension member for each resolver entry. The check is skipped
// when validate is false or the object is undoing, so that undo can restore what was stored. Codes
// 342 to 344 first drop the pair at code minus 337 (342 gives 5, 344 gives 7), which keeps the two
// forms from standing side by side. The member always validates, and writes the override only if
// setContextFitValue returns true.
#define WZ_DVR(NAME, Name, TYPE)                                                                  \
    void set##Name##Override(WzDbObject* pObject, WzHv::TYPE##_In value, bool validate)           \
    {                                                                                             \
        if (validate && !(pObject && pObject->isUndoing()))                                       \
            checkOverride_##NAME(pObject, u"" #Name, value);                                      \
        const WzResBufPtr pItem =                                                                 \
            overrideItemOf<WzHv::TYPE>(kOverrideCode_##NAME, &WzDimensionInfo::m_##NAME, value);  \
        if (kOverrideCode_##NAME >= 342 && kOverrideCode_##NAME <= 344)                           \
            removeDimVarOverride(pObject, kOverrideCode_##NAME - 337);                            \
        setDimVarOverride(pObject, kOverrideCode_##NAME, pItem.get());                            \
    }                                                                                             \
    void WzDbDimension::set##Name(WzHv::TYPE##_In value)                                          \
    {                                                                                             \
        requireWriteOpen();                                                                       \
        if (setContextFitValue(this, kOverrideCode_##NAME, value))                                \
            set##Name##Override(this, value, true);                                               \
    }
#include "database/dimensions/overrides/WzDimVarResolvers.def"
#undef WZ_DVR

// Fills pRecord with the effective style: the base style's values first, then each override on
// top. With 2.5 under code 140 in the style and 5.0 in the entity's group, the record ends with
// 5.0 and the style's values elsewhere. Bad pairs don't stop the merge; they show in the result.
WzResult mergeDimVarOverrides(const WzDbObjectId& styleId, const WzDbObject* pEntity, WzDbDimStyleTableRecord* pRecord)
{
    WzDbObject::requireWriteOpen(pRecord);
    auto* pInfo = static_cast<WzDbDimStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
    WzDbDatabase* pDb = workingDatabase(styleId, pEntity);
    // A null style id falls back to the database's first dimension style.
    const WzDbObjectId baseId = !styleId.isNull() ? styleId : (pDb ? pDb->firstDimStyleId() : WzDbObjectId());
    WzDbObjectPtr pBase;
    // If no base style can be opened, the record keeps the values it came with, and the overrides
    // are applied to those.
    if (!baseId.isNull() && baseId.openObject(pBase, WzDb::kForRead, false) == eOk && pBase)
    {
        const WzSmartPtr<WzDbDimStyleTableRecord> pStyle = checkedCast<WzDbDimStyleTableRecord>(pBase.get());
        pInfo->assign(*static_cast<const WzDbDimStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pStyle.get())));
    }
    bool damaged = false;
    WzResBufPtr pData;
    const WzResBufPtr pStart = overrideGroupStart(pEntity, pData, &damaged);
    WzResult result = damaged ? WzResult(eInvalidDimStyleResBuf) : WzResult(eOk);
    for (WzResBufPtr p = pStart ? pStart->next() : WzResBufPtr(); p && p->typeCode() == 1070;)
    {
        const WzResBufPtr pValue = p->next();
        if (!pValue)
        {
            // A code without a value ends the chain; the pairs before it stay applied.
            result = eInvalidDimStyleResBuf;
            break;
        }
        try
        {
            pInfo->setDimVar(p->int16Value(), pValue.get(), pDb);
        }
        catch (const WzError&)
        {
            // Any refused value (of the wrong kind, a handle without a
            // database) is passed over: the variable keeps the style's value.
            result = eInvalidDimStyleResBuf;
        }
        p = pValue->next();
    }
    // Runs after refused pairs too, since the assignment and the earlier pairs may already have
    // changed the record.
    pInfo->markVariablesChanged();
    return result;
}

// The merge for callers that want no result: a failure becomes a single host warning, however many
// pairs were refused. Without a database or host services it passes silently, and the record is
// still filled.
void applyDimVarOverrides(const WzDbObjectId& styleId, const WzDbObject* pEntity, WzDbDimStyleTableRecord* pRecord)
{
    const WzResult result = mergeDimVarOverrides(styleId, pEntity, pRecord);
    if (result == eOk) return;
    WzDbDatabase* pDb = workingDatabase(styleId, pEntity);
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(result, pEntity ? pEntity->objectId().stub() : nullptr);
}

void getDimstyleData(const WzDbDimension* pDimension, WzDbDimStyleTableRecord* pRecord)
{
    // The dimension supplies both the style id and the overrides.
    applyDimVarOverrides(pDimension->dimensionStyle(), pDimension, pRecord);
}

namespace
{
// Reals differ unless exactly equal (a NaN always differs).
template <class T> bool dimVarDiffers(const T& a, const T& b) { return !(a == b); }

// Removes the "DSTYLE" item and what follows it up to and including the
// first "}" (to the end when there is none); true when there was a group.
bool removeOverrideGroup(const WzResBufPtr& pHead)
{
    // The search starts behind the head, so pBefore is never null when the group is found and the
    // head itself always survives.
    WzResBufPtr pBefore = pHead;
    for (WzResBufPtr p = pHead ? pHead->next() : WzResBufPtr(); p; pBefore = p, p = p->next())
    {
        if (p->typeCode() != 1000 || p->stringValue() != WzString(u"DSTYLE")) continue;
        WzResBufPtr pEnd = p->next();
        while (pEnd && !(pEnd->typeCode() == 1002 && pEnd->stringValue() == WzString(u"}"))) pEnd = pEnd->next();
        // Joins the item before the group to the one after the "}", so other data under the same
        // name is kept.
        pBefore->setNextBuffer(pEnd ? pEnd->next().get() : nullptr);
        return true;
    }
    return false;
}
} // namespace

// The reverse of getDimstyleData: stores as overrides just those variables in which pRecord
// differs from the style. The old group is replaced whole, so an earlier override that now equals
// the style disappears. If only the value under 140 differs, the new group holds that one pair.
// The style id serves for comparison only; the dimension's own style is not changed here.
void setDimstyleData(const WzDbObjectId& styleId, WzDbDimension* pDimension, const WzDbDimStyleTableRecord* pRecord)
{
    WzDbObject::requireReadOpen(pRecord);
    const WzDbObjectPtr pStyleObject = styleId.openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbDimStyleTableRecord> pStyle = checkedCast<WzDbDimStyleTableRecord>(pStyleObject.get());
    // The openings are checked before any data is built or changed, so a refusal leaves the
    // dimension as it was.
    WzDbObject::requireWriteOpen(pDimension);
    const auto& style = *static_cast<const WzDbDimStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pStyle.get()));
    const auto& wanted = *static_cast<const WzDbDimStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));

    // The new group's pairs, in the order of the variables.
    const WzResBufPtr pGroup = WzResBuf::newStringBuffer(1000, WzString(u"DSTYLE"));
    // The last linked item of the new group; each pair is appended here, and the "}" at the end.
    WzResBufPtr pTail = WzResBuf::newStringBuffer(1002, WzString(u"{"));
    pGroup->setNextBuffer(pTail.get());
    bool anyPair = false;
    const auto addPair = [&](int code) {
        const WzResBufPtr pCode = WzResBuf::newInt16Buffer(1070, std::int16_t(code));
        const WzResBufPtr pValue = wanted.dimVarAsXdata(code);
        // Returning before anything is linked keeps a code item without a value out of the chain.
        if (!pValue) return;
        pTail->setNextBuffer(pCode.get());
        pCode->setNextBuffer(pValue.get());
        pTail = pValue;
        anyPair = true;
    };
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) \
    if (dimVarDiffers(wanted.m_##NAME, style.m_##NAME)) addPair(DXF);
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV

    WzResBufPtr pHead = pDimension->xData(WzString(u"ACAD"));
    // The old group goes even when no pair replaces it; that is how a record equal to the style
    // clears all overrides.
    const bool removed = pHead && removeOverrideGroup(pHead);
    // With nothing to add and nothing removed, the dimension's data is not rewritten.
    if (!anyPair && !removed) return;
    if (anyPair)
    {
        const WzResBufPtr pClose = WzResBuf::newStringBuffer(1002, WzString(u"}"));
        pTail->setNextBuffer(pClose.get());
        if (!pHead) pHead = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        // As in setDimVarOverride, the remaining items are attached behind the "}" before the head
        // is pointed at the new group.
        pClose->setNextBuffer(pHead->next().get());
        pHead->setNextBuffer(pGroup.get());
    }
    pDimension->setXData(pHead.get());
}
