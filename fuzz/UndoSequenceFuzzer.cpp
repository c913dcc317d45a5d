// Plays arbitrary sequences of changes on a small new drawing (header and
// dimension variable sets, lines added, moved and re-pointed, erased and
// unerased, extended data, nested transactions ended or aborted, undo steps
// begun, undone and redone, and in-place edits of a block: its lines checked
// out into model space, with or without the reference to it locked, then
// checked in or aborted), then takes everything back: open transactions are
// aborted and every undo step undone. Afterwards every object, and the
// header, must file exactly as at the start. Inputs: one operation per byte,
// an operation's argument in the byte after it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/filing/WzFlatFiler.h"
#include "database/longtransactions/WzApLongTransactionManager.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/undo/WzDbUndoFiler.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Inputs longer than this say nothing more and only take time.
constexpr std::size_t kMaxOperations = 256;
constexpr int kMaxTransactionDepth = 4;
constexpr int kMaxLines = 24;

std::string streamBytes(WzStreamBuf* pStream)
{
    std::string out(std::size_t(pStream->size()), '\0');
    pStream->rewind();
    if (!out.empty()) pStream->readBytes(out.data(), std::uint32_t(out.size()));
    return out;
}

// What the copy filer files of every live object, by handle, and of the
// header under handle 0.
std::map<std::uint64_t, std::string> filedStates(WzDbDatabase* pDb)
{
    std::map<std::uint64_t, std::string> out;
    {
        WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> copy(nullptr, pDb);
        pDb->writeDwgHeaderVariables(&copy);
        out[0] = streamBytes(copy.stream());
    }
    const std::uint64_t seed = std::uint64_t(pDb->handleSeed());
    for (std::uint64_t h = 1; h < seed && h < 100000; ++h)
    {
        const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(h));
        WzDbObjectPtr p;
        if (id.isNull() || id.openObject(p, WzDb::kForRead, false) != eOk) continue;
        WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> copy(nullptr, pDb);
        p->writeDwg(&copy);
        out[h] = streamBytes(copy.stream());
    }
    return out;
}

class Input
{
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_at >= m_size; }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// A value of no round size from an argument byte.
double valueOf(std::uint8_t b) { return 0.125 + b * 0.37; }

// The block the in-place edits check out from: two lines, and a reference
// to it in model space.
struct EditedBlock
{
    WzDbObjectId block;
    WzDbObjectId reference;
    WzDbObjectIdArray lines;
};

WzDbObjectId appendTo(const WzDbObjectId& block, WzDbEntity* pEntity)
{
    WzDbObjectPtr pBlock = block.openOrThrow(WzDb::kForWrite);
    return dynamic_cast<WzDbBlockTableRecord*>(pBlock.get())->appendEntity(pEntity);
}

EditedBlock makeEditedBlock(WzDbDatabase* pDb)
{
    EditedBlock out;
    {
        const WzSmartPtr<WzDbBlockTableRecord> p = WzDbBlockTableRecord::createObject();
        p->setName(WzString(u"EDITED"));
        WzDbObjectPtr pTable = pDb->blockTableId().openOrThrow(WzDb::kForWrite);
        out.block = dynamic_cast<WzDbBlockTable*>(pTable.get())->add(p.get());
    }
    for (int i = 0; i < 2; ++i)
    {
        WzSmartPtr<WzDbLine> p = WzDbLine::createObject();
        p->setStartPoint(WzGePoint3d(0.75 * i, 1.25, -0.5));
        p->setEndPoint(WzGePoint3d(-2.5, 0.5 * i, 0.375));
        out.lines.append(appendTo(out.block, p.get()));
    }
    const WzSmartPtr<WzDbBlockReference> pReference = WzDbBlockReference::createObject();
    pReference->setBlockTableRecord(out.block);
    out.reference = appendTo(pDb->modelSpaceBlockId(), pReference.get());
    return out;
}

class Session
{
public:
    Session(WzDbDatabase* pDb, const EditedBlock& edited)
        : m_pDb(pDb), m_edited(edited), m_pManager(longTransactionManager())
    {
    }

