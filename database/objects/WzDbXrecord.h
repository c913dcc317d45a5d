#pragma once
// Xrecords: database objects whose whole content is an ordered list of typed
// items (a group code and one value each), kept mostly under extension
// dictionaries. Other code reads and writes them as result-buffer chains; the
// items themselves are kept back to back in the DWG layout, so that reading
// and writing a DWG file of the matching form copies the bytes at once.
//
// Item layout: a 16-bit little-endian group code, then the value by the code's
// value kind. Strings are a 16-bit byte length, a code-page byte and the 8-bit
// text (classic form, files before version code 26) or a 16-bit unit count
// and the UTF-16 units; references are 8-byte little-endian handles.
//
// The data may come from files: every item is sized and checked to lie inside
// the data before it is read, and lengths are unsigned.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzXDataIterator.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzResBuf.h"

class WzDbProxyObject;

// The classic item form; base of the UTF-16 form.
class WzDbXrecordIteratorImpl : public WzXDataIteratorImpl
{
public:
    // Walks the whole byte array (null: no data). Classic strings whose
    // code-page byte names no code page read in `fallbackCodePage`.
    explicit WzDbXrecordIteratorImpl(Bytes* pBytes, WzCodePageId fallbackCodePage = kCodePageUndefined);

    std::uint32_t headerSize() const override { return 2; }
    int groupCode() const override;
    void writeGroupCode(int groupCode) override;
    WzString readString() const override;
    void writeString(int groupCode, const WzString& text) override;
    std::uint64_t readHandle() const override;
    void writeHandle(int groupCode, std::uint64_t handle) override;

    // The item at the position as a new result buffer; the position stays.
    // 28 for an item running past the data, 67 for a code without value kind.
    WzResBufPtr currentItem() const;
    // The units of the string item at the position, as readString gives
    // them, into a buffer the caller keeps between items.
    virtual void readStringUnits(WzArray<char16_t>& units) const;
    // The values of one-byte (kinds 3, 4) and 64-bit items.
    std::uint8_t readUInt8() const;
    std::int64_t readInt64() const;
    // Appends the buffer as an item at the position (the end of the data) and
    // moves past it. 0 when the code lies in 1 to 4999, else 67; items that
    // cannot be stored readably (codes outside 0 to 65535, no value kind,
    // references at 5000 or more, strings over 32,767 bytes or units, chunks
    // over 255 bytes) are not stored and answer 67.
    WzResult writeItem(const WzResBuf* pBuffer);
    // Whether the buffer would be stored by writeItem.
    bool canStore(const WzResBuf* pBuffer) const;
    // An item of a fixed-size value kind (3 to 8 and 18) from the value's
    // bits (the low bytes of `bits`, a double's bit pattern), for readers
    // that hold no result buffer. The position stays on the item written.
    void writeFixed(int groupCode, int kind, std::uint64_t bits);
    // Room for an item of `valueBytes` value bytes at the position, the
    // position moved past it: the item's value bytes for the caller to fill
    // (valid until the data changes). At the end of the data (where readers
    // append) the data only grows; inside it the item replaces the one at the
    // position, as writeItem does.
    std::uint8_t* appendItem(int groupCode, std::uint32_t valueBytes);
    // writeFixed, then past the item.
    void appendFixed(int groupCode, int kind, std::uint64_t bits);
    // Bytes the buffer takes as an item (for reservations; 2 for one that
    // cannot be stored).
    virtual std::uint32_t itemSize(const WzResBuf* pBuffer) const;
    // The walked range follows the data after it grew or shrank elsewhere;
    // the position stays.
    void syncEnd() noexcept;

protected:
    std::uint32_t computeDataSize(int groupCode) const override;
    // The 16-bit little-endian word at an offset from the item's start (28
    // when either byte lies at or past the range end).
    std::uint32_t itemWord(std::uint32_t offset) const;
    // Value bytes of an item of the kind: strings by their length field in
    // the classic or the UTF-16 (wide) form.
    std::uint32_t sizeOfKind(int kind, bool wide) const;
    WzCodePageId m_fallbackCodePage;
};

class WzDbXrecordR21IteratorImpl : public WzDbXrecordIteratorImpl
{
public:
    using WzDbXrecordIteratorImpl::WzDbXrecordIteratorImpl;
    WzString readString() const override;
    void readStringUnits(WzArray<char16_t>& units) const override;
    void writeString(int groupCode, const WzString& text) override;
    // A string item from n UTF-16 units (67 past the length field's limit).
    void writeUnits(int groupCode, const char16_t* pUnits, std::uint32_t n);
    // writeUnits, then past the item.
    void appendUnits(int groupCode, const char16_t* pUnits, std::uint32_t n);
    std::uint32_t itemSize(const WzResBuf* pBuffer) const override;

protected:
    std::uint32_t computeDataSize(int groupCode) const override;
};

// Builds a string from `count` UTF-16 little-endian units at p and moves p
// past them; a count of -1 takes the units up to a zero unit and moves past
// the zero (the caller guarantees one lies inside the data).
WzString readWideText(const std::uint8_t*& p, std::int32_t count);

class WzDbXrecordImpl : public WzDbObjectImpl
{
public:
    static constexpr std::uint8_t kXlateReferences = 0x80;

