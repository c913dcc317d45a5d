// DWG, DXF and R12 DXF fields of attributes and attribute definitions: the
// text's fields first, then the attribute part and the definition's.

#include <cmath>
#include <vector>

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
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

// A width factor or oblique angle that is no number reads as the default.
void takeWidthFactor(WzDbAttributeImpl* p, double width) { p->m_widthFactor = std::isfinite(width) ? width : 1.0; }
void takeOblique(WzDbAttributeImpl* p, double oblique) { p->m_oblique = std::isfinite(oblique) ? oblique : 0.0; }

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

// What the attribute's rows file: the record (and the definition's, for a
// definition), the values filed in another form than they are kept, the
// filer's form when writing, and what an R12 read keeps aside until its
// groups are done.
struct AttributeFiling
{
    AttributeFiling(WzDbAttributeImpl& record, WzDbText* pTextIn, WzDbAttributeDefinitionImpl* pDefinitionIn)
        : self(record), pText(pTextIn), pDefinition(pDefinitionIn)
    {
    }
    WzDbAttributeImpl& self;
    WzDbText* pText;
    WzDbAttributeDefinitionImpl* pDefinition = nullptr;
    // The type filed: 1 without an embedded text.
    std::uint8_t mtextType = 1;
    std::uint8_t lowFlags = 0;
    bool lockPosition = false;
    std::int16_t fieldLength = 0;
    // Set by a 2018 DWG read of the multiline form.
    bool bMultiline = false;
    bool bR12Write = false;
    bool bFileFiler = false;
    // R12: the points with their elevation, 38, whether 30 came, the normal
    // by coordinate.
    WzGePoint3d position;
    WzGePoint3d alignment;
    double elevation = 0.0;
    double legacyElevation = 0.0;
    bool bElevationCame = false;
    WzGeVector3d r12Normal{0.0, 0.0, 0.0};
    static constexpr bool kTakesR12Elevation = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
    // 71, 72 and 11 of 2018 files.
    bool fileForm(int version) const noexcept
    {
        return !bR12Write && bFileFiler && since(version, WzDwgVersion::R2018);
    }
    bool writesFieldLength(bool bag, int version) const noexcept
    {
        return !bR12Write && bag && (!pDefinition || since(version, WzDwgVersion::AC1013));
    }
    bool writesVerticalMode(std::uint8_t mode, bool bag, bool dflt, int version) const noexcept
    {
        if (bR12Write) return mode != 0 && since(version, pDefinition ? WzDwgVersion::AC1007 : WzDwgVersion::AC1005);
        if (!pDefinition) return mode != 0 || dflt;
        return since(version, WzDwgVersion::AC1013) && (bag || mode != 0 || dflt);
    }
};

AttributeFiling attributeFiling(const WzDbText* pText, WzDbAttributeDefinitionImpl* pDefinition = nullptr)
{
    WzDbAttributeImpl* p = attributeRecord(pText);
    AttributeFiling filing{*p, const_cast<WzDbText*>(pText), pDefinition};
    filing.mtextType = p->embeddedMText() ? std::uint8_t(multilineType(p)) : std::uint8_t(1);
    filing.lowFlags = std::uint8_t(p->m_flags & kLowFlags);
    filing.lockPosition = (p->m_flags & WzDbAttributeImpl::kLockPosition) != 0;
    return filing;
}

// The DXF 71 of files before 2018 holds the text's mirror bits in an
// attribute; otherwise (and always in a definition) the multiline type.
struct MultilineTypeTaken
{
    static void after(WzDbDwgFiler*, AttributeFiling& r) { r.self.m_mtextType = r.mtextType; }
    static void after(WzDbDxfFiler* pFiler, AttributeFiling& r)
    {
        if (!r.pDefinition && before(pFiler->fileVersion(), WzDwgVersion::R2018))
            r.self.m_generationFlags = std::uint8_t((r.self.m_generationFlags & ~WzDbTextImpl::kMirrorBits) |
                                                    (r.mtextType & WzDbTextImpl::kMirrorBits));
        else
            r.self.m_mtextType = r.mtextType;
    }
};

// The 2018 multiline form: the embedded text and its annotative block when
// the type says so; the single-line form drops an embedded text.
struct MultilineDwgStep
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, AttributeFiling& r)
    {
        r.bMultiline = r.self.m_mtextType != 1;
        if (r.bMultiline) return readMultilineDwg(pFiler, &r.self);
        r.self.m_pMText = nullptr;
        return eOk;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const AttributeFiling& r)
    {
        const WzDbMText* pMText = r.self.embeddedMText();
        if (!pMText) return;
        pMText->writeOwnDwgFields(pFiler);
        if (WzDbTextImpl::isAnnotative(&r.self))
        {
            pFiler->writeInt16(std::int16_t(sizeof kAnnotativeBlock));
            pFiler->writeBytes(kAnnotativeBlock, std::uint32_t(sizeof kAnnotativeBlock));
            pFiler->writeSoftPointerId(r.self.m_annotativeAppId);
            pFiler->writeInt16(0);
        }
        else
            pFiler->writeInt16(0);
    }
};

