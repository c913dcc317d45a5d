#pragma once
// The text style reference of text-like records (single-line and multiline
// text and their kin): the style's name, whether it is the database's first
// text style, and setting it by the name a DXF group gives.

#include "runtime/values/WzDbObjectId.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;
class WzDbFiler;
class WzDbObjectImpl;

struct TextStyleRef
{
    // The style's name; a null id is first replaced by (and stored as) the
    // database's first text style. Empty when nothing can be named.
    static WzString textStyleName(WzDbObjectId& styleId, const WzDbObjectImpl* pRecord);
    // Whether the id names the database's first text style (a null id does);
    // 122 "No Database" without a database.
    static bool isFirstTextStyle(const WzDbObjectId& styleId, WzDbDatabase* pDb);
    // The style of that name in the record's database (else the filer's; 122
    // "No Database" without either). An unknown name keeps the id, is reported
    // to the loader's audit ("TextStyle (%ls)", "Invalid", the current name;
    // found and fixed) and answers false.
    static bool setTextStyleName(WzDbObjectId& styleId, WzDbObjectImpl* pRecord, const WzString& name,
                                 WzDbFiler* pFiler);
};
