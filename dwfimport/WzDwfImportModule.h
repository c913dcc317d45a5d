#pragma once
// The DWF import module as callers load it by name: it makes importers.

#include "runtime/objects/WzRxModule.h"

namespace HV_DWF_IMPORT {

inline constexpr const char16_t* kDwfImportModuleName = u"VU_Viv7Izovuz";

class WzDwfImportModule : public WzRxModule
{
public:
    // A new importer (a WzDwfImport) holding the only reference.
    virtual WzRxObjectPtr createImporter() = 0;
};

} // namespace HV_DWF_IMPORT
