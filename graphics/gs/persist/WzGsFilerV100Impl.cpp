/*
 * Turns typed values into stream bytes and back, and frames them in nested, tagged sections. Each
 * typed call ends in writeRawData or readRawData, which check the mode and move the bytes in
 * chunks. setStream has to come first, since it binds the stream, picks the mode and handles the
 * header section. While writing, m_openSections remembers where each size must be patched in;
 * while reading, m_readEnds remembers where each payload ends, and both work as stacks so sections
 * can nest. Database references pass through m_linker as 64-bit handles, and without a linker they
 * become zero on writing and null ids on reading.
 */
#include "graphics/gs/persist/WzGsFilerV100Impl.h"

#include <algorithm>
#include <limits>

#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxDictionary.h"

namespace
{
// Being noreturn, it lets callers use it as a guard whose following code can rely on the tested
// condition.
[[noreturn]] void filerInvalid()
{
    throw WzError(eInvalidInput);
}
}  // namespace

WzGsFilerV100Impl::WzGsFilerV100Impl()
    : m_substitutor(WzRxObjectImpl<WzGsFilerSubstitutorImpl>::createObject())
{
}

WzGsFilerV100Impl::~WzGsFilerV100Impl() = default;

// Rebinding drops the section bookkeeping but keeps the masks, linker, version, substitutor and
// arbitrary data. A version or mask meant for the header must therefore be set before this call.
bool WzGsFilerV100Impl::setStream(WzStreamBuf* pStream, bool write)
{
    m_stream = pStream;
    m_openSections.clear();
    m_readEnds.clear();
    m_currentSection = -1;
    m_currentSectionSize = 0;
    // The mode flag stays as it was here; with no stream, requireWrite and requireRead both throw
    // whatever the mode.
    if (!pStream) return true;
    if (write)
        m_flags |= kWriteMode;
    else
        m_flags &= ~kWriteMode;
    if (write)
    {
        if (isWriteSection(0))
        {
            // The header takes 20 bytes: tag 0, size 12, magic, version and end marker, four bytes
            // each. The size is 12 because it counts its own field and the two values.
            writeSectionBegin(0);
            writeULong(kMagic);
            writeULong(m_version);
            writeSectionEnd(0);
        }
        return true;
    }
    // With section 0 masked off nothing is consumed, so the caller starts at the stream's present
    // position.
    if (!isReadSection(0)) return true;
    try
    {
        return readHeader();
    }
    catch (const WzError&)
    {
        return false;  // a stream too short for its header: not a cache
    }
}

// Wrong content answers false, while a broken section layout throws, which setStream turns into
// false as well. The version is taken over without comparison, so judging it is left to the
// caller. readSectionEnd demands that the payload stop right after the version.
bool WzGsFilerV100Impl::readHeader()
{
    // The first section enabled for reading must be section 0; disabled ones before it are skipped
    // by readSection.
    if (readSection() != 0) return false;
    if (readULong() != kMagic) return false;
    setVersion(readULong());
    return readSectionEnd();
}

void WzGsFilerV100Impl::setDatabase(WzDbDatabase* pDb)
{
    // A null database drops the linker, after which ids and hashes are filed as empty values.
    m_linker = pDb ? WzGsFilerDbLinkerImpl::create(pDb) : WzGsFilerDbLinkerPtr();
}

WzDbDatabase* WzGsFilerV100Impl::database() const
{
    return m_linker ? m_linker->linkedDatabase() : nullptr;
}

void WzGsFilerV100Impl::writeDbHash()
{
    requireWrite();
    // Without a linker an empty array is still written, so the count is there for checkDbHash to
    // read.
    writeUInt8Array(m_linker ? m_linker->databaseHash() : std::vector<std::uint8_t>());
}

bool WzGsFilerV100Impl::checkDbHash()
{
    requireRead();
    std::vector<std::uint8_t> stored;
    // The stored hash is read before the linker is looked at, so the stream moves past it even
    // when there is nothing to compare with.
    readUInt8Array(stored);
    if (!m_linker) return true;
    // No hash supplier exists: two hashes agree when they are equal.
    return stored == m_linker->databaseHash();
}

void WzGsFilerV100Impl::setWriteSection(std::int32_t section, bool enable) noexcept
{
    // The cast to unsigned keeps the shift within 0 to 63 for negative tags too. Tags 64 apart
    // share a bit: 70 % 64 is 6, so switching section 70 also switches section 6.
    const std::uint64_t bit = std::uint64_t(1) << (std::uint32_t(section) % 64);
    m_writeSections = enable ? (m_writeSections | bit) : (m_writeSections & ~bit);
}

