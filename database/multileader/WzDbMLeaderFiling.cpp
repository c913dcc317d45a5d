// The multileader in DWG records and DXF groups: its own fields around the
// annotation context record of the default record (or, for the result-buffer
// filer of an annotative multileader, the record of the current scale).

#include "database/annotation/WzDbMLeaderObjectContextData.h"
#include "database/filing/WzDbFiler.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/scene/WzDbMLeaderStyleColor.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_CREATOR(AcDbMLeader, &WzDbMLeader::pseudoConstructor)

namespace
{
constexpr std::int16_t kFormatVersion = 2;
const WzString kSubclass(u"AcDbMLeader");

WzDbMLeaderImpl* mleaderFiledImpl(const WzDbMLeader* p) { return static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(p)); }

// The record the result-buffer filer shows of an annotative multileader: its
// data of the current scale unless those are the default data.
WzDbMLeaderAnnotContextImpl* chosenRecord(const WzDbMLeader* pLeader, const WzDbFiler* pFiler)
{
    WzDbMLeaderImpl* p = mleaderFiledImpl(pLeader);
    if (pFiler->kind() != WzDbFiler::BagFiler || !p->m_isAnnotative) return nullptr;
    const WzDbObjectContextDataPtr pData = p->currentScaleContextData(pLeader);
    if (!pData) return nullptr;
    const WzSmartPtr<WzDbMLeaderObjectContextData> pOwn = checkedCast<WzDbMLeaderObjectContextData>(pData.get());
    if (pOwn->isDefault()) return nullptr;
    return static_cast<WzDbMLeaderObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pOwn.get()));
}
} // namespace

// --- DWG ---------------------------------------------------------------------------------

WzResult WzDbMLeaderImpl::readDwgData(WzDbDwgFiler* pFiler)
{
    const int version = pFiler->fileVersion();
    if (since(version, WzDwgVersion::R2010) && pFiler->readInt16() != kFormatVersion) return eMakeMeProxy;
    m_defaultContext.readDwgData(pFiler);
    m_arrowheads.setLogicalLength(0);
    m_blockAttributes.setLogicalLength(0);
    m_styleId = pFiler->readHardPointerId();
    m_overrideFlags = std::uint32_t(pFiler->readInt32());
    m_leaderType = mleaderReadUInt16(pFiler);
    m_leaderLineColor.readDwg(pFiler);
    m_leaderLineTypeId = pFiler->readHardPointerId();
    m_leaderLineWeight = pFiler->readInt32();
    m_enableLanding = pFiler->readBool();
    m_enableDogleg = pFiler->readBool();
    m_doglegLength = pFiler->readDouble();
    m_arrowheadId = pFiler->readHardPointerId();
    m_arrowheadSize = pFiler->readDouble();
    m_contentType = mleaderReadUInt16(pFiler);
    m_textStyleId = pFiler->readHardPointerId();
    // The entity record carries these of the own record again: they win.
    m_defaultContext.m_textLeftAttachment = mleaderReadUInt16(pFiler);
    m_defaultContext.m_textRightAttachment = mleaderReadUInt16(pFiler);
    m_textAngleType = mleaderReadUInt16(pFiler);
    m_textAlignmentType = mleaderReadUInt16(pFiler);
    m_textColor.readDwg(pFiler);
    m_enableFrameText = pFiler->readBool();
    m_blockContentId = pFiler->readHardPointerId();
    m_blockContentColor.readDwg(pFiler);
    m_blockContentScale = pFiler->readScale3d();
    m_blockContentRotation = pFiler->readDouble();
    m_blockContentConnectionType = mleaderReadUInt16(pFiler);
    m_isAnnotative = pFiler->readBool();
    if (before(version, WzDwgVersion::R2010))
    {
        const std::int32_t arrowheads = pFiler->readInt32();
        for (std::int32_t i = 0; i < arrowheads; ++i)
        {
            WzMLeaderArrowheadEntry entry;
            entry.m_isDefault = pFiler->readBool();
            entry.m_arrowheadId = pFiler->readHardPointerId();
            m_arrowheads.append(entry);
        }
    }
    const std::int32_t attributes = pFiler->readInt32();
    for (std::int32_t i = 0; i < attributes; ++i)
    {
        WzMLeaderBlockAttribute attribute;
        attribute.m_attributeDefinitionId = pFiler->readSoftPointerId();
        attribute.m_text = pFiler->readString();
        attribute.m_index = pFiler->readInt16();
        attribute.m_width = pFiler->readDouble();
        m_blockAttributes.append(attribute);
    }
    if (m_defaultContext.m_hasBlockContent && !m_blockAttributes.isEmpty() &&
        pFiler->kind() == WzDbFiler::IdTranslationFiler)
        relinkBlockAttributes();
    m_textDirectionNegative = pFiler->readBool();
    m_textAlignInIpe = mleaderReadUInt16(pFiler);
    m_textAttachmentPoint = mleaderReadUInt16(pFiler);
    m_scale = pFiler->readDouble();
    if (since(version, WzDwgVersion::R2010))
    {
        m_textAttachmentDirection = mleaderReadUInt16(pFiler);
        m_defaultContext.m_textTopAttachment = mleaderReadUInt16(pFiler);
        m_defaultContext.m_textBottomAttachment = mleaderReadUInt16(pFiler);
    }
    if (since(version, WzDwgVersion::R2013)) m_extendLeaderToText = pFiler->readBool();
    return eOk;
}

