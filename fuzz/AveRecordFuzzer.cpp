// Feeds chains of extended data made from the bytes to the readers of the
// legacy render data: one chain as the "AVE_MATERIAL" record of an "RM_SDB"
// reference and as the "AVE_RENDER" record of a light and of a scene
// reference. Whatever reads keeps its values within their kinds: a material
// is plain or one of the three procedural kinds, written back it reads again
// under its name with a block of its kind's size, and the collections hold
// no more than the references there are.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/scene/WzDbResBufChainBuilder.h"
#include "database/scene/ave/WzAveLight.h"
#include "database/scene/ave/WzAveMaterial.h"
#include "database/scene/ave/WzAveModuleImpl.h"
#include "database/scene/ave/WzAveScene.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzResBuf.h"

namespace
{
WzAveModuleImpl* g_pAveModule = nullptr;

void require(bool condition)
{
    if (!condition) std::abort();
}

// The words of the records, braces and the procedural block names among
// them, so that short inputs reach deep into the layouts.
const char16_t* const kAveTexts[] = {u"{",       u"}",      u"",     u"NDL_MATERIAL", u"GRANITE", u"marble",
                                     u"WOOD",    u"a:b",    u"Lamp", u"AVE_MATERIAL",  u"1",       u"bump.png",
                                     u"Pref",    u"BG Opt", u"x"};
const int kAveCodes[] = {1000, 1002, 1002, 1002, 1004, 1005, 1010, 1040, 1040, 1070, 1070, 1071};

class AveInput
{
public:
    AveInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_at >= m_size; }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    double real()
    {
        // A raw double now and then (infinities, not-a-numbers, subnormals),
        // else a small value.
        const std::uint8_t kind = byte();
        if ((kind & 7) != 0) return (double(kind) - 128.0) / 8.0;
        double v = 0.0;
        if (m_at + sizeof v <= m_size) std::memcpy(&v, m_data + m_at, sizeof v);
        m_at += sizeof v;
        return v;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// At most one group per input byte, so the chain is bounded by the input.
WzResBufPtr aveChainFromBytes(AveInput& in, const char16_t* app)
{
    ResBufChainBuilder chain;
    chain.add(WzResBuf::newTextBuffer(1001, app));
    while (!in.done())
    {
        const int code = kAveCodes[in.byte() % (sizeof kAveCodes / sizeof kAveCodes[0])];
        WzResBufPtr p = WzResBuf::newBuffer(code);
        switch (code)
        {
        case 1000: p->setStringValue(WzString(kAveTexts[in.byte() % (sizeof kAveTexts / sizeof kAveTexts[0])])); break;
        case 1002: p->setStringValue(WzString(in.byte() & 1 ? u"}" : u"{")); break;
        case 1004:
        {
            WzArray<std::uint8_t> bytes;
            const int n = in.byte() % 128;
            for (int k = 0; k < n && !in.done(); ++k) bytes.append(in.byte());
            p->setBinaryChunkValue(bytes);
            break;
        }
        case 1005: p->setHandleValue(in.byte()); break;
        case 1010: p->setPoint3dValue(in.real(), in.real(), in.real()); break;
        case 1040: p->setDoubleValue(in.real()); break;
        case 1070: p->setInt16Value(std::int16_t(in.byte() | (in.byte() << 8))); break;
        default: p->setInt32Value(std::int32_t(std::uint32_t(in.byte()) * 0x01010101u)); break;
        }
        chain.add(p);
    }
    return chain.head();
}

WzDbObjectId aveBlock(WzDbDatabase* pDb, const char16_t* name)
{
    const WzDbObjectPtr pTable = pDb->blockTableId().openOrThrow(WzDb::kForWrite);
    auto* pBlocks = checkedCast<WzDbSymbolTable>(pTable.get()).get();
    const WzDbObjectId id = pBlocks->getAt(WzString(name));
    if (!id.isNull()) return id;
    const auto pBlock = WzDbBlockTableRecord::createObject();
    pBlock->setName(WzString(name));
    return pBlocks->add(pBlock.get());
}

WzDbObjectId aveReference(WzDbDatabase* pDb, const char16_t* blockName, const WzResBufPtr& pRecord)
{
    const auto p = WzDbBlockReference::createObject();
    p->setBlockTableRecord(aveBlock(pDb, blockName));
    const WzDbObjectId id = pDb->addObject(p.get(), pDb->modelSpaceBlockId());
    p->setXData(pRecord.get());
    return id;
}

void aveUse(WzDbDatabase* pDb, const WzDbObjectId& material, const WzDbObjectId& light)
{
    if (const WzAveMaterialPtr pMaterial = readAveMaterial(material))
    {
        const std::int32_t kind = pMaterial->materialKind();
        require(kind >= 0 && kind <= 3);
        require(pMaterial->record().m_proceduralBytes.size() <= 32767 + 127);
        const WzString name = pMaterial->record().m_name;
        const WzResult written = pMaterial->writeAveMaterial(pDb, nullptr);
        require(written == eOk || (written == eInvalidKey && name.isEmpty()));
        if (written == eOk)
        {
            const WzAveMaterialPtr pBack = readAveMaterial(material);
            require(pBack && pBack->materialKind() == kind && pBack->record().m_name == name);
            const std::size_t sizes[] = {0, 200, 112, 152};
            if (kind != 0) require(pBack->record().m_proceduralBytes.size() == sizes[kind]);
        }
    }
    if (const WzAveLightPtr pLight = readAveLight(light))
    {
        require(pLight->lightType() >= 0 && pLight->lightType() <= 2);
        pLight->color();
        pLight->attenuation();
    }
    std::vector<WzRxObjectPtr> found;
    g_pAveModule->legacyLights(pDb, found);
    require(found.size() <= 1);
    g_pAveModule->collectAveMaterials(pDb, found);
    require(found.size() <= 1);
    g_pAveModule->collectAveScenes(pDb, found);
    require(found.size() <= 1);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    engineInitialize(new WzStaticRxObject<RxSystemServicesImpl>());
    g_pAveModule =
        dynamic_cast<WzAveModuleImpl*>(getOrCreateModule(WzString(WzAveModule::kModuleName), &wzAveModuleEntry));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096 || !g_pAveModule) return 0;
    const WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    pDb->createDefaultObjects(0);
    for (const char16_t* app : {u"AVE_RENDER", u"AVE_MATERIAL", u"AVE_FINISH"}) pDb->registerAppName(WzString(app));
    AveInput materialInput(data, size), renderInput(data, size);
    try
    {
        const WzDbObjectId material =
            aveReference(pDb.get(), u"RM_SDB", aveChainFromBytes(materialInput, u"AVE_MATERIAL"));
        const WzResBufPtr pRender = aveChainFromBytes(renderInput, u"AVE_RENDER");
        const char16_t* const lightBlock = data[0] % 3 == 0 ? u"overhead" : data[0] % 3 == 1 ? u"direct" : u"SH_SPOT";
        const WzDbObjectId light = aveReference(pDb.get(), lightBlock, pRender);
        aveReference(pDb.get(), u"AVE_RENDER", pRender);
        aveUse(pDb.get(), material, light);
    }
    catch (const WzError&)
    {
        // A refusal (extended data too large for an object) is the reported
        // outcome of this input.
    }
    return 0;
}
