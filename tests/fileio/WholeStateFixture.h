// Helpers of the tests that bring real objects of read drawings back through
// undo, an aborted transaction and paging, and compare what they file.
#pragma once

#include "DwgLoadFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/filing/WzFlatFiler.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/layouts/WzDbViewport.h"
#include "database/mtext/WzDbMText.h"
#include "database/objectmodel/WzDbErrors.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/objectmodel/WzDbPager.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabaseReactor.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/text/WzDbAttribute.h"
#include "database/undo/WzDbUndoFiler.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "gi/gsinterface/WzGsView.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/values/WzResBuf.h"
#include "support/WzTestSupport.h"

namespace whole_state_undo
{
class RecordLoader : public WzDbFilerController
{
};

inline std::string streamBytes(WzStreamBuf* pStream)
{
    std::string out(std::size_t(pStream->size()), '\0');
    pStream->rewind();
    if (!out.empty()) pStream->readBytes(out.data(), std::uint32_t(out.size()));
    return out;
}

// What the copy filer files of the object (ids as the stubs they name), and
// its DXF groups of the newest release.
inline std::string filedState(WzDbDatabase* pDb, const WzDbObject* pObject)
{
    WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> copy(nullptr, pDb);
    pObject->writeDwg(&copy);
    WzStaticRxObject<RecordLoader> controller;
    WzMemoryStreamPtr pText = newMemoryStream();
    controller.setStream(pText.get());
    controller.setVersion(33, 0);
    controller.setDatabase(pDb);
    WzStaticRxObject<WzDbAsciiDxfFilerImpl> dxf;
    dxf.setController(&controller);
    pObject->writeDxfFields(&dxf);
    return streamBytes(copy.stream()) + '\x01' + streamBytes(controller.stream());
}

// Reads the other object's fields, as the newest release's file record holds
// them, over the object.
inline void takeStateOf(WzDbDatabase* pDb, WzDbObject* pObject, const WzDbObject* pOther)
{
    WzStaticRxObject<RecordLoader> loader;
    loader.setDatabase(pDb);
    loader.setVersion(33, 0);
    WzDwgR24FileSplitStream w, r;
    WzUInt8Array record;
    w.openWrite(record, &loader);
    w.setSplitMode(true);
    pOther->writeDwgFields(&w);
    w.closeWrite();
    r.openRead(record, &loader);
    r.setDataEnd(w.dataEnd());
    r.partition();
    r.setCurrentObject(pObject->objectId());
    ASSERT_EQ(pObject->readDwgFields(&r), eOk);
}

// The code and the object named by what the call throws.
inline std::pair<WzResult, WzDbObjectId> unrestored(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const WzError_StateNotRestored& e)
    {
        return {e.code(), e.objectId()};
    }
    return {eOk, WzDbObjectId()};
}

// What the undo and page filers file of the object: with the owned ids,
// erased ones included, which the copy filer leaves out.
inline std::string inMemoryState(WzDbDatabase* pDb, const WzDbObject* pObject)
{
    const WzSmartPtr<WzDbUndoFiler> pUndo = WzDbUndoFiler::createObject(pDb);
    pObject->writeDwg(pUndo.get());
    WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> page(nullptr, pDb);
    pObject->writeDwg(&page);
    std::string undo(pUndo->size(), '\0');
    pUndo->seek(0, 0);
    if (!undo.empty()) pUndo->readBytes(undo.data(), std::uint32_t(undo.size()));
    std::string held;
    // A hatch also holds pattern values and a pixel size that no filer
    // writes for a solid fill or boundaries not derived.
    if (const auto* pHatch = dynamic_cast<const WzDbHatch*>(pObject))
    {
        const auto& r = *static_cast<const WzDbHatchImpl*>(WzDbObjectImpl::getImpl(pHatch));
        char text[160];
        std::snprintf(text, sizeof text, "%.17g,%.17g,%.17g,%d,%zu", r.m_patternAngle, r.m_patternScale, r.m_pixelSize,
                      int(r.m_patternDouble), r.m_patternLines.size());
        held = text;
    }
    return filedState(pDb, pObject) + '\x02' + undo + '\x02' + streamBytes(page.stream()) + '\x02' + held;
}

// Keeps pages in memory.
class MemoryPageController : public WzDbPageController
{
public:
    explicit MemoryPageController(WzDbDatabase* pDb) : m_pDb(pDb) {}
    int options() override { return kPage; }
    bool store(WzStreamBuf* pStream, std::uint64_t& key) override
    {
        key = ++m_nextKey;
        m_pages[key] = streamBytes(pStream);
        return true;
    }
    WzStreamBufPtr load(std::uint64_t key) override
    {
        const std::string& bytes = m_pages.at(key);
        WzMemoryStreamPtr p = newMemoryStream();
        p->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
        p->rewind();
        return WzStreamBufPtr(p.get());
    }
    WzDbDatabase* database() override { return m_pDb; }
    WzResult permission(const WzDbObjectId&) override { return 0; }

