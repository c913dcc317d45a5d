/*
 * Makes graphics filers over a stream and attaches the one static object that makes them to the
 * device class as a protocol extension. Registering and unregistering both look the protocol class
 * up by name in the runtime class dictionary, and do nothing when it or the device class is
 * absent.
 */
#include "graphics/gs/persist/WzGsFilerCreator.h"

#include "graphics/gs/persist/WzGsFilerV100Impl.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzGsDevice.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxDictionary.h"

namespace
{
class WzGsFilerCreatorPEImpl : public WzGsFilerCreatorPE
{
public:
    // A static object: counting does nothing.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    std::unique_ptr<WzGsFiler> createFiler(WzStreamBuf* pStream, bool forWrite, WzDbDatabase* pDb) override
    {
        // Without a stream there is nothing to save to or load from.
        if (!pStream) return nullptr;
        auto pFiler = std::make_unique<WzGsFilerV100Impl>();
        pFiler->setDatabase(pDb);
        pFiler->setVersion(WzGsFilerV100Impl::kDefaultVersion);
        // A filer that cannot take the stream is destroyed on return, so the caller gets null just
        // as for a missing stream.
        if (!pFiler->setStream(pStream, forWrite)) return nullptr;
        return pFiler;
    }
};

// Attached by its plain address, so it has to outlive the attachment; its empty releaseReference
// keeps counted pointers from deleting it.
WzGsFilerCreatorPEImpl g_gsFilerCreatorPE;

WzRxClassPtr gsFilerCreatorProtocol()
{
    const WzRxDictionaryPtr pDictionary = rxClassDictionary();
    if (!pDictionary) return WzRxClassPtr();
    const WzRxObjectPtr pFound = pDictionary->getAt(WzString(u"WzGsFilerCreatorPE"));
    if (!pFound) return WzRxClassPtr();
    auto* pClass = dynamic_cast<WzRxClass*>(pFound.get());
    // A missing entry gives null, but an entry under this name that is no class throws.
    if (!pClass) throw WzError_NotThatKindOfClass(pFound->dynamicClass(), WzRxClass::desc());
    return WzRxClassPtr(pClass);
}
}  // namespace

void registerFilerCreatorExtension()
{
    const WzRxClassPtr pProtocol = gsFilerCreatorProtocol();
    if (pProtocol && WzGsDevice::desc()) WzGsDevice::desc()->addProtocolExtension(pProtocol.get(), &g_gsFilerCreatorPE);
}

void unregisterFilerCreatorExtension()
{
    const WzRxClassPtr pProtocol = gsFilerCreatorProtocol();
    if (pProtocol && WzGsDevice::desc()) WzGsDevice::desc()->removeProtocolExtension(pProtocol.get());
}

WzRxObject* filerCreatorExtension()
{
    return &g_gsFilerCreatorPE;
}
