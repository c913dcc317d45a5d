// DWG, DXF and R12 DXF fields of the single-line text.

#include <cmath>

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFiler.h"
#include "database/mtext/WzDbTextStyleRef.h"
#include "database/registry/WzDbDatabase.h"
#include "database/text/WzDbText.h"
#include "database/text/WzDbTextImpl.h"
#include "database/text/WzDbTextScale.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
// Bits of the compact DWG form's data flags: a set bit omits the field.
enum : std::uint8_t
{
    kNoElevation = 0x01,
    kNoAlignmentPoint = 0x02,
    kNoOblique = 0x04,
    kNoRotation = 0x08,
    kNoWidthFactor = 0x10,
    kNoGenerationFlags = 0x20,
    kNoHorizontalMode = 0x40,
    kNoVerticalMode = 0x80,
};

constexpr double kTextZero = 1e-10;

WzDbTextImpl* filedText(const WzDbText* p)
{
    return static_cast<WzDbTextImpl*>(WzDbObjectImpl::getImpl(p));
}

// Files from 2000 on hold the compact form.
bool usesCompactText(const WzDbDwgFiler* pFiler)
{
    return since(pFiler->fileVersion(), WzDwgVersion::R2000) && pFiler->kind() == WzDbFiler::FileFiler;
}

// Files before 2007 hold the text's 8-bit form (the stream writes the bytes
// of a text made from one as they are); every other filer the text itself.
WzString fileText(WzDbDwgFiler* pFiler, WzDbTextImpl* p)
{
    if (pFiler->kind() != WzDbFiler::FileFiler || since(pFiler->fileVersion(), WzDwgVersion::AC1021))
        return p->m_textString;
    return WzString(p->textStringInCodePage());
}

std::uint8_t compactFlags(const WzDbTextImpl* p)
{
    std::uint8_t flags = 0;
    if (std::fabs(p->m_elevation) <= kTextZero) flags |= kNoElevation;
    if (std::fabs(p->m_alignmentPoint.x) <= kTextZero && std::fabs(p->m_alignmentPoint.y) <= kTextZero)
        flags |= kNoAlignmentPoint;
    if (std::fabs(p->m_oblique) <= kTextZero) flags |= kNoOblique;
    if (std::fabs(p->m_rotation) <= kTextZero) flags |= kNoRotation;
    if (std::fabs(p->m_widthFactor - 1.0) <= kTextZero) flags |= kNoWidthFactor;
    if ((p->m_generationFlags & WzDbTextImpl::kMirrorBits) == 0) flags |= kNoGenerationFlags;
    if (p->m_horizontalMode == 0) flags |= kNoHorizontalMode;
    if (p->m_verticalMode == 0) flags |= kNoVerticalMode;
    return flags;
}

void takeGenerationFlags(WzDbTextImpl* p, int value)
{
    p->m_generationFlags =
        std::uint8_t((p->m_generationFlags & ~WzDbTextImpl::kMirrorBits) | (value & WzDbTextImpl::kMirrorBits));
}

// The drawing's TEXTSIZE for a height a file gives that is not above 0.
double fileHeight(double height, const WzDbTextImpl* p, WzDbFiler* pFiler)
{
    if (height > 0.0 && std::isfinite(height)) return height;
    WzDbDatabase* pDb = p->m_pDatabase ? p->m_pDatabase : pFiler->database();
    return pDb ? pDb->getTEXTSIZE() : height;
}

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

void readStyleReference(WzDbDwgFiler* pFiler, WzDbTextImpl* p)
{
    try
    {
        const WzDbObjectId id = pFiler->readHardPointerId();
        p->m_textStyleId = id;
        if (!p->m_pDatabase && !id.isNull()) p->m_pDatabase = id.database();
    }
    catch (const WzError_InvalidKey&)
    {
        // The style stays as it was; the rest of the record reads on.
    }
}

// The style name group: the first style is left out unless defaults are wanted.
void writeStyleName(WzDbDxfFiler* pFiler, const WzDbTextImpl* p, bool always)
{
    WzDbObjectId styleId = p->m_textStyleId;
    WzDbDatabase* pDb = p->m_pDatabase ? p->m_pDatabase : pFiler->database();
    if (!always && pDb && TextStyleRef::isFirstTextStyle(styleId, pDb)) return;
    const WzString name = TextStyleRef::textStyleName(styleId, p);
    if (!name.isEmpty() || always) pFiler->writeString(7, name);
}
} // namespace

