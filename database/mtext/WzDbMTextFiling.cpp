// DWG and DXF fields of the multiline text ("AcDbMText"): the field table
// (WzDbMText.fields.def) with the steps its rows cannot say, and the repairs
// of what a file gives.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/mtext/WzDbTextStyleRef.h"
#include "database/mtext/WzMTextCodePage.h"
#include "database/registry/WzDbDatabase.h"
#include "database/text/WzDbTextImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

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
    // Columns and background a text does not have hold their defaults.
    WzMTextColumnsData* pColumns = p->columnsIfAny();
    WzMTextBackgroundData* pBackground = p->backgroundIfAny();
    const Row rows[] = {{&p->m_width, 0.0, eWidth},
                        {&p->m_definedHeight, 0.0, eHeight},
                        {&p->m_actualWidth, 0.0, eWidth},
                        {&p->m_actualHeight, 0.0, eHeight},
                        {pColumns ? &pColumns->m_columnWidth : nullptr, 0.0, eWidth},
                        {pColumns ? &pColumns->m_columnGutter : nullptr, 0.0, eWidth},
                        {&p->m_lineSpacingFactor, 1.0, eLineSpacingFactor},
                        {pBackground ? &pBackground->m_backgroundScaleFactor : nullptr, 1.5, eScale}};
    for (const Row& row : rows)
    {
        if (!row.value || std::isfinite(*row.value)) continue;
        if (pAudit)
            reportFixed(pAudit, pText, formatMessageArgs(row.message, *row.value), WzString(messageText(eInvalid)),
                        formatMessageArgs(eSetToReal, row.fallback));
        *row.value = row.fallback;
    }
    if (pColumns)
        for (double& h : pColumns->m_columnHeights)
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

// What the text says, as a load of its 8-bit form is to give it back: its
// non-breaking spaces as codes (bytes in several pages read as none of
// them), its escapes as their characters.
WzString mtMeantContents(const WzDbMTextImpl* p)
{
    WzString meant = p->m_contents;
    if (meant.find(u"\u00a0") >= 0) meant.replace(u"\u00a0", u"\\~");
    if (meant.find(u"\\U+") >= 0) meant = WzCharMapper::decodeUnicodeEscapes(meant);
    return meant;
}

// Files before 2007 keep the contents 8-bit, in the code page the text's
// font needs. False when the drawing's page is to write them instead (with
// escapes where it has none): without a database, when no text style
// answers, or when the load would read a big font's bytes as other
// characters (it reads them in the pages of the style's font and of the
// font codes).
bool mtEightBitForm(const WzDbMTextImpl* p, WzCodePageText& form)
{
    if (!p->m_pDatabase || p->m_contents.isEmpty()) return false;
    try
    {
        form = toCodePageTextPieces(p->m_contents, p->m_pDatabase, p->m_textStyleId);
        const WzCodePageId page = form.text.codePage();
        if (form.onePage && page == WzCodePageId(p->m_pDatabase->getDWGCODEPAGE())) return true;
        const std::string bytes(form.text.chars(), std::size_t(form.text.getLength()));
        return eightBitContentsAsLoaded(bytes, p->m_pDatabase, p->m_textStyleId) == mtMeantContents(p);
    }
    catch (const WzError&)
    {
        // The drawing's page still writes every character (as escapes where
        // it has none).
        return false;
    }
}

// The stream keeps the bytes of a text made from its 8-bit form.
WzString mtEightBitContents(const WzDbMTextImpl* p)
{
    WzCodePageText form;
    return mtEightBitForm(p, form) ? WzString(form.text) : p->m_contents;
}

bool backgroundFiled(const WzDbMTextImpl* p, int version)
{
    return (p->background().m_backgroundFlags & 0x01) != 0 ||
           (since(version, WzDwgVersion::R2018) && (p->background().m_backgroundFlags & 0x10) != 0);
}

