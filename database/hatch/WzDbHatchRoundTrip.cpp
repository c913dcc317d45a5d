// Hatches that older releases stored as block references: the reference's
// "ACAD" extended data describes the whole hatch, which is rebuilt from it.

#include <cmath>
#include <cstring>

#include "database/blockref/WzDbBlockReference.h"
#include "database/hatch/HatchXDataFiler.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchBoundaryFiling.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/hatch/WzDbHatchRoundTrip.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbRoundTripChain.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzDbHandle.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Walks the chain one item at a time: the end of the chain and an item of
// another group code than asked are 68 "Invalid ResBuf".
class HatchChainCursor
{
public:
    // The cursor starts on an item already dealt with: next() steps before it reads, so the first
    // item handed out is the one after pFirst. The const is cast away because moveTo() and the
    // filers work on plain pointers.
    explicit HatchChainCursor(const WzResBuf* pFirst) : m_pCurrent(const_cast<WzResBuf*>(pFirst)) {}

    WzResBuf* current() const { return m_pCurrent; }
    void moveTo(WzResBuf* pItem) { m_pCurrent = pItem; }
    // At the end of the chain this throws before m_pCurrent changes, so the cursor never becomes
    // null through a step.
    WzResBuf& next()
    {
        WzResBuf* pNext = m_pCurrent ? m_pCurrent->next().get() : nullptr;
        if (!pNext) throw WzError_InvalidResBuf();
        m_pCurrent = pNext;
        return *pNext;
    }
    // The step comes before the check, so after a mismatch the cursor already stands on the item
    // of the wrong code. Callers give up at that point and do not try another code.
    WzResBuf& next(std::int32_t code)
    {
        WzResBuf& item = next();
        if (item.typeCode() != code) throw WzError_InvalidResBuf();
        return item;
    }
    double nextDouble() { return next(1040).doubleValue(); }
    std::int16_t nextInt16() { return next(1070).int16Value(); }
    std::int32_t nextInt32() { return next(1071).int32Value(); }

private:
    WzResBuf* m_pCurrent;
};

// A null item answers false, which lets callers pass the result of next().get() at the end of a
// chain.
bool isString(const WzResBuf* pItem, std::int32_t code, const char16_t* text)
{
    return pItem && pItem->typeCode() == code && pItem->stringValue() == WzString(text);
}
} // namespace