// --- DWG -----------------------------------------------------------------------------------------

WzResult WzDbText::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbTextImpl* p = filedText(this);
    if (usesCompactText(pFiler))
    {
        const std::uint8_t flags = pFiler->readRawChar();
        p->m_elevation = (flags & kNoElevation) ? 0.0 : pFiler->readRawDouble();
        p->m_position.x = pFiler->readRawDouble();
        p->m_position.y = pFiler->readRawDouble();
        if (!(flags & kNoAlignmentPoint))
        {
            p->m_alignmentPoint.x = pFiler->readDoubleWithDefault(p->m_position.x);
            p->m_alignmentPoint.y = pFiler->readDoubleWithDefault(p->m_position.y);
        }
        p->m_normal = wzcurves::validatedNormal(pFiler->readExtrusion(), pFiler, p);
        p->m_thickness = pFiler->readThickness();
        if (!(flags & kNoOblique)) p->m_oblique = pFiler->readRawDouble();
        if (!(flags & kNoRotation)) p->m_rotation = wztext::fileRotation(pFiler->readRawDouble());
        p->m_height = pFiler->readRawDouble();
        p->m_widthFactor = (flags & kNoWidthFactor) ? 1.0 : pFiler->readRawDouble();
        p->m_textString = pFiler->readString();
        if (!(flags & kNoGenerationFlags)) takeGenerationFlags(p, pFiler->readInt16());
        if (!(flags & kNoHorizontalMode)) p->m_horizontalMode = std::uint8_t(pFiler->readInt16());
        if (!(flags & kNoVerticalMode)) p->m_verticalMode = std::uint8_t(pFiler->readInt16());
    }
    else
    {
        p->m_elevation = pFiler->readDouble();
        p->m_position = pFiler->readPoint2d();
        p->m_alignmentPoint = pFiler->readPoint2d();
        p->m_normal = wzcurves::validatedNormal(pFiler->readExtrusion(), pFiler, p);
        p->m_thickness = pFiler->readThickness();
        p->m_oblique = pFiler->readDouble();
        p->m_rotation = wztext::fileRotation(pFiler->readDouble());
        p->m_height = pFiler->readDouble();
        p->m_widthFactor = pFiler->readDouble();
        p->m_textString = pFiler->readString();
        takeGenerationFlags(p, pFiler->readInt16());
        p->m_horizontalMode = std::uint8_t(pFiler->readInt16());
        p->m_verticalMode = std::uint8_t(pFiler->readInt16());
    }
    readStyleReference(pFiler, p);
    // A block written into another drawing aligns again when next drawn.
    if (pFiler->kind() == WzDbFiler::WblockCloneFiler) p->m_styleStamp = 0xFFFF;
    return eOk;
}

