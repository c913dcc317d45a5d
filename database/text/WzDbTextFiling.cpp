// DWG, DXF and R12 DXF fields of the single-line text.

#include <cmath>

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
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

// What the text's rows file: the record and, around it, what a read gathers
// before it is stored (the DXF points) and what a write files in place of
// the record's values (a bag filer's scale data).
struct TextFiling
{
    // The marker that opens the second block of the full DXF form.
    static constexpr const char16_t* kSecondMarker = u"AcDbText";
    WzDbTextImpl& self;
    // The text, for the bag filer's height setter and the scale data.
    WzDbText* pText = nullptr;
    // A bag filer's current scale data, null when none or the default.
    WzDbTextObjectContextDataPtr pData{};
    // The compact form's data flags (a set bit leaves a field out).
    std::uint8_t flags = 0;
    // The R12 form; a bag filer's form of the full DXF; every group written
    // (a bag filer or one that wants defaults); the second block (73) written.
    bool r12 = false;
    bool bag = false;
    bool all = false;
    bool withSecond = true;
    // What a DXF write files: the record's values or the scale data's.
    // (A read takes the rotation, the horizontal mode, the height and the
    // generation flags here before it stores them.)
    WzGePoint2d position{};
    WzGePoint2d alignment{};
    double rotation = 0.0;
    std::int16_t horizontal = 0;
    double height = 0.0;
    std::int16_t generation = 0;
    // What a DXF or R12 read gathers: the points, the R12 elevation (38) and
    // whether a z (30) came.
    WzGePoint3d p10{};
    WzGePoint3d p11{};
    double elevation = 0.0;
    bool zCame = false;

    // The text checks its numbers in its end step, and 38 is its own group.
    static constexpr bool kChecksItsNumbers = true;
    static constexpr bool kTakesR12Elevation = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
    // Files from 2000 on hold the compact form.
    static bool compact(int v, WzDbFiler::Kind k) noexcept { return wzfields::compactForm(v, k); }
    // Whether a field is in the DWG record: always in the full form, unless
    // its data flag is set in the compact form.
    bool has(int v, WzDbFiler::Kind k, std::uint8_t omittedBit) const noexcept
    {
        return !compact(v, k) || !(flags & omittedBit);
    }
};

// The data flags; a read puts the defaults of the omitted elevation and
// width factor in place first.
struct TextDataFlagsStep
{
    static void readDwg(WzDbDwgFiler* pFiler, TextFiling& r)
    {
        r.flags = pFiler->readRawChar();
        if (r.flags & kNoElevation) r.self.m_elevation = 0.0;
        if (r.flags & kNoWidthFactor) r.self.m_widthFactor = 1.0;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const TextFiling& r) { pFiler->writeRawChar(r.flags); }
};

// The compact alignment point: each coordinate with the position's as its
// default.
struct TextAlignmentDwgStep
{
    static void readDwg(WzDbDwgFiler* pFiler, TextFiling& r)
    {
        r.self.m_alignmentPoint.x = pFiler->readDoubleWithDefault(r.self.m_position.x);
        r.self.m_alignmentPoint.y = pFiler->readDoubleWithDefault(r.self.m_position.y);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const TextFiling& r)
    {
        pFiler->writeDoubleWithDefault(r.self.m_alignmentPoint.x, r.self.m_position.x);
        pFiler->writeDoubleWithDefault(r.self.m_alignmentPoint.y, r.self.m_position.y);
    }
};

// Oblique angle and width factor: a DXF or R12 number that is not finite
// takes the default; DWG keeps what it read.
struct TextObliqueStep
{
    static void after(WzDbDwgFiler*, TextFiling&) {}
    static void after(WzDbDxfFiler*, TextFiling& r) { r.self.m_oblique = finiteOr(r.self.m_oblique, 0.0); }
};
struct TextWidthFactorStep
{
    static void after(WzDbDwgFiler*, TextFiling&) {}
    static void after(WzDbDxfFiler*, TextFiling& r) { r.self.m_widthFactor = finiteOr(r.self.m_widthFactor, 1.0); }
};

