#pragma once
// The DWG loader of releases 13 to 2000 and the base of the paged loaders
// (2004, 2007, 2010 and later): the object map, the classes and header
// variables sections, and the object records, each read into an object of
// its registered class (a proxy or placeholder when the class is not built).
//
// Records are read when ownership reaches them (the load queue) or when their
// id is first opened (WzObjLoadResolver). Everything read from the file is
// hostile: sizes are checked against the bytes left before anything is
// allocated, nested record reads stop at depth 64 and an id being read is
// never read again inside its own read.

#include <cstdint>
#include <deque>

#include "database/filing/WzDwgInController.h"
#include "database/filing/WzDwgLoadCounts.h"

class WzDbStub;
class WzDbDatabase;
using WzDbDatabasePtr = WzSmartPtr<WzDbDatabase>;
class WzDwgFileSplitStream;
class WzDbHostAppProgressMeter;


// Stands on an id whose record is not read yet: asked for the object
// protocol, it lets the database's current loader read the record.
class WzObjLoadResolver : public WzRxObject
{
public:
    WzObjLoadResolver(WzDbStub* pStub, std::uint64_t address) noexcept : m_pStub(pStub), m_address(address) {}
    // Reads the object (with a reference for the caller); null when the
    // database has no loader any more or the record gave no object.
    WzRxObject* queryProtocol(const WzRxClass* pClass) const override;
    std::uint64_t address() const noexcept { return m_address; }
    void setAddress(std::uint64_t address) noexcept { m_address = address; }

private:
    WzDbStub* m_pStub;
    std::uint64_t m_address;
};

class WzDwgFileLoader : public WzDwgInController
{
    WZ_RX_DECLARE_MEMBERS(WzDwgFileLoader)

    static WzRxObjectPtr pseudoConstructor();

    // Nested record reads deeper than this fail with 169.
    static constexpr int kMaxRecordDepth = 64;

    // --- the controller's slots ---------------------------------------------------
    // 13 "Unsupported method": no multi-threaded load runs.
    virtual WzResult loadObjectRecord();
    WzDbObjectPtr loadObject(std::uint64_t address) override;
    void startLoading(WzDbDatabase* pDb, WzDbHostAppProgressMeter* pMeter) override;
    void loadObjects() override;
    // No thread pool exists, so no iteration context is ever made: 5.
    virtual void newObjectIterator(int threadCount);
    virtual void endObjectIteration() {}
    // A new database (no default objects) with the file header and the header
    // variables read; nothing else.
    virtual WzDbDatabasePtr readHeaderOnly(WzDbHostAppServices* pServices);
    virtual void setPassword(const WzString& password) { m_password = password; }

    // --- the sections ----------------------------------------------------------------
    virtual void loadVbaProject() {}
    // The paged files' "AcDb:VBAProject" section from its byte 16; 169 when
    // there is none or the length runs past its end (older files keep the
    // project in its record: 169 too).
    WzResult vbaProjectSectionData(WzArray<std::uint8_t>& data, std::uint32_t length) override;
    virtual void validateSignature() {}
    virtual void loadDrawing();
    virtual void loadHeader();
    virtual void loadClasses();
    // The 13-2000 and 2004 layout (32-bit values); the 2010 loader reads
    // 64-bit ones.
    virtual void loadObjFreeSpace();
    void readFileHeader();
    void loadObjectMap();
    // The last 16 bits of the template section; 1 makes the drawing metric.
    void loadTemplate();
    void readAuxHeader();
    // The preview section into the loader and the database's thumbnail.
    void readPreview();
    void readSummaryInfo();
    // Enters a class of the classes section under its number.
    void registerFileClass(WzRxClass* pClass, std::uint32_t number);