void WzDbText::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbEntity::writeDwgFields(pFiler);
    WzDbTextImpl* p = static_cast<WzDbTextImpl*>(WzDbObject::requireReadOpen(this));
    if (usesCompactText(pFiler))
    {
        const std::uint8_t flags = compactFlags(p);
        pFiler->writeRawChar(flags);
        if (!(flags & kNoElevation)) pFiler->writeRawDouble(p->m_elevation);
        pFiler->writeRawDouble(p->m_position.x);
        pFiler->writeRawDouble(p->m_position.y);
        if (!(flags & kNoAlignmentPoint))
        {
            pFiler->writeDoubleWithDefault(p->m_alignmentPoint.x, p->m_position.x);
            pFiler->writeDoubleWithDefault(p->m_alignmentPoint.y, p->m_position.y);
        }
        pFiler->writeExtrusion(p->m_normal);
        pFiler->writeThickness(p->m_thickness);
        if (!(flags & kNoOblique)) pFiler->writeRawDouble(p->m_oblique);
        if (!(flags & kNoRotation)) pFiler->writeRawDouble(p->m_rotation);
        pFiler->writeRawDouble(p->m_height);
        if (!(flags & kNoWidthFactor)) pFiler->writeRawDouble(p->m_widthFactor);
        pFiler->writeString(fileText(pFiler, p));
        if (!(flags & kNoGenerationFlags)) pFiler->writeInt16(std::int16_t(p->m_generationFlags & WzDbTextImpl::kMirrorBits));
        if (!(flags & kNoHorizontalMode)) pFiler->writeInt16(p->m_horizontalMode);
        if (!(flags & kNoVerticalMode)) pFiler->writeInt16(p->m_verticalMode);
    }
    else
    {
        pFiler->writeDouble(p->m_elevation);
        pFiler->writePoint2d(p->m_position);
        pFiler->writePoint2d(p->m_alignmentPoint);
        pFiler->writeExtrusion(p->m_normal);
        pFiler->writeThickness(p->m_thickness);
        pFiler->writeDouble(p->m_oblique);
        pFiler->writeDouble(p->m_rotation);
        pFiler->writeDouble(p->m_height);
        pFiler->writeDouble(p->m_widthFactor);
        pFiler->writeString(fileText(pFiler, p));
        pFiler->writeInt16(std::int16_t(p->m_generationFlags & WzDbTextImpl::kMirrorBits));
        pFiler->writeInt16(p->m_horizontalMode);
        pFiler->writeInt16(p->m_verticalMode);
    }
    pFiler->writeHardPointerId(p->resolvedStyleId());
}

// --- DXF -----------------------------------------------------------------------------------------

WzResult WzDbText::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    static const WzString kMarker(u"AcDbText");
    if (!pFiler->atSubclassData(kMarker)) return eOk;
    WzDbTextImpl* p = filedText(this);
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    const WzDbTextObjectContextDataPtr pData = bag ? wztext::nonDefaultScaleData(this, p) : nullptr;
    WzGePoint3d p10, p11;
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        switch (code)
        {
        case 1: p->m_textString = pFiler->readStringValue(); break;
        case 7: TextStyleRef::setTextStyleName(p->m_textStyleId, p, pFiler->readStringValue(), pFiler); break;
        case 10:
            p10 = pFiler->readPoint3d();
            p11.z = p10.z;
            break;
        case 11:
            p11 = pFiler->readPoint3d();
            p10.z = p11.z;
            break;
        case 39: p->m_thickness = pFiler->readDouble(); break;
        case 40:
            if (bag)
                setHeight(pFiler->readDouble());
            else
                p->m_height = pFiler->readDouble();
            break;
        case 41: p->m_widthFactor = finiteOr(pFiler->readDouble(), 1.0); break;
        case 50:
            if (pData)
                pData->setRotation(pFiler->readAngle());
            else if (bag)
                p->m_rotation = pFiler->readAngle();
            else
                p->m_rotation = wztext::fileRotation(pFiler->readAngle());
            break;
        case 51: p->m_oblique = finiteOr(pFiler->readAngle(), 0.0); break;
        case 71: takeGenerationFlags(p, pFiler->readInt16()); break;
        case 72:
            if (pData)
                pData->setHorizontalMode(pFiler->readInt16());
            else
                p->m_horizontalMode = std::uint8_t(pFiler->readInt16());
            break;
        case 73: p->m_verticalMode = std::uint8_t(pFiler->readInt16()); break;
        case 210: p->m_normal = wzcurves::validatedNormal(pFiler->readVector3d(), pFiler, p); break;
        default: p->readDxfGroup(this, pFiler, code, nullptr); break;
        }
    }
    if (!wzcurves::isFinite(p10) || !wzcurves::isFinite(p11) || !std::isfinite(p->m_thickness))
        return eObjectImproperlyRead;
    if (pData)
    {
        pData->setPosition(WzGePoint2d(p10.x, p10.y));
        pData->setAlignmentPoint(WzGePoint2d(p11.x, p11.y));
    }
    else
    {
        p->m_position = WzGePoint2d(p10.x, p10.y);
        p->m_alignmentPoint = WzGePoint2d(p11.x, p11.y);
        p->m_elevation = p11.z;
    }
    if (pFiler->kind() == WzDbFiler::FileFiler) p->m_height = fileHeight(p->m_height, p, pFiler);
    if (pFiler->atSubclassData(kMarker))
    {
        while (!pFiler->atEndOfSubclass())
        {
            const int code = pFiler->nextGroupCode();
            if (code == -1) break;
            if (code == 73)
                p->m_verticalMode = std::uint8_t(pFiler->readInt16());
            else
                p->readDxfGroup(this, pFiler, code, nullptr);
        }
    }
    return eOk;
}

