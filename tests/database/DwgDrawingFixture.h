#pragma once
// Entities of real R13, R14 and R2000 drawings read through the record
// streams, until the loader exists: every handle of the object map gets an
// id, layer and linetype records are made with their names, and an entity's
// record is read into a given entity; what it read can be compared with what
// it writes back bit for bit. Also the readers of the property dumps and of
// ASCII DXF twins.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DwgObjectMap.h"
#include "ObjectModelFixture.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "runtime/values/WzResBuf.h"
#include "tests/support/WzTestSupport.h"

namespace wztest
{
using R2000Objects = DwgObjectMap;

class TestLoader : public WzDbFilerController
{
};

inline const WzDbClass::Id kDrawingClasses[] = {WzDbClass::AcDbEntity, WzDbClass::AcDbSymbolTableRecord,
                                               WzDbClass::AcDbLayerTableRecord, WzDbClass::AcDbLinetypeTableRecord};

class DwgDrawingTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        WzResBuf::rxInit();
        for (WzDbClass::Id id : kDrawingClasses) wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        for (auto it = std::rbegin(kDrawingClasses); it != std::rend(kDrawingClasses); ++it) wzDbUnregisterClass(*it);
        WzResBuf::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }

    // Every handle gets an id; layer and linetype records are made with their
    // names so that references resolve to named records.
    void loadTables(const R2000Objects& file)
    {
        m_pLoader = WzRxObjectImpl<TestLoader>::createObject();
        m_pLoader->setDatabase(m_pDb.get());
        m_pLoader->setVersion(file.version(), 0);
        WzUInt8Array rec;
        for (const auto& entry : file.map())
        {
            if (!file.record(entry.first, rec))
            {
                m_pDb->getObjectId(true, WzDbHandle(entry.first));
                continue;
            }
            WzDwgFileSplitStream s;
            s.openRead(rec, m_pLoader.get());
            int type = -1;
            WzString name;
            try
            {
                type = s.readObjectType();
                if (file.sizeAfterType()) s.partition();
                s.readHandle();
                while (const std::uint16_t eed = std::uint16_t(s.readInt16()))
                {
                    s.readHandle();
                    std::vector<std::uint8_t> skip(eed);
                    s.readBytes(skip.data(), eed);
                }
                const bool named = type == 49 || type == 51 || type == 57;  // block, layer, linetype records
                if (!file.sizeAfterType() && named) s.partition();
                if (named)
                {
                    s.readInt32();  // reactors
                    name = s.readString();
                }
            }
            catch (const WzError&)
            {
            }
            WzDbHandle handle(entry.first);
            if (type == 51 || type == 57)
            {
                WzDbObjectPtr pRecord = type == 51 ? WzDbObjectPtr(WzDbLayerTableRecord::createObject())
                                                   : WzDbObjectPtr(WzDbLinetypeTableRecord::createObject());
                static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord.get()))->assignName(name);
                const WzDbObjectId id = m_pDb->addObject(pRecord.get(), WzDbObjectId(), &handle);
                if (type == 57 && name.compareNoCase(WzString(u"BYLAYER")) == 0) m_pDb->impl()->m_linetypeByLayerId = id;
                if (type == 57 && name.compareNoCase(WzString(u"BYBLOCK")) == 0) m_pDb->impl()->m_linetypeByBlockId = id;
                if (type == 57 && name.compareNoCase(WzString(u"CONTINUOUS")) == 0)
                    m_pDb->impl()->m_linetypeContinuousId = id;
                if (type == 51 && name == WzString(u"0")) m_pDb->impl()->m_layerZeroId = id;
            }
            else
            {
                const WzDbObjectId id = m_pDb->getObjectId(true, handle);
                // Entities of the two spaces name their owner by their entity mode.
                if (type == 49 && name.compareNoCase(WzString(u"*Model_Space")) == 0)
                    m_pDb->impl()->m_modelSpaceId = id;
                if (type == 49 && name.compareNoCase(WzString(u"*Paper_Space")) == 0)
                    m_pDb->impl()->m_filedPaperSpaceBlockId = id;
            }
        }
    }

    // The entity of a handle read from its record: its common data into a
    // plain entity, or everything into the entity given.
    WzDbEntityPtr readEntity(const R2000Objects& file, std::uint64_t handle, WzDbEntityPtr pEntity = WzDbEntityPtr())
    {
        WzUInt8Array rec;
        if (!file.record(handle, rec)) return WzDbEntityPtr();
        if (!pEntity) pEntity = WzDbEntityPtr(new WzDbEntity(), kWzAttach);
        const WzDbObjectId id = m_pDb->getObjectId(false, WzDbHandle(handle));
        if (id.isNull() || id.stub()->object()) return WzDbEntityPtr();
        id.bindObject(pEntity.get());
        WzDbObjectImpl::getImpl(pEntity.get())->m_id = id;
        WzDbObjectImpl::getImpl(pEntity.get())->m_pDatabase = m_pDb.get();
        WzDwgFileSplitStream s;
        s.openRead(rec, m_pLoader.get());
        s.setCurrentObject(id);
        s.readObjectType();
        if (file.sizeAfterType()) s.partition();
        EXPECT_EQ(s.readHandle(), handle);
        WzDbObjectImpl::getImpl(pEntity.get())->readXDataDwg(pEntity.get(), &s);
        if (s.readBool())
        {
            const std::uint32_t size = std::uint32_t(s.readRawLong());
            std::vector<std::uint8_t> skip(size);
            s.readBytes(skip.data(), size);
        }
        if (!file.sizeAfterType()) s.partition();
        const std::uint64_t dataStart = s.bitPosition(), handleStart = s.handlePart().bitPosition();
        EXPECT_EQ(pEntity->readDwgFields(&s), eOk);
        m_read = {dataStart, s.bitPosition(), handleStart, s.handlePart().bitPosition()};
        m_handle = handle;
        m_record = rec;
        return pEntity;
    }

    // The common data the last entity read was read from, and the entity's
    // common data written with the file's version: the data part as a bit
    // string, the handle part as the handles its references name (files use
    // offsets from the entity's own handle where the stream writes handles).
    struct Bits
    {
        std::string data;
        std::vector<std::uint64_t> handles;
    };
    Bits bitsRead() const { return bitsOf(m_record, m_read); }
    Bits bitsWritten(const WzDbEntity* pEntity) const
    {
        WzUInt8Array bytes;
        WzDwgFileSplitStream w;
        w.openWrite(bytes, m_pLoader.get());
        w.setSplitMode(true);
        w.writeSizePlaceholder();
        const std::uint64_t dataStart = w.bitPosition();
        pEntity->writeDwgFields(&w);
        const std::uint64_t dataEnd = w.bitPosition(), handleEnd = w.handlePart().bitPosition();
        w.closeWrite();
        return bitsOf(bytes, {dataStart, dataEnd, dataEnd, dataEnd + handleEnd});
    }

    struct Span
    {
        std::uint64_t dataStart, dataEnd, handleStart, handleEnd;
    };
    Bits bitsOf(const WzUInt8Array& bytes, const Span& span) const
    {
        WzDwgFileStream r;
        r.openRead(bytes, m_pLoader.get());
        const auto take = [&](std::uint64_t from, std::uint64_t to) {
            std::string bits;
            r.seek(std::int64_t(from), 0);
            for (std::uint64_t i = from; i < to; ++i) bits += r.readBool() ? '1' : '0';
            return bits;
        };
        Bits out;
        out.data = take(span.dataStart, span.dataEnd);
        r.seek(std::int64_t(span.handleStart), 0);
        while (r.bitPosition() < span.handleEnd)
        {
            std::uint8_t code = 0;
            const std::uint64_t h = r.readHandleWithCode(code);
            const std::uint64_t self = m_handle;
            out.handles.push_back(code == 6 ? self + 1 : code == 8 ? self - 1 : code == 0xA ? self + h
                                  : code == 0xC                       ? self - h
                                                                      : h);
        }
        r.closeWrite();
        return out;
    }

    // Checks that the entity last read writes its common data back as read.
    // Reactors and extension dictionaries are written only while they exist:
    // the objects this test does not read are made as plain objects first, as
    // a load would have made them.
    void expectWritesBackBitForBit(const WzDbEntity* pEntity, const std::string& where)
    {
        WzDbObjectIdArray referenced = pEntity->persistentReactors();
        referenced.append(pEntity->extensionDictionary());
        for (const WzDbObjectId& reactor : referenced)
        {
            if (reactor.isNull() || reactor.stub()->object()) continue;
            WzDbObjectPtr pPlain(new WzDbObject(), kWzAttach);
            reactor.bindObject(pPlain.get());
            WzDbObjectImpl::getImpl(pPlain.get())->m_id = reactor;
            WzDbObjectImpl::getImpl(pPlain.get())->m_pDatabase = m_pDb.get();
        }
        Bits read, written;
        try
        {
            read = bitsRead();
            written = bitsWritten(pEntity);
        }
        catch (const WzError& e)
        {
            ADD_FAILURE() << where << ": error " << e.code();
            return;
        }
        EXPECT_EQ(written.data, read.data) << where << " (data)";
        EXPECT_EQ(written.handles, read.handles) << where << " (handles)";
    }

    Span m_read{};
    std::uint64_t m_handle = 0;
    WzUInt8Array m_record;

    WzSmartPtr<TestLoader> m_pLoader;
};

// "Name = value" lines of a property dump, one map per listed entity.
inline std::vector<std::map<std::string, std::string>> readDump(const std::string& path)
{
    std::vector<std::map<std::string, std::string>> entities;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("#<VLA-OBJECT", 0) == 0) entities.emplace_back();
        const std::size_t eq = line.find(" = ");
        if (entities.empty() || line.rfind(";   ", 0) != 0 || eq == std::string::npos) continue;
        std::string key = line.substr(4, eq - 4);
        const std::size_t ro = key.find(" (RO)");
        if (ro != std::string::npos) key = key.substr(0, ro);
        std::string value = line.substr(eq + 3);
        if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
        entities.back()[key] = value;
    }
    return entities;
}

// The numbers of a dumped list "(a b c ...)" as far as it goes.
inline std::vector<double> dumpNumbers(const std::string& text)
{
    std::vector<double> out;
    std::istringstream in(text.substr(text.find('(') + 1));
    std::string word;
    while (in >> word && word != "..." && word != ")")
    {
        if (word.back() == ')') word.pop_back();
        if (!word.empty()) out.push_back(std::stod(word));
    }
    return out;
}
} // namespace wztest
