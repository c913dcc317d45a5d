#pragma once
// Extended data as R12-and-older DWG records carry it: one code byte (group
// code - 1000) per item, application and layer names as table indexes and
// strings with a one-byte length.

#include "runtime/values/WzDbObjectId.h"
#include "database/objectmodel/WzXDataIterator.h"

class WzDwgR12FileLoader;

class WzDwgR12XDataIteratorImpl : public WzXDataIteratorImpl
{
public:
    // The loader's table lists resolve the indexes (may be null: indexes
    // then resolve to nothing).
    WzDwgR12XDataIteratorImpl(Bytes* pBytes, WzDwgR12FileLoader* pLoader);

    // 1001 the APPID record's name (index beyond the records read: 28; the
    // record is marked referenced); 1002 "{" or "}"; 1000 the bytes in the
    // drawing's code page.
    WzString readString() const override;
    // 1001 the application's index (0 when unknown or beyond 16 bits); 1002
    // 1 for "}", else 0; 1000 at most 255 bytes.
    void writeString(int groupCode, const WzString& text) override;
    // 1003: the LAYER record of the index (null beyond the records read; a
    // found record is marked referenced).
    WzDbObjectId layerId() const;
    // 1003 stores the LAYER index of the handle's record; other codes as the base.
    void writeHandle(int groupCode, std::uint64_t handle) override;
    // The index an item of 1001 or 1003 holds.
    std::int16_t indexValue() const;

protected:
    std::uint32_t computeDataSize(int groupCode) const override;

private:
    WzDwgR12FileLoader* m_pLoader;
};
