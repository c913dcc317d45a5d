// Reading and writing a proxy's own DWG data: with a file filer the stored
// proxy record (header by version, then the data bits, the string part and
// the handle references) or, for the record of a class the reader does not
// know, the raw rest of the record; with in-memory filers (copy, undo,
// clone) the proxy's whole state in a layout of its own.

#include <cstdint>
#include <algorithm>
#include <string>

#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzBitBuffer.h"
#include "database/filing/WzDbProxyData.h"
#include "database/filing/WzDwgInController.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/helpers/WzProxyDxfFilers.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/proxies/WzDbProxyEntityImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzRxClassesDictionaryImpl.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/objects/WzRxDictionary.h"
#include "database/objects/WzDbColor.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr std::int32_t kProxyEntityClassId = 498;
constexpr std::int32_t kProxyObjectClassId = 499;
// A class number the file lists; from 500 the drawing's class list, below
// the built-in object types.
WzRxClass* proxyClassForNumber(WzDbDwgFiler* pFiler, std::int32_t number, int dataVersion)
{
    WzDbDatabase* pDb = pFiler->database();
    if (number >= 500 && pDb)
    {
        const WzRxObjectPtr pEntry = pDb->drawingClasses().getAtIndex(std::uint32_t(number - 500));
        if (auto* pClass = dynamic_cast<WzRxClass*>(pEntry.get())) return pClass;
    }
    if (number == 83 && dataVersion == WzDwgVersion::AC1018) return WzDbColor::desc();
    throw WzError(eNoClassId);
}

// The drawing's class of that name (the file's list is not kept by name).
WzRxObjectPtr drawingClassNamed(WzDbDatabase* pDb, const WzString& name)
{
    WzRxClassesDictionaryImpl& classes = pDb->drawingClasses();
    const std::uint32_t n = classes.numEntries();
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const WzRxObjectPtr pEntry = classes.getAtIndex(i);
        const auto* pClass = dynamic_cast<const WzRxClass*>(pEntry.get());
        if (pClass && pClass->className() == name) return pEntry;
    }
    return WzRxObjectPtr();
}

void readVersionFields(WzDbDwgFiler* pFiler, WzDbProxyData& data)
{
    if (before(pFiler->fileVersion(), WzDwgVersion::R2018))
    {
        const std::uint32_t both = std::uint32_t(pFiler->readInt32());
        data.m_fileVersion = int(both & 0xFFFF);
        data.m_maintenance = int(both >> 16);
        return;
    }
    data.m_fileVersion = pFiler->readInt16();
    data.m_maintenance = pFiler->readInt32();
}

void writeVersionFields(WzDbDwgFiler* pFiler, const WzDbProxyData& data)
{
    if (before(pFiler->fileVersion(), WzDwgVersion::R2018))
    {
        pFiler->writeInt32(std::int32_t((std::uint32_t(data.m_maintenance) << 16) | (std::uint32_t(data.m_fileVersion) & 0xFFFF)));
        return;
    }
    pFiler->writeInt16(std::int16_t(data.m_fileVersion));
    pFiler->writeInt32(data.m_maintenance);
}

// The record's rest: data bits to the data end, the string part, and the
// handle references up to the last whole byte of the handle part.
void readRecordRest(WzDbDwgFiler* pFiler, WzDbProxyData& data)
{
    data.m_data.clear();
    data.m_strings.clear();
    data.m_references.setLogicalLength(0);
    pFiler->readRecordRest(data.m_data, data.m_strings, data.m_references);
}

// What the proxy's table files: the proxy's data, whether its class was
// known before the read (then a file read keeps it and takes the versions of
// the file), and whether it is an entity (its class id in a file record).
struct ProxyFiling
{
    WzDbProxyData& data;
    const WzDbObjectImpl* pImpl;
    bool hadClass = false;
    bool entity = false;
    // What a read of the in-memory layout found: the class name, and both
    // versions in one number before 2018 (the steps below store them).
    WzString className{};
    std::int32_t versions = 0;
    const WzDbObjectImpl* filedObject() const noexcept { return pImpl; }
};