    void play(Input& in)
    {
        for (std::size_t n = 0; n < kMaxOperations && !in.done(); ++n)
        {
            const std::uint8_t op = in.byte();
            const std::uint8_t arg = in.byte();
            try
            {
                step(op % 15, arg);
            }
            catch (const WzError&)
            {
                // A refused value or an operation the state does not allow
                // (no line yet, an erased line opened for write) changes
                // nothing the undo would have to take back.
            }
        }
    }

    // Aborts what is open and undoes every step.
    void takeEverythingBack()
    {
        while (m_pDb->numActiveTransactions() > 0) m_pDb->abortTransaction();
        auto* pUndo = dynamic_cast<WzDbUndoFiler*>(m_pDb->undoFiler());
        for (int i = 0; i < 4 * int(kMaxOperations) && pUndo && pUndo->canUndo(); ++i)
        {
            m_pDb->undo();
            pUndo = dynamic_cast<WzDbUndoFiler*>(m_pDb->undoFiler());
        }
    }

private:
    WzSmartPtr<WzDbLine> line(std::uint8_t arg, bool forWrite)
    {
        if (m_lines.empty()) throw WzError(eInvalidInput);
        WzDbObjectPtr p;
        const WzResult code =
            m_lines[arg % m_lines.size()].openObject(p, forWrite ? WzDb::kForWrite : WzDb::kForRead, true);
        if (code != eOk) throw WzError(code);
        return WzSmartPtr<WzDbLine>(dynamic_cast<WzDbLine*>(p.get()));
    }

    void step(int op, std::uint8_t arg)
    {
        // As a command loop does: a change (or a transaction) after an undo
        // or a redo begins a step of its own. Without one its records are
        // out of every step's reach and dropped.
        if ((op <= 7 || op >= 12) && m_bStepAfterReplay && m_pDb->numActiveTransactions() == 0)
        {
            m_pDb->startUndoRecord();
            m_bStepAfterReplay = false;
        }
        switch (op)
        {
        case 0:
            switch (arg % 6)
            {
            case 0: m_pDb->setLTSCALE(valueOf(arg)); break;
            case 1: m_pDb->setORTHOMODE((arg & 8) != 0); break;
            case 2: m_pDb->setATTMODE(std::int16_t(arg % 4)); break;
            case 3: m_pDb->setANGBASE(valueOf(arg) - 20.0); break;
            case 4: m_pDb->setLUPREC(std::int16_t(arg % 10)); break;
            default: m_pDb->setTEXTSIZE(valueOf(arg) - 1.0); break;
            }
            break;
        case 1:
            switch (arg % 3)
            {
            case 0: m_pDb->setDIMSCALE(valueOf(arg)); break;
            case 1: m_pDb->setDIMASZ(valueOf(arg) - 1.0); break;
            default: m_pDb->setDIMTXT(valueOf(arg)); break;
            }
            break;
        case 2:
        {
            if (m_lines.size() >= std::size_t(kMaxLines)) break;
            WzSmartPtr<WzDbLine> p = WzDbLine::createObject();
            p->setStartPoint(WzGePoint3d(valueOf(arg), -1.5, 0.25));
            p->setEndPoint(WzGePoint3d(3.0, valueOf(arg), -0.5));
            WzDbObjectPtr pSpace = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
            m_lines.push_back(dynamic_cast<WzDbBlockTableRecord*>(pSpace.get())->appendEntity(p.get()));
            break;
        }
        case 3:
        {
            const WzGeMatrix3d xform =
                WzGeMatrix3d::translation(WzGeVector3d(valueOf(arg), -0.75, 0.5)) *
                WzGeMatrix3d::rotation(0.01 * arg, WzGeVector3d(0.3, -0.2, 0.93).normal(), WzGePoint3d(1, 2, 3));
            line(arg, true)->transformBy(xform);
            break;
        }
        case 4: line(arg, true)->setEndPoint(WzGePoint3d(-valueOf(arg), 7.0, 0.0)); break;
        case 5:
        {
            WzSmartPtr<WzDbLine> p = line(arg, true);
            p->erase(!p->isErased());
            break;
        }
        case 6:
        {
            WzResBufPtr pApp = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
            pApp->setNextBuffer(WzResBuf::newDoubleBuffer(1040, valueOf(arg)).get());
            line(arg, true)->setXData(pApp.get());
            break;
        }
        case 7:
            if (m_pDb->numActiveTransactions() < kMaxTransactionDepth) m_pDb->startTransaction();
            break;
        case 8:
            if (m_pDb->numActiveTransactions() > 0) m_pDb->endTransaction();
            break;
        case 9:
            if (m_pDb->numActiveTransactions() > 0) m_pDb->abortTransaction();
            break;
        case 10:
            if (arg & 1)
                m_pDb->startUndoRecord();
            else
            {
                m_bStepAfterReplay = true;
                m_pDb->undo();
            }
            break;
        case 11:
            m_bStepAfterReplay = true;
            m_pDb->redo();
            break;
        case 12:
        {
            // A check-out of the block's lines (the second one in place for
            // an odd argument), the reference locked for arguments of bit 2;
            // the clones join the lines the other operations change.
            if (!m_pManager || !m_pDb->longTransactionId().isNull()) break;
            WzDbObjectIdArray ids;
            ids.append(m_edited.lines[0]);
            if (arg & 1) ids.append(WzDbObjectId());
            ids.append(m_edited.lines[1]);
            WzDbIdMappingImpl errors;
            WzDbObjectId transaction;
            if (m_pManager->checkOutEntities(transaction, ids, m_pDb->modelSpaceBlockId(), errors,
                                             (arg & 2) ? m_edited.reference : WzDbObjectId()) != eOk)
                break;
            WzDbObjectPtr p = transaction.openOrThrow(WzDb::kForRead);
            for (auto it = dynamic_cast<WzDbLongTransaction*>(p.get())->workSetIterator(false, false); !it->done();
                 it->step())
                if (m_lines.size() < std::size_t(kMaxLines)) m_lines.push_back(it->objectId());
            break;
        }
        case 13:
        {
            if (!m_pManager || m_pDb->longTransactionId().isNull()) break;
            WzDbIdMappingImpl errors;
            m_pManager->checkInWorkSet(m_pDb->longTransactionId(), errors, (arg & 1) != 0);
            break;
        }
        default:
            if (!m_pManager || m_pDb->longTransactionId().isNull()) break;
            m_pManager->abortCheckOut(m_pDb->longTransactionId(), (arg & 1) != 0);
            break;
        }
    }

