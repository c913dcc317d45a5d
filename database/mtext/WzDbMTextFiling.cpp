// DWG and DXF fields of the multiline text ("AcDbMText").

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/fileio/WzDbFiler.h"
#include "database/fileio/WzDbFilerController.h"
#include "database/mtext/WzDbTextStyleRef.h"
#include "database/registry/WzDbDatabase.h"
#include "database/text/WzDbTextImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/WzDwgVersion.h"
#include "runtime/WzError.h"

namespace
{
constexpr double kMTextTolerance = 1e-10;
// Longest piece of the contents in one DXF group.
constexpr int kContentsPiece = 250;
// The most columns a text has.
constexpr std::int32_t kMtMaxColumns = 100;

WzDbMTextImpl* filedMText(const WzDbMText* p)
{
    return static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(p));
}

WzDbAuditInfo* filerAudit(WzDbFiler* pFiler)
{
    WzDbFilerController* pController = pFiler ? pFiler->controller() : nullptr;
    return pController ? pController->auditInfo() : nullptr;
}

void reportFixed(WzDbAuditInfo* pAudit, const WzDbMText* pText, const WzString& value, const WzString& validation,
                 const WzString& fix)
{
    pAudit->reportError(pText, value, validation, fix);
    pAudit->errorsFound(1);
    pAudit->errorsFixed(1);
}

// A file's zero (or non-finite) height becomes the drawing's TEXTSIZE.
void repairZeroHeight(WzDbMTextImpl* p, WzDbFiler* pFiler, const WzDbMText* pText)
{
    if (p->m_textHeight != 0.0 && std::isfinite(p->m_textHeight)) return;
    WzDbDatabase* pDb = p->m_pDatabase ? p->m_pDatabase : pFiler->database();
    if (!pDb) return;
    const double size = pDb->getTEXTSIZE();
    if (WzDbAuditInfo* pAudit = filerAudit(pFiler))
        reportFixed(pAudit, pText, formatMessageArgs(eHeight2, p->m_textHeight),
                    WzString(messageText(eNotPositive)), formatMessageArgs(eSetToReal, size));
    p->m_textHeight = size;
}

// Sizes that are no finite number become 0 (the spacing factor 1, the
// background scale 1.5), reported to the loader's audit.
void mtRepairNonFinite(WzDbMTextImpl* p, WzDbAuditInfo* pAudit, const WzDbMText* pText)
{
    struct Row
    {
        double* value;
        double fallback;
        std::uint32_t message;
    };
    const Row rows[] = {{&p->m_width, 0.0, eWidth},
                        {&p->m_definedHeight, 0.0, eHeight},
                        {&p->m_actualWidth, 0.0, eWidth},
                        {&p->m_actualHeight, 0.0, eHeight},
                        {&p->m_columnWidth, 0.0, eWidth},
                        {&p->m_columnGutter, 0.0, eWidth},
                        {&p->m_lineSpacingFactor, 1.0, eLineSpacingFactor},
                        {&p->m_backgroundScaleFactor, 1.5, eScale}};
    for (const Row& row : rows)
    {
        if (std::isfinite(*row.value)) continue;
        if (pAudit)
            reportFixed(pAudit, pText, formatMessageArgs(row.message, *row.value), WzString(messageText(eInvalid)),
                        formatMessageArgs(eSetToReal, row.fallback));
        *row.value = row.fallback;
    }
    for (double& h : p->m_columnHeights)
        if (!std::isfinite(h))
        {
            if (pAudit)
                reportFixed(pAudit, pText, formatMessageArgs(eHeight, h), WzString(messageText(eInvalid)),
                            formatMessageArgs(eSetToReal, 0.0));
            h = 0.0;
        }
}

// A column count of a file held to 0..100, reported to the loader's audit.
std::int32_t mtClampedColumnCount(std::int64_t count, WzDbAuditInfo* pAudit, const WzDbMText* pText)
{
    if (count >= 0 && count <= kMtMaxColumns) return std::int32_t(count);
    const std::int32_t clamped = count < 0 ? 0 : kMtMaxColumns;
    if (pAudit)
        reportFixed(pAudit, pText, WzString(messageText(eExcessiveItemCount)),
                    formatMessageArgs(eNotIntegerRange, 0, kMtMaxColumns), formatMessageArgs(eSetToInteger, clamped));
    return clamped;
}