void readStyleReference(WzDbDwgFiler* pFiler, WzDbMTextImpl* p)
{
    const WzDbObjectId id = pFiler->readHardPointerId();
    p->m_textStyleId = id;
    if (!p->m_pDatabase && !id.isNull()) p->m_pDatabase = id.database();
}

template <class C> bool mtIsHexDigit(C c)
{
    return (c >= C('0') && c <= C('9')) || (c >= C('A') && c <= C('F')) || (c >= C('a') && c <= C('f'));
}

// The units of the item that starts at i, as the text iterator reads one
// character: a "\U+xxxx" or "\M+nxxxx" escape, two units that make one
// character (pairAt), else one.
template <class C, class Pair> int mtItemLength(const C* s, int i, int n, const Pair& pairAt)
{
    if (i + 1 < n && pairAt(i)) return 2;
    if (s[i] != C('\\') || i + 2 >= n || s[i + 2] != C('+')) return 1;
    const int digits = s[i + 1] == C('U') || s[i + 1] == C('u') ? 4 : (s[i + 1] == C('M') || s[i + 1] == C('m')) ? 5 : 0;
    if (digits == 0 || i + 3 + digits > n) return 1;
    for (int k = 0; k < digits; ++k)
        if (!mtIsHexDigit(s[i + 3 + k])) return 1;
    return 3 + digits;
}

// Where the pieces of at most kContentsPiece units end: whole items up to
// the limit, and one that alone passes it goes whole. Empty text gives one
// empty piece.
template <class C, class Pair> std::vector<int> mtPieceEnds(const C* s, int n, const Pair& pairAt)
{
    std::vector<int> ends;
    int at = 0;
    do
    {
        int end = at;
        while (end < n)
        {
            const int item = mtItemLength(s, end, n, pairAt);
            if (end + item - at > kContentsPiece && end > at) break;
            end += item;
        }
        ends.push_back(end);
        at = end;
    } while (at < n);
    return ends;
}

// Contents of kContentsPiece units or more go out as 3 groups of at most that
// many units and a final 1 group.
void writeContents(WzDbDxfFiler* pFiler, const WzString& contents)
{
    const std::vector<WzString> pieces = contentsPieces(contents);
    for (std::size_t i = 0; i < pieces.size(); ++i) pFiler->writeString(i + 1 < pieces.size() ? 3 : 1, pieces[i]);
}

bool mtIsAscii(const WzString& text)
{
    const char16_t* s = text.chars();
    for (int i = 0, n = text.getLength(); i < n; ++i)
        if (s[i] >= 0x80) return false;
    return true;
}

// What the load makes of contents filed as these groups of 8-bit bytes:
// the reader takes each group in the drawing's page (an ASCII file's with
// its carets, which a double-byte page pairs its own way), the load reads
// the whole text again by font.
WzString mtDxfContentsAsLoaded(const std::vector<std::string>& pieces, bool carets, const WzDbMTextImpl* p)
{
    const WzCodePageId drawingPage = WzCodePageId(p->m_pDatabase->getDWGCODEPAGE());
    std::u16string read;
    for (const std::string& piece : pieces)
    {
        std::string filed;
        if (carets)
            WzDbCommonDxfFilerImpl::appendWithCarets(piece.data(), piece.size(), drawingPage, filed);
        else
            filed = piece.substr(0, piece.find('\0'));
        std::u16string wide;
        if (!filed.empty()) WzCharMapper::multiByteToWide(drawingPage, filed.data(), int(filed.size()), wide);
        if (carets) WzDbCommonDxfFilerImpl::undoCarets(wide);
        read += wide;
    }
    return contentsAsLoaded(WzString(read.data(), int(read.size())), p->m_pDatabase, p->m_textStyleId);
}

