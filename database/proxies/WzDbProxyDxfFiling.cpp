// Reading a proxy from DXF: the proxy record ("AcDbProxyObject" and the
// entity's, or the "AcDbZombie..." markers of older files) with its class,
// versions, graphics, data bits, string bits and references; or, for a
// record filed under its own class, every group of it kept as DXF data.
// Both directions go through WzDbProxyDxf.fields.def.

#include <algorithm>
#include <cstring>
#include <string>

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/helpers/WzProxyDxfFilers.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/proxies/WzDbProxyEntityImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzRxClassesDictionaryImpl.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
// Every group up to the end of the object's data or its extended data goes
// into the proxy's data in the DXF form of the proxy filers.
void proxyCaptureDxfGroups(WzDbDxfFiler* pFiler, WzDbProxyData& data)
{
    data.m_bDxfData = true;
    data.m_fileVersion = pFiler->fileVersion(&data.m_maintenance);
    WzProxy2OrigDxfFiler out;
    out.openForWriting(pFiler->database(), data);
    while (!pFiler->atEndOfObject() && !pFiler->atExtendedData()) out.copyGroup(pFiler);
    out.close();
}

// The bytes read cut to the bits the record declares. A count past the
// bytes is cut to them, never grows the data; a recover read reports it.
void proxyCutToBits(WzDbObject* pProxy, WzDbDxfFiler* pFiler, WzBitBuffer& buffer, std::uint64_t bits)
{
    const std::uint64_t have = std::uint64_t(buffer.bytes().length()) * 8;
    if (bits > have)
    {
        WzDbFilerController* pController = pFiler->controller();
        if (WzDbAuditInfo* pAudit = pController ? pController->auditInfo() : nullptr)
        {
            auto text = [](const char16_t* pHead, std::uint64_t n) {
                const std::string digits = std::to_string(n);
                return WzString((pHead + std::u16string(digits.begin(), digits.end())).c_str());
            };
            pAudit->errorsFound(1);
            pAudit->reportError(pProxy, text(u"Proxy data bits ", bits), WzString(u"Invalid"), text(u"Set to ", have));
            pAudit->errorsFixed(1);
        }
        bits = have;
    }
    buffer.bytes().setLogicalLength(std::uint32_t((bits + 7) / 8));
    buffer.setBitCount(bits);
}

// A class name registered as one of the marked proxies (the wrappers and the
// DXF zombies) gives its marks to the proxy read under it.
void proxyTakeMarks(WzDbProxyData& data)
{
    if (!data.m_pClass) return;
    WzRxObjectPtr pMade;
    try
    {
        pMade = createObjectOfClass(data.m_pClass->className());
    }
    catch (const WzError&)
    {
        return;
    }
    auto* pOwner = dynamic_cast<WzDbProxyDataOwner*>(pMade.get());
    if (!pOwner) return;
    const WzDbProxyData& marked = pOwner->proxyData();
    if (marked.m_bWrapper)
        data.markAsWrapper(marked.m_pClass.get());
    else if (marked.m_bZombie)
        data.m_bZombie = true;
}

// The graphics bytes of the record become the proxy entity's.
void proxyKeepGraphics(WzDbEntityImpl* pEntity, const WzUInt8Array& graphics)
{
    if (!pEntity || graphics.isEmpty()) return;
    std::memcpy(pEntity->setGraphicsDataSize(graphics.length()), graphics.asArrayPtr(), graphics.length());
}

// --- the groups ---------------------------------------------------------------------------------

constexpr std::uint32_t kDxfChunkBytes = 127;

void proxyWriteChunks(WzDbDxfFiler* pFiler, int code, const WzUInt8Array& bytes, std::uint64_t count)
{
    count = std::min<std::uint64_t>(count, bytes.length());
    for (std::uint64_t i = 0; i < count; i += kDxfChunkBytes)
        pFiler->writeBinaryChunk(code, bytes.asArrayPtr() + i,
                                 std::uint32_t(std::min<std::uint64_t>(kDxfChunkBytes, count - i)));
}

