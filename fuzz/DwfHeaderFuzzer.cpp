// Feeds arbitrary bytes, taken as a whole DWF input, to the header check and
// then to an import into a drawing. This build reads no DWF package or W2D
// stream, so every input must end with one of two results: refused for want
// of a reader (a header of a known kind) or as a bad file (no known kind),
// each with its reason, and the stream back where the header began.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "dwfimport/DwfImportResult.h"
#include "dwfimport/DwfImporter.h"
#include "dwfimport/toolkit/DwfKitError.h"
#include "dwfimport/toolkit/DwfKitPackageType.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
WzStaticRxObject<RxSystemServicesImpl>* g_pDwfSystem = nullptr;
WzStaticRxObject<HvHostAppServices>* g_pDwfServices = nullptr;
WzDbDatabase* g_pDwfDb = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    g_pDwfSystem = new WzStaticRxObject<RxSystemServicesImpl>();
    engineInitialize(g_pDwfSystem);
    g_pDwfServices = new WzStaticRxObject<HvHostAppServices>();
    g_pDwfServices->setMeterQuiet(true);
    const WzRxObjectPtr p = g_pDwfServices->createDatabase(true, 0);
    g_pDwfDb = dynamic_cast<WzDbDatabase*>(p.get());
    if (!g_pDwfDb) std::abort();
    g_pDwfDb->addReference();
    g_pDwfDb->createDefaultObjects(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::int32_t version = 0;
    const DwfKit::DwfInputKind kind = DwfKit::dwfInputKind(data, size, &version);
    if (version < -1 || version > 9999) std::abort();
    const bool known = kind != DwfKit::DwfInputKind::kUnknown;
    if (known && size < DwfKit::kDwfHeaderSize) std::abort();

    WzFlatMemStreamPtr pStream = newFlatMemStream(const_cast<std::uint8_t*>(data), size);
    const WzSmartPtr<HV_DWF_IMPORT::DwfImporter> importer = HV_DWF_IMPORT::DwfImporter::createObject();
    importer->properties()->putAt(WzString(u"Database"), g_pDwfDb);
    importer->properties()->putAt(WzString(u"Stream"), pStream.get());
    std::int32_t code = -1;
    try
    {
        code = importer->import();
    }
    catch (const WzError&)
    {
        // Nothing of the input is read past its header: no engine error may come.
        std::abort();
    }
    const std::int32_t expected = known ? HV_DWF_IMPORT::importFailed : HV_DWF_IMPORT::importBadFile;
    if (code != expected) std::abort();
    if (importer->resultMessage().isEmpty()) std::abort();
    if (known && !(importer->resultMessage() == WzString(DwfKit::kDwfKitMissingMessage))) std::abort();
    if (pStream->position() != 0) std::abort();
    return 0;
}