// A file before 2007 gets the 8-bit form of the contents, each fragment in
// the code page of its font, cut without parting a character of its page.
// Where either form of DXF would not load that back, the drawing's page
// writes the text, with escapes where it has none.
void writeEightBitContents(WzDbDxfFiler* pFiler, const WzDbMTextImpl* p)
{
    WzCodePageText form;
    const WzCodePageId drawingPage = WzCodePageId(p->m_pDatabase->getDWGCODEPAGE());
    if (!mtEightBitForm(p, form))
    {
        writeContents(pFiler, p->m_contents);
        return;
    }
    const char* bytes = form.text.chars();
    const int n = form.text.getLength();
    std::size_t run = 0;
    auto pageAt = [&](int i) {
        while (run + 1 < form.runs.size() && form.runs[run + 1].start <= std::size_t(i)) ++run;
        while (run > 0 && form.runs[run].start > std::size_t(i)) --run;
        return form.runs.empty() ? drawingPage : form.runs[run].page;
    };
    auto pairAt = [&](int i) {
        return std::uint8_t(bytes[i]) >= 0x80 && WzCharMapper::isLeadByte(std::uint8_t(bytes[i]), pageAt(i));
    };
    std::vector<std::string> pieces;
    int at = 0;
    for (int end : mtPieceEnds(bytes, n, pairAt))
    {
        pieces.emplace_back(bytes + at, std::size_t(end - at));
        at = end;
    }
    if (!(form.onePage && form.text.codePage() == drawingPage))
    {
        const WzString meant = mtMeantContents(p);
        if (mtDxfContentsAsLoaded(pieces, true, p) != meant || mtDxfContentsAsLoaded(pieces, false, p) != meant)
        {
            writeContents(pFiler, p->m_contents);
            return;
        }
    }
    for (std::size_t i = 0; i < pieces.size(); ++i)
        pFiler->writeEightBitString(i + 1 < pieces.size() ? 3 : 1,
                                    WzAnsiString(pieces[i].data(), int(pieces[i].size()), form.text.codePage()));
}
} // namespace

WzString contentsToFirstZero(const WzString& contents)
{
    const int zero = contents.find(char16_t(0));
    return zero >= 0 ? contents.left(zero) : contents;
}