void WzDbText::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    writeTextDxfGroups(pFiler, true);
}

void WzDbText::writeTextDxfGroups(WzDbDxfFiler* pFiler, bool withSecond) const
{
    WzDbTextImpl* p = static_cast<WzDbTextImpl*>(WzDbObject::requireReadOpen(this));
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    const bool defaults = pFiler->wantsDefaultValues();
    const bool all = bag || defaults;
    const WzDbTextObjectContextDataPtr pData = bag ? wztext::nonDefaultScaleData(this, p) : nullptr;
    const WzGePoint2d position = pData ? pData->position() : p->m_position;
    const WzGePoint2d alignment = pData ? pData->alignmentPoint() : p->m_alignmentPoint;
    const double rotation = pData ? pData->rotation() : p->m_rotation;
    const int horizontal = pData ? pData->horizontalMode() : p->m_horizontalMode;
    pFiler->writeSubclassMarker(WzString(u"AcDbText"));
    if (defaults || p->m_thickness != 0.0) pFiler->writeDouble(39, p->m_thickness);
    pFiler->writePoint3d(10, WzGePoint3d(position.x, position.y, p->m_elevation));
    pFiler->writeDouble(40, bag ? height() : p->m_height);
    pFiler->writeString(1, p->m_textString);
    if (all || rotation != 0.0) pFiler->writeAngle(50, rotation);
    if (all || p->m_widthFactor != 1.0) pFiler->writeDouble(41, p->m_widthFactor);
    if (all || p->m_oblique != 0.0) pFiler->writeAngle(51, p->m_oblique);
    writeStyleName(pFiler, p, all);
    const int generation = p->m_generationFlags & WzDbTextImpl::kMirrorBits;
    if (all || generation != 0) pFiler->writeInt16(71, std::int16_t(generation));
    if (all || horizontal != 0) pFiler->writeInt16(72, std::int16_t(horizontal));
    if (all || horizontal != 0 || p->m_verticalMode != 0)
        pFiler->writePoint3d(11, WzGePoint3d(alignment.x, alignment.y, p->m_elevation));
    if (all || wzcurves::isNonDefaultNormal(p->m_normal)) pFiler->writeVector3d(210, p->m_normal, 16);
    if (!withSecond) return;
    pFiler->writeSubclassMarker(WzString(u"AcDbText"));
    if (all || p->m_verticalMode != 0) pFiler->writeInt16(73, p->m_verticalMode);
}

// --- R12 DXF ---------------------------------------------------------------------------------------

