// Feeds arbitrary bytes, taken as a whole drawing file, to the read entry of
// the engine: the dispatch by the first bytes, the DWG loaders of releases 13
// to 2018 with their object map, classes, header and every object record, the
// loader of the releases before 13 with its tables and entity lists, and the
// recover modes of the releases up to 2000. The first byte of an input chooses the
// read (even: the host services' read, odd: their recover); the file is the
// rest. A read ends with a database or a WzError; anything else is a finding.
//
// Seeds: the tiny hand-made files of fuzz/corpus/DwgReadFuzzer, and, when the
// test drawings are found (WZ_TESTDATA or ../shared/testdata from the current
// folder), the smallest DWG of each release, copied at start-up (behind a
// mode byte: each for the read, those up to 2000 also for the recover) into
// a temporary folder that is handed to the fuzzer as a further corpus folder.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
WzStaticRxObject<RxSystemServicesImpl>* g_pSystem = nullptr;
WzStaticRxObject<HvHostAppServices>* g_pServices = nullptr;
std::vector<char*> g_args;
std::string g_seedFolder;

// The smallest DWG of each release folder, copied into a temporary folder.
void copySmallestDrawings()
{
    namespace fs = std::filesystem;
    const char* pEnv = std::getenv("WZ_TESTDATA");
    fs::path root = pEnv ? fs::path(pEnv) : fs::path("../shared/testdata");
    root /= "drawings";
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return;
    fs::path seeds = fs::temp_directory_path(ec) / ("wz-dwgread-seeds-" + std::to_string(::getpid()));
    if (ec || !fs::create_directories(seeds, ec)) return;
    for (const char* release : {"r2.6", "r9", "r10", "r11", "r13", "r14", "2000", "2004", "2007", "2010", "2013", "2018"})
    {
        fs::path best;
        std::uintmax_t bestSize = ~std::uintmax_t(0);
        for (const auto& e : fs::directory_iterator(root / release, ec))
        {
            if (e.path().extension() != ".dwg") continue;
            const std::uintmax_t size = e.file_size(ec);
            if (!ec && size < bestSize)
            {
                bestSize = size;
                best = e.path();
            }
        }
        if (best.empty()) continue;
        std::ifstream in(best, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Recover mode reads the releases up to 2000.
        const bool recoverable = std::strcmp(release, "2004") != 0 && std::strcmp(release, "2007") != 0 &&
                                 std::strcmp(release, "2010") != 0 && std::strcmp(release, "2013") != 0 &&
                                 std::strcmp(release, "2018") != 0;
        for (char mode : {'\0', '\1'})
        {
            if (mode && !recoverable) continue;
            std::ofstream out(seeds / (std::string(mode ? "recover-" : "") + release + ".dwg"), std::ios::binary);
            out.put(mode);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
    }
    g_seedFolder = seeds.string();
    // The copies go when the fuzzer ends.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_seedFolder, ignored);
    });
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    g_pSystem = new WzStaticRxObject<RxSystemServicesImpl>();
    engineInitialize(g_pSystem);
    g_pServices = new WzStaticRxObject<HvHostAppServices>();
    g_pServices->setMeterQuiet(true);

    // A further corpus folder is only added when the fuzzer was given one
    // (a run over single files takes no folders).
    copySmallestDrawings();
    bool hasFolder = false;
    for (int i = 1; i < *argc; ++i)
        if ((*argv)[i][0] != '-' && std::filesystem::is_directory((*argv)[i])) hasFolder = true;
    if (hasFolder && !g_seedFolder.empty())
    {
        g_args.assign(*argv, *argv + *argc);
        g_args.push_back(g_seedFolder.data());
        g_args.push_back(nullptr);
        *argc = int(g_args.size() - 1);
        *argv = g_args.data();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const bool recover = (data[0] & 1) != 0;
    WzFlatMemStreamPtr pStream = newFlatMemStream(const_cast<std::uint8_t*>(data + 1), size - 1);
    try
    {
        WzRxObjectPtr pObject =
            recover ? g_pServices->recoverFile(pStream.get()) : g_pServices->readFileFromStream(pStream.get());
        WzDbDatabase* pDb = dynamic_cast<WzDbDatabase*>(pObject.get());
        if (!pDb) std::abort();
        // Every object the read left is reachable and opens or reports.
        pDb->getDWGCODEPAGE();
    }
    catch (const WzError&)
    {
    }
    return 0;
}
