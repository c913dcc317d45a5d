#pragma once
// Variables by name: one record per variable (getter, setter, form callback)
// in a case-insensitive dictionary of the system registry, filled while the
// database module starts and removed while it ends, and the two operations
// that read and write a variable by its name.

#include <cstdint>

#include "runtime/objects/WzRxObject.h"

class WzDbDatabase;
class WzResBuf;
class WzRxDictionary;
class WzString;

// A new buffer with the variable's value; null for a null database.
using WzSysVarGetter = WzSmartPtr<WzResBuf> (*)(WzDbDatabase* pDb);
// Stores a value; does nothing for a null database.
using WzSysVarSetter = void (*)(WzDbDatabase* pDb, const WzResBuf* pValue);
// Direction 1: entry form to stored form; any other: stored to display form.
using WzSysVarFormCallback = void (*)(WzDbDatabase* pDb, WzResBuf* pValue, std::int32_t direction);
// The display text of a value (the type of the formatter dictionary's records).
using SysVarFormatter = WzString (*)(WzString& text, WzDbDatabase* pDb, const WzResBuf* pValue);

// One variable's record. A null setter makes the variable read-only.
class WzSysVarInfo : public WzRxObject
{
public:
    WzSysVarGetter getter = nullptr;
    WzSysVarSetter setter = nullptr;
    WzSysVarFormCallback formCallback = nullptr;
};

// Keys in the system registry.
inline constexpr const char16_t* kSysVarDictionaryKey = u"WZDB_SYSVARDICT";
inline constexpr const char16_t* kSetVarDictionaryKey = u"WZDB_SETVARDICT";

// A new record with null fields, its one reference held by the result.
WzSmartPtr<WzSysVarInfo> newSysVarInfo();

// Creates both dictionaries (an existing entry under either key is replaced)
// and registers every variable.
void registerSysVars();
// The 78 dimension variables, DIMADEC with its validating setter.
void registerDimSysVars();
// The header, application and database variables, in the order of their table.
void registerHeaderSysVars();
// The viewport, layout, space-dependent and computed variables; registered
// last, they replace the header table's records of the names they share.
void registerViewportSysVars();
// Removes both dictionaries from the system registry.
void unregisterSysVars();
// Stores a record under the name in upper case; a record already stored
// under that name is replaced. 255 "Not initialized yet" without registry.
void registerSysVar(const WzString& name, WzSysVarGetter getter, WzSysVarSetter setter,
                    WzSysVarFormCallback formCallback);

// The variable dictionary while it exists, else null (no reference added).
WzRxDictionary* sysVarDictionary() noexcept;
// The record of a name in any letter case; null when there is none.
WzSmartPtr<WzSysVarInfo> findSysVarInfo(const WzString& name);

// The variable's value (null for a null database). 5 "Invalid input" for a
// name nobody registered; 255 "Not initialized yet" before registration or
// after removal.
WzSmartPtr<WzResBuf> getSysVarByName(WzDbDatabase* pDb, const WzString& name);
// Stores a value through the variable's setter: 5 for an unknown name, 4 "Not
// applicable" for a read-only variable (both before the database is looked
// at), 255 without registry; the setter's own errors pass unchanged.
void setSysVarByName(WzDbDatabase* pDb, const WzString& name, const WzResBuf* pValue);