void WzDbMLeaderImpl::writeDwgData(WzDbDwgFiler* pFiler) const
{
    const int version = pFiler->fileVersion();
    if (since(version, WzDwgVersion::R2010)) pFiler->writeInt16(kFormatVersion);
    m_defaultContext.writeDwgData(pFiler);
    pFiler->writeHardPointerId(m_styleId);
    pFiler->writeInt32(std::int32_t(m_overrideFlags));
    mleaderWriteUInt16(pFiler, m_leaderType);
    m_leaderLineColor.writeDwg(pFiler);
    pFiler->writeHardPointerId(m_leaderLineTypeId);
    pFiler->writeInt32(m_leaderLineWeight);
    pFiler->writeBool(m_enableLanding);
    pFiler->writeBool(m_enableDogleg);
    pFiler->writeDouble(m_doglegLength);
    pFiler->writeHardPointerId(m_arrowheadId);
    pFiler->writeDouble(m_arrowheadSize);
    mleaderWriteUInt16(pFiler, m_contentType);
    pFiler->writeHardPointerId(m_textStyleId);
    mleaderWriteUInt16(pFiler, m_defaultContext.m_textLeftAttachment);
    mleaderWriteUInt16(pFiler, m_defaultContext.m_textRightAttachment);
    mleaderWriteUInt16(pFiler, m_textAngleType);
    mleaderWriteUInt16(pFiler, m_textAlignmentType);
    m_textColor.writeDwg(pFiler);
    pFiler->writeBool(m_enableFrameText);
    pFiler->writeHardPointerId(m_blockContentId);
    m_blockContentColor.writeDwg(pFiler);
    pFiler->writeScale3d(m_blockContentScale);
    pFiler->writeDouble(m_blockContentRotation);
    mleaderWriteUInt16(pFiler, m_blockContentConnectionType);
    pFiler->writeBool(m_isAnnotative);
    if (before(version, WzDwgVersion::R2010))
    {
        pFiler->writeInt32(std::int32_t(m_arrowheads.length()));
        for (const WzMLeaderArrowheadEntry& entry : m_arrowheads)
        {
            pFiler->writeBool(entry.m_isDefault);
            pFiler->writeHardPointerId(entry.m_arrowheadId);
        }
    }
    pFiler->writeInt32(std::int32_t(m_blockAttributes.length()));
    for (const WzMLeaderBlockAttribute& attribute : m_blockAttributes)
    {
        pFiler->writeSoftPointerId(attribute.m_attributeDefinitionId);
        pFiler->writeString(attribute.m_text);
        pFiler->writeInt16(attribute.m_index);
        pFiler->writeDouble(attribute.m_width);
    }
    pFiler->writeBool(m_textDirectionNegative);
    mleaderWriteUInt16(pFiler, m_textAlignInIpe);
    mleaderWriteUInt16(pFiler, m_textAttachmentPoint);
    pFiler->writeDouble(m_scale);
    if (since(version, WzDwgVersion::R2010))
    {
        mleaderWriteUInt16(pFiler, m_textAttachmentDirection);
        mleaderWriteUInt16(pFiler, m_defaultContext.m_textTopAttachment);
        mleaderWriteUInt16(pFiler, m_defaultContext.m_textBottomAttachment);
    }
    if (since(version, WzDwgVersion::R2013)) pFiler->writeBool(m_extendLeaderToText);
}