// A size group: the 32-bit code up to version 27, the 64-bit one above.
void proxyWriteSize(WzDbDxfFiler* pFiler, int v, int code32, int code64, std::uint64_t value)
{
    if (before(v, WzDwgVersion::R2010))
        pFiler->writeInt32(code32, std::int32_t(value));
    else
        pFiler->writeInt64(code64, std::int64_t(value));
}

// The stored DXF groups, replayed to the filer.
void proxyReplayDxfData(WzDbDxfFiler* pFiler, const WzDbProxyData& data)
{
    WzDbProxyData stored = data;
    WzProxy2OrigDxfFiler in;
    in.openForReading(pFiler->database(), stored);
    // Each group consumes stored bits: the replay ends with the data.
    while (!in.atEndOfObject()) pFiler->copyGroup(&in);
}

// What the proxy's DXF table files: the proxy's data, the proxy (for
// reports), an entity's record (its graphics) and the entity as drawn (to
// record its graphics again for an older release); what a read gathers (the
// graphics, where the next chunks go, the declared sizes) and how it ends
// (a class that is not there, or the stood-for class's own groups).
struct ProxyDxfFiling
{
    WzDbProxyData& data;
    WzDbObject* pProxy = nullptr;
    WzDbEntityImpl* pEntity = nullptr;
    const WzDbEntity* pDrawn = nullptr;
    WzUInt8Array graphics{};
    WzUInt8Array* pTarget = nullptr;
    std::uint64_t dataBits = 0;
    std::uint64_t stringBits = 0;
    bool stop = false;
    WzResult result = eOk;
    // Both versions of the data as a 95 gives them (ProxyDxfBothVersions).
    std::int32_t versions = 0;
    const WzDbObjectImpl* filedObject() const noexcept { return pEntity; }
    // Whether the record is written anew (not replayed as it was read).
    bool writtenAnew() const noexcept { return !data.m_bWriteAsRead; }
};

// Data read unchanged: its groups replayed as they were read.
struct ProxyDxfAsReadStep
{
    static void writeDxf(WzDbDxfFiler* pFiler, const ProxyDxfFiling& r)
    {
        if (!r.writtenAnew()) proxyReplayDxfData(pFiler, r.data);
    }
};

// The marker (the zombie marker before R14) and the class id of proxies.
struct ProxyDxfMarkerStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, ProxyDxfFiling& r)
    {
        // The groups of the stood-for class follow its own marker.
        if (code != 100) return false;
        if (!r.data.m_bDxfData) return true;
        pFiler->pushBackGroup();
        proxyCutToBits(r.pProxy, pFiler, r.data.m_data, r.dataBits);
        proxyCutToBits(r.pProxy, pFiler, r.data.m_strings, r.stringBits);
        proxyCaptureDxfGroups(pFiler, r.data);
        proxyKeepGraphics(r.pEntity, r.graphics);
        r.stop = true;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ProxyDxfFiling& r)
    {
        if (!r.writtenAnew()) return;
        const bool entity = r.pEntity != nullptr;
        const char16_t* pMarker = before(pFiler->fileVersion(), WzDwgVersion::AC1014)
                                      ? (entity ? u"AcDbZombieEntity" : u"AcDbZombieObject")
                                      : (entity ? u"AcDbProxyEntity" : u"AcDbProxyObject");
        pFiler->writeString(100, WzString(pMarker));
        pFiler->writeInt32(90, entity ? 498 : 499);
    }
};

