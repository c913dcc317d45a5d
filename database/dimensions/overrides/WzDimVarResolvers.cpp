// The resolvers of the dimension variables, one per row of
// WzDimVarResolvers.def, and the dimension's getters that answer them.

#include "database/dimensions/overrides/WzDimVarResolvers.h"

#include <type_traits>

#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimStyleTableRecordImpl.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/WzDbDimensionContext.h"
#include "database/dimensions/WzDimensionInfo.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// The group code of each variable, taken from the DXF column of the variable table, so that the
// macros below can reach it by the variable's name.
enum DimVarCode : int
{
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) kResolvedCode_##NAME = DXF,
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
};

// Ties each row's type to the type of the member it reads; without this check a wrong row could
// convert the value silently when resolve##Name returns it.
#define WZ_DVR(NAME, Name, TYPE)                                                                  \
    static_assert(std::is_same_v<WzHv::TYPE, decltype(WzDimensionInfo::m_##NAME)>, #NAME " type");
#include "database/dimensions/overrides/WzDimVarResolvers.def"
#undef WZ_DVR

// The style's own database comes before the entity's; null when neither gives one.
WzDbDatabase* resolvingDatabase(const WzDbObjectId& styleId, const WzDbObject* pEntity)
{
    if (!styleId.isNull() && styleId.resolvedDatabase()) return styleId.resolvedDatabase();
    return pEntity ? pEntity->database() : nullptr;
}

// The style record's value of a code, or null without a record.
WzResBufPtr styleValueOf(const WzDbObjectId& styleId, int groupCode, WzDbDatabase* pDb)
{
    WzDbObjectPtr pObject;
    // A null id, an id that does not open and an object of another class all lead to the first
    // style of pDb.
    if (styleId.isNull() || styleId.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject ||
        !dynamic_cast<WzDbDimStyleTableRecord*>(pObject.get()))
    {
        if (!pDb) return WzResBufPtr();
        pObject = pDb->firstDimStyleId().openOrThrow(WzDb::kForRead);
    }
    const WzSmartPtr<WzDbDimStyleTableRecord> pStyle = checkedCast<WzDbDimStyleTableRecord>(pObject.get());
    return static_cast<const WzDbDimStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pStyle.get()))->dimVarAsXdata(groupCode);
}

// Sets the variable of a code in the record to its effective value.
void resolveInto(const WzDbObjectId& styleId, const WzDbObject* pEntity, int groupCode, WzDimensionInfo& info)
{
    WzDbDatabase* pDb = resolvingDatabase(styleId, pEntity);
    const std::int32_t measurement = pDb && pDb->getMEASUREMENT() == 1 ? 1 : 0;
    // The defaults go in first, so a code without override or style value still gives a defined
    // result. No database, or a MEASUREMENT other than 1, counts as 0.
    info.setDefaults(measurement);
    if (groupCode >= 342 && groupCode <= 344)
    {
        // Arrows: the handle pair, else the named pair, else the style.
        WzResBufPtr pValue = getDimVarOverride(pEntity, groupCode);
        // Subtracting 337 leads from a handle code to its older named code: 342 to 5, 343 to 6,
        // 344 to 7. The value is set under the named code, and the style is then not asked.
        if (!pValue)
            if (const WzResBufPtr pNamed = getDimVarOverride(pEntity, groupCode - 337))
            {
                info.setDimVar(groupCode - 337, pNamed.get(), pDb);
                return;
            }
        if (!pValue) pValue = styleValueOf(styleId, groupCode, pDb ? pDb : (pEntity ? pEntity->database() : nullptr));
        if (pValue) info.setDimVar(groupCode, pValue.get(), pDb);
        return;
    }
    const WzResBufPtr pValue = overrideOrStyleValue(styleId, groupCode, pEntity);
    if (!pValue) return;
    try
    {
        info.setDimVar(groupCode, pValue.get(), pDb);
    }
    catch (const WzError&)
    {
        // A value its variable refuses: the default, warned.
        info.setDefaults(measurement);
        // The warning needs the host services of a database; without them the default is used
        // silently.
        if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
            pServices->warning(eInvalidDimStyleResBuf, pEntity ? pEntity->objectId().stub() : nullptr);
    }
}
} // namespace

WzResBufPtr overrideOrStyleValue(const WzDbObjectId& styleId, int groupCode, const WzDbObject* pEntity)
{
    // A damaged override group also gives null here, so the style answers for it.
    if (WzResBufPtr pOverride = getDimVarOverride(pEntity, groupCode)) return pOverride;
    return styleValueOf(styleId, groupCode, pEntity ? pEntity->database() : nullptr);
}

// Each row makes a free resolver and the dimension's getter. A resolver fills a fresh
// WzDimensionInfo and keeps nothing between calls, so a changed override or style shows at the
// next call. The getter asks contextFitValue first; when that returns true its value wins over
// override and style alike, otherwise the resolver runs with the dimension as the entity.
#define WZ_DVR(NAME, Name, TYPE)                                                         \
    WzHv::TYPE resolve##Name(const WzDbObjectId& styleId, const WzDbObject* pEntity)     \
    {                                                                                    \
        WzDimensionInfo info;                                                            \
        resolveInto(styleId, pEntity, kResolvedCode_##NAME, info);                       \
        return info.m_##NAME;                                                            \
    }                                                                                    \
    WzHv::TYPE WzDbDimension::get##Name() const                                          \
    {                                                                                    \
        WzHv::TYPE value{};                                                              \
        if (contextFitValue(this, kResolvedCode_##NAME, value)) return value;            \
        return resolve##Name(dimensionStyle(), this);                                    \
    }
#include "database/dimensions/overrides/WzDimVarResolvers.def"
#undef WZ_DVR
