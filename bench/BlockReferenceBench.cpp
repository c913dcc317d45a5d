// Block references: 10,000 and 100,000 references of one block read from
// DXF records in memory, each made, added to the database, read (the block
// found by name) and listed with its block; then the load step over the
// whole drawing. Items are references: a steady time per item shows that
// listing them with their block grows linearly. And the block transform with
// the extents of one reference, asked 1,000,000 times. And references each
// naming another of 1,000 or 10,000 blocks, the blocks added while reading as
// a DXF without block records adds them: a steady time per reference shows
// that finding a block by name does not grow with the table. And the choice
// of a shared definition for 10,000 references of one block (equal traits
// and scale, varied position and rotation), on one layer and over 10: each
// block transform taken apart into placement and scale, its sharing key made
// and its definition found or made in the block's node. And the walk over the
// cells of a 100 x 100 array insert with each cell's repetition transform,
// and the display of such an array insert's node over a 50-entity block: the
// first cell's contents shown under each cell's transform. And 10,000 inserts
// of one 50-line block (varied position and rotation, equal scale), on one
// layer and over 10, drawn through the raster device into an 800 x 600
// bitmap with its "BlocksCache" property clear and set: the first frame (the
// nodes made and recorded), the recordings it made and the definitions its
// block nodes hold (set: one per layer, each recording the block once), the
// heap it left per insert, and the second, unchanged frame; the view keeps
// display lists either way.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchEngine.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "gi/WzGiContext.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/rasterdevice/CIMGRenderSurface.h"
#include "graphics/rasterdevice/HvGDIVectorizeViewPDF.h"
#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"
#include "graphics/rasterdevice/HvRasterBitmap.h"
#include "graphics/rasterdevice/HvWinGDIModuleImage.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/values/WzVariant.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/curves/WzDbLine.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/blockref/WzGsBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsMInsertBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsReferenceImpl.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "graphics/gs/cache/blockref/WzGsMInsertCellLayout.h"
#include "graphics/gs/cache/blockref/WzGsReferencePlacement.h"
#include "runtime/values/WzResBuf.h"