// The class: 91 its number in the file's class list, or 1 its name. A read
// of a class that is not there ends with eNoClassId (a number is reported
// to the audit of a recover).
struct ProxyDxfClassStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, ProxyDxfFiling& r)
    {
        WzDbProxyData& data = r.data;
        if (code == 1)
        {
            WzDbDatabase* pDb = pFiler->database();
            const WzRxObjectPtr pClass = pDb ? pDb->drawingClasses().getAt(pFiler->readStringValue()) : WzRxObjectPtr();
            data.m_pClass = dynamic_cast<WzRxClass*>(pClass.get());
            if (!data.m_pClass) r.stop = true, r.result = eNoClassId;
            return true;
        }
        if (code != 91) return false;
        const std::int32_t number = pFiler->readInt32();
        WzDbFilerController* pController = pFiler->controller();
        data.m_pClass = pController ? pController->fileClassForNumber(number) : nullptr;
        if (data.m_pClass) return true;
        if (WzDbAuditInfo* pAudit = pController ? pController->auditInfo() : nullptr)
        {
            pAudit->errorsFound(1);
            const std::string digits = std::to_string(number);
            const std::u16string text = u"Proxy Class Id - " + std::u16string(digits.begin(), digits.end());
            pAudit->reportError(r.pProxy, WzString(text.c_str()), WzString(u"Invalid"), WzString(u"Skip"));
            pAudit->errorsFixed(1);
        }
        r.stop = true;
        r.result = eNoClassId;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ProxyDxfFiling& r)
    {
        if (!r.writtenAnew()) return;
        const WzDbProxyData& data = r.data;
        std::uint32_t index = 0xFFFFFFFFu;
        WzDbDatabase* pDb = pFiler->database();
        if (pFiler->controller() && pDb && data.m_pClass) index = pDb->drawingClasses().indexOf(data.m_pClass->className());
        if (index < 0x7FFFFFFFu - 500)
            pFiler->writeInt32(91, std::int32_t(500 + index));
        else
            pFiler->writeString(1, data.m_pClass ? data.m_pClass->className() : WzString());
    }
};

// The versions of the data: 95 both in one number (the maintenance release
// in the high 16 bits) from 2000 until 2018, 71 and 97 apart from 2018 on.
struct ProxyDxfBothVersions
{
    static void after(WzDbDxfFiler*, ProxyDxfFiling& r)
    {
        const std::uint32_t value = std::uint32_t(r.versions);
        r.data.m_fileVersion = int(value & 0xFFFF);
        r.data.m_maintenance = int(value >> 16);
    }
    static std::int32_t written(WzDbDxfFiler*, const ProxyDxfFiling& r)
    {
        return std::int32_t((std::uint32_t(r.data.m_maintenance) << 16) | (std::uint32_t(r.data.m_fileVersion) & 0xFFFF));
    }
};

// An entity's graphics: its size (92, 160 from 2010 on) and its chunks
// (310). A file saved for an older release than it was read from gets the
// graphics recorded anew in that release's records (text, styled text and
// their strings differ); none is the head of an empty graphics stream.
struct ProxyDxfGraphicsStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, ProxyDxfFiling& r)
    {
        if (code == 92)
            pFiler->readInt32();
        else if (code == 160)
            pFiler->readInt64();
        else
            return false;
        r.pTarget = &r.graphics;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ProxyDxfFiling& r)
    {
        if (!r.writtenAnew() || !r.pEntity) return;
        const int v = pFiler->fileVersion();
        const WzDbEntityImpl* pEntity = r.pEntity;
        WzDbDatabase* pDb = pFiler->database();
        std::uint32_t size = 0;
        const std::uint8_t* pBytes = pEntity->graphicsData(size);
        WzUInt8Array graphics;
        const int source = pDb ? pDb->sourceFileVersion() : 0;
        bool rerecorded = false;
        if (size && r.pDrawn && pFiler->controller() && since(v, WzDwgVersion::R2004) && v < source)
        {
            r.pEntity->makeProxyGraphics(const_cast<WzDbEntity*>(r.pDrawn), graphics, v);
            rerecorded = graphics.length() > 8;
            if (!rerecorded) graphics.setLogicalLength(0);
        }
        if (!rerecorded && size == 0)
        {
            const std::uint8_t empty[8] = {8, 0, 0, 0, 0, 0, 0, 0};
            for (std::uint8_t b : empty) graphics.append(b);
        }
        else if (!rerecorded)
            for (std::uint32_t i = 0; i < size; ++i) graphics.append(pBytes[i]);
        proxyWriteSize(pFiler, v, 92, 160, graphics.length());
        proxyWriteChunks(pFiler, 310, graphics, graphics.length());
    }
};

