// OLE frames: the corners and item data filed in DWG and DXF, the outline
// drawn through the image frame operation.

#include "database/blockref/WzDbOle2Frame.h"

#include <cmath>
#include <cstring>

#include "database/blockref/WzDbOleFrame.h"
#include "database/blockref/WzOleItemInitStream.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/raster/WzDbRasterImage.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbOle2Frame, WzDbOleFrame, AcDbOle2Frame)
WZ_DB_DEFINE_CREATOR(AcDbOle2Frame, &WzDbOle2Frame::pseudoConstructor)

namespace
{
WzDbOle2FrameImpl* oleRecord(const WzDbObject* p) { return static_cast<WzDbOle2FrameImpl*>(WzDbObjectImpl::getImpl(p)); }
WzDbOle2FrameImpl* oleRead(const WzDbObject* p) { return wzcurves::readable<WzDbOle2FrameImpl>(p); }

// A little-endian double whose exponent is all zeros or all ones (zero,
// subnormal, infinite, not a number) reads as 0.
double oleCoordinate(const std::uint8_t* p)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    const unsigned exponent = unsigned(bits >> 52) & 0x7FF;
    if (exponent == 0 || exponent == 0x7FF) return 0.0;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

WzGePoint3d olePoint(const std::uint8_t* p)
{
    return WzGePoint3d(oleCoordinate(p), oleCoordinate(p + 8), oleCoordinate(p + 16));
}

void appendLittleEndian(WzArray<std::uint8_t>& data, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        data.append(std::uint8_t(value >> (8 * i)));
}

void appendPoint(WzArray<std::uint8_t>& data, const WzGePoint3d& p)
{
    for (double c : {p.x, p.y, p.z})
    {
        std::uint64_t bits;
        std::memcpy(&bits, &c, sizeof bits);
        appendLittleEndian(data, bits, 8);
    }
}

bool ownedByModelSpace(const WzDbObject* pFrame)
{
    WzDbDatabase* pDb = pFrame->database();
    return pDb && pFrame->ownerId() == pDb->modelSpaceBlockId();
}

constexpr std::uint32_t kOleChunk = 32;
} // namespace

WzDbOle2FrameImpl::WzDbOle2FrameImpl() : m_pHandler(newRegisteredOleItemHandler()) {}

bool WzDbOle2FrameImpl::readItemData(const std::uint8_t* pData, std::size_t size, WzDbObjectId frameId,
                                     WzResult shortRead)
{
    if (!pData || size < kHeadBytes) return false;
    m_leadByte1 = pData[0];
    m_leadByte2 = pData[1];
    m_upperLeft = olePoint(pData + 2);
    m_upperRight = olePoint(pData + 26);
    m_lowerRight = olePoint(pData + 50);
    m_lowerLeft = olePoint(pData + 74);
    m_headerWord1 = std::int16_t(pData[98] | (pData[99] << 8));
    m_headerWord2 = std::int16_t(pData[100] | (pData[101] << 8));
    m_itemData.clear();
    if (!m_pHandler) m_pHandler = newRegisteredOleItemHandler();
    if (m_pHandler)
    {
        WzStaticRxObject<WzOleItemInitStream> stream(pData + kHeadBytes, size - kHeadBytes, frameId, shortRead);
        try
        {
            m_pHandler->load(&stream);
            if (stream.atEnd())
            {
                m_pHandler->setFrameSetting(m_outputQuality);
                return true;
            }
        }
        catch (const WzError&)
        {
            // Kept as bytes below: the item is written back as it came.
        }
        m_pHandler = WzOleItemHandlerPtr();
    }
    // One copy of the item's bytes: an embedded picture runs to megabytes.
    m_itemData.insertRange(m_itemData.begin(), pData + kHeadBytes, pData + size);
    return true;
}