namespace
{
struct BlockRefSetup
{
    BlockRefSetup()
    {
        if (!WzDbObject::desc()) WzDbObject::rxInit();
        if (!WzDbDatabase::desc()) WzDbDatabase::rxInit();
        if (!WzResBuf::desc()) WzResBuf::rxInit();
        for (WzDbClass::Id id :
             {WzDbClass::AcDbEntity, WzDbClass::AcDbCurve, WzDbClass::AcDbLine, WzDbClass::AcDbSymbolTable,
              WzDbClass::AcDbSymbolTableRecord, WzDbClass::AcDbBlockTable, WzDbClass::AcDbBlockTableRecord,
              WzDbClass::AcDbBlockReference, WzDbClass::AcDbMInsertBlock, WzDbClass::AcDbSequenceEnd})
            if (!wzDbClassDesc(id)) wzDbRegisterClass(id);
    }
};

BlockRefSetup& blockRefSetup()
{
    static BlockRefSetup s;
    return s;
}

// A database with a block table, a model space and the block "B" holding a line.
WzDbDatabasePtr blockDatabase(WzDbObjectId& modelSpace)
{
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    const WzDbObjectId table = pDb->addObject(WzDbBlockTable::createObject().get());
    pDb->impl()->m_blockTableId = table;
    WzDbObjectPtr pTableObject = table.openOrThrow(WzDb::kForWrite);
    auto* pTable = checkedCast<WzDbBlockTable>(pTableObject.get()).get();
    const WzSmartPtr<WzDbBlockTableRecord> pModel = WzDbBlockTableRecord::createObject();
    pModel->setName(WzString(u"MODEL"));
    modelSpace = pTable->add(pModel.get());
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
    pBlock->setName(WzString(u"B"));
    pTable->add(pBlock.get());
    const WzDbLinePtr pLine = WzDbLine::createObject();
    pLine->setEndPoint(WzGePoint3d(1.0, 2.0, 0.0));
    pBlock->appendEntity(pLine.get());
    return pDb;
}

void blockReferencesFromDxf(benchmark::State& state)
{
    blockRefSetup();
    const int n = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        WzDbObjectId modelSpace;
        WzDbDatabasePtr pDb = blockDatabase(modelSpace);
        WzDxfGroupFiler f;
        f.setDatabase(pDb.get());
        f.setFileVersion(33);
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbEntity")));
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbBlockReference")));
        f.append(WzResBuf::newStringBuffer(2, WzString(u"B")));
        f.append(WzResBuf::newPointBuffer(10, 3.0, 4.0, 0.0));
        f.append(WzResBuf::newDoubleBuffer(41, 2.0));
        f.append(WzResBuf::newDoubleBuffer(50, 30.0));
        state.ResumeTiming();
        {
            WzDbObjectPtr pModelObject = modelSpace.openOrThrow(WzDb::kForWrite);
            auto* pModel = checkedCast<WzDbBlockTableRecord>(pModelObject.get()).get();
            for (int i = 0; i < n; ++i)
            {
                const WzDbBlockReferencePtr p = WzDbBlockReference::createObject();
                pModel->appendEntity(p.get());
                f.seek(0, 0);
                p->readDxfFields(&f);
            }
        }
        wzRestoreBlockReferencesAfterLoad(pDb.get());
        state.PauseTiming();
        pDb = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void blockTransformAndExtents(benchmark::State& state)
{
    blockRefSetup();
    WzDbObjectId modelSpace;
    WzDbDatabasePtr pDb = blockDatabase(modelSpace);
    WzDbObjectPtr pModelObject = modelSpace.openOrThrow(WzDb::kForWrite);
    const WzDbBlockReferencePtr p = WzDbBlockReference::createObject();
    checkedCast<WzDbBlockTableRecord>(pModelObject.get())->appendEntity(p.get());
    p->setBlockTableRecord(blockIdByName(WzString(u"B"), pDb.get()));
    p->setPosition(WzGePoint3d(3.0, 4.0, 5.0));
    p->setRotation(0.7);
    p->setScaleFactors(WzGeScale3d(2.0, 3.0, 1.0));
    for (auto _ : state)
    {
        for (int i = 0; i < 1000000; ++i)
        {
            benchmark::DoNotOptimize(p->blockTransform());
            WzGeExtents3d extents;
            benchmark::DoNotOptimize(p->getGeomExtents(extents));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

// References to N distinct blocks, each block added just before the
// reference that names it (the table's look-up and its additions interleave).
void blockReferencesToManyBlocks(benchmark::State& state)
{
    blockRefSetup();
    const int n = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        WzDbObjectId modelSpace;
        WzDbDatabasePtr pDb = blockDatabase(modelSpace);
        std::vector<WzString> names;
        for (int i = 0; i < n; ++i)
        {
            std::u16string name = u"BLOCK_";
            for (const char c : std::to_string(i * 7919 % n)) name += char16_t(c);
            names.push_back(WzString(name.c_str()));
        }
        state.ResumeTiming();
        {
            WzDbObjectPtr pTableObject = pDb->blockTableId().openOrThrow(WzDb::kForWrite);
            auto* pTable = checkedCast<WzDbBlockTable>(pTableObject.get()).get();
            WzDbObjectPtr pModelObject = modelSpace.openOrThrow(WzDb::kForWrite);
            auto* pModel = checkedCast<WzDbBlockTableRecord>(pModelObject.get()).get();
            for (int i = 0; i < n; ++i)
            {
                const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
                pBlock->setName(names[std::size_t(i)]);
                pTable->add(pBlock.get());
                pTableObject->downgradeOpen();
                const WzDbBlockReferencePtr p = WzDbBlockReference::createObject();
                pModel->appendEntity(p.get());
                p->setBlockTableRecord(blockIdByName(names[std::size_t(i)], pDb.get()));
                pTableObject->upgradeOpen();
            }
        }
        state.PauseTiming();
        pDb = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void sharedDefinitionChoice(benchmark::State& state)
{
    const int layers = int(state.range(0));
    constexpr int kReferences = 10000;
    std::vector<std::unique_ptr<WzDbStub>> stubs;
    for (int i = 0; i <= layers; ++i) stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x40 + i)));
    std::vector<WzGeMatrix3d> transforms(kReferences);
    for (int i = 0; i < kReferences; ++i)
    {
        WzGeMatrix3d rotation;
        rotation.setToRotation(0.37 * i, WzGeVector3d::kZAxis, WzGePoint3d(0, 0, 0));
        WzGeMatrix3d scaling;
        scaling.setToScaling(2.0);
        transforms[std::size_t(i)] = rotation * scaling;
        transforms[std::size_t(i)].setTranslation(WzGeVector3d(i % 100 * 10.0, i / 100 * 10.0, 0));
    }
    std::size_t definitions = 0;
    for (auto _ : state)
    {
        WzGsBlockNode node(nullptr, nullptr, false);
        WzGiSubEntityTraitsData traits;
        const WzDbObjectId container(stubs[0].get());
        for (int i = 0; i < kReferences; ++i)
        {
            WzGsReferencePlacement placement;
            if (!placement.decompose(transforms[std::size_t(i)])) state.SkipWithError("not shareable");
            traits.m_layerId = WzDbObjectId(stubs[std::size_t(1 + i % layers)].get());
            const WzGsSharedRefKey key(container, traits, false, placement.scale);
            if (!node.findDefinition(key)) node.createDefinition(key);
        }
        definitions = node.definitions().size();
    }
    state.counters["definitions"] = double(definitions);
    state.SetItemsProcessed(state.iterations() * kReferences);
}

void arrayInsertCellWalk(benchmark::State& state)
{
    WzGeMatrix3d frame;
    frame.setToRotation(0.4, WzGeVector3d::kZAxis, WzGePoint3d(0, 0, 0));
    frame.setTranslation(WzGeVector3d(7, 3, 0));
    WzGsMInsertCellLayout layout;
    layout.set(100, 100, 12.0, 8.0, frame);
    for (auto _ : state)
    {
        double sum = 0;
        layout.forEachCell(false, [&](std::int32_t i, std::int32_t j) {
            sum += layout.repetitionTransform(i, j)(0, 3);
            return true;
        });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * layout.cellCount());
}

// A vectorizer that displays nothing: what is measured is the node's walk
// over the cells and the contents, with the transforms pushed and popped.
class BrbVectorizer : public WzGiBaseVectorizer, public WzGsCacheVectorizer
{
public:
    WzGiBaseVectorizer& giVectorizer() override { return *this; }
    WzGsViewImpl* cacheView() const override { return nullptr; }
    std::uint32_t gsFlags() const override { return m_flags; }
    void setGsFlags(std::uint32_t bits, bool on) override { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
    WzGiDrawableDesc*& drawableDescHead() override { return m_pTop; }

private:
    std::uint32_t m_flags = 0;
};

void arrayInsertDisplayed(benchmark::State& state)
{
    WzGsMInsertBlockNode node(nullptr, nullptr, false);
    auto list = wzGsNewImpl<WzGsReferenceImpl>();
    for (int i = 0; i < 50; ++i) list->append(new WzGsEntityNode(nullptr, nullptr, false));
    node.setImpl(WzSmartPtr<WzGsBlockReferenceNodeImpl>(list.get()));
    WzGeMatrix3d frame;
    frame.setToRotation(0.4, WzGeVector3d::kZAxis, WzGePoint3d(0, 0, 0));
    node.setCellLayout(100, 100, 12.0, 8.0, frame);
    WzStaticRxObject<BrbVectorizer> vectorizer;
    for (auto _ : state)
    {
        WzGsDisplayContext context(vectorizer);
        node.displayNested(context);
    }
    state.SetItemsProcessed(state.iterations() * node.cellLayout().cellCount());
    node.destroy();
}
// Opens the drawing's objects for the view and for the graphics model.
class BrbDrawingContext : public WzGiContext
{
public:
    WzDbDatabase* database() const override { return pDb; }
    WzGiDrawablePtr openDrawable(WzDbObjectId id) override { return open(id); }
    static WzGiDrawablePtr open(WzDbObjectId id)
    {
        WzDbObjectPtr p = id.open(WzDb::kForRead);
        return WzGiDrawablePtr(p.get());
    }
    WzDbDatabase* pDb = nullptr;
};

// 10,000 inserts of the block "B50" of 50 lines, over `layers` layers.
WzDbDatabasePtr insertsDrawing(int layers)
{
    const WzRxObjectPtr p = wzBenchEngine().services.createDatabase(true, 0);
    WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(p.get()));
    pDb->createDefaultObjects(0);
    std::vector<WzDbObjectId> layerIds;
    {
        WzDbObjectPtr pTableObject = pDb->layerTableId().openOrThrow(WzDb::kForWrite);
        auto* pTable = checkedCast<WzDbLayerTable>(pTableObject.get()).get();
        for (int i = 0; i < layers; ++i)
        {
            const WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
            const std::u16string name = u"L" + std::u16string(1, char16_t(u'A' + i));
            pLayer->setName(WzString(name.c_str()));
            layerIds.push_back(pTable->add(pLayer.get()));
        }
    }
    WzDbObjectId blockId;
    {
        WzDbObjectPtr pTableObject = pDb->blockTableId().openOrThrow(WzDb::kForWrite);
        auto* pTable = checkedCast<WzDbBlockTable>(pTableObject.get()).get();
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"B50"));
        blockId = pTable->add(pBlock.get());
        for (int i = 0; i < 50; ++i)
        {
            const WzDbLinePtr pLine = WzDbLine::createObject();
            pLine->setStartPoint(WzGePoint3d(std::cos(0.12 * i), std::sin(0.12 * i), 0.0));
            pLine->setEndPoint(WzGePoint3d(2.0 * std::cos(0.12 * i), 2.0 * std::sin(0.12 * i), 0.0));
            pBlock->appendEntity(pLine.get());
        }
    }
    WzDbObjectPtr pSpaceObject = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
    auto* pSpace = checkedCast<WzDbBlockTableRecord>(pSpaceObject.get()).get();
    for (int i = 0; i < 10000; ++i)
    {
        const WzDbBlockReferencePtr pRef = WzDbBlockReference::createObject();
        pRef->setBlockTableRecord(blockId);
        pRef->setPosition(WzGePoint3d(i % 100 * 10.0, i / 100 * 10.0, 0.0));
        pRef->setRotation(0.37 * i);
        pSpace->appendEntity(pRef.get());
        pRef->setLayer(layerIds[std::size_t(i % layers)]);
    }
    return pDb;
}

// Model space of the drawing in a graphics model of the raster device, the
// device's BlocksCache property as given.
struct BrbRasterScene
{
    BrbRasterScene(WzDbDatabase* pDb, bool blocksCache)
    {
        context = WzSmartPtr<BrbDrawingContext>(WzRxObjectImpl<BrbDrawingContext>::createObject());
        context->pDb = pDb;
        bitmap.create(800, 600, 0xFF000000u);
        surface.attachGraphics(bitmap.graphics(), 800, 600, nullptr, bitmap.bitmap());
        surface.setBackgroundIndex(0);
        HvWinGDIModuleImage* pModule = hvLoadWinGDIModule();
        device = pModule->createDevice();
        device->setUserGiContext(context.get());
        std::uint32_t palette[256];
        for (int i = 0; i < 256; ++i) palette[i] = CIMGRenderSettings::colorTableEntry(i);
        device->setLogicalPalette(palette, 256);
        WzRxVariantPtr v = WzRxVariant::createObject();
        v->setBool(blocksCache);
        dynamic_cast<WzRxDictionary*>(device->properties().get())->putAt(WzString(u"BlocksCache"), v.get());
        view = device->createView(nullptr, false);
        device->addView(view.get());
        device->onSize(WzGsDCRect{{0, 0}, {800, 600}});
        gdiView = dynamic_cast<HvGDIVectorizeViewPDF*>(view.get());
        gdiView->setRenderContext(&surface);
        // Through the node cache, as a device keeping display lists draws.
        gdiView->setRecordsDisplayLists(true);
        gdiView->setView(WzGePoint3d(500, 500, 10), WzGePoint3d(500, 500, 0), WzGeVector3d(0, 1, 0), 1100, 1100);
        model = device->createModel();
        if (auto* pBase = dynamic_cast<WzGsBaseModel*>(model.get()))
            pBase->setOpenDrawableFn(&BrbDrawingContext::open);
        space = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
        gdiView->addDrawable(dynamic_cast<WzGiDrawable*>(space.get()), model.get());
    }
    ~BrbRasterScene()
    {
        gdiView->eraseAllDrawables();
        device->eraseAllViews();
        view = nullptr;
        model = nullptr;
        device = nullptr;
        hvUnloadWinGDIModule();
        surface.attachGraphics(nullptr, 0, 0);
    }
    // The shared definitions the block nodes hold.
    std::uint64_t definitions() const
    {
        const auto* pBase = dynamic_cast<const WzGsBaseModel*>(model.get());
        std::uint64_t n = 0;
        for (const WzGsNode* p = pBase ? pBase->firstNode(WzGsNode::kBlockNode) : nullptr; p; p = p->nextNode())
            if (const auto* pBlock = dynamic_cast<const WzGsBlockNode*>(p)) n += pBlock->definitions().size();
        return n;
    }
    std::uint64_t recordings() const
    {
        const auto* pBase = dynamic_cast<const WzGsBaseModel*>(model.get());
        return pBase ? pBase->recordingCount.load() : 0;
    }