void writeTypedReference(WzDbDwgFiler* pFiler, const WzDbProxyReference& r)
{
    switch (r.m_type)
    {
    case WzDb::kSoftOwnershipRef: pFiler->writeSoftOwnershipId(r.m_id); break;
    case WzDb::kHardOwnershipRef: pFiler->writeHardOwnershipId(r.m_id); break;
    case WzDb::kHardPointerRef: pFiler->writeHardPointerId(r.m_id); break;
    default: pFiler->writeSoftPointerId(r.m_id); break;
    }
}

// The bits of a buffer as they stand; a count past the bytes (hostile data)
// writes the bytes there are.
void writeStoredBits(WzDbDwgFiler* pFiler, const WzBitBuffer& bits)
{
    pFiler->writeBits(WzBitBuffer(bits.bytes(), bits.validBitCount()));
}

// DXF data whose string part does not suit the target (text apart for a
// 2004-or-older target, or none apart for a newer one) is coded again group
// by group into the output; other data goes as it stands.
bool writeRecodedDxfData(WzDbDwgFiler* pFiler, const WzDbProxyData& data, int v)
{
    const bool hasStrings = data.m_strings.validBitCount() > 0;
    if (!data.m_bDxfData || hasStrings == (since(v, WzDwgVersion::R2007))) return false;
    WzDbProxyData stored = data;
    WzProxy2OrigDxfFiler in;
    in.openForReading(pFiler->database(), stored);
    WzProxy2ProxyDxfFiler out;
    out.attachStream(pFiler);
    // Each group consumes stored bits: the copy ends with the data.
    while (!in.atEndOfObject()) out.copyGroup(&in);
    out.finishAttached();
    return true;
}

// --- file records ---------------------------------------------------------------------------

