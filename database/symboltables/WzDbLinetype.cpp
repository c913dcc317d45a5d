// Linetype records (dash patterns, their filing and audit) and the linetype
// table with its ByLayer and ByBlock places.

#include <cmath>
#include <cstring>

#include "database/annotation/WzDbObjectContext.h"
#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbTextStyleTableRecordImpl.h"
#include "geometry/base/WzGeVector2d.h"
#include "gi/WzGiSubEntityTraits.h"
#include "runtime/text/WzCodePage.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"

// Linetype records hold a list of dashes and a pattern length that can be derived from it; the
// table keeps ByLayer and ByBlock in two places of their own and the other records in the
// inherited list. Filing runs through step structs that a field table strings together, with a
// LinetypeFiling as their common state. For DXF reading, startDxfKindGroups must come before the
// groups and endDxfKindGroups after them, as m_dxfDash marks the dash being filled. The two places
// are mirrored in ids of the database, by which reserved records are protected from renaming and
// erasing.
WZ_DB_DEFINE_MEMBERS(WzDbLinetypeTable, WzDbSymbolTable, AcDbLinetypeTable)
WZ_DB_DEFINE_CREATOR(AcDbLinetypeTable, &WzDbLinetypeTable::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbLinetypeTableRecord, WzDbSymbolTableRecord, AcDbLinetypeTableRecord)
WZ_DB_DEFINE_CREATOR(AcDbLinetypeTableRecord, &WzDbLinetypeTableRecord::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbLinetypeTableIterator, WzDbSymbolTableIterator, WzDbLinetypeTableIterator)

namespace
{
const WzString kByLayer(u"ByLayer");
const WzString kByBlock(u"ByBlock");
const WzString kContinuous(u"Continuous");
// Lengths at or below this count as no length, so setPatternLength treats them as not given.
constexpr double kTinyLength = 1e-10;
// Limits what DXF writes. The count group and the dash list use the same limit, so they agree: a
// pattern of 20 dashes goes out as its first 12.
constexpr std::uint32_t kMaxDxfDashes = 12;

// Linetype names compare without regard to case, so BYLAYER is the reserved ByLayer too.
bool isName(const WzString& a, const WzString& b) { return a.compareNoCase(b) == 0; }

WzDbLinetypeTableRecordImpl* linetypeImplOf(const WzDbObject* pRecord)
{
    return static_cast<WzDbLinetypeTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
}

// A problem of a linetype met while it is read: to the audit of a recovering
// load, else the host's warning.
void reportLinetypeRead(WzDbFiler* pFiler, const WzDbObject* pRecord, const WzString& what)
{
    const WzDbFilerController* pController = pFiler->controller();
    // A recovering load counts the problem as found and fixed at once, since the reader drops the
    // bad value and carries on.
    if (WzDbAuditInfo* pAudit = pController ? pController->auditInfo() : nullptr)
    {
        pAudit->reportError(pRecord, what, WzString(messageText(eInvalid)), WzString(messageText(eIgnored)));
        pAudit->errorsFound(1);
        pAudit->errorsFixed(1);
        return;
    }
    if (WzDbDatabase* pDb = pFiler->database())
        if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(what);
}

WzString groupText(const char16_t* what, int value)
{
    WzString text;
    text.format(u"%ls (%d)", what, value);
    return text;
}

// The text area of DWG files: 256 bytes of 8-bit text up to version code 25,
// 512 bytes of UTF-16 from 26 on.
std::uint32_t textAreaSize(int version) { return before(version, WzDwgVersion::R2007) ? 256u : 512u; }

WzString textFromArea(const std::uint8_t* pArea, std::uint32_t size, std::uint32_t position, bool wide)
{
    // Wide positions count UTF-16 units, not bytes: an area of 512 bytes has units 0 to 255, and
    // each is read low byte first, so the bytes 41 00 give "A". A position past the end gives an
    // empty text, and a text without a terminator stops at the end of the area.
    if (wide)
    {
        const std::uint32_t units = size / 2;
        if (position >= units) return WzString();
        WzString text;
        for (std::uint32_t i = position; i < units; ++i)
        {
            const char16_t unit = char16_t(pArea[2 * i] | (pArea[2 * i + 1] << 8));
            if (!unit) break;
            text += unit;
        }
        return text;
    }
    if (position >= size) return WzString();
    std::uint32_t end = position;
    while (end < size && pArea[end]) ++end;
    return WzString(reinterpret_cast<const char*>(pArea + position), int(end - position), kCodePageSystem);
}
} // namespace

// --- record implementation -------------------------------------------------------------------

double WzDbLinetypeTableRecordImpl::patternLength()
{
    // The length is computed on demand and kept until the flag is cleared. Gaps are negative
    // lengths, hence the absolute values: dashes of 0.5 and -0.25 give 0.75.
    if (m_patternFlags & kPatternLengthValid) return m_patternLength;
    double sum = 0.0;
    for (const WzLinetypeDash& dash : m_dashes) sum += std::fabs(dash.m_length);
    m_patternLength = sum;
    m_patternFlags |= kPatternLengthValid;
    return sum;
}

// A length that is zero or too small is stored but not marked valid, so the next patternLength
// call sums the dashes instead: after setting 0 on dashes of 0.5 and -0.25 it answers 0.75.
// Infinities and NaN are taken as 0.
void WzDbLinetypeTableRecordImpl::setPatternLength(double length) noexcept
{
    m_patternLength = std::isfinite(length) ? length : 0.0;
    if (std::fabs(m_patternLength) > kTinyLength)
        m_patternFlags |= kPatternLengthValid;
    else
        m_patternFlags &= ~kPatternLengthValid;
}

void WzDbLinetypeTableRecordImpl::setDashCount(std::uint32_t n)
{
    if (n > kMaxDashes) throw WzError(eInvalidInput);
    // Existing dashes are thrown away, not kept up to the new count; all n start at default
    // values.
    m_dashes.assign(n, WzLinetypeDash());
}

// The range check behind the record's indexed getters and setters: valid indexes run from 0 to the
// count less one. The reference is good only until the dash list is next replaced.
WzLinetypeDash& WzDbLinetypeTableRecordImpl::dashAt(std::uint32_t index)
{
    if (index >= m_dashes.size()) throw WzError_InvalidIndex();
    return m_dashes[index];
}

// Unlike a plain length change this also drops the stored pattern length, so that it is summed
// anew, and sets the dash's shape, text and style to defaults, as R12 has no groups for them.
void WzDbLinetypeTableRecordImpl::setDashLengthR12(std::uint32_t index, double length)
{
    WzLinetypeDash& dash = dashAt(index);
    m_patternFlags &= ~kPatternLengthValid;
    dash = WzLinetypeDash();
    dash.m_length = std::isfinite(length) ? length : 0.0;
}

// Judged by the ids kept in the database, not by name: a record without an id or a database is not
// reserved, whatever it is called.
bool WzDbLinetypeTableRecordImpl::isReserved(const WzDbObject*) const
{
    const WzDbDatabaseImpl* pDb = m_pDatabase ? m_pDatabase->impl() : nullptr;
    return pDb && !m_id.isNull() &&
           (m_id == pDb->m_linetypeContinuousId || m_id == pDb->m_linetypeByLayerId || m_id == pDb->m_linetypeByBlockId);
}

