#pragma once
// The controller of one file read (base of every loader): the database being
// filled, the file's stream and version, the audit report of a recover read and
// the queue of owned objects still to be read. The filers report every
// reference they meet to it.

#include <cstdint>

#include "database/filing/WzDbFiler.h"
#include "runtime/objects/WzArray.h"
#include "runtime/streams/WzStreamBuf.h"

class WzDbAuditInfo;
class WzDbHostAppProgressMeter;
class WzDbHostAppServices;
class WzDbStub;
class WzDbDatabase;
class DxfLoadResolverChain;

class WzDbFilerController : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbFilerController)

    // Marks a read leaves on the id stubs it reaches.
    enum : std::uint32_t
    {
        kOwnedMark = 0x20,
        kHardPointerMark = 0x40,
        // Every mark a load leaves on an id: these two and the stub's
        // "read by the current loader" bit (WzDbStub::kAsRead).
        kLoadMarks = 0x40000000 | kOwnedMark | kHardPointerMark,
    };

    // One owned object waiting to be read.
    struct QueuedId
    {
        WzDbStub* m_pStub;
        WzDb::ReferenceType m_type;
    };

    ~WzDbFilerController() override;

    // File version code; the maintenance release through a non-null pointer.
    virtual int version(int* pMaintenance = nullptr) const;
    virtual void setStream(WzStreamBuf* pStream);
    virtual void setAuditInfo(WzDbAuditInfo* pAuditInfo);
    virtual WzDbAuditInfo* auditInfo() const;
    virtual bool supportsPartialLoad() const;

    // Progress of a read. Start takes a meter from the database's host
    // services once (it may be none), starts it with the text and sets its
    // limit to the number of objects the database knows so far; stop hands it
    // back to the services that gave it (nothing without a meter); the end of
    // loading stops it.
    virtual void startProgressMeter(WzDbDatabase* pDatabase, const WzString& text);
    virtual void stopProgressMeter();
    virtual void endLoading();
    WzDbHostAppProgressMeter* progressMeter() const noexcept { return m_pProgressMeter; }

    // Reads one object on demand at a record address (a loader's own);
    // 4 "Not applicable" here.
    virtual WzDbObjectPtr loadObject(std::uint64_t address);
    // Stores the database, makes this controller its current loader (one
    // reference, dropping a previous one) and stores the meter. Loaders
    // extend it to read the file.
    virtual void startLoading(WzDbDatabase* pDb, WzDbHostAppProgressMeter* pMeter);
    // Reads every object record; nothing here.
    virtual void loadObjects();
    bool isPartialLoad() const noexcept { return m_bPartialLoad; }
    void setPartialLoad(bool bOn) noexcept { m_bPartialLoad = bOn; }
    // The next queued id in order of arrival; false when the queue is empty.
    bool takeQueued(QueuedId& next);

    WzDbDatabase* database() const noexcept { return m_pDatabase; }
    void setDatabase(WzDbDatabase* pDatabase) noexcept { m_pDatabase = pDatabase; }
    WzStreamBuf* stream() const noexcept { return m_pStream.get(); }
    void setVersion(int version, int maintenance) noexcept;

    // The reference handler: ids of another database are ignored; a hard
    // pointer marks its id; an ownership marks its id owned and, unless
    // queuing is off or workers run, queues it once.
    void handleReference(const WzDbObjectId& id, WzDb::ReferenceType type);
    bool isQueuingEnabled() const noexcept { return m_bQueuing; }
    void setQueuingEnabled(bool bOn) noexcept { m_bQueuing = bOn; }
    bool workersRunning() const noexcept { return m_bWorkersRunning; }
    const WzArray<QueuedId>& loadQueue() const noexcept { return m_loadQueue; }
    // Reads objects of the queue until the stub's owner is known or the queue
    // is empty (an object whose file gives no owner learns it from the object
    // that owns it). Nothing here: loaders that keep the queue do it.
    virtual void loadPendingUntilOwnerKnown(WzDbStub* pStub);
    // The next object of a DXF stream (its group 0 is next): the DXF loader
    // makes it by class and reads it. Here the object is passed over: its
    // groups are read up to the next group 0 and nothing is made.
    virtual WzDbObjectPtr readNextObject(WzDbDxfFiler* pFiler);
    // Whether the object readNextObject gave last was one of an earlier
    // record of the same handle, read again where that record placed it: an
    // owner must not take it a second time.
    virtual bool lastObjectReadAgain() const { return false; }
    // Passes over the object that starts at the next group 0 (null result).
    static WzDbObjectPtr passOverObject(WzDbDxfFiler* pFiler);
    // The resolver chain of a DXF loader; null for every other controller.
    virtual DxfLoadResolverChain* dxfResolverChain() { return nullptr; }
    // Whether block names read from DWG block begins are kept on the begin
    // (for the loader) instead of renaming the owner block.
    virtual bool keepsBlockNamesAside() const { return false; }
    // Whether a block record named by a DXF block begin runs its own load
    // step there, while the file is read (a loader that gives its records
    // no load step of its own at the end asks for it).
    virtual bool runsBlockRecordLoadStep() const { return false; }
    // Whether a DXF record of this name would be read as an object of `pBase`
    // or a class derived from it. A controller without a class map of DXF
    // names answers true: it reads whatever comes.
    virtual bool dxfRecordIsA(const WzString& name, const WzRxClass* pBase) const;
    // Enters or replaces an entry of that class map (a null class removes
    // it): reading a POLYLINE decides which class the VERTEX records after
    // it take. A controller without a class map has nothing to change.
    virtual void setDxfClass(const WzString& /*name*/, WzRxClass* /*pClass*/) {}
    // The id of the record a DXF loader is reading (null between records and
    // for every other controller), and the report of a reference to a handle
    // no file may make (nothing here).
    virtual WzDbObjectId currentDxfObjectId() const { return WzDbObjectId(); }
    virtual void reportReservedHandle(std::uint64_t /*handle*/, int /*code*/) {}
    // Fills `data` with `length` bytes of the file's "AcDb:VBAProject"
    // section, read from its byte 16 (loaders of version code 24 and later):
    // 169 when the section is missing or too short for the length. Nothing
    // here answers 4 "Not applicable".
    virtual WzResult vbaProjectSectionData(WzArray<std::uint8_t>& data, std::uint32_t length);
    // The class the file lists under a class number (from 500); null here
    // and for a number the file does not list.
    virtual WzRxClass* fileClassForNumber(std::int32_t number) const;

    // Clears `marks` from every id of the database (the marks of a load,
    // or of its references alone).
    static void clearStubMarks(WzDbDatabase* pDb, std::uint32_t marks) noexcept;

protected:
    WzDbFilerController() = default;

private:
    WzDbDatabase* m_pDatabase = nullptr;
    WzStreamBufPtr m_pStream;
    int m_version = WzDb::kCurrentFileVersion;
    int m_maintenance = WzDb::kCurrentMaintenance;
    WzArray<QueuedId> m_loadQueue;
    WzDbAuditInfo* m_pAuditInfo = nullptr;
    WzDbHostAppProgressMeter* m_pProgressMeter = nullptr;
    WzDbHostAppServices* m_pMeterServices = nullptr;
    std::uint32_t m_queueHead = 0;
    bool m_bPartialLoad = false;
    bool m_bQueuing = true;
    bool m_bWorkersRunning = false;
};

using WzDbFilerControllerPtr = WzSmartPtr<WzDbFilerController>;