// A value read goes through the setter (a bag's reads, so that the current
// scale's data take it too) or straight into the field.
void mtStoreRead(WzDbMText* pText, void (WzDbMText::*setter)(double), double& field, double value)
{
    if (setter)
        (pText->*setter)(value);
    else
        field = value;
}

bool backgroundFiled(const WzDbMTextImpl* p, int version)
{
    return (p->m_backgroundFlags & 0x01) != 0 ||
           (since(version, WzDwgVersion::R2018) && (p->m_backgroundFlags & 0x10) != 0);
}

void readStyleReference(WzDbDwgFiler* pFiler, WzDbMTextImpl* p)
{
    const WzDbObjectId id = pFiler->readHardPointerId();
    p->m_textStyleId = id;
    if (!p->m_pDatabase && !id.isNull()) p->m_pDatabase = id.database();
}

void readEmbeddedDwgData(WzDbDwgFiler* pFiler, WzDbMTextImpl* p, WzDbAuditInfo* pAudit, const WzDbMText* pText)
{
    p->m_embeddedDataVersion = pFiler->readInt16();
    p->m_embeddedDataDefaultFlag = pFiler->readBool() ? 1 : 0;
    p->m_embeddedDataAppId = pFiler->readHardPointerId();
    // Attachment, direction, location and the four sizes repeat the main
    // part, whose values win.
    pFiler->readInt32();
    pFiler->readVector3d();
    pFiler->readPoint3d();
    for (int i = 0; i < 4; ++i) pFiler->readDouble();
    p->m_columnType = pFiler->readInt16();
    if (p->m_columnType == 0) return;
    p->m_columnCount = mtClampedColumnCount(pFiler->readInt32(), pAudit, pText);
    p->m_columnWidth = pFiler->readDouble();
    p->m_columnGutter = pFiler->readDouble();
    p->m_columnAutoHeight = pFiler->readBool();
    p->m_columnFlowReversed = pFiler->readBool();
    p->m_columnHeights.clear();
    if (p->m_columnAutoHeight || p->m_columnType != 2) return;
    // One height per column, appended as read: a short record ends the read.
    for (std::int32_t i = 0; i < p->m_columnCount; ++i) p->m_columnHeights.push_back(pFiler->readDouble());
}

void writeEmbeddedDwgData(WzDbDwgFiler* pFiler, const WzDbMTextImpl* p)
{
    pFiler->writeInt16(p->m_embeddedDataVersion);
    pFiler->writeBool(p->m_embeddedDataDefaultFlag != 0);
    pFiler->writeHardPointerId(p->m_embeddedDataAppId);
    pFiler->writeInt32(p->m_attachment);
    pFiler->writeVector3d(p->m_direction);
    pFiler->writePoint3d(p->m_location);
    pFiler->writeDouble(p->m_width);
    pFiler->writeDouble(p->m_definedHeight);
    pFiler->writeDouble(p->m_actualWidth);
    pFiler->writeDouble(p->m_actualHeight);
    pFiler->writeInt16(std::int16_t(p->m_columnType));
    if (p->m_columnType == 0) return;
    pFiler->writeInt32(p->m_columnCount);
    pFiler->writeDouble(p->m_columnWidth);
    pFiler->writeDouble(p->m_columnGutter);
    pFiler->writeBool(p->m_columnAutoHeight);
    pFiler->writeBool(p->m_columnFlowReversed);
    if (p->m_columnAutoHeight || p->m_columnType != 2) return;
    const int n = std::int16_t(std::uint16_t(std::uint32_t(p->m_columnCount) & 0xFFFF));
    if (n > 0 && std::size_t(n) > p->m_columnHeights.size()) throw WzError(eInvalidIndex);
    for (int i = 0; i < n; ++i) pFiler->writeDouble(p->m_columnHeights[std::size_t(i)]);
}

