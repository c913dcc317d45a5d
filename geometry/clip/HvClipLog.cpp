/*
 * Serialises the arguments of clipping calls to an attached stream and raises the clipper's
 * errors. Numbers go out through a few small writers in fixed little-endian form, and larger
 * records are built from those: a presence byte stands before an optional part, and linked lists
 * put a 1 before each element and a 0 after the last. The writers use the stream without testing
 * it, so they may be called only between start and stop.
 */
#include "geometry/clip/HvClipLog.h"

#include <cstring>

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/clip/HvClipIntervals.h"
#include "runtime/streams/WzStreamBuf.h"

namespace HvClip
{
ClipLogger::~ClipLogger()
{
    try
    {
        stop();
    }
    catch (...)
    {
        // A failing stream cannot stop a destructor.
    }
}

bool ClipLogger::start(WzStreamBuf* pStream)
{
    if (m_pStream || !pStream) return false;
    // Attached before the header is written, because u32 writes through m_pStream.
    m_pStream = pStream;
    for (std::uint8_t c : {std::uint8_t('E'), std::uint8_t('C'), std::uint8_t('L'), std::uint8_t('0')})
        m_pStream->writeByte(c);
    u32(0xAABBCCDDu);
    u32(kLogStart);
    return true;
}

void ClipLogger::stop()
{
    if (!m_pStream) return;
    WzStreamBuf* p = m_pStream;
    // Detached before the write, so that a stream that throws here is not written to again by the
    // destructor. The four bytes match u32(kLogEnd), which can no longer be used at this point.
    m_pStream = nullptr;
    const std::uint8_t end[4] = {kLogEnd, 0, 0, 0};
    p->writeBytes(end, 4);
}

void ClipLogger::bytes(const void* p, std::uint32_t n)
{
    m_pStream->writeBytes(p, n);
}

void ClipLogger::u8(std::uint8_t v)
{
    m_pStream->writeByte(v);
}

void ClipLogger::u32(std::uint32_t v)
{
    // Shifting gives the same order on any host: kLogSetPlane comes out as 02 00 00 00, and a
    // segment of -1 as FF FF FF FF.
    const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    bytes(b, 4);
}

namespace
{
void putU64(std::uint8_t* b, std::uint64_t v) noexcept
{
    for (int i = 0; i < 8; ++i) b[i] = std::uint8_t(v >> (8 * i));
}
}  // namespace

void ClipLogger::f64(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    std::uint8_t b[8];
    putU64(b, bits);
    bytes(b, 8);
}

void ClipLogger::id(const void* p)
{
    // The address serves only as an identity and is widened to 8 bytes, so the field has one size
    // on 32 and 64 bit hosts.
    std::uint8_t b[8];
    putU64(b, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)));
    bytes(b, 8);
}

void ClipLogger::point(const WzGePoint3d& p)
{
    f64(p.x);
    f64(p.y);
    f64(p.z);
}

void ClipLogger::vector(const WzGeVector3d& v)
{
    f64(v.x);
    f64(v.y);
    f64(v.z);
}

void ClipLogger::tolerance(const ToleranceOverride* p)
{
    // A null request is written as mode 0 and value 1e-10, the same bytes as an explicit default.
    const ToleranceOverride absent;
    const ToleranceOverride& t = p ? *p : absent;
    u32(static_cast<std::uint32_t>(t.mode));
    f64(t.value);
}

void ClipLogger::param(const ClipParam& p)
{
    f64(p.t);
    u32(static_cast<std::uint32_t>(p.segment));
    u8(p.entering ? 1 : 0);
}

void ClipLogger::intervals(const ClipIntervalList& list)
{
    // An interval unbounded on both sides gives 1 0 0, and the closing 0 follows; an empty list is
    // a lone 0.
    for (const ClipInterval* i = list.pFirst; i; i = i->m_pNext)
    {
        u8(1);
        u8(i->pStart ? 1 : 0);
        if (i->pStart) param(*i->pStart);
        u8(i->pEnd ? 1 : 0);
        if (i->pEnd) param(*i->pEnd);
    }
    u8(0);
}