void WzDbLinetypeTableRecordImpl::rename(WzDbObject* pRecord, const WzString& name)
{
    if (const WzDbDatabaseImpl* pDb = m_pDatabase ? m_pDatabase->impl() : nullptr; pDb && !m_id.isNull())
    {
        // A reserved linetype may change the case of its name and nothing else: Continuous to
        // CONTINUOUS passes, Continuous to Dashed throws eInvalidInput.
        const WzString* pReserved = m_id == pDb->m_linetypeContinuousId ? &kContinuous
                                    : m_id == pDb->m_linetypeByLayerId  ? &kByLayer
                                    : m_id == pDb->m_linetypeByBlockId  ? &kByBlock
                                                                        : nullptr;
        if (pReserved && !isName(name, *pReserved)) throw WzError(eInvalidInput);
        // ByLayer and ByBlock live in places outside the name index: a live
        // record there holds the name as an indexed one would.
        const bool undoing = (pDb->m_stateFlags & WzDbDatabaseImpl::kUndoReplaying) != 0;
        if (!undoing && (isName(name, kByLayer) || isName(name, kByBlock)))
        {
            const WzDbObjectPtr pOwner = ownerId().open(WzDb::kForRead);
            if (pOwner && hasProtocol<WzDbLinetypeTable>(pOwner.get()))
            {
                const auto* pTable = static_cast<const WzDbLinetypeTableImpl*>(WzDbObjectImpl::getImpl(pOwner.get()));
                const WzDbObjectId& place = isName(name, kByLayer) ? pTable->m_byLayerId : pTable->m_byBlockId;
                // An empty or erased place does not block the name, nor does a place that holds
                // this very record.
                if (!place.isNull() && !place.isErased() && place != m_id) throw WzError_DuplicateRecordName(place);
            }
        }
    }
    WzDbSymbolTableRecordImpl::rename(pRecord, name);
}

void WzDbLinetypeTableRecordImpl::bindToXrefBlockByName(const WzDbObjectId& blockTableId)
{
    // The record itself goes first, as the loop hands its m_xrefBlockId on to the styles.
    WzDbSymbolTableRecordImpl::bindToXrefBlockByName(blockTableId);
    for (const WzLinetypeDash& dash : m_dashes)
    {
        const WzDbObjectId styleId(dash.m_pStyleId);
        const WzDbObjectPtr pObject = styleId.open(WzDb::kForRead);
        if (!pObject || !hasProtocol<WzDbTextStyleTableRecord>(pObject.get())) continue;
        auto* pStyle = static_cast<WzDbTextStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
        // Just shape file styles are bound from here, and only while they depend on a reference
        // and name no block yet; a style already bound keeps its block.
        if (!pStyle->isShapeFile() || !pStyle->isXrefDependent() || !pStyle->m_xrefBlockId.isNull()) continue;
        pObject->upgradeOpen();
        static_cast<WzDbSymbolTableRecord*>(pObject.get())->bindToXrefBlock(m_xrefBlockId);
    }
}

namespace
{
// What the linetype's steps file: the record and the object reports name.
struct LinetypeFiling
{
    WzDbLinetypeTableRecordImpl& self;
    WzDbObject* pRecord;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
    // The pattern length as read (one that is no number reads as 0), before
    // it is stored.
    double length = 0.0;
};

// The pattern length: the stored one while valid, else the dashes' sum.
struct LinetypeLengthStep
{
    // By way of the setter, so that a length of 0 in the file leaves the flag clear and the
    // dashes' sum is used.
    template <class F> static void after(F*, LinetypeFiling& r) { r.self.setPatternLength(r.length); }
    // May compute and store the sum, which is why the filing state holds a non-const record.
    template <class F> static double written(F*, const LinetypeFiling& r) { return r.self.patternLength(); }
};

// The dash count of DXF (73): it makes the dashes the 49 groups fill. In DWG
// the count leads the dashes' step.
struct LinetypeDashCountStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, LinetypeFiling& r)
    {
        if (code != 73) return false;
        WzDbLinetypeTableRecordImpl& m = r.self;
        const std::int32_t n = pFiler->readInt16();
        // The count is read as signed, so a negative one is caught here as well. The dash list is
        // then left empty and the file's 49 groups find no place: the first is reported, the
        // others are dropped.
        if (n < 0 || std::uint32_t(n) > WzDbLinetypeTableRecordImpl::kMaxDashes)
        {
            reportLinetypeRead(pFiler, r.pRecord, groupText(u"Dash count out of range", n));
            m.m_dashes.clear();
        }
        else
            m.m_dashes.assign(std::uint32_t(n), WzLinetypeDash());
        // The next 49 group steps this to 0, the first dash.
        m.m_dxfDash = -1;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const LinetypeFiling& r)
    {
        pFiler->writeInt16(73, std::int16_t(std::min<std::size_t>(r.self.m_dashes.size(), kMaxDxfDashes)));
    }
};

