#pragma once
// What callers see of a DWF importer: its named properties (a dictionary of
// the values "Database", "DwfPath", "Password", "PaperWidth", ...) and the
// import that fills the database they name.

#include <cstdint>

#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzString.h"

namespace HV_DWF_IMPORT {

class WzDwfImport : public WzRxObject
{
public:
    // Runs the import; a DwfImportResult code. Engine failures while the
    // drawing is filled are thrown as WzError.
    virtual std::int32_t import() = 0;
    // The importer's own property dictionary (the same object every call).
    virtual WzRxDictionaryPtr properties() = 0;
    // Why the last import did not give 0, in words; empty after a success.
    virtual WzString resultMessage() const = 0;
};
using WzDwfImportPtr = WzSmartPtr<WzDwfImport>;

} // namespace HV_DWF_IMPORT
