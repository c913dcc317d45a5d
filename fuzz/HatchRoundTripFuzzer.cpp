// Decodes bytes into the round-trip records of older releases and runs the
// load steps that read them: the pre-R14 "ACAD" chain of a block reference
// (rebuilt into a hatch) and the gradient chunks of the round-trip xrecord.
// Layout of an input:
//   byte 0  bit 0: gradient chunks instead of a chain; bit 1 (chain): start
//           with a sound record head, so that the loops are reached
//   chain:  items of one byte code (1000, 1002, 1005, 1010, 1011, 1040,
//           1070, 1071 by its low 3 bits) and a value (strings from a table
//           of the record's words, numbers of 1, 2, 4 or 8 bytes)
//   chunks: byte 1 the length of the first chunk; the bytes of both chunks,
//           the second after the key "Gradient4" when byte 0 bit 1 is set
// Checks: a rebuilt hatch holds finite loops and pattern lines, a restored
// gradient finite values; every failure is a WzError.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "database/blockref/WzDbBlockReference.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
WzRxSystemServices* g_pRoundTripSystem = nullptr;
WzDbDatabase* g_pRoundTripDb = nullptr;
// One resident reference and one resident hatch serve every input, so that
// an input adds nothing to the database that stays.
WzDbBlockReference* g_pReference = nullptr;
WzDbHatch* g_pGradientHatch = nullptr;

[[noreturn]] void fail() { std::abort(); }

struct Input
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool done() const { return pos >= size; }
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    std::uint64_t bytes(unsigned count)
    {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < count; ++i) v |= std::uint64_t(byte()) << (8 * i);
        return v;
    }
    double real()
    {
        const std::uint8_t kind = byte();
        if ((kind & 1) == 0) return double(std::int8_t(kind)) / 4.0;
        const std::uint64_t bits = bytes(8);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
};

class ChainBuilder
{
public:
    ChainBuilder() : m_pHead(WzResBuf::newStringBuffer(1001, WzString(u"ACAD"))), m_pLast(m_pHead) {}
    void add(const WzResBufPtr& p)
    {
        m_pLast->setNextBuffer(p.get());
        m_pLast = p;
    }
    void text(std::int32_t code, const char16_t* s) { add(WzResBuf::newStringBuffer(code, WzString(s))); }
    void i16(int v) { add(WzResBuf::newInt16Buffer(1070, std::int16_t(v))); }
    void i32(int v) { add(WzResBuf::newInt32Buffer(1071, v)); }
    void real(double v) { add(WzResBuf::newDoubleBuffer(1040, v)); }
    void point(std::int32_t code, double x, double y, double z) { add(WzResBuf::newPointBuffer(code, x, y, z)); }
    const WzResBufPtr& head() const { return m_pHead; }

private:
    WzResBufPtr m_pHead;
    WzResBufPtr m_pLast;
};

const char16_t* const kWords[] = {u"HATCH", u"{", u"}", u"R14_HATCH_DATA", u"ASC_BOUNDS", u"ASC_SEEDPOINT",
                                  u"SOLID", u"ANSI31,_O", u"ANSI31,_I", u"", u"24F", u"USER"};

void appendItem(Input& in, ChainBuilder& chain)
{
    const std::uint8_t kind = in.byte();
    switch (kind & 7)
    {
    case 0:
    case 1:
        chain.text((kind & 7) == 0 ? 1000 : 1002, kWords[(kind >> 3) % (sizeof kWords / sizeof kWords[0])]);
        break;
    case 2:
    {
        WzResBufPtr p = WzResBuf::newBuffer(1005);
        p->setHandleValue(in.bytes(2));
        chain.add(p);
        break;
    }
    case 3:
    case 4:
        chain.point((kind & 7) == 3 ? 1010 : 1011, in.real(), in.real(), in.real());
        break;
    case 5:
        chain.real(in.real());
        break;
    case 6:
        chain.i16(std::int16_t(in.bytes(kind & 8 ? 2 : 1)));
        break;
    default:
        chain.i32(std::int32_t(kind & 8 ? in.bytes(4) : in.byte()));
        break;
    }
}