// 50: the bag filer's scale data take it (a bag filer without them keeps
// the value as it is); every other reader applies the file's rotation rule
// (a DWG or R12 rotation above 1e16 is 0). A DXF write files the scale
// data's or the record's.
struct TextRotationStep
{
    static void after(WzDbDwgFiler*, TextFiling& r) { r.self.m_rotation = wztext::fileRotation(r.rotation); }
    static void after(WzDbDxfFiler*, TextFiling& r)
    {
        if (r.r12)
            r.self.m_rotation = wztext::fileRotation(r.rotation);
        else if (r.pData)
            r.pData->setRotation(r.rotation);
        else if (r.bag)
            r.self.m_rotation = r.rotation;
        else
            r.self.m_rotation = wztext::fileRotation(r.rotation);
    }
    static double written(WzDbDwgFiler*, const TextFiling& r) { return r.self.m_rotation; }
};

// 40: the bag filer stores it through the setter (which refuses a height
// not above 0) and writes the height of the current scale.
struct TextHeightStep
{
    static void after(WzDbDwgFiler*, TextFiling& r) { r.self.m_height = r.height; }
    static void after(WzDbDxfFiler*, TextFiling& r)
    {
        if (r.bag && !r.r12)
            r.pText->setHeight(r.height);
        else
            r.self.m_height = r.height;
    }
    static double written(WzDbDwgFiler*, const TextFiling& r) { return r.self.m_height; }
    static double written(WzDbDxfFiler*, const TextFiling& r) { return r.bag ? r.pText->height() : r.self.m_height; }
};

// The DWG text: files before 2007 hold its 8-bit form.
struct TextStringStep : wzfields::StoredAsRead
{
    static WzString written(WzDbDwgFiler* pFiler, const TextFiling& r) { return fileText(pFiler, &r.self); }
};

// The generation flags: only the mirror bits are filed and taken.
struct TextGenerationFlagsStep
{
    template <class F> static void after(F*, TextFiling& r) { takeGenerationFlags(&r.self, r.generation); }
    template <class F> static std::int16_t written(F*, const TextFiling& r)
    {
        return std::int16_t(r.self.m_generationFlags & WzDbTextImpl::kMirrorBits);
    }
};

// 72: the bag filer's scale data take it when there are some; a DXF write
// files theirs or the record's.
struct TextHorizontalModeStep
{
    static void after(WzDbDwgFiler*, TextFiling& r) { r.self.m_horizontalMode = std::uint8_t(r.horizontal & 0xFF); }
    static void after(WzDbDxfFiler*, TextFiling& r)
    {
        if (!r.r12 && r.pData)
            r.pData->setHorizontalMode(r.horizontal);
        else
            r.self.m_horizontalMode = std::uint8_t(r.horizontal);
    }
    static std::int16_t written(WzDbDwgFiler*, const TextFiling& r) { return r.self.m_horizontalMode; }
};

// 10 (R12: 10, 20, 30 and 38): the position with the elevation as z. In DXF
// each point's z is the other's too; in R12 a 30 gives both theirs, and 38
// counts only when no 30 came. R12 files before AC1005 hold a 2D point after
// the elevation.
struct TextPositionStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, TextFiling& r)
    {
        if (code != 10) return false;
        r.p10 = pFiler->readPoint3d();
        r.p11.z = r.p10.z;
        return true;
    }
    static bool readR12(WzDbDxfFiler* pFiler, int code, TextFiling& r)
    {
        switch (code)
        {
        case 10:
            if (r.bag)
                r.p10 = pFiler->readPoint3d();
            else
                r.p10.x = pFiler->readDouble();
            return true;
        case 20: r.p10.y = pFiler->readDouble(); return true;
        case 30:
            r.p10.z = r.p11.z = pFiler->readDouble();
            r.zCame = true;
            return true;
        case 38: r.elevation = pFiler->readDouble(); return true;
        default: return false;
        }
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const TextFiling& r)
    {
        if (!r.r12 || since(pFiler->fileVersion(), WzDwgVersion::AC1005))
            pFiler->writePoint3d(10, WzGePoint3d(r.position.x, r.position.y, r.self.m_elevation));
        else
        {
            if (r.self.m_elevation != 0.0) pFiler->writeDouble(38, r.self.m_elevation);
            pFiler->writePoint2d(10, r.position);
        }
    }
};

