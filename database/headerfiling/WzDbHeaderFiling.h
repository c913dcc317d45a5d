#pragma once
// After a drawing is read: the header values that older file versions keep
// in objects (the header round-trip dictionary, the variable dictionary, the
// 2007 round-trip dictionary) reach the header, and drawings read from DXF
// and release 12 files are converted to the current version. Every loader
// ends its read through one call, so they cannot drift apart.

#include <cstdint>
#include "runtime/versions/WzDwgVersion.h"


class WzDbDatabase;
class WzDbAuditInfo;
class WzDbDictionary;
class WzDbDictionaryVar;
class WzGePoint2d;
class WzString;
template <class T> class WzSmartPtr;

// Which loader read the drawing.
enum class WzDbLoaderKind
{
    kDwg,         // a DWG file of release 13 or later (also recovering one of 2004 or later)
    kDwgRecover,  // the recover loader of releases 13 to 2000
    kDxf,
    kR12,         // release 12 and older DWG files, read or recovered
};

// The file version the drawing reaches after a DXF or release 12 read.
constexpr int kWzCurrentFileVersion = dwgCode(WzDwgVersion::Current);
constexpr int kWzCurrentMaintenance = 4;

// Runs the steps of the loader kind for a file of that version and
// maintenance release. A report (recovering) receives refused values.
// Older data in objects never fails the read: bad entries are reported and
// left in place.
void applyHeaderFilingAfterRead(WzDbDatabase* pDb, WzDbLoaderKind kind, int version, int maintenance,
                                WzDbAuditInfo* pAuditInfo);

// The maintenance release stored with a target version by the conversion.
int conversionMaintenance(int version) noexcept;

// The variable of that name in the variable dictionary the holder holds,
// opened in the mode (WzDb::kForRead or WzDb::kForWrite), or null. Write mode
// fills an empty holder with the variable dictionary (made when missing) and
// makes a missing variable; read mode with an empty holder answers null.
// Another class under a key throws WzError_NotThatKindOfClass.
WzSmartPtr<WzDbDictionaryVar> openDictionaryVar(WzDbDatabase* pDb, WzSmartPtr<WzDbDictionary>& pVars,
                                                const WzString& name, int mode);
// Stores the value in the entry's text form when it differs from what the
// entry holds (an absent entry, or one without value, holds the default):
// texts compared exactly, flags as on or off.
void writeDictionaryVar(WzDbDatabase* pDb, WzSmartPtr<WzDbDictionary>& pVars, const WzString& name,
                        const WzString& value, const WzString& defaultValue);
void writeDictionaryVar(WzDbDatabase* pDb, WzSmartPtr<WzDbDictionary>& pVars, const WzString& name, bool value,
                        bool defaultValue);
// Integers as decimal text; reals with six decimals (differing also when
// either is not a number; 1e100 and more refused with the variable error of
// the key); points as "x;y", equal within the global tolerance.
void writeDictionaryVar(WzDbDatabase* pDb, WzSmartPtr<WzDbDictionary>& pVars, const WzString& name, int value,
                        int defaultValue);
void writeDictionaryVar(WzDbDatabase* pDb, WzSmartPtr<WzDbDictionary>& pVars, const WzString& name, double value,
                        double defaultValue);
void writeDictionaryVar(WzDbDatabase* pDb, WzSmartPtr<WzDbDictionary>& pVars, const WzString& name,
                        const WzGePoint2d& value, const WzGePoint2d& defaultValue);
