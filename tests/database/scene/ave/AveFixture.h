#pragma once
// A new drawing with the legacy render module loaded, and the means to put
// legacy render blocks, references and their xdata records into it.

#include "../../audit/NewDatabaseFixture.h"

#include <functional>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/objects/WzAveModule.h"
#include "database/scene/WzDbResBufChainBuilder.h"
#include "database/scene/ave/WzAveModuleImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/objects/WzRxDynamicLinker.h"

namespace ave_test
{
// One item of a record: its group code and its value (a string, reals or
// an integer, as the code takes).
struct AveItem
{
    std::int32_t code;
    WzString text;
    double x = 0.0, y = 0.0, z = 0.0;
    std::int64_t integer = 0;
};
inline AveItem aveText(std::int32_t code, const char16_t* text) { return {code, WzString(text)}; }
inline AveItem aveReal(std::int32_t code, double value) { return {code, WzString(), value}; }
inline AveItem avePoint(std::int32_t code, double x, double y, double z) { return {code, WzString(), x, y, z}; }
inline AveItem aveInt(std::int32_t code, std::int64_t value) { return {code, WzString(), 0, 0, 0, value}; }
inline AveItem aveHandle(std::uint64_t handle) { return {1005, WzString(), 0, 0, 0, static_cast<std::int64_t>(handle)}; }

inline WzResBufPtr aveChain(const std::vector<AveItem>& items)
{
    ResBufChainBuilder chain;
    for (const AveItem& item : items)
    {
        WzResBufPtr p = WzResBuf::newBuffer(item.code);
        switch (item.code)
        {
        case 1000: case 1001: case 1002: p->setStringValue(item.text); break;
        case 1010: case 1011: p->setPoint3dValue(item.x, item.y, item.z); break;
        case 1040: case 1041: p->setDoubleValue(item.x); break;
        case 1070: p->setInt16Value(static_cast<std::int16_t>(item.integer)); break;
        case 1071: p->setInt32Value(static_cast<std::int32_t>(item.integer)); break;
        case 1005: p->setHandleValue(static_cast<std::uint64_t>(item.integer)); break;
        default: break;
        }
        chain.add(p);
    }
    return chain.head();
}

class AveFixture : public NewDatabaseFixture
{
protected:
    void SetUp() override
    {
        NewDatabaseFixture::SetUp();
        m_pModule = dynamic_cast<WzAveModuleImpl*>(getOrCreateModule(WzString(WzAveModule::kModuleName), &wzAveModuleEntry));
        ASSERT_NE(m_pModule, nullptr);
        for (const char16_t* app : {u"AVE_RENDER", u"AVE_MATERIAL", u"AVE_FINISH"}) m_pDb->registerAppName(WzString(app));
    }
    void TearDown() override
    {
        if (WzRxDynamicLinker* p = rxDynamicLinker()) p->unloadModule(WzString(WzAveModule::kModuleName));
        NewDatabaseFixture::TearDown();
    }

    // The block of the name, made when missing.
    WzDbObjectId block(const char16_t* name)
    {
        const WzDbObjectPtr pTable = m_pDb->blockTableId().open(WzDb::kForWrite);
        auto* pBlocks = checkedCast<WzDbSymbolTable>(pTable.get()).get();
        const WzDbObjectId id = pBlocks->getAt(WzString(name));
        if (!id.isNull()) return id;
        const auto pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(name));
        return pBlocks->add(pBlock.get());
    }
    // A reference of the block in model space at the point, carrying the
    // record (none when null).
    WzDbObjectId reference(const char16_t* blockName, const WzGePoint3d& at, const WzResBufPtr& pRecord)
    {
        const WzDbObjectId blockId = block(blockName);
        const auto p = WzDbBlockReference::createObject();
        p->setBlockTableRecord(blockId);
        p->setPosition(at);
        const WzDbObjectPtr pSpace = m_pDb->modelSpaceBlockId().open(WzDb::kForWrite);
        const WzDbObjectId id = checkedCast<WzDbBlockTableRecord>(pSpace.get())->appendEntity(p.get());
        if (pRecord) p->setXData(pRecord.get());
        return id;
    }

    WzAveModuleImpl* m_pModule = nullptr;
};
} // namespace ave_test