// 11 (R12: 11, 21, 31): the alignment point, written only for an aligned
// text (R12: vertically aligned from AC1007 on; 2D before AC1005).
struct TextAlignmentStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, TextFiling& r)
    {
        if (code != 11) return false;
        r.p11 = pFiler->readPoint3d();
        r.p10.z = r.p11.z;
        return true;
    }
    static bool readR12(WzDbDxfFiler* pFiler, int code, TextFiling& r)
    {
        switch (code)
        {
        case 11:
            if (r.bag)
                r.p11 = pFiler->readPoint3d();
            else
                r.p11.x = pFiler->readDouble();
            return true;
        case 21: r.p11.y = pFiler->readDouble(); return true;
        case 31: r.p11.z = pFiler->readDouble(); return true;
        default: return false;
        }
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const TextFiling& r)
    {
        const WzGePoint3d alignment(r.alignment.x, r.alignment.y, r.self.m_elevation);
        if (!r.r12)
        {
            if (r.all || r.horizontal != 0 || r.self.m_verticalMode != 0) pFiler->writePoint3d(11, alignment);
            return;
        }
        const int v = pFiler->fileVersion();
        if (r.self.m_horizontalMode != 0)
        {
            if (since(v, WzDwgVersion::AC1005))
                pFiler->writePoint3d(11, alignment);
            else
                pFiler->writePoint2d(11, r.alignment);
        }
        else if (r.self.m_verticalMode != 0 && since(v, WzDwgVersion::AC1007))
            pFiler->writePoint3d(11, alignment);
    }
};

// The style: a DWG reference that cannot be resolved leaves it as it was; a
// null one is written as the first text style. DXF and R12 name it (the
// first style is left out unless every group is written).
struct TextStyleStep
{
    static void readDwg(WzDbDwgFiler* pFiler, TextFiling& r) { readStyleReference(pFiler, &r.self); }
    static void writeDwg(WzDbDwgFiler* pFiler, const TextFiling& r)
    {
        pFiler->writeHardPointerId(r.self.resolvedStyleId());
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, TextFiling& r)
    {
        if (code != 7) return false;
        TextStyleRef::setTextStyleName(r.self.m_textStyleId, &r.self, pFiler->readStringValue(), pFiler);
        return true;
    }
    static bool readR12(WzDbDxfFiler* pFiler, int code, TextFiling& r) { return readDxf(pFiler, code, r); }
    static void writeDxf(WzDbDxfFiler* pFiler, const TextFiling& r)
    {
        if (!r.r12)
        {
            writeStyleName(pFiler, &r.self, r.all);
            return;
        }
        if (!TextStyleRef::isFirstTextStyle(r.self.m_textStyleId, r.self.m_pDatabase))
        {
            WzDbObjectId styleId = r.self.m_textStyleId;
            pFiler->writeString(7, TextStyleRef::textStyleName(styleId, &r.self));
        }
    }
};

// A block written into another drawing aligns again when next drawn.
struct TextWblockStampStep
{
    static void readDwg(WzDbDwgFiler*, TextFiling& r) { r.self.m_styleStamp = 0xFFFF; }
};

// After the groups: points that are not finite refuse the read; the points
// go to the record (or a bag filer's scale data); a file's height not above
// 0 becomes the drawing's TEXTSIZE (R12: from every filer).
struct TextDxfEndStep
{
    static WzResult endDxf(WzDbDxfFiler* pFiler, TextFiling& r)
    {
        WzDbTextImpl* p = &r.self;
        if (!wzcurves::isFinite(r.p10) || !wzcurves::isFinite(r.p11) || !std::isfinite(r.elevation) ||
            !std::isfinite(p->m_thickness))
            return eObjectImproperlyRead;
        if (r.r12 && std::fabs(r.elevation) > kTextZero && !r.zCame) r.p10.z = r.p11.z = r.elevation;
        if (r.pData)
        {
            r.pData->setPosition(WzGePoint2d(r.p10.x, r.p10.y));
            r.pData->setAlignmentPoint(WzGePoint2d(r.p11.x, r.p11.y));
        }
        else
        {
            p->m_position = WzGePoint2d(r.p10.x, r.p10.y);
            p->m_alignmentPoint = WzGePoint2d(r.p11.x, r.p11.y);
            p->m_elevation = r.p11.z;
        }
        if (r.r12 || pFiler->kind() == WzDbFiler::FileFiler) p->m_height = fileHeight(p->m_height, p, pFiler);
        return eOk;
    }
};

