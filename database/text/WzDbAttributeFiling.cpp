// DWG, DXF and R12 DXF fields of attributes and attribute definitions: the
// text's fields first, then the attribute part and the definition's.

#include <cmath>
#include <vector>

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFiler.h"
#include "database/mtext/WzDbMText.h"
#include "database/mtext/WzDbTextStyleRef.h"
#include "database/registry/WzDbDatabase.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbTextImpl.h"
#include "database/text/WzDbTextScale.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr std::uint8_t kLowFlags = 0x0F;

WzDbAttributeImpl* attributeRecord(const WzDbText* p)
{
    return static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(p));
}

void takeLowFlags(WzDbAttributeImpl* p, int value)
{
    p->m_flags = std::uint8_t((p->m_flags & ~kLowFlags) | (value & kLowFlags));
}

// The 2018 multiline form: the embedded text's own fields, then the block
// of its annotative data (dropped: the text's scale data say it again) and
// the application it names. A text that cannot be read damages the record.
WzResult readMultilineDwg(WzDbDwgFiler* pFiler, WzDbAttributeImpl* p)
{
    WzDbMText* pMText = p->embeddedMText();
    if (!pMText)
    {
        const WzSmartPtr<WzDbMText> pNew = WzDbMText::createInstance();
        p->m_pMText = WzRxObjectPtr(pNew.get());
        pMText = pNew.get();
    }
    if (pMText->readOwnDwgFields(pFiler) != eOk) return eObjectImproperlyRead;
    WzDbObjectImpl* pTextRecord = WzDbObjectImpl::getImpl(pMText);
    if (WzDbDatabase* pDb = pFiler->database()) pTextRecord->m_pDatabase = pDb;
    const std::int16_t size = pFiler->readInt16();
    if (size < 0) return eObjectImproperlyRead;
    if (size == 0) return eOk;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(size));
    pFiler->readBytes(block.data(), std::uint32_t(size));
    p->m_annotativeAppId = pFiler->readHardPointerId();
    pFiler->readInt16();
    return eOk;
}

// The application data "AnnotativeData" {1, 1} in the binary form of
// extended data.
constexpr std::uint8_t kAnnotativeBlock[41] = {
    0x00, 0x0E, 0x00, 'A', 0, 'n', 0, 'n', 0, 'o', 0, 't', 0, 'a', 0, 't', 0, 'i', 0, 'v', 0, 'e', 0,
    'D', 0, 'a', 0, 't', 0, 'a', 0, 0x02, 0x00, 0x46, 0x01, 0x00, 0x46, 0x01, 0x00, 0x02, 0x01};

// The type filed with an embedded text: 1 would file it as single-line, and
// an object not closed since its text was made still says 1.
std::int16_t multilineType(const WzDbAttributeImpl* p)
{
    if (p->m_mtextType != 1) return p->m_mtextType;
    return dynamic_cast<const WzDbAttributeDefinitionImpl*>(p) ? 4 : 2;
}

// The attribute part of the DWG record.
WzResult readAttributeDwg(WzDbDwgFiler* pFiler, WzDbAttributeImpl* p)
{
    const int version = pFiler->fileVersion();
    if (since(version, WzDwgVersion::R2010)) p->m_version = pFiler->readUInt8();
    bool multiline = false;
    if (since(version, WzDwgVersion::R2018))
    {
        p->m_mtextType = pFiler->readUInt8();
        multiline = p->m_mtextType != 1;
        if (multiline)
        {
            const WzResult result = readMultilineDwg(pFiler, p);
            if (result != eOk) return result;
        }
        else
            p->m_pMText = nullptr;
    }
    p->m_tag = pFiler->readString();
    const std::int16_t fieldLength = pFiler->readInt16();
    if (!multiline) p->m_fieldLength = fieldLength;
    takeLowFlags(p, pFiler->readUInt8());
    if (since(version, WzDwgVersion::R2007)) p->setLockPosition(pFiler->readBool());
    return eOk;
}

void writeAttributeDwg(WzDbDwgFiler* pFiler, const WzDbAttributeImpl* p)
{
    const int version = pFiler->fileVersion();
    if (since(version, WzDwgVersion::R2010)) pFiler->writeUInt8(p->m_version);
    const WzDbMText* pMText = since(version, WzDwgVersion::R2018) ? p->embeddedMText() : nullptr;
    if (pMText)
    {
        pFiler->writeUInt8(std::uint8_t(multilineType(p)));
        pMText->writeOwnDwgFields(pFiler);
        if (WzDbTextImpl::isAnnotative(p))
        {
            pFiler->writeInt16(std::int16_t(sizeof kAnnotativeBlock));
            pFiler->writeBytes(kAnnotativeBlock, std::uint32_t(sizeof kAnnotativeBlock));
            pFiler->writeSoftPointerId(p->m_annotativeAppId);
            pFiler->writeInt16(0);
        }
        else
            pFiler->writeInt16(0);
    }
    else if (since(version, WzDwgVersion::R2018))
        pFiler->writeUInt8(1);
    pFiler->writeString(p->m_tag);
    pFiler->writeInt16(pMText ? std::int16_t(0) : p->m_fieldLength);
    pFiler->writeUInt8(std::uint8_t(p->m_flags & kLowFlags));
    if (since(version, WzDwgVersion::R2007)) pFiler->writeBool((p->m_flags & WzDbAttributeImpl::kLockPosition) != 0);
}

