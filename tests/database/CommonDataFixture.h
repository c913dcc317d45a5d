/*
 * Builds the small world in which common data is written and read back. CommonDataTest registers
 * the classes once per suite, then gives each test new tables, records and owner ids, stored
 * straight in the database's impl. A typical test takes an entity from newEntity, writes through
 * one KindDwgFiler between openWrite and closeWrite, and reads the bytes with a second one after
 * openRead. Both filers need the same kind, since the kind decides how a reference is stored. The
 * free functions build and inspect the result buffer chains that carry extended data.
 */
#pragma once
// The fixture of the common data tests: a database with layer, linetype and
// RegApp tables, a few records, resident entities open for write, and DWG
// filers of any kind and version over the database.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "ObjectModelFixture.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objectmodel/WzXDataBuffer.h"
#include "database/objectmodel/WzXDataIterator.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/values/WzResBuf.h"

namespace common_data_test
{

// A DWG bit stream of a chosen kind and version over the test's database;
// references are written as in-memory references, so every kind round-trips.
class KindDwgFiler : public WzDwgStream
{
public:
    // The database is held as a plain pointer and must outlive the filer. In the file kind it is
    // also where handles are turned back into ids.
    KindDwgFiler(Kind kind, int version, WzDbDatabase* pDb) : m_kind(kind), m_version(version), m_pDb(pDb) {}
    Kind kind() const override { return m_kind; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return m_version;
    }
    WzDbDatabase* database() const override { return m_pDb; }
    WzDbFilerController* controller() const override { return m_pController; }

    // The file kind files references as handles, as the file streams do.
    void writeSoftOwnershipId(const WzDbObjectId& id) override { writeRef(3, id); }
    void writeHardOwnershipId(const WzDbObjectId& id) override { writeRef(4, id); }
    void writeSoftPointerId(const WzDbObjectId& id) override { writeRef(5, id); }
    void writeHardPointerId(const WzDbObjectId& id) override { writeRef(6, id); }
    WzDbObjectId readSoftOwnershipId() override { return readRef(3); }
    WzDbObjectId readHardOwnershipId() override { return readRef(4); }
    WzDbObjectId readSoftPointerId() override { return readRef(5); }
    WzDbObjectId readHardPointerId() override { return readRef(6); }

    void writeRef(int code, const WzDbObjectId& id)
    {
        // The WzDwgStream:: prefix is needed: the four overrides above come here, so an
        // unqualified call would dispatch back to them and recurse without end. Outside the file
        // kind, a code other than 3, 4 or 5 is taken as a hard pointer.
        if (m_kind != FileFiler) return code == 3   ? WzDwgStream::writeSoftOwnershipId(id)
                                      : code == 4 ? WzDwgStream::writeHardOwnershipId(id)
                                      : code == 5 ? WzDwgStream::writeSoftPointerId(id)
                                                  : WzDwgStream::writeHardPointerId(id);
        // A null id is filed as handle 0, which readRef turns back into a null id.
        writeHandleWithCode(std::uint8_t(code), id.isNull() ? 0 : id.handleRef().value());
    }
    WzDbObjectId readRef(int code)
    {
        if (m_kind != FileFiler) return code == 3   ? WzDwgStream::readSoftOwnershipId()
                                        : code == 4 ? WzDwgStream::readHardOwnershipId()
                                        : code == 5 ? WzDwgStream::readSoftPointerId()
                                                    : WzDwgStream::readHardPointerId();
        // The code is not compared with the one read in this branch, so references must be read in
        // the order they were written.
        const std::uint64_t h = readHandle();
        return h ? m_pDb->objectIdForHandle(WzDbHandle(h), false) : WzDbObjectId();
    }