void WzDbOle2FrameImpl::writeItemData(WzArray<std::uint8_t>& data, bool inModelSpace) const
{
    data.clear();
    data.append(m_leadByte1);
    data.append(m_leadByte2);
    appendPoint(data, m_upperLeft);
    appendPoint(data, m_upperRight);
    appendPoint(data, m_lowerRight);
    appendPoint(data, m_lowerLeft);
    appendLittleEndian(data, std::uint16_t(m_headerWord1), 2);
    appendLittleEndian(data, std::uint16_t(m_headerWord2), 2);
    appendLittleEndian(data, inModelSpace ? 1 : 0, 4);
    if (!m_pHandler)
    {
        data.append(m_itemData);
        return;
    }
    const WzMemoryStreamPtr pItem = newMemoryStream(2048);
    m_pHandler->save(pItem.get());
    const std::uint64_t n = pItem->size();
    if (n > 0xFFFFFFFFu - data.length()) throw WzError(eOutOfMemory);
    const std::uint32_t at = data.length();
    data.setLogicalLength(std::uint32_t(at + n));
    pItem->rewind();
    if (n) pItem->readBytes(data.asArrayPtr() + at, std::uint32_t(n));
}

WzDbOle2Frame::WzDbOle2Frame(WzDbOle2FrameImpl* pImpl) noexcept : WzDbOleFrame(pImpl) {}

WzSmartPtr<WzDbOle2Frame> WzDbOle2Frame::createObject()
{
    return wzCreateObjectWithImpl<WzDbOle2Frame, WzDbOle2FrameImpl>();
}

WzRxObjectPtr WzDbOle2Frame::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

void WzDbOle2Frame::position(WzGePoint3d corners[4]) const
{
    const WzDbOle2FrameImpl* p = oleRead(this);
    corners[0] = p->m_upperLeft;
    corners[1] = p->m_upperRight;
    corners[2] = p->m_lowerLeft;
    corners[3] = p->m_lowerRight;
}

WzString WzDbOle2Frame::userType() const
{
    const WzDbOle2FrameImpl* p = oleRead(this);
    if (p->m_pHandler)
    {
        try
        {
            if (WzString text = p->m_pHandler->userType(); !text.isEmpty()) return text;
        }
        catch (const WzError&)
        {
            // A handler that cannot read its item has no user type: the
            // file's name stands.
        }
    }
    return p->m_userTypeName;
}

int WzDbOle2Frame::itemType() const
{
    const WzDbOle2FrameImpl* p = oleRead(this);
    if (p->m_pHandler)
    {
        try
        {
            if (const int type = p->m_pHandler->itemType(); type != 0) return type;
        }
        catch (const WzError&)
        {
            // As above: the file's type stands.
        }
    }
    return p->m_itemType;
}

WzOleItemHandlerPtr WzDbOle2Frame::itemHandler() const { return oleRead(this)->m_pHandler; }
int WzDbOle2Frame::outputQuality() const { return oleRead(this)->m_outputQuality; }

WzArray<std::uint8_t> WzDbOle2Frame::oleData() const
{
    WzArray<std::uint8_t> data;
    oleRead(this)->writeItemData(data, ownedByModelSpace(this));
    return data;
}

WzResult WzDbOle2Frame::subGetGeomExtents(WzGeExtents3d& extents) const
{
    const WzDbOle2FrameImpl* p = oleRead(this);
    extents = WzGeExtents3d(p->m_upperLeft, p->m_upperLeft);
    extents.addPoint(p->m_upperRight);
    extents.addPoint(p->m_lowerRight);
    extents.addPoint(p->m_lowerLeft);
    return eOk;
}

bool WzDbOle2Frame::subWorldDraw(WzGiWorldDraw* pWd)
{
    WzGeExtents3d box;
    subGetGeomExtents(box);
    pWd->geometry().setExtents(box);
    return pWd->regenType() == kWzGiForExtents;
}

