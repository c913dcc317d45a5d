/*
 * Splits an object's DWG fields into three places: plain values go to the bit buffer, references
 * to a list in memory, and text to a separate string stream when one is given. References are
 * written with their kind and read back in list order through a cursor. One of the open calls must
 * come first; closeWrite then stores the final bit count and lets go of the buffers.
 */
#include "database/filing/WzDwgProxyFiler.h"

#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

WzDwgProxyFiler::WzDwgProxyFiler(WzDbDatabase* pDatabase, WzDbProxyData* pProxyData)
    : m_pDatabase(pDatabase), m_pProxyData(pProxyData)
{
}

WzDwgProxyFiler::~WzDwgProxyFiler() = default;

// Objects that ask for the version see the proxy's, so they write the layout of that format.
int WzDwgProxyFiler::fileVersion(int* pMaintenance) const
{
    if (!m_pProxyData) return WzDwgStream::fileVersion(pMaintenance);
    if (pMaintenance) *pMaintenance = m_pProxyData->m_maintenance;
    return m_pProxyData->m_fileVersion;
}

void WzDwgProxyFiler::openForWrite(WzBitBuffer& data, WzBitBuffer* pStrings)
{
    openWrite(data.bytes());
    m_pWriteData = &data;
    m_cursor = 0;
    // Each write pass starts with an empty list, so reference counts from two passes can be
    // compared.
    m_references.clear();
    m_pStrings.reset();
    if (pStrings)
    {
        m_pStrings = std::make_unique<WzDwgR21Stream>();
        m_pStrings->openWrite(pStrings->bytes());
    }
}

void WzDwgProxyFiler::openForRead(const WzBitBuffer& data, const WzBitBuffer* pStrings)
{
    openRead(data);
    m_pWriteData = nullptr;
    // Only the cursor is reset; the list stays, so references gathered by a write can be read
    // back.
    m_cursor = 0;
    m_pStrings.reset();
    if (pStrings && pStrings->validBitCount() > 0)
    {
        m_pStrings = std::make_unique<WzDwgR21Stream>();
        m_pStrings->openRead(*pStrings);
    }
}

// Must be asked before closeWrite, which drops the string stream; afterwards the answer is 0.
std::uint64_t WzDwgProxyFiler::stringBitCount() const noexcept { return m_pStrings ? m_pStrings->endBit() : 0; }

void WzDwgProxyFiler::closeWrite()
{
    // After openForRead the pointer is null, so closing a read changes no bit count.
    if (m_bWrite && m_pWriteData) m_pWriteData->setBitCount(m_end);
    m_pWriteData = nullptr;
    WzDwgStream::closeWrite();
    if (m_pStrings)
    {
        m_pStrings->closeWrite();
        m_pStrings.reset();
    }
}

WzString WzDwgProxyFiler::readString() { return m_pStrings ? m_pStrings->readString() : WzDwgStream::readString(); }

void WzDwgProxyFiler::writeString(const WzString& value)
{
    if (m_pStrings)
        m_pStrings->writeString(value);
    else
        WzDwgStream::writeString(value);
}

WzDbObjectId WzDwgProxyFiler::nextReference()
{
    if (m_cursor >= m_references.length()) throw WzError_InvalidIndex();
    // The kind asked for is not compared with the stored one, so reads must follow the order of
    // the writes.
    return m_references[m_cursor++].m_id;
}

void WzDwgProxyFiler::appendReference(const WzDbObjectId& id, WzDb::ReferenceType type)
{
    m_references.append(WzDbProxyReference{id, type});
}

WzDbObjectId WzDwgProxyFiler::readSoftOwnershipId() { return nextReference(); }
WzDbObjectId WzDwgProxyFiler::readHardOwnershipId() { return nextReference(); }
WzDbObjectId WzDwgProxyFiler::readHardPointerId() { return nextReference(); }
WzDbObjectId WzDwgProxyFiler::readSoftPointerId() { return nextReference(); }
void WzDwgProxyFiler::writeSoftOwnershipId(const WzDbObjectId& id) { appendReference(id, WzDb::kSoftOwnershipRef); }
void WzDwgProxyFiler::writeHardOwnershipId(const WzDbObjectId& id) { appendReference(id, WzDb::kHardOwnershipRef); }
void WzDwgProxyFiler::writeSoftPointerId(const WzDbObjectId& id) { appendReference(id, WzDb::kSoftPointerRef); }
void WzDwgProxyFiler::writeHardPointerId(const WzDbObjectId& id) { appendReference(id, WzDb::kHardPointerRef); }