// The class and versions of the record: before 2000 the class id and the
// class number; from 2000 the number, from 2004 the class name, the versions
// of the data and whether it is DXF data (then the class id and number
// again). A proxy whose class was known keeps it and takes the file's
// versions. A write of data read unchanged writes none of this again.
struct ProxyFileClassStep
{
    static void readDwg(WzDbDwgFiler* pFiler, ProxyFiling& r)
    {
        WzDbProxyData& data = r.data;
        const int v = pFiler->fileVersion();
        data.m_bDxfData = false;
        if (r.hadClass)
            data.m_fileVersion = pFiler->fileVersion(&data.m_maintenance);
        else if (before(v, WzDwgVersion::R2000))
        {
            pFiler->readInt32();  // the class id
            const std::int32_t number = pFiler->readInt32();
            data.m_fileVersion = v;
            data.m_maintenance = 0;
            data.m_bDxfData = true;
            data.m_pClass = proxyClassForNumber(pFiler, number, v);
        }
        else
        {
            std::int32_t number = pFiler->readInt32();
            if (since(v, WzDwgVersion::R2004)) pFiler->readString();
            readVersionFields(pFiler, data);
            data.m_bDxfData = pFiler->readBool();
            if (data.m_bDxfData)
            {
                pFiler->readInt32();
                number = pFiler->readInt32();
            }
            data.m_pClass = proxyClassForNumber(pFiler, number, data.m_fileVersion);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const ProxyFiling& r)
    {
        const WzDbProxyData& data = r.data;
        if (data.m_bWriteAsRead) return;
        const int v = pFiler->fileVersion();
        const std::int32_t classId = r.entity ? kProxyEntityClassId : kProxyObjectClassId;
        std::int32_t number = 0;
        if (WzDbDatabase* pDb = pFiler->database(); pDb && data.m_pClass)
        {
            const std::uint32_t index = pDb->drawingClasses().indexOf(data.m_pClass->className());
            if (index < 0x7FFFFFFFu - 500) number = std::int32_t(500 + index);
        }
        if (before(v, WzDwgVersion::R2000))
        {
            pFiler->writeInt32(classId);
            pFiler->writeInt32(number);
            return;
        }
        pFiler->writeInt32(number);
        if (since(v, WzDwgVersion::R2004))
            pFiler->writeString(WzString(u"cn:") + (data.m_pClass ? data.m_pClass->className() : WzString()));
        writeVersionFields(pFiler, data);
        pFiler->writeBool(data.m_bDxfData);
        if (data.m_bDxfData)
        {
            pFiler->writeInt32(classId);
            pFiler->writeInt32(number);
        }
    }
};

// The opaque data. A read takes the rest of the record: the data bits to
// the data end, the string part and the handle references up to the last
// whole byte of the handle part; a 2000 or 2004 file keeps the text of
// 2007-and-later data inside the data bits, which is taken out into the
// string part. A write recodes DXF data whose string part does not suit
// the target, else writes the stored bits as they stand (a target of
// another version keeps the data's own version fields); text of
// 2007-and-later data goes to the target's string part, or back into the
// bits for an older target.
struct ProxyFileDataStep
{
    static void readDwg(WzDbDwgFiler* pFiler, ProxyFiling& r)
    {
        WzDbProxyData& data = r.data;
        const int v = pFiler->fileVersion();
        readRecordRest(pFiler, data);
        if (!data.m_bDxfData && since(v, WzDwgVersion::R2000) && before(v, WzDwgVersion::R2007) &&
            since(data.m_fileVersion, WzDwgVersion::AC1021) && data.m_strings.bitCount() == 0)
            WzBitBuffer::splitStringPart(data.m_data, data.m_strings);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const ProxyFiling& r)
    {
        writeData(pFiler, r.data);
        // The handle references, each of its kind (read with the data).
        for (const WzDbProxyReference& reference : r.data.m_references) writeTypedReference(pFiler, reference);
    }
    static void writeData(WzDbDwgFiler* pFiler, const WzDbProxyData& data)
    {
        const int v = pFiler->fileVersion();
        if (writeRecodedDxfData(pFiler, data, v)) return;
        if (!data.m_bDxfData && before(v, WzDwgVersion::R2007) && since(data.m_fileVersion, WzDwgVersion::R2007))
        {
            WzBitBuffer merged(data.m_data.bytes(), data.m_data.validBitCount());
            WzBitBuffer::appendStringPart(merged,
                                          WzBitBuffer(data.m_strings.bytes(), data.m_strings.validBitCount()));
            writeStoredBits(pFiler, merged);
            return;
        }
        writeStoredBits(pFiler, data.m_data);
        if (since(v, WzDwgVersion::R2007) && data.m_strings.validBitCount() > 0)
            pFiler->writeStringPartBits(WzBitBuffer(data.m_strings.bytes(), data.m_strings.validBitCount()));
    }
};

// --- in-memory layout -----------------------------------------------------------------------

// The class by name: in-memory records never hold addresses. A read keeps
// the same class object when it is still the proxy's, else looks the name
// up in the drawing's classes, then in the runtime's.
struct ProxyClassName
{
    static void after(WzDbDwgFiler* pFiler, ProxyFiling& r)
    {
        WzDbProxyData& data = r.data;
        const WzString& className = r.className;
        if (className.isEmpty() || (data.m_pClass && data.m_pClass->className() == className)) return;
        WzDbDatabase* pDb = pFiler->database();
        WzRxObjectPtr pEntry = pDb ? drawingClassNamed(pDb, className) : WzRxObjectPtr();
        if (!pEntry)
            if (WzRxDictionary* pClasses = rxClassDictionaryPointer()) pEntry = pClasses->getAt(className);
        if (auto* pClass = dynamic_cast<WzRxClass*>(pEntry.get())) data.m_pClass = pClass;
    }
    static WzString written(WzDbDwgFiler*, const ProxyFiling& r)
    {
        return r.data.m_pClass ? r.data.m_pClass->className() : WzString();
    }
};

// Before 2018 both versions in one number: the maintenance release in the
// high 16 bits.
struct ProxyBothVersions
{
    static void after(WzDbDwgFiler*, ProxyFiling& r)
    {
        const std::uint32_t both = std::uint32_t(r.versions);
        r.data.m_fileVersion = int(both & 0xFFFF);
        r.data.m_maintenance = int(both >> 16);
    }
    static std::int32_t written(WzDbDwgFiler*, const ProxyFiling& r)
    {
        return std::int32_t((std::uint32_t(r.data.m_maintenance) << 16) | (std::uint32_t(r.data.m_fileVersion) & 0xFFFF));
    }
};

// The count and the references, each a byte of its kind and the id. Each
// reference consumes its bytes: a count past the data ends in the filer's
// end-of-data error, not in a large allocation.
struct ProxyMemoryReferencesStep
{
    static void readDwg(WzDbDwgFiler* pFiler, ProxyFiling& r)
    {
        WzDbProxyData& data = r.data;
        const std::uint32_t count = std::uint32_t(pFiler->readInt32());
        data.m_references.setLogicalLength(0);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            WzDbProxyReference reference;
            reference.m_type = WzDb::ReferenceType(pFiler->readUInt8() & 3);
            switch (reference.m_type)
            {
            case WzDb::kSoftOwnershipRef: reference.m_id = pFiler->readSoftOwnershipId(); break;
            case WzDb::kHardOwnershipRef: reference.m_id = pFiler->readHardOwnershipId(); break;
            case WzDb::kHardPointerRef: reference.m_id = pFiler->readHardPointerId(); break;
            default: reference.m_id = pFiler->readSoftPointerId(); break;
            }
            data.m_references.append(reference);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const ProxyFiling& r)
    {
        pFiler->writeInt32(std::int32_t(r.data.m_references.length()));
        for (const WzDbProxyReference& reference : r.data.m_references)
        {
            pFiler->writeUInt8(std::uint8_t(reference.m_type));
            writeTypedReference(pFiler, reference);
        }
    }
};

// The rows of WzDbProxyData.fields.def as visits.
#define WZ_ROWS ProxyRows
#define WZ_ROWS_TABLE "database/proxies/WzDbProxyData.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

namespace
{
// The proxy's part of a DWG read after the base data.
WzResult proxyReadDwgFields(WzDbObject* pProxy, WzDbDwgFiler* pFiler, WzDbProxyData& data, bool hadClass)
{
    ProxyFiling filing{data, WzDbObjectImpl::getImpl(pProxy), hadClass};
    return wzfields::readDwgRows(pFiler, filing, ProxyRows{});
}

void proxyWriteDwgFields(WzDbDwgFiler* pFiler, const WzDbProxyData& data, bool entity)
{
    ProxyFiling filing{const_cast<WzDbProxyData&>(data), nullptr, false, entity};
    if (pFiler->kind() != WzDbFiler::FileFiler)
    {
        wzfields::writeDwgTable(pFiler, filing, ProxyRows{});
        return;
    }
    // A file write of data read unchanged writes its header once only.
    const WzProxyWriteAsReadReset reset{data};
    wzfields::writeDwgTable(pFiler, filing, ProxyRows{});
}

std::uint32_t proxyFlagsOf(const WzDbProxyData& data) { return data.m_pClass ? data.m_pClass->proxyFlags() : 0; }
WzString proxiedDxfNameOf(const WzDbProxyData& data) { return data.m_pClass ? data.m_pClass->dxfClassName() : WzString(); }
WzString proxiedAppNameOf(const WzDbProxyData& data)
{
    return data.m_pClass ? data.m_pClass->applicationName() : WzString();
}
} // namespace

// --- proxy entity ---------------------------------------------------------------------------

WzResult WzDbProxyEntity::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    WzDbProxyData& data = proxyData();
    const bool hadClass = data.m_pClass != nullptr;
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    proxyReadDwgFields(this, pFiler, data, hadClass);
    if (!hadClass) queueProxyRestore(this, pFiler);
    return eOk;
}