void ClipLogger::vertex(const ClipVertex& v)
{
    point(v.point);
    u8(v.pData ? 1 : 0);
    if (const ClipVertexData* d = v.pData)
    {
        u32(static_cast<std::uint32_t>(d->id0));
        u32(static_cast<std::uint32_t>(d->id1));
        u32(static_cast<std::uint32_t>(d->id2));
        u32(static_cast<std::uint32_t>(d->flags));
        for (float c : d->color)
        {
            std::uint32_t bits;
            std::memcpy(&bits, &c, 4);
            u32(bits);
        }
        vector(d->normal);
        vector(d->third);
    }
    // Only the presence of a link is recorded, not its content.
    u8(v.pLink ? 1 : 0);
}

void ClipLogger::chain(const ClipChain& c)
{
    for (const ClipVertex* v = c.pFirst; v; v = v->m_pNext)
    {
        u8(1);
        vertex(*v);
    }
    u8(0);
}

void ClipLogger::chains(const ClipChainList& list)
{
    for (const ClipChain* c = list.pFirst; c; c = c->m_pNext)
    {
        u8(1);
        chain(*c);
    }
    u8(0);
}

void ClipLogger::curve(const WzGeCurve3d& c)
{
    // The exact type is written, not the class from classifyCurve: a line, a ray and a segment
    // must be told apart, as a segment carries end points instead of a direction.
    const std::int32_t kind = c.type();
    u32(static_cast<std::uint32_t>(kind));
    switch (kind)
    {
    case kLine3d:
    case kRay3d:
    {
        const auto& l = static_cast<const WzGeLinearEnt3d&>(c);
        point(l.pointOnLine());
        vector(l.direction().normal());
        break;
    }
    case kLineSeg3d:
        point(c.evalPoint(0.0));
        point(c.evalPoint(1.0));
        break;
    case kCircArc3d:
    {
        const auto& a = static_cast<const WzGeCircArc3d&>(c);
        point(a.center());
        vector(a.normal());
        f64(a.radius());
        vector(a.refVec());
        f64(a.startAng());
        f64(a.endAng());
        break;
    }
    case kEllipArc3d:
    {
        const auto& e = static_cast<const WzGeEllipArc3d&>(c);
        point(e.center());
        vector(e.majorAxis());
        f64(e.majorRadius());
        vector(e.minorAxis());
        f64(e.minorRadius());
        f64(e.startAng());
        f64(e.endAng());
        break;
    }
    // Another kind leaves just its number, with no data after it.
    default: break;
    }
}

void ClipLogger::contour(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d& normal, double area)
{
    u32(count);
    for (std::uint32_t i = 0; i < count; ++i) point(pPoints[i]);
    vector(normal);
    f64(area);
}

namespace ClipException
{
ClipExceptionCtx::ClipExceptionCtx(const char* pMessage)
{
    const std::size_t n = pMessage ? std::strlen(pMessage) : 0;
    WzArray<char16_t> text;
    // Each byte becomes one character. Going through unsigned char keeps 0xE9 at 0x00E9; where
    // char is signed it would otherwise become 0xFFE9.
    for (std::size_t i = 0; i < n; ++i) text.append(static_cast<char16_t>(static_cast<unsigned char>(pMessage[i])));
    m_message = WzString(text.asArrayPtr(), static_cast<int>(n));
}

WzString ClipExceptionCtx::description() const
{
    return m_message;
}
}  // namespace ClipException

void raiseClipError(const char* pMessage)
{
    WzSmartPtr<ClipException::ClipExceptionCtx> p =
        WzRxObjectImpl<ClipException::ClipExceptionCtx, ClipException::ClipExceptionCtx>::createObject(pMessage);
    throw WzError(p.get());
}
}  // namespace HvClip
