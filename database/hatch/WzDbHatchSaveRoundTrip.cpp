// Hatches saved for older releases: a gradient goes into the round-trip
// xrecord before R2004, and before R14 a block reference to the exploded
// hatch takes its place, its "ACAD" extended data describing the whole hatch
// so that a later load can rebuild it.

#include <cstring>
#include <string>

#include "database/blockref/WzDbBlockReference.h"
#include "database/hatch/HatchXDataFiler.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchBoundaryFiling.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/values/WzDbHandle.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Without a database or host services the round-trip data is written, as if the setting were on.
bool saveRoundTrip(const WzDbDatabase* pDb)
{
    const WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    return !pServices || pServices->getSAVEROUNDTRIP();
}

// Little-endian values of a gradient chunk.
class GradientChunkWriter
{
public:
    void int32(std::int32_t value) { put(std::uint32_t(value), 4); }
    void int16(std::int16_t value) { put(std::uint16_t(value), 2); }
    // The bit pattern is copied unchanged, so real() in the reader gets the same double back for
    // normal values.
    void real(double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        put(bits, 8);
    }
    // No length and no terminating zero are added; the caller writes both.
    void bytes(const std::string& text)
    {
        for (char c : text) m_bytes.append(std::uint8_t(c));
    }
    // Overwrites four bytes at a position already written.
    void int32At(std::uint32_t at, std::int32_t value)
    {
        // The four bytes must already exist, as nothing is appended here. It serves for header
        // values known only once the chunk is complete.
        for (unsigned i = 0; i < 4; ++i) m_bytes[at + i] = std::uint8_t(std::uint32_t(value) >> (8 * i));
    }
    std::uint32_t length() const { return m_bytes.length(); }
    // Copies from the start and removes nothing, so the writer must be cleared before it is used
    // for another chunk.
    WzArray<std::uint8_t> take(std::uint32_t count) const
    {
        WzArray<std::uint8_t> out;
        for (std::uint32_t i = 0; i < count && i < m_bytes.length(); ++i) out.append(m_bytes[i]);
        return out;
    }
    void clear() { m_bytes.setLogicalLength(0); }

private:
    void put(std::uint64_t value, unsigned count)
    {
        // Lowest byte first: 24 in four bytes becomes 18 00 00 00 in hexadecimal, the order
        // GradientChunkReader::take expects.
        for (unsigned i = 0; i < count; ++i) m_bytes.append(std::uint8_t(value >> (8 * i)));
    }
    WzArray<std::uint8_t> m_bytes;
};

// A colour record as older releases read it: no names.
void writeRoundTripColor(GradientChunkWriter& out, const WzCmColor& color)
{
    // The record comes to 24 bytes: 4 + 2 + 2 and four more int32 values. The flags after the
    // colour are 0, which tells the reader that no text follows either of the two zero lengths.
    out.int32(24);
    out.int16(1);
    out.int16(0);
    out.int32(std::int32_t(color.color()));
    out.int32(0);
    out.int32(0);
    out.int32(0);
}

WzResBufPtr chunkItem(const WzArray<std::uint8_t>& bytes)
{
    WzResBufPtr pItem = WzResBuf::newBuffer(1004);
    pItem->setBinaryChunkValue(bytes);
    return pItem;
}