// The field length: DWG files 0 in the multiline form, and does not take
// it from there.
struct FieldLengthTaken
{
    static void after(WzDbDwgFiler*, AttributeFiling& r)
    {
        if (!r.bMultiline) r.self.m_fieldLength = r.fieldLength;
    }
    static void after(WzDbDxfFiler*, AttributeFiling& r) { r.self.m_fieldLength = r.fieldLength; }
    static std::int16_t written(WzDbDwgFiler* pFiler, const AttributeFiling& r)
    {
        const bool multiline = since(pFiler->fileVersion(), WzDwgVersion::R2018) && r.self.embeddedMText();
        return multiline ? std::int16_t(0) : r.self.m_fieldLength;
    }
    static std::int16_t written(WzDbDxfFiler*, const AttributeFiling& r) { return r.self.m_fieldLength; }
};

// The four low flag bits; the lock bit and the bits above stay.
struct LowFlagsTaken
{
    static void after(WzDbDwgFiler*, AttributeFiling& r) { takeLowFlags(&r.self, r.lowFlags); }
    static void after(WzDbDxfFiler*, AttributeFiling& r) { takeLowFlags(&r.self, r.lowFlags); }
};

// 280 is read as 16 bits and written as 8, from 2007 on.
struct LockPositionTaken
{
    static void after(WzDbDwgFiler*, AttributeFiling& r) { r.self.setLockPosition(r.lockPosition); }
    static void after(WzDbDxfFiler*, AttributeFiling& r) { r.self.setLockPosition(r.lockPosition); }
};

// After 71 in 2018 files: 72 as 0 and the alignment point; then the
// embedded text for a bag filer or a 2018 file.
struct MultilineDxfStep
{
    static void writeDxf(WzDbDxfFiler* pFiler, const AttributeFiling& r)
    {
        if (r.bR12Write) return;
        const int version = pFiler->fileVersion();
        if (r.fileForm(version))
        {
            pFiler->writeInt16(72, 0);
            pFiler->writePoint3d(11, r.pText->alignmentPoint());
        }
        const WzDbMText* pMText = r.self.embeddedMText();
        if (pMText && (pFiler->kind() == WzDbFiler::BagFiler || r.fileForm(version)))
        {
            pFiler->writeEmbeddedObjectStart();
            pMText->writeOwnDxfFields(pFiler);
        }
    }
};

// The text's groups an "AcDbAttribute" subclass also takes (a definition's
// passes them over): style, width, rotation, oblique angle, 72 before 2018;
// 11 and 210 are read over.
struct AttributeTextGroupsStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, AttributeFiling& r)
    {
        WzDbAttributeImpl* p = &r.self;
        if (code == 11)
        {
            pFiler->readPoint3d();
            return true;
        }
        if (code == 72)
        {
            if (!r.pDefinition && before(pFiler->fileVersion(), WzDwgVersion::R2018))
                p->m_horizontalMode = std::uint8_t(pFiler->readInt16());
            return true;
        }
        if (r.pDefinition) return false;
        switch (code)
        {
        case 7: TextStyleRef::setTextStyleName(p->m_textStyleId, p, pFiler->readStringValue(), pFiler); return true;
        case 41: takeWidthFactor(p, pFiler->readDouble()); return true;
        case 50: p->m_rotation = wztext::fileRotation(pFiler->readAngle()); return true;
        case 51: takeOblique(p, pFiler->readAngle()); return true;
        case 210: return true;
        default: return false;
        }
    }
};

