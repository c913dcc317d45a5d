/*
 * Each test gets a new database wired to a host service that stores warning codes, so a test can
 * rebuild a dimension, walk the entities of its block and then check what was reported. SetUp
 * loads the recompute module, on which rebuild depends for its protocol extension. TearDown lets
 * the database go while that module is still loaded.
 */
#pragma once
// What the dimension rebuild tests share: a fresh database with its default
// objects whose host records the warnings, the recompute module loaded, the
// rebuild of one dimension and the entities of its block.

#include "fileio/DwgLoadFixture.h"

#include <vector>

#include "database/dimensions/WzDbDimension.h"
#include "database/dimrecompute/WzRecomputeDimBlockModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

namespace dim_rebuild_test
{
class RecordingServices : public HvHostAppServices
{
public:
    using HvHostAppServices::warning;
    void warning(const void*, WzResult code, WzDbStub*) override { codes.push_back(code); }
    std::vector<WzResult> codes;
};

class DimRebuildFixture : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_recording.setMeterQuiet(true);
        m_pDb = WzDbDatabasePtr(static_cast<WzDbDatabase*>(wzCreateDatabase(&m_recording, true, 0).get()));
        m_pDb->createDefaultObjects(0);
        ASSERT_TRUE(wzLoadRecomputeDimBlockModule());
    }
    void TearDown() override
    {
        m_pDb = nullptr;
        wzUnloadRecomputeDimBlockModule();
        DwgLoadFixture::TearDown();
    }

    static void rebuild(WzDbDimension* pDim)
    {
        const WzSmartPtr<WzDbDimensionRecomputePE> pe = dimensionRecomputePE(pDim);
        // A failed assertion leaves only this function; the calling test runs on.
        ASSERT_TRUE(pe);
        pe->rebuildDimBlock(pDim, nullptr);
    }

    // Empty when the dimension has no block; otherwise in block order, by which the tests tell the
    // texts apart.
    static std::vector<WzDbObjectPtr> blockEntities(const WzDbDimension* pDim)
    {
        std::vector<WzDbObjectPtr> out;
        if (pDim->dimBlockId().isNull()) return out;
        WzDbObjectPtr pObject = pDim->dimBlockId().open(WzDb::kForRead);
        auto pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
            out.push_back(it->objectId().open(WzDb::kForRead));
        return out;
    }

    // Declared before m_pDb, so it is destroyed after the database that was given its address.
    WzStaticRxObject<RecordingServices> m_recording;
    WzDbDatabasePtr m_pDb;
};
} // namespace dim_rebuild_test