// Reads back what WzDbHatchImpl::olderHatchData writes, item by item, so both must keep the same
// order. False means that there is no usable record; a malformed one throws. In either case the
// hatch may be half filled, and wzRestoreHatchFromBlockReference then drops it.
bool WzDbHatchImpl::restoreFromBlockReference(WzDbHatch* pHatch, const WzResBuf* pChain, WzDbBlockReference* pReference)
{
    if (!pHatch || !pChain || !pReference) return false;
    pHatch->copyPropertiesFrom(pReference);
    WzDbDatabase* pDb = pReference->database();
    const WzDbObjectId referenceId = pReference->objectId();

    // The record: "HATCH" at depth 0 (pattern form) or "R14_HATCH_DATA" at
    // depth 1 (solid form), braces counted as they come.
    HatchChainCursor at(pChain);
    bool patternForm = false;
    int depth = 0;
    // The chain 1001 "ACAD", 1002 "{", 1000 "R14_HATCH_DATA" is found at depth 1 and gives the
    // solid form. In the pattern form "HATCH" comes first at depth 0 and ends the walk before the
    // inner "R14_HATCH_DATA" is reached. Groups of other content are passed over by their braces.
    for (WzResBuf* pItem = const_cast<WzResBuf*>(pChain);; pItem = pItem->next().get())
    {
        if (!pItem) return false;
        if (isString(pItem, 1002, u"{")) ++depth;
        else if (isString(pItem, 1002, u"}")) --depth;
        if (depth == 0 && isString(pItem, 1000, u"HATCH"))
        {
            patternForm = true;
            at.moveTo(pItem);
            break;
        }
        if (depth == 1 && isString(pItem, 1000, u"R14_HATCH_DATA"))
        {
            at.moveTo(pItem);
            break;
        }
    }
    // Starts as not associative; a loop with source objects sets it below, and a source that
    // cannot be opened clears it again.
    m_associative = 0;
    bool allFound = true;
    if (patternForm)
    {
        m_solidFill = 0;
        if (!isString(&at.next(), 1002, u"{")) return false;
        WzResBuf& first = at.next();
        // A 1070 item here opens the older description: name, scale, angle and perhaps boundary
        // groups. Without it "R14_HATCH_DATA" has to follow the brace at once.
        if (first.typeCode() == 1070)
        {
            at.next();  // the pattern name, read again from the record
            // Scale and angle are provisional: when the record's own solid flag is 0, the values
            // after the loops replace them.
            m_patternScale = at.nextDouble();
            m_patternAngle = at.nextDouble();
            // The items in between vary in code and number, for instance an "ASC_BOUNDS" list, so
            // they are searched by text and not read with the typed steps.
            WzResBuf* pItem = at.current()->next().get();
            while (pItem && !isString(pItem, 1000, u"R14_HATCH_DATA")) pItem = pItem->next().get();
            if (!pItem) return false;
            at.moveTo(pItem);
        }
        else if (!isString(&first, 1000, u"R14_HATCH_DATA"))
            return false;
    }
    else
        m_solidFill = 1;

    // The handle text and the three axes are not needed.
    for (int i = 0; i < 4; ++i) at.next();
    m_elevation = at.nextDouble();
    double nx = 0.0, ny = 0.0, nz = 0.0;
    // The normal is the one point of code 1010; the axes skipped before it carry 1011.
    at.next(1010).point3dValue(nx, ny, nz);
    m_normal = WzGeVector3d(nx, ny, nz);
    m_patternName = at.next(1000).stringValue();
    // A name such as "ANSI31,_O" gives the suffix "_O" and the outer style; no comma or another
    // suffix gives kNormal. The name keeps its suffix, and the style stored after the loops
    // replaces this one.
    const int comma = m_patternName.find(u',');
    const WzString suffix = comma >= 0 ? m_patternName.mid(comma + 1) : WzString();
    m_hatchStyle = suffix == WzString(u"_O") ? kOuter : suffix == WzString(u"_I") ? kIgnore : kNormal;
    // From here on this flag, not the form found above, decides whether pattern data is expected
    // after the loops.
    m_solidFill = at.nextInt16() != 0 ? 1 : 0;
    // The writer stores only 2 for a custom pattern and 1 for the others here; the exact type
    // follows after the loops.
    const std::int16_t type = at.nextInt16();
    if (type < kUserDefined || type > kCustomDefined) throw WzError_InvalidResBuf();
    m_patternType = type;
    const std::int32_t loopCount = at.nextInt32();
    // A record without loops is no hatch to restore, so the reference stays and no warning is
    // given, unlike for the throw above.
    if (loopCount < 1) return false;

    bool derived = false;
    // Every step consumes at least one item, so the chain bounds the counts.
    for (std::int32_t n = 0; n < loopCount; ++n)
    {
        WzDbHatchLoop loop;
        // Without this flag edgeList() would take the loop as having no geometry yet and clear the
        // edges read here.
        loop.m_hasGeometry = true;
        loop.m_loopType = at.nextInt32();
        // One derived loop is enough for a pixel size to follow the pattern data, so this is
        // remembered across all loops.
        if (loop.m_loopType & WzDbHatchLoop::kDerived) derived = true;
        if (!loop.isPolyline())
        {
            const std::int32_t edges = at.nextInt32();
            for (std::int32_t e = 0; e < edges; ++e)
            {
                const std::int16_t edgeType = at.nextInt16();
                // An edge of an unknown type was written as its type number alone, so skipping
                // just that item keeps the cursor in step.
                if (edgeType < WzDbHatchEdge::kLine || edgeType > WzDbHatchEdge::kSpline) continue;
                WzDbHatchEdge edge;
                edge.m_type = edgeType;
                // The filer takes over at the cursor's item and reads as many items as the edge
                // needs. Moving the cursor to where the filer stopped is what lets the next typed
                // read find its item.
                HatchXDataFiler filer(at.current());
                wzReadHatchEdgeDwg(&filer, edge);
                at.moveTo(filer.current());
                loop.m_edges.push_back(std::move(edge));
            }
        }
        else
        {
            HatchXDataFiler filer(at.current());
            wzReadHatchPolylineDwg(&filer, loop);
            at.moveTo(filer.current());
        }
        const std::int32_t sources = at.nextInt32();
        // The count alone makes the hatch associative; whether the sources exist is settled after
        // all loops are read.
        if (sources != 0) m_associative = 1;
        for (std::int32_t s = 0; s < sources; ++s)
        {
            const std::uint64_t handle = at.next(1005).handleValue();
            const WzDbObjectId id = pDb ? pDb->objectIdForHandle(WzDbHandle(handle)) : WzDbObjectId();
            WzDbObjectPtr pSource;
            if (id.isNull() || id.openObject(pSource, WzDb::kForRead) != eOk || !pSource)
            {
                // The remaining handles are still read, since leaving the loop here would make the
                // next loop start in the middle of this list.
                allFound = false;
                continue;
            }
            loop.m_sourceIds.append(id);
            // Pattern hatches get theirs back through the boundary objects'
            // own groups.
            if (m_solidFill != 0 && !referenceId.isNull() && pSource->upgradeOpen() == eOk)
                pSource->addPersistentReactor(referenceId);
        }
        m_loops.push_back(std::move(loop));
    }
    // Association is all or nothing: with three sources and the second missing, the lists of every
    // loop are emptied, not just that of the loop concerned.
    if (m_associative != 0 && !allFound)
    {
        m_associative = 0;
        for (WzDbHatchLoop& loop : m_loops) loop.m_sourceIds.setLogicalLength(0);
    }
    // Style and type overwrite the values derived from the name suffix and the short type before
    // the loops.
    m_hatchStyle = at.nextInt16();
    m_patternType = at.nextInt16();
    if (m_solidFill == 0)
    {
        m_patternAngle = at.nextDouble();
        m_patternScale = at.nextDouble();
        m_patternDouble = at.nextInt16() != 0 ? 1 : 0;
        // Counts above 32767 come through the signed item as negatives: 40000 is stored as -25536,
        // and the cast gives 40000 again.
        const std::uint16_t lines = std::uint16_t(at.nextInt16());
        m_patternLines.clear();
        for (std::uint16_t i = 0; i < lines; ++i)
        {
            WzHatchPatternLine line;
            line.angle = at.nextDouble();
            line.basePoint.x = at.nextDouble();
            line.basePoint.y = at.nextDouble();
            line.offset.x = at.nextDouble();
            line.offset.y = at.nextDouble();
            const std::uint16_t dashes = std::uint16_t(at.nextInt16());
            for (std::uint16_t k = 0; k < dashes; ++k) line.dashes.append(at.nextDouble());
            m_patternLines.push_back(std::move(line));
        }
    }
    // Read only if a loop was derived, the same condition under which it is written; otherwise the
    // seed count would be missed.
    if (derived) m_pixelSize = at.nextDouble();
    const std::int32_t seeds = at.nextInt32();
    for (std::int32_t i = 0; i < seeds; ++i)
    {
        const double x = at.nextDouble();
        const double y = at.nextDouble();
        // Seeds are stored as three reals; the third is read only to pass over it.
        at.nextDouble();
        m_seedPoints.append(WzGePoint2d(x, y));
    }
    // Numbers that are not finite go as they would from a file.
    wzKeepSoundHatchData(*this);
    // What was computed from the old fields must go before the transform works on the new ones.
    resetCaches();
    // The record describes the hatch in the block's coordinates, so the reference's placement has
    // to be applied to it; identity needs no work.
    const WzGeMatrix3d xform = pReference->blockTransform();
    if (xform != WzGeMatrix3d::kIdentity)
    {
        // A zero scale flattens the hatch and a huge one overflows its
        // loops: such a reference stays one (the audit repairs its scale).
        if (!(std::fabs(xform.det()) > 0.0)) throw WzError(eInvalidInput);
        const WzResult result = transformBy(xform);
        if (result != eOk) throw WzError(result);
        // The answer of the same call before the transform is ignored, but here any non-zero
        // answer ends the restore, because the numbers were spoilt by the matrix.
        if (wzKeepSoundHatchData(*this) != 0) throw WzError(eInvalidInput);
    }
    return true;
}

