/*
 * Maps a result code to a fixed English phrase. The phrases are string literals, so the caller may
 * keep the pointer and frees nothing; a number outside 0 to 5 ends as "unknown result".
 */
#include "dwfimport/DwfImportResult.h"

namespace HV_DWF_IMPORT {

const char16_t* dwfImportResultText(std::int32_t code) noexcept
{
    switch (code)
    {
    case importOk: return u"the DWF input was read";
    case importFailed: return u"the DWF package could not be opened";
    case importBadPassword: return u"the DWF package needs another password";
    case importBadFile: return u"the DWF input could not be read";
    case importNoDatabase: return u"the DWF import was given no database";
    case importUnreadableStream: return u"the DWF package holds W2D content of a kind that cannot be read";
    default: break;
    }
    return u"unknown result";
}

} // namespace HV_DWF_IMPORT