void WzDbProxyEntity::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbEntity::writeDwgFields(pFiler);
    proxyWriteDwgFields(pFiler, static_cast<const WzDbProxyEntityImpl*>(m_pImpl)->m_data, true);
}

int WzDbProxyEntity::graphicsMetafileType() const
{
    const auto* pImpl = static_cast<const WzDbProxyEntityImpl*>(requireReadOpen());
    std::uint32_t size = 0;
    pImpl->graphicsData(size);
    if (size < 9) return 0;
    const WzDbDatabase* pDb = database();
    return pDb && pDb->impl()->m_PROXYGRAPHICS != 0 ? 2 : 1;
}

std::uint32_t WzDbProxyEntity::proxyFlags() const
{
    return proxyFlagsOf(static_cast<const WzDbProxyEntityImpl*>(requireReadOpen())->m_data);
}

WzString WzDbProxyEntity::proxiedClassName() const
{
    const WzDbProxyData& data = static_cast<const WzDbProxyEntityImpl*>(requireReadOpen())->m_data;
    return data.m_pClass ? data.m_pClass->className() : WzString();
}

WzResult WzDbProxyEntity::subErase(bool erasing)
{
    if (erasing && !(proxyFlags() & kEraseAllowed)) return eNotAllowedForThisProxy;
    return WzDbEntity::subErase(erasing);
}

