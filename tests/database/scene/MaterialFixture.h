#pragma once
// What the material suites share: a new drawing with its materials
// dictionary, colour records, the implementation of a material, copies
// through the DWG copy filer and the comparison of every value.

#include <gtest/gtest.h>

#include "../CommonDataFixture.h"
#include "fileio/DwgLoadFixture.h"
#include "database/objects/WzDbDictionary.h"
#include "database/scene/WzDbMaterial.h"
#include "runtime/values/WzResBuf.h"

namespace material_test
{
inline WzGiMaterialColorRecord colorRecord(std::int32_t method, double factor, std::uint32_t rgb)
{
    WzGiMaterialColorRecord c;
    c.m_method = method;
    c.m_factor = factor;
    c.m_color = WzCmEntityColor((0xC2u << 24) | rgb);
    return c;
}

inline WzDbMaterialImpl* impl(const WzDbMaterial* p) { return static_cast<WzDbMaterialImpl*>(WzDbObjectImpl::getImpl(p)); }

// Groups and buffers of one value.
inline WzResBufPtr i16(int code, std::int16_t v) { return WzResBuf::newInt16Buffer(code, v); }
inline WzResBufPtr dbl(int code, double v) { return WzResBuf::newDoubleBuffer(code, v); }
inline WzResBufPtr i32(int code, std::int32_t v) { return WzResBuf::newInt32Buffer(code, v); }
inline WzResBufPtr i8(int code, std::int8_t v)
{
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setInt8Value(v);
    return p;
}

// Every value the accessors give, compared field by field (the projections
// of the maps left aside unless asked for).
void expectSameMaterial(const WzDbMaterial* a, const WzDbMaterial* b, bool advanced, bool projections = true);

class MaterialTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
    }
    void TearDown() override
    {
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }

    WzDbDictionaryPtr materials(int mode = WzDb::kForRead)
    {
        return checkedCast<WzDbDictionary>(m_pDb->materialDictionaryId(false).open(mode).get());
    }
    // A new material added to the materials dictionary under the key, open
    // for write.
    WzDbMaterialPtr added(const char16_t* key)
    {
        const WzDbMaterialPtr p = WzDbMaterial::createObject();
        materials(WzDb::kForWrite)->setAt(WzString(key), p.get());
        return p;
    }

    // A copy of the material through the DWG copy filer (of the fixture's
    // drawing unless another is given).
    WzDbMaterialPtr dwgCopy(const WzDbMaterial* pSource, int version = 27, WzDbDatabase* pDb = nullptr)
    {
        if (!pDb) pDb = m_pDb.get();
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(WzDbFiler::CopyFiler, version, pDb);
        w.openWrite(bytes);
        pSource->writeDwgFields(&w);
        w.closeWrite();
        const WzDbMaterialPtr pCopy = WzDbMaterial::createObject();
        common_data_test::KindDwgFiler r(WzDbFiler::CopyFiler, version, pDb);
        r.openRead(bytes);
        EXPECT_EQ(pCopy->readDwgFields(&r), eOk);
        return pCopy;
    }

    WzDbDatabasePtr m_pDb;
};
} // namespace material_test