WzResult WzDbText::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    WzDbTextImpl* p = filedText(this);
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    WzGePoint3d p10, p11;
    WzGeVector3d normal(0.0, 0.0, 0.0);
    double elevation = 0.0;
    bool zCame = false;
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
        case 7: TextStyleRef::setTextStyleName(p->m_textStyleId, p, pFiler->readStringValue(), pFiler); break;
        case 10:
            if (bag)
                p10 = pFiler->readPoint3d();
            else
                p10.x = pFiler->readDouble();
            break;
        case 20: p10.y = pFiler->readDouble(); break;
        case 30:
            p10.z = p11.z = pFiler->readDouble();
            zCame = true;
            break;
        case 11:
            if (bag)
                p11 = pFiler->readPoint3d();
            else
                p11.x = pFiler->readDouble();
            break;
        case 21: p11.y = pFiler->readDouble(); break;
        case 31: p11.z = pFiler->readDouble(); break;
        case 38: elevation = pFiler->readDouble(); break;
        case 40: p->m_height = pFiler->readDouble(); break;
        case 41: p->m_widthFactor = finiteOr(pFiler->readDouble(), 1.0); break;
        case 51: p->m_oblique = finiteOr(pFiler->readAngle(), 0.0); break;
        case 50: p->m_rotation = wztext::fileRotation(pFiler->readAngle()); break;
        case 71: takeGenerationFlags(p, pFiler->readInt16()); break;
        case 72: p->m_horizontalMode = std::uint8_t(pFiler->readInt16()); break;
        case 73: p->m_verticalMode = std::uint8_t(pFiler->readInt16()); break;
        case 210:
            if (bag)
                normal = pFiler->readVector3d();
            else
                normal.x = pFiler->readDouble();
            break;
        case 220: normal.y = pFiler->readDouble(); break;
        case 230: normal.z = pFiler->readDouble(); break;
        default: p->readDxfGroup(this, pFiler, code, nullptr); break;
        }
    }
    if (!wzcurves::isFinite(p10) || !wzcurves::isFinite(p11) || !std::isfinite(elevation) ||
        !std::isfinite(p->m_thickness))
        return eObjectImproperlyRead;
    if (normal.x != 0.0 || normal.y != 0.0 || normal.z != 0.0)
        p->m_normal = wzcurves::validatedNormal(normal, pFiler, p);
    if (std::fabs(elevation) > kTextZero && !zCame) p10.z = p11.z = elevation;
    p->m_position = WzGePoint2d(p10.x, p10.y);
    p->m_alignmentPoint = WzGePoint2d(p11.x, p11.y);
    p->m_elevation = p11.z;
    p->m_height = fileHeight(p->m_height, p, pFiler);
    return eOk;
}

void WzDbText::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFieldsR12(pFiler);
    writeTextR12Groups(pFiler, true);
}

void WzDbText::writeTextR12Groups(WzDbDxfFiler* pFiler, bool withVertical) const
{
    WzDbTextImpl* p = static_cast<WzDbTextImpl*>(WzDbObject::requireReadOpen(this));
    const int v = pFiler->fileVersion();
    if (p->m_thickness != 0.0) pFiler->writeDouble(39, p->m_thickness);
    if (since(v, WzDwgVersion::AC1005))
        pFiler->writePoint3d(10, WzGePoint3d(p->m_position.x, p->m_position.y, p->m_elevation));
    else
    {
        if (p->m_elevation != 0.0) pFiler->writeDouble(38, p->m_elevation);
        pFiler->writePoint2d(10, p->m_position);
    }
    pFiler->writeDouble(40, p->m_height);
    pFiler->writeString(1, p->m_textString);
    if (p->m_rotation != 0.0) pFiler->writeAngle(50, p->m_rotation);
    if (p->m_widthFactor != 1.0) pFiler->writeDouble(41, p->m_widthFactor);
    if (p->m_oblique != 0.0) pFiler->writeAngle(51, p->m_oblique);
    if (!TextStyleRef::isFirstTextStyle(p->m_textStyleId, p->m_pDatabase))
    {
        WzDbObjectId styleId = p->m_textStyleId;
        pFiler->writeString(7, TextStyleRef::textStyleName(styleId, p));
    }
    const int generation = p->m_generationFlags & WzDbTextImpl::kMirrorBits;
    if (generation != 0) pFiler->writeInt16(71, std::int16_t(generation));
    if (p->m_horizontalMode != 0) pFiler->writeInt16(72, p->m_horizontalMode);
    const WzGePoint3d alignment(p->m_alignmentPoint.x, p->m_alignmentPoint.y, p->m_elevation);
    if (p->m_horizontalMode != 0)
    {
        if (since(v, WzDwgVersion::AC1005))
            pFiler->writePoint3d(11, alignment);
        else
            pFiler->writePoint2d(11, p->m_alignmentPoint);
    }
    else if (p->m_verticalMode != 0 && since(v, WzDwgVersion::AC1007))
        pFiler->writePoint3d(11, alignment);
    if (since(v, WzDwgVersion::AC1005) && wzcurves::isNonDefaultNormal(p->m_normal)) pFiler->writeVector3d(210, p->m_normal, 16);
    if (withVertical && since(v, WzDwgVersion::AC1007) && p->m_verticalMode != 0) pFiler->writeInt16(73, p->m_verticalMode);
}
