#pragma once
// The DWG filer through which a proxy's data is produced and consumed: an
// in-memory bit stream of the file kind that keeps object references aside in
// a list instead of writing handles, and sends text to a 2007-format string
// stream when the data has a string part.

#include <memory>

#include "database/filing/WzDbProxyData.h"
#include "database/filing/WzDwgStream.h"

class WzDwgProxyFiler : public WzDwgStream
{
public:
    WzDwgProxyFiler(WzDbDatabase* pDatabase, WzDbProxyData* pProxyData);
    ~WzDwgProxyFiler() override;

    Kind kind() const override { return FileFiler; }
    WzDbDatabase* database() const override { return m_pDatabase; }
    // The proxy data's version and maintenance release.
    int fileVersion(int* pMaintenance = nullptr) const override;

    // Write mode over the data buffer; the reference list is cleared. With a
    // string buffer, text goes there as UTF-16.
    void openForWrite(WzBitBuffer& data, WzBitBuffer* pStrings);
    // Read mode over the data; a non-empty string buffer supplies the text.
    void openForRead(const WzBitBuffer& data, const WzBitBuffer* pStrings);
    // The data buffer's bit count becomes the written end and its array is cut
    // to whole bytes; the string stream is closed.
    void closeWrite() override;
    // Bits written to the string stream (0 without one).
    std::uint64_t stringBitCount() const noexcept;

    WzString readString() override;
    void writeString(const WzString& value) override;
    // The next reference of the list; reading past its end throws WzError_InvalidIndex.
    WzDbObjectId readSoftOwnershipId() override;
    WzDbObjectId readHardOwnershipId() override;
    WzDbObjectId readHardPointerId() override;
    WzDbObjectId readSoftPointerId() override;
    void writeSoftOwnershipId(const WzDbObjectId& id) override;
    void writeHardOwnershipId(const WzDbObjectId& id) override;
    void writeSoftPointerId(const WzDbObjectId& id) override;
    void writeHardPointerId(const WzDbObjectId& id) override;

    const WzArray<WzDbProxyReference>& references() const noexcept { return m_references; }
    WzArray<WzDbProxyReference>& references() noexcept { return m_references; }

private:
    WzDbObjectId nextReference();
    void appendReference(const WzDbObjectId& id, WzDb::ReferenceType type);

    WzDbDatabase* m_pDatabase;
    WzDbProxyData* m_pProxyData;
    WzArray<WzDbProxyReference> m_references;
    std::uint32_t m_cursor = 0;
    WzBitBuffer* m_pWriteData = nullptr;
    std::unique_ptr<WzDwgR21Stream> m_pStrings;
};