// Appends items to a chain, keeping its last item.
class ChainAppender
{
public:
    // pFirst must not be null and should be the chain's last item, since the first add() replaces
    // whatever followed it. The caller keeps the head; only the tail is held here.
    explicit ChainAppender(const WzResBufPtr& pFirst) : m_pLast(pFirst) {}
    // pItem has to be a single item: with followers of its own, m_pLast would not be the end and
    // the next add() would cut them off.
    void add(const WzResBufPtr& pItem)
    {
        m_pLast->setNextBuffer(pItem.get());
        m_pLast = pItem;
    }
    void string(std::int32_t code, const char16_t* text) { add(WzResBuf::newStringBuffer(code, WzString(text))); }
    void string(std::int32_t code, const WzString& text) { add(WzResBuf::newStringBuffer(code, text)); }
    void int16(std::int16_t value) { add(WzResBuf::newInt16Buffer(1070, value)); }
    void int32(std::int32_t value) { add(WzResBuf::newInt32Buffer(1071, value)); }
    void real(double value) { add(WzResBuf::newDoubleBuffer(1040, value)); }
    void point(std::int32_t code, double x, double y, double z) { add(WzResBuf::newPointBuffer(code, x, y, z)); }
    void handle(const WzDbObjectId& id)
    {
        WzResBufPtr pItem = WzResBuf::newBuffer(1005);
        pItem->setHandleValue(std::uint64_t(id.handleRef()));
        add(pItem);
    }
    // What a filer wrote after a scratch item is linked in, the scratch
    // item dropped.
    template <class Fill>
    void filed(Fill fill)
    {
        // Filers write behind an existing item, so they get a scratch one to start from. If
        // scratch, A, B results, the chain is linked to A and B becomes its last item.
        const WzResBufPtr pScratch = WzResBuf::newBuffer(5000);
        WzResBufPtr pLastWritten;
        {
            HatchXDataFiler filer(pScratch.get());
            fill(filer);
            pLastWritten = filer.current();
        }
        // A filer that wrote nothing still stands on the scratch item; linking then would make
        // that item the tail and lose later additions.
        if (pLastWritten.get() == pScratch.get()) return;
        m_pLast->setNextBuffer(pScratch->next().get());
        m_pLast = pLastWritten;
    }
    const WzResBufPtr& last() const { return m_pLast; }

private:
    WzResBufPtr m_pLast;
};

// The hatch's handle in an "ASC_BOUNDS" group of the object's "ACAD" data:
// before the closing brace of a group it has, else as a new group at the
// end.
void addBoundsGroup(WzDbObject* pObject, const WzDbObjectId& hatchId)
{
    // An object without such data gets a chain of just the application name, to which the new
    // group is added below.
    WzResBufPtr pChain = pObject->xData(WzString(u"ACAD"));
    if (!pChain) pChain = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
    WzResBufPtr pHandle = WzResBuf::newBuffer(1005);
    pHandle->setHandleValue(std::uint64_t(hatchId.handleRef()));
    WzResBufPtr pMarker;
    for (WzResBufPtr p = pChain; p; p = p->next())
        if (p->typeCode() == 1000 && p->stringValue() == WzString(u"ASC_BOUNDS"))
        {
            pMarker = p;
            break;
        }
    WzResBufPtr pBeforeClose;
    // Stops at the item before the first closing brace after the marker, because a singly linked
    // chain can be extended only from the item in front.
    if (pMarker)
        for (WzResBufPtr p = pMarker; p->next(); p = p->next())
        {
            const WzResBufPtr pNext = p->next();
            if (pNext->typeCode() == 1002 && pNext->stringValue() == WzString(u"}"))
            {
                pBeforeClose = p;
                break;
            }
        }
    if (pBeforeClose)
    {
        // The handle takes over the rest of the chain before the prior item is relinked; the other
        // way round the closing brace would be lost. { 19 h1 } becomes { 19 h1 h2 }.
        pHandle->setNextBuffer(pBeforeClose->next().get());
        pBeforeClose->setNextBuffer(pHandle.get());
    }
    else
    {
        // Also reached when a marker has no closing brace after it; the new group then goes to the
        // end, complete with its own braces.
        WzResBufPtr pLast = pChain;
        while (pLast->next()) pLast = pLast->next();
        ChainAppender at(pLast);
        at.string(1000, u"ASC_BOUNDS");
        at.string(1002, u"{");
        at.int16(19);
        at.add(pHandle);
        at.string(1002, u"}");
    }
    try
    {
        pObject->setXData(pChain.get());
    }
    catch (const WzError& error)
    {
        // A boundary object whose data would pass the limit keeps what it
        // has: the save goes on, told as for the reference's own record.
        if (error.code() != eXDataSizeExceeded) throw;
        WzDbDatabase* pDb = pObject->database();
        if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
            pServices->warning(eHatchRoundtripTooLarge, pObject->objectId().stub());
    }
}

// Opens a boundary object for write; null when it cannot be opened.
WzDbObjectPtr openBoundary(const WzDbObjectId& id)
{
    WzDbObjectPtr pObject;
    // A source that is erased, locked or gone is no error for the save: callers get null, keep its
    // handle in the record and leave the object alone.
    if (id.isNull() || id.openObject(pObject, WzDb::kForWrite, false) != eOk) return nullptr;
    return pObject;
}
} // namespace

void WzDbHatchImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    // Changes only the colour of the hatch, and does so before the base class call at the end,
    // which then works with the colour to be saved.
    if (before(version, WzDwgVersion::R2004))
    {
        // Older releases draw a gradient in the entity colour, and a true
        // colour as its nearest index.
        if (m_gradientFill != 0)
        {
            WzDbObject::requireWriteOpen(pObject, true, true);
            // The first gradient colour stands for the whole fill, so a gradient without colours
            // cannot be saved to these versions.
            if (m_gradientColors.isEmpty()) throw WzError_InvalidIndex();
            m_entityColor.setColor(m_gradientColors[0].entityColor());
        }
        // Tests the colour as just replaced: a gradient whose first colour is a true colour passes
        // through here too and ends as an index.
        if (m_entityColor.colorMethod() == WzCmEntityColor::kByColor && format == 0 &&
            since(version, WzDwgVersion::R13) && saveRoundTrip(m_pDatabase))
        {
            WzDbObject::requireWriteOpen(pObject, true, true);
            m_entityColor.setColorIndex(m_entityColor.colorIndex());
        }
    }
    WzDbEntityImpl::decomposeForSave(pObject, format, version);
}

// Before AC1014 the answer is a block reference that replaces the hatch. From AC1014 up to AC1018
// the hatch itself is saved and a gradient only gets its xrecord. Later versions need nothing. The
// replacement id stays null and no extended data is exchanged in any case.
WzDbObjectPtr WzDbHatch::subDecomposeForSave(int version, WzDbObjectId& replacementId, bool& exchangeXData)
{
    exchangeXData = false;
    replacementId = WzDbObjectId();
    auto* p = static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(this));
    if (before(version, WzDwgVersion::AC1014))
    {
        WzDbObject::requireWriteOpen(this, true, true);
        return p->convertForOlderVersion(this, version);
    }
    if (before(version, WzDwgVersion::AC1018) && p->m_gradientFill != 0)
    {
        WzDbObject::requireWriteOpen(this, true, true);
        // The result is dropped because from AC1014 on it is null; the call is made for the
        // gradient record it writes.
        p->convertForOlderVersion(this, version);
    }
    return nullptr;
}

// The layout is the one restoreGradientFromXrecord reads, so a change to the order or size of a
// value has to be made in both.
void WzDbHatchImpl::writeGradientRecord(WzDbObject* pObject)
{
    // The loop below takes exactly two values and two colours, so fewer of either are refused
    // before anything is written.
    if (m_gradientValues.length() < 2 || m_gradientColors.length() < 2) throw WzError_InvalidIndex();
    GradientChunkWriter out;
    out.int32(0);
    out.int32(2);
    out.int32(1);
    out.int32(0);
    out.real(m_patternAngle);
    out.real(m_gradientShift);
    out.int32(m_gradientOneColorMode != 0 ? 1 : 0);
    out.real(m_gradientTint);
    // The full number of colours is stored although only the first two follow; the reader does not
    // use it.
    out.int32(std::int32_t(m_gradientColors.length()));
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        out.real(m_gradientValues[i]);
        writeRoundTripColor(out, m_gradientColors[i]);
    }
    std::string name;
    WzCharMapper::wideToMultiByte(kCodePageSystem, m_gradientName.chars(), int(m_gradientName.getLength()), name);
    const WzResBufPtr pChain = WzResBuf::newStringBuffer(102, WzString(u"Gradient1"));
    ChainAppender at(pChain);
    // At this point the chunk holds 112 bytes, and 5 stands for the text length and the
    // terminating zero. A name of 10 characters gives 127 and stays in this chunk; one of 11 gives
    // 128 and moves to the second.
    if (std::int64_t(m_gradientName.getLength()) + 5 + out.length() >= 128)
    {
        // A long name goes into a chunk of its own after a second key.
        out.int32At(0, 88);
        out.int32At(4, 3);
        // 112 bytes are all that was written so far, so the first chunk ends right after the
        // second colour, which is how the reader knows to look for the other key.
        at.add(chunkItem(out.take(112)));
        at.string(102, u"Gradient4");
        out.clear();
        out.int32(0);
        out.int32(4);
    }
    // The length counts the terminating zero appended below: "LINEAR" is stored as 7.
    out.int32(std::int32_t(name.size() + 1));
    out.bytes(name);
    out.bytes(std::string(1, '\0'));
    // Sets the first int32 of the last chunk to its own length. With "LINEAR" in the single chunk
    // that is 112 + 4 + 7 = 123; in the long form the first chunk is already linked and not
    // touched.
    out.int32At(0, std::int32_t(out.length()));
    at.add(chunkItem(out.take(out.length())));
    // If no xrecord can be had, the gradient is left out without an error and the save goes on.
    const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(pObject, WzString(u"ACAD_XREC_ROUNDTRIP"), 1);
    if (!pRecord) return;
    const WzResult set = pRecord->setDataChain(pChain.get());
    if (set != eOk) throw WzError(set);
}