    // Bits 0-3: merge style (DXF 280); bit 7: xlate references.
    std::uint8_t m_mergeFlags = 0x81;
    // The items hold classic 8-bit strings (files before version code 26).
    bool m_bClassic = false;
    WzArray<std::uint8_t> m_data;

    // An iterator implementation of the data's form over the data; the
    // caller owns it.
    WzDbXrecordIteratorImpl* newIteratorImpl(WzDbDatabase* pDb) const;
    // Appends the chain's items (5000 skipped) after the data in its form;
    // 0, or 67 when an item had a code outside 1 to 4999 or was not stored.
    WzResult appendItems(const WzResBuf* pChain, WzDbDatabase* pDb);
    // The data converted into the other form (classic when toClassic). Stops
    // at the first malformed item, answering its error code in `status`.
    WzArray<std::uint8_t> convertedData(bool toClassic, WzDbDatabase* pDb, WzResult& status) const;
    // Whether every item reads: 0, or the code dataChain would answer for
    // the first malformed one. Nothing is built.
    WzResult dataStatus() const;
    void setMergeStyleBits(int style) noexcept
    {
        m_mergeFlags = std::uint8_t((m_mergeFlags & kXlateReferences) | (style & 0xFF));
    }

    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    // Before saving to a version code: below 17 the xrecord erases itself;
    // from 17 to 23 (save type not 0) data the version cannot hold makes the
    // xrecord erase itself with SAVEROUNDTRIP off, and with it on answers a
    // proxy object holding the xrecord for the version, to take its identity
    // (the save driver hands the identity over). Otherwise null.
    WzSmartPtr<WzDbProxyObject> convertForSave(WzDbObject* pObject, int saveType, int version);
};

class WzDbXrecordIterator : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbXrecordIterator)

    // Takes ownership of the implementation (null: no data). The xrecord is
    // held so that its data outlives the iterator.
    WzDbXrecordIterator(WzDbXrecordIteratorImpl* pImpl, const WzDbObject* pHolder) noexcept;
    ~WzDbXrecordIterator() override;

    bool done() const noexcept { return !m_pImpl || m_pImpl->done(); }
    // Past the current item; whether one remains. 28 for an item running past
    // the data, 67 for a code without value kind (the position stays).
    bool next();
    int currentGroupCode() const;
    WzResBufPtr currentItem() const;
    WzDbXrecordIteratorImpl* impl() const noexcept { return m_pImpl; }

private:
    WzDbXrecordIteratorImpl* m_pImpl;
    WzDbObjectPtr m_pHolder;
};

using WzDbXrecordIteratorPtr = WzSmartPtr<WzDbXrecordIterator>;

class WzDbXrecord : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbXrecord)

    static WzSmartPtr<WzDbXrecord> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Getters: 61 unless open. Setters: the write-open step first (62).
    int mergeStyle() const;
    // Stored unmasked in the low byte; bit 7 kept.
    virtual void setMergeStyle(int style);
    bool isXlateReferences() const;
    void setXlateReferences(bool on);
    // Whether the data is in the classic (8-bit string) form.
    bool isClassicForm() const;

    WzDbXrecordIteratorPtr newIterator() const;
    // The items as a new chain (null for no data). A malformed item throws
    // (28 or 67) when no status is given; with one, the status gets the code
    // and null is answered.
    WzResBufPtr dataChain(WzResult* pStatus = nullptr) const;
    // The status dataChain would give, without building the chain (61 unless
    // open).
    WzResult dataStatus() const;
    // Replaces / extends the items; 0 or 67 (see WzDbXrecordIteratorImpl::writeItem).
    WzResult setDataChain(const WzResBuf* pChain);
    WzResult appendDataChain(const WzResBuf* pChain);
    // Whether a file of the version code can hold the items (61 unless open);
    // malformed data is not compatible.
    bool isDataCompatible(int version) const;

    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbXrecord(WzDbXrecordImpl* pImpl) noexcept;
};

using WzDbXrecordPtr = WzSmartPtr<WzDbXrecord>;

// A copy of a result-buffer chain; null for null.
WzResBufPtr copyResBufChain(const WzResBuf* pChain);

// The xrecord under a path of keys in the object's extension dictionary,
// opened for write. With create the extension dictionary, the dictionaries
// on the way and the xrecord (with the merge style) are made when missing;
// without, a missing one gives null. An entry of another class on the way
// throws WzError_NotThatKindOfClass.
WzDbXrecordPtr getOrCreateXrecordByPath(WzDbObject* pObject, const WzArray<WzString>& keys, bool create,
                                        int mergeStyle);
WzDbXrecordPtr getOrCreateXrecord(WzDbObject* pObject, const WzString& key, bool create, int mergeStyle);
// The xrecord under the key of the object's extension dictionary (made when
// missing; 122 without id), open for write. An xrecord found there takes the
// cloning style (DXF 280); anything else under the key is replaced (and
// erased) by a new xrecord, which keeps its own style. 255 while the xrecord
// class is not registered; WzError_NotThatKindOfClass when the extension
// dictionary is no dictionary.
WzDbXrecordPtr getOrCreateExtensionXrecord(WzDbObject* pObject, const WzString& key, int cloningStyle);