// The dashes. DWG files keep each dash's text in one text area after the
// dashes (8-bit before 2007, UTF-16 from 2007 on, where a pattern without
// text has no area) and the dashes' styles last; the copy filers keep each
// dash whole. In DXF each dash starts at its length (49).
struct LinetypeDashesStep
{
    static void readDwg(WzDbDwgFiler* pFiler, LinetypeFiling& r)
    {
        WzDbLinetypeTableRecordImpl& m = r.self;
        auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
        const std::uint32_t count = pFiler->readUInt8();
        // The pattern holds at most 127 dashes: a larger count is damage.
        if (count > WzDbLinetypeTableRecordImpl::kMaxDashes) throw WzError_DwgObjectImproperlyRead();
        // Filled apart from the record, so a read that throws halfway leaves the old dashes in
        // place.
        std::vector<WzLinetypeDash> dashes;
        // The undo and copy layout: fields in the order writeDwg puts them out, with the text
        // inside each dash and no text area. Values are taken as they are, without the finite test
        // made for files.
        if (pFiler->kind() != WzDbFiler::FileFiler)
        {
            for (std::uint32_t i = 0; i < count; ++i)
            {
                // Every field of every dash: a plain dash of a file keeps
                // the style and the numbers it was read with, and undo,
                // copies and paging give them back.
                WzLinetypeDash dash;
                dash.m_length = pFiler->readDouble();
                dash.m_flags = std::int16_t(pFiler->readUInt8());
                const WzGeVector2d offset = pFiler->readVector2d();
                dash.m_offsetX = offset.x;
                dash.m_offsetY = offset.y;
                dash.m_shapeScale = pFiler->readDouble();
                dash.m_rotation = pFiler->readDouble();
                dash.m_pStyleId = pFiler->readHardPointerId().stub();
                dash.m_shapeNumber = std::uint16_t(pFiler->readInt16());
                dash.m_text = pFiler->readString();
                dashes.push_back(dash);
            }
            m.m_dashes = std::move(dashes);
            return;
        }
        bool hasText = false;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            WzLinetypeDash dash;
            dash.m_length = finite(pFiler->readDouble());
            // For a text dash this number is not a shape but where its text starts in the area
            // read further down.
            dash.m_shapeNumber = std::uint16_t(pFiler->readInt16());
            double x = 0.0, y = 0.0;
            pFiler->readBytes(&x, 8);
            pFiler->readBytes(&y, 8);
            dash.m_offsetX = finite(x);
            dash.m_offsetY = finite(y);
            dash.m_shapeScale = finite(pFiler->readDouble());
            dash.m_rotation = finite(pFiler->readDouble());
            dash.m_flags = pFiler->readInt16();
            hasText = hasText || (dash.m_flags & WzLinetypeDash::kText);
            dashes.push_back(dash);
        }
        const int version = pFiler->fileVersion();
        const bool wide = since(version, WzDwgVersion::R2007);
        // Before 2007 the area is present even if no dash has text, so its 256 bytes are read in
        // any case.
        if (!wide || hasText)
        {
            const std::uint32_t areaSize = textAreaSize(version);
            std::vector<std::uint8_t> area(areaSize, 0);
            pFiler->readBytes(area.data(), areaSize);
            for (WzLinetypeDash& dash : dashes)
            {
                if (!(dash.m_flags & WzLinetypeDash::kText)) continue;
                dash.m_text = textFromArea(area.data(), areaSize, dash.m_shapeNumber, wide);
                // The position has done its work once the text is found; it is cleared so that it
                // is not taken for a shape number.
                dash.m_shapeNumber = 0;
            }
        }
        for (WzLinetypeDash& dash : dashes) dash.m_pStyleId = pFiler->readHardPointerId().stub();
        m.m_dashes = std::move(dashes);
    }

    static void writeDwg(WzDbDwgFiler* pFiler, const LinetypeFiling& r)
    {
        const WzDbLinetypeTableRecordImpl& m = r.self;
        // The count goes into one byte and the reader refuses more than kMaxDashes, so the list is
        // cut to that.
        const std::uint32_t count =
            std::uint32_t(std::min<std::size_t>(m.m_dashes.size(), WzDbLinetypeTableRecordImpl::kMaxDashes));
        if (pFiler->kind() != WzDbFiler::FileFiler)
        {
            pFiler->writeUInt8(std::uint8_t(count));
            for (std::uint32_t i = 0; i < count; ++i)
            {
                const WzLinetypeDash& dash = m.m_dashes[i];
                pFiler->writeDouble(dash.m_length);
                pFiler->writeUInt8(std::uint8_t(dash.m_flags));
                pFiler->writeVector2d(WzGeVector2d(dash.m_offsetX, dash.m_offsetY));
                pFiler->writeDouble(dash.m_shapeScale);
                pFiler->writeDouble(dash.m_rotation);
                pFiler->writeHardPointerId(WzDbObjectId(dash.m_pStyleId));
                pFiler->writeInt16(std::int16_t(dash.m_shapeNumber));
                pFiler->writeString(dash.m_text);
            }
            return;
        }
        const int version = pFiler->fileVersion();
        const bool wide = since(version, WzDwgVersion::R2007);
        const std::uint32_t areaSize = textAreaSize(version);
        std::vector<std::uint8_t> area(areaSize, 0);
        std::vector<std::uint16_t> positions(count, 0);
        std::uint32_t used = 0;
        bool placed = false;
        // The area comes after the dashes, but each dash names its place in it, so the texts are
        // laid out before anything is written. The running total in used counts bytes in both
        // forms.
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const WzLinetypeDash& dash = m.m_dashes[i];
            if (!(dash.m_flags & WzLinetypeDash::kText)) continue;
            if (wide)
            {
                const std::uint32_t units = std::uint32_t(dash.m_text.getLength());
                // Halved because wide positions count units: if the first text is "GAS", it takes
                // 8 bytes with its terminator and the next one starts at unit 4.
                positions[i] = std::uint16_t(used / 2);
                // The two bytes added are the terminator, which needs no write of its own as the
                // area starts as zeros.
                if (used + 2 * units + 2 <= areaSize)
                {
                    for (std::uint32_t k = 0; k < units; ++k)
                    {
                        area[used + 2 * k] = std::uint8_t(dash.m_text.chars()[k] & 0xFF);
                        area[used + 2 * k + 1] = std::uint8_t(dash.m_text.chars()[k] >> 8);
                    }
                    used += 2 * units + 2;
                    placed = true;
                }
            }
            else
            {
                const WzDbDatabase* pDb = pFiler->database();
                // Texts go out in the drawing's code page; a value outside 1 to kCodePageCount
                // falls back on the system's.
                const int drawingCodePage = pDb ? int(pDb->impl()->m_DWGCODEPAGE) : 0;
                const WzCodePageId codePage = drawingCodePage > 0 && drawingCodePage <= kCodePageCount
                                                  ? WzCodePageId(drawingCodePage)
                                                  : kCodePageSystem;
                const WzAnsiString ansi(dash.m_text, codePage);
                const std::uint32_t bytes = std::uint32_t(ansi.getLength());
                // In the 8-bit form positions are bytes: "GAS" takes 4 with its terminator, so the
                // next text starts at 4.
                positions[i] = std::uint16_t(used);
                if (used + bytes + 1 <= areaSize)
                {
                    std::memcpy(area.data() + used, ansi.chars(), bytes);
                    used += bytes + 1;
                    placed = true;
                }
            }
        }
        pFiler->writeUInt8(std::uint8_t(count));
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const WzLinetypeDash& dash = m.m_dashes[i];
            pFiler->writeDouble(dash.m_length);
            // The same 16-bit slot holds a text's position or a shape's number, told apart by the
            // kText flag, which follows later in the dash.
            pFiler->writeInt16(
                std::int16_t((dash.m_flags & WzLinetypeDash::kText) ? positions[i] : dash.m_shapeNumber));
            pFiler->writeBytes(&dash.m_offsetX, 8);
            pFiler->writeBytes(&dash.m_offsetY, 8);
            pFiler->writeDouble(dash.m_shapeScale);
            pFiler->writeDouble(dash.m_rotation);
            pFiler->writeInt16(dash.m_flags);
        }
        if (!wide || placed) pFiler->writeBytes(area.data(), areaSize);
        for (std::uint32_t i = 0; i < count; ++i) pFiler->writeHardPointerId(WzDbObjectId(m.m_dashes[i].m_pStyleId));
    }

    static bool readDxf(WzDbDxfFiler* pFiler, int code, LinetypeFiling& r)
    {
        WzDbLinetypeTableRecordImpl& m = r.self;
        // Groups of a dash past the announced count are reported once and
        // dropped.
        WzLinetypeDash* pDash =
            m.m_dxfDash >= 0 && std::uint32_t(m.m_dxfDash) < m.m_dashes.size() ? &m.m_dashes[m.m_dxfDash] : nullptr;
        // A dash's other groups follow its 49, so each value goes to the dash the last 49 opened;
        // before the first one there is none and the groups have no effect.
        switch (code)
        {
        case 49:
        {
            const double length = pFiler->readDouble();
            // The cursor moves on even past the count, which is what makes the report come once:
            // with a count of 2 the third 49 takes it to 2 and is reported, the fourth takes it to
            // 3 and is silent.
            ++m.m_dxfDash;
            if (std::uint32_t(m.m_dxfDash) >= m.m_dashes.size())
            {
                if (std::uint32_t(m.m_dxfDash) == m.m_dashes.size())
                    reportLinetypeRead(pFiler, r.pRecord, groupText(u"Dash beyond the dash count", m.m_dxfDash));
                break;
            }
            // In R12 files the length is all there is of a dash, so the rest of it is set to
            // defaults.
            if (m.m_bR12Read)
                m.setDashLengthR12(std::uint32_t(m.m_dxfDash), length);
            else
                m.m_dashes[m.m_dxfDash].m_length = std::isfinite(length) ? length : 0.0;
            break;
        }
        case 74: if (pDash) pDash->m_flags = pFiler->readInt16(); break;
        case 75: if (pDash) pDash->m_shapeNumber = std::uint16_t(pFiler->readInt16()); break;
        case 340: if (pDash) pDash->m_pStyleId = pFiler->readObjectId().stub(); break;
        case 46: if (pDash) pDash->m_shapeScale = pFiler->readDouble(); break;
        case 50: if (pDash) pDash->m_rotation = pFiler->readAngle(); break;
        case 44: if (pDash) pDash->m_offsetX = pFiler->readDouble(); break;
        case 45: if (pDash) pDash->m_offsetY = pFiler->readDouble(); break;
        case 9: if (pDash) pDash->m_text = pFiler->readStringValue(); break;
        default: return false;
        }
        if (pDash)
        {
            // Checked here for the four numbers together, whichever group has just come, so that
            // no NaN or infinity stays in them.
            for (double* p : {&pDash->m_shapeScale, &pDash->m_rotation, &pDash->m_offsetX, &pDash->m_offsetY})
                if (!std::isfinite(*p)) *p = 0.0;
        }
        return true;
    }

    static void writeDxf(WzDbDxfFiler* pFiler, const LinetypeFiling& r)
    {
        const WzDbLinetypeTableRecordImpl& m = r.self;
        const std::uint32_t count = std::uint32_t(std::min<std::size_t>(m.m_dashes.size(), kMaxDxfDashes));
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const WzLinetypeDash& dash = m.m_dashes[i];
            pFiler->writeDouble(49, dash.m_length);
            pFiler->writeInt16(74, dash.m_flags);
            // A plain dash ends here, with its length and flags; the groups below are for shapes
            // and text.
            if (!dash.m_flags) continue;
            const bool text = (dash.m_flags & WzLinetypeDash::kText) != 0;
            pFiler->writeInt16(75, std::int16_t(text ? 0 : dash.m_shapeNumber));
            pFiler->writeObjectId(340, WzDbObjectId(dash.m_pStyleId));
            pFiler->writeDouble(46, dash.m_shapeScale);
            pFiler->writeAngle(50, dash.m_rotation);
            pFiler->writeDouble(44, dash.m_offsetX);
            pFiler->writeDouble(45, dash.m_offsetY);
            if (text) pFiler->writeString(9, dash.m_text);
        }
    }
    // R12 DXF has each dash's length alone.
    static void writeR12(WzDbDxfFiler* pFiler, const LinetypeFiling& r)
    {
        const WzDbLinetypeTableRecordImpl& m = r.self;
        const std::uint32_t count = std::uint32_t(std::min<std::size_t>(m.m_dashes.size(), kMaxDxfDashes));
        for (std::uint32_t i = 0; i < count; ++i) pFiler->writeDouble(49, m.m_dashes[i].m_length);
    }
};

