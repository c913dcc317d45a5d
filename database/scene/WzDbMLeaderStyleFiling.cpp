// Multileader styles in DWG and DXF files, and what the load takes back from
// older files: the "ACAD_MLEADERVER" marker and the 2010 and 2012 blocks of
// the round-trip xrecord.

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

WzDbMLeaderStyleImpl* mlsfImpl(const WzDbMLeaderStyle* p)
{
    return static_cast<WzDbMLeaderStyleImpl*>(WzDbObjectImpl::getImpl(p));
}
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

// --- DWG ---------------------------------------------------------------------------------

WzResult WzDbMLeaderStyle::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen();
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbMLeaderStyleImpl& s = *mlsfImpl(this);
    int maintenance = 0;
    const int version = pFiler->fileVersion(&maintenance);
    if (since(version, WzDwgVersion::R2010) && pFiler->readInt16() != kMlsFormatVersion) return eMakeMeProxy;
    // Two fields came with a maintenance release of 2007: older files have
    // them only when they carry the version marker.
    const bool laterFields =
        since(version, WzDwgVersion::R2010) || (version == WzDwgVersion::AC1021 && maintenance > 21) || bool(xData(WzString(kMlsVersionApp)));
    s.m_contentType = pFiler->readInt16();
    s.m_drawMLeaderOrderType = pFiler->readInt16();
    s.m_drawLeaderOrderType = pFiler->readInt16();
    s.m_maxLeaderSegmentPoints = pFiler->readInt32();
    s.m_firstSegmentAngleConstraint = pFiler->readDouble();
    s.m_secondSegmentAngleConstraint = pFiler->readDouble();
    s.m_leaderLineType = pFiler->readInt16();
    s.m_leaderLineColor.readDwg(pFiler);
    s.m_leaderLineTypeId = pFiler->readHardPointerId();
    s.m_leaderLineWeight = pFiler->readInt32();
    s.m_enableLanding = pFiler->readBool();
    s.m_landingGap = pFiler->readDouble();
    s.m_enableDogleg = pFiler->readBool();
    s.m_doglegLength = pFiler->readDouble();
    s.m_description = pFiler->readString();
    s.m_arrowSymbolId = pFiler->readHardPointerId();
    s.m_arrowSize = pFiler->readDouble();
    s.m_defaultMTextContents = pFiler->readString();
    s.m_textStyleId = pFiler->readHardPointerId();
    s.m_textLeftAttachmentType = pFiler->readInt16();
    s.m_textRightAttachmentType = pFiler->readInt16();
    if (laterFields) s.m_textAngleType = pFiler->readInt16();
    s.m_textAlignmentType = pFiler->readInt16();
    s.m_textColor.readDwg(pFiler);
    s.m_textHeight = pFiler->readDouble();
    s.m_enableFrameText = pFiler->readBool();
    if (laterFields) s.m_textAlignAlwaysLeft = pFiler->readBool();
    s.m_alignSpace = pFiler->readDouble();
    s.m_blockId = pFiler->readHardPointerId();
    s.m_blockColor.readDwg(pFiler);
    s.m_blockScale.sx = pFiler->readDouble();
    s.m_blockScale.sy = pFiler->readDouble();
    s.m_blockScale.sz = pFiler->readDouble();
    s.m_enableBlockScale = pFiler->readBool();
    s.m_blockRotation = pFiler->readDouble();
    s.m_enableBlockRotation = pFiler->readBool();
    s.m_blockConnectionType = pFiler->readInt16();
    s.m_scaleFactor = pFiler->readDouble();
    s.m_annotative = pFiler->readBool();
    s.m_overwritePropertyValue = pFiler->readBool();
    s.m_breakGapSize = pFiler->readDouble();
    if (since(version, WzDwgVersion::R2010))
    {
        s.m_textAttachmentDirection = pFiler->readInt16();
        s.m_topTextAttachmentType = pFiler->readInt16();
        s.m_bottomTextAttachmentType = pFiler->readInt16();
    }
    if (since(version, WzDwgVersion::R2013)) s.m_group298Flag = pFiler->readBool();
    if (pFiler->kind() == WzDbFiler::FileFiler) s.m_changed = true;
    return eOk;
}