bool finite(const WzGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void checkHatch(const WzDbHatchImpl& r)
{
    for (const WzDbHatchLoop& loop : r.m_loops)
    {
        for (const WzGePoint2d& v : loop.m_vertices)
            if (!finite(v)) fail();
        for (const WzDbHatchEdge& e : loop.m_edges)
            if (!finite(e.m_start) || !finite(e.m_end) || !std::isfinite(e.m_radius)) fail();
    }
    for (const WzHatchPatternLine& line : r.m_patternLines)
        if (!std::isfinite(line.angle) || !finite(line.basePoint)) fail();
    if (!std::isfinite(r.m_patternScale) || !std::isfinite(r.m_patternAngle)) fail();
}

void runChain(Input& in, bool soundHead)
{
    ChainBuilder chain;
    if (soundHead)
    {
        if (in.byte() & 1) chain.text(1002, u"{");
        else
        {
            chain.text(1000, u"HATCH");
            chain.text(1002, u"{");
            chain.i16(19);
            chain.text(1000, u"ANSI31");
            chain.real(1.0);
            chain.real(0.0);
        }
        chain.text(1000, u"R14_HATCH_DATA");
        chain.text(1000, u"24F");
        chain.point(1011, 1, 0, 0);
        chain.point(1011, 0, 1, 0);
        chain.point(1011, 0, 0, 1);
    }
    // Every item takes at least one byte: the chain stays input-sized.
    while (!in.done()) appendItem(in, chain);
    const WzSmartPtr<WzDbHatch> pHatch = WzDbHatch::createObject();
    auto& r = *static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(pHatch.get()));
    try
    {
        if (r.restoreFromBlockReference(pHatch.get(), chain.head().get(), g_pReference)) checkHatch(r);
    }
    catch (const WzError&)
    {
        // The load step reports it and keeps the reference.
    }
}

void runChunks(Input& in, bool twoChunks)
{
    const std::size_t first = in.byte();
    WzArray<std::uint8_t> a, b;
    for (std::size_t i = 0; i < first && !in.done(); ++i) a.append(in.byte());
    while (!in.done()) b.append(in.byte());
    const WzResBufPtr pChain = WzResBuf::newStringBuffer(102, WzString(u"Gradient1"));
    WzResBufPtr pItem = WzResBuf::newBuffer(1004);
    pItem->setBinaryChunkValue(a);
    pChain->setNextBuffer(pItem.get());
    if (twoChunks)
    {
        const WzResBufPtr pKey = WzResBuf::newStringBuffer(102, WzString(u"Gradient4"));
        pItem->setNextBuffer(pKey.get());
        const WzResBufPtr pSecond = WzResBuf::newBuffer(1004);
        pSecond->setBinaryChunkValue(b);
        pKey->setNextBuffer(pSecond.get());
    }
    WzDbHatch* pHatch = g_pGradientHatch;
    auto& r = *static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(pHatch));
    r.m_gradientFill = 0;
    r.m_patternAngle = r.m_gradientShift = r.m_gradientTint = 0.0;
    r.m_gradientValues.setLogicalLength(0);
    try
    {
        const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(pHatch, WzString(u"ACAD_XREC_ROUNDTRIP"), 1);
        if (pRecord) pRecord->setDataChain(pChain.get());
        r.restoreGradientFromXrecord(pHatch);
        if (!std::isfinite(r.m_patternAngle) || !std::isfinite(r.m_gradientShift) || !std::isfinite(r.m_gradientTint))
            fail();
        for (double v : r.m_gradientValues)
            if (!std::isfinite(v)) fail();
    }
    catch (const WzError&)
    {
        // Reported by the load step; the hatch stays as read.
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    g_pRoundTripSystem = new WzStaticRxObject<RxSystemServicesImpl>();
    engineInitialize(g_pRoundTripSystem);
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    pDb->createDefaultObjects(0);
    g_pRoundTripDb = pDb.detach();
    WzSmartPtr<WzDbBlockReference> pReference = WzDbBlockReference::createObject();
    g_pRoundTripDb->addObject(pReference.get(), g_pRoundTripDb->modelSpaceBlockId());
    g_pReference = pReference.detach();
    WzSmartPtr<WzDbHatch> pHatch = WzDbHatch::createObject();
    g_pRoundTripDb->addObject(pHatch.get(), g_pRoundTripDb->modelSpaceBlockId());
    g_pGradientHatch = pHatch.detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096) return 0;
    Input in{data, size};
    const std::uint8_t head = in.byte();
    if (head & 1)
        runChunks(in, (head & 2) != 0);
    else
        runChain(in, (head & 2) != 0);
    return 0;
}