// A file or bag filer standing at "Embedded Object": the embedded text is
// built from the text data and reads its "AcDbMText" groups.
WzResult readEmbeddedObject(WzDbText* pText, WzDbDxfFiler* pFiler)
{
    const WzDbFiler::Kind kind = pFiler->kind();
    if (kind != WzDbFiler::FileFiler && kind != WzDbFiler::BagFiler) return eOk;
    if (!pFiler->atEmbeddedObjectStart()) return eOk;
    WzDbAttributeFields::buildMTextAttribute(pText);
    return attributeRecord(pText)->embeddedMText()->readOwnDxfFields(pFiler);
}

void writeAttributeTail(WzDbDxfFiler* pFiler, const WzDbText* pText, const WzDbAttributeImpl* p)
{
    const int version = pFiler->fileVersion();
    if (since(version, WzDwgVersion::R2007)) pFiler->writeInt8(280, (p->m_flags & WzDbAttributeImpl::kLockPosition) ? 1 : 0);
    const bool file = pFiler->kind() == WzDbFiler::FileFiler;
    const WzDbMText* pMText = p->embeddedMText();
    if (file && since(version, WzDwgVersion::R2018))
    {
        pFiler->writeInt16(71, pMText ? multilineType(p) : std::int16_t(1));
        pFiler->writeInt16(72, 0);
        pFiler->writePoint3d(11, pText->alignmentPoint());
    }
    if (pMText && (pFiler->kind() == WzDbFiler::BagFiler || (file && since(version, WzDwgVersion::R2018))))
    {
        pFiler->writeEmbeddedObjectStart();
        pMText->writeOwnDxfFields(pFiler);
    }
}

// The whole R12 group list of an attribute or a definition.
WzResult readAttributeR12(WzDbText* pText, WzDbDxfFiler* pFiler, WzDbAttributeDefinitionImpl* pDefinition)
{
    pText->requireWriteOpen(true, true);
    WzDbAttributeImpl* p = attributeRecord(pText);
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    p->setLockPosition(false);
    WzGePoint3d position(p->m_position.x, p->m_position.y, 0.0), alignment(p->m_alignmentPoint.x, p->m_alignmentPoint.y, 0.0);
    WzGeVector3d normal(0.0, 0.0, 0.0);
    double elevation = p->m_elevation, e38 = 0.0;
    bool seen30 = false;
    for (;;)
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code == 0 || code == 1001)
        {
            pFiler->pushBackGroup();
            break;
        }
        switch (code)
        {
        case 1: p->m_textString = pFiler->readStringValue(); break;
        case 2: p->m_tag = pFiler->readStringValue(); break;
        case 3:
            if (pDefinition)
                pDefinition->m_prompt = pFiler->readStringValue();
            else
                p->readDxfGroup(pText, pFiler, code, nullptr);
            break;
        case 7: TextStyleRef::setTextStyleName(p->m_textStyleId, p, pFiler->readStringValue(), pFiler); break;
        case 10:
            if (bag)
            {
                position = pFiler->readPoint3d();
                elevation = position.z;
                seen30 = true;
            }
            else
                position.x = pFiler->readDouble();
            break;
        case 20: position.y = pFiler->readDouble(); break;
        case 30:
            elevation = pFiler->readDouble();
            seen30 = true;
            break;
        case 11:
            if (bag)
                alignment = pFiler->readPoint3d();
            else
                alignment.x = pFiler->readDouble();
            break;
        case 21: alignment.y = pFiler->readDouble(); break;
        case 31: elevation = pFiler->readDouble(); break;
        case 38: e38 = pFiler->readDouble(); break;
        case 40: p->m_height = pFiler->readDouble(); break;
        case 41:
        {
            const double width = pFiler->readDouble();
            p->m_widthFactor = std::isfinite(width) ? width : 1.0;
            break;
        }
        case 50: p->m_rotation = wztext::fileRotation(pFiler->readAngle()); break;
        case 51:
        {
            const double oblique = pFiler->readAngle();
            p->m_oblique = std::isfinite(oblique) ? oblique : 0.0;
            break;
        }
        case 67: break;
        case 70: takeLowFlags(p, pFiler->readInt16()); break;
        case 71:
            p->m_generationFlags = std::uint8_t((p->m_generationFlags & ~WzDbTextImpl::kMirrorBits) |
                                                (pFiler->readInt16() & WzDbTextImpl::kMirrorBits));
            break;
        case 72: p->m_horizontalMode = std::uint8_t(pFiler->readInt16()); break;
        case 73: p->m_fieldLength = pFiler->readInt16(); break;
        case 74: p->m_verticalMode = std::uint8_t(pFiler->readInt16()); break;
        case 210:
            if (bag)
                normal = pFiler->readVector3d();
            else
                normal.x = pFiler->readDouble();
            break;
        case 220: normal.y = pFiler->readDouble(); break;
        case 230: normal.z = pFiler->readDouble(); break;
        default: p->readDxfGroup(pText, pFiler, code, nullptr); break;
        }
    }
    if (!wzcurves::isFinite(position) || !wzcurves::isFinite(alignment) || !std::isfinite(elevation) ||
        !std::isfinite(e38) || !std::isfinite(p->m_thickness))
        return eObjectImproperlyRead;
    if (normal.x != 0.0 || normal.y != 0.0 || normal.z != 0.0)
        p->m_normal = wzcurves::validatedNormal(normal, pFiler, p);
    if (!seen30 && std::fabs(e38) > 1e-10) elevation = e38;
    p->m_position = WzGePoint2d(position.x, position.y);
    p->m_alignmentPoint = WzGePoint2d(alignment.x, alignment.y);
    p->m_elevation = elevation;
    if (!(p->m_height > 0.0) && p->m_pDatabase) p->m_height = p->m_pDatabase->getTEXTSIZE();
    return eOk;
}
} // namespace