    // --- records -------------------------------------------------------------------
    // Reads the record at the address; with pExpected the record must name
    // that id. Null when it gave no object (reported in recover mode).
    WzDbObjectPtr readObjectRecord(std::uint64_t address, WzDbStub* pExpected = nullptr);
    // Reads the object of a pending id through its resolver's address: the
    // id is marked as being read meanwhile (a second read of it fails with
    // 169). A record that fails leaves the id erased for good.
    WzDbObjectPtr loadPendingObject(WzDbStub* pStub, std::uint64_t address);
    // Reads the queue's objects until the stub's owner is known.
    void loadPendingUntilOwnerKnown(WzDbStub* pStub) override;
    // Drains the load queue (each object read queues what it owns).
    void loadQueuedObjects();
    // Reads a pending id by opening it; a failure is reported, not thrown.
    void readQueuedStub(WzDbStub* pStub);

    const WzDwgLoadCounts& counts() const noexcept { return m_counts; }
    // Where object records end (record addresses at or past it give none).
    std::uint64_t objectDataEnd() const noexcept { return m_objectDataEnd; }
    // The stream object records are read from.
    WzStreamBuf* objectsStream() const noexcept { return m_pObjectsStream.get(); }
    void setObjectsStream(WzStreamBuf* pStream, std::uint64_t dataEnd);

protected:
    WzDwgFileLoader() = default;
    ~WzDwgFileLoader() override;

    template <class Stream>
    WzDbObjectPtr readRecordWith(std::uint64_t address, WzDbStub* pExpected);
    WzResult createObjectFromRecord(WzDwgFileSplitStream& s, WzDbStub* pExpected, WzDbObjectPtr& pResult);
    WzResult readObjectData(WzDwgFileSplitStream& s, WzDbObject* pObject);
    // Checks the end of a record read without error: parts not read to their
    // end are reported (83) and counted.
    void checkRecordEnd(WzDwgFileSplitStream& s, WzDbStub* pStub);
    // Reports a record problem: the audit report when set, else a host warning.
    void reportRecord(WzResult code, WzDbStub* pStub);
    // Seeds the CRC of the current stream when it keeps one.
    void seedCrc(WzStreamBuf* pStream, std::uint16_t seed);
    void checkCrc(WzStreamBuf* pStream);
    // Whether the section streams are read through CRC-16 streams.
    bool wantsCrc() const;
    // The size words of a framed section (a second word from 2010 on).
    std::uint32_t readSectionSize();
    // Steps of the paged loaders, shared by 2004, 2007 and 2010: the file
    // header fields (0x0B to 0x28) and the sequence over named sections.
    struct PagedFileHeader
    {
        std::int32_t m_securityFlags = 0;
        std::int32_t m_summaryInfoAddress = 0;
        std::int32_t m_vbaAddress = 0;
        std::int32_t m_value28 = 0;
    };
    void readPagedFileHeader(PagedFileHeader& header);
    // The section of a name; null when missing.
    virtual WzStreamBuf* pagedSection(const WzString& name);
    // Reads the paged file header and opens the page and section maps.
    virtual void openPaged() {}
    void runPagedSequence(const PagedFileHeader& header, bool bIs2007);
    // The header-only read of a paged drawing: its "AcDb:Header" section.
    WzDbDatabasePtr readPagedHeaderOnly(WzDbHostAppServices* pServices);
    // A required section: 169, or in recover mode an audit entry and 170
    // (classes in recover mode: the entry only, and null).
    WzStreamBuf* requiredSection(const char16_t* pName, bool bRecoverGoesOn);
    // Runs a section step; in recover mode a WzError is reported
    // ("Removed") and the load goes on.
    template <class Step>
    void sectionStep(const char16_t* pName, Step&& step);
    void checkSecurity(std::int32_t securityFlags);

    WzStreamBufPtr m_pRawStream;
    WzStreamBufPtr m_pObjectsStream;
    std::uint64_t m_objectDataEnd = 0;
    // One buffer per nesting depth; a deque keeps the outer ones in place.
    std::deque<WzUInt8Array> m_buffers;
    int m_depth = 0;
    std::uint32_t m_queueHead = 0;
    WzDwgLoadCounts m_counts;
    WzString m_password;
    WzDwgPreview m_preview;
};

using WzDwgFileLoaderPtr = WzSmartPtr<WzDwgFileLoader>;
