/*
 * Moves typed values to and from a linked chain of result buffers through one shared cursor,
 * m_pCurrent, which names the item last read or written. Reads pass through next(), which steps
 * the cursor and checks the group code; writes pass through append(), which links a new item
 * behind the cursor and moves onto it. Points and vectors are split into single doubles, so values
 * must be read back in the order they were written.
 */
#include "database/hatch/HatchXDataFiler.h"

#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(HatchXDataFiler, WzDbDwgFiler, HatchXDataFiler)

int HatchXDataFiler::fileVersion(int* pMaintenance) const
{
    // The version is the same for writing and reading, so code that chooses its layout by version
    // chooses the same one both ways.
    if (pMaintenance) *pMaintenance = 4;
    return 33;
}

// The cursor moves before the item is checked, and both failures leave it null. After a failure,
// further reads and appends on this filer throw as well.
WzResBuf& HatchXDataFiler::next(std::initializer_list<std::int32_t> codes)
{
    WzResBufPtr pNext = m_pCurrent ? m_pCurrent->next() : WzResBufPtr();
    m_pCurrent = pNext;
    if (!pNext) throw WzError(eInvalidResBuf);
    bool accepted = false;
    for (std::int32_t code : codes) accepted = accepted || code == 0 || code == pNext->typeCode();
    if (!accepted)
    {
        m_pCurrent = nullptr;
        throw WzError(eInvalidResBuf);
    }
    return *pNext;
}

// Needs an item to hang the new one on, so a filer built on null, or one whose last read failed,
// cannot write.
void HatchXDataFiler::append(const WzResBufPtr& pItem)
{
    if (!m_pCurrent) throw WzError(eInvalidResBuf);
    m_pCurrent->setNextBuffer(pItem.get());
    m_pCurrent = pItem;
}

bool HatchXDataFiler::readBool() { return next({1070}).int16Value() != 0; }

std::int16_t HatchXDataFiler::readInt16()
{
    // A 1071 item is cut to its low 16 bits instead of being range-checked: 70000 (0x11170) reads
    // as 4464 (0x1170).
    WzResBuf& item = next({1070, 1071});
    return item.typeCode() == 1071 ? std::int16_t(std::uint16_t(std::uint32_t(item.int32Value()) & 0xFFFFu))
                                   : item.int16Value();
}

std::int32_t HatchXDataFiler::readInt32() { return next({1071}).int32Value(); }
std::int64_t HatchXDataFiler::readInt64() { throw WzError(eNotApplicable); }
double HatchXDataFiler::readDouble() { return next({1040}).doubleValue(); }
std::uint64_t HatchXDataFiler::readHandle() { return next({0}).objectIdValue(); }
WzDbObjectId HatchXDataFiler::readSoftOwnershipId() { return next({0}).objectId(nullptr); }

WzGePoint2d HatchXDataFiler::readPoint2d()
{
    // x is read into a local first because C++ does not fix the order in which arguments are
    // evaluated; two reads in one call could swap the coordinates.
    const double x = readDouble();
    return WzGePoint2d(x, readDouble());
}

WzGePoint3d HatchXDataFiler::readPoint3d()
{
    const double x = readDouble();
    const double y = readDouble();
    return WzGePoint3d(x, y, readDouble());
}

WzGeVector2d HatchXDataFiler::readVector2d()
{
    const WzGePoint2d p = readPoint2d();
    return WzGeVector2d(p.x, p.y);
}

WzGeVector3d HatchXDataFiler::readVector3d()
{
    const WzGePoint3d p = readPoint3d();
    return WzGeVector3d(p.x, p.y, p.z);
}

// Takes no item, which matches writeScale3d adding none, so the values that follow stay in step.
WzGeScale3d HatchXDataFiler::readScale3d() { return WzGeScale3d(1.0, 1.0, 1.0); }

void HatchXDataFiler::writeBool(bool value) { append(WzResBuf::newInt16Buffer(1070, std::int16_t(value ? 1 : 0))); }
void HatchXDataFiler::writeInt16(std::int16_t value) { append(WzResBuf::newInt16Buffer(1070, value)); }
void HatchXDataFiler::writeInt32(std::int32_t value) { append(WzResBuf::newInt32Buffer(1071, value)); }
void HatchXDataFiler::writeInt64(std::int64_t) { throw WzError(eNotApplicable); }
void HatchXDataFiler::writeDouble(double value) { append(WzResBuf::newDoubleBuffer(1040, value)); }

void HatchXDataFiler::writeHandle(std::uint64_t value)
{
    const WzResBufPtr pItem = WzResBuf::newBuffer(1005);
    pItem->setHandleValue(value);
    append(pItem);
}

void HatchXDataFiler::writeSoftOwnershipId(const WzDbObjectId& id)
{
    // A null id still produces an item, with handle 0, so the number of items does not depend on
    // the id.
    writeHandle(id.isNull() ? 0 : id.handleRef().value());
}

void HatchXDataFiler::writePoint2d(const WzGePoint2d& value)
{
    writeDouble(value.x);
    writeDouble(value.y);
}

void HatchXDataFiler::writePoint3d(const WzGePoint3d& value)
{
    writeDouble(value.x);
    writeDouble(value.y);
    writeDouble(value.z);
}

void HatchXDataFiler::writeVector2d(const WzGeVector2d& value) { writePoint2d(WzGePoint2d(value.x, value.y)); }
void HatchXDataFiler::writeVector3d(const WzGeVector3d& value) { writePoint3d(WzGePoint3d(value.x, value.y, value.z)); }
