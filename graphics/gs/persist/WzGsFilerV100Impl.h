#pragma once
// The graphics cache filer over a byte stream. Values are written as their
// little-endian bytes without padding; the stream is a run of sections
// (tag, size counting itself and the payload, payload, end marker
// 0xFFFFFFFF) behind the header section 0 ("HGSS" and the version). Which
// sections are written or read is chosen by two masks (tag modulo 64).
//
// A stream being read is input: every size and count is checked against
// the bytes left before anything is allocated or skipped, and a section
// that does not end where its size says fails with WzError 5.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "gi/gsinterface/WzGsFiler.h"
#include "graphics/gs/persist/WzGsFilerDbLinker.h"
#include "graphics/gs/persist/WzGsFilerSubstitutor.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzString.h"

class WzRxClass;

class WzGsFilerV100Impl : public WzGsFiler
{
public:
    static constexpr std::uint32_t kMagic = 0x53534748;  // "HGSS"
    static constexpr std::uint32_t kEndMarker = 0xFFFFFFFF;
    static constexpr std::uint32_t kDefaultVersion = 200;

    WzGsFilerV100Impl();
    ~WzGsFilerV100Impl() override;
    WzGsFilerV100Impl(const WzGsFilerV100Impl&) = delete;
    WzGsFilerV100Impl& operator=(const WzGsFilerV100Impl&) = delete;

    // Binds the stream and the mode. Writing with section 0 enabled writes
    // the header; reading with section 0 enabled answers whether the header
    // is sound. A null stream only answers true.
    bool setStream(WzStreamBuf* pStream, bool write);
    WzStreamBufPtr stream() const { return m_stream; }
    bool isWriting() const noexcept { return (m_flags & kWriteMode) != 0; }
    void setDatabase(WzDbDatabase* pDb);
    WzDbDatabase* database() const;
    void setVersion(std::uint32_t version) noexcept { m_version = version; }
    std::uint32_t version() const noexcept { return m_version; }
    void writeDbHash();
    bool checkDbHash();

    void setWriteSections(std::uint64_t mask) noexcept { m_writeSections = mask; }
    void setWriteSection(std::int32_t section, bool enable) noexcept;
    bool isWriteSection(std::int32_t section) const noexcept;
    void setReadSections(std::uint64_t mask) noexcept { m_readSections = mask; }
    void setReadSection(std::int32_t section, bool enable) noexcept;
    bool isReadSection(std::int32_t section) const noexcept;

    void writeSectionBegin(std::int32_t section);
    // Ends the innermost open section (the argument is not compared); none
    // open: WzError 5.
    void writeSectionEnd(std::int32_t section);
    void writeEofSection();
    // The next section enabled for reading, -1 at an end marker or the end.
    std::int32_t readSection();
    void rereadSectionTag();
    // The current section has been read to its end and its end marker
    // follows; else WzError 5.
    bool readSectionEnd();

    WzGsFiler::Substitutor* substitutor() const;
    WzGsFilerSubstitutorImpl* substitutorImpl() const noexcept { return m_substitutor.get(); }
    // Runs every recorded substitution; none without a substitutor (WzError 16).
    void makeSubstitutions(bool clear);
    void setSubstitutor(WzGsFilerSubstitutorImpl* pSubstitutor) { m_substitutor = pSubstitutor; }

    void setArbitraryData(const WzString& name, WzRxObject* pObject);
    WzRxObjectPtr arbitraryData(const WzString& name) const;
    bool hasArbitraryData(const WzString& name) const;
    void clearArbitraryData() { m_arbitraryData.clear(); }
    void registerWritten(const void* p) { m_written.insert(p); }
    void unregisterWritten(const void* p) { m_written.erase(p); }
    bool isWritten(const void* p) const { return m_written.count(p) != 0; }
    void clearWritten() { m_written.clear(); }

    void writeDbId(const WzDbObjectId& id);
    WzDbObjectId readDbId();
    void writeClass(const WzRxObject* pObject);
    // A new object of the class named next, which must derive from pBase;
    // a name not in the class dictionary gives null, a class of another
    // family WzError 5, an entry that is no class NotThatKindOfClass.
    WzRxObjectPtr readClass(const WzRxClass* pBase);