// --- attribute ------------------------------------------------------------------------------------

WzResult WzDbAttribute::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbText::readDwgFields(pFiler);
    if (result != eOk) return result;
    return readAttributeDwg(pFiler, attributeRecord(this));
}

void WzDbAttribute::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbText::writeDwgFields(pFiler);
    writeAttributeDwg(pFiler, attributeRecord(this));
}

WzResult WzDbAttribute::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbText::readDxfFields(pFiler);
    if (result != eOk) return result;
    WzDbAttributeImpl* p = attributeRecord(this);
    const int version = pFiler->fileVersion();
    if (pFiler->atSubclassData(WzString(u"AcDbAttribute")))
    {
        while (!pFiler->atEndOfSubclass())
        {
            const int code = pFiler->nextGroupCode();
            if (code == -1) break;
            switch (code)
            {
            case 2: p->m_tag = pFiler->readStringValue(); break;
            case 7: TextStyleRef::setTextStyleName(p->m_textStyleId, p, pFiler->readStringValue(), pFiler); break;
            case 11: pFiler->readPoint3d(); break;
            case 41:
            {
                const double width = pFiler->readDouble();
                p->m_widthFactor = std::isfinite(width) ? width : 1.0;
                break;
            }
            case 50: p->m_rotation = wztext::fileRotation(pFiler->readAngle()); break;
            case 51:
            {
                const double oblique = pFiler->readAngle();
                p->m_oblique = std::isfinite(oblique) ? oblique : 0.0;
                break;
            }
            case 70: takeLowFlags(p, pFiler->readInt16()); break;
            case 71:
                if (before(version, WzDwgVersion::R2018))
                    p->m_generationFlags = std::uint8_t((p->m_generationFlags & ~WzDbTextImpl::kMirrorBits) |
                                                        (pFiler->readInt16() & WzDbTextImpl::kMirrorBits));
                else
                    p->m_mtextType = std::uint8_t(pFiler->readInt16());
                break;
            case 72:
                if (before(version, WzDwgVersion::R2018)) p->m_horizontalMode = std::uint8_t(pFiler->readInt16());
                break;
            case 73: p->m_fieldLength = pFiler->readInt16(); break;
            case 74: p->m_verticalMode = std::uint8_t(pFiler->readInt16()); break;
            case 210: break;
            case 280: p->setLockPosition(pFiler->readInt16() != 0); break;
            default: p->readDxfGroup(this, pFiler, code, nullptr); break;
            }
        }
    }
    return readEmbeddedObject(this, pFiler);
}

void WzDbAttribute::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    writeTextDxfGroups(pFiler, false);
    const WzDbAttributeImpl* p = attributeRecord(this);
    pFiler->writeSubclassMarker(WzString(u"AcDbAttribute"));
    pFiler->writeString(2, p->m_tag);
    pFiler->writeInt16(70, std::int16_t(p->m_flags & kLowFlags));
    if (pFiler->kind() == WzDbFiler::BagFiler) pFiler->writeInt16(73, p->m_fieldLength);
    if (p->m_verticalMode != 0 || pFiler->wantsDefaultValues()) pFiler->writeInt16(74, p->m_verticalMode);
    writeAttributeTail(pFiler, this, p);
}