// The rows of WzDbLinetypeTableRecord.fields.def as visits.
#define WZ_ROWS LinetypeFieldRows
// WzDbFieldRows.inc reads this name and WZ_ROWS, so both must be defined ahead of the include; the
// outcome is the LinetypeFieldRows type passed to the wzfields calls below.
#define WZ_ROWS_TABLE "database/symboltables/WzDbLinetypeTableRecord.fields.def"
#include "database/filing/WzDbFieldRows.inc"

LinetypeFiling linetypeFiling(const WzDbLinetypeTableRecordImpl* pSelf, const WzDbObject* pRecord)
{
    // The pattern length's getter stores what it computes, as it always did.
    return LinetypeFiling{*const_cast<WzDbLinetypeTableRecordImpl*>(pSelf), const_cast<WzDbObject*>(pRecord)};
}
} // namespace

void WzDbLinetypeTableRecordImpl::writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const
{
    wzfields::writeDwgTable(pFiler, linetypeFiling(this, pRecord), LinetypeFieldRows{});
}

void WzDbLinetypeTableRecordImpl::readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler)
{
    // The state has to be a variable here: the length read goes into it and is handed to
    // setPatternLength afterwards.
    LinetypeFiling filing = linetypeFiling(this, pRecord);
    wzfields::readDwgRows(pFiler, filing, LinetypeFieldRows{});
}

void WzDbLinetypeTableRecordImpl::startDxfKindGroups(WzDbObject*, WzDbDxfFiler* pFiler)
{
    m_dxfDash = -1;
    // Decides how the 49 groups are taken, and holds for all groups of this record.
    m_bR12Read = before(pFiler->fileVersion(), WzDwgVersion::R13);
}

void WzDbLinetypeTableRecordImpl::readDxfKindGroup(WzDbObject* pRecord, WzDbDxfFiler* pFiler, int code)
{
    // The filing state is new for each group, so what must last from group to group, such as the
    // current dash, is kept in the record.
    LinetypeFiling filing = linetypeFiling(this, pRecord);
    wzfields::readDxfGroupRows(pFiler, code, filing, LinetypeFieldRows{});
}

void WzDbLinetypeTableRecordImpl::endDxfKindGroups(WzDbObject*, WzDbDxfFiler* pFiler)
{
    m_dxfDash = -1;
    if (pFiler->kind() == WzDbFiler::FileFiler) dropDependencyWithoutBar();
}