WzResult WzDbProxyEntity::subTransformBy(const WzGeMatrix3d& xform)
{
    if (!(proxyFlags() & kTransformAllowed)) return eNotAllowedForThisProxy;
    return WzDbEntity::subTransformBy(xform);
}

// An operation the proxied class's flags do not allow changes nothing (209).
#define WZ_PROXY_GATED(Bit, Call)                                 \
    if (!(proxyFlags() & (Bit))) return eNotAllowedForThisProxy; \
    return WzDbEntity::Call

WzResult WzDbProxyEntity::setColor(const WzCmColor& color, bool doSubents)
{
    WZ_PROXY_GATED(kColorChangeAllowed, setColor(color, doSubents));
}
WzResult WzDbProxyEntity::setColorIndex(std::uint16_t index, bool doSubents)
{
    WZ_PROXY_GATED(kColorChangeAllowed, setColorIndex(index, doSubents));
}
WzResult WzDbProxyEntity::setColorId(const WzDbObjectId& colorId, bool doSubents)
{
    WZ_PROXY_GATED(kColorChangeAllowed, setColorId(colorId, doSubents));
}
WzResult WzDbProxyEntity::setLayer(const WzDbObjectId& layerId, bool doSubents, bool allowHidden)
{
    WZ_PROXY_GATED(kLayerChangeAllowed, setLayer(layerId, doSubents, allowHidden));
}
WzResult WzDbProxyEntity::setLayer(const WzString& name, bool doSubents, bool allowHidden)
{
    WZ_PROXY_GATED(kLayerChangeAllowed, setLayer(name, doSubents, allowHidden));
}
WzResult WzDbProxyEntity::setLinetype(const WzDbObjectId& linetypeId, bool doSubents)
{
    WZ_PROXY_GATED(kLinetypeChangeAllowed, setLinetype(linetypeId, doSubents));
}
WzResult WzDbProxyEntity::setLinetype(const WzString& name, bool doSubents)
{
    WZ_PROXY_GATED(kLinetypeChangeAllowed, setLinetype(name, doSubents));
}
WzResult WzDbProxyEntity::setLinetypeScale(double scale, bool doSubents)
{
    WZ_PROXY_GATED(kLinetypeScaleChangeAllowed, setLinetypeScale(scale, doSubents));
}
WzResult WzDbProxyEntity::setVisibility(int visibility, bool doSubents)
{
    WZ_PROXY_GATED(kVisibilityChangeAllowed, setVisibility(visibility, doSubents));
}
WzResult WzDbProxyEntity::setLineWeight(int lineweight, bool doSubents)
{
    WZ_PROXY_GATED(kLineWeightChangeAllowed, setLineWeight(lineweight, doSubents));
}
WzResult WzDbProxyEntity::setPlotStyleName(int type, const WzDbObjectId& id, bool doSubents)
{
    WZ_PROXY_GATED(kPlotStyleNameChangeAllowed, setPlotStyleName(type, id, doSubents));
}
WzResult WzDbProxyEntity::setPlotStyleNameByName(const WzString& name, bool doSubents)
{
    WZ_PROXY_GATED(kPlotStyleNameChangeAllowed, setPlotStyleNameByName(name, doSubents));
}
WzResult WzDbProxyEntity::setMaterial(const WzDbObjectId& materialId, bool doSubents)
{
    WZ_PROXY_GATED(kMaterialChangeAllowed, setMaterial(materialId, doSubents));
}
WzResult WzDbProxyEntity::setMaterial(const WzString& name, bool doSubents)
{
    WZ_PROXY_GATED(kMaterialChangeAllowed, setMaterial(name, doSubents));
}
#undef WZ_PROXY_GATED