// An R12 record has no subclasses: the text's groups come in the same list,
// taken here before the rows; 280 means nothing there and goes to the
// entity's group handler.
struct TextR12GroupsStep
{
    static bool readR12(WzDbDxfFiler* pFiler, int code, AttributeFiling& r)
    {
        WzDbAttributeImpl* p = &r.self;
        const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
        switch (code)
        {
        case 1: p->m_textString = pFiler->readStringValue(); return true;
        case 7: TextStyleRef::setTextStyleName(p->m_textStyleId, p, pFiler->readStringValue(), pFiler); return true;
        case 10:
            if (bag)
            {
                r.position = pFiler->readPoint3d();
                r.elevation = r.position.z;
                r.bElevationCame = true;
            }
            else
                r.position.x = pFiler->readDouble();
            return true;
        case 20: r.position.y = pFiler->readDouble(); return true;
        case 30:
            r.elevation = pFiler->readDouble();
            r.bElevationCame = true;
            return true;
        case 11:
            if (bag)
                r.alignment = pFiler->readPoint3d();
            else
                r.alignment.x = pFiler->readDouble();
            return true;
        case 21: r.alignment.y = pFiler->readDouble(); return true;
        case 31: r.elevation = pFiler->readDouble(); return true;
        case 38: r.legacyElevation = pFiler->readDouble(); return true;
        case 40: p->m_height = pFiler->readDouble(); return true;
        case 41: takeWidthFactor(p, pFiler->readDouble()); return true;
        case 50: p->m_rotation = wztext::fileRotation(pFiler->readAngle()); return true;
        case 51: takeOblique(p, pFiler->readAngle()); return true;
        case 67: return true;
        case 71:
            p->m_generationFlags = std::uint8_t((p->m_generationFlags & ~WzDbTextImpl::kMirrorBits) |
                                                (pFiler->readInt16() & WzDbTextImpl::kMirrorBits));
            return true;
        case 72: p->m_horizontalMode = std::uint8_t(pFiler->readInt16()); return true;
        case 210:
            if (bag)
                r.r12Normal = pFiler->readVector3d();
            else
                r.r12Normal.x = pFiler->readDouble();
            return true;
        case 220: r.r12Normal.y = pFiler->readDouble(); return true;
        case 230: r.r12Normal.z = pFiler->readDouble(); return true;
        case 280: p->readDxfGroup(r.pText, pFiler, code, nullptr); return true;
        default: return false;
        }
    }
};

// The rows of WzDbAttribute.fields.def as visits.
#define WZ_ROWS AttributeFieldRows
#define WZ_ROWS_TABLE "database/text/WzDbAttribute.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The definition's rows: the record is the definition's.
struct DefinitionFiling
{
    WzDbAttributeDefinitionImpl& self;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
};

// The rows of WzDbAttributeDefinition.fields.def as visits.
#define WZ_ROWS DefinitionFieldRows
#define WZ_ROWS_TABLE "database/text/WzDbAttributeDefinition.fields.def"
#include "database/filing/WzDbFieldRows.inc"

WzDbAttributeDefinitionImpl* definitionRecord(const WzDbText* p)
{
    return static_cast<WzDbAttributeDefinitionImpl*>(attributeRecord(p));
}

// The attribute part (and a definition's part after it) of the DWG record.
WzResult readAttributeDwg(WzDbDwgFiler* pFiler, const WzDbText* pText, WzDbAttributeDefinitionImpl* pDefinition)
{
    AttributeFiling filing = attributeFiling(pText, pDefinition);
    const WzResult result = wzfields::readDwgRows(pFiler, filing, AttributeFieldRows{});
    if (result != eOk || !pDefinition) return result;
    DefinitionFiling definition{*pDefinition};
    return wzfields::readDwgRows(pFiler, definition, DefinitionFieldRows{});
}

void writeAttributeDwg(WzDbDwgFiler* pFiler, const WzDbText* pText, WzDbAttributeDefinitionImpl* pDefinition)
{
    wzfields::writeDwgTable(pFiler, attributeFiling(pText, pDefinition), AttributeFieldRows{});
    if (pDefinition) wzfields::writeDwgTable(pFiler, DefinitionFiling{*pDefinition}, DefinitionFieldRows{});
}

// One DXF or R12 group through the definition's rows, then the attribute's.
template <class Reader>
bool takeGroup(Reader& reader, int code, AttributeFiling& filing)
{
    reader.setCode(code);
    if (filing.pDefinition)
    {
        DefinitionFiling definition{*filing.pDefinition};
        DefinitionFieldRows{}(reader, definition);
        if (reader.taken()) return true;
    }
    AttributeFieldRows{}(reader, filing);
    return reader.taken();
}

// The subclass's groups up to its boundary. An attribute hands the groups
// no row takes to the entity's group handler; a definition passes them over
// and ends at the end of the data without the embedded text.
WzResult readAttributeDxf(WzDbText* pText, WzDbDxfFiler* pFiler, WzDbAttributeDefinitionImpl* pDefinition)
{
    AttributeFiling filing = attributeFiling(pText, pDefinition);
    if (pFiler->atSubclassData(WzString(pDefinition ? u"AcDbAttributeDefinition" : u"AcDbAttribute")))
    {
        wzfields::DxfGroupReader reader(pFiler, &filing.self);
        while (!pFiler->atEndOfSubclass())
        {
            const int code = pFiler->nextGroupCode();
            if (code == -1)
            {
                if (pDefinition) return eOk;
                break;
            }
            if (!takeGroup(reader, code, filing) && !pDefinition)
                filing.self.readDxfGroup(pText, pFiler, code, nullptr);
        }
    }
    return readEmbeddedObject(pText, pFiler);
}