std::vector<WzString> contentsPieces(const WzString& contents)
{
    const char16_t* s = contents.chars();
    const int n = contents.getLength();
    const std::vector<int> ends = mtPieceEnds(s, n, [s](int i) {
        return s[i] >= 0xD800 && s[i] <= 0xDBFF && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF;
    });
    std::vector<WzString> pieces;
    int at = 0;
    for (int end : ends)
    {
        pieces.push_back(WzString(s + at, end - at));
        at = end;
    }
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

// --- the field table ------------------------------------------------------------------------

namespace
{
// The values the table's rows and steps file: the text, its record and what
// a read reports to. DXF pieces of the contents gather in `contents`.
struct MTextFiled
{
    // The repairs after the rows replace what is no finite number.
    static constexpr bool kChecksItsNumbers = true;

    MTextFiled(const WzDbMText* pEntity, WzDbMTextImpl* pRecord, WzDbFiler* pFiler, bool bReading)
        : pText(const_cast<WzDbMText*>(pEntity)), p(pRecord), pAudit(filerAudit(pFiler)),
          bag(pFiler->kind() == WzDbFiler::BagFiler), reading(bReading)
    {
    }
    const WzDbObjectImpl* filedObject() const noexcept { return p; }
    // The text's columns: a read makes them; a write of a text that has
    // none files the defaults and leaves the text as it is.
    WzMTextColumnsData& columns() const
    {
        if (WzMTextColumnsData* pColumns = p->columnsIfAny()) return *pColumns;
        return reading ? p->editColumns() : noColumns;
    }

    WzDbMText* pText;
    WzDbMTextImpl* p;
    WzDbAuditInfo* pAudit;
    bool bag;
    bool reading;
    mutable WzMTextColumnsData noColumns;
    // A location read that is no point: the record is damaged, and the text
    // keeps the location it had (one held would make its page unreadable).
    bool locationRefused = false;
    // One string grows by doubling, however many pieces come.
    std::u16string contents;
    // The values the reads take before storing them through the text.
    WzGePoint3d location;
    WzGeVector3d direction;
    double size = 0.0;
    std::int16_t number = 0;
    bool unusedBit = false;
};

// The location: a point that is no point damages the record (checked after
// the rows); a bag filer sets and gets it through the text.
struct MTextLocation
{
    template <class F> static void after(F*, MTextFiled& r)
    {
        if (!wzcurves::isFinite(r.location))
            r.locationRefused = true;
        else if (r.bag)
            r.pText->setLocation(r.location);
        else
            r.p->m_location = r.location;
    }
    static WzGePoint3d written(WzDbDwgFiler*, const MTextFiled& r) { return r.p->m_location; }
    static WzGePoint3d written(WzDbDxfFiler*, const MTextFiled& r)
    {
        return r.bag ? r.pText->location() : r.p->m_location;
    }
};

struct MTextDirection
{
    static void after(WzDbDwgFiler*, MTextFiled& r) { r.p->setDirectionChecked(r.direction, r.pAudit, r.pText); }
    static void after(WzDbDxfFiler*, MTextFiled& r)
    {
        if (r.bag)
            r.pText->setDirection(r.direction);
        else
            r.p->setDirectionChecked(r.direction, r.pAudit, r.pText);
    }
    static WzGeVector3d written(WzDbDwgFiler*, const MTextFiled& r) { return r.p->m_direction; }
    static WzGeVector3d written(WzDbDxfFiler*, const MTextFiled& r)
    {
        return r.bag ? r.pText->direction() : r.p->m_direction;
    }
};

// A size of the current annotation scale: a bag filer sets it through the
// setter and writes the getter's value.
template <double WzMTextRendererData::*Member, void (WzDbMText::*Set)(double), double (WzDbMText::*Get)() const>
struct MTextScaledSize
{
    static void after(WzDbDwgFiler*, MTextFiled& r) { r.p->*Member = r.size; }
    static void after(WzDbDxfFiler*, MTextFiled& r) { mtStoreRead(r.pText, r.bag ? Set : nullptr, r.p->*Member, r.size); }
    static double written(WzDbDwgFiler*, const MTextFiled& r) { return r.p->*Member; }
    static double written(WzDbDxfFiler*, const MTextFiled& r)
    {
        const double value = r.bag ? (r.pText->*Get)() : r.p->*Member;
        // A height too small to print is written as 0.
        return Member == &WzMTextRendererData::m_textHeight && value < 1e-16 ? 0.0 : value;
    }
};
using MTextWidth = MTextScaledSize<&WzMTextRendererData::m_width, &WzDbMText::setWidth, &WzDbMText::width>;
using MTextDefinedHeight =
    MTextScaledSize<&WzMTextRendererData::m_definedHeight, &WzDbMText::setDefinedHeight, &WzDbMText::definedHeight>;
using MTextHeight = MTextScaledSize<&WzMTextRendererData::m_textHeight, &WzDbMText::setTextHeight, &WzDbMText::textHeight>;

// DXF values outside 1..9 become 1.
struct MTextAttachment
{
    static void after(WzDbDwgFiler*, MTextFiled& r) { r.p->m_attachment = std::uint8_t(r.number); }
    static void after(WzDbDxfFiler*, MTextFiled& r)
    {
        const int attachment = r.number >= 1 && r.number <= 9 ? r.number : 1;
        if (r.bag)
            r.pText->setAttachment(attachment);
        else
            r.p->m_attachment = std::uint8_t(attachment);
    }
    static std::int16_t written(WzDbDwgFiler*, const MTextFiled& r) { return r.p->m_attachment; }
    static std::int16_t written(WzDbDxfFiler*, const MTextFiled& r)
    {
        return r.bag ? std::int16_t(r.pText->attachment()) : std::int16_t(r.p->m_attachment);
    }
};

// DXF values outside 1..5 become 5 (by style).
struct MTextFlowDirection
{
    static void after(WzDbDwgFiler*, MTextFiled& r) { r.p->m_flowDirection = std::uint8_t(r.number); }
    static void after(WzDbDxfFiler*, MTextFiled& r)
    {
        r.p->m_flowDirection = std::uint8_t(r.number >= 1 && r.number <= 5 ? r.number : 5);
    }
    template <class F> static std::int16_t written(F*, const MTextFiled& r) { return r.p->m_flowDirection; }
};

// The sizes of the layout; a bag's are made again by the layout: read and
// dropped.
template <double WzMTextRendererData::*Member> struct MTextLayoutSize
{
    static void after(WzDbDwgFiler*, MTextFiled& r) { r.p->*Member = r.size; }
    static void after(WzDbDxfFiler*, MTextFiled& r)
    {
        if (!r.bag) r.p->*Member = r.size;
    }
    template <class F> static double written(F*, const MTextFiled& r) { return r.p->*Member; }
};
using MTextActualWidth = MTextLayoutSize<&WzMTextRendererData::m_actualWidth>;
using MTextActualHeight = MTextLayoutSize<&WzMTextRendererData::m_actualHeight>;

struct MTextContents
{
    static void readDwg(WzDbDwgFiler* pFiler, MTextFiled& r)
    {
        r.p->m_contents = contentsToFirstZero(pFiler->readString());
    }
    // The style is defaulted first: older files' text is converted in it.
    static void writeDwg(WzDbDwgFiler* pFiler, const MTextFiled& r)
    {
        WzDbMTextImpl* p = r.p;
        if (p->m_textStyleId.isNull() && p->m_pDatabase) p->m_textStyleId = p->m_pDatabase->firstTextStyleId();
        pFiler->writeString(before(pFiler->fileVersion(), WzDwgVersion::R2007) ? mtEightBitContents(p)
                                                                                : p->m_contents);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MTextFiled& r)
    {
        if (code != 1 && code != 3) return false;
        const WzString piece = pFiler->readStringValue();
        // A text holds at most what an int counts.
        if (r.contents.size() + std::size_t(piece.getLength()) > std::size_t(std::numeric_limits<int>::max()))
            throw WzError(eStringTooLong);
        r.contents.append(piece.chars(), std::size_t(piece.getLength()));
        return true;
    }
    // Files before 2007 take the 8-bit form the DWG record takes, the style
    // defaulted first as there; 7-bit text is its own 8-bit form.
    static void writeDxf(WzDbDxfFiler* pFiler, const MTextFiled& r)
    {
        WzDbMTextImpl* p = r.p;
        // Only the file filers keep bytes as they are: any other filer would
        // read bytes of several pages back in one of them.
        if (pFiler->kind() == WzDbFiler::FileFiler && dynamic_cast<WzDbCommonDxfFilerImpl*>(pFiler) &&
            before(pFiler->fileVersion(), WzDwgVersion::R2007) && p->m_pDatabase && !mtIsAscii(p->m_contents))
        {
            if (p->m_textStyleId.isNull()) p->m_textStyleId = p->m_pDatabase->firstTextStyleId();
            writeEightBitContents(pFiler, p);
        }
        else
            writeContents(pFiler, p->m_contents);
    }
};

struct MTextStyle
{
    static void readDwg(WzDbDwgFiler* pFiler, MTextFiled& r) { readStyleReference(pFiler, r.p); }
    static void writeDwg(WzDbDwgFiler* pFiler, const MTextFiled& r) { pFiler->writeHardPointerId(r.p->m_textStyleId); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MTextFiled& r)
    {
        if (code != 7) return false;
        TextStyleRef::setTextStyleName(r.p->m_textStyleId, r.p, pFiler->readStringValue(), pFiler);
        return true;
    }
    // Left out for the drawing's first text style unless defaults are wanted.
    static void writeDxf(WzDbDxfFiler* pFiler, const MTextFiled& r)
    {
        WzDbMTextImpl* p = r.p;
        WzDbDatabase* pDb = p->m_pDatabase ? p->m_pDatabase : pFiler->database();
        if (!pFiler->wantsDefaultValues() && TextStyleRef::isFirstTextStyle(p->m_textStyleId, pDb)) return;
        WzDbObjectId styleId = p->m_textStyleId;
        pFiler->writeString(7, TextStyleRef::textStyleName(styleId, p));
    }
};

// DXF only: a bag's rotation goes through the setter; any other filer turns
// the angle into the direction in the plane of the normal read so far.
struct MTextBagRotation
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MTextFiled& r)
    {
        if (code != 50) return false;
        const double a = pFiler->readAngle();
        if (r.bag)
        {
            r.pText->setRotation(a);
            return true;
        }
        const double reduced = std::isfinite(a) ? std::remainder(a, 2.0 * M_PI) : 0.0;
        WzGeVector3d d(std::cos(reduced), std::sin(reduced), 0.0);
        d.transformBy(WzGeMatrix3d::planeToWorld(r.p->m_normal));
        r.p->setDirectionChecked(d, r.pAudit, r.pText);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MTextFiled& r)
    {
        if (r.bag) pFiler->writeDouble(50, r.pText->rotation());
    }
};