// --- proxy object ---------------------------------------------------------------------------

WzResult WzDbProxyObject::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    WzDbProxyData& data = proxyData();
    const bool hadClass = data.m_pClass != nullptr;
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    proxyReadDwgFields(this, pFiler, data, hadClass);
    if (!hadClass) queueProxyRestore(this, pFiler);
    return eOk;
}

void WzDbProxyObject::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    proxyWriteDwgFields(pFiler, static_cast<const WzDbProxyObjectImpl*>(m_pImpl)->m_data, false);
}

std::uint32_t WzDbProxyObject::proxyFlags() const
{
    return proxyFlagsOf(static_cast<const WzDbProxyObjectImpl*>(requireReadOpen())->m_data);
}

WzString WzDbProxyObject::proxiedClassName() const
{
    const WzDbProxyData& data = static_cast<const WzDbProxyObjectImpl*>(requireReadOpen())->m_data;
    return data.m_pClass ? data.m_pClass->className() : WzString();
}

WzString WzDbProxyObject::proxiedDxfName() const
{
    return proxiedDxfNameOf(static_cast<const WzDbProxyObjectImpl*>(requireReadOpen())->m_data);
}

WzString WzDbProxyObject::applicationDescription() const
{
    return proxiedAppNameOf(static_cast<const WzDbProxyObjectImpl*>(requireReadOpen())->m_data);
}

WzString WzDbProxyEntity::proxiedDxfName() const
{
    return proxiedDxfNameOf(static_cast<const WzDbProxyEntityImpl*>(requireReadOpen())->m_data);
}

WzString WzDbProxyEntity::applicationDescription() const
{
    return proxiedAppNameOf(static_cast<const WzDbProxyEntityImpl*>(requireReadOpen())->m_data);
}

int WzDbProxyObject::mergeStyle() const
{
    const std::uint32_t flags = proxyFlags();
    if (flags & 0x100) return 2;
    if (flags & 0x200) return 4;
    return 1;
}

WzResult WzDbProxyObject::subErase(bool erasing)
{
    if (erasing && !(proxyFlags() & WzDbProxyEntity::kEraseAllowed)) return eNotAllowedForThisProxy;
    return WzDbObject::subErase(erasing);
}

const WzRxClass* WzDbProxyEntity::filedStateClass() const
{
    return filedThrough(WzDbEntity::filedStateClass(), WzDbEntity::desc(), desc());
}

const WzRxClass* WzDbProxyObject::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}