void WzDbOle2Frame::subViewportDraw(WzGiViewportDraw* pVd)
{
    const WzDbOle2FrameImpl* p = oleRead(this);
    // No handler draws OLE items here: the item's place stays empty and the
    // outline shows where it is. Without a dictionary variable OLEFRAME the
    // outline shows on screen but not in plot output.
    WzGiContext* pContext = pVd->context();
    const bool visible = !(pContext && pContext->isPlotGeneration());
    const WzGePoint3d outline[5] = {p->m_lowerLeft, p->m_upperLeft, p->m_upperRight, p->m_lowerRight,
                                    p->m_lowerLeft};
    drawImageFrame(this, pVd->geometry(), pVd->subEntityTraits(), pVd->regenType(), outline, 5, visible, 1);
}

WzResult WzDbOle2Frame::subTransformBy(const WzGeMatrix3d& xform)
{
    oleRead(this);
    WzGePoint3d corners[4] = {oleRecord(this)->m_upperLeft, oleRecord(this)->m_upperRight,
                              oleRecord(this)->m_lowerRight, oleRecord(this)->m_lowerLeft};
    for (WzGePoint3d& c : corners)
    {
        c.transformBy(xform);
        if (!wzcurves::isFinite(c)) return eInvalidInput;
    }
    WzDbOle2FrameImpl* p = wzcurves::writable<WzDbOle2FrameImpl>(this);
    p->m_upperLeft = corners[0];
    p->m_upperRight = corners[1];
    p->m_lowerRight = corners[2];
    p->m_lowerLeft = corners[3];
    transformXData(this, xform);
    return eOk;
}

const WzRxClass* WzDbOle2Frame::filedStateClass() const
{
    return filedThrough(WzDbEntity::filedStateClass(), WzDbEntity::desc(), desc());
}

// --- the field table -----------------------------------------------------------------------------

namespace
{
// What the table's rows and steps file: the frame, its record and, for a
// DXF read, what ends the read early.
struct OleFrameFiled
{
    // The frame's own numbers are bytes of its item data, checked there.
    static constexpr bool kChecksItsNumbers = true;

    OleFrameFiled(const WzDbOle2Frame* pObject, WzDbOle2FrameImpl* pRecord)
        : pFrame(const_cast<WzDbOle2Frame*>(pObject)), p(pRecord)
    {
    }
    const WzDbObjectImpl* filedObject() const noexcept { return p; }