// The rows of WzDbText.fields.def as visits.
#define WZ_ROWS TextFieldRows
#define WZ_ROWS_TABLE "database/text/WzDbText.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// A write's record: the compact flags and what a DXF write files (a bag
// filer's scale data in place of the record's).
TextFiling writeFiling(const WzDbText* pText, WzDbTextImpl* p, bool bag, bool all, bool r12)
{
    TextFiling filing{*p, const_cast<WzDbText*>(pText)};
    filing.flags = compactFlags(p);
    filing.r12 = r12;
    filing.bag = bag;
    filing.all = all;
    if (bag) filing.pData = wztext::nonDefaultScaleData(pText, p);
    filing.position = filing.pData ? filing.pData->position() : p->m_position;
    filing.alignment = filing.pData ? filing.pData->alignmentPoint() : p->m_alignmentPoint;
    filing.rotation = filing.pData ? filing.pData->rotation() : p->m_rotation;
    filing.horizontal = std::int16_t(filing.pData ? filing.pData->horizontalMode() : p->m_horizontalMode);
    return filing;
}

// The DWG filing (WzDbFiledClass.h): a read past the record's end throws
// out of it and what was read stays; a write files the compact form's flags.
struct TextFiledClass
{
    using Impl = WzDbTextImpl;
    using Rows = TextFieldRows;
    static constexpr bool kLeavesFailedRead = true;
    static TextFiling filed(WzDbTextImpl* p, WzDbText* pSelf) { return TextFiling{*p, pSelf}; }
    static TextFiling filed(WzDbTextImpl* p, const WzDbText* pSelf)
    {
        TextFiling filing{*p, const_cast<WzDbText*>(pSelf)};
        filing.flags = compactFlags(p);
        return filing;
    }
};
} // namespace

// --- DWG -----------------------------------------------------------------------------------------

WZ_FILED_DWG(WzDbText, WzDbEntity, TextFiledClass)

// --- DXF -----------------------------------------------------------------------------------------

WzResult WzDbText::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    static const WzString kMarker(u"AcDbText");
    if (!pFiler->atSubclassData(kMarker)) return eOk;
    WzDbTextImpl* p = filedText(this);
    TextFiling filing{*p, this};
    filing.bag = pFiler->kind() == WzDbFiler::BagFiler;
    if (filing.bag) filing.pData = wztext::nonDefaultScaleData(this, p);
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (!wzfields::readDxfGroupRows(pFiler, code, filing, TextFieldRows{}))
            p->readDxfGroup(this, pFiler, code, nullptr);
    }
    wzfields::DxfEnd end(pFiler);
    TextFieldRows{}(end, filing);
    if (end.result() != eOk) return end.result();
    // The second block holds the vertical mode only.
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
    TextFiling filing = writeFiling(this, p, bag, bag || pFiler->wantsDefaultValues(), false);
    filing.withSecond = withSecond;
    pFiler->writeSubclassMarker(WzString(u"AcDbText"));
    wzfields::writeDxfTable(pFiler, filing, TextFieldRows{});
}

// --- R12 DXF ---------------------------------------------------------------------------------------

WzResult WzDbText::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    WzDbTextImpl* p = filedText(this);
    TextFiling filing{*p, this};
    filing.r12 = true;
    filing.bag = pFiler->kind() == WzDbFiler::BagFiler;
    return wzfields::readR12Rows(pFiler, filing, TextFieldRows{},
                                 [&](int code) { p->readDxfGroup(this, pFiler, code, nullptr); });
}

void WzDbText::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFieldsR12(pFiler);
    writeTextR12Groups(pFiler, true);
}

void WzDbText::writeTextR12Groups(WzDbDxfFiler* pFiler, bool withVertical) const
{
    WzDbTextImpl* p = static_cast<WzDbTextImpl*>(WzDbObject::requireReadOpen(this));
    TextFiling filing = writeFiling(this, p, false, false, true);
    filing.withSecond = withVertical;
    wzfields::writeDxfTable(pFiler, filing, TextFieldRows{});
}