    WzSmartPtr<BrbDrawingContext> context;
    HvRasterBitmap bitmap;
    CIMGRenderSurface surface;
    WzGsDevicePtr device;
    WzSmartPtr<WzGsView> view;
    HvGDIVectorizeViewPDF* gdiView = nullptr;
    WzGsModelPtr model;
    WzDbObjectPtr space;
};

// range(0): layers; range(1): BlocksCache.
void insertsFirstFrame(benchmark::State& state)
{
    wzBenchEngine();
    WzDbDatabasePtr pDb = insertsDrawing(int(state.range(0)));
    std::uint64_t recorded = 0, defined = 0;
    double bytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::size_t heapBefore = mallinfo2().uordblks;
        auto scene = std::make_unique<BrbRasterScene>(pDb.get(), state.range(1) != 0);
        state.ResumeTiming();
        scene->device->update();
        state.PauseTiming();
        recorded += scene->recordings();
        defined += scene->definitions();
        bytes += double(mallinfo2().uordblks) - double(heapBefore);
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["recordings"] = double(recorded) / double(state.iterations());
    state.counters["definitions"] = double(defined) / double(state.iterations());
    state.counters["bytesPerInsert"] = bytes / double(state.iterations()) / 10000.0;
    state.SetItemsProcessed(state.iterations() * 10000);
}

void insertsSecondFrame(benchmark::State& state)
{
    wzBenchEngine();
    WzDbDatabasePtr pDb = insertsDrawing(int(state.range(0)));
    BrbRasterScene scene(pDb.get(), state.range(1) != 0);
    scene.device->update();
    const std::uint64_t before = scene.recordings();
    for (auto _ : state)
    {
        scene.gdiView->invalidate();
        scene.device->update();
    }
    state.counters["reRecordings"] = double(scene.recordings() - before);
    state.SetItemsProcessed(state.iterations() * 10000);
}
} // namespace

BENCHMARK(insertsFirstFrame)->Args({1, 0})->Args({1, 1})->Args({10, 0})->Args({10, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(insertsSecondFrame)->Args({1, 0})->Args({1, 1})->Args({10, 0})->Args({10, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(arrayInsertDisplayed)->Unit(benchmark::kMillisecond);
BENCHMARK(arrayInsertCellWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(sharedDefinitionChoice)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(blockReferencesFromDxf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(blockReferencesToManyBlocks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(blockTransformAndExtents)->Iterations(1)->Unit(benchmark::kMillisecond);