    WzDbDatabase* m_pDb;
    std::uint64_t m_nextKey = 0;
    std::map<std::uint64_t, std::string> m_pages;
};

class WholeStateTest : public DwgLoadFixture
{
public:
    struct Kind
    {
        const char* what;
        const char* drawing;  // below drawings/
        const char* className;
        // Whether the class files its whole state; the others refuse undo,
        // abort and paging, naming the object.
        bool whole;
        // When set: objects of the class that own one of this class.
        const char* ownedClass = nullptr;
    };

protected:

    // The first two objects of the kind in the drawing, by handle.
    static std::vector<WzDbObjectId> objectsOf(WzDbDatabase* pDb, const Kind& kind)
    {
        std::vector<WzDbObjectId> out;
        auto isOf = [](const WzDbObject* p, const char* className) {
            return wztest::narrow(p->dynamicClass()->className()) == className;
        };
        const auto objects = objectsByHandle(pDb, [&](const WzDbObject* p) {
            return isOf(p, kind.ownedClass ? kind.ownedClass : kind.className);
        });
        for (const auto& entry : objects)
        {
            WzDbObjectId id = entry.second->objectId();
            if (kind.ownedClass)
            {
                id = entry.second->ownerId();
                if (id.isNull() || !isOf(id.openOrThrow(WzDb::kForRead).get(), kind.className)) continue;
            }
            if (out.size() < 2 && (out.empty() || out[0] != id)) out.push_back(id);
        }
        return out;
    }

    WzDbDatabase* drawing(const std::string& name)
    {
        WzDbDatabasePtr& p = m_drawings[name];
        if (!p)
        {
            p = read(testdata() + "/drawings/" + name);
            // Reading suppresses undo once.
            if (p) p->suspendUndoRecording(false);
        }
        return p.get();
    }

    std::string stateOf(WzDbDatabase* pDb, const WzDbObjectId& id)
    {
        return filedState(pDb, id.openOrThrow(WzDb::kForRead, true).get());
    }
    // The state before a change: the DXF writer's getters fill an entity's
    // default ids (the material by kind) the first time they are asked, so
    // the state is taken once that has happened.
    std::string settledStateOf(WzDbDatabase* pDb, const WzDbObjectId& id)
    {
        stateOf(pDb, id);
        return stateOf(pDb, id);
    }