void WzDbLinetypeTableRecordImpl::writeDxfKindFields(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const
{
    wzfields::writeDxfTable(pFiler, linetypeFiling(this, pRecord), LinetypeFieldRows{});
}

void WzDbLinetypeTableRecordImpl::writeDxfKindFieldsR12(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const
{
    wzfields::writeR12DxfTable(pFiler, linetypeFiling(this, pRecord), LinetypeFieldRows{});
}

void WzDbLinetypeTableRecordImpl::audit(WzDbObject* pObject, WzAuditInfo* pAudit)
{
    WzDbSymbolTableRecordImpl::audit(pObject, pAudit);
    if (!pAudit) return;
    const bool fix = pAudit->fixErrors();
    std::int32_t errors = 0;
    auto report = [&](const WzString& value, const WzString& validation, const WzString& defaultText) {
        pAudit->reportError(pObject, value, validation, defaultText);
        ++errors;
    };
    // One dash alone makes no pattern. The repair turns the linetype into a continuous one, with
    // no dashes and no length.
    if (m_dashes.size() == 1)
    {
        report(WzString(messageText(eDashCountLessThan2)), WzString(messageText(eInvalid)), kContinuous);
        if (fix)
        {
            m_dashes.clear();
            m_patternLength = 0.0;
            m_patternFlags &= ~kPatternLengthValid;
        }
    }
    else
    {
        for (WzLinetypeDash& dash : m_dashes)
        {
            // Flags use four bits, so 0 to 15 are the valid values; negative ones are possible
            // because the field is signed. The repair replaces the whole dash, its length
            // included.
            if (dash.m_flags >= 0 && dash.m_flags <= 15) continue;
            report(WzString(messageText(eBadComplexLineTypeElementType)), formatMessageArgs(eNotAtMost, 15),
                   formatMessageArgs(eSetToInteger, 0));
            if (fix) dash = WzLinetypeDash();
        }
    }
    // Without dashes the sum is 0, so another value can only come from a length that was stored
    // and marked valid. After the repair above the length is 0 and nothing is reported twice.
    if (m_dashes.empty() && patternLength() != 0.0)
    {
        report(WzString(messageText(eContinuousPatternLengthIsNotZero)), formatMessageArgs(eNotReal, 0.0),
               formatMessageArgs(eSetToReal, 0.0));
        if (fix)
        {
            m_patternLength = 0.0;
            m_patternFlags &= ~kPatternLengthValid;
        }
    }
    bool unprintable = false;
    WzString cleaned;
    // The codes 1 to 31 are taken out and the rest kept in order: A, tab, B becomes AB.
    for (int i = 0; i < m_description.getLength(); ++i)
    {
        const char16_t ch = m_description.chars()[i];
        if (ch >= 1 && ch <= 31)
            unprintable = true;
        else
            cleaned += ch;
    }
    if (unprintable)
    {
        if (fix) m_description = cleaned;
        report(WzString(messageText(eDescriptionUnprintable)), m_description, WzString());
    }
    // Problems are counted on the way and handed over in one go; with fixing on, the same number
    // counts as fixed.
    pAudit->errorsFound(errors);
    if (fix) pAudit->errorsFixed(errors);
}

// --- record interface ------------------------------------------------------------------------

WzDbLinetypeTableRecord::WzDbLinetypeTableRecord(WzDbLinetypeTableRecordImpl* pImpl) noexcept
    : WzDbSymbolTableRecord(pImpl)
{
}

WzSmartPtr<WzDbLinetypeTableRecord> WzDbLinetypeTableRecord::createObject()
{
    return wzCreateObjectWithImpl<WzDbLinetypeTableRecord, WzDbLinetypeTableRecordImpl>();
}

WzRxObjectPtr WzDbLinetypeTableRecord::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
WzDbLinetypeTableRecordImpl* readImpl(const WzDbLinetypeTableRecord* p)
{
    return static_cast<WzDbLinetypeTableRecordImpl*>(WzDbObject::requireReadOpen(p));
}
WzDbLinetypeTableRecordImpl* writeImpl(WzDbLinetypeTableRecord* p)
{
    // Asked for before the implementation is handed out, so that no setter below changes a field
    // of a record not open for writing.
    p->requireWriteOpen(true, true);
    return linetypeImplOf(p);
}
} // namespace

std::uint32_t WzDbLinetypeTableRecord::dashCount() const { return std::uint32_t(readImpl(this)->m_dashes.size()); }
void WzDbLinetypeTableRecord::setDashCount(std::uint32_t n) { writeImpl(this)->setDashCount(n); }
double WzDbLinetypeTableRecord::patternLength() const { return readImpl(this)->patternLength(); }
void WzDbLinetypeTableRecord::setPatternLength(double length) { writeImpl(this)->setPatternLength(length); }
WzString WzDbLinetypeTableRecord::description() const { return readImpl(this)->m_description; }
void WzDbLinetypeTableRecord::setDescription(const WzString& text) { writeImpl(this)->m_description = text; }
std::uint8_t WzDbLinetypeTableRecord::alignment() const { return readImpl(this)->m_alignment; }
void WzDbLinetypeTableRecord::setAlignment(std::uint8_t alignment) { writeImpl(this)->m_alignment = alignment; }
double WzDbLinetypeTableRecord::dashLengthAt(std::uint32_t i) const { return readImpl(this)->dashAt(i).m_length; }
void WzDbLinetypeTableRecord::setDashLengthAt(std::uint32_t i, double length)
{
    // Leaves the pattern length as it is; setDashLengthR12 is the one that has it summed anew.
    writeImpl(this)->dashAt(i).m_length = std::isfinite(length) ? length : 0.0;
}
void WzDbLinetypeTableRecord::setDashLengthR12(std::uint32_t i, double length)
{
    writeImpl(this)->setDashLengthR12(i, length);
}
WzDbObjectId WzDbLinetypeTableRecord::dashStyleIdAt(std::uint32_t i) const
{
    return WzDbObjectId(readImpl(this)->dashAt(i).m_pStyleId);
}
int WzDbLinetypeTableRecord::dashShapeNumberAt(std::uint32_t i) const
{
    const WzLinetypeDash& dash = readImpl(this)->dashAt(i);
    // Answers 0 for a plain or text dash even if a number is stored, as only the kShape flag gives
    // the number its meaning.
    return (dash.m_flags & WzLinetypeDash::kShape) ? dash.m_shapeNumber : 0;
}
double WzDbLinetypeTableRecord::dashScaleAt(std::uint32_t i) const { return readImpl(this)->dashAt(i).m_shapeScale; }
double WzDbLinetypeTableRecord::dashRotationAt(std::uint32_t i) const { return readImpl(this)->dashAt(i).m_rotation; }
bool WzDbLinetypeTableRecord::dashRotationIsAbsoluteAt(std::uint32_t i) const
{
    return (readImpl(this)->dashAt(i).m_flags & WzLinetypeDash::kAbsoluteRotation) != 0;
}
WzString WzDbLinetypeTableRecord::dashTextAt(std::uint32_t i) const { return readImpl(this)->dashAt(i).m_text; }
void WzDbLinetypeTableRecord::dashOffsetAt(std::uint32_t i, double& x, double& y) const
{
    const WzLinetypeDash& dash = readImpl(this)->dashAt(i);
    x = dash.m_offsetX;
    y = dash.m_offsetY;
}
WzLinetypeDash WzDbLinetypeTableRecord::dashAt(std::uint32_t i) const { return readImpl(this)->dashAt(i); }
void WzDbLinetypeTableRecord::setDashAt(std::uint32_t i, const WzLinetypeDash& dash)
{
    writeImpl(this)->dashAt(i) = dash;
}

WZ_DB_DEFINE_MEMBERS(WzDbDgnLSPE, WzRxObject, WzDbDgnLSPE)

namespace
{
// With TILEMODE and MSLTSCALE on, linetypes scale with the current
// annotation scale of the drawing (of the host drawing for a drawing
// attached as an external reference).
void applyAnnotationScale(const WzDbObject* pRecord, const WzDbLinetypeTableRecordImpl* pImpl,
                          WzGiLinetypeTraits* pLinetype)
{
    WzDbDatabase* pDb = pImpl->m_pDatabase;
    if (!pDb) return;
    const WzDbObjectId hostBlock = pDb->xrefBlockId();
    // For an attached drawing the block's database is the host's, whose settings and current scale
    // then decide; without a host the drawing's own do.
    if (!hostBlock.isNull() && hostBlock.database()) pDb = hostBlock.database();
    // Without named objects a drawing has no annotation scales.
    if (!pDb->getTILEMODE() || !pDb->getMSLTSCALE() || pDb->namedObjectsDictionaryId().isNull()) return;
    const WzSmartPtr<WzDbObjectContextManager> pManager = pDb->objectContextManager();
    WzDbObjectContextCollection* pScales =
        pManager ? pManager->contextCollection(WzString(kWzAnnotationScalesCollection)) : nullptr;
    if (!pScales) return;
    const WzDbObjectContextPtr pContext = pScales->currentContext(pRecord);
    if (!pContext) return;
    const WzSmartPtr<WzDbAnnotationScale> pScale = checkedCast<WzDbAnnotationScale>(pContext.get());
    double scale = 0.0;
    // Written as a negated comparison so that NaN fails it too, besides the ratios too near zero
    // to divide by.
    if (pScale->scaleRatio(scale) != eOk || !(std::fabs(scale) > 1e-10)) return;
    // With a ratio of 0.02, as for 1:50, a linetype scale of 1 becomes 50.
    pLinetype->setScale(pLinetype->scale() / scale);
}
} // namespace

std::uint32_t WzDbLinetypeTableRecord::setAttributes(WzGiDrawableTraits* pTraits)
{
    WzDbLinetypeTableRecordImpl* pImpl = readImpl(this);
    std::uint32_t flags = 0;
    if (const WzDbDatabaseImpl* pDb = pImpl->m_pDatabase ? pImpl->m_pDatabase->impl() : nullptr)
    {
        if (pImpl->m_id == pDb->m_linetypeContinuousId) flags |= 0x20000;
        if (pImpl->m_id == pDb->m_linetypeByBlockId) flags |= 0x8000;
        if (pImpl->m_id == pDb->m_linetypeByLayerId) flags |= 0x10000;
    }
    // The three reserved linetypes answer with a flag alone; no dashes are set for them.
    if (flags) return flags;
    // A WzDbDgnLSPE extension, if there is one, is asked next; when it answers true its flags are
    // final and nothing of this record is set.
    if (const WzRxClass* pClass = WzDbDgnLSPE::desc())
    {
        const WzRxObjectPtr pExt(queryProtocol(pClass), kWzAttach);
        if (auto* pDgn = dynamic_cast<WzDbDgnLSPE*>(pExt.get()))
            if (pDgn->setAttributes(this, &flags, pTraits)) return flags;
    }
    auto* pLinetype = dynamic_cast<WzGiLinetypeTraits*>(pTraits);
    if (!pLinetype) return flags;
    pLinetype->setDashes(pImpl->m_dashes.data(), std::uint32_t(pImpl->m_dashes.size()));
    pLinetype->setPatternLength(pImpl->m_patternLength);
    if (pImpl->m_alignment == 'S') flags |= 0x40000;
    applyAnnotationScale(this, pImpl, pLinetype);
    return flags;
}

WzResult WzDbLinetypeTableRecord::subErase(bool erasing)
{
    if (erasing)
    {
        // The current linetype is held like a reserved one, as CELTYPE would otherwise name an
        // erased record. Unerasing skips both tests.
        const WzDbLinetypeTableRecordImpl* pImpl = linetypeImplOf(this);
        if (pImpl->isReserved(this)) return eObjectCantBeErased;
        if (pImpl->m_pDatabase && !pImpl->m_id.isNull() && pImpl->m_id == pImpl->m_pDatabase->impl()->m_CELTYPE)
            return eObjectCantBeErased;
    }
    return WzDbSymbolTableRecord::subErase(erasing);
}

WzResult WzDbLinetypeTableRecord::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    return WzDbSymbolTableRecord::readDxfFieldsR12(pFiler);
}