void WzDbMLeaderImpl::relinkBlockAttributes()
{
    const MLContent_Block* pBlock = m_defaultContext.blockContent();
    WzDbObjectPtr pObject;
    if (!pBlock || pBlock->m_blockRecordId.openObject(pObject, WzDb::kForRead, false) != eOk)
    {
        m_blockAttributes.setLogicalLength(0);
        return;
    }
    const WzSmartPtr<WzDbBlockTableRecord> pRecord = tryCast<WzDbBlockTableRecord>(pObject.get());
    if (!pRecord)
    {
        m_blockAttributes.setLogicalLength(0);
        return;
    }
    const WzRxClass* pDefinition = wzDbClassDesc(WzDbClass::AcDbAttributeDefinition);
    WzArray<WzDbObjectId> definitions;
    for (WzDbObjectIteratorPtr it = pRecord->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pEntity;
        if (it->objectId().openObject(pEntity, WzDb::kForRead, false) != eOk) continue;
        if (pDefinition && pEntity->dynamicClass()->isDerivedFrom(pDefinition)) definitions.append(it->objectId());
    }
    WzArray<WzMLeaderBlockAttribute> kept;
    for (const WzMLeaderBlockAttribute& attribute : m_blockAttributes)
    {
        // Index 0 counts as out of range (taken as unsigned after the - 1).
        const std::uint32_t at = std::uint32_t(std::int32_t(attribute.m_index) - 1);
        if (at >= definitions.length()) continue;
        WzMLeaderBlockAttribute linked = attribute;
        linked.m_attributeDefinitionId = definitions[at];
        kept.append(linked);
    }
    m_blockAttributes = kept;
}

WzResult WzDbMLeader::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen();
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbMLeaderImpl* p = mleaderFiledImpl(this);
    const bool wasAnnotative = p->m_isAnnotative;
    const WzResult read = p->readDwgData(pFiler);
    // Undo puts the state back as it was before the change: the drawing's
    // annotative count follows the switch it brings back.
    WzDbDatabase* pDb = database();
    if (pFiler->kind() == WzDbFiler::UndoFiler && pDb && !isErased() && p->m_isAnnotative != wasAnnotative)
    {
        if (p->m_isAnnotative)
            pDb->impl()->raiseAnnotativeCount();
        else
            pDb->impl()->lowerAnnotativeCount();
    }
    return read;
}

void WzDbMLeader::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbEntity::writeDwgFields(pFiler);
    mleaderFiledImpl(this)->writeDwgData(pFiler);
}

// --- DXF ---------------------------------------------------------------------------------