void WzDbMLeaderStyle::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    const WzDbMLeaderStyleImpl& s = *mlsfImpl(this);
    const int version = pFiler->fileVersion();
    if (since(version, WzDwgVersion::R2010)) pFiler->writeInt16(kMlsFormatVersion);
    pFiler->writeInt16(s.m_contentType);
    pFiler->writeInt16(s.m_drawMLeaderOrderType);
    pFiler->writeInt16(s.m_drawLeaderOrderType);
    pFiler->writeInt32(s.m_maxLeaderSegmentPoints);
    pFiler->writeDouble(s.m_firstSegmentAngleConstraint);
    pFiler->writeDouble(s.m_secondSegmentAngleConstraint);
    pFiler->writeInt16(s.m_leaderLineType);
    s.m_leaderLineColor.writeDwg(pFiler);
    pFiler->writeHardPointerId(s.m_leaderLineTypeId);
    pFiler->writeInt32(s.m_leaderLineWeight);
    pFiler->writeBool(s.m_enableLanding);
    pFiler->writeDouble(s.m_landingGap);
    pFiler->writeBool(s.m_enableDogleg);
    pFiler->writeDouble(s.m_doglegLength);
    pFiler->writeString(s.m_description);
    pFiler->writeHardPointerId(s.m_arrowSymbolId);
    pFiler->writeDouble(s.m_arrowSize);
    pFiler->writeString(s.m_defaultMTextContents);
    pFiler->writeHardPointerId(s.m_textStyleId);
    pFiler->writeInt16(s.m_textLeftAttachmentType);
    pFiler->writeInt16(s.m_textRightAttachmentType);
    pFiler->writeInt16(s.m_textAngleType);
    pFiler->writeInt16(s.m_textAlignmentType);
    s.m_textColor.writeDwg(pFiler);
    pFiler->writeDouble(s.m_textHeight);
    pFiler->writeBool(s.m_enableFrameText);
    pFiler->writeBool(s.m_textAlignAlwaysLeft);
    pFiler->writeDouble(s.m_alignSpace);
    pFiler->writeHardPointerId(s.m_blockId);
    s.m_blockColor.writeDwg(pFiler);
    pFiler->writeDouble(s.m_blockScale.sx);
    pFiler->writeDouble(s.m_blockScale.sy);
    pFiler->writeDouble(s.m_blockScale.sz);
    pFiler->writeBool(s.m_enableBlockScale);
    pFiler->writeDouble(s.m_blockRotation);
    pFiler->writeBool(s.m_enableBlockRotation);
    pFiler->writeInt16(s.m_blockConnectionType);
    pFiler->writeDouble(s.m_scaleFactor);
    pFiler->writeBool(s.m_annotative);
    pFiler->writeBool(s.m_overwritePropertyValue);
    pFiler->writeDouble(s.m_breakGapSize);
    if (since(version, WzDwgVersion::R2010))
    {
        pFiler->writeInt16(s.m_textAttachmentDirection);
        pFiler->writeInt16(s.m_topTextAttachmentType);
        pFiler->writeInt16(s.m_bottomTextAttachmentType);
    }
    if (since(version, WzDwgVersion::R2013)) pFiler->writeBool(s.m_group298Flag);
}

// --- DXF ---------------------------------------------------------------------------------

WzResult WzDbMLeaderStyle::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen();
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbMLeaderStyle"))) return eOk;
    WzDbMLeaderStyleImpl& s = *mlsfImpl(this);
    while (!pFiler->isAtEndOfData())
    {
        switch (pFiler->nextGroupCode())
        {
        case 179:
            if (pFiler->readInt16() != kMlsFormatVersion) return eMakeMeProxy;
            break;
        case 170: s.m_contentType = pFiler->readInt16(); break;
        case 171: s.m_drawMLeaderOrderType = pFiler->readInt16(); break;
        case 172: s.m_drawLeaderOrderType = pFiler->readInt16(); break;
        case 90: s.m_maxLeaderSegmentPoints = pFiler->readInt32(); break;
        case 40: s.m_firstSegmentAngleConstraint = pFiler->readDouble(); break;
        case 41: s.m_secondSegmentAngleConstraint = pFiler->readDouble(); break;
        case 173: s.m_leaderLineType = pFiler->readInt16(); break;
        case 91: setColorFromDxfValue(s.m_leaderLineColor, std::uint32_t(pFiler->readInt32())); break;
        case 340: s.m_leaderLineTypeId = pFiler->readObjectId(); break;
        case 92: s.m_leaderLineWeight = pFiler->readInt32(); break;
        case 290: s.m_enableLanding = pFiler->readBool(); break;
        case 42: s.m_landingGap = pFiler->readDouble(); break;
        case 291: s.m_enableDogleg = pFiler->readBool(); break;
        case 43: s.m_doglegLength = pFiler->readDouble(); break;
        case 3: s.m_description = pFiler->readStringValue(); break;
        case 341: s.m_arrowSymbolId = pFiler->readObjectId(); break;
        case 44: s.m_arrowSize = pFiler->readDouble(); break;
        case 300: s.m_defaultMTextContents = pFiler->readStringValue(); break;
        case 342: s.m_textStyleId = pFiler->readObjectId(); break;
        case 174: s.m_textLeftAttachmentType = pFiler->readInt16(); break;
        case 178: s.m_textRightAttachmentType = pFiler->readInt16(); break;
        case 175: s.m_textAngleType = pFiler->readInt16(); break;
        case 176: s.m_textAlignmentType = pFiler->readInt16(); break;
        case 93: setColorFromDxfValue(s.m_textColor, std::uint32_t(pFiler->readInt32())); break;
        case 45: s.m_textHeight = pFiler->readDouble(); break;
        case 292: s.m_enableFrameText = pFiler->readBool(); break;
        case 297: s.m_textAlignAlwaysLeft = pFiler->readBool(); break;
        case 46: s.m_alignSpace = pFiler->readDouble(); break;
        case 343: s.m_blockId = pFiler->readObjectId(); break;
        case 94: setColorFromDxfValue(s.m_blockColor, std::uint32_t(pFiler->readInt32())); break;
        case 47: s.m_blockScale.sx = pFiler->readDouble(); break;
        case 49: s.m_blockScale.sy = pFiler->readDouble(); break;
        case 140: s.m_blockScale.sz = pFiler->readDouble(); break;
        case 293: s.m_enableBlockScale = pFiler->readBool(); break;
        case 141: s.m_blockRotation = pFiler->readDouble(); break;
        case 294: s.m_enableBlockRotation = pFiler->readBool(); break;
        case 177: s.m_blockConnectionType = pFiler->readInt16(); break;
        case 142: s.m_scaleFactor = pFiler->readDouble(); break;
        case 295: s.m_overwritePropertyValue = pFiler->readBool(); break;
        case 296: s.m_annotative = pFiler->readBool(); break;
        case 143: s.m_breakGapSize = pFiler->readDouble(); break;
        case 271: s.m_textAttachmentDirection = pFiler->readInt16(); break;
        case 272: s.m_bottomTextAttachmentType = pFiler->readInt16(); break;
        case 273: s.m_topTextAttachmentType = pFiler->readInt16(); break;
        case 298: s.m_group298Flag = pFiler->readBool(); break;
        default: break;
        }
    }
    s.m_changed = true;
    return eOk;
}

