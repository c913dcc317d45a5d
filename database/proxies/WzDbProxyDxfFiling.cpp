// Reading a proxy from DXF: the proxy record ("AcDbProxyObject" and the
// entity's, or the "AcDbZombie..." markers of older files) with its class,
// versions, graphics, data bits, string bits and references; or, for a
// record filed under its own class, every group of it kept as DXF data.

#include <cstring>
#include <string>

#include "database/audit/WzDbAuditInfo.h"
#include "database/fileio/WzDbFilerController.h"
#include "database/fileio/helpers/WzProxyDxfFilers.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/proxies/WzDbProxyEntityImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzRxClassesDictionaryImpl.h"
#include "runtime/WzError.h"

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

// The bytes read cut to the bits the record declares (never past the bytes).
void proxyCutToBits(WzBitBuffer& buffer, std::uint64_t bits)
{
    const std::uint64_t have = std::uint64_t(buffer.bytes().length()) * 8;
    if (bits > have) bits = have;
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

WzResult proxyReadDxfRecord(WzDbObject* pProxy, WzDbProxyData& data, WzDbDxfFiler* pFiler, WzDbEntityImpl* pEntity)
{
    data.m_data.clear();
    data.m_strings.clear();
    data.m_references.setLogicalLength(0);
    data.m_bDxfData = false;
    WzUInt8Array graphics;
    WzUInt8Array* pTarget = nullptr;
    std::uint64_t dataBits = 0, stringBits = 0;
    while (!pFiler->atEndOfObject() && !pFiler->atExtendedData())
    {
        const int code = pFiler->nextGroupCode();
        switch (code)
        {
        case 1:
        {
            WzDbDatabase* pDb = pFiler->database();
            const WzRxObjectPtr pClass = pDb ? pDb->drawingClasses().getAt(pFiler->readStringValue()) : WzRxObjectPtr();
            data.m_pClass = dynamic_cast<WzRxClass*>(pClass.get());
            if (!data.m_pClass) return eNoClassId;
            break;
        }
        case 91:
        {
            const std::int32_t number = pFiler->readInt32();
            WzDbFilerController* pController = pFiler->controller();
            data.m_pClass = pController ? pController->fileClassForNumber(number) : nullptr;
            if (data.m_pClass) break;
            if (WzDbAuditInfo* pAudit = pController ? pController->auditInfo() : nullptr)
            {
                pAudit->errorsFound(1);
                const std::string digits = std::to_string(number);
                const std::u16string text = u"Proxy Class Id - " + std::u16string(digits.begin(), digits.end());
                pAudit->reportError(pProxy, WzString(text.c_str()), WzString(u"Invalid"), WzString(u"Skip"));
                pAudit->errorsFixed(1);
            }
            return eNoClassId;
        }
        case 70: data.m_bDxfData = pFiler->readInt16() != 0; break;
        case 71: data.m_fileVersion = pFiler->readInt16(); break;
        case 95:
        {
            const std::uint32_t value = std::uint32_t(pFiler->readInt32());
            data.m_fileVersion = int(value & 0xFFFF);
            data.m_maintenance = int(value >> 16);
            break;
        }
        case 97: data.m_maintenance = pFiler->readInt32(); break;
        case 92:
        case 160:
            if (code == 92)
                pFiler->readInt32();
            else
                pFiler->readInt64();
            pTarget = &graphics;
            break;
        case 93: dataBits = std::uint32_t(pFiler->readInt32()); pTarget = &data.m_data.bytes(); break;
        case 161: dataBits = std::uint64_t(pFiler->readInt64()); pTarget = &data.m_data.bytes(); break;
        case 96: stringBits = std::uint32_t(pFiler->readInt32()); pTarget = &data.m_strings.bytes(); break;
        case 162: stringBits = std::uint64_t(pFiler->readInt64()); pTarget = &data.m_strings.bytes(); break;
        case 310:
        case 311:
        {
            const WzUInt8Array chunk = pFiler->readBinaryChunk();
            if (pTarget)
                for (std::uint8_t b : chunk) pTarget->append(b);
            break;
        }
        case 330:
        case 340:
        case 350:
        case 360:
        {
            WzDbProxyReference reference;
            reference.m_id = pFiler->readObjectId();
            reference.m_type = WzDb::ReferenceType((code - 330) / 10);
            data.m_references.append(reference);
            break;
        }
        case 100:
            // The groups of the stood-for class follow its own marker.
            if (!data.m_bDxfData) break;
            pFiler->pushBackGroup();
            proxyCutToBits(data.m_data, dataBits);
            proxyCutToBits(data.m_strings, stringBits);
            proxyCaptureDxfGroups(pFiler, data);
            proxyKeepGraphics(pEntity, graphics);
            return eOk;
        default: break;
        }
    }
    if (!data.m_bDxfData)
    {
        proxyCutToBits(data.m_data, dataBits);
        proxyCutToBits(data.m_strings, stringBits);
    }
    proxyKeepGraphics(pEntity, graphics);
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
} // namespace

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