bool WzGsFilerV100Impl::isWriteSection(std::int32_t section) const noexcept
{
    return (m_writeSections >> (std::uint32_t(section) % 64)) & 1;
}

void WzGsFilerV100Impl::setReadSection(std::int32_t section, bool enable) noexcept
{
    const std::uint64_t bit = std::uint64_t(1) << (std::uint32_t(section) % 64);
    m_readSections = enable ? (m_readSections | bit) : (m_readSections & ~bit);
}

bool WzGsFilerV100Impl::isReadSection(std::int32_t section) const noexcept
{
    return (m_readSections >> (std::uint32_t(section) % 64)) & 1;
}

// The mode picks the mask, so code shared by saving and loading can ask one question.
bool WzGsFilerV100Impl::isSectionEnabled(std::int32_t section) const
{
    return isWriting() ? isWriteSection(section) : isReadSection(section);
}

// The size is not known yet, so a zero holds its place and its position is stacked for
// writeSectionEnd. Each call needs a matching writeSectionEnd, innermost first.
void WzGsFilerV100Impl::writeSectionBegin(std::int32_t section)
{
    requireWrite();
    writeULong(std::uint32_t(section));
    // The position is taken after the tag and before the placeholder, so it points at the size
    // field itself.
    m_openSections.push_back({section, m_stream->position()});
    writeULong(0);
    m_currentSection = section;
    m_currentSectionSize = 0;
}

void WzGsFilerV100Impl::writeSectionEnd(std::int32_t /*section*/)
{
    requireWrite();
    if (m_openSections.empty()) filerInvalid();
    const OpenSection open = m_openSections.back();
    const std::uint64_t p = m_stream->position();
    // Measured from the size field, the size includes that field's four bytes. With the field at 4
    // and 8 bytes of payload, p is 16 and the size is 12.
    const auto size = std::uint32_t(p - open.sizeFieldPosition);
    // The stream must allow seeking back: the placeholder is overwritten, then the position
    // returns to the payload's end so that the marker lands behind it.
    m_stream->seek(std::int64_t(open.sizeFieldPosition), kSeekFromStart);
    writeULong(size);
    m_stream->seek(std::int64_t(p), kSeekFromStart);
    writeULong(kEndMarker);
    m_openSections.pop_back();
    m_currentSectionSize = size;
    m_currentSection = -1;
}

// The marker stands where a section tag would, so readSection takes it as the end of the run and
// returns -1.
void WzGsFilerV100Impl::writeEofSection()
{
    requireWrite();
    writeULong(kEndMarker);
}

// Returns with the stream at the first payload byte and the payload's end pushed on m_readEnds.
// The caller must then finish with readSectionEnd or skipSection, which pop that entry; otherwise
// later limits are measured against the wrong section.
std::int32_t WzGsFilerV100Impl::readSection()
{
    requireRead();
    // At the end of an enclosing section's payload its end marker is left
    // for readSectionEnd: a loop over inner sections stops there.
    if (!m_readEnds.empty() && m_stream->position() == m_readEnds.back())
    {
        m_currentSection = -1;
        m_currentSectionSize = 0;
        return -1;
    }
    while (!m_stream->atEnd())
    {
        const std::uint32_t t = readULong();
        m_currentSection = std::int32_t(t);
        if (t == kEndMarker)
        {
            m_currentSectionSize = 0;
            return -1;
        }
        const std::uint64_t sizeField = m_stream->position();
        const std::uint32_t size = readULong();
        // The size counts itself; the payload and its end marker lie
        // within the stream (and within an enclosing section).
        const std::uint64_t end = sizeField + size;
        // An inner section is held to its parent's payload, an outermost one to the whole stream.
        const std::uint64_t limit = m_readEnds.empty() ? m_stream->size() : m_readEnds.back();
        // A size below 4 could not even cover its own field. The sum is 64-bit, so a large 32-bit
        // size cannot wrap past the limit. With the field at 100 and size 12, the payload ends at
        // 112 and the limit must be at least 116.
        if (size < 4 || end + 4 > limit) filerInvalid();
        m_currentSectionSize = size;
        if (isReadSection(std::int32_t(t)))
        {
            m_readEnds.push_back(end);
            return std::int32_t(t);
        }
        // A disabled section is passed over whole, marker included, without its content or marker
        // being looked at.
        m_stream->seek(std::int64_t(end + 4), kSeekFromStart);
    }
    m_currentSection = -1;
    m_currentSectionSize = 0;
    return -1;
}