// --- linetype table ----------------------------------------------------------------------------

WzDbObjectId WzDbLinetypeTableImpl::idAt(std::int16_t entry) const
{
    // The two entries lie outside the inherited list, so they are sorted out before the call that
    // indexes it.
    if (entry == kByLayerEntry) return m_byLayerId;
    if (entry == kByBlockEntry) return m_byBlockId;
    return WzDbSymbolTableImpl::idAt(entry);
}

std::int16_t WzDbLinetypeTableImpl::indexOfId(const WzDbObjectId& id) const
{
    // A null id counts as ByLayer. It also must not reach the test below, where it would match an
    // empty ByBlock place.
    if (id.isNull() || id == m_byLayerId) return kByLayerEntry;
    if (id == m_byBlockId) return kByBlockEntry;
    return WzDbSymbolTableImpl::indexOfId(id);
}

WzString WzDbLinetypeTableImpl::nameAt(std::int16_t entry) const
{
    if (entry == kByLayerEntry) return kByLayer;
    if (entry == kByBlockEntry) return kByBlock;
    return WzDbSymbolTableImpl::nameAt(entry);
}

std::int16_t WzDbLinetypeTableImpl::indexOfName(const WzString& name)
{
    if (isName(name, kByLayer)) return kByLayerEntry;
    if (isName(name, kByBlock)) return kByBlockEntry;
    return WzDbSymbolTableImpl::indexOfName(name);
}

WzDbObjectId WzDbLinetypeTableImpl::addRecord(WzDbSymbolTable* pTable, WzDbSymbolTableRecord* pRecord)
{
    if (!hasProtocol<WzDbLinetypeTableRecord>(pRecord))
        throw WzError_NotThatKindOfClass(pRecord->dynamicClass(), WzDbLinetypeTableRecord::desc());
    pTable->requireWriteOpen(true, true);
    const WzString name = linetypeImplOf(pRecord)->nameCopy();
    // The name decides where the record goes, so it has to be set before the record is added.
    WzDbObjectId* pPlace = isName(name, kByBlock) ? &m_byBlockId : isName(name, kByLayer) ? &m_byLayerId : nullptr;
    if (!pPlace) return WzDbSymbolTableImpl::addRecord(pTable, pRecord);
    // A place whose record is erased may be taken over; a live one throws, so that each reserved
    // name has one live record.
    if (!pPlace->isNull() && !pPlace->isErased()) throw WzError_DuplicateRecordName(*pPlace);
    WzDbDatabase* pDb = pTable->database();
    if (!pDb) throw WzError(eNoDatabase);
    WzDbObjectId id = pRecord->objectId();
    // A record that has an id already only changes its owner; a new one gets its id from
    // addObject.
    if (!id.isNull())
        pRecord->setOwnerId(pTable->objectId());
    else
        id = pDb->addObject(pRecord, pTable->objectId());
    *pPlace = id;
    // The database holds its own copy of each id, which isReserved, rename and setAttributes use;
    // leaving it behind would lose the protection of the new record.
    if (pPlace == &m_byBlockId)
        pDb->impl()->m_linetypeByBlockId = id;
    else
        pDb->impl()->m_linetypeByLayerId = id;
    return id;
}