WzResult WzDbMLeaderImpl::readDxfData(WzDbDxfFiler* pFiler, WzDbMLeaderAnnotContextImpl* pRecord)
{
    if (since(pFiler->fileVersion(), WzDwgVersion::R2010))
    {
        if (pFiler->nextGroupCode() != 270) return eInvalidInput;
        if (pFiler->readInt16() != kFormatVersion) return eMakeMeProxy;
    }
    const WzResult result = (pRecord ? *pRecord : m_defaultContext).readDxfBlock(pFiler, false);
    if (result != eOk) return result;
    m_arrowheads.setLogicalLength(0);
    m_blockAttributes.setLogicalLength(0);
    while (!pFiler->atEndOfSubclass())
    {
        switch (pFiler->nextGroupCode())
        {
        case 340: m_styleId = pFiler->readObjectId(); break;
        case 90: m_overrideFlags = pFiler->readUInt32(); break;
        case 170: m_leaderType = pFiler->readUInt16(); break;
        case 91: setColorFromDxfValue(m_leaderLineColor, pFiler->readUInt32()); break;
        case 341: m_leaderLineTypeId = pFiler->readObjectId(); break;
        case 171: m_leaderLineWeight = pFiler->readInt16(); break;
        case 290: m_enableLanding = pFiler->readBool(); break;
        case 291: m_enableDogleg = pFiler->readBool(); break;
        case 41: m_doglegLength = pFiler->readDouble(); break;
        case 342: m_arrowheadId = pFiler->readObjectId(); break;
        case 42: m_arrowheadSize = pFiler->readDouble(); break;
        case 172: m_contentType = pFiler->readUInt16(); break;
        case 343: m_textStyleId = pFiler->readObjectId(); break;
        case 173: m_defaultContext.m_textLeftAttachment = pFiler->readUInt16(); break;
        case 95: m_defaultContext.m_textRightAttachment = std::uint16_t(pFiler->readUInt32()); break;
        case 174: m_textAngleType = pFiler->readUInt16(); break;
        case 175: m_textAlignmentType = pFiler->readUInt16(); break;
        case 92: setColorFromDxfValue(m_textColor, pFiler->readUInt32()); break;
        case 292: m_enableFrameText = pFiler->readBool(); break;
        case 344: m_blockContentId = pFiler->readObjectId(); break;
        case 93: setColorFromDxfValue(m_blockContentColor, pFiler->readUInt32()); break;
        case 10: m_blockContentScale = pFiler->readScale3d(); break;
        case 43: m_blockContentRotation = pFiler->readDouble(); break;
        case 176: m_blockContentConnectionType = pFiler->readUInt16(); break;
        case 293: m_isAnnotative = pFiler->readBool(); break;
        case 94:
        {
            WzMLeaderArrowheadEntry entry;
            entry.m_isDefault = pFiler->readInt32() != 0;
            m_arrowheads.append(entry);
            break;
        }
        case 345:
            // An arrowhead before its entry has no place: passed over.
            if (m_arrowheads.isEmpty())
                reportMisplacedMLeaderGroup(pFiler, 345);
            else
                m_arrowheads[m_arrowheads.length() - 1].m_arrowheadId = pFiler->readObjectId();
            break;
        case 330:
        {
            WzMLeaderBlockAttribute attribute;
            attribute.m_attributeDefinitionId = pFiler->readObjectId();
            // Its three values follow in any order; other groups between
            // them are passed over. The next entry's 330 ends an entry that
            // lacks one of them, and is read again for that entry.
            for (int counted = 0; counted < 3 && !pFiler->atEndOfSubclass();)
            {
                const int code = pFiler->nextGroupCode();
                if (code == 330)
                {
                    pFiler->pushBackGroup();
                    break;
                }
                switch (code)
                {
                case 44: attribute.m_width = pFiler->readDouble(); break;
                case 177: attribute.m_index = pFiler->readInt16(); break;
                case 302: pFiler->readString(attribute.m_text); break;
                default: continue;
                }
                ++counted;
            }
            m_blockAttributes.append(attribute);
            break;
        }
        case 294: m_textDirectionNegative = pFiler->readBool(); break;
        case 178: m_textAlignInIpe = pFiler->readUInt16(); break;
        case 179: m_textAttachmentPoint = pFiler->readUInt16(); break;
        case 45: m_scale = pFiler->readDouble(); break;
        case 271: m_textAttachmentDirection = std::uint16_t(pFiler->readInt16()); break;
        case 272: m_defaultContext.m_textBottomAttachment = std::uint16_t(pFiler->readInt16()); break;
        case 273: m_defaultContext.m_textTopAttachment = std::uint16_t(pFiler->readInt16()); break;
        case 295: m_extendLeaderToText = pFiler->readBool(); break;
        default: break;
        }
    }
    return eOk;
}

