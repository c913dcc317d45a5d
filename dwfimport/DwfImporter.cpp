/*
 * Builds the importer with fresh per-sheet state and gives the import its shared helpers. warn
 * counts every problem but reaches the host only while a database with host services is set,
 * takeRecords holds the running total to recordLimit, and fail keeps the reason beside the code it
 * returns.
 */
#include "dwfimport/DwfImporter.h"

#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxObject.h"

namespace HV_DWF_IMPORT {

DwfImporter::DwfImporter()
    : paperMapping(*this), entityContext(*this), m_pProperties(WzRxObjectImpl<DwfProperties>::createObject())
{
    resetW2dState();
}

DwfImporter::~DwfImporter() = default;

WzSmartPtr<DwfImporter> DwfImporter::createObject() { return WzRxObjectImpl<DwfImporter>::createObject(); }

void DwfImporter::resetW2dState()
{
    suppressMetadata = true;
    extentsPass = true;
    paperMapping.reset();
    fontTable.reset();
    entityContext.reset();
}

void DwfImporter::warn(const WzString& text)
{
    ++warningCount;
    if (WzDbDatabase* pDb = database.get())
        if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(text);
}

bool DwfImporter::takeRecords(std::uint64_t count)
{
    // Testing recordsMade first keeps the subtraction from wrapping when the limit was lowered
    // below it. With limit 10 and 8 made, 2 more fit, while 3 are refused whole and the total
    // stays 8.
    if (recordsMade <= recordLimit && count <= recordLimit - recordsMade)
    {
        recordsMade += count;
        return true;
    }
    if (!recordLimitWarned)
        warn(WzString().format(u"the DWF import reached its limit of %llu entities and records; the rest is skipped",
                               static_cast<unsigned long long>(recordLimit)));
    recordLimitWarned = true;
    return false;
}

std::int32_t DwfImporter::fail(std::int32_t code, const std::u16string& reason)
{
    m_resultMessage = WzString(reason.c_str(), static_cast<int>(reason.size()));
    return code;
}

} // namespace HV_DWF_IMPORT