WzResult WzDbLinetypeTableImpl::readDwgKindFields(WzDbSymbolTable*, WzDbDwgFiler* pFiler)
{
    m_byBlockId = pFiler->readHardOwnershipId();
    m_byLayerId = pFiler->readHardOwnershipId();
    return eOk;
}

void WzDbLinetypeTableImpl::writeDwgKindFields(const WzDbSymbolTable*, WzDbDwgFiler* pFiler) const
{
    pFiler->writeHardOwnershipId(m_byBlockId);
    pFiler->writeHardOwnershipId(m_byLayerId);
}

void WzDbLinetypeTableImpl::audit(WzDbObject* pObject, WzAuditInfo* pAudit)
{
    WzDbSymbolTableImpl::audit(pObject, pAudit);
    if (!pAudit) return;
    auto* pTable = static_cast<WzDbSymbolTable*>(pObject);
    const bool fix = pAudit->fixErrors();
    std::int32_t errors = 0;
    auto report = [&](const WzString& value, const WzString& validation, const WzString& defaultText) {
        pAudit->reportError(pObject, value, validation, defaultText);
        ++errors;
    };
    // The qualified call goes past the table's own getAt, which would answer the place's id for
    // these names; here the question is whether the ordinary list has them.
    auto listed = [&](const WzString& name) { return pTable->WzDbSymbolTable::getAt(name, false); };
    // One reserved place during the audit: the id it holds, its name and the other's, a record of
    // its name found in the ordinary list, and a record found in the other place that belongs
    // here.
    struct Place
    {
        WzDbObjectId* pId;
        const WzString& name;
        const WzString& other;
        WzDbObjectId listedId;
        WzDbObjectId candidate;
    };
    Place places[] = {{&m_byBlockId, kByBlock, kByLayer, {}, {}}, {&m_byLayerId, kByLayer, kByBlock, {}, {}}};
    // The first pass reports faults and empties wrong places. Filling waits for the second pass
    // because a record wrongly in one place may belong in the other, as when ByLayer and ByBlock
    // are swapped: each becomes the candidate for the other place and both end up right.
    for (Place& place : places)
    {
        place.listedId = listed(place.name);
        const bool byBlock = &place == &places[0];
        if (!place.listedId.isNull())
            report(WzString(messageText(byBlock ? eLineTypeByBlockPlacedInOrdinaryList
                                                : eLineTypeByLayerPlacedInOrdinaryList)),
                   WzString(messageText(eInvalid)), WzString(messageText(eRemoved)));
        if (place.pId->isNull()) continue;
        // A place that does not open as a linetype (unopenable, or another
        // class) is repaired like a misnamed one: emptied and filled below,
        // never thrown; what it named is left alone.
        WzDbObjectPtr pRecord = place.pId->open(WzDb::kForRead, true);
        if (pRecord && !hasProtocol<WzDbLinetypeTableRecord>(pRecord.get())) pRecord = nullptr;
        WzString name;
        if (pRecord)
        {
            name = linetypeImplOf(pRecord.get())->nameCopy();
            if (isName(name, place.name)) continue;
        }
        report(
            formatMessageArgs(byBlock ? eLineTypeByBlockHasInvalidName : eLineTypeByLayerHasInvalidName, name.chars()),
            place.name, place.name);
        if (!fix) continue;
        if (pRecord && isName(name, place.other))
            places[byBlock ? 1 : 0].candidate = *place.pId;
        else if (pRecord && listed(name).isNull() && !name.isEmpty())
        {
            // A linetype with an ordinary name not yet in the list moves there. Its id is copied
            // first, as emptying the place would lose it.
            const WzDbObjectId stray = *place.pId;
            place.pId->setNull();
            if (WzDbObjectPtr pStray = stray.open(WzDb::kForWrite))
                WzDbSymbolTableImpl::addRecord(pTable, static_cast<WzDbSymbolTableRecord*>(pStray.get()));
        }
        place.pId->setNull();
    }
    if (fix)
    {
        for (Place& place : places)
        {
            if (!place.pId->isNull()) continue;
            // A record found in the list is preferred to one from the other place; with neither, a
            // new one is made below.
            WzDbObjectId id = !place.listedId.isNull() ? place.listedId : place.candidate;
            if (!place.listedId.isNull())
            {
                // The record may not stand in both, so its entry in the list is cleared before the
                // place takes it.
                const std::int64_t entry = entryOf(place.listedId);
                if (entry >= 0) clearEntry(std::uint32_t(entry));
            }
            if (id.isNull())
            {
                const WzSmartPtr<WzDbLinetypeTableRecord> pNew = WzDbLinetypeTableRecord::createObject();
                linetypeImplOf(pNew.get())->assignName(place.name);
                // The place is still empty and the name is set, so addRecord puts the new record
                // into this very place.
                id = addRecord(pTable, pNew.get());
            }
            *place.pId = id;
            // Needed for records that were only moved, which have not been through this table's
            // addRecord.
            if (m_pDatabase)
                (place.pId == &m_byBlockId ? m_pDatabase->impl()->m_linetypeByBlockId
                                           : m_pDatabase->impl()->m_linetypeByLayerId) = id;
        }
    }
    // Continuous belongs at entry 0 of the ordinary list. A missing one is made; one listed
    // elsewhere is moved to the front.
    const WzDbObjectId continuous = listed(kContinuous);
    if (continuous.isNull())
    {
        report(formatMessageArgs(eLineTypeMissing, kContinuous.chars()), WzString(messageText(eInvalid)),
               WzString(messageText(eCreated)));
        if (fix)
        {
            const WzSmartPtr<WzDbLinetypeTableRecord> pNew = WzDbLinetypeTableRecord::createObject();
            linetypeImplOf(pNew.get())->assignName(kContinuous);
            const WzDbObjectId id = addRecord(pTable, pNew.get());
            // addRecord updates the database's ids for the two reserved places only, so this one
            // is set here.
            if (m_pDatabase) m_pDatabase->impl()->m_linetypeContinuousId = id;
        }
    }
    else if (m_recordIds.length() > 0 && m_recordIds[0] != continuous)
    {
        report(formatMessageArgs(eLineTypeContinuousHasInvalidIndex, int(entryOf(continuous))),
               formatMessageArgs(eNotInteger, 0), formatMessageArgs(eSetToInteger, 0));
        if (fix) moveToFront(continuous);
    }
    pAudit->errorsFound(errors);
    if (fix) pAudit->errorsFixed(errors);
}

// --- linetype table interface ------------------------------------------------------------------

WzDbLinetypeTable::WzDbLinetypeTable(WzDbLinetypeTableImpl* pImpl) noexcept : WzDbSymbolTable(pImpl) {}