// Builds the record that restoreFromBlockReference reads. It also changes the boundary objects:
// those of an associative pattern hatch get a group naming the hatch, and sources of either form
// lose the hatch as a reactor. It is therefore called only when the data will be used.
WzResBufPtr WzDbHatchImpl::olderHatchData(WzDbObject* pObject)
{
    const WzDbObjectId hatchId = pObject->objectId();
    const WzResBufPtr pChain = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
    ChainAppender at(pChain);
    // Decides both the opening of the record and whether pattern data follows the loops; the same
    // value goes into the record as its solid flag.
    const bool solid = m_solidFill != 0;
    if (solid)
        at.string(1002, u"{");
    else
    {
        at.string(1000, u"HATCH");
        at.string(1002, u"{");
        // The 1070 item after the brace is what tells the reader that name, scale and angle come
        // before the inner record.
        at.int16(19);
        at.string(1000, m_patternName);
        at.real(m_patternScale);
        at.real(m_patternAngle);
        // The reader skips this part by searching for "R14_HATCH_DATA", so it may be present or
        // not.
        if (m_associative != 0)
        {
            at.string(1000, u"ASC_BOUNDS");
            at.int16(std::int16_t(m_loops.size()));
            for (const WzDbHatchLoop& loop : m_loops)
            {
                at.int16(2);
                at.int16(std::int16_t(loop.m_sourceIds.length()));
                for (const WzDbObjectId& id : loop.m_sourceIds)
                {
                    // Written before the object is opened, so the number of handles matches the
                    // count above even if a source cannot be opened.
                    at.handle(id);
                    // The boundary object names the hatch back.
                    const WzDbObjectPtr pSource = openBoundary(id);
                    if (!pSource || !dynamic_cast<WzDbEntity*>(pSource.get())) continue;
                    addBoundsGroup(pSource.get(), hatchId);
                }
            }
            at.string(1000, u"ASC_SEEDPOINT");
            // The group has room for one seed; the full list comes at the end of the record.
            // Without seeds a default point is written.
            const WzGePoint2d seed = m_seedPoints.isEmpty() ? WzGePoint2d() : m_seedPoints[0];
            at.point(1011, seed.x, seed.y, 0.0);
        }
    }
    at.string(1000, u"R14_HATCH_DATA");
    // This text and the three axes are the four items the reader passes over unread.
    at.string(1000, hatchId.handleRef().toHexString());
    at.point(1011, 1.0, 0.0, 0.0);
    at.point(1011, 0.0, 1.0, 0.0);
    at.point(1011, 0.0, 0.0, 1.0);
    at.real(m_elevation);
    at.point(1010, m_normal.x, m_normal.y, m_normal.z);
    at.string(1000, m_patternName);
    at.int16(solid ? 1 : 0);
    // Only custom or not is told here; the exact type is stored after the loops and wins on
    // reading.
    at.int16(m_patternType == kCustomDefined ? 2 : 1);
    at.int32(std::int32_t(m_loops.size()));
    bool derived = false;
    for (const WzDbHatchLoop& loop : m_loops)
    {
        // Must be the same test as in the reader, as it decides whether a pixel size stands before
        // the seed count.
        if (loop.m_loopType & WzDbHatchLoop::kDerived) derived = true;
        at.int32(loop.m_loopType);
        if (loop.isPolyline())
            at.filed([&](HatchXDataFiler& filer) { wzWriteHatchPolylineDwg(&filer, loop); });
        else
        {
            at.int32(std::int32_t(loop.m_edges.size()));
            for (const WzDbHatchEdge& edge : loop.m_edges)
            {
                // An unknown edge is written as -1 without data and still counts. With three edges
                // and the middle one unknown, the count is 3 and the reader restores two.
                const bool known = edge.m_type >= WzDbHatchEdge::kLine && edge.m_type <= WzDbHatchEdge::kSpline;
                at.int16(known ? std::int16_t(edge.m_type) : std::int16_t(-1));
                if (known) at.filed([&](HatchXDataFiler& filer) { wzWriteHatchEdgeDwg(&filer, edge); });
            }
        }
        at.int32(std::int32_t(loop.m_sourceIds.length()));
        for (const WzDbObjectId& id : loop.m_sourceIds)
        {
            at.handle(id);
            // The reference the older release reads takes the hatch's
            // place among the object's reactors.
            if (const WzDbObjectPtr pSource = openBoundary(id)) pSource->removePersistentReactor(hatchId);
        }
    }
    // From here the order is style, type, pattern data, pixel size, seeds; nothing in the record
    // marks these parts, so the reader depends on it.
    at.int16(m_hatchStyle);
    at.int16(m_patternType);
    if (!solid)
    {
        at.real(m_patternAngle);
        at.real(m_patternScale);
        at.int16(m_patternDouble != 0 ? 1 : 0);
        at.int16(std::int16_t(m_patternLines.size()));
        for (const WzHatchPatternLine& line : m_patternLines)
        {
            at.real(line.angle);
            at.real(line.basePoint.x);
            at.real(line.basePoint.y);
            at.real(line.offset.x);
            at.real(line.offset.y);
            at.int16(std::int16_t(line.dashes.length()));
            for (double dash : line.dashes) at.real(dash);
        }
    }
    if (derived) at.real(m_pixelSize);
    at.int32(std::int32_t(m_seedPoints.length()));
    for (const WzGePoint2d& seed : m_seedPoints)
    {
        at.real(seed.x);
        at.real(seed.y);
        // The reader takes three reals for each seed, so the zero has to be written although it is
        // not used.
        at.real(0.0);
    }
    // Closes the brace opened at the top in either form, after "HATCH" or right after the
    // application name.
    at.string(1002, u"}");
    return pChain;
}