// The DXF column object after the "Embedded Object" marker.
void readEmbeddedColumns(WzDbDxfFiler* pFiler, WzDbMTextImpl* p, WzDbAuditInfo* pAudit, const WzDbMText* pText)
{
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        switch (code)
        {
        case 44: p->m_columnWidth = pFiler->readDouble(); break;
        case 45: p->m_columnGutter = pFiler->readDouble(); break;
        case 46:
        {
            const double h = pFiler->readDouble();
            // Heights beyond the most columns are read and dropped.
            if (p->m_columnHeights.size() < std::size_t(kMtMaxColumns)) p->m_columnHeights.push_back(h);
            break;
        }
        case 71: p->m_columnType = pFiler->readInt16(); break;
        case 72:
            p->m_columnCount = mtClampedColumnCount(pFiler->readUInt16(), pAudit, pText);
            p->m_columnHeights.clear();
            break;
        case 73: p->m_columnAutoHeight = pFiler->readInt16() != 0; break;
        case 74: p->m_columnFlowReversed = pFiler->readInt16() != 0; break;
        default: break;  // the value was read with its code
        }
    }
}

void writeEmbeddedColumns(WzDbDxfFiler* pFiler, const WzDbMTextImpl* p)
{
    pFiler->writeEmbeddedObjectStart();
    pFiler->writeUInt16(70, 1);
    pFiler->writeVector3d(10, p->m_direction);
    pFiler->writePoint3d(11, p->m_location);
    pFiler->writeDouble(40, p->m_width);
    pFiler->writeDouble(41, p->m_definedHeight);
    pFiler->writeDouble(42, p->m_actualWidth);
    pFiler->writeDouble(43, p->m_actualHeight);
    pFiler->writeInt16(71, std::int16_t(p->m_columnType));
    pFiler->writeUInt16(72, std::uint16_t(p->m_columnHeights.size()));
    pFiler->writeDouble(44, p->m_columnWidth);
    pFiler->writeDouble(45, p->m_columnGutter);
    pFiler->writeInt16(73, p->m_columnAutoHeight ? 1 : 0);
    pFiler->writeInt16(74, p->m_columnFlowReversed ? 1 : 0);
    for (std::size_t i = 0; i < (p->m_columnHeights.size() & 0xFFFF); ++i) pFiler->writeDouble(46, p->m_columnHeights[i]);
}

// Contents of kContentsPiece units or more go out as 3 groups of at most that
// many units and a final 1 group.
void writeContents(WzDbDxfFiler* pFiler, const WzString& contents)
{
    const std::vector<WzString> pieces = contentsPieces(contents);
    for (std::size_t i = 0; i < pieces.size(); ++i) pFiler->writeString(i + 1 < pieces.size() ? 3 : 1, pieces[i]);
}
} // namespace

std::vector<WzString> contentsPieces(const WzString& contents)
{
    std::vector<WzString> pieces;
    const char16_t* s = contents.chars();
    const int n = contents.getLength();
    int at = 0;
    do
    {
        int end = std::min(n, at + kContentsPiece);
        // A surrogate pair stays in one piece.
        if (end < n && end > at + 1 && s[end - 1] >= 0xD800 && s[end - 1] <= 0xDBFF) --end;
        pieces.push_back(WzString(s + at, end - at));
        at = end;
    } while (at < n);
    return pieces;
}

void WzMTextRendererData::setDirectionChecked(const WzGeVector3d& v, WzAuditInfo* pAudit, const WzDbObject* pEntity)
{
    m_direction = v;
    const double s = v.x * v.x + v.y * v.y + v.z * v.z;
    if (std::fabs(s - 1.0) <= kMTextTolerance * kMTextTolerance) return;
    const double l = std::sqrt(s);
    if (std::fabs(l - 1.0) <= kMTextTolerance) return;
    const bool degenerate = !std::isfinite(l) || l < kMTextTolerance * kMTextTolerance;
    m_direction = degenerate ? WzGeVector3d(1.0, 0.0, 0.0) : WzGeVector3d(v.x / l, v.y / l, v.z / l);
    if (!pAudit) return;
    pAudit->reportError(pEntity, WzString(messageText(eXAxisDirection)), WzString(messageText(eInvalid)),
                        degenerate ? WzString(u"1.0 0.0 0.0") : WzString(messageText(eNormalized)));
    pAudit->errorsFound(1);
    pAudit->errorsFixed(1);
}