    void writeRawData(const void* pData, std::uint64_t count);
    void readRawData(void* pBuffer, std::uint64_t count);
    // Bytes left in the stream (read mode).
    std::uint64_t bytesLeft();

    // Scalars.
    void writeBool(bool v) override;
    bool readBool() override;
    void writeInt(std::int32_t v) { writePod(v); }
    std::int32_t readInt() { return readPod<std::int32_t>(); }
    void writeUInt(std::uint32_t v) { writePod(v); }
    std::uint32_t readUInt() { return readPod<std::uint32_t>(); }
    void writeChar(std::int8_t v) { writePod(v); }
    std::int8_t readChar() { return readPod<std::int8_t>(); }
    void writeUChar(std::uint8_t v) { writePod(v); }
    std::uint8_t readUChar() { return readPod<std::uint8_t>(); }
    void writeShort(std::int16_t v) { writePod(v); }
    std::int16_t readShort() { return readPod<std::int16_t>(); }
    void writeUShort(std::uint16_t v) { writePod(v); }
    std::uint16_t readUShort() { return readPod<std::uint16_t>(); }
    void writeLong(std::int32_t v) { writePod(v); }
    std::int32_t readLong() { return readPod<std::int32_t>(); }
    void writeULong(std::uint32_t v) { writePod(v); }
    std::uint32_t readULong() { return readPod<std::uint32_t>(); }
    void writeInt64(std::int64_t v) { writePod(v); }
    std::int64_t readInt64() { return readPod<std::int64_t>(); }
    void writeUInt64(std::uint64_t v) { writePod(v); }
    std::uint64_t readUInt64() { return readPod<std::uint64_t>(); }
    void writePointer(const void* p) { writePod(std::uint64_t(reinterpret_cast<std::uintptr_t>(p))); }
    // The saved address, a key for substitution only.
    std::uint64_t readPointer() { return readPod<std::uint64_t>(); }
    void writeColorRef(std::uint32_t v) { writePod(v); }
    std::uint32_t readColorRef() { return readPod<std::uint32_t>(); }
    void writeFloat(float v) { writePod(v); }
    float readFloat() { return readPod<float>(); }
    void writeDouble(double v) override { writePod(v); }
    double readDouble() override { return readPod<double>(); }
    void writePoint2d(const WzGePoint2d& p);
    void readPoint2d(WzGePoint2d& p);
    void writeVector2d(const WzGeVector2d& v);
    void readVector2d(WzGeVector2d& v);
    void writePoint3d(const WzGePoint3d& p);
    void readPoint3d(WzGePoint3d& p);
    void writeVector3d(const WzGeVector3d& v);
    void readVector3d(WzGeVector3d& v);
    void writeMatrix3d(const WzGeMatrix3d& m);
    void readMatrix3d(WzGeMatrix3d& m);
    void writeExtents3d(const WzGeExtents3d& e);
    void readExtents3d(WzGeExtents3d& e);

    // Strings: a signed 32-bit length (bytes, or UTF-16 code units), then
    // the characters, no terminator.
    void writeAnsiString(const std::string& s);
    std::string readAnsiString();
    void writeString(const WzString& s) override;
    WzString readString() override;
    // Counted sequences: a 32-bit count, then the items.
    void writeUInt8Array(const std::vector<std::uint8_t>& a) { writeVector(a); }
    void readUInt8Array(std::vector<std::uint8_t>& a) { readVector(a); }
    void writeUInt16Array(const std::vector<std::uint16_t>& a) { writeVector(a); }
    void readUInt16Array(std::vector<std::uint16_t>& a) { readVector(a); }
    void writeUInt32Array(const std::vector<std::uint32_t>& a) { writeVector(a); }
    void readUInt32Array(std::vector<std::uint32_t>& a) { readVector(a); }
    void writeInt32Array(const std::vector<std::int32_t>& a) { writeVector(a); }
    void readInt32Array(std::vector<std::int32_t>& a) { readVector(a); }
    void writeUInt64Array(const std::vector<std::uint64_t>& a) { writeVector(a); }
    void readUInt64Array(std::vector<std::uint64_t>& a) { readVector(a); }
    void writePoint2dArray(const std::vector<WzGePoint2d>& a);
    void readPoint2dArray(std::vector<WzGePoint2d>& a);
    void writePoint3dArray(const std::vector<WzGePoint3d>& a);
    void readPoint3dArray(std::vector<WzGePoint3d>& a);
    void writeDbIdArray(const std::vector<WzDbObjectId>& a);
    void readDbIdArray(std::vector<WzDbObjectId>& a);
    // Runs whose length the caller knows.
    void writeUInt16Run(const std::uint16_t* p, std::uint32_t n) { writeRawData(p, std::uint64_t(n) * 2); }
    void readUInt16Run(std::uint16_t* p, std::uint32_t n) { readRawData(p, std::uint64_t(n) * 2); }
    void writeUInt64Run(const std::uint64_t* p, std::uint32_t n) { writeRawData(p, std::uint64_t(n) * 8); }
    void readUInt64Run(std::uint64_t* p, std::uint32_t n) { readRawData(p, std::uint64_t(n) * 8); }
    void write32BitRun(const void* p, std::uint32_t n) { writeRawData(p, std::uint64_t(n) * 4); }
    void read32BitRun(void* p, std::uint32_t n) { readRawData(p, std::uint64_t(n) * 4); }
    void writeBytes16(const void* p) { writeRawData(p, 16); }
    void readBytes16(void* p) { readRawData(p, 16); }
    void writeBytes32(const void* p) { writeRawData(p, 32); }
    void readBytes32(void* p) { readRawData(p, 32); }

