// Multileader styles in DWG and DXF files, and what the load takes back from
// older files: the "ACAD_MLEADERVER" marker and the 2010 and 2012 blocks of
// the round-trip xrecord.

#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDwgMakeProxy.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/scene/WzDbMLeaderStyleColor.h"
#include "database/scene/WzDbMLeaderStyleImpl.h"
#include "database/scene/WzDbResBufChainBuilder.h"
#include "database/symboltables/WzDbRoundTripChain.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
constexpr std::int16_t kMlsFormatVersion = 2;
const char16_t kMlsVersionApp[] = u"ACAD_MLEADERVER";
} // namespace

void setColorFromDxfValue(WzCmColor& color, std::uint32_t value)
{
    const std::uint32_t method = value >> 24;
    if (value < 0xC0000000u || (value > 0xC3FFFFFFu && method != 0xC5 && method != 0xC8))
    {
        color.setColorMethod(WzCmEntityColor::kByLayer);
        return;
    }
    try
    {
        color.setColor(value);
    }
    catch (const WzError&)
    {
        // An index past 257: by layer too.
        color.setColorMethod(WzCmEntityColor::kByLayer);
    }
}

namespace
{
// What the style's rows file: the record, whether the fields of the later
// 2007 release are there, and whether a DXF read met another format.
struct MlsFiling
{
    static constexpr bool kChecksItsNumbers = true;
    WzDbMLeaderStyleImpl& s;
    bool bLaterFields = true;
    bool bOtherFormat = false;
    // A DWG read from a file marks the style changed once it succeeded.
    bool bFromFile = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &s; }
};

// The format version from 2010 on: another one makes the style a proxy.
struct MlsFormatVersion
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, MlsFiling&)
    {
        return pFiler->readInt16() != kMlsFormatVersion ? eMakeMeProxy : eOk;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const MlsFiling&) { pFiler->writeInt16(kMlsFormatVersion); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MlsFiling& r)
    {
        if (code != 179) return false;
        if (pFiler->readInt16() != kMlsFormatVersion) r.bOtherFormat = true;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MlsFiling&)
    {
        if (since(pFiler->fileVersion(), WzDwgVersion::R2010)) pFiler->writeInt16(179, kMlsFormatVersion);
    }
};

// The rows of WzDbMLeaderStyle.fields.def as one visit.
#define WZ_ROWS MlsFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbMLeaderStyle.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The style's DWG filing (WzDbFiledClass.h).
struct MlsFiledClass
{
    using Impl = WzDbMLeaderStyleImpl;
    using Rows = MlsFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbMLeaderStyle";
    static constexpr bool kLeavesFailedRead = true;
    // A DXF read takes the groups to the end of the data; another format
    // leaves the style to a proxy, one read to its end marks it changed.
    static constexpr bool kDxfReadsToEnd = true;
    static WzResult dxfStopped(const MlsFiling& filed) { return filed.bOtherFormat ? eMakeMeProxy : eOk; }
    static void finishDxf(Impl& r) { r.m_changed = true; }
    // The later 2007 release's fields are there from 2010 on, in the later
    // 2007 maintenance releases, and where the style carries the version
    // marker.
    static MlsFiling filed(Impl* p, WzDbMLeaderStyle* pSelf, const WzDbFiler* pFiler)
    {
        MlsFiling record{*p};
        int maintenance = 0;
        const int version = pFiler->fileVersion(&maintenance);
        const bool laterRelease = version == WzDwgVersion::AC1021 && maintenance > 21;
        record.bLaterFields =
            since(version, WzDwgVersion::R2010) || laterRelease || bool(pSelf->xData(WzString(kMlsVersionApp)));
        record.bFromFile = pFiler->kind() == WzDbFiler::FileFiler;
        return record;
    }
    static MlsFiling filed(Impl* p, const WzDbMLeaderStyle*, const WzDbFiler*) { return MlsFiling{*p}; }
    static void store(const MlsFiling& filed, Impl& r)
    {
        if (filed.bFromFile) r.m_changed = true;
    }
};
} // namespace

// --- DWG and DXF -------------------------------------------------------------------------

WZ_FILED_OBJECT(WzDbMLeaderStyle, WzDbObject, MlsFiledClass)

// --- what the load takes back ---------------------------------------------------------------

void WzDbMLeaderStyleImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbObjectImpl::restoreAfterLoad(pObject, format, version);
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    if (pObject->xData(WzString(kMlsVersionApp)))
    {
        const WzResBufPtr pOnlyName = WzResBuf::newStringBuffer(1001, WzString(kMlsVersionApp));
        pObject->setXData(pOnlyName.get());
    }
    clearFlags(kGraphicsChanged);
    RoundTripXrecord roundTrip(pObject);
    if (!roundTrip.isOpen()) return;
    const WzResBufPtr pChain = roundTrip.chain();
    const WzResBuf* p = pChain.get();
    while (p && p->typeCode() == 102)
    {
        const WzString block = p->stringValue();
        const bool is2010 = block == WzString(u"ACAD_ROUNDTRIP_2010_MLEADER_STYLE");
        const bool is2012 = block == WzString(u"ACAD_ROUNDTRIP_2012_MLEADER_STYLE");
        if (!is2010 && !is2012) return;  // the xrecord stays for the next save
        for (p = p->next().get(); p && p->typeCode() != 102; p = p->next().get())
        {
            const int code = p->typeCode();
            if (is2010 && code == 272) m_textAttachmentDirection = p->int16Value();
            if (is2010 && code == 273) m_bottomTextAttachmentType = p->int16Value();
            if (is2010 && code == 274) m_topTextAttachmentType = p->int16Value();
            if (is2012 && code == 298) m_group298Flag = p->boolValue();
        }
    }
    roundTrip.finish(WzResBufPtr());
}

// --- what a save for an older version keeps apart -------------------------------------------

void WzDbMLeaderStyle::ensureVersionXData()
{
    requireWriteOpen();
    const WzString app(kMlsVersionApp);
    const WzResBufPtr pChain = xData(app);
    if (pChain)
    {
        WzResBuf* pFirst = pChain->next().get();
        if (!pFirst || pFirst->typeCode() != 1070 || pFirst->int16Value() != 1) return;
        pFirst->setInt16Value(2);
        setXData(pChain.get());
        return;
    }
    if (WzDbDatabase* pDb = database()) pDb->registerAppName(app);
    const WzResBufPtr pMarker = WzResBuf::newStringBuffer(1001, app);
    pMarker->setNextBuffer(WzResBuf::newInt16Buffer(1070, 2).get());
    setXData(pMarker.get());
}

WzDbProxyObjectPtr WzDbMLeaderStyleImpl::writeRoundTripData(WzDbObject* pObject, int saveType, int version)
{
    auto eraseStyle = [pObject] {
        const WzResult erased = pObject->erase(true);
        if (erased != eOk) throw WzError(erased);
    };
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    if (before(version, WzDwgVersion::R13))
    {
        eraseStyle();
        return nullptr;
    }
    if (before(version, WzDwgVersion::R2010)) static_cast<WzDbMLeaderStyle*>(pObject)->ensureVersionXData();
    WzDbDatabase* pDb = pObject->database();
    const WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    const bool roundTrip = !pServices || pServices->getSAVEROUNDTRIP();
    if (before(version, WzDwgVersion::R2000))
    {
        if (!roundTrip)
        {
            eraseStyle();
            return nullptr;
        }
        return saveType != 0 ? makeProxyObject(pObject, version, 0) : nullptr;
    }
    if (!roundTrip) return nullptr;
    ResBufChainBuilder chain;
    auto add = [&chain](const WzResBufPtr& p) { chain.add(p); };
    if (before(version, WzDwgVersion::R2013) && m_group298Flag)
    {
        add(WzResBuf::newStringBuffer(102, WzString(u"ACAD_ROUNDTRIP_2012_MLEADER_STYLE")));
        add(WzResBuf::newBoolBuffer(298, m_group298Flag));
    }
    if (before(version, WzDwgVersion::R2010) && (m_textAttachmentDirection != 0 || m_bottomTextAttachmentType != 9 ||
                          m_topTextAttachmentType != 9))
    {
        add(WzResBuf::newStringBuffer(102, WzString(u"ACAD_ROUNDTRIP_2010_MLEADER_STYLE")));
        if (m_textAttachmentDirection != 0) add(WzResBuf::newInt16Buffer(272, m_textAttachmentDirection));
        if (m_bottomTextAttachmentType != 9) add(WzResBuf::newInt16Buffer(273, m_bottomTextAttachmentType));
        if (m_topTextAttachmentType != 9) add(WzResBuf::newInt16Buffer(274, m_topTextAttachmentType));
    }
    if (!chain.head()) return nullptr;
    if (const WzDbXrecordPtr pRoundTrip = getOrCreateXrecord(pObject, WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1))
        pRoundTrip->setDataChain(chain.head().get());
    return nullptr;
}