// --- DWG -----------------------------------------------------------------------------------------

WzResult WzDbMText::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    return readOwnDwgFields(pFiler);
}

WzResult WzDbMText::readOwnDwgFields(WzDbDwgFiler* pFiler)
{
    WzDbMTextImpl* p = filedMText(this);
    p->clearLayoutCache();
    const int version = pFiler->fileVersion();
    WzDbAuditInfo* pAudit = filerAudit(pFiler);
    p->m_location = pFiler->readPoint3d();
    p->m_normal = wzcurves::validatedNormal(pFiler->readNormalDirection(), pFiler, p);
    p->setDirectionChecked(pFiler->readVector3d(), pAudit, this);
    p->m_width = pFiler->readDouble();
    if (since(version, WzDwgVersion::R2007)) p->m_definedHeight = pFiler->readDouble();
    p->m_textHeight = pFiler->readDouble();
    p->m_attachment = std::uint8_t(pFiler->readInt16());
    p->m_flowDirection = std::uint8_t(pFiler->readInt16());
    p->m_actualHeight = pFiler->readDouble();
    p->m_actualWidth = pFiler->readDouble();
    p->m_contents = pFiler->readString();
    readStyleReference(pFiler, p);
    if (since(version, WzDwgVersion::R2000))
    {
        p->m_lineSpacingStyle = pFiler->readInt16();
        p->m_lineSpacingFactor = pFiler->readDouble();
        pFiler->readBool();
    }
    if (since(version, WzDwgVersion::R2004))
    {
        p->m_backgroundFlags = std::uint8_t(pFiler->readInt32());
        if (backgroundFiled(p, version))
        {
            p->m_backgroundScaleFactor = pFiler->readDouble();
            p->m_backgroundFillColor.readDwg(pFiler);
            p->m_backgroundTransparency = pFiler->readInt32();
        }
    }
    p->m_columnType = 0;
    if (since(version, WzDwgVersion::R2018) && pFiler->readBool()) readEmbeddedDwgData(pFiler, p, pAudit, this);
    // A location that is no point damages the record.
    if (!wzcurves::isFinite(p->m_location)) return eObjectImproperlyRead;
    mtRepairNonFinite(p, pAudit, this);
    if (pFiler->kind() == WzDbFiler::FileFiler) repairZeroHeight(p, pFiler, this);
    return eOk;
}

void WzDbMText::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbEntity::writeDwgFields(pFiler);
    writeOwnDwgFields(pFiler);
}

void WzDbMText::writeOwnDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbMTextImpl* p = static_cast<WzDbMTextImpl*>(WzDbObject::requireReadOpen(this));
    const int version = pFiler->fileVersion();
    pFiler->writePoint3d(p->m_location);
    pFiler->writeNormalDirection(p->m_normal);
    pFiler->writeVector3d(p->m_direction);
    pFiler->writeDouble(p->m_width);
    if (since(version, WzDwgVersion::R2007)) pFiler->writeDouble(p->m_definedHeight);
    pFiler->writeDouble(p->m_textHeight);
    pFiler->writeInt16(p->m_attachment);
    pFiler->writeInt16(p->m_flowDirection);
    pFiler->writeDouble(p->m_actualHeight);
    pFiler->writeDouble(p->m_actualWidth);
    // Files before 2007 take the text in the drawing's code page: the stream
    // converts it.
    pFiler->writeString(p->m_contents);
    if (p->m_textStyleId.isNull() && p->m_pDatabase) p->m_textStyleId = p->m_pDatabase->firstTextStyleId();
    pFiler->writeHardPointerId(p->m_textStyleId);
    if (since(version, WzDwgVersion::R2000))
    {
        pFiler->writeInt16(p->m_lineSpacingStyle);
        pFiler->writeDouble(p->m_lineSpacingFactor);
        pFiler->writeBool(false);
    }
    if (since(version, WzDwgVersion::R2004))
    {
        pFiler->writeInt32(p->m_backgroundFlags);
        if (backgroundFiled(p, version))
        {
            pFiler->writeDouble(p->m_backgroundScaleFactor);
            p->m_backgroundFillColor.writeDwg(pFiler);
            pFiler->writeInt32(p->m_backgroundTransparency);
        }
    }
    if (before(version, WzDwgVersion::R2018)) return;
    // An annotative text's columns live in its scale data: a file holds none.
    if (pFiler->kind() == WzDbFiler::FileFiler && WzDbTextImpl::isAnnotative(p))
    {
        pFiler->writeBool(false);
        return;
    }
    pFiler->writeBool(true);
    writeEmbeddedDwgData(pFiler, p);
}