    // The filer interface the node and layout records use, on the same bytes.
    bool isSectionEnabled(std::int32_t section) const override;
    void beginSection(std::int32_t section) override { writeSectionBegin(section); }
    void endSection() override { writeSectionEnd(-1); }
    // kEndOfFile (0) at the end of the stream or an end marker.
    std::int32_t readSectionHeader() override;
    void skipSection() override;
    void checkSectionEnd() override { readSectionEnd(); }
    std::int32_t currentSection() const override { return m_currentSection; }
    std::uint64_t sectionBytesLeft() override;
    void writeDatabase(const WzDbDatabase* pDb) override;
    bool readDatabase(const WzDbDatabase* pDb) override;
    void writeHandle(const WzDbObjectId& id) override { writeDbId(id); }
    WzDbObjectId readHandle() override { return readDbId(); }
    void writeInt32(std::int32_t v) override { writeInt(v); }
    std::int32_t readInt32() override { return readInt(); }

private:
    enum : std::int32_t
    {
        kWriteMode = 0x1
    };
    struct OpenSection
    {
        std::int32_t tag;
        std::uint64_t sizeFieldPosition;
    };
    template <class T>
    void writePod(T v)
    {
        writeRawData(&v, sizeof v);
    }
    template <class T>
    T readPod()
    {
        T v{};
        readRawData(&v, sizeof v);
        return v;
    }
    // A count read back, refused (5) when its items cannot fit the bytes left.
    std::uint32_t readCount(std::uint64_t itemSize);
    template <class T>
    void writeVector(const std::vector<T>& a)
    {
        writeULong(std::uint32_t(a.size()));
        if (!a.empty()) writeRawData(a.data(), a.size() * sizeof(T));
    }
    template <class T>
    void readVector(std::vector<T>& a)
    {
        const std::uint32_t n = readCount(sizeof(T));
        a.assign(n, T{});
        if (n) readRawData(a.data(), std::uint64_t(n) * sizeof(T));
    }
    void requireWrite() const;
    void requireRead() const;
    bool readHeader();

    WzStreamBufPtr m_stream;
    WzGsFilerDbLinkerPtr m_linker;
    std::uint64_t m_writeSections = ~std::uint64_t(0);
    std::uint64_t m_readSections = ~std::uint64_t(0);
    std::int32_t m_flags = 0;
    std::uint32_t m_version = kDefaultVersion;
    std::int32_t m_currentSection = -1;
    std::uint32_t m_currentSectionSize = 0;
    std::vector<OpenSection> m_openSections;
    // Where the payload of each section being read ends (its end marker),
    // innermost last.
    std::vector<std::uint64_t> m_readEnds;
    WzSmartPtr<WzGsFilerSubstitutorImpl> m_substitutor;
    // Keyed by UTF-16 code units, case-sensitive.
    std::map<std::u16string, WzRxObjectPtr> m_arbitraryData;
    std::set<const void*> m_written;
};