// The flags, then scale, colour and transparency when the fill (or, in 2018
// files, the frame) is on. DXF carries them for copy and bag filers only.
struct MTextBackground
{
    static void readDwg(WzDbDwgFiler* pFiler, MTextFiled& r)
    {
        WzDbMTextImpl* p = r.p;
        p->editBackground().m_backgroundFlags = std::uint8_t(pFiler->readInt32());
        if (!backgroundFiled(p, pFiler->fileVersion())) return;
        p->editBackground().m_backgroundScaleFactor = pFiler->readDouble();
        p->editBackground().m_backgroundFillColor.readDwg(pFiler);
        p->editBackground().m_backgroundTransparency = pFiler->readInt32();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const MTextFiled& r)
    {
        const WzDbMTextImpl* p = r.p;
        pFiler->writeInt32(p->background().m_backgroundFlags);
        if (!backgroundFiled(p, pFiler->fileVersion())) return;
        pFiler->writeDouble(p->background().m_backgroundScaleFactor);
        p->background().m_backgroundFillColor.writeDwg(pFiler);
        pFiler->writeInt32(p->background().m_backgroundTransparency);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MTextFiled& r)
    {
        WzDbMTextImpl* p = r.p;
        switch (code)
        {
        case 45: p->editBackground().m_backgroundScaleFactor = pFiler->readDouble(); return true;
        case 63:
            pFiler->pushBackGroup();
            p->editBackground().m_backgroundFillColor.readDxf(pFiler, 1);
            return true;
        case 90: p->editBackground().m_backgroundFlags = std::uint8_t(pFiler->readUInt32()); return true;
        case 441: p->editBackground().m_backgroundTransparency = pFiler->readInt32(); return true;
        default: return false;
        }
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MTextFiled& r)
    {
        const WzDbMTextImpl* p = r.p;
        const WzDbFiler::Kind kind = pFiler->kind();
        if (!since(pFiler->fileVersion(), WzDwgVersion::R2000) || p->background().m_backgroundFlags == 0 ||
            (kind != WzDbFiler::CopyFiler && kind != WzDbFiler::BagFiler))
            return;
        pFiler->writeUInt32(90, p->background().m_backgroundFlags);
        if (p->background().m_backgroundFlags == WzMTextBackgroundData::kUseDrawingBackground) return;
        p->background().m_backgroundFillColor.writeDxf(pFiler, 1);
        pFiler->writeDouble(45, p->background().m_backgroundScaleFactor);
        pFiler->writeInt32(441, p->background().m_backgroundTransparency);
    }
};