// Works from any position inside the section, because the target comes from the recorded end and
// not from how much was read. The end marker is stepped over without being compared.
void WzGsFilerV100Impl::skipSection()
{
    requireRead();
    if (m_readEnds.empty()) filerInvalid();
    const std::uint64_t end = m_readEnds.back();
    m_readEnds.pop_back();
    if (end + 4 > m_stream->size()) filerInvalid();
    m_stream->seek(std::int64_t(end + 4), kSeekFromStart);
    m_currentSection = -1;
}

// Moves back over the last 32-bit value, so the next read sees it again. The section stack is not
// touched.
void WzGsFilerV100Impl::rereadSectionTag()
{
    requireRead();
    if (m_stream->position() < 4) filerInvalid();
    m_stream->seek(-4, kSeekFromCurrent);
}

bool WzGsFilerV100Impl::readSectionEnd()
{
    requireRead();
    // Reading too little or too much of the payload both fail here, which catches a reader that is
    // out of step with the writer.
    if (m_readEnds.empty() || m_stream->position() != m_readEnds.back()) filerInvalid();
    m_readEnds.pop_back();
    if (readULong() != kEndMarker) filerInvalid();
    m_currentSection = -1;
    return true;
}

std::int32_t WzGsFilerV100Impl::readSectionHeader()
{
    const std::int32_t t = readSection();
    return t < 0 ? std::int32_t(kEndOfFile) : t;
}

WzGsFiler::Substitutor* WzGsFilerV100Impl::substitutor() const
{
    return m_substitutor.get();
}

// The check is needed because setSubstitutor can replace the object made by the constructor with
// null.
void WzGsFilerV100Impl::makeSubstitutions(bool clear)
{
    if (!m_substitutor) throw WzError(eNullHandle);
    m_substitutor->runSubstitutions(nullptr, 0, clear);
}

// A null object removes the entry, so null is never stored and hasArbitraryData tells the same as
// a non-null arbitraryData.
void WzGsFilerV100Impl::setArbitraryData(const WzString& name, WzRxObject* pObject)
{
    const std::u16string key(name.chars(), std::size_t(name.getLength()));
    if (pObject)
        m_arbitraryData[key] = WzRxObjectPtr(pObject);
    else
        m_arbitraryData.erase(key);
}

WzRxObjectPtr WzGsFilerV100Impl::arbitraryData(const WzString& name) const
{
    const auto it = m_arbitraryData.find(std::u16string(name.chars(), std::size_t(name.getLength())));
    return it == m_arbitraryData.end() ? WzRxObjectPtr() : it->second;
}

bool WzGsFilerV100Impl::hasArbitraryData(const WzString& name) const
{
    return m_arbitraryData.count(std::u16string(name.chars(), std::size_t(name.getLength()))) != 0;
}

void WzGsFilerV100Impl::writeDbId(const WzDbObjectId& id)
{
    writeUInt64(m_linker ? m_linker->handleOf(id) : 0);
}

WzDbObjectId WzGsFilerV100Impl::readDbId()
{
    // The eight bytes are consumed with or without a linker, which keeps the following values
    // aligned.
    const std::uint64_t handle = readUInt64();
    return m_linker ? m_linker->idOf(handle) : WzDbObjectId();
}

// A null object is filed as an empty class name, which readClass gives back as null.
void WzGsFilerV100Impl::writeClass(const WzRxObject* pObject)
{
    const WzRxClass* pClass = pObject ? pObject->dynamicClass() : nullptr;
    writeString(pClass ? pClass->className() : WzString());
}

WzRxObjectPtr WzGsFilerV100Impl::readClass(const WzRxClass* pBase)
{
    const WzString name = readString();
    const WzRxDictionaryPtr pDict = rxClassDictionary();
    const WzRxObjectPtr pEntry = (pDict && !name.isEmpty()) ? pDict->getAt(name) : WzRxObjectPtr();
    if (!pEntry) return WzRxObjectPtr();
    auto* pClass = dynamic_cast<WzRxClass*>(pEntry.get());
    if (!pClass) throw WzError_NotThatKindOfClass(pEntry->dynamicClass(), WzRxClass::desc());
    // Only the family the caller reads: a stream cannot make just any object.
    if (pBase && !pClass->isDerivedFrom(pBase)) filerInvalid();
    return pClass->createObject();
}