void writeAttributeDxf(WzDbDxfFiler* pFiler, const WzDbText* pText, WzDbAttributeDefinitionImpl* pDefinition, bool r12)
{
    AttributeFiling filing = attributeFiling(pText, pDefinition);
    filing.bR12Write = r12;
    filing.bFileFiler = pFiler->kind() == WzDbFiler::FileFiler;
    if (pDefinition) wzfields::writeDxfTable(pFiler, DefinitionFiling{*pDefinition}, DefinitionFieldRows{});
    wzfields::writeDxfTable(pFiler, filing, AttributeFieldRows{});
}

// The whole R12 group list of an attribute or a definition.
WzResult readAttributeR12(WzDbText* pText, WzDbDxfFiler* pFiler, WzDbAttributeDefinitionImpl* pDefinition)
{
    pText->requireWriteOpen(true, true);
    AttributeFiling filing = attributeFiling(pText, pDefinition);
    WzDbAttributeImpl* p = &filing.self;
    p->setLockPosition(false);
    filing.position = WzGePoint3d(p->m_position.x, p->m_position.y, 0.0);
    filing.alignment = WzGePoint3d(p->m_alignmentPoint.x, p->m_alignmentPoint.y, 0.0);
    filing.elevation = p->m_elevation;
    wzfields::R12GroupReader reader(pFiler, p, wzfields::takesR12Elevation<AttributeFiling>());
    for (;;)
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code == 0 || code == 1001)
        {
            pFiler->pushBackGroup();
            break;
        }
        if (!takeGroup(reader, code, filing)) p->readDxfGroup(pText, pFiler, code, nullptr);
    }
    if (!wzcurves::isFinite(filing.position) || !wzcurves::isFinite(filing.alignment) ||
        !std::isfinite(filing.elevation) || !std::isfinite(filing.legacyElevation) || !std::isfinite(p->m_thickness))
        return eObjectImproperlyRead;
    const WzGeVector3d& normal = filing.r12Normal;
    if (normal.x != 0.0 || normal.y != 0.0 || normal.z != 0.0)
        p->m_normal = wzcurves::validatedNormal(normal, pFiler, p);
    if (!filing.bElevationCame && std::fabs(filing.legacyElevation) > 1e-10) filing.elevation = filing.legacyElevation;
    p->m_position = WzGePoint2d(filing.position.x, filing.position.y);
    p->m_alignmentPoint = WzGePoint2d(filing.alignment.x, filing.alignment.y);
    p->m_elevation = filing.elevation;
    if (!(p->m_height > 0.0) && p->m_pDatabase) p->m_height = p->m_pDatabase->getTEXTSIZE();
    return eOk;
}
} // namespace

// --- attribute ------------------------------------------------------------------------------------

WzResult WzDbAttribute::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbText::readDwgFields(pFiler);
    if (result != eOk) return result;
    return readAttributeDwg(pFiler, this, nullptr);
}

void WzDbAttribute::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbText::writeDwgFields(pFiler);
    writeAttributeDwg(pFiler, this, nullptr);
}

WzResult WzDbAttribute::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbText::readDxfFields(pFiler);
    if (result != eOk) return result;
    return readAttributeDxf(this, pFiler, nullptr);
}

void WzDbAttribute::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    writeTextDxfGroups(pFiler, false);
    pFiler->writeSubclassMarker(WzString(u"AcDbAttribute"));
    writeAttributeDxf(pFiler, this, nullptr, false);
}

WzResult WzDbAttribute::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    return readAttributeR12(this, pFiler, nullptr);
}

void WzDbAttribute::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFieldsR12(pFiler);
    writeTextR12Groups(pFiler, false);
    writeAttributeDxf(pFiler, this, nullptr, true);
}

// --- definition ------------------------------------------------------------------------------------

WzResult WzDbAttributeDefinition::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbText::readDwgFields(pFiler);
    if (result != eOk) return result;
    return readAttributeDwg(pFiler, this, definitionRecord(this));
}

void WzDbAttributeDefinition::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbText::writeDwgFields(pFiler);
    writeAttributeDwg(pFiler, this, definitionRecord(this));
}

WzResult WzDbAttributeDefinition::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbText::readDxfFields(pFiler);
    if (result != eOk) return result;
    return readAttributeDxf(this, pFiler, definitionRecord(this));
}

void WzDbAttributeDefinition::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    writeTextDxfGroups(pFiler, false);
    pFiler->writeSubclassMarker(WzString(u"AcDbAttributeDefinition"));
    writeAttributeDxf(pFiler, this, definitionRecord(this), false);
}

WzResult WzDbAttributeDefinition::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    return readAttributeR12(this, pFiler, definitionRecord(this));
}

void WzDbAttributeDefinition::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFieldsR12(pFiler);
    writeTextR12Groups(pFiler, false);
    writeAttributeDxf(pFiler, this, definitionRecord(this), true);
}