    WzDbDatabase* m_pDb;
    const EditedBlock& m_edited;
    WzSmartPtr<WzApLongTransactionManager> m_pManager;
    std::vector<WzDbObjectId> m_lines;
    bool m_bStepAfterReplay = false;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    engineInitialize(new WzStaticRxObject<RxSystemServicesImpl>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    pDb->createDefaultObjects(0);
    const EditedBlock edited = makeEditedBlock(pDb.get());
    pDb->suspendUndoRecording(false);
    if (!pDb->undoFiler(true)) std::abort();
    // Settled: the first filing fills default ids some getters make.
    filedStates(pDb.get());
    const auto before = filedStates(pDb.get());

    pDb->startUndoRecord();
    Input in(data, size);
    Session session(pDb.get(), edited);
    session.play(in);
    session.takeEverythingBack();
    const auto after = filedStates(pDb.get());
    if (after != before)
    {
        if (std::getenv("UNDO_FUZZ_DEBUG"))
            for (const auto& [h, st] : after)
                if (!before.count(h) || before.at(h) != st)
                {
                    WzDbObjectPtr p;
                    pDb->getObjectId(false, WzDbHandle(h)).openObject(p, WzDb::kForRead, false);
                    std::fprintf(stderr, "differs: %llx %s %zu/%zu\n", (unsigned long long)h,
                                 p ? WzAnsiString(p->dynamicClass()->className(), kCodePageSystem).chars() : "-", before.count(h) ? before.at(h).size() : 0, st.size());
                }
        std::abort();
    }
    return 0;
}