// Returns null when the hatch itself is to be saved and the replacing block reference when the
// version is before AC1014. The gradient record is written first in both cases, because the
// version test after it would otherwise leave it out.
WzDbObjectPtr WzDbHatchImpl::convertForOlderVersion(WzDbObject* pObject, int version)
{
    const bool roundTrip = saveRoundTrip(m_pDatabase);
    if (before(version, WzDwgVersion::AC1018) && m_gradientFill != 0 && roundTrip) writeGradientRecord(pObject);
    if (since(version, WzDwgVersion::AC1014)) return nullptr;
    WzDbDatabase* pDb = m_pDatabase;
    if (!pDb) return nullptr;
    // Built before the block and the reference exist. With round trip off it stays null, no
    // boundary object is touched, and the reference is saved without a record.
    const WzResBufPtr pData = roundTrip ? olderHatchData(pObject) : nullptr;

    auto* pHatch = static_cast<WzDbHatch*>(pObject);
    const WzSmartPtr<WzDbBlockTable> pTable =
        checkedCast<WzDbBlockTable>(pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
    // Both are anonymous block names, chosen by the solid flag.
    pBlock->setName(WzString(m_solidFill != 0 ? u"*U" : u"*X"));
    // The block must be in the table before the explode and before the reference is pointed at it,
    // since its object id comes from being added.
    pTable->add(pBlock.get());
    // A hatch no explode collector can break up leaves the block empty; the
    // reference still carries the hatch for a later load.
    (void)pHatch->explodeToBlock(pBlock.get());

    const WzSmartPtr<WzDbBlockReference> pReference = WzDbBlockReference::createObject();
    pReference->copyPropertiesFrom(pHatch);
    const WzResult referred = pReference->setBlockTableRecord(pBlock->objectId());
    if (referred != eOk) throw WzError(referred);
    if (pData)
    {
        // Data over the size limit costs only the way back: a warning is given and the reference
        // is still returned, drawing the exploded block. Other errors end the save of this hatch.
        try
        {
            pReference->setXData(pData.get());
        }
        catch (const WzError& error)
        {
            if (error.code() != eXDataSizeExceeded) throw;
            if (WzDbHostAppServices* pServices = pDb->appServices())
                pServices->warning(eHatchRoundtripTooLarge, pReference->objectId().stub());
        }
    }
    return WzDbObjectPtr(pReference.get());
}