// The data: DXF data replays its stored groups; other data writes the
// string bits apart from 2007 on (96, 162 from 2010 on, chunks 311) or
// inside the data bits for an older target, then the data bits (93, 161
// from 2010 on, chunks 310). A read takes each chunk to what the last size
// named.
struct ProxyDxfDataStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, ProxyDxfFiling& r)
    {
        WzDbProxyData& data = r.data;
        switch (code)
        {
        case 93: r.dataBits = std::uint32_t(pFiler->readInt32()); r.pTarget = &data.m_data.bytes(); return true;
        case 161: r.dataBits = std::uint64_t(pFiler->readInt64()); r.pTarget = &data.m_data.bytes(); return true;
        case 96: r.stringBits = std::uint32_t(pFiler->readInt32()); r.pTarget = &data.m_strings.bytes(); return true;
        case 162: r.stringBits = std::uint64_t(pFiler->readInt64()); r.pTarget = &data.m_strings.bytes(); return true;
        case 310:
        case 311:
        {
            const WzUInt8Array chunk = pFiler->readBinaryChunk();
            if (r.pTarget)
                for (std::uint8_t b : chunk) r.pTarget->append(b);
            return true;
        }
        default: return false;
        }
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ProxyDxfFiling& r)
    {
        if (!r.writtenAnew()) return;
        const WzDbProxyData& data = r.data;
        if (data.m_bDxfData)
        {
            proxyReplayDxfData(pFiler, data);
            return;
        }
        const int v = pFiler->fileVersion();
        WzBitBuffer bits(data.m_data.bytes(), data.m_data.validBitCount());
        const WzBitBuffer strings(data.m_strings.bytes(), data.m_strings.validBitCount());
        if (before(v, WzDwgVersion::AC1021) && since(data.m_fileVersion, WzDwgVersion::R2007))
            WzBitBuffer::appendStringPart(bits, strings);
        else if (since(v, WzDwgVersion::AC1021) && strings.bitCount() > 0)
        {
            proxyWriteSize(pFiler, v, 96, 162, strings.bitCount());
            proxyWriteChunks(pFiler, 311, strings.bytes(), (strings.bitCount() + 7) / 8);
        }
        proxyWriteSize(pFiler, v, 93, 161, bits.bitCount());
        if (bits.bitCount() != 0) proxyWriteChunks(pFiler, 310, bits.bytes(), (bits.bitCount() + 7) / 8);
    }
};

// The references, 330 to 360 by kind, then 94 0 after them.
struct ProxyDxfReferencesStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, ProxyDxfFiling& r)
    {
        if (code != 330 && code != 340 && code != 350 && code != 360) return false;
        WzDbProxyReference reference;
        reference.m_id = pFiler->readObjectId();
        reference.m_type = WzDb::ReferenceType((code - 330) / 10);
        r.data.m_references.append(reference);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ProxyDxfFiling& r)
    {
        const WzDbProxyData& data = r.data;
        if (!r.writtenAnew() || data.m_bDxfData) return;
        for (const WzDbProxyReference& reference : data.m_references)
            pFiler->writeObjectId(330 + 10 * int(reference.m_type & 3), reference.m_id);
        if (!data.m_references.isEmpty()) pFiler->writeInt32(94, 0);
    }
};

// The rows of WzDbProxyDxf.fields.def as visits.
#define WZ_ROWS ProxyDxfRows
#define WZ_ROWS_TABLE "database/proxies/WzDbProxyDxf.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// After the groups: data that is not DXF data is cut to the bits declared;
// a 2000 or 2004 file keeps the text of 2007-and-later data inside the
// bits (data whose end is no string part stays as read); the graphics
// become the entity's.
void proxyEndDxfRecord(WzDbDxfFiler* pFiler, ProxyDxfFiling& r)
{
    WzDbProxyData& data = r.data;
    if (!data.m_bDxfData)
    {
        proxyCutToBits(r.pProxy, pFiler, data.m_data, r.dataBits);
        proxyCutToBits(r.pProxy, pFiler, data.m_strings, r.stringBits);
        const int v = pFiler->fileVersion();
        if (!data.m_bWrapper && since(data.m_fileVersion, WzDwgVersion::AC1021) && since(v, WzDwgVersion::R2000) &&
            before(v, WzDwgVersion::R2007) && data.m_strings.bitCount() == 0)
        {
            try
            {
                WzBitBuffer::splitStringPart(data.m_data, data.m_strings);
            }
            catch (const WzError&)
            {
                // Bits whose end is no string part are kept as read.
                data.m_strings.clear();
            }
        }
    }
    proxyKeepGraphics(r.pEntity, r.graphics);
}