// Attachment, direction, location and the four sizes repeat the main part,
// whose values win: DWG reads them over, and both forms write the main
// part's (DXF after its 70 of 1).
struct MTextColumnsMainPart
{
    static void readDwg(WzDbDwgFiler* pFiler, MTextFiled&)
    {
        pFiler->readInt32();
        pFiler->readVector3d();
        pFiler->readPoint3d();
        for (int i = 0; i < 4; ++i) pFiler->readDouble();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const MTextFiled& r)
    {
        const WzDbMTextImpl* p = r.p;
        pFiler->writeInt32(p->m_attachment);
        pFiler->writeVector3d(p->m_direction);
        pFiler->writePoint3d(p->m_location);
        pFiler->writeDouble(p->m_width);
        pFiler->writeDouble(p->m_definedHeight);
        pFiler->writeDouble(p->m_actualWidth);
        pFiler->writeDouble(p->m_actualHeight);
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MTextFiled& r)
    {
        const WzDbMTextImpl* p = r.p;
        pFiler->writeUInt16(70, 1);
        pFiler->writeVector3d(10, p->m_direction);
        pFiler->writePoint3d(11, p->m_location);
        pFiler->writeDouble(40, p->m_width);
        pFiler->writeDouble(41, p->m_definedHeight);
        pFiler->writeDouble(42, p->m_actualWidth);
        pFiler->writeDouble(43, p->m_actualHeight);
    }
};