void WzDbMLeaderImpl::writeDxfData(WzDbDxfFiler* pFiler, const WzDbMLeaderAnnotContextImpl* pRecord) const
{
    const int version = pFiler->fileVersion();
    if (since(version, WzDwgVersion::R2010)) pFiler->writeInt16(270, kFormatVersion);
    (pRecord ? *pRecord : m_defaultContext).writeDxfBlock(pFiler, false);
    pFiler->writeObjectId(340, m_styleId);
    pFiler->writeInt32(90, std::int32_t(m_overrideFlags));
    pFiler->writeInt16(170, std::int16_t(m_leaderType));
    pFiler->writeInt32(91, std::int32_t(m_leaderLineColor.color()));
    pFiler->writeObjectId(341, m_leaderLineTypeId);
    pFiler->writeInt16(171, std::int16_t(m_leaderLineWeight));
    pFiler->writeBool(290, m_enableLanding);
    pFiler->writeBool(291, m_enableDogleg);
    pFiler->writeDouble(41, m_doglegLength);
    pFiler->writeObjectIdIfNotNull(342, m_arrowheadId);
    pFiler->writeDoubleIfNotDefault(42, m_arrowheadSize, 0.0);
    pFiler->writeInt16(172, std::int16_t(m_contentType));
    pFiler->writeObjectId(343, m_textStyleId);
    pFiler->writeInt16(173, std::int16_t(m_defaultContext.m_textLeftAttachment));
    pFiler->writeInt32(95, std::int32_t(m_defaultContext.m_textRightAttachment));
    pFiler->writeInt16(174, std::int16_t(m_textAngleType));
    pFiler->writeInt16(175, std::int16_t(m_textAlignmentType));
    pFiler->writeInt32(92, std::int32_t(m_textColor.color()));
    pFiler->writeBool(292, m_enableFrameText);
    pFiler->writeObjectIdIfNotNull(344, m_blockContentId);
    pFiler->writeInt32(93, std::int32_t(m_blockContentColor.color()));
    pFiler->writeScale3d(10, m_blockContentScale);
    pFiler->writeDouble(43, m_blockContentRotation);
    pFiler->writeInt16(176, std::int16_t(m_blockContentConnectionType));
    pFiler->writeBool(293, m_isAnnotative);
    if (before(version, WzDwgVersion::R2010))
        for (const WzMLeaderArrowheadEntry& entry : m_arrowheads)
        {
            pFiler->writeInt32(94, entry.m_isDefault ? 1 : 0);
            pFiler->writeObjectId(345, entry.m_arrowheadId);
        }
    for (const WzMLeaderBlockAttribute& attribute : m_blockAttributes)
    {
        pFiler->writeObjectId(330, attribute.m_attributeDefinitionId);
        pFiler->writeInt16(177, attribute.m_index);
        pFiler->writeDouble(44, attribute.m_width);
        pFiler->writeString(302, attribute.m_text);
    }
    pFiler->writeBool(294, m_textDirectionNegative);
    pFiler->writeInt16(178, std::int16_t(m_textAlignInIpe));
    pFiler->writeInt16(179, std::int16_t(m_textAttachmentPoint));
    pFiler->writeDouble(45, m_scale);
    if (since(version, WzDwgVersion::R2010))
    {
        pFiler->writeInt16(271, std::int16_t(m_textAttachmentDirection));
        pFiler->writeInt16(272, std::int16_t(m_defaultContext.m_textBottomAttachment));
        pFiler->writeInt16(273, std::int16_t(m_defaultContext.m_textTopAttachment));
    }
    if (since(version, WzDwgVersion::R2013)) pFiler->writeBool(295, m_extendLeaderToText);
}

WzResult WzDbMLeader::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen();
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(kSubclass)) return eOk;
    return mleaderFiledImpl(this)->readDxfData(pFiler, chosenRecord(this, pFiler));
}

void WzDbMLeader::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbEntity::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(kSubclass);
    mleaderFiledImpl(this)->writeDxfData(pFiler, chosenRecord(this, pFiler));
}

const WzRxClass* WzDbMLeader::filedStateClass() const
{
    return filedThrough(WzDbEntity::filedStateClass(), WzDbEntity::desc(), desc());
}
