#pragma once
// What the tests of the per-class context data share: a database with its
// default scales (the text entity fixture), resident entities open for
// write, and round trips of a data object through the DWG form (the whole
// record read back, no bit more or less) and the DXF groups.

#include <gtest/gtest.h>

#include <cstdint>

#include "../CommonDataFixture.h"
#include "../text/TextEntityFixture.h"
#include "database/filing/WzDxfGroupFiler.h"

namespace per_class_data_test
{
class PerClassDataTest : public text_entity_test::TextEntityTest
{
protected:
    template <class T>
    WzSmartPtr<T> resident(const WzSmartPtr<T>& pNew)
    {
        const WzDbObjectId id = m_pDb->addObject(pNew.get(), m_pDb->modelSpaceBlockId());
        return checkedCast<T>(id.openOrThrow(WzDb::kForWrite).get());
    }
    template <class T>
    WzSmartPtr<T> resident()
    {
        return resident(WzSmartPtr<T>(T::createObject()));
    }
    // The bits of the data's DWG form.
    std::int64_t dwgBits(const WzDbObject* p, int version = 33)
    {
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(WzDbFiler::UndoFiler, version, m_pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        const std::int64_t bits = w.tell();
        w.closeWrite();
        return bits;
    }
    // A new object of the data's own class read from what the data wrote.
    WzDbObjectPtr dwgCopy(const WzDbObject* p, int version = 33)
    {
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(WzDbFiler::UndoFiler, version, m_pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        const std::int64_t written = w.tell();
        w.closeWrite();
        common_data_test::KindDwgFiler r(WzDbFiler::UndoFiler, version, m_pDb.get());
        r.openRead(bytes);
        const WzDbObjectPtr pBack = checkedCast<WzDbObject>(p->dynamicClass()->createObject().get());
        EXPECT_EQ(pBack->readDwgFields(&r), eOk);
        EXPECT_EQ(r.tell(), written);
        return pBack;
    }
    WzDbObjectPtr dxfCopy(const WzDbObject* p, WzDxfGroupFiler* pGroups = nullptr)
    {
        WzDxfGroupFiler own;
        WzDxfGroupFiler& f = pGroups ? *pGroups : own;
        f.setDatabase(m_pDb.get());
        p->writeDxfFields(&f);
        f.rewind();
        const WzDbObjectPtr pBack = checkedCast<WzDbObject>(p->dynamicClass()->createObject().get());
        EXPECT_EQ(pBack->readDxfFields(&f), eOk);
        return pBack;
    }
    template <class T>
    WzSmartPtr<T> dwgRoundTrip(const T* p, int version = 33)
    {
        return checkedCast<T>(dwgCopy(p, version).get());
    }
    template <class T>
    WzSmartPtr<T> dxfRoundTrip(const T* p, WzDxfGroupFiler* pGroups = nullptr)
    {
        return checkedCast<T>(dxfCopy(p, pGroups).get());
    }
};
} // namespace per_class_data_test