WzResult WzDbAttribute::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    return readAttributeR12(this, pFiler, nullptr);
}

void WzDbAttribute::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFieldsR12(pFiler);
    writeTextR12Groups(pFiler, false);
    const WzDbAttributeImpl* p = attributeRecord(this);
    pFiler->writeString(2, p->m_tag);
    pFiler->writeInt16(70, std::int16_t(p->m_flags & kLowFlags));
    if (since(pFiler->fileVersion(), WzDwgVersion::AC1005) && p->m_verticalMode != 0) pFiler->writeInt16(74, p->m_verticalMode);
}

// --- definition ------------------------------------------------------------------------------------

WzResult WzDbAttributeDefinition::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbText::readDwgFields(pFiler);
    if (result != eOk) return result;
    auto* p = static_cast<WzDbAttributeDefinitionImpl*>(attributeRecord(this));
    const WzResult attribute = readAttributeDwg(pFiler, p);
    if (attribute != eOk) return attribute;
    if (since(pFiler->fileVersion(), WzDwgVersion::R2010)) p->m_definitionVersion = pFiler->readUInt8();
    p->m_prompt = pFiler->readString();
    return eOk;
}

void WzDbAttributeDefinition::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbText::writeDwgFields(pFiler);
    const auto* p = static_cast<const WzDbAttributeDefinitionImpl*>(attributeRecord(this));
    writeAttributeDwg(pFiler, p);
    if (since(pFiler->fileVersion(), WzDwgVersion::R2010)) pFiler->writeUInt8(p->m_definitionVersion);
    pFiler->writeString(p->m_prompt);
}

WzResult WzDbAttributeDefinition::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbText::readDxfFields(pFiler);
    if (result != eOk) return result;
    auto* p = static_cast<WzDbAttributeDefinitionImpl*>(attributeRecord(this));
    if (pFiler->atSubclassData(WzString(u"AcDbAttributeDefinition")))
    {
        while (!pFiler->atEndOfSubclass())
        {
            switch (pFiler->nextGroupCode())
            {
            case -1: return eOk;
            case 2: p->m_tag = pFiler->readStringValue(); break;
            case 3: p->m_prompt = pFiler->readStringValue(); break;
            case 11: pFiler->readPoint3d(); break;
            case 70: takeLowFlags(p, pFiler->readInt16()); break;
            case 71: p->m_mtextType = std::uint8_t(pFiler->readInt16()); break;
            case 73: p->m_fieldLength = pFiler->readInt16(); break;
            case 74: p->m_verticalMode = std::uint8_t(pFiler->readInt16()); break;
            case 280: p->setLockPosition(pFiler->readInt16() != 0); break;
            default: break;
            }
        }
    }
    return readEmbeddedObject(this, pFiler);
}

void WzDbAttributeDefinition::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    writeTextDxfGroups(pFiler, false);
    const auto* p = static_cast<const WzDbAttributeDefinitionImpl*>(attributeRecord(this));
    const int version = pFiler->fileVersion();
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    pFiler->writeSubclassMarker(WzString(u"AcDbAttributeDefinition"));
    pFiler->writeString(3, p->m_prompt);
    pFiler->writeString(2, p->m_tag);
    pFiler->writeInt16(70, std::int16_t(p->m_flags & kLowFlags));
    if (since(version, WzDwgVersion::AC1013) && bag) pFiler->writeInt16(73, p->m_fieldLength);
    if (since(version, WzDwgVersion::AC1013) && (bag || p->m_verticalMode != 0 || pFiler->wantsDefaultValues()))
        pFiler->writeInt16(74, p->m_verticalMode);
    writeAttributeTail(pFiler, this, p);
}

WzResult WzDbAttributeDefinition::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    return readAttributeR12(this, pFiler, static_cast<WzDbAttributeDefinitionImpl*>(attributeRecord(this)));
}

void WzDbAttributeDefinition::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFieldsR12(pFiler);
    writeTextR12Groups(pFiler, false);
    const auto* p = static_cast<const WzDbAttributeDefinitionImpl*>(attributeRecord(this));
    pFiler->writeString(3, p->m_prompt);
    pFiler->writeString(2, p->m_tag);
    pFiler->writeInt16(70, std::int16_t(p->m_flags & kLowFlags));
    if (since(pFiler->fileVersion(), WzDwgVersion::AC1007) && p->m_verticalMode != 0) pFiler->writeInt16(74, p->m_verticalMode);
}
