#pragma once
// The streams through which object records and the header section of DWG
// files are read: references become ids of the database being loaded, and
// ownership and hard-pointer references are reported to the loader.
//
//   WzDwgFileStream          one stream, absolute handle references
//   WzDwgFileSplitStream     data part and handle part (R13 to 2004 records)
//   WzDwgR21FileSplitStream  adds the string part (2007)
//   WzDwgR24FileSplitStream  2010 and later: data end from the record header,
//                            object type in its own code

#include <cstdint>

#include "database/filing/WzDwgStream.h"

class WzDwgFileStream : public WzDwgStream
{
    WZ_RX_DECLARE_MEMBERS(WzDwgFileStream)

    WzDwgFileStream() = default;

    Kind kind() const override { return FileFiler; }
    WzDbFilerController* controller() const override { return m_pLoader; }

    using WzDwgStream::openRead;
    using WzDwgStream::openWrite;
    virtual void openRead(const WzBitBuffer& buffer, WzDbFilerController* pLoader);
    virtual void openRead(const WzUInt8Array& bytes, WzDbFilerController* pLoader);
    virtual void openWrite(WzUInt8Array& bytes, WzDbFilerController* pLoader);
    // Finds the part boundaries of a record; nothing for a single stream.
    virtual void partition();
    virtual int readObjectType();
    virtual void writeObjectType(int type);
    // Handle 0 and handles the database does not know give the null id, and
    // so does any handle while no database is bound.
    WzDbObjectId idForHandle(std::uint64_t handle) override;

    // Handle references (read by WzDwgStream), reported to the loader.
    WzDbObjectId readSoftOwnershipId() override;
    WzDbObjectId readHardOwnershipId() override;
    WzDbObjectId readHardPointerId() override;
    WzDbObjectId readSoftPointerId() override;

protected:
    WzDbObjectId readReportedId(WzDb::ReferenceType* pReported);

    WzDbFilerController* m_pLoader = nullptr;
};

class WzDwgFileSplitStream : public WzDwgFileStream
{
    WZ_RX_DECLARE_MEMBERS(WzDwgFileSplitStream)

    // Bit positions of the three parts; kNoStringPart when there is none.
    struct Positions
    {
        std::uint64_t m_data = 0;
        std::uint64_t m_string = 0;
        std::uint64_t m_handle = 0;
    };
    static constexpr std::uint64_t kNoStringPart = 0xFFFFFFFFu;

    WzDwgFileSplitStream() = default;

    using WzDwgFileStream::openRead;
    void openRead(const WzBitBuffer& buffer, WzDbFilerController* pLoader) override;
    void openRead(const WzUInt8Array& bytes, WzDbFilerController* pLoader) override;
    // Writing starts in single mode: references go inline. A writer that turns
    // split mode on afterwards writes references into a handle part of its
    // own, which closeWrite appends after the data.
    void openWrite(WzUInt8Array& bytes, WzDbFilerController* pLoader) override;
    // Split mode: patches the data size placeholder (or, for the 2010 form,
    // notes the data end), appends the handle part and trims the array. The
    // parts are joined at the highest bit written, so a writer that stepped
    // back to patch a value loses nothing.
    void closeWrite() override;
    // Notes the position of the RL that closeWrite patches with the data size
    // in bits and writes it as 0 for now.
    void writeSizePlaceholder();
    // Reads the RL data size at the current position; the data part ends there
    // and the handle part starts there.
    void partition() override;

    virtual Positions savePositions() const;
    virtual void restorePositions(const Positions& positions);
    // The string part; none before the 2007 format.
    virtual WzDwgStream* stringStream();
    // The data bits, the string part and, in split mode, every reference of
    // the handle part up to its last whole byte.
    void readRecordRest(WzBitBuffer& data, WzBitBuffer& strings, WzArray<WzDbProxyReference>& references) override;
    void writeStringPartBits(const WzBitBuffer& bits) override;