// Builds the hatch completely before the reference is changed. Missing data or a switched-off
// setting answers false quietly; a WzError on the way also becomes a host warning. Only after the
// identity has moved are the old data and the block's entry for the reference removed.
bool wzRestoreHatchFromBlockReference(WzDbBlockReference* pReference)
{
    WzDbDatabase* pDb = pReference ? pReference->database() : nullptr;
    if (!pDb || pReference->objectId().isNull()) return false;
    WzDbHostAppServices* pServices = pDb->appServices();
    // Without host services there is no setting to ask, and the restore goes on.
    if (pServices && !pServices->getRestoreHatchFromBlkRef()) return false;
    const WzResBufPtr pChain = pReference->xData(WzString(u"ACAD"));
    if (!pChain) return false;
    const WzSmartPtr<WzDbHatch> pHatch = WzDbHatch::createObject();
    // Both ids are taken now because the transfer below gives the reference's identity to the
    // hatch; the clean-up and the warning still need them.
    const WzDbObjectId id = pReference->objectId();
    const WzDbObjectId blockId = pReference->blockTableRecord();
    try
    {
        auto* p = static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(pHatch.get()));
        if (!p->restoreFromBlockReference(pHatch.get(), pChain.get(), pReference)) return false;
        // Write access is asked for only once the record has proved readable, so a bad record does
        // not upgrade the reference.
        if (!pReference->isWriteEnabled())
        {
            const WzResult opened = pReference->upgradeOpen();
            if (opened != eOk) throw WzError(opened);
        }
        pReference->transferIdentityTo(pHatch.get());
    }
    catch (const WzError& error)
    {
        if (pServices) pServices->warning(id.stub(), error.code());
        return false;
    }
    // The extended data described the hatch in its old form only.
    const WzResBufPtr pDrop = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
    // A chain holding only the application name removes that application's data, so a later load
    // finds no record to restore from.
    pHatch->setXData(pDrop.get());
    // The id now belongs to a hatch, so the block may no longer list it among its references.
    if (!blockId.isNull()) WzDbBlockTableRecord::removeBlockReferenceFromRecord(blockId, id);
    return true;
}