// The number of columns, held to 0..100 when read (reported to the
// loader's audit); a DXF read clears the heights read so far, and DXF
// writes the number of heights.
struct MTextColumnCount
{
    static void readDwg(WzDbDwgFiler* pFiler, MTextFiled& r)
    {
        r.p->editColumns().m_columnCount = mtClampedColumnCount(pFiler->readInt32(), r.pAudit, r.pText);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const MTextFiled& r)
    {
        pFiler->writeInt32(r.p->columns().m_columnCount);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MTextFiled& r)
    {
        if (code != 72) return false;
        r.p->editColumns().m_columnCount = mtClampedColumnCount(pFiler->readUInt16(), r.pAudit, r.pText);
        r.p->editColumns().m_columnHeights.clear();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MTextFiled& r)
    {
        pFiler->writeUInt16(72, std::uint16_t(r.p->columns().m_columnHeights.size()));
    }
};

// One height per column of dynamic columns of manual height. DWG appends
// them as read (a short record ends the read) and writes as many as the
// count's low 16 bits say; DXF keeps at most the most columns' worth.
struct MTextColumnHeights
{
    static bool filed(const WzDbMTextImpl* p)
    {
        return !p->columns().m_columnAutoHeight && p->columns().m_columnType == 2;
    }
    static void readDwg(WzDbDwgFiler* pFiler, MTextFiled& r)
    {
        WzDbMTextImpl* p = r.p;
        p->editColumns().m_columnHeights.clear();
        if (!filed(p)) return;
        for (std::int32_t i = 0; i < p->columns().m_columnCount; ++i)
            p->editColumns().m_columnHeights.push_back(pFiler->readDouble());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const MTextFiled& r)
    {
        const WzDbMTextImpl* p = r.p;
        if (!filed(p)) return;
        const int n = std::int16_t(std::uint16_t(std::uint32_t(p->columns().m_columnCount) & 0xFFFF));
        if (n > 0 && std::size_t(n) > p->columns().m_columnHeights.size()) throw WzError(eInvalidIndex);
        for (int i = 0; i < n; ++i) pFiler->writeDouble(p->columns().m_columnHeights[std::size_t(i)]);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MTextFiled& r)
    {
        if (code != 46) return false;
        const double h = pFiler->readDouble();
        // Heights beyond the most columns are read and dropped.
        if (r.p->columns().m_columnHeights.size() < std::size_t(kMtMaxColumns))
            r.p->editColumns().m_columnHeights.push_back(h);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MTextFiled& r)
    {
        const std::vector<double>& heights = r.p->columns().m_columnHeights;
        for (std::size_t i = 0; i < (heights.size() & 0xFFFF); ++i) pFiler->writeDouble(46, heights[i]);
    }
};