    Kind m_kind;
    int m_version;
    WzDbDatabase* m_pDb;
    // Stays null unless a test assigns it, so controller() returns null by default.
    WzDbFilerController* m_pController = nullptr;
};

class AuditController : public WzDbFilerController
{
};

// Registered front to back and unregistered back to front, so moving an entry changes both orders.
inline const WzDbClass::Id kClasses[] = {WzDbClass::AcDbEntity,           WzDbClass::AcDbSymbolTable,
                                  WzDbClass::AcDbSymbolTableRecord, WzDbClass::AcDbLayerTable,
                                  WzDbClass::AcDbLayerTableRecord,  WzDbClass::AcDbLinetypeTable,
                                  WzDbClass::AcDbLinetypeTableRecord, WzDbClass::AcDbRegAppTable,
                                  WzDbClass::AcDbRegAppTableRecord, WzDbClass::AcDbColor, WzDbClass::AcDbBlockTableRecord,
                                  WzDbClass::AcDbCurve, WzDbClass::AcDbLine, WzDbClass::AcDbHatch,
                                  WzDbClass::WzDbGripPointsPE, WzDbClass::AcDbDictionaryWithDefault,
                                  WzDbClass::AcDbPlaceHolder,
                                  WzDbClass::AcDbDictionary};

class CommonDataTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        WzResBuf::rxInit();
        for (WzDbClass::Id id : kClasses) wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        // Teardown mirrors the setup step by step: classes in reverse, then WzResBuf, then the
        // base suite.
        for (auto it = std::rbegin(kClasses); it != std::rend(kClasses); ++it) wzDbUnregisterClass(*it);
        WzResBuf::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        ObjectModelTest::SetUp();
        WzDbDatabaseImpl* pImpl = m_pDb->impl();
        pImpl->m_PSTYLEMODE = 0;
        // Table ids are stored before any record is added, because addLayer and addLinetype ask
        // the database for the id of the table they fill.
        pImpl->m_layerTableId = m_pDb->addObject(WzDbLayerTable::createObject().get());
        pImpl->m_linetypeTableId = m_pDb->addObject(WzDbLinetypeTable::createObject().get());
        pImpl->m_regAppTableId =
            m_pDb->addObject(checkedCast<WzDbObject>(wzDbCreate_AcDbRegAppTable().get()).get());
        pImpl->m_layerZeroId = addLayer(u"0");
        m_layerA = addLayer(u"Walls");
        m_hidden = addLayer(u"*Hidden");
        // These ids must be set for fallbacks to work: an entity read from DXF with an unknown
        // linetype name is expected to end up with byLayerLinetypeId().
        pImpl->m_linetypeByLayerId = addLinetype(u"ByLayer");
        pImpl->m_linetypeByBlockId = addLinetype(u"ByBlock");
        pImpl->m_linetypeContinuousId = addLinetype(u"Continuous");
        m_dashed = addLinetype(u"Dashed");
        // Three separate owners let a test place an entity in model space, in paper space, or
        // under an object that is neither.
        pImpl->m_modelSpaceId = addClosed();
        pImpl->m_filedPaperSpaceBlockId = addClosed();
        m_otherOwner = addClosed();
        m_regAppAcad = registerRegApp(m_pDb.get(), WzString(u"ACAD"));
        pImpl->m_namedObjectsDictId = m_pDb->addObject(WzDbDictionary::createObject().get());
    }

    WzDbObjectId addLayer(const char16_t* name)
    {
        return addSymbolRecord(m_pDb->layerTableId(), WzDbLayerTableRecord::createObject().get(), WzString(name));
    }
    WzDbObjectId addLinetype(const char16_t* name)
    {
        return addSymbolRecord(m_pDb->linetypeTableId(), WzDbLinetypeTableRecord::createObject().get(),
                               WzString(name));
    }

    // A resident entity, open for write.
    WzDbEntityPtr newEntity(const WzDbObjectId& owner)
    {
        // kWzAttach takes over the reference that new created instead of adding one. The creation
        // pointer is let go before the entity is opened again through its id, so the caller gets
        // an entity opened for write in the normal way.
        WzDbEntityPtr p(new WzDbEntity(), kWzAttach);
        const WzDbObjectId id = m_pDb->addObject(p.get(), owner);
        p.release();
        return checkedCast<WzDbEntity>(id.openOrThrow(WzDb::kForWrite).get());
    }

    static WzDbEntityImpl* implOf(const WzDbEntity* p)
    {
        // The cast is unchecked; it relies on the WzDbEntity parameter to ensure that the impl is
        // an entity's.
        return static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p));
    }

    WzDbObjectId m_layerA, m_hidden, m_dashed, m_otherOwner, m_regAppAcad;
};

// A chain of buffers from a list.
inline WzResBufPtr chain(std::initializer_list<WzResBufPtr> items)
{
    // The first item becomes the head and each later one is hooked behind the tail, so {1001,
    // 1070} gives 1001 -> 1070. An empty list gives null. Items must not be null, and linking
    // changes the buffers themselves, so a buffer belongs in one chain at a time.
    WzResBufPtr head, tail;
    for (const WzResBufPtr& p : items)
    {
        if (!head)
            head = p;
        else
            tail->setNextBuffer(p.get());
        tail = p;
    }
    return head;
}

inline std::vector<int> codesOf(WzResBufPtr p)
{
    // A null chain gives an empty vector, so a test can compare codes without checking the pointer
    // first.
    std::vector<int> codes;
    for (; p; p = p->next()) codes.push_back(p->typeCode());
    return codes;
}

inline WzResBufPtr binaryBuffer(int code, std::uint32_t n)
{
    WzArray<std::uint8_t> bytes;
    // The pattern wraps at 256: byte 36 is 252 and byte 37 is 259 - 256 = 3. Misplaced bytes
    // therefore show up in a comparison.
    for (std::uint32_t i = 0; i < n; ++i) bytes.append(std::uint8_t(i * 7));
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setBinaryChunkValue(bytes);
    return p;
}

inline WzResBufPtr handleBuffer(int code, std::uint64_t handle)
{
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setHandleValue(handle);
    return p;
}

// The classes a suite registers for itself: those not registered when it
// starts, unregistered again, last first, when it ends.
class SuiteClasses
{
public:
    template <class Ids>
    void registerMissing(const Ids& ids)
    {
        // The list is started anew, so unregister() has to come between two calls or the ids of
        // the first are forgotten. An id named twice is registered once, as its description exists
        // by the second visit.
        m_ids.clear();
        for (WzDbClass::Id id : ids)
            if (!wzDbClassDesc(id))
            {
                wzDbRegisterClass(id);
                m_ids.push_back(id);
            }
    }
    // A braced list cannot be deduced by the template, hence this overload. The empty <> forces
    // the template; without it the call would pick this overload again and never return.
    void registerMissing(std::initializer_list<WzDbClass::Id> ids) { registerMissing<>(ids); }
    void unregister()
    {
        // Only ids recorded by registerMissing are undone, which leaves classes registered
        // elsewhere in place. Clearing afterwards makes a second call do nothing.
        for (auto it = m_ids.rbegin(); it != m_ids.rend(); ++it) wzDbUnregisterClass(*it);
        m_ids.clear();
    }

private:
    std::vector<WzDbClass::Id> m_ids;
};
} // namespace common_data_test