// The groups up to the end of the object or its extended data; those no
// row or step takes are passed over.
WzResult proxyReadDxfRecord(WzDbObject* pProxy, WzDbProxyData& data, WzDbDxfFiler* pFiler, WzDbEntityImpl* pEntity)
{
    data.m_data.clear();
    data.m_strings.clear();
    data.m_references.setLogicalLength(0);
    data.m_bDxfData = false;
    ProxyDxfFiling filing{data, pProxy, pEntity};
    while (!pFiler->atEndOfObject() && !pFiler->atExtendedData())
    {
        const int code = pFiler->nextGroupCode();
        wzfields::readDxfGroupRows(pFiler, code, filing, ProxyDxfRows{});
        if (filing.stop) return filing.result;
    }
    proxyEndDxfRecord(pFiler, filing);
    return eOk;
}

WzResult proxyReadDxfFields(WzDbObject* pProxy, WzDbProxyData& data, WzDbDxfFiler* pFiler, WzDbEntityImpl* pEntity,
                            const char16_t* pMarker, const char16_t* pOlderMarker)
{
    WzResult result = eOk;
    if (pFiler->atSubclassData(WzString(pMarker)) || pFiler->atSubclassData(WzString(pOlderMarker)))
        result = proxyReadDxfRecord(pProxy, data, pFiler, pEntity);
    else
        proxyCaptureDxfGroups(pFiler, data);
    if (result != eOk) return result;
    if (!data.m_pClass) return eNoClassId;
    proxyTakeMarks(data);
    return eOk;
}
void proxyWriteDxfFields(WzDbDxfFiler* pFiler, const WzDbProxyData& data, const WzDbEntityImpl* pEntity,
                         const WzDbEntity* pDrawn)
{
    const WzProxyWriteAsReadReset reset{data};
    ProxyDxfFiling filing{const_cast<WzDbProxyData&>(data), nullptr, const_cast<WzDbEntityImpl*>(pEntity), pDrawn};
    wzfields::writeDxfTable(pFiler, filing, ProxyDxfRows{});
}
} // namespace

void WzDbProxyEntity::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    const WzDbProxyData& data = static_cast<const WzDbProxyEntityImpl*>(m_pImpl)->m_data;
    // R12 has no proxies: nothing of the entity is written.
    if (before(pFiler->fileVersion(), WzDwgVersion::R13))
    {
        data.m_bWriteAsRead = false;
        return;
    }
    WzDbEntity::writeDxfFields(pFiler);
    proxyWriteDxfFields(pFiler, data, static_cast<const WzDbEntityImpl*>(m_pImpl), this);
}

void WzDbProxyObject::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    proxyWriteDxfFields(pFiler, static_cast<const WzDbProxyObjectImpl*>(m_pImpl)->m_data, nullptr, nullptr);
}

WzResult WzDbProxyObject::readDxf(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbObject::readDxf(pFiler);
    if (result == eOk) queueProxyRestore(this, pFiler);
    return result;
}

WzResult WzDbProxyEntity::readDxf(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDxf(pFiler);
    if (result == eOk) queueProxyRestore(this, pFiler);
    return result;
}

WzResult WzDbProxyObject::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    return proxyReadDxfFields(this, proxyData(), pFiler, nullptr, u"AcDbProxyObject", u"AcDbZombieObject");
}

WzResult WzDbProxyEntity::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    return proxyReadDxfFields(this, proxyData(), pFiler, static_cast<WzDbEntityImpl*>(m_pImpl), u"AcDbProxyEntity",
                              u"AcDbZombieEntity");
}
