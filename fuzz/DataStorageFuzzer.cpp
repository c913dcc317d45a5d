// Bytes to the data-storage section reader and to the DXF form of proxy
// data. The first byte chooses:
//   bit 0 clear: the rest is a data-storage section, read into a store with
//     its data in memory (bit 1 clear) or left in the section as locators
//     (bit 1 set), and every piece of data is then fetched; what the store
//     hands out never exceeds the section's size.
//   bit 0 set: the next byte gives the proxy's version (bit 0: 27, else 25)
//     and the one after it how many bytes go to the data (the rest are the
//     strings); the groups are read back by their value kinds, sometimes
//     through the group tests, and copied to a proxy-to-proxy filer.
// Every failure is a WzError.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "database/filing/WzDwgStream.h"
#include "fileio/datastorage/WzDsFileController.h"
#include "database/filing/datastorage/WzDsObjects.h"
#include "database/filing/helpers/WzProxyDxfFilers.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
// Groups read from one proxy at most.
constexpr int kDsGroupBudget = 4000;

void fuzzSection(const std::uint8_t* data, std::size_t size, bool keepInFile)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    WzFlatMemStreamPtr pStream = newFlatMemStream(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    WzDsDataStore store;
    WzRxObjectPtr pMade = WzDs::FileController::desc()->createObject();
    auto* pReader = dynamic_cast<WzDs::FileController*>(pMade.get());
    if (!pReader) std::abort();
    pReader->setDataStore(&store);
    pReader->setStream(pStream.get());
    pReader->setKeepDataInFile(keepInFile);
    try
    {
        pReader->readFile();
    }
    catch (const WzError&)
    {
    }
    std::uint64_t total = 0;
    for (int kind = 0; kind < 2; ++kind)
        for (std::uint64_t handle : store.handles(kind))
        {
            try
            {
                WzStreamBufPtr p = store.getData(kind, handle);
                if (p) total += p->size();
            }
            catch (const WzError&)
            {
            }
        }
    // In memory the data never holds more than the section (locators may
    // read a page again for each fetch).
    if (!keepInFile && total > size) std::abort();
}

void readOneGroup(WzProxyDxfFiler& in, WzProxy2ProxyDxfFiler& out, int n)
{
    switch (n % 5)
    {
    case 1: in.atEndOfSubclass(); break;
    case 2: in.atSubclassData(WzString(u"AcDbEntity")); break;
    case 3: in.atEmbeddedObjectStart(); break;
    default: break;
    }
    if (n % 7 == 6)
    {
        in.nextGroupCode();  // its value is passed over by the next one
        return;
    }
    out.copyGroup(&in);
}

void fuzzProxy(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return;
    WzDbProxyData proxy;
    proxy.m_fileVersion = (data[0] & 1) ? 27 : 25;
    const std::size_t dataBytes = std::min<std::size_t>(data[1], size - 2);
    const std::uint8_t* p = data + 2;
    for (std::size_t i = 0; i < dataBytes; ++i) proxy.m_data.bytes().append(p[i]);
    proxy.m_data.setBitCount(std::uint64_t(dataBytes) * 8);
    for (std::size_t i = dataBytes; i < size - 2; ++i) proxy.m_strings.bytes().append(p[i]);
    proxy.m_strings.setBitCount(std::uint64_t(size - 2 - dataBytes) * 8);

    WzProxy2OrigDxfFiler in;
    in.openForReading(nullptr, proxy);
    WzUInt8Array sinkBytes;
    WzDwgStream sink;
    sink.openWrite(sinkBytes);
    WzProxy2ProxyDxfFiler out;
    out.attachStream(&sink);
    try
    {
        for (int n = 0; n < kDsGroupBudget && !in.atEndOfObject(); ++n) readOneGroup(in, out, n);
        out.finishAttached();
    }
    catch (const WzError&)
    {
    }
    sink.closeWrite();
    in.close();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzResBuf::rxInit();
    WzDs::Object::rxInit();
    WzDs::Record::rxInit();
    WzDs::Schema::rxInit();
    WzDs::FileController::rxInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    if (data[0] & 1)
        fuzzProxy(data + 1, size - 1);
    else
        fuzzSection(data + 1, size - 1, (data[0] & 2) != 0);
    return 0;
}