    WzDbOle2Frame* pFrame;
    WzDbOle2FrameImpl* p;
    WzResult result = eOk;
    // DXF 72, written only (OleFrameSpace gives it).
    std::int16_t paperSpace = 0;
    // The group that ends the frame's DXF data.
    static constexpr const char16_t* kEnd = u"OLE";
};

// DXF: the handler's name of the item, else the one a file gave.
struct OleFrameUserType : wzfields::StoredAsRead
{
    static WzString written(WzDbDxfFiler*, const OleFrameFiled& r) { return r.pFrame->userType(); }
};

// DXF: the handler's item type, else the one a file gave; 0 only when
// defaults are wanted.
struct OleFrameItemType : wzfields::StoredAsRead
{
    static std::int32_t written(WzDbDxfFiler*, const OleFrameFiled& r) { return r.pFrame->itemType(); }
};

// DXF only, written: whether the frame lies in paper space.
struct OleFrameSpace : wzfields::StoredAsRead
{
    static std::int16_t written(WzDbDxfFiler*, const OleFrameFiled& r)
    {
        return ownedByModelSpace(r.pFrame) ? 0 : 1;
    }
};

// A raw byte from 2000 on (older files and DXF reads without 73 give 1);
// the handler follows it.
struct OleFrameOutputQuality
{
    template <class F> static void after(F*, OleFrameFiled& r)
    {
        if (r.p->m_pHandler) r.p->m_pHandler->setFrameSetting(r.p->m_outputQuality);
    }
};

// The item data. DWG: its length, checked against the record before
// anything grows (a block shorter than the head cannot be read), then the
// bytes. DXF: 90, then the bytes only from 310 groups, the block growing
// chunk by chunk, never from the announced length alone; another group
// before the announced bytes ends the frame's read (the group is left to
// the reader, so the rest of the file still reads).
struct OleFrameItemData
{
    static void readDwg(WzDbDwgFiler* pFiler, OleFrameFiled& r)
    {
        // The DWG value is filed from 2000 on; older files give 0.
        const bool older = before(pFiler->fileVersion(), WzDwgVersion::R2000);
        if (older) r.p->m_dwgValue = 0;
        const std::int32_t n = pFiler->readInt32();
        if (n < 0 || std::uint64_t(n) > pFiler->bitsLeft() / 8 || std::size_t(n) < WzDbOle2FrameImpl::kHeadBytes)
            throw WzError(eObjectImproperlyRead);
        WzArray<std::uint8_t> data;
        data.resize(std::size_t(n));
        pFiler->readBytes(data.asArrayPtr(), std::uint32_t(n));
        r.p->readItemData(data.asArrayPtr(), data.length(), r.pFrame->objectId(), eObjectImproperlyRead);
        // The output quality follows from 2000 on; older files give 1.
        if (older)
        {
            r.p->m_outputQuality = 1;
            OleFrameOutputQuality::after(pFiler, r);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const OleFrameFiled& r)
    {
        WzArray<std::uint8_t> data;
        r.p->writeItemData(data, ownedByModelSpace(r.pFrame));
        pFiler->writeInt32(std::int32_t(data.length()));
        pFiler->writeBytes(data.asArrayPtr(), std::uint32_t(data.length()));
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, OleFrameFiled& r)
    {
        if (code != 90) return false;
        r.result = readDxfData(pFiler, r);
        return true;
    }
    static WzResult readDxfData(WzDbDxfFiler* pFiler, OleFrameFiled& r)
    {
        const std::int32_t n = pFiler->readInt32();
        if (n < 0) return eUnexpectedEndOfFile;
        WzArray<std::uint8_t> data;
        while (data.length() < std::size_t(n))
        {
            const int next = pFiler->nextGroupCode();
            if (next != 310)
            {
                if (next != -1) pFiler->pushBackGroup();
                return eUnexpectedEndOfFile;
            }
            const WzArray<std::uint8_t> chunk = pFiler->readBinaryChunk();
            if (chunk.length() > std::size_t(n) - data.length()) return eUnexpectedEndOfFile;
            data.append(chunk);
        }
        return r.p->readItemData(data.asArrayPtr(), data.length(), r.pFrame->objectId()) ? eOk : eUnexpectedEndOfFile;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const OleFrameFiled& r)
    {
        WzArray<std::uint8_t> data;
        r.p->writeItemData(data, ownedByModelSpace(r.pFrame));
        pFiler->writeInt32(90, std::int32_t(data.length()));
        for (std::size_t at = 0; at < data.length(); at += kOleChunk)
        {
            const std::size_t count = std::min<std::size_t>(kOleChunk, data.length() - at);
            pFiler->writeBinaryChunk(310, data.asArrayPtr() + at, std::uint32_t(count));
        }
    }
};

#define WZ_ROWS OleFrameFieldRows
#define WZ_ROWS_TABLE "database/blockref/WzDbOle2Frame.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The frame's filing (WzDbFiledClass.h): each read opens it first; a DWG
// read keeps what it read before a damaged part; a DXF read starts from the
// output quality 1, reads over the groups no row takes and ends at item data
// it refuses.
struct OleFrameFiledClass
{
    using Impl = WzDbOle2FrameImpl;
    using Rows = OleFrameFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbOle2Frame";
    static constexpr bool kDwgReadOpens = true;
    static constexpr bool kDxfReadOpens = true;
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToSubclassEnd = true;
    static WzResult dxfStopped(const OleFrameFiled& f) { return f.result; }
    static OleFrameFiled filed(WzDbOle2FrameImpl* p, const WzDbOle2Frame* pSelf) { return OleFrameFiled(pSelf, p); }
    static void startDxf(WzDbOle2FrameImpl& r) { r.m_outputQuality = 1; }
};
} // namespace

WZ_FILED_DWG(WzDbOle2Frame, WzDbEntity, OleFrameFiledClass)

WZ_FILED_DXF(WzDbOle2Frame, WzDbEntity, OleFrameFiledClass)