#define WZ_ROWS MTextColumnRows
#define WZ_ROWS_TABLE "database/mtext/WzDbMTextColumns.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The 2018 columns: DWG's embedded data block (an annotative text's file
// record holds none: its columns live in its scale data), DXF's column
// object after the "Embedded Object" marker, in files only.
struct MTextEmbeddedData
{
    static void readDwg(WzDbDwgFiler* pFiler, MTextFiled& r)
    {
        if (pFiler->readBool()) wzfields::readDwgRows(pFiler, r, MTextColumnRows{});
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const MTextFiled& r)
    {
        const bool embedded = !(pFiler->kind() == WzDbFiler::FileFiler && WzDbTextImpl::isAnnotative(r.p));
        pFiler->writeBool(embedded);
        if (embedded) wzfields::writeDwgTable(pFiler, r, MTextColumnRows{});
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MTextFiled& r)
    {
        if (since(pFiler->fileVersion(), WzDwgVersion::R2018) && r.p->columns().m_columnType != 0 &&
            pFiler->kind() == WzDbFiler::FileFiler)
        {
            pFiler->writeEmbeddedObjectStart();
            wzfields::writeDxfTable(pFiler, r, MTextColumnRows{});
        }
    }
};

#define WZ_ROWS MTextFieldRows
#define WZ_ROWS_TABLE "database/mtext/WzDbMText.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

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
    MTextFiled filed(this, p, pFiler, true);
    // Older files hold no columns: the round-trip data give them back.
    if (WzMTextColumnsData* pColumns = p->columnsIfAny()) pColumns->m_columnType = 0;
    const WzResult rows = wzfields::readDwgRows(pFiler, filed, MTextFieldRows{});
    if (rows != eOk) return rows;
    // A location that is no point damages the record.
    if (filed.locationRefused) return eObjectImproperlyRead;
    mtRepairNonFinite(p, filed.pAudit, this);
    if (pFiler->kind() == WzDbFiler::FileFiler) repairZeroHeight(p, pFiler, this);
    p->dropDefaultParts();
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
    const MTextFiled filed(this, p, pFiler, false);
    wzfields::writeDwgTable(pFiler, filed, MTextFieldRows{});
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
    MTextFiled filed(this, p, pFiler, true);
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (!wzfields::readDxfGroupRows(pFiler, code, filed, MTextFieldRows{}))
            p->readDxfGroup(this, pFiler, code, nullptr);
    }
    p->m_contents = contentsToFirstZero(WzString(filed.contents.data(), int(filed.contents.size())));
    if (filed.locationRefused) return eObjectImproperlyRead;
    if (filed.bag)
    {
        p->dropDefaultParts();
        return eOk;
    }
    // The column object: groups no row takes were read with their codes.
    if (pFiler->kind() == WzDbFiler::FileFiler && pFiler->atEmbeddedObjectStart())
        while (!pFiler->atEndOfSubclass())
        {
            const int code = pFiler->nextGroupCode();
            if (code == -1) break;
            wzfields::readDxfGroupRows(pFiler, code, filed, MTextColumnRows{});
        }
    mtRepairNonFinite(p, filed.pAudit, this);
    repairZeroHeight(p, pFiler, this);
    p->dropDefaultParts();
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
    const MTextFiled filed(this, p, pFiler, false);
    wzfields::writeDxfTable(pFiler, filed, MTextFieldRows{});
}