void WzDbMLeaderStyle::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    const WzDbMLeaderStyleImpl& s = *mlsfImpl(this);
    const int version = pFiler->fileVersion();
    pFiler->writeString(100, WzString(u"AcDbMLeaderStyle"));
    if (since(version, WzDwgVersion::R2010)) pFiler->writeInt16(179, kMlsFormatVersion);
    pFiler->writeUInt16(170, std::uint16_t(s.m_contentType));
    pFiler->writeInt16(171, s.m_drawMLeaderOrderType);
    pFiler->writeInt16(172, s.m_drawLeaderOrderType);
    pFiler->writeInt32(90, s.m_maxLeaderSegmentPoints);
    pFiler->writeDouble(40, s.m_firstSegmentAngleConstraint);
    pFiler->writeDouble(41, s.m_secondSegmentAngleConstraint);
    pFiler->writeInt16(173, s.m_leaderLineType);
    pFiler->writeInt32(91, std::int32_t(s.m_leaderLineColor.color()));
    pFiler->writeObjectId(340, s.m_leaderLineTypeId);
    pFiler->writeInt32(92, s.m_leaderLineWeight);
    pFiler->writeBool(290, s.m_enableLanding);
    pFiler->writeDouble(42, s.m_landingGap);
    pFiler->writeBool(291, s.m_enableDogleg);
    pFiler->writeDouble(43, s.m_doglegLength);
    pFiler->writeString(3, s.m_description);
    pFiler->writeObjectId(341, s.m_arrowSymbolId);
    pFiler->writeDouble(44, s.m_arrowSize);
    pFiler->writeString(300, s.m_defaultMTextContents);
    pFiler->writeObjectId(342, s.m_textStyleId);
    pFiler->writeInt16(174, s.m_textLeftAttachmentType);
    pFiler->writeInt16(178, s.m_textRightAttachmentType);
    pFiler->writeInt16(175, s.m_textAngleType);
    pFiler->writeInt16(176, s.m_textAlignmentType);
    pFiler->writeInt32(93, std::int32_t(s.m_textColor.color()));
    pFiler->writeDouble(45, s.m_textHeight);
    pFiler->writeBool(292, s.m_enableFrameText);
    pFiler->writeBool(297, s.m_textAlignAlwaysLeft);
    pFiler->writeDouble(46, s.m_alignSpace);
    pFiler->writeObjectId(343, s.m_blockId);
    pFiler->writeInt32(94, std::int32_t(s.m_blockColor.color()));
    pFiler->writeDouble(47, s.m_blockScale.sx);
    pFiler->writeDouble(49, s.m_blockScale.sy);
    pFiler->writeDouble(140, s.m_blockScale.sz);
    pFiler->writeBool(293, s.m_enableBlockScale);
    pFiler->writeDouble(141, s.m_blockRotation);
    pFiler->writeBool(294, s.m_enableBlockRotation);
    pFiler->writeInt16(177, s.m_blockConnectionType);
    pFiler->writeDouble(142, s.m_scaleFactor);
    pFiler->writeBool(295, s.m_overwritePropertyValue);
    pFiler->writeBool(296, s.m_annotative);
    pFiler->writeDouble(143, s.m_breakGapSize);
    if (since(version, WzDwgVersion::R2010))
    {
        pFiler->writeInt16(271, s.m_textAttachmentDirection);
        pFiler->writeInt16(272, s.m_bottomTextAttachmentType);
        pFiler->writeInt16(273, s.m_topTextAttachmentType);
    }
    if (since(version, WzDwgVersion::R2013)) pFiler->writeBool(298, s.m_group298Flag);
}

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
