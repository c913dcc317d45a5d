// Feeds arbitrary bytes to the graphics cache filer as a saved cache: the
// header, then every section, read as the tag chooses (strings, counted
// arrays, ids, nested sections, class names) and ended or skipped. A load
// either fails with a WzError or reads to the end; it never reads outside
// the stream or allocates from an unchecked count. The same bytes are then
// loaded as a layout's saved state into a fresh device showing a small
// drawing (two lines), which is drawn after the load: the
// load ends with a result or a WzError, the drawing with its frame.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/module/WzGsBaseModule.h"
#include "graphics/gs/persist/WzGsFilerCreator.h"
#include "graphics/gs/persist/WzGsFilerV100Impl.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizeView.h"
#include "render/dbcontext/WzDbRootModule.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "render/layout/WzDbLayoutViews.h"
#include "render/layout/WzGsLayoutHelper.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
void readPayload(WzGsFilerV100Impl& f, std::int32_t tag, int depth)
{
    switch (std::uint32_t(tag) % 6)
    {
    case 0:
        f.readString();
        f.readAnsiString();
        break;
    case 1:
    {
        std::vector<std::uint32_t> a;
        f.readUInt32Array(a);
        std::vector<WzGePoint3d> p;
        f.readPoint3dArray(p);
        break;
    }
    case 2:
        // A nested section, as the device's settings hold its views.
        if (depth < 8)
        {
            const std::int32_t inner = f.readSection();
            if (inner >= 0)
            {
                readPayload(f, inner, depth + 1);
                f.readSectionEnd();
            }
        }
        break;
    case 3:
        f.readClass(nullptr);
        break;
    case 4:
    {
        WzGeMatrix3d m;
        f.readMatrix3d(m);
        WzGeExtents3d e;
        f.readExtents3d(e);
        f.checkDbHash();
        break;
    }
    default:
        f.skipSection();
        return;
    }
}
class CacheFuzzView : public WzGsBaseViewVectorizer
{
};

class CacheFuzzDevice : public WzGsBaseVectorizeDevice
{
};

class CacheFuzzModule : public WzGsBaseModule
{
protected:
    WzSmartPtr<WzGsBaseVectorizeDevice> createDeviceObject() override
    {
        return WzRxObjectImpl<CacheFuzzDevice, WzGsBaseVectorizeDevice>::createObject();
    }
    WzSmartPtr<WzGsViewImpl> createViewObject(const ViewClientInfo*, bool) override
    {
        return WzRxObjectImpl<CacheFuzzView, WzGsViewImpl>::createObject();
    }
};

CacheFuzzModule* g_pCacheModule = nullptr;
// Made once and kept to the end of the process.
WzDbDatabasePtr* g_pCacheDb = nullptr;
WzGiContextForDbDatabasePtr* g_pCacheContextPtr = nullptr;
WzGiContextForDbDatabase* g_pCacheContext = nullptr;

void addCacheFuzzLine(WzDbDatabase& db, WzDbBlockTableRecord& space, double x, const char16_t* layer)
{
    const WzRxObjectPtr p = wzDbClassDesc(WzDbClass::AcDbLine)->createObject();
    auto* pLine = dynamic_cast<WzDbLine*>(p.get());
    if (!pLine) std::abort();
    pLine->applyDatabaseDefaults(&db);
    pLine->setStartPoint(WzGePoint3d(x, 0, 0));
    pLine->setEndPoint(WzGePoint3d(x + 5, 3, 0));
    pLine->setLayer(WzString(layer));
    space.appendEntity(pLine);
}

// The bytes as the saved state of the drawing's active layout, loaded into
// a fresh device that is then drawn.
void loadIntoDevice(WzStreamBuf& stream)
{
    const WzGsDevicePtr pDevice = g_pCacheModule->createDevice();
    if (!pDevice) std::abort();
    pDevice->setUserGiContext(g_pCacheContext);
    const WzGsLayoutHelperPtr pHelper = buildActiveLayoutViews(pDevice.get(), g_pCacheContext);
    if (!pHelper) return;
    pHelper->onSize(WzGsDCRect{{0, 48}, {64, 0}});
    stream.rewind();
    try
    {
        pHelper->loadLayoutState(&stream);
    }
    catch (const WzError&)
    {
        // Refused: the device draws without it.
    }
    pHelper->update();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    wzRenderSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    engineInitialize(new WzStaticRxObject<RxSystemServicesImpl>());
    auto* pServices = new WzStaticRxObject<HvHostAppServices>();
    pServices->setMeterQuiet(true);
    // The drawing is made by the host's services, as a converter's is read.
    WzRxModule* pModule = getOrCreateModule(WzString(u"GsCacheFuzzer.hvv"), &wzCreateStaticModule<CacheFuzzModule>);
    g_pCacheModule = dynamic_cast<CacheFuzzModule*>(pModule);
    if (!g_pCacheModule) std::abort();
    registerFilerCreatorExtension();
    const WzRxObjectPtr pDb = pServices->createDatabase(true);
    g_pCacheDb = new WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(pDb.get()));
    WzDbDatabase* pDatabase = g_pCacheDb->get();
    if (!pDatabase) std::abort();
    pDatabase->createDefaultObjects(0);
    {
        const WzDbObjectPtr pSpace = pDatabase->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
        if (!pBlock) std::abort();
        addCacheFuzzLine(*pDatabase, *pBlock, 0.0, u"0");
        addCacheFuzzLine(*pDatabase, *pBlock, 10.0, u"0");
    }
    g_pCacheContextPtr = new WzGiContextForDbDatabasePtr(WzRxObjectImpl<WzGiContextForDbDatabase>::createObject());
    g_pCacheContext = g_pCacheContextPtr->get();
    g_pCacheContext->setDatabase(pDatabase, true);
    g_pCacheContext->enableGsModel(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const WzMemoryStreamPtr stream = newMemoryStream();
    if (size) stream->writeBytes(data, std::uint32_t(size));
    stream->rewind();
    WzGsFilerV100Impl f;
    try
    {
        if (!f.setStream(stream.get(), false)) return 0;
        // Each section moves the stream forward: the loop ends.
        for (std::int32_t tag = f.readSection(); tag >= 0; tag = f.readSection())
        {
            readPayload(f, tag, 0);
            if (std::uint32_t(tag) % 6 != 5) f.readSectionEnd();
        }
    }
    catch (const WzError&)
    {
        // A damaged stream: refused, which is what is checked.
    }
    if (g_pCacheModule) loadIntoDevice(*stream);
    return 0;
}
