// Binds arbitrary bytes, written as the external drawing a.dxf of a fixed
// host in a temporary folder, into that host: the host's block A is resolved
// as drawing resolves it, then every external block the bound drawing holds.
// Whatever the bytes, the host ends with no open transaction, every layer it
// gained depends on A (but for a "Defpoints" of its own, made for the
// external one), a refused or failed drawing leaves its layers as they were,
// and no drawing file outside the folder is opened or looked at (the system
// services abort on one). Releasing the host releases the external drawings
// (LeakSanitizer watches).
//
// Seeds: fuzz/corpus/XrefMergeFuzzer (wall.dxf: a layer WALL on a dashed
// linetype, a text style, a block and a line on WALL; defpoints.dxf: the
// same with the layer named Defpoints; nested.dxf: a layer WALL and external
// blocks naming a file of the folder above, an absolute path, the drawing
// itself and the host; moved.dxf: a block and a dimension style that move
// into the host, references to itself, to the host and an overlay).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "platform/WzFileSystem.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "tests/support/WzFolderSpyServices.h"

namespace
{
std::string g_folder;

WzStaticRxObject<WzFolderSpyServices>* g_pXrefSystem = nullptr;
WzStaticRxObject<HvHostAppServices>* g_pXrefServices = nullptr;

WzString wideOf(const std::string& text)
{
    return WzString(std::u16string(text.begin(), text.end()).c_str());
}

// The records of a table: how many, and whether each not among the first
// `own` depends on the block; a layer "Defpoints" may come as the host's own
// (made for the external drawing's one).
bool onlyDependentsAdded(const WzDbObjectId& tableId, std::uint32_t own, const WzDbObjectId& block,
                         std::uint32_t& count)
{
    const WzDbObjectPtr pObject = tableId.openOrThrow();
    const WzDbSymbolTable* pTable = dynamic_cast<const WzDbSymbolTable*>(pObject.get());
    if (!pTable) return false;
    count = 0;
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step(), ++count)
    {
        if (count < own) continue;
        WzDbObjectPtr pRecord;
        if (it->getRecordId().openObject(pRecord, WzDb::kForRead) != eOk) continue;
        const auto* p = dynamic_cast<const WzDbSymbolTableRecord*>(pRecord.get());
        if (!p) return false;
        if (!p->isXrefDependent() && p->getName().compareNoCase(WzString(u"Defpoints")) == 0) continue;
        if (!p->isXrefDependent() || p->xrefBlockId() != block) return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    g_pXrefSystem = new WzStaticRxObject<WzFolderSpyServices>();
    g_pXrefSystem->setAbortOutside(true);
    engineInitialize(g_pXrefSystem);
    g_pXrefServices = new WzStaticRxObject<HvHostAppServices>();
    g_pXrefServices->setMeterQuiet(true);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wz-xref-merge-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The folder goes with the run (each run makes its own).
    static const std::filesystem::path s_folder = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(s_folder, ignored);
    });
    g_folder = wz::platform::realPath(folder.string()) + "/";
    g_pXrefSystem->allowFolder(g_folder);
    std::ofstream host(folder / "host.dxf", std::ios::binary);
    host << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n"
            "0\nBLOCK\n8\n0\n2\nA\n70\n4\n10\n0\n20\n0\n30\n0\n3\nA\n1\na.dxf\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
            "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nA\n10\n0\n20\n0\n30\n0\n0\nENDSEC\n0\nEOF\n";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream external(g_folder + "a.dxf", std::ios::binary | std::ios::trunc);
        external.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    WzDbDatabasePtr pHost;
    try
    {
        const WzRxObjectPtr pRead = g_pXrefServices->readFile(wideOf(g_folder + "host.dxf"));
        pHost = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(pRead.get()));
    }
    catch (const WzError&)
    {
        std::abort();  // the host is fixed and reads
    }
    if (!pHost) std::abort();
    try
    {
        std::uint32_t layers = 0;
        if (!onlyDependentsAdded(pHost->layerTableId(), 0xFFFFFFFFu, WzDbObjectId(), layers)) std::abort();
        const WzDbObjectPtr pTable = pHost->blockTableId().openOrThrow();
        const WzDbObjectId blockId =
            dynamic_cast<const WzDbSymbolTable*>(pTable.get())->getAt(wideOf("A"));
        const WzDbObjectPtr pObject = blockId.openOrThrow(WzDb::kForWrite);
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pObject.get());
        if (!pBlock) std::abort();
        pBlock->needsXrefResolve();
        // A drawing refused, missing or failing to bind is not attached.
        const bool refused = pBlock->xrefDatabase() == nullptr;
        std::uint32_t after = 0;
        if (pHost->numActiveTransactions() != 0) std::abort();
        if (!onlyDependentsAdded(pHost->layerTableId(), layers, blockId, after)) std::abort();
        if (refused && after != layers) std::abort();
        // The external drawing's own external blocks resolve through the
        // same confined search.
        if (WzDbDatabase* pXref = pBlock->xrefDatabase())
        {
            const WzDbObjectPtr pXrefTable = pXref->blockTableId().openOrThrow();
            const auto* pBlocks = dynamic_cast<const WzDbSymbolTable*>(pXrefTable.get());
            int budget = 8;
            for (WzDbSymbolTableIteratorPtr it = pBlocks->newIterator(); !it->done() && budget > 0; it->step())
            {
                WzDbObjectPtr pNested;
                if (it->getRecordId().openObject(pNested, WzDb::kForWrite) != eOk) continue;
                auto* pRecord = dynamic_cast<WzDbBlockTableRecord*>(pNested.get());
                if (!pRecord || !pRecord->isFromExternalReference()) continue;
                --budget;
                pRecord->needsXrefResolve();
            }
        }
        if (pHost->numActiveTransactions() != 0) std::abort();
    }
    catch (const WzError&)
    {
        // A drawing that reads but does not hold together stops here; the
        // checks above ran on what was bound.
    }
    return 0;
}
