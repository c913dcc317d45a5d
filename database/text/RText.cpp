// Reactive text: the source evaluated (DIESEL or a text file), laid out and
// drawn as multiline text, its extents from the last layout, transform,
// close, filing and the save for versions without it.

#include "database/text/RText.h"

#include <cmath>
#include <string>

#include "database/curves/WzDbCurveFiling.h"
#include "database/diesel/WzDbDieselService.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/mtext/WzDbMTextFormattedText.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/mtext/WzDbTextStyleRef.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/RTextImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiWorldDraw.h"
#include "platform/WzFileSystem.h"
#include "platform/WzPlatformFile.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/streams/WzStreamBuf.h"

// Draws text whose contents come from a stored source, either an expression or the name of a file.
// evaluateText turns the source into a string, buildRequest wraps it in a multiline-text request,
// and drawFormattedText lays that out into fragments and a measured size held in the record. An
// empty fragment list means that no layout is held: the setters, a transform, a modifying close
// and a read all empty it, and ensureLayout fills it again. A save for an old version explodes the
// entity instead, and filing runs through the row table at the end.
WZ_DB_DEFINE_MEMBERS(RText, WzDbEntity, RText)
WZ_DB_DEFINE_CREATOR(RText, &RText::pseudoConstructor)

RText::RText(RTextImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzSmartPtr<RText> RText::createObject() { return wzCreateObjectWithImpl<RText, RTextImpl>(); }
WzRxObjectPtr RText::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
const RTextImpl* rtRead(const RText* p) { return wzcurves::readable<RTextImpl>(p); }
RTextImpl* rtWrite(const RText* p) { return wzcurves::writable<RTextImpl>(p); }

bool rtextFinitePoint(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The contents of a plain-text source as multiline-text contents: the
// characters the format codes use stand for themselves.
WzString asPlainContents(const WzString& text)
{
    // Each of the three code characters gets a backslash in front, so a{b} with 4 characters comes
    // out as a\{b\} with 6. The reserved length is only a first estimate.
    std::u16string out;
    out.reserve(std::size_t(text.getLength()));
    for (int i = 0; i < text.getLength(); ++i)
    {
        const char16_t c = text.chars()[i];
        if (c == u'\\' || c == u'{' || c == u'}') out += u'\\';
        out += c;
    }
    return WzString(out.data(), int(out.size()));
}

// The failures tested here return the message as text instead of throwing, so it is laid out where
// the contents would be. A null database ends there too, since the file search needs its host
// services.
WzString fileText(const WzString& source, WzDbDatabase* pDb)
{
    static const WzString kError(u"RTEXT: file open error");
    WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    if (!pServices || source.isEmpty()) return kError;
    const WzString path = pServices->findFile(source, pDb, 0);
    WzRxSystemServices* pSystem = rxSystemServices();
    if (path.isEmpty() || !pSystem) return kError;
    // Only a regular file is read: a pipe or a device would block.
    const std::u16string_view wide(path.chars(), std::size_t(path.getLength()));
    if (!wz::platform::isReadableRegularFile(wz::platform::utf16ToUtf8(wide))) return kError;
    const std::int64_t size = pSystem->getFileSize(path);
    // A file of exactly 1048576 bytes is still read, and one byte more is refused. The bound also
    // keeps the narrowing casts of the size below from losing anything.
    if (size < 0 || size > RText::kMaxSourceFileSize) return kError;
    try
    {
        const WzSmartPtr<WzStreamBuf> pStream = pSystem->createFile(path, kWzFileRead, kWzShareDenyNone, kWzOpenExisting);
        if (!pStream) return kError;
        std::string bytes(std::size_t(size), '\0');
        if (size > 0) pStream->readBytes(bytes.data(), std::uint32_t(size));
        return WzString(WzAnsiString(bytes.data(), int(bytes.size())));
    }
    catch (const WzError&)
    {
        return kError;
    }
}
} // namespace

// --- accessors ---------------------------------------------------------------------------------

WzGePoint3d RText::position() const { return rtRead(this)->m_position; }
void RText::setPosition(const WzGePoint3d& point)
{
    // The value is tested before the record is taken for writing, so a refused one leaves the
    // record and its layout alone. The other setters that test their input keep this order.
    if (!rtextFinitePoint(point)) throw WzError(eInvalidInput);
    RTextImpl* p = rtWrite(this);
    p->m_position = point;
    p->clearLayout();
}
WzGeVector3d RText::normal() const { return rtRead(this)->m_normal; }
void RText::setNormal(const WzGeVector3d& normal)
{
    const double length = normal.length();
    // A NaN or infinite component makes the length non-finite, so this covers all three. What
    // passes is stored at unit length: (0, 0, 5) becomes (0, 0, 1).
    if (!std::isfinite(length) || length <= 1e-10) throw WzError(eInvalidInput);
    RTextImpl* p = rtWrite(this);
    p->m_normal = normal / length;
    p->clearLayout();
}
double RText::rotation() const { return rtRead(this)->m_rotation; }
void RText::setRotation(double rotation)
{
    if (!std::isfinite(rotation)) throw WzError(eInvalidInput);
    RTextImpl* p = rtWrite(this);
    p->m_rotation = rotation;
    p->clearLayout();
}
double RText::height() const { return rtRead(this)->m_height; }
void RText::setHeight(double height)
{
    // Zero and negative heights pass. A height within 1e-10 of zero stands for the text style's
    // own height, which buildRequest looks up.
    if (!std::isfinite(height)) throw WzError(eInvalidInput);
    RTextImpl* p = rtWrite(this);
    p->m_height = height;
    p->clearLayout();
}
std::int16_t RText::flags() const { return rtRead(this)->m_flags; }
void RText::setFlags(std::int16_t flags)
{
    RTextImpl* p = rtWrite(this);
    p->m_flags = flags;
    p->clearLayout();
}
WzString RText::source() const { return rtRead(this)->m_source; }
void RText::setSource(const WzString& source)
{
    RTextImpl* p = rtWrite(this);
    p->m_source = source;
    p->clearLayout();
}
WzDbObjectId RText::textStyle() const { return rtRead(this)->m_textStyleId; }
void RText::setTextStyle(const WzDbObjectId& styleId)
{
    RTextImpl* p = rtWrite(this);
    p->m_textStyleId = styleId;
    p->clearLayout();
}
// clearLayout empties only the fragments, so after a setter these two go on giving the old size
// until the next layout.
double RText::laidOutWidth() const { return rtRead(this)->m_laidOutWidth; }
double RText::laidOutHeight() const { return rtRead(this)->m_laidOutHeight; }

WzString RText::evaluateText() const
{
    const RTextImpl* p = rtRead(this);
    if (!(p->m_flags & kDieselSource)) return fileText(p->m_source, p->m_pDatabase);
    char16_t output[kDieselBufferSize] = {};
    dieselEvaluate(p->m_source.chars(), output, p->m_pDatabase);
    return WzString(output);
}

// --- layout and drawing --------------------------------------------------------------------------

WzGeVector3d RTextImpl::direction() const
{
    // The x axis is carried into the text's plane, then turned about the normal: with normal (0,
    // 0, 1) and a quarter turn, (1, 0, 0) becomes (0, 1, 0). The remainder below lies within half
    // a turn either way, so 2.5 pi is applied as 0.5 pi.
    WzGeVector3d x = WzGeVector3d::kXAxis;
    x.transformBy(WzGeMatrix3d::planeToWorld(m_normal));
    // A file may hold an angle of many turns; the rotation matrix takes one
    // turn at most.
    return x.rotateBy(std::remainder(m_rotation, 2.0 * 3.14159265358979323846), m_normal);
}

void RTextImpl::buildRequest(const RText* pText, WzMTextRendererData& data)
{
    const double length = m_normal.length();
    if (!(length > 1e-10) || !std::isfinite(length)) throw WzError(eInvalidInput);
    if (m_textStyleId.isNull() && m_pDatabase) m_textStyleId = m_pDatabase->firstTextStyleId();
    data.m_location = m_position;
    data.m_normal = m_normal / length;
    data.m_direction = direction();
    data.m_width = 0.0;
    data.m_lineSpacingFactor = 1.0;
    data.m_attachment = 1;
    double height = m_height;
    // If the style cannot be opened or is not a text style record, the request goes out with
    // height 0. A negative height beyond the tolerance is passed on as it is.
    if (std::fabs(height) <= 1e-10)
    {
        height = 0.0;
        WzDbObjectPtr pStyle;
        if (!m_textStyleId.isNull() && m_textStyleId.openObject(pStyle, WzDb::kForRead, false) == eOk)
            if (const auto* pRecord = dynamic_cast<const WzDbTextStyleTableRecord*>(pStyle.get()))
                height = pRecord->textHeight();
    }
    data.m_textHeight = height;
    const WzString text = pText->evaluateText();
    data.m_contents = (m_flags & RText::kFormatCodes) ? text : asPlainContents(text);
}

void RTextImpl::ensureLayout(const RText* pText, WzGiCommonDraw* pDraw)
{
    // Fragments stand for a valid layout, so a text that yields none is evaluated and laid out
    // again on each call.
    if (!m_fragments.empty()) return;
    WzMTextRendererData data;
    buildRequest(pText, data);
    drawFormattedText(pDraw, data, m_textStyleId, 0, &m_fragments, false);
    m_laidOutHeight = data.m_actualHeight;
    m_laidOutWidth = data.m_actualWidth;
}

bool RText::subWorldDraw(WzGiWorldDraw* pWd)
{
    // Drawing needs the object open only for reading, yet it refreshes the cached layout. The
    // casts allow that without the write access the setters use.
    RTextImpl* p = static_cast<RTextImpl*>(const_cast<WzDbObjectImpl*>(requireReadOpen()));
    if (!pWd) return true;
    p->ensureLayout(this, pWd);
    if (pWd->regenType() == kWzGiForExtents)
    {
        const WzGeVector3d x = p->direction();
        // The reading direction crossed with the normal points down the text: (1, 0, 0) with
        // normal (0, 0, 1) gives (0, -1, 0).
        WzGeVector3d d = x.crossProduct(p->m_normal);
        const double dl = d.length();
        if (dl > 1e-10) d = d / dl;
        const WzGePoint3d o = p->m_position;
        // The box starts inside out so that the first point sets both corners. Turned text needs
        // all four corners: a width of 10 and a height of 2 at the origin give (0, -2, 0) to (10,
        // 0, 0) unrotated, and (0, 0, 0) to (2, 10, 0) after a quarter turn.
        WzGeExtents3d box(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
        box.addPoint(o);
        box.addPoint(o + x * p->m_laidOutWidth);
        box.addPoint(o + d * p->m_laidOutHeight);
        box.addPoint(o + x * p->m_laidOutWidth + d * p->m_laidOutHeight);
        pWd->geometry().setExtents(box);
        return true;
    }
    // An expression is expanded afresh for every drawing; a file is read
    // again.
    if (p->m_flags & kDieselSource) p->clearLayout();
    WzMTextRendererData data;
    p->buildRequest(this, data);
    drawFormattedText(pWd, data, p->m_textStyleId, 0, &p->m_fragments, true);
    p->m_laidOutHeight = data.m_actualHeight;
    p->m_laidOutWidth = data.m_actualWidth;
    return true;
}

void RText::subClose()
{
    WzDbEntity::subClose();
    if (!isModified()) return;
    auto* p = static_cast<RTextImpl*>(WzDbObjectImpl::getImpl(this));
    p->clearLayout();
    const WzDbDatabase* pDb = database();
    // The stored graphics are emptied after an edit but kept when undo or a file read made the
    // change. An object without a database is not taken to be reading.
    if (!isUndoing() && !(pDb && pDb->isReadingFile())) p->setGraphicsBytes(WzArray<std::uint8_t>());
}

WzResult RText::subTransformBy(const WzGeMatrix3d& xform)
{
    // New values are worked out in locals and tested first. The record is written only from
    // clearLayout on, so an eInvalidInput return leaves it unchanged.
    RTextImpl* p = rtWrite(this);
    WzGeVector3d normal = xform.multiplyVector(p->m_normal);
    const double length = normal.length();
    WzGePoint3d position = p->m_position;
    position.transformBy(xform);
    const double height = p->m_height * xform.scale();
    if (!std::isfinite(length) || length <= 1e-10 || !rtextFinitePoint(position) || !std::isfinite(height))
        return eInvalidInput;
    // The reading direction turns with the text: its angle is measured anew
    // from the new plane's own x axis.
    const WzGeVector3d direction = xform.multiplyVector(p->direction());
    normal = normal / length;
    WzGeVector3d planeX = WzGeVector3d::kXAxis;
    planeX.transformBy(WzGeMatrix3d::planeToWorld(normal));
    double rotation = p->m_rotation;
    if (std::isfinite(direction.x) && std::isfinite(direction.y) && std::isfinite(direction.z) &&
        !direction.isZeroLength())
    {
        // Mirroring x to -x keeps normal (0, 0, 1) and plane axis (1, 0, 0) but sends direction
        // (1, 0, 0) to (-1, 0, 0), so the angle becomes pi: the text is turned, not written
        // backwards.
        rotation = planeX.angleTo(direction, normal);
        if (!std::isfinite(rotation)) return eInvalidInput;
    }
    p->clearLayout();
    p->m_normal = normal;
    p->m_rotation = rotation;
    p->m_position = position;
    p->m_height = height;
    transformXData(this, xform);
    return eOk;
}

WzResult RText::subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const
{
    // A copy is held to a stricter rule than the transform in place, which does not test the
    // matrix itself. pCopy is assigned only on success.
    if (!xform.isUniScaledOrtho()) return eCannotTransformByNonUniformScaling;
    requireReadOpen();
    const WzRxObjectPtr pClone = cloneObject();
    const WzSmartPtr<RText> pText = tryCast<RText>(pClone.get());
    if (!pText) return eNotApplicable;
    const WzResult result = pText->transformBy(xform);
    if (result != eOk) return result;
    pCopy = WzSmartPtr<WzDbEntity>(pText.get());
    return eOk;
}

void RTextImpl::decomposeForSave(WzDbObject* pEntity, int format, int version)
{
    WzDbEntityImpl::decomposeForSave(pEntity, format, version);
    // From AC1015 on the entity is saved as itself. For older versions it is exploded into its
    // owner, and a failed explosion is not reported to the caller.
    if (!before(version, WzDwgVersion::AC1015)) return;
    if (auto* pText = dynamic_cast<RText*>(pEntity)) static_cast<void>(explodeEntityIntoOwner(pText, version));
}

// --- filing --------------------------------------------------------------------------------------

namespace
{
// The source; in DXF chunks of 250 characters, all but the last as 3 groups
// (a surrogate pair stays in one chunk); read back in order, a 1 group ends
// it.
struct RTextSource
{
    static void readDwg(WzDbDwgFiler* pFiler, RTextImpl& r) { r.m_source = pFiler->readString(); }
    static void writeDwg(WzDbDwgFiler* pFiler, const RTextImpl& r) { pFiler->writeString(r.m_source); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, RTextImpl& r)
    {
        if (code == 3)
        {
            // Chunks gather apart from m_source, which is replaced only when the 1 group arrives.
            // Chunks with no 1 group after them leave the source as it was.
            r.m_pendingSource += pFiler->readStringValue();
            return true;
        }
        if (code != 1) return false;
        r.m_source = r.m_pendingSource;
        r.m_source += pFiler->readStringValue();
        r.m_pendingSource = WzString();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const RTextImpl& r)
    {
        const char16_t* pText = r.m_source.chars();
        const int length = r.m_source.getLength();
        int at = 0;
        // Exactly 250 characters still fit the closing 1 group: 600 are written as 250, 250 and
        // 100, and 500 as two groups of 250.
        while (length - at > 250)
        {
            int n = 250;
            if (pText[at + n - 1] >= 0xD800 && pText[at + n - 1] <= 0xDBFF) ++n;
            // A chunk lengthened to 251 may be all that is left. It then goes into the 1 group,
            // which would otherwise be empty.
            if (at + n >= length) break;
            pFiler->writeString(3, WzString(pText + at, n));
            at += n;
        }
        pFiler->writeString(1, WzString(pText + at, length - at));
    }
};

// The text style: a hard pointer in DWG (the first text style for none), by
// name in DXF.
struct RTextStyle
{
    static void readDwg(WzDbDwgFiler* pFiler, RTextImpl& r) { r.m_textStyleId = pFiler->readHardPointerId(); }
    static void writeDwg(WzDbDwgFiler* pFiler, const RTextImpl& r)
    {
        // The default style is stored in the record and not only in the file, so both refer to the
        // same style after a save.
        auto& m = const_cast<RTextImpl&>(r);
        if (m.m_textStyleId.isNull() && m.m_pDatabase) m.m_textStyleId = m.m_pDatabase->firstTextStyleId();
        pFiler->writeHardPointerId(m.m_textStyleId);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, RTextImpl& r)
    {
        if (code != 7) return false;
        const WzString name = pFiler->readStringValue();
        if (!r.m_pDatabase && !pFiler->database()) throw WzError(eNoDatabase);
        TextStyleRef::setTextStyleName(r.m_textStyleId, &r, name, pFiler);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const RTextImpl& r)
    {
        auto& m = const_cast<RTextImpl&>(r);
        pFiler->writeString(7, TextStyleRef::textStyleName(m.m_textStyleId, &m));
    }
};

using wzcurves::isNonDefaultNormal;

#define WZ_ROWS RTextFieldRows
#define WZ_ROWS_TABLE "database/text/RText.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The reactive text's filing for its entry points (WzDbFiledClass.h): a
// read opens it and drops its layout first (a DXF read its pending source
// too); DXF groups of no row are passed over.
struct RTextFiledClass
{
    using Impl = RTextImpl;
    using Rows = RTextFieldRows;
    static constexpr const char16_t* kMarker = u"RText";
    static constexpr bool kDwgReadOpens = true;
    static void startDwg(RTextImpl& r) { r.clearLayout(); }
    static void startDxf(RTextImpl& r)
    {
        // Chunks left by a read that broke off would otherwise be put in front of the new source.
        r.m_pendingSource = WzString();
        r.clearLayout();
    }
    static void otherGroup(RText*, RTextImpl&, WzDbDxfFiler*, int) {}
};
} // namespace

WZ_FILED_DWG(RText, WzDbEntity, RTextFiledClass)
WZ_FILED_DXF(RText, WzDbEntity, RTextFiledClass)
