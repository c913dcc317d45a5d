#pragma once
// The result codes of a DWF import and their meaning in words.

#include <cstdint>

namespace HV_DWF_IMPORT {

enum DwfImportResult : std::int32_t
{
    importOk = 0,                // read (also: no sheet selected, no sheets)
    importFailed = 1,            // the package was refused; no sheet of that number
    importBadPassword = 2,       // an encrypted package and a wrong password
    importBadFile = 3,           // no input, no known header, an unreadable package or stream
    importNoDatabase = 4,        // "Database" is null
    importUnreadableStream = 5,  // W2D content of a kind this importer cannot read
};

// The code's meaning ("the DWF import has no database"); "unknown result" for
// other numbers.
const char16_t* dwfImportResultText(std::int32_t code) noexcept;

} // namespace HV_DWF_IMPORT