    // Changes the first object to the second's state and gives it extended
    // data (a group of the "ACAD" application).
    void change(WzDbDatabase* pDb, const std::vector<WzDbObjectId>& ids)
    {
        WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
        if (ids.size() > 1) takeStateOf(pDb, p.get(), ids[1].openOrThrow(WzDb::kForRead).get());
        WzResBufPtr pApp = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        pApp->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(u"changed")).get());
        p->setXData(pApp.get());
    }

    // Each kind changed in an undo group comes back through undo and redo;
    // a kind not filed whole refuses, naming the object.
    template <std::size_t N>
    void undoAndRedoRestoreEveryField(const Kind (&kinds)[N])
    {
        for (const Kind& kind : kinds)
        {
            SCOPED_TRACE(kind.what);
            WzDbDatabase* pDb = drawing(kind.drawing);
            ASSERT_TRUE(pDb);
            const std::vector<WzDbObjectId> ids = objectsOf(pDb, kind);
            ASSERT_FALSE(ids.empty());
            EXPECT_EQ(ids[0].openOrThrow(WzDb::kForRead)->filesWholeState(), kind.whole);
            const std::string before = settledStateOf(pDb, ids[0]);

            pDb->startUndoRecord();
            change(pDb, ids);
            const std::string changed = settledStateOf(pDb, ids[0]);
            ASSERT_NE(changed, before);

            const auto [code, named] = unrestored([&] { pDb->undo(); });
            if (!kind.whole)
            {
                // Refused cleanly: said, naming the object, which keeps the
                // change of its fields (its extended data came back).
                EXPECT_EQ(code, eNotImplementedYet);
                EXPECT_EQ(named, ids[0]);
                EXPECT_NE(stateOf(pDb, ids[0]), before);
                // Redo takes back what undo did restore: the object is as
                // changed again.
                EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
                EXPECT_EQ(stateOf(pDb, ids[0]), changed);
                continue;
            }
            EXPECT_EQ(code, eOk);
            EXPECT_EQ(stateOf(pDb, ids[0]), before);

            // Redo brings the change back, and undo takes it away again.
            EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
            EXPECT_EQ(stateOf(pDb, ids[0]), changed);
            EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
            EXPECT_EQ(stateOf(pDb, ids[0]), before);
        }
    }
    // Each kind changed in a transaction comes back when it is aborted.
    template <std::size_t N>
    void abortedTransactionRestoresEveryField(const Kind (&kinds)[N])
    {
        for (const Kind& kind : kinds)
        {
            SCOPED_TRACE(kind.what);
            WzDbDatabase* pDb = drawing(kind.drawing);
            ASSERT_TRUE(pDb);
            const std::vector<WzDbObjectId> ids = objectsOf(pDb, kind);
            ASSERT_FALSE(ids.empty());
            const std::string before = settledStateOf(pDb, ids[0]);

            pDb->startTransaction();
            change(pDb, ids);
            const std::string changed = stateOf(pDb, ids[0]);
            ASSERT_NE(changed, before);
            const auto [code, named] = unrestored([&] { pDb->abortTransaction(); });
            EXPECT_EQ(pDb->numActiveTransactions(), 0);
            EXPECT_EQ(code, kind.whole ? eOk : eNotImplementedYet);
            EXPECT_EQ(named, kind.whole ? WzDbObjectId() : ids[0]);
            if (kind.whole)
            {
                EXPECT_EQ(stateOf(pDb, ids[0]), before);
            }
            else
                EXPECT_NE(stateOf(pDb, ids[0]), before);
        }
    }
    // Each kind, given extended data, pages out and back in unchanged; a kind
    // not filed whole stays in memory.
    template <std::size_t N>
    void pagedOutObjectsComeBackWhole(const Kind (&kinds)[N])
    {
        for (const Kind& kind : kinds)
        {
            SCOPED_TRACE(kind.what);
            WzDbDatabase* pDb = drawing(kind.drawing);
            ASSERT_TRUE(pDb);
            const std::vector<WzDbObjectId> ids = objectsOf(pDb, kind);
            ASSERT_FALSE(ids.empty());
            {
                // Extended data travels with the page too.
                WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
                WzResBufPtr pApp = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
                pApp->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(u"paged")).get());
                p->setXData(pApp.get());
            }
            const std::string before = settledStateOf(pDb, ids[0]);
            WzStaticRxObject<MemoryPageController> controller(pDb);
            const auto pPager = WzDbPager::create(&controller);
            ASSERT_TRUE(pPager);
            pPager->pageOut(ids[0]);
            // An object not filed whole stays in memory.
            EXPECT_EQ(ids[0].stub()->realObject() == nullptr, kind.whole);
            EXPECT_EQ(controller.m_pages.size(), kind.whole ? 1u : 0u);
            EXPECT_EQ(stateOf(pDb, ids[0]), before);
        }
    }

    // Every object of the classes in the drawings, changed to another object's
    // state (or to a new object's), comes back from its undo record and from
    // its page record as it was (inMemoryState); each class is met at least once.
    void everyObjectComesBackFromItsUndoAndPageRecords(const std::vector<const char*>& classes,
                                                       const std::vector<const char*>& drawings)
    {
        std::map<std::string, int> restored;
        for (const char* name : drawings)
        {
            SCOPED_TRACE(name);
            WzDbDatabase* pDb = drawing(name);
            ASSERT_TRUE(pDb);
            for (const char* className : classes)
            {
                const auto objects = objectsByHandle(pDb, [&](const WzDbObject* p) {
                    return wztest::narrow(p->dynamicClass()->className()) == className;
                });
                std::vector<WzDbObjectId> ids;
                for (const auto& entry : objects) ids.push_back(entry.second->objectId());
                for (std::size_t i = 0; i < ids.size(); ++i)
                {
                    SCOPED_TRACE(std::string(className) + " " + std::to_string(i));
                    WzDbObjectPtr p = ids[i].openOrThrow(WzDb::kForWrite);
                    ASSERT_TRUE(p->filesWholeState());
                    // Taken once the DXF getters have filled the default ids.
                    inMemoryState(pDb, p.get());
                    const std::string before = inMemoryState(pDb, p.get());
                    for (const bool paged : {false, true})
                    {
                        const WzSmartPtr<WzDbUndoFiler> pUndo = WzDbUndoFiler::createObject(pDb);
                        WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> page(nullptr, pDb);
                        WzDbDwgFiler* pRecord = paged ? static_cast<WzDbDwgFiler*>(&page) : pUndo.get();
                        p->writeDwg(pRecord);
                        // Another object's state, or a new object's with no
                        // vertices and no sequence end.
                        WzDbObjectPtr pOther;
                        if (ids.size() > 1)
                            pOther = ids[(i + 1) % ids.size()].openOrThrow(WzDb::kForRead);
                        else
                            pOther = WzDbObjectPtr(dynamic_cast<WzDbObject*>(p->dynamicClass()->createObject().get()));
                        takeStateOf(pDb, p.get(), pOther.get());
                        pOther.release();
                        ASSERT_NE(inMemoryState(pDb, p.get()), before);
                        pRecord->seek(0, 0);
                        ASSERT_EQ(p->readDwg(pRecord), eOk);
                        EXPECT_EQ(inMemoryState(pDb, p.get()), before) << (paged ? "paged" : "undone");
                    }
                    ++restored[className];
                }
            }
        }
        for (const char* className : classes) EXPECT_GE(restored[className], 1) << className;
    }

    std::map<std::string, WzDbDatabasePtr> m_drawings;
};


} // namespace whole_state_undo