void WzGsFilerV100Impl::requireWrite() const
{
    if (!m_stream || !isWriting()) throw WzError(eNotOpenedForWrite);
}

void WzGsFilerV100Impl::requireRead() const
{
    if (!m_stream || isWriting()) throw WzError(eNotOpenedForRead);
}

// writeBytes is handed a 32-bit count, so longer data goes out in pieces. For 5000000000 bytes the
// first piece is 4294967295 and the second 705032705.
void WzGsFilerV100Impl::writeRawData(const void* pData, std::uint64_t count)
{
    requireWrite();
    const auto* p = static_cast<const std::uint8_t*>(pData);
    while (count > 0)
    {
        const auto n = std::uint32_t(std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
        m_stream->writeBytes(p, n);
        p += n;
        count -= n;
    }
}

std::uint64_t WzGsFilerV100Impl::bytesLeft()
{
    requireRead();
    const std::uint64_t size = m_stream->size(), pos = m_stream->position();
    // A position beyond the end gives zero instead of wrapping round to a huge unsigned number.
    return pos < size ? size - pos : 0;
}

// Outside a section this is the rest of the stream; inside one it stops at the innermost payload's
// end, leaving out the end marker.
std::uint64_t WzGsFilerV100Impl::sectionBytesLeft()
{
    const std::uint64_t left = bytesLeft();
    if (m_readEnds.empty()) return left;
    const std::uint64_t pos = m_stream->position(), end = m_readEnds.back();
    return pos < end ? std::min(left, end - pos) : 0;
}

void WzGsFilerV100Impl::readRawData(void* pBuffer, std::uint64_t count)
{
    // The whole count is checked before the first byte is copied, so a short stream leaves the
    // buffer untouched. bytesLeft also enforces read mode.
    if (count > bytesLeft()) filerInvalid();
    auto* p = static_cast<std::uint8_t*>(pBuffer);
    while (count > 0)
    {
        const auto n = std::uint32_t(std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
        m_stream->readBytes(p, n);
        p += n;
        count -= n;
    }
}

std::uint32_t WzGsFilerV100Impl::readCount(std::uint64_t itemSize)
{
    const std::uint32_t n = readULong();
    // Dividing the bytes left avoids the overflow a multiplication could bring. With 100 bytes
    // left and 24-byte items, 100 / 24 is 4, so a count of 5 is refused before the caller
    // allocates.
    if (itemSize != 0 && std::uint64_t(n) > bytesLeft() / itemSize) filerInvalid();
    return n;
}

void WzGsFilerV100Impl::writeBool(bool v)
{
    writeUChar(v ? 1 : 0);
}

bool WzGsFilerV100Impl::readBool()
{
    const std::uint8_t b = readUChar();
    // A byte other than 0 or 1 shows that the reader is out of step or the data damaged.
    if (b > 1) filerInvalid();
    return b != 0;
}

void WzGsFilerV100Impl::writePoint2d(const WzGePoint2d& p)
{
    // Copying into a plain array fixes the order and size on the stream, whatever the layout of
    // the point class.
    const double v[2] = {p.x, p.y};
    writeRawData(v, sizeof v);
}

void WzGsFilerV100Impl::readPoint2d(WzGePoint2d& p)
{
    double v[2];
    readRawData(v, sizeof v);
    p.x = v[0];
    p.y = v[1];
}

void WzGsFilerV100Impl::writeVector2d(const WzGeVector2d& p)
{
    const double v[2] = {p.x, p.y};
    writeRawData(v, sizeof v);
}

void WzGsFilerV100Impl::readVector2d(WzGeVector2d& p)
{
    double v[2];
    readRawData(v, sizeof v);
    p.x = v[0];
    p.y = v[1];
}

void WzGsFilerV100Impl::writePoint3d(const WzGePoint3d& p)
{
    const double v[3] = {p.x, p.y, p.z};
    writeRawData(v, sizeof v);
}

void WzGsFilerV100Impl::readPoint3d(WzGePoint3d& p)
{
    double v[3];
    readRawData(v, sizeof v);
    p.x = v[0];
    p.y = v[1];
    p.z = v[2];
}

void WzGsFilerV100Impl::writeVector3d(const WzGeVector3d& p)
{
    const double v[3] = {p.x, p.y, p.z};
    writeRawData(v, sizeof v);
}

void WzGsFilerV100Impl::readVector3d(WzGeVector3d& p)
{
    double v[3];
    readRawData(v, sizeof v);
    p.x = v[0];
    p.y = v[1];
    p.z = v[2];
}

void WzGsFilerV100Impl::writeMatrix3d(const WzGeMatrix3d& m)
{
    double v[16];
    // Row by row, 128 bytes in all; readMatrix3d relies on the same index formula.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) v[r * 4 + c] = m(r, c);
    writeRawData(v, sizeof v);
}

void WzGsFilerV100Impl::readMatrix3d(WzGeMatrix3d& m)
{
    double v[16];
    readRawData(v, sizeof v);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m(r, c) = v[r * 4 + c];
}

void WzGsFilerV100Impl::writeExtents3d(const WzGeExtents3d& e)
{
    writePoint3d(e.minPoint());
    writePoint3d(e.maxPoint());
}

void WzGsFilerV100Impl::readExtents3d(WzGeExtents3d& e)
{
    WzGePoint3d lo, hi;
    readPoint3d(lo);
    readPoint3d(hi);
    e.set(lo, hi);
}

void WzGsFilerV100Impl::writeAnsiString(const std::string& s)
{
    // The length is filed as a signed 32-bit number, and readAnsiString refuses negative ones.
    if (s.size() > std::size_t(std::numeric_limits<std::int32_t>::max())) filerInvalid();
    writeInt(std::int32_t(s.size()));
    writeRawData(s.data(), s.size());
}

std::string WzGsFilerV100Impl::readAnsiString()
{
    const std::int32_t n = readInt();
    if (n < 0 || std::uint64_t(n) > bytesLeft()) filerInvalid();
    std::string s(std::size_t(n), '\0');
    if (n) readRawData(s.data(), std::uint64_t(n));
    return s;
}

void WzGsFilerV100Impl::writeString(const WzString& s)
{
    const int n = s.getLength();
    writeInt(n);
    // Each UTF-16 unit takes two bytes: three units make 4 + 6 = 10 bytes with the length.
    if (n > 0) writeRawData(s.chars(), std::uint64_t(n) * 2);
}

WzString WzGsFilerV100Impl::readString()
{
    const std::int32_t n = readInt();
    // Halving the bytes left gives the most units that can follow, checked before the buffer is
    // made.
    if (n < 0 || std::uint64_t(n) > bytesLeft() / 2) filerInvalid();
    if (n == 0) return WzString();
    std::u16string units(std::size_t(n), u'\0');
    readRawData(units.data(), std::uint64_t(n) * 2);
    return WzString(units.data(), n);
}

void WzGsFilerV100Impl::writePoint2dArray(const std::vector<WzGePoint2d>& a)
{
    writeULong(std::uint32_t(a.size()));
    for (const WzGePoint2d& p : a) writePoint2d(p);
}

void WzGsFilerV100Impl::readPoint2dArray(std::vector<WzGePoint2d>& a)
{
    // 16 is the size of two doubles on the stream and must follow writePoint2d.
    const std::uint32_t n = readCount(16);
    a.assign(n, WzGePoint2d());
    for (WzGePoint2d& p : a) readPoint2d(p);
}

void WzGsFilerV100Impl::writePoint3dArray(const std::vector<WzGePoint3d>& a)
{
    writeULong(std::uint32_t(a.size()));
    for (const WzGePoint3d& p : a) writePoint3d(p);
}

void WzGsFilerV100Impl::readPoint3dArray(std::vector<WzGePoint3d>& a)
{
    // 24 is three doubles, as writePoint3d files them.
    const std::uint32_t n = readCount(24);
    a.assign(n, WzGePoint3d());
    for (WzGePoint3d& p : a) readPoint3d(p);
}

void WzGsFilerV100Impl::writeDbIdArray(const std::vector<WzDbObjectId>& a)
{
    writeULong(std::uint32_t(a.size()));
    for (const WzDbObjectId& id : a) writeDbId(id);
}

void WzGsFilerV100Impl::readDbIdArray(std::vector<WzDbObjectId>& a)
{
    // 8 is the width of the handle that stands for each id.
    const std::uint32_t n = readCount(8);
    a.assign(n, WzDbObjectId());
    for (WzDbObjectId& id : a) id = readDbId();
}

void WzGsFilerV100Impl::writeDatabase(const WzDbDatabase* /*pDb*/)
{
    writeDbHash();
}

bool WzGsFilerV100Impl::readDatabase(const WzDbDatabase* pDb)
{
    // The stream names no database but by its hash; the one it is read
    // into is the filer's own.
    return checkDbHash() && (!m_linker || !pDb || m_linker->linkedDatabase() == pDb);
}