WzSmartPtr<WzDbLinetypeTable> WzDbLinetypeTable::createObject()
{
    return wzCreateObjectWithImpl<WzDbLinetypeTable, WzDbLinetypeTableImpl>();
}

WzRxObjectPtr WzDbLinetypeTable::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzDbObjectId WzDbLinetypeTable::byLayerId() const
{
    return static_cast<WzDbLinetypeTableImpl*>(requireReadOpen())->m_byLayerId;
}

WzDbObjectId WzDbLinetypeTable::byBlockId() const
{
    return static_cast<WzDbLinetypeTableImpl*>(requireReadOpen())->m_byBlockId;
}

WzDbObjectId WzDbLinetypeTable::getAt(const WzString& name, bool getErased) const
{
    const auto* pImpl = static_cast<WzDbLinetypeTableImpl*>(requireReadOpen());
    // The reserved names answer their place's id whatever getErased says, and it may be null; the
    // search in the list is for the other names.
    if (isName(name, kByLayer)) return pImpl->m_byLayerId;
    if (isName(name, kByBlock)) return pImpl->m_byBlockId;
    return WzDbSymbolTable::getAt(name, getErased);
}

WzSmartPtr<WzDbSymbolTableRecord> WzDbLinetypeTable::getAt(const WzString& name, int openMode, bool getErased) const
{
    if (!isName(name, kByLayer) && !isName(name, kByBlock)) return WzDbSymbolTable::getAt(name, openMode, getErased);
    const WzDbObjectId id = getAt(name, getErased);
    const WzDbObjectPtr pObject = id.isNull() ? WzDbObjectPtr() : id.open(openMode, getErased);
    return tryCast<WzDbSymbolTableRecord>(pObject.get());
}

bool WzDbLinetypeTable::has(const WzDbObjectId& id) const
{
    const auto* pImpl = static_cast<WzDbLinetypeTableImpl*>(requireReadOpen());
    // Tested first, or a null id would match an empty place.
    if (id.isNull()) return false;
    if (id == pImpl->m_byLayerId || id == pImpl->m_byBlockId) return true;
    return WzDbSymbolTable::has(id);
}

bool WzDbLinetypeTable::has(const WzString& name) const
{
    requireReadOpen();
    // True for ByLayer and ByBlock even while their places are empty.
    return isName(name, kByLayer) || isName(name, kByBlock) || WzDbSymbolTable::has(name);
}

WzDbSymbolTableIteratorPtr WzDbLinetypeTable::newIterator(bool atBeginning, bool skipErased) const
{
    const auto* pImpl = static_cast<WzDbLinetypeTableImpl*>(requireReadOpen());
    WzDbSymbolTableIteratorPtr pIterator =
        WzRxObjectImpl<WzDbLinetypeTableIterator, WzDbSymbolTableIterator>::createObject(
            new WzDbLinetypeTableIteratorImpl(pImpl));
    pIterator->start(atBeginning, skipErased);
    return pIterator;
}

void WzDbLinetypeTable::writeDxf(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    // Calls the version of the common object class and not the symbol table's, because the walk
    // below writes the records itself.
    WzDbObject::writeDxf(pFiler);
    // Only files get the records and the end mark; for other filers the call above is all.
    if (pFiler->kind() != WzDbFiler::FileFiler) return;
    const bool r12 = before(pFiler->fileVersion(), WzDwgVersion::R13);
    const auto* pImpl = static_cast<WzDbLinetypeTableImpl*>(requireReadOpen());
    for (WzDbSymbolTableIteratorPtr pIt = newIterator(true, true); !pIt->done(); pIt->step(true, true))
    {
        const WzDbObjectId id = pIt->getRecordId();
        if (r12 && (id == pImpl->m_byLayerId || id == pImpl->m_byBlockId)) continue;
        const WzSmartPtr<WzDbSymbolTableRecord> pRecord = pIt->getRecord(WzDb::kForRead, false);
        // A null record, from an empty place or one that does not open, is passed over, as is a
        // record of another database.
        if (pRecord && pRecord->database() == database()) pRecord->writeDxf(pFiler);
    }
    pFiler->writeString(0, WzString(u"ENDTAB"));
}

// --- linetype table iterator ---------------------------------------------------------------------

void WzDbLinetypeTableIteratorImpl::start(bool atBeginning, bool skipErased)
{
    m_bFromBeginning = atBeginning;
    WzDbSymbolTableIteratorImpl::start(atBeginning, skipErased);
    // State 0 is ByBlock, 1 ByLayer, 2 the ordinary list and 3 the end of a reversed walk. Such a
    // walk starts in the list, or on ByLayer if the list has nothing to show.
    m_state = atBeginning ? 0 : (WzDbSymbolTableIteratorImpl::done() ? 1 : 2);
}

bool WzDbLinetypeTableIteratorImpl::done() const
{
    // A walk from the beginning ends when the list runs out, a reversed one after ByBlock, the
    // last of the two places it comes to.
    if (m_bFromBeginning) return m_state == 2 && WzDbSymbolTableIteratorImpl::done();
    return m_state == 3;
}

WzDbObjectId WzDbLinetypeTableIteratorImpl::getRecordId() const
{
    if (m_state == 2) return WzDbSymbolTableIteratorImpl::getRecordId();
    return m_state == 1 ? m_pLinetypes->m_byLayerId : m_pLinetypes->m_byBlockId;
}

void WzDbLinetypeTableIteratorImpl::step(bool forward, bool skipErased)
{
    // The states run ByBlock, ByLayer, then the entries; a walk started at
    // the end takes them in reverse, so its forward steps go back.
    const bool ahead = forward == m_bFromBeginning;
    m_skipErased = skipErased;
    // Here ahead means movement in table order, whichever way the walk began: forward steps in a
    // walk from the start, backward ones in a walk from the end.
    if (ahead)
    {
        if (m_state == 0)
            m_state = 1;
        else if (m_state == 1)
        {
            m_state = 2;
            WzDbSymbolTableIteratorImpl::start(true, skipErased);
            // The start call was made as for a forward walk, so the direction of a walk begun at
            // the end is put back.
            m_direction = m_bFromBeginning ? 1 : -1;
        }
        else if (m_state == 3)
            m_state = 0;
        else
            move(1);
        return;
    }
    if (m_state == 1)
        m_state = 0;
    else if (m_state == 0)
        m_state = 3;
    else if (m_state == 2)
    {
        // Leaving the first record goes to ByLayer, never to an empty place.
        const std::uint32_t before = m_position;
        move(-1);
        // The position is unsigned, so going back from record 0 may wrap to a huge number; that
        // counts as having left the list, just as done does.
        if (WzDbSymbolTableIteratorImpl::done() || m_position > before) m_state = 1;
    }
}

bool WzDbLinetypeTableIteratorImpl::seek(const WzDbObjectId& id)
{
    if (!id.isNull() && id == m_pLinetypes->m_byLayerId)
    {
        m_state = 1;
        return true;
    }
    if (!id.isNull() && id == m_pLinetypes->m_byBlockId)
    {
        m_state = 0;
        return true;
    }
    m_state = 2;
    return WzDbSymbolTableIteratorImpl::seek(id);
}