    // On (the default) references come from the handle part; off they are read
    // inline and partition does nothing (the header section).
    void setSplitMode(bool bOn) noexcept { m_bSplit = bOn; }
    bool isSplitMode() const noexcept { return m_bSplit; }
    // The object whose record is read: base of relative handles, owner given to
    // owned objects that have none.
    void setCurrentObject(const WzDbObjectId& id) noexcept { m_currentObject = id; }
    const WzDbObjectId& currentObject() const noexcept { return m_currentObject; }
    std::uint64_t dataEnd() const noexcept { return m_dataEnd; }
    void setDataEnd(std::uint64_t end) noexcept { m_dataEnd = end; }
    WzDwgFileStream& handlePart() noexcept { return m_bSplit ? m_handles : *this; }
    std::uint64_t referenceBitsLeft() const noexcept override
    {
        return m_bSplit ? m_handles.bitsLeft() : bitsLeft();
    }

    // Relative handle codes 6, 8, 10 and 12 are resolved against the current
    // object; codes outside 2 to 6, 8, 10, 12 throw WzError 169.
    WzDbObjectId readReference(int* pType = nullptr) override;
    WzDbObjectId readSoftOwnershipId() override;
    WzDbObjectId readHardOwnershipId() override;
    WzDbObjectId readHardPointerId() override;
    WzDbObjectId readSoftPointerId() override;
    void writeSoftOwnershipId(const WzDbObjectId& id) override;
    void writeHardOwnershipId(const WzDbObjectId& id) override;
    void writeSoftPointerId(const WzDbObjectId& id) override;
    void writeHardPointerId(const WzDbObjectId& id) override;
    // A soft pointer to `target` relative to `base` (entity chain links).
    void writeRelativeSoftPointer(const WzDbObjectId& base, const WzDbObjectId& target);

protected:
    WzDbObjectId readSplitReference(int* pType);
    void writeOwnership(const WzDbObjectId& id, int code);
    // Split-mode assembly after the data (and string) part: records where the
    // data ends, through the size placeholder or as the data end.
    virtual void recordDataEnd(std::uint64_t end);
    // Unbinds the parts after a write.
    virtual void closeParts();

    WzDwgFileStream m_handles;
    WzUInt8Array m_handleBytes;  // the handle part while writing in split mode
    std::uint64_t m_sizePlaceholder = 0;
    bool m_bHasSizePlaceholder = false;
    std::uint64_t m_dataEnd = 0;
    WzDbObjectId m_currentObject;
    bool m_bSplit = true;
};

class WzDwgR21FileSplitStream : public WzDwgFileSplitStream
{
    WZ_RX_DECLARE_MEMBERS(WzDwgR21FileSplitStream)

    WzDwgR21FileSplitStream() = default;

    using WzDwgFileSplitStream::openRead;
    // The string part is opened only through the byte-array form.
    void openRead(const WzBitBuffer& buffer, WzDbFilerController* pLoader) override;
    void openRead(const WzUInt8Array& bytes, WzDbFilerController* pLoader) override;
    // Reads the RL data size, then the string part backwards from its end: the
    // flag bit and up to four size words. A string part that does not fit
    // before the flag throws WzError 83.
    void partition() override;
    Positions savePositions() const override;
    void restorePositions(const Positions& positions) override;
    WzDwgStream* stringStream() override { return &m_strings; }

    // Text is written into a string part of its own, so only in split mode
    // (single mode has nowhere to keep it: WzError 4).
    void openWrite(WzUInt8Array& bytes, WzDbFilerController* pLoader) override;
    // Split mode: appends the string part (data, size words, flag) before the
    // handle part.
    void closeWrite() override;

    WzString readString() override;
    void writeString(const WzString& value) override;

protected:
    // Locates the string part of the data ending at bit d.
    void partitionAt(std::uint64_t d);
    void closeParts() override;

    WzDwgR21Stream m_strings;
    WzUInt8Array m_stringBytes;  // the string part while writing
};

class WzDwgR24FileSplitStream : public WzDwgR21FileSplitStream
{
    WZ_RX_DECLARE_MEMBERS(WzDwgR24FileSplitStream)

    WzDwgR24FileSplitStream() = default;

    // The data end comes from the record header (setDataEnd), not from an RL.
    void partition() override;
    // After a split-mode write, dataEnd() is where the handle part begins.
    // BB code: 0 RC, 1 RC + 0x1F0, 2 and 3 RS.
    int readObjectType() override;
    void writeObjectType(int type) override;

protected:
    void recordDataEnd(std::uint64_t end) override;
};