// --- DXF -----------------------------------------------------------------------------------------

WzResult WzDbMText::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    static const WzString kMarker(u"AcDbMText");
    if (!pFiler->atSubclassData(kMarker)) return eOk;
    return readOwnDxfFields(pFiler);
}

WzResult WzDbMText::readOwnDxfFields(WzDbDxfFiler* pFiler)
{
    WzDbMTextImpl* p = filedMText(this);
    WzDbAuditInfo* pAudit = filerAudit(pFiler);
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    double sink = 0.0;
    // The pieces gather here: one string grows by doubling, however many.
    std::u16string contents;
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        switch (code)
        {
        case 1:
        case 3:
        {
            const WzString piece = pFiler->readStringValue();
            // A text holds at most what an int counts.
            if (contents.size() + std::size_t(piece.getLength()) > std::size_t(std::numeric_limits<int>::max()))
                throw WzError(eStringTooLong);
            contents.append(piece.chars(), std::size_t(piece.getLength()));
            break;
        }
        case 7: TextStyleRef::setTextStyleName(p->m_textStyleId, p, pFiler->readStringValue(), pFiler); break;
        case 10:
        {
            const WzGePoint3d point = pFiler->readPoint3d();
            if (bag && wzcurves::isFinite(point))
                setLocation(point);
            else
                p->m_location = point;
            break;
        }
        case 11:
        {
            const WzGeVector3d d = pFiler->readVector3d();
            if (bag)
                setDirection(d);
            else
                p->setDirectionChecked(d, pAudit, this);
            break;
        }
        case 40:
            mtStoreRead(this, bag ? &WzDbMText::setTextHeight : nullptr, p->m_textHeight, pFiler->readDouble());
            break;
        case 41: mtStoreRead(this, bag ? &WzDbMText::setWidth : nullptr, p->m_width, pFiler->readDouble()); break;
        // A bag's sizes of the layout are made again by the layout.
        case 42: mtStoreRead(this, nullptr, bag ? sink : p->m_actualWidth, pFiler->readDouble()); break;
        case 43: mtStoreRead(this, nullptr, bag ? sink : p->m_actualHeight, pFiler->readDouble()); break;
        case 44: p->m_lineSpacingFactor = pFiler->readDouble(); break;
        case 45: p->m_backgroundScaleFactor = pFiler->readDouble(); break;
        case 46:
            mtStoreRead(this, bag ? &WzDbMText::setDefinedHeight : nullptr, p->m_definedHeight, pFiler->readDouble());
            break;
        case 50:
        {
            const double a = pFiler->readAngle();
            if (bag)
            {
                setRotation(a);
                break;
            }
            const double reduced = std::isfinite(a) ? std::remainder(a, 2.0 * M_PI) : 0.0;
            WzGeVector3d d(std::cos(reduced), std::sin(reduced), 0.0);
            d.transformBy(WzGeMatrix3d::planeToWorld(p->m_normal));
            p->setDirectionChecked(d, pAudit, this);
            break;
        }
        case 63:
            pFiler->pushBackGroup();
            p->m_backgroundFillColor.readDxf(pFiler, 1);
            break;
        case 71:
        {
            const int value = pFiler->readInt16();
            const int attachment = value >= 1 && value <= 9 ? value : 1;
            if (bag)
                setAttachment(attachment);
            else
                p->m_attachment = std::uint8_t(attachment);
            break;
        }
        case 72:
        {
            const int value = pFiler->readInt16();
            p->m_flowDirection = std::uint8_t(value >= 1 && value <= 5 ? value : 5);
            break;
        }
        case 73: p->m_lineSpacingStyle = pFiler->readInt16(); break;
        case 90: p->m_backgroundFlags = std::uint8_t(pFiler->readUInt32()); break;
        case 210: p->m_normal = wzcurves::validatedNormal(pFiler->readVector3d(), pFiler, p); break;
        case 441: p->m_backgroundTransparency = pFiler->readInt32(); break;
        default: p->readDxfGroup(this, pFiler, code, nullptr); break;
        }
    }
    p->m_contents = WzString(contents.data(), int(contents.size()));
    if (!wzcurves::isFinite(p->m_location)) return eObjectImproperlyRead;
    if (bag) return eOk;
    if (pFiler->kind() == WzDbFiler::FileFiler && pFiler->atEmbeddedObjectStart())
        readEmbeddedColumns(pFiler, p, pAudit, this);
    mtRepairNonFinite(p, pAudit, this);
    repairZeroHeight(p, pFiler, this);
    return eOk;
}

