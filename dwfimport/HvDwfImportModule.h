#pragma once
// What callers see of the DWF import module "VU_Viv7Izovuz": it makes an
// importer whose named properties ("Database", "DwfPath", "Password",
// "PaperWidth", "PaperHeight") say what to import into which database, and
// whose import fills that database. The module itself is not part of this
// program yet; callers load it by name and cope with its absence.

#include "runtime/objects/WzRxModule.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzVariant.h"

namespace HV_DWF_IMPORT {

inline constexpr const char16_t* kDwfImportModuleName = u"VU_Viv7Izovuz";

class DwfImporter : public WzRxObject
{
public:
    // Stores a property as a new value.
    virtual void putAt(const WzString& name, const WzVariant& value) = 0;
    // Imports into the property "Database"; failures throw WzError.
    virtual void import() = 0;
};

class Dwf7ImportModule : public WzRxModule
{
public:
    virtual WzSmartPtr<DwfImporter> create() = 0;
};

} // namespace HV_DWF_IMPORT
