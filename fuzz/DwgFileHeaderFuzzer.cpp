// Feeds arbitrary bytes, taken as a whole R13-2000 DWG file, to the reader of
// the file header and its section locators, then to the reading of the
// template section's measurement and of every located section (with and
// without the CRC check) and of the header variables record found through them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgFileSectionsInfo.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzString.h"

namespace
{
class FileHeaderFuzzLoader : public WzDbFilerController
{
};

WzDbDatabase* g_pDb = nullptr;
WzDbFilerController* g_pLoader = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzDbObject::rxInit();
    WzDbDatabase::rxInit();
    WzDbFilerController::rxInit();
    g_pDb = WzDbDatabase::createObject().detach();
    g_pLoader = WzRxObjectImpl<FileHeaderFuzzLoader>::createObject().detach();
    g_pLoader->setDatabase(g_pDb);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WzFlatMemStreamPtr pStream = newFlatMemStream(const_cast<std::uint8_t*>(data), size);
    WzDwgR13FileHeader header;
    try
    {
        readDwgR13FileHeader(pStream.get(), header);
    }
    catch (const WzError&)
    {
        return 0;
    }
    try
    {
        const int measurement =
            readDwgR13TemplateMeasurement(pStream.get(), header.m_sections.m_locators[WzDwgFileSectionsInfo::kTemplate]);
        if (measurement < -1 || measurement > 0xFFFF) std::abort();
    }
    catch (const WzError&)
    {
    }
    for (int i = 0; i < WzDwgFileSectionsInfo::kSectionCount; ++i)
    {
        for (const bool checkCrc : {true, false})
        {
            WzUInt8Array bytes;
            try
            {
                readDwgR13SectionData(pStream.get(), header.m_sections.m_locators[i], bytes, checkCrc);
            }
            catch (const WzError&)
            {
                continue;
            }
            if (i != WzDwgFileSectionsInfo::kHeaderVars) continue;
            try
            {
                g_pLoader->setVersion(header.m_version, header.m_maintenance);
                WzDwgFileStream s;
                s.openRead(bytes, g_pLoader);
                WzString arrows[3];
                g_pDb->readDwgHeaderVariables(&s, arrows);
            }
            catch (const WzError&)
            {
            }
        }
    }
    return 0;
}