void WzDbMText::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbMText"));
    writeOwnDxfFields(pFiler);
}

void WzDbMText::writeOwnDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbMTextImpl* p = static_cast<WzDbMTextImpl*>(WzDbObject::requireReadOpen(this));
    const int version = pFiler->fileVersion();
    const WzDbFiler::Kind kind = pFiler->kind();
    const bool bag = kind == WzDbFiler::BagFiler;
    const bool defaults = pFiler->wantsDefaultValues();
    // A bag holds the values of the current annotation scale.
    const double height = bag ? textHeight() : p->m_textHeight;
    pFiler->writePoint3d(10, bag ? location() : p->m_location);
    pFiler->writeDouble(40, height < 1e-16 ? 0.0 : height);
    pFiler->writeDouble(41, bag ? width() : p->m_width);
    if (bag || since(version, WzDwgVersion::R2007)) pFiler->writeDouble(46, bag ? definedHeight() : p->m_definedHeight);
    pFiler->writeInt16(71, bag ? std::int16_t(attachment()) : std::int16_t(p->m_attachment));
    pFiler->writeInt16(72, p->m_flowDirection);
    writeContents(pFiler, p->m_contents);
    WzDbDatabase* pDb = p->m_pDatabase ? p->m_pDatabase : pFiler->database();
    if (defaults || !TextStyleRef::isFirstTextStyle(p->m_textStyleId, pDb))
    {
        WzDbObjectId styleId = p->m_textStyleId;
        pFiler->writeString(7, TextStyleRef::textStyleName(styleId, p));
    }
    if (bag || defaults || wzcurves::isNonDefaultNormal(p->m_normal)) pFiler->writeVector3d(210, p->m_normal, 16);
    const WzGeVector3d xAxis(1.0, 0.0, 0.0);
    if (bag || defaults || p->m_direction != xAxis) pFiler->writeVector3d(11, bag ? direction() : p->m_direction);
    if (bag)
    {
        pFiler->writeDouble(42, p->m_actualWidth);
        pFiler->writeDouble(43, p->m_actualHeight);
        pFiler->writeDouble(50, rotation());
    }
    if (since(version, WzDwgVersion::R2000))
    {
        pFiler->writeInt16(73, p->m_lineSpacingStyle);
        pFiler->writeDouble(44, p->m_lineSpacingFactor);
        if (p->m_backgroundFlags != 0 && (kind == WzDbFiler::CopyFiler || bag))
        {
            pFiler->writeUInt32(90, p->m_backgroundFlags);
            if (p->m_backgroundFlags != 2)
            {
                p->m_backgroundFillColor.writeDxf(pFiler, 1);
                pFiler->writeDouble(45, p->m_backgroundScaleFactor);
                pFiler->writeInt32(441, p->m_backgroundTransparency);
            }
        }
    }
    if (since(version, WzDwgVersion::R2018) && p->m_columnType != 0 && kind == WzDbFiler::FileFiler)
        writeEmbeddedColumns(pFiler, p);
}