// --- gradients kept in an xrecord by releases before R2004 ---------------------------------------

namespace
{
// Little-endian values of a gradient chunk; a read past its end is 68.
class GradientChunkReader
{
public:
    // Only a reference is kept: the array, and the chain item that owns it, must outlive the
    // reader.
    explicit GradientChunkReader(const WzArray<std::uint8_t>& bytes) : m_bytes(bytes) {}

    std::uint32_t position() const { return m_at; }
    std::uint32_t size() const { return m_bytes.length(); }
    // count is at most 8: the bytes of one value.
    std::uint64_t take(unsigned count)
    {
        // m_at never passes the length, so the subtraction cannot wrap, whereas m_at + count could
        // for a huge count.
        if (count > 8 || count > m_bytes.length() - m_at) throw WzError_InvalidResBuf();
        std::uint64_t value = 0;
        // The lowest byte comes first: 18 00 00 00 in hexadecimal gives 24.
        for (unsigned i = 0; i < count; ++i) value |= std::uint64_t(m_bytes[m_at + i]) << (8 * i);
        m_at += count;
        return value;
    }
    void skip(unsigned count)
    {
        if (count > m_bytes.length() - m_at) throw WzError_InvalidResBuf();
        m_at += count;
    }
    std::int32_t int32() { return std::int32_t(std::uint32_t(take(4))); }
    // Zero, subnormal, infinite and NaN values read as 0.
    double real()
    {
        const std::uint64_t bits = take(8);
        // The eleven exponent bits of the double: 1.0 has 0x3FF here and passes, while both ends
        // of the range are turned into 0.
        const std::uint64_t exponent = (bits >> 52) & 0x7FF;
        if (exponent == 0 || exponent == 0x7FF) return 0.0;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // count bytes as 8-bit text of the default code page, without its last
    // byte (the terminating zero).
    WzString text(std::int32_t count)
    {
        // The negative test must come first, since the cast would turn -1 into a huge unsigned
        // count.
        if (count < 0 || std::uint32_t(count) > m_bytes.length() - m_at) throw WzError_InvalidResBuf();
        const char* pBytes = reinterpret_cast<const char*>(m_bytes.asArrayPtr()) + m_at;
        // The position moves by the whole count even if the text ends early. A count of 7 for
        // "LINEAR" converts six characters and passes seven bytes.
        m_at += std::uint32_t(count);
        int length = count > 0 ? count - 1 : 0;
        // Text stops at an embedded zero byte.
        for (int i = 0; i < length; ++i)
            if (pBytes[i] == 0) length = i;
        std::u16string wide;
        if (length > 0) WzCharMapper::multiByteToWide(kCodePageSystem, pBytes, length, wide);
        return WzString(wide.c_str());
    }

private:
    const WzArray<std::uint8_t>& m_bytes;
    std::uint32_t m_at = 0;
};

// Both lengths are always present, but text follows a length only when its flag bit is set.
// Records from writeRoundTripColor have flags 0, so they end after the two lengths.
void readRoundTripColor(GradientChunkReader& in, WzCmColor& color)
{
    in.take(8);
    color.setColor(std::uint32_t(in.int32()));
    const std::int32_t flags = in.int32();
    const std::int32_t colorBytes = in.int32();
    const WzString colorName = (flags & 1) ? in.text(colorBytes) : WzString();
    const std::int32_t bookBytes = in.int32();
    const WzString bookName = (flags & 2) ? in.text(bookBytes) : WzString();
    if (!colorName.isEmpty() || !bookName.isEmpty()) (void)color.setNames(colorName, bookName);
}

// The pointer leads into the item itself and is good only as long as the item is held.
const WzArray<std::uint8_t>* chunkOf(const WzResBuf* pItem)
{
    return pItem && (pItem->typeCode() == 1004 || pItem->typeCode() == 310) ? &pItem->binaryChunkValue() : nullptr;
}
} // namespace

// Everything is decoded into locals first, then stored in the hatch, and only then cut from the
// record. A chunk that ends too soon therefore leaves both the hatch and the record as they were.
void WzDbHatchImpl::restoreGradientFromXrecord(WzDbObject* pObject)
{
    RoundTripXrecord record(pObject);
    if (!record.isOpen()) return;
    WzResBufPtr pChain = record.chain();
    WzResBufPtr pBefore, pBefore4;
    const WzResBufPtr pKey = findRoundTripEntry(pChain, WzString(u"Gradient1"), pBefore);
    if (!pKey) return;
    const WzResBufPtr pKey4 = findRoundTripEntry(pChain, WzString(u"Gradient4"), pBefore4);
    try
    {
        const WzResBufPtr pFirst = pKey->next();
        const WzArray<std::uint8_t>* pBytes = chunkOf(pFirst.get());
        if (!pBytes) throw WzError_InvalidResBuf();
        GradientChunkReader in(*pBytes);
        // Passes over the four int32 values that writeGradientRecord puts first.
        in.skip(16);
        const double angle = in.real();
        const double shift = in.real();
        const std::int32_t oneColor = in.int32();
        const double tint = in.real();
        // This is the colour count; it is not used, because the writer stores exactly two value
        // and colour pairs whatever the count says.
        in.int32();
        WzArray<double> values;
        WzArray<WzCmColor> colors;
        for (int i = 0; i < 2; ++i)
        {
            values.append(in.real());
            WzCmColor color;
            readRoundTripColor(in, color);
            colors.append(color);
        }
        WzString name;
        // The fixed part takes 48 bytes and two nameless colours 2 * 32, so a chunk of 112 bytes
        // is used up here and carries no name.
        if (in.position() == in.size())
        {
            // A long name sits in the chunk after the second key.
            const WzArray<std::uint8_t>* pNameBytes = pKey4 ? chunkOf(pKey4->next().get()) : nullptr;
            if (!pNameBytes) throw WzError_InvalidResBuf();
            GradientChunkReader names(*pNameBytes);
            // Two int32 values stand before the text length in the second chunk.
            names.take(8);
            name = names.text(names.int32());
        }
        else
            name = in.text(in.int32());
        m_gradientFill = 1;
        m_patternAngle = angle;
        m_gradientShift = shift;
        m_gradientOneColorMode = oneColor != 0 ? 1 : 0;
        m_gradientTint = tint;
        m_gradientValues = values;
        m_gradientColors = colors;
        m_gradientName = name;
        resetCaches();
    }
    catch (const WzError&)
    {
        // The hatch keeps what it was read with, and the record its data.
        reportRoundTripCut(pObject, WzString(u"Gradient1"));
        return;
    }
    // The gradient's keys and chunks leave the chain; other entries stay.
    const auto cut = [&pChain](const WzResBufPtr& pEntry, const WzResBufPtr& pPrior) {
        // Takes out a key and the one item after it. The rest is held in pAfter before relinking
        // so that it is not released; with no prior item the key was the head, and the chain
        // starts at the rest.
        const WzResBufPtr pAfter = pEntry->next() ? pEntry->next()->next() : WzResBufPtr();
        if (pPrior)
            pPrior->setNextBuffer(pAfter.get());
        else
            pChain = pAfter;
    };
    if (pKey4 && pKey4->next())
    {
        WzResBufPtr pPrior4;
        findRoundTripEntry(pChain, WzString(u"Gradient4"), pPrior4);
        cut(pKey4, pPrior4);
    }
    // Searched again because the first cut may have changed what stands before this key.
    // Gradient1, chunk, Gradient4, chunk, X becomes Gradient1, chunk, X and then X.
    WzResBufPtr pPrior;
    findRoundTripEntry(pChain, WzString(u"Gradient1"), pPrior);
    cut(pKey, pPrior);
    record.finish(pChain);
}
