// The load-time restore of multiline text: what an older file kept as
// round-trip data (extended-data blocks of "ACAD", contents xrecords, column
// texts, border and strike-through entities) becomes properties again.

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/fields/WzDbField.h"
#include "database/filing/WzDwgStream.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/mtext/WzMTextCodePage.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Checksums are stored as doubles, so they are compared with this small absolute margin in
// mtMatches instead of bit for bit.
constexpr double kMtChecksumTolerance = 1e-10;
using MTextRtItems = std::vector<WzResBufPtr>;

// Markers are 1000 strings compared in full. A null item or another type is no marker, so a loop
// may test an item with this before it reads it.
bool mtIsMarker(const WzResBufPtr& p, const char16_t* marker)
{
    return p && p->typeCode() == 1000 && p->stringValue() == WzString(marker);
}

// The position of the end marker from `from` on; the chain's last item when
// there is none.
std::size_t mtEndOfBlock(const MTextRtItems& items, std::size_t from, const char16_t* endMarker)
{
    for (std::size_t i = from; i < items.size(); ++i)
        if (mtIsMarker(items[i], endMarker)) return i;
    // Callers pass a non-empty chain, so size() - 1 is a valid index. A block without an end
    // marker thus reaches to the chain's end, and the caller cuts everything from its begin marker
    // on.
    return items.size() - 1;
}

// Bounds-checked access for the readers. A block that breaks off between a code and its value ends
// in eInvalidResBuf, which restoreRoundTripData catches for that block alone, and not in a read
// past the vector.
const WzResBufPtr& mtItemAt(const MTextRtItems& items, std::size_t i)
{
    if (i >= items.size()) throw WzError(eInvalidResBuf);
    return items[i];
}

// Block data come in pairs: a 1070 item with the code, then an item with the value. This reads the
// first half; any other type where a code is due means the pairing is lost, so the block is given
// up.
std::int16_t mtCodeOf(const MTextRtItems& items, std::size_t i)
{
    const WzResBufPtr& p = mtItemAt(items, i);
    if (p->typeCode() != 1070) throw WzError(eInvalidResBuf);
    return p->int16Value();
}

double mtRealAt(const MTextRtItems& items, std::size_t i)
{
    const WzResBufPtr& p = mtItemAt(items, i);
    if (p->typeCode() != 1040) throw WzError(eInvalidResBuf);
    const double v = p->doubleValue();
    // Heights, widths and gutters read here go into geometry later, so infinity and NaN are
    // refused at the source and make the block malformed.
    if (!std::isfinite(v)) throw WzError(eInvalidResBuf);
    return v;
}

// Accepts both integer widths, 1070 for 16 bits and 1071 for 32 bits, and widens the first. A real
// or a string in this place throws.
std::int32_t mtIntegerAt(const MTextRtItems& items, std::size_t i)
{
    const WzResBufPtr& p = mtItemAt(items, i);
    if (p->typeCode() == 1070) return p->int16Value();
    if (p->typeCode() == 1071) return p->int32Value();
    throw WzError(eInvalidResBuf);
}

WzString mtStringAt(const MTextRtItems& items, std::size_t i)
{
    const WzResBufPtr& p = mtItemAt(items, i);
    if (p->typeCode() != 1000) throw WzError(eInvalidResBuf);
    return p->stringValue();
}

// Whether the object is an entity of the block and of one of the classes.
template <class... Kinds>
bool mtIsEntityOfBlock(const WzDbObject* pObject, const WzDbObjectId& blockId)
{
    // Ownership is tested as well as the class: an id from a record may name an entity in a
    // different block, and that one must not count. A null block id matches nothing.
    return pObject && !blockId.isNull() && pObject->ownerId() == blockId &&
           (... || (dynamic_cast<const Kinds*>(pObject) != nullptr));
}

// Reports an id that was named but left alone. Without a database or host services it does
// nothing, so callers need no check of their own.
void mtWarnKept(WzDbDatabase* pDb, const WzDbObjectId& id)
{
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(id.stub(), eNotThatKindOfClass);
}

// Erases what a round-trip record names when it is of the kinds and of the
// block, each id once; anything else named stays and is reported.
template <class... Kinds>
void mtEraseNamed(WzDbDatabase* pDb, const WzDbObjectId& id, const WzDbObjectId& blockId, const WzDbObjectId& self,
                std::set<WzDbStub*>& done)
{
    // The id enters `done` before it is opened, so one that fails to open or is of the wrong kind
    // is not tried or reported again when a later record names it too. `self` keeps a record from
    // erasing the text being restored.
    if (id.isNull() || id.isErased() || id == self || !done.insert(id.stub()).second) return;
    WzDbObjectPtr pObject;
    if (id.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject) return;
    // The object is open for read while its kind and owner are checked and is upgraded only when
    // both fit. A failed upgrade takes the same path as a wrong kind: the object stays and the
    // host is told.
    if (mtIsEntityOfBlock<Kinds...>(pObject.get(), blockId) && pObject->upgradeOpen() == eOk)
        pObject->erase();
    else
        mtWarnKept(pDb, id);
}

WzCodePageId mtCodePageOf(const WzDbDatabase* pDb)
{
    return pDb ? WzCodePageId(pDb->getDWGCODEPAGE()) : WzCodePageId(0);
}

// Turns the text back into bytes of the given page before summing, so the result can be compared
// with a checksum made over 8-bit contents. The same text can give a different sum under
// textChecksumWide.
double mtEightBitChecksum(const WzString& text, WzCodePageId codePage)
{
    const std::string bytes = WzDwgStream::eightBitText(text, codePage);
    return textChecksum(WzAnsiString(bytes.data(), int(bytes.size()), codePage));
}

// A NaN on either side makes the comparison false, so a damaged stored checksum counts as no
// match.
bool mtMatches(double a, double b) { return std::fabs(a - b) <= kMtChecksumTolerance; }
} // namespace

// The readers of the extended-data blocks; each reads from the begin marker
// at `at` and answers the position of its end marker.
struct WzMTextRoundTripReader
{
    WzDbMTextImpl& t;
    WzDbObject* pObject;
    // Ids already dealt with during this text's restore. It is the caller's set, shared with the
    // strike-through and column steps, so an entity named by several records is handled once.
    std::set<WzDbStub*>& erased;

    std::size_t lineSpacing(const MTextRtItems& items, std::size_t at, bool apply)
    {
        // With `apply` false the reader only looks for the end marker and touches no values. This
        // path does not throw, which is why restoreRoundTripData can use it to measure a block
        // whose reading has just failed.
        if (!apply) return mtEndOfBlock(items, at + 1, u"MTEXTEND");
        std::size_t i = at + 1;
        // The loop steps over code and value pairs. Unknown codes are skipped together with their
        // value, whatever its type.
        while (i < items.size() && !mtIsMarker(items[i], u"MTEXTEND"))
        {
            const std::int16_t code = mtCodeOf(items, i);
            if (code == 44)
            {
                const double f = mtRealAt(items, i + 1);
                // The factor is limited to 0.25 through 4.0: 1.5 is taken as it is, while 0.1 or
                // 5.0 becomes 1.0.
                t.m_lineSpacingFactor = f >= 0.25 && f <= 4.0 ? f : 1.0;
            }
            else if (code == 73)
                t.m_lineSpacingStyle = std::int16_t(mtIntegerAt(items, i + 1));
            i += 2;
        }
        // Steps of two can carry i past the end when the end marker is absent. The answer must be
        // a valid index because the caller erases up to and including it, so it is held to the
        // last item.
        return std::min(i, items.size() - 1);
    }

    std::size_t background(const MTextRtItems& items, std::size_t at, bool apply)
    {
        if (!apply) return mtEndOfBlock(items, at + 1, u"ACAD_MTEXT_BERT");
        WzString colorName, bookName;
        bool colorSet = false;
        std::size_t i = at + 1;
        while (i < items.size() && !mtIsMarker(items[i], u"ACAD_MTEXT_BERT"))
        {
            switch (mtCodeOf(items, i))
            {
            case 46: t.editBackground().m_backgroundScaleFactor = mtRealAt(items, i + 1); break;
            case 64:
                // The value may come as 1070 or 1071; it is taken as the packed 32-bit colour that
                // setColor expects.
                t.editBackground().m_backgroundFillColor.setColor(std::uint32_t(mtIntegerAt(items, i + 1)));
                colorSet = true;
                break;
            case 65: colorName = mtStringAt(items, i + 1); break;
            case 66: bookName = mtStringAt(items, i + 1); break;
            case 91: t.editBackground().m_backgroundFlags = std::uint8_t(mtIntegerAt(items, i + 1)); break;
            case 442: t.editBackground().m_backgroundTransparency = std::uint32_t(mtIntegerAt(items, i + 1)); break;
            default: break;
            }
            i += 2;
        }
        // The names wait until the loop is over because codes 65 and 66 may stand before or after
        // 64, and they are applied to the finished colour. Names without a colour value are
        // dropped.
        if (colorSet && !colorName.isEmpty()) t.editBackground().m_backgroundFillColor.setNames(colorName, bookName);
        return std::min(i, items.size() - 1);
    }

    std::size_t definedHeight(const MTextRtItems& items, std::size_t at, bool apply)
    {
        if (!apply) return mtEndOfBlock(items, at + 1, u"ACAD_MTEXT_DEFINED_HEIGHT_END");
        std::size_t i = at + 1;
        while (i < items.size() && !mtIsMarker(items[i], u"ACAD_MTEXT_DEFINED_HEIGHT_END"))
        {
            // Unlike the pair readers, this one moves a single item at a time past whatever is not
            // code 46, so stray items do not make the block malformed. Only a missing or unusable
            // height after 46 does.
            if (items[i]->typeCode() == 1070 && items[i]->int16Value() == 46)
            {
                t.m_definedHeight = mtRealAt(items, i + 1);
                i += 2;
            }
            else
                ++i;
        }
        return std::min(i, items.size() - 1);
    }

    std::size_t textBorders(const MTextRtItems& items, std::size_t at, bool apply)
    {
        if (!apply) return mtEndOfBlock(items, at + 1, u"ACAD_MTEXT_TEXT_BORDERS_END");
        std::size_t i = at + 1;
        while (i < items.size() && !mtIsMarker(items[i], u"ACAD_MTEXT_TEXT_BORDERS_END"))
        {
            switch (mtCodeOf(items, i))
            {
            case 5:
            {
                const WzResBufPtr& p = mtItemAt(items, i + 1);
                // The frame is named by a 1005 handle, resolved against the text's own database.
                // Any other type throws before anything is erased.
                if (p->typeCode() != 1005) throw WzError(eInvalidResBuf);
                // The frame was kept as a separate polyline. It goes because the text draws its
                // own frame once the flag under code 80 is set, and it must be a polyline in the
                // same block as the text.
                mtEraseNamed<WzDbPolyline>(t.m_pDatabase, p->objectId(t.m_pDatabase), pObject->ownerId(), t.m_id,
                                         erased);
                break;
            }
            case 80:
            {
                const std::int32_t v = mtIntegerAt(items, i + 1);
                // Only the frame bit is set or cleared; the other background flags keep what they
                // were given earlier.
                if (v & WzMTextBackgroundData::kTextFrame)
                    t.editBackground().m_backgroundFlags |= WzMTextBackgroundData::kTextFrame;
                else
                    t.editBackground().m_backgroundFlags &= std::uint8_t(~WzMTextBackgroundData::kTextFrame);
                break;
            }
            case 46:
            {
                const double f = mtRealAt(items, i + 1);
                // The scale factor is taken only when the frame is the sole background flag. If a
                // fill is flagged as well, the factor already there stays. The test sees the flags
                // as they are now, so code 80 has to come before 46 to count.
                if (t.background().m_backgroundFlags == WzMTextBackgroundData::kTextFrame)
                    t.editBackground().m_backgroundScaleFactor = f;
                break;
            }
            // The value is checked to be an integer and otherwise ignored.
            case 81: mtIntegerAt(items, i + 1); break;
            // This block is read strictly: an unknown code throws, where the line spacing and
            // background readers skip it.
            default: throw WzError(eInvalidResBuf);
            }
            i += 2;
        }
        return std::min(i, items.size() - 1);
    }

    std::size_t columnInfo(const MTextRtItems& items, std::size_t at, bool apply)
    {
        if (!apply) return mtEndOfBlock(items, at + 1, u"ACAD_MTEXT_COLUMN_INFO_END");
        std::size_t i = at + 1;
        while (i < items.size() && !mtIsMarker(items[i], u"ACAD_MTEXT_COLUMN_INFO_END"))
        {
            // Strings other than the end marker are passed over one at a time, since they are not
            // part of a code and value pair.
            if (items[i]->typeCode() == 1000)
            {
                ++i;
                continue;
            }
            switch (mtCodeOf(items, i))
            {
            case 48: t.editColumns().m_columnWidth = mtRealAt(items, i + 1); break;
            case 49: t.editColumns().m_columnGutter = mtRealAt(items, i + 1); break;
            case 50:
            {
                // Code 50 is followed by a count and then that many reals. With the code at index
                // 10 and a count of 3, the heights are at 12, 13 and 14; i grows by 3 here and by
                // 2 below, so reading goes on at 15.
                const std::int32_t n = mtIntegerAt(items, i + 1);
                // Heights are appended as they stand, at most the most columns.
                for (std::int32_t k = 0; k < n; ++k)
                {
                    // Each height is read even when the list already holds 100, so i stays in step
                    // with the data. A count larger than the remaining items runs into the bounds
                    // check and throws.
                    const double h = mtRealAt(items, i + 2 + std::size_t(k));
                    if (t.columns().m_columnHeights.size() < 100) t.editColumns().m_columnHeights.push_back(h);
                }
                // A negative count reads no heights and must not move i backwards, hence the max
                // with 0.
                i += std::size_t(std::max(n, 0));
                break;
            }
            // Out-of-range values are pulled to the nearest valid one instead of failing the
            // block: a type of 7 becomes 2, and a count of 250 becomes 100.
            case 75: t.editColumns().m_columnType = std::clamp(mtIntegerAt(items, i + 1), 0, 2); break;
            case 76: t.editColumns().m_columnCount = std::clamp(mtIntegerAt(items, i + 1), 0, 100); break;
            case 78: t.editColumns().m_columnFlowReversed = mtIntegerAt(items, i + 1) == 1; break;
            case 79: t.editColumns().m_columnAutoHeight = mtIntegerAt(items, i + 1) == 1; break;
            // The value of an unknown code is not used, but it must exist, so a block cut off
            // after a code is still found malformed.
            default: mtItemAt(items, i + 1); break;
            }
            i += 2;
        }
        return std::min(i, items.size() - 1);
    }

    std::size_t columns(const MTextRtItems& items, std::size_t at, bool apply)
    {
        if (!apply) return mtEndOfBlock(items, at + 1, u"ACAD_MTEXT_COLUMNS_END");
        std::size_t i = at + 1;
        while (i < items.size() && !mtIsMarker(items[i], u"ACAD_MTEXT_COLUMNS_END"))
        {
            const WzResBufPtr& p = items[i];
            if (p->typeCode() == 1070 && p->int16Value() == 47)
            {
                // Code 47 and its value are stepped over; the list is built from the handles that
                // follow, not from a stated number.
                mtItemAt(items, i + 1);
                i += 2;
                continue;
            }
            if (p->typeCode() != 1005) throw WzError(eInvalidResBuf);
            const WzDbObjectId id = p->objectId(t.m_pDatabase);
            // Only collects the ids; mtMergeColumns opens and checks them later. Null handles are
            // left out and the list stops at 100.
            if (!id.isNull() && t.columns().m_columnTextIds.length() < 100) t.editColumns().m_columnTextIds.append(id);
            ++i;
        }
        return std::min(i, items.size() - 1);
    }
};

namespace
{
// One value for each block kind. It selects the reader in mtReadBlock, the reset in
// mtResetAfterError and the rule for `apply` in restoreRoundTripData, so a new kind has to be
// considered in all three.
enum class MTextRtBlock
{
    kLineSpacing,
    kBackground,
    kDefinedHeight,
    kTextBorders,
    kColumnInfo,
    kColumns,
};

struct MTextRtBlockRow
{
    const char16_t* begin;
    MTextRtBlock kind;
};

// Links each begin marker to its reader. The end marker is not listed here because each reader
// knows its own.
constexpr MTextRtBlockRow kMtRtBlocks[] = {
    {u"MTEXTBEGIN", MTextRtBlock::kLineSpacing},
    {u"ACAD_MTEXT_BBRT", MTextRtBlock::kBackground},
    {u"ACAD_MTEXT_DEFINED_HEIGHT_BEGIN", MTextRtBlock::kDefinedHeight},
    {u"ACAD_MTEXT_TEXT_BORDERS_BEGIN", MTextRtBlock::kTextBorders},
    {u"ACAD_MTEXT_COLUMN_INFO_BEGIN", MTextRtBlock::kColumnInfo},
    {u"ACAD_MTEXT_COLUMNS_BEGIN", MTextRtBlock::kColumns},
};

// Dispatches to the reader of the kind and passes on the index of the block's last item. With
// `apply` false the block is only measured.
std::size_t mtReadBlock(WzMTextRoundTripReader& r, MTextRtBlock kind, const MTextRtItems& items, std::size_t at,
                        bool apply)
{
    switch (kind)
    {
    case MTextRtBlock::kLineSpacing: return r.lineSpacing(items, at, apply);
    case MTextRtBlock::kBackground: return r.background(items, at, apply);
    case MTextRtBlock::kDefinedHeight: return r.definedHeight(items, at, apply);
    case MTextRtBlock::kTextBorders: return r.textBorders(items, at, apply);
    case MTextRtBlock::kColumnInfo: return r.columnInfo(items, at, apply);
    case MTextRtBlock::kColumns: return r.columns(items, at, apply);
    }
    return at;
}

// What a block governs after it proved malformed.
void mtResetAfterError(WzDbMTextImpl& t, MTextRtBlock kind)
{
    switch (kind)
    {
    case MTextRtBlock::kLineSpacing:
        t.m_lineSpacingStyle = 1;
        t.m_lineSpacingFactor = 1.0;
        break;
    case MTextRtBlock::kBackground:
        t.resetBackground();
        t.editBackground().m_backgroundFillColor = WzCmColor();
        break;
    case MTextRtBlock::kColumnInfo: t.resetColumns(); break;
    case MTextRtBlock::kColumns: t.editColumns().m_columnTextIds.setLogicalLength(0); break;
    case MTextRtBlock::kDefinedHeight:
    // These two have no reset: a height or a frame flag stored before the error stays.
    case MTextRtBlock::kTextBorders: break;
    }
}
} // namespace

namespace
{
// Whether the drawing came from a DXF file of 2013 or later written by
// maintenance release 105: its contents records are dropped unread.
bool mtContentsRecordsUnfit(const WzDbDatabase* pDb, int format, int version)
{
    if (format != 1 || !since(version, WzDwgVersion::AC1027) || !pDb) return false;
    int maintenance = 0;
    pDb->sourceFileVersion(&maintenance);
    // The version alone is not enough to tell such files apart, so the maintenance number comes
    // from the database's record of its source file.
    return maintenance == 105;
}

// A record's field (360) becomes the text's "TEXT" field again when it is a
// text field with children that the record itself owns; anything else named
// there stays where it is.
void mtReattachRecordField(WzDbMTextImpl& t, WzDbObject* pObject, const WzDbObjectId& recordId,
                           const WzDbObjectId& fieldId)
{
    if (fieldId.isNull() || fieldId.isErased() || fieldId == t.m_id) return;
    try
    {
        WzDbObjectPtr pFieldObject;
        if (fieldId.openObject(pFieldObject, WzDb::kForWrite, false) != eOk || !pFieldObject) return;
        const WzDbFieldPtr pField = tryCast<WzDbField>(pFieldObject.get());
        if (!pField || !pField->isTextField()) return;
        const WzDbObjectId owner = pField->ownerId();
        // A field without an owner is accepted too. One that belongs to something other than this
        // record is left alone, since taking it would pull it away from its owner.
        if (!owner.isNull() && owner != recordId) return;
        // Only the link comes back: the contents just read from the record
        // are the text as saved, so the text's own step is skipped.
        pObject->WzDbObject::setField(WzString(u"TEXT"), pField.get());
    }
    catch (const WzError& error)
    {
        // The text keeps the field it has; the host hears why.
        if (WzDbHostAppServices* pServices = t.m_pDatabase ? t.m_pDatabase->appServices() : nullptr)
            pServices->warning(fieldId.stub(), error.code());
    }
}
} // namespace

// A contents record: true when it is to be removed.
static bool mtRestoreContentsFromRecord(WzDbMTextImpl& t, WzDbObject* pObject, const WzDbObjectId& recordId,
                                        const WzResBuf* pChain, int version, int format)
{
    // Answering true without looking at the chain makes the caller erase the record while the
    // contents stay as read.
    if (mtContentsRecordsUnfit(t.m_pDatabase, format, version)) return true;
    if (!pChain) return false;
    WzString restored;
    double stored = 0.0;
    // Long contents are split over several items of type 1, joined here in chain order. Type 40
    // holds the checksum of the text that was written beside the record, which tells below whether
    // that text was changed since.
    for (const WzResBuf* p = pChain; p; p = p->next().get())
    {
        if (p->typeCode() == 40)
            stored = p->doubleValue();
        else if (p->typeCode() == 1)
            restored += p->stringValue();
        else if (p->typeCode() == 360)
            mtReattachRecordField(t, pObject, recordId, p->objectId(t.m_pDatabase));
    }
    // Trailing zero characters would otherwise count as text: they would make an empty record look
    // filled and would end up in the contents.
    while (restored.getLength() > 0 && restored.chars()[restored.getLength() - 1] == 0)
        restored = WzString(restored.chars(), restored.getLength() - 1);
    if (restored.isEmpty()) return true;
    if (since(version, WzDwgVersion::AC1021))
    {
        // From AC1021 on the checksum is compared with that of the contents in their wide form. A
        // match means the simplified text was not edited, so the full text may replace it.
        if (mtMatches(stored, textChecksumWide(t.m_contents))) t.m_contents = restored;
        return true;
    }
    const WzCodePageId codePage = mtCodePageOf(t.m_pDatabase);
    // For older files the sum must cover the text as it was read. restoreRoundTripData took it
    // before decodeLoadedContents changed the contents; 0.0 means none was taken, and it is then
    // computed from the present contents.
    const double e = t.m_contentsChecksum != 0.0 ? t.m_contentsChecksum : mtEightBitChecksum(t.m_contents, codePage);
    if (mtMatches(stored, e) || mtMatches(stored, textChecksumWide(t.m_contents)))
    {
        // Keeps the contents that stood in the file before the restored text replaces them.
        t.m_convertedContents = t.m_contents;
        if (restored != t.m_contents)
        {
            t.m_contents = restored;
            // The restored text was stored in the same 8-bit way as the contents it replaces, so
            // it needs the same second reading in the code pages of its fonts.
            t.decodeLoadedContents(pObject);
        }
    }
    // A checksum that mtMatches nothing: the text edited in the older release wins.
    return true;
}

namespace
{
// Handles one contents record of the extension dictionary; true when it
// existed.
bool mtHandleContentsRecord(WzDbMTextImpl& t, WzDbObject* pObject, const char16_t* key, int version, int format)
{
    const WzDbObjectId dictId = pObject->extensionDictionary();
    if (dictId.isNull()) return false;
    WzDbObjectPtr pDictObject;
    if (dictId.openObject(pDictObject, WzDb::kForRead, false) != eOk) return false;
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pDictObject.get());
    WzDbObjectId recordId;
    if (!pDict || !pDict->getAt(WzString(key), recordId) || recordId.isNull()) return false;
    WzDbObjectPtr pRecordObject;
    // The record exists even though it cannot be opened, so the answer is true and the caller does
    // not fall back to the older records.
    if (recordId.openObject(pRecordObject, WzDb::kForWrite, false) != eOk || !pRecordObject) return true;
    const WzSmartPtr<WzDbXrecord> pRecord = tryCast<WzDbXrecord>(pRecordObject.get());
    if (!pRecord) return true;
    const WzResBufPtr pChain = pRecord->dataChain();
    // An absent data chain is the one case in which the record is kept; otherwise it is used up or
    // out of date and is erased, and the extension dictionary goes too if that leaves it empty.
    if (mtRestoreContentsFromRecord(t, pObject, recordId, pChain.get(), version, format))
    {
        pRecordObject->erase();
        pRecordObject = nullptr;
        pDictObject = nullptr;
        pObject->dropEmptyExtensionDictionary();
    }
    return true;
}

void mtEraseStrikeEntities(WzDbMTextImpl& t, WzDbObject* pObject, std::set<WzDbStub*>& done)
{
    // Reads the ids of the entities that drew the strike-through lines and erases those that are
    // lines or polylines of the text's block. The restored text carries its own strike-through, so
    // leaving them would draw it twice.
    const WzDbObjectId dictId = pObject->extensionDictionary();
    if (dictId.isNull()) return;
    WzDbObjectPtr pDictObject;
    if (dictId.openObject(pDictObject, WzDb::kForRead, false) != eOk) return;
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pDictObject.get());
    WzDbObjectId recordId;
    if (!pDict || !pDict->getAt(WzString(u"ACAD_MTEXT_STRIKE_RT"), recordId) || recordId.isNull()) return;
    WzDbObjectPtr pRecordObject;
    if (recordId.openObject(pRecordObject, WzDb::kForWrite, false) != eOk || !pRecordObject) return;
    if (const WzSmartPtr<WzDbXrecord> pRecord = tryCast<WzDbXrecord>(pRecordObject.get()))
    {
        const WzResBufPtr pChain = pRecord->dataChain();
        for (const WzResBuf* p = pChain.get(); p; p = p->next().get())
            if (p->typeCode() == 340)
                mtEraseNamed<WzDbLine, WzDbPolyline, WzDb2dPolyline>(t.m_pDatabase, p->objectId(t.m_pDatabase),
                                                                   pObject->ownerId(), t.m_id, done);
    }
    // The record goes whether or not its entities could be erased; those that stayed have been
    // reported by mtEraseNamed.
    pRecordObject->erase();
    pRecordObject = nullptr;
    pDictObject = nullptr;
    pObject->dropEmptyExtensionDictionary();
}
} // namespace

// Column texts whose own restore is running: their columns block is not
// followed, so texts naming each other end.
static thread_local std::set<WzDbStub*>* t_pMTextMergingColumns = nullptr;

namespace
{
// The text's "TEXT" field opened for write; null when it has none. An entry
// that is no field, or one that does not open, counts as none and is
// reported.
WzDbFieldPtr mtTextFieldOf(WzDbMTextImpl& t, const WzDbObject* pObject)
{
    // Asking first avoids a field lookup for plain text. The field is opened for write because
    // mtMergeColumns moves children into it or out of it.
    if (!pObject->hasFields()) return nullptr;
    try
    {
        const WzDbObjectPtr pEntry = pObject->getField(WzString(u"TEXT"), WzDb::kForWrite);
        if (!pEntry) return nullptr;
        if (WzDbFieldPtr pField = tryCast<WzDbField>(pEntry.get())) return pField;
        mtWarnKept(t.m_pDatabase, pEntry->objectId());
    }
    catch (const WzError& error)
    {
        if (WzDbHostAppServices* pServices = t.m_pDatabase ? t.m_pDatabase->appServices() : nullptr)
            pServices->warning(pObject->objectId().stub(), error.code());
    }
    return nullptr;
}

// Gives the field's stored data directly, so the code can be read with its placeholders in place
// and the child list can be edited.
WzDbFieldImpl* mtFieldRecord(WzDbField* pField) { return static_cast<WzDbFieldImpl*>(WzDbObjectImpl::getImpl(pField)); }
} // namespace

// A column's field code continued after the main field's children: every
// "%<\_FldIdx n>%" becomes n + offset, in one pass.
WzString renumberedFieldCode(const WzString& code, std::uint64_t offset)
{
    // With an offset of 3, "%<\_FldIdx 0>% x %<\_FldIdx 1>%" becomes "%<\_FldIdx 3>% x %<\_FldIdx
    // 4>%". The search goes on in the source behind each placeholder, so a number just written is
    // not shifted again.
    static const std::u16string head(u"%<\\_FldIdx ");
    const std::u16string s(code.chars(), std::size_t(code.getLength()));
    std::u16string out;
    std::size_t at = 0;
    for (std::size_t p = s.find(head); p != std::u16string::npos; p = s.find(head, at))
    {
        out.append(s, at, p - at);
        std::size_t q = p + head.size();
        std::uint64_t n = 0;
        bool digits = false, fits = true;
        for (; q < s.size() && s[q] >= u'0' && s[q] <= u'9'; ++q)
        {
            digits = true;
            // The bound leaves room for n * 10 + 9 without wrapping. Digits are still consumed
            // after it is passed, but the placeholder is then left unchanged.
            if (n > (UINT64_MAX - 9) / 10) fits = false;
            n = n * 10 + std::uint64_t(s[q] - u'0');
        }
        if (!digits || !fits || n > UINT64_MAX - offset || s.compare(q, 2, u">%") != 0)
        {
            // No placeholder after all: the text stays as it is.
            out.append(head);
            // Goes on right behind the head, so whatever follows it is copied as ordinary text and
            // a genuine placeholder further on is still found.
            at = p + head.size();
            continue;
        }
        const std::string number = std::to_string(n + offset);
        out.append(head);
        out.append(number.begin(), number.end());
        out.append(u">%");
        at = q + 2;
    }
    out.append(s, at, std::u16string::npos);
    return WzString(out.data(), int(out.size()));
}

namespace
{
// The column's field children go to the main field, and its code, renumbered
// to follow the main field's children, is what the column adds.
WzString mtMoveColumnField(WzDbField* pMain, WzDbField* pColumnField)
{
    WzDbFieldImpl* m = mtFieldRecord(pMain);
    WzDbFieldImpl* c = mtFieldRecord(pColumnField);
    // The offset is the main field's child count before anything is appended. With 3 children
    // there, the column's child 0 lands at position 3 and its code must say 3, so this has to run
    // ahead of the loop.
    const WzString code = renumberedFieldCode(c->m_fieldCode, m->m_childIds.length());
    const WzDbObjectIdArray children = c->m_childIds;
    // The column's field gives up its list before the children change owner, so no child is listed
    // by two fields at once.
    c->m_childIds.setLogicalLength(0);
    for (const WzDbObjectId& id : children)
    {
        WzDbObjectPtr pChild;
        // A child that does not open keeps its place, so the numbers hold.
        if (id.isNull() || id.openObject(pChild, WzDb::kForWrite, false) != eOk || !pChild)
        {
            // A null id fills the position. Without it the children after it would move down by
            // one and the renumbered code would point at the wrong ones.
            m->m_childIds.append(WzDbObjectId());
            continue;
        }
        // So does one that is no field: it stays with its owner.
        if (!tryCast<WzDbField>(pChild.get()))
        {
            mtWarnKept(id.database(), id);
            m->m_childIds.append(WzDbObjectId());
            continue;
        }
        m->m_childIds.append(id);
        pChild->setOwnerId(pMain->objectId());
    }
    return code;
}

void mtMergeColumns(WzDbMTextImpl& t, WzDbObject* pObject, int format, int version, std::set<WzDbStub*>& done)
{
    // A copy, because the text's own list is emptied in the next step while the loop still needs
    // the ids.
    const WzDbObjectIdArray ids = t.columns().m_columnTextIds;
    t.editColumns().m_columnTextIds.setLogicalLength(0);
    t.editColumns().m_columnContents.clear();
    const WzDbFieldPtr pMain = mtTextFieldOf(t, pObject);
    // The main field's code as stored: its placeholders stay, so the
    // columns' children can be numbered after them.
    WzString combined = pMain ? mtFieldRecord(pMain.get())->m_fieldCode : WzString();
    // The first entry is the main text's own column: its stored field code if it has a field,
    // otherwise its contents before any column text is added.
    t.editColumns().m_columnContents.push_back(pMain ? combined : t.m_contents);
    std::set<WzDbStub*> merging;
    // The outer set is remembered and put back afterwards, since this merge can itself run inside
    // the restore of another text.
    std::set<WzDbStub*>* pOuter = t_pMTextMergingColumns;
    t_pMTextMergingColumns = &merging;
    const WzDbObjectId blockId = pObject->ownerId();
    try
    {
        for (std::uint32_t i = 0; i < ids.length(); ++i)
        {
            const WzDbObjectId id = ids[i];
            // `done` also holds what the frame and strike-through steps have handled, so a column
            // text listed twice is merged once. A text that names itself is skipped and reported.
            if (id.isNull() || id.isErased() || id == t.m_id || !done.insert(id.stub()).second)
            {
                if (id == t.m_id) mtWarnKept(t.m_pDatabase, id);
                continue;
            }
            WzDbObjectPtr pColumnObject;
            if (id.openObject(pColumnObject, WzDb::kForRead, false) != eOk || !pColumnObject) continue;
            const WzSmartPtr<WzDbMText> pColumn = WzDbMText::tryCast(pColumnObject.get());
            // A column must be a multiline text in the same block that can be opened for write.
            // Otherwise it stays in the drawing as a separate text and adds nothing here.
            if (!pColumn || pColumn->ownerId() != blockId || pColumnObject->upgradeOpen() != eOk)
            {
                mtWarnKept(t.m_pDatabase, id);
                continue;
            }
            // Must come before composeForLoad: the column's own restore looks itself up in this
            // set and then leaves its columns block unapplied.
            merging.insert(id.stub());
            pColumn->composeForLoad(format, version);
            // Read after composeForLoad, so that the column's text has been through its own
            // restore. It is held as a separate string because the column is erased below.
            const WzString columnText =
                static_cast<const WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pColumn.get()))->m_contents;
            WzString columnEntry = columnText;
            auto& column = *static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pColumn.get()));
            if (const WzDbFieldPtr pColumnField = mtTextFieldOf(column, pColumn.get()))
            {
                if (pMain)
                {
                    columnEntry = mtMoveColumnField(pMain.get(), pColumnField.get());
                    combined += columnEntry;
                }
                else
                    columnEntry = mtFieldRecord(pColumnField.get())->m_fieldCode;
            }
            // Each column's part is kept by itself here, while m_contents below collects the plain
            // text of the main text and its columns in order.
            t.editColumns().m_columnContents.push_back(columnEntry);
            pColumnObject->erase();
            t.m_contents += columnText;
        }
    }
    catch (...)
    {
        t_pMTextMergingColumns = pOuter;
        throw;
    }
    // Set once, when `combined` holds the main code followed by the code of each moved column
    // field and their children are already in the main field's list.
    if (pMain) pMain->setFieldCode(combined, WzDbField::kPreserveChildren | WzDbField::kTextField);
    t_pMTextMergingColumns = pOuter;
    // The save moved a centred or right-attached text by its extra columns.
    const int a = t.m_attachment;
    // Attachment points run from 1 to 9 in rows of three: left, centre, right. Left-attached text
    // starts at the same point however many columns it has, so it needs no move.
    const bool centre = a == 2 || a == 5 || a == 8, right = a == 3 || a == 6 || a == 9;
    if (!centre && !right) return;
    const WzMTextColumnsData& columns = t.columns();
    // Full extent of the columns with the gutters between them. Three columns of width 10 and
    // gutter 1 give 2 * 1 + 3 * 10 = 32, so right-attached text moves by 32 - 10 = 22 and centred
    // text by 11; its left edge stays where it was.
    const double total = double(columns.m_columnCount - 1) * columns.m_columnGutter +
                         double(columns.m_columnCount) * columns.m_columnWidth;
    double shift = total - t.columns().m_columnWidth;
    if (centre) shift /= 2.0;
    if (!std::isfinite(shift)) return;
    const double l = t.m_direction.length();
    // A direction of almost no length cannot be made a unit vector; dividing by it would put the
    // location at infinity, so the text is left in place.
    if (!(l > 1e-10)) return;
    const WzGeVector3d unit(t.m_direction.x / l, t.m_direction.y / l, t.m_direction.z / l);
    t.m_location = t.m_location + unit * shift;
}
} // namespace

namespace
{
// Text read as 8-bit text in the drawing's page, read again in the code
// pages of the fonts it uses; empty when there is nothing to read again.
WzString mtDecodedAgain(const WzString& text, WzDbDatabase* pDb, const WzDbObjectId& textStyleId)
{
    return decodeEightBitTextAgain(text, pDb, textStyleId);
}
} // namespace

// For a caller that still holds the raw bytes: they are read in the drawing's code page first and
// then take the same path as contents already read.
WzString eightBitContentsAsLoaded(const std::string& bytes, WzDbDatabase* pDb, const WzDbObjectId& textStyleId)
{
    return contentsAsLoaded(WzDwgStream::eightBitTextRead(bytes.data(), bytes.size(), mtCodePageOf(pDb)), pDb,
                            textStyleId);
}

WzString contentsAsLoaded(const WzString& asRead, WzDbDatabase* pDb, const WzDbObjectId& textStyleId)
{
    WzString text = mtDecodedAgain(asRead, pDb, textStyleId);
    if (text.isEmpty()) text = asRead;
    // Escapes are resolved after the second reading, so the characters they produce are not
    // themselves taken for 8-bit text.
    if (text.find(u"\\U+") >= 0) text = WzCharMapper::decodeUnicodeEscapes(text);
    return text;
}

void WzDbMTextImpl::decodeLoadedContents(const WzDbObject* pObject)
{
    // A text shown through its "TEXT" field takes the field's code read
    // again, and its evaluated text as contents.
    WzDbObjectPtr pFieldObject;
    if (pObject && pObject->hasFields())
    {
        try
        {
            pFieldObject = pObject->getField(WzString(u"TEXT"), WzDb::kForWrite);
        }
        catch (const WzError&)
        {
            // A field that cannot be opened is treated as absent, and the contents are then read
            // again directly.
            pFieldObject = nullptr;
        }
    }
    if (const WzDbFieldPtr pField = tryCast<WzDbField>(pFieldObject.get()))
    {
        // The second reading depends on the fonts in use, so a text without a style gets the
        // database's first one before the field's code is looked at.
        if (m_textStyleId.isNull()) m_textStyleId = firstTextStyleOf(m_pDatabase);
        bool changed = false;
        pField->decodeCodeAgain([&](const WzString& code) {
            WzString decoded = mtDecodedAgain(code, m_pDatabase, m_textStyleId);
            changed = !decoded.isEmpty() && decoded != code;
            return decoded;
        });
        // A code that reads the same keeps the contents as read.
        if (changed) m_contents = pField->getFieldCode(WzDbField::kEvaluatedText);
        // With a field present the contents follow from it, so they are not read again on their
        // own.
        return;
    }
    const WzString decoded = mtDecodedAgain(m_contents, m_pDatabase, m_textStyleId);
    if (!decoded.isEmpty()) m_contents = decoded;
}

void WzDbMTextImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbEntityImpl::restoreAfterLoad(pObject, format, version);
    // Set before the part that may throw, so it holds whether or not the round-trip data can be
    // restored.
    m_bKeepContentsAtClose = true;
    // One bad record never fails the load: the text stays as read.
    try
    {
        restoreRoundTripData(pObject, format, version);
    }
    catch (const WzError& error)
    {
        if (WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr)
            pServices->warning(m_id.stub(), error.code());
    }
}

// Runs in a fixed order. Files from R2018 on take their columns from context data and stop there.
// Older ones restore the contents from records first, while the text still matches the stored
// checksums, then read the "ACAD" blocks, then merge the linked column texts, and at last correct
// width and location. Merging any earlier would change the contents and break the checksum
// comparison.
void WzDbMTextImpl::restoreRoundTripData(WzDbObject* pObject, int format, int version)
{
    if (since(version, WzDwgVersion::R2018))
    {
        dropDuplicateScaleContexts(pObject, format);
        const WzDbContextDataList* pList =
            m_pContextDataSet ? m_pContextDataSet->findCollection(WzString(kWzAnnotationScalesCollection)) : nullptr;
        const WzDbObjectContextDataPtr pDefault = pList ? pList->defaultData() : nullptr;
        const auto* pData = dynamic_cast<const WzDbMTextObjectContextData*>(pDefault.get());
        // Without context data for the default scale there is nothing to take the columns from,
        // and the text keeps what it has.
        if (!pData) return;
        const auto* c = static_cast<const WzDbMTextObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pData));
        // A type of 0 matters only when the text already has columns data to switch off; otherwise
        // none are created for it.
        if (c->m_columnType == 0 && !columnsIfAny()) return;
        WzMTextColumnsData& own = editColumns();
        own.m_columnType = c->m_columnType;
        if (own.m_columnType == 0) return;
        own.m_columnAutoHeight = c->m_columnAutoHeight;
        own.m_columnCount = std::clamp(c->m_columnCount, 0, 100);
        own.m_columnFlowReversed = c->m_columnFlowReversed;
        own.m_columnGutter = c->m_columnGutter;
        own.m_columnWidth = c->m_columnWidth;
        // Type 2 without automatic height needs one height for each column. With a count of 3 and
        // stored heights 5 and 4 the result is 5, 4, 0; heights beyond the count are dropped.
        if (own.m_columnType == 2 && !own.m_columnAutoHeight)
        {
            own.m_columnHeights.assign(std::size_t(own.m_columnCount), 0.0);
            for (std::size_t i = 0; i < own.m_columnHeights.size() && i < c->m_columnHeights.size(); ++i)
                own.m_columnHeights[i] = c->m_columnHeights[i];
        }
        return;
    }
    std::set<WzDbStub*> done;
    // The text counts as handled from the start, so no record can have it erased or merged into
    // itself.
    done.insert(m_id.stub());
    // DWG and DXF files before 2007 alike keep the contents 8-bit, each
    // fragment in its font's code page, which the reader took for the
    // drawing's.
    if (before(version, WzDwgVersion::AC1021))
    {
        // Must be taken before the next call, which may change the contents; the stored checksums
        // refer to the text as it stood in the file.
        m_contentsChecksum = mtEightBitChecksum(m_contents, mtCodePageOf(m_pDatabase));
        decodeLoadedContents(pObject);
    }
    if (!pObject->extensionDictionary().isNull())
    {
        // The 2013 record comes first. If it exists, the two older ones are not consulted, and
        // only then are strike-through entities looked for.
        if (mtHandleContentsRecord(*this, pObject, u"ACAD_MTEXT_2013_RT", version, format))
            mtEraseStrikeEntities(*this, pObject, done);
        else
        {
            mtHandleContentsRecord(*this, pObject, u"ACAD_MTEXT_RT", version, format);
            mtHandleContentsRecord(*this, pObject, u"ACAD_MTEXT_2008_RT", version, format);
        }
    }
    // The sum served only the record comparison. Zero marks it as not taken.
    m_contentsChecksum = 0.0;

    const WzResBufPtr pChain = pObject->xData(WzString(u"ACAD"));
    if (pChain)
    {
        // The linked chain is copied into a vector so that blocks can be found and cut by index;
        // the links are rebuilt once at the end.
        MTextRtItems items;
        for (WzResBufPtr p = pChain; p; p = p->next()) items.push_back(p);
        // True when this restore runs for a column text that another text is merging. Its own list
        // of columns is then removed without being applied.
        const bool asColumn = t_pMTextMergingColumns && t_pMTextMergingColumns->count(m_id.stub()) != 0;
        // The spacing as read from the file proper, kept because the block may overwrite it and
        // newer files must get it back.
        const std::int16_t spacingStyle = m_lineSpacingStyle;
        const double spacingFactor = m_lineSpacingFactor;
        WzMTextRoundTripReader reader{*this, pObject, done};
        bool lineSpacingSeen = false, backgroundSeen = false, cut = false;
        // Starts at 1 because the first item names the application and has to stay at the head of
        // the chain.
        for (std::size_t i = 1; i < items.size();)
        {
            const MTextRtBlockRow* pRow = nullptr;
            for (const MTextRtBlockRow& row : kMtRtBlocks)
                if (mtIsMarker(items[i], row.begin)) pRow = &row;
            if (!pRow)
            {
                ++i;
                continue;
            }
            // `apply` decides only whether the values are used; the block is cut from the chain
            // either way. Spacing and background count once, and background from R2004 or defined
            // height from R2007 is not taken from here.
            bool apply = true;
            switch (pRow->kind)
            {
            case MTextRtBlock::kLineSpacing: apply = !lineSpacingSeen; break;
            case MTextRtBlock::kBackground: apply = !backgroundSeen && !since(version, WzDwgVersion::R2004); break;
            case MTextRtBlock::kDefinedHeight: apply = !since(version, WzDwgVersion::R2007); break;
            case MTextRtBlock::kColumns: apply = !asColumn; break;
            default: break;
            }
            if (pRow->kind == MTextRtBlock::kLineSpacing) lineSpacingSeen = true;
            if (pRow->kind == MTextRtBlock::kBackground) backgroundSeen = true;
            std::size_t end;
            try
            {
                end = mtReadBlock(reader, pRow->kind, items, i, apply);
            }
            catch (const WzError&)
            {
                // A malformed block goes, and what it governs is reset.
                end = mtReadBlock(reader, pRow->kind, items, i, false);
                mtResetAfterError(*this, pRow->kind);
            }
            // The block's spacing counts only in format 0 before R2000. Elsewhere the values from
            // the file are put back, which also undoes the reset after a malformed block.
            if (pRow->kind == MTextRtBlock::kLineSpacing && (since(version, WzDwgVersion::R2000) || format != 0))
            {
                m_lineSpacingStyle = spacingStyle;
                m_lineSpacingFactor = spacingFactor;
            }
            // The end index is part of the block, hence the + 1. i is not advanced because the
            // item behind the block has moved to its place.
            items.erase(items.begin() + std::ptrdiff_t(i), items.begin() + std::ptrdiff_t(end) + 1);
            cut = true;
        }
        // In files before R2004, manual-height columns without linked texts are dropped when the
        // first height is missing or too small for a line. With a text height of 10, a first
        // height of 4 turns columns off and 6 keeps them.
        if (columns().m_columnType == 2 && !columns().m_columnAutoHeight && columns().m_columnTextIds.isEmpty() &&
            !since(version, WzDwgVersion::R2004) &&
            (columns().m_columnHeights.empty() || columns().m_columnHeights.front() < m_textHeight / 2.0))
            editColumns().m_columnType = 0;
        if (columns().m_columnType != 0 && !columns().m_columnTextIds.isEmpty())
            mtMergeColumns(*this, pObject, format, version, done);
        // The ids are needed only for the merge. They are cleared here also when the type is 0 and
        // no merge took place.
        if (WzMTextColumnsData* pColumns = columnsIfAny()) pColumns->m_columnTextIds.setLogicalLength(0);
        // Taken after the merge, so it covers the joined contents.
        m_contentsChecksum = textChecksumWide(m_contents);
        if (cut)
        {
            // Links the kept items again in their old order. The last one may still point at an
            // item that was cut, so its link is ended explicitly before the chain is stored.
            WzResBufPtr pHead = items.front();
            WzResBuf* pLast = pHead.get();
            for (std::size_t k = 1; k < items.size(); ++k) pLast = pLast->setNextBuffer(items[k].get()).get();
            pLast->setNextBuffer(nullptr);
            pObject->setXData(pHead.get());
        }
    }
    // A type 2 text may carry its whole extent as its width. It gets the width of one column, and
    // the location moves so that the left edge stays: from 32 to 10, right-attached text moves
    // back by 22, centred text by 11 and left-attached text not at all.
    if (columns().m_columnType == 2 && std::fabs(m_width - columns().m_columnWidth) > 1e-10)
    {
        double d = m_width - columns().m_columnWidth;
        const int a = m_attachment;
        if (a == 2 || a == 5 || a == 8)
            d /= 2.0;
        else if (!(a == 3 || a == 6 || a == 9))
            d = 0.0;
        m_width = columns().m_columnWidth;
        const double l = m_direction.length();
        if (std::fabs(d) > 1e-10 && l > 1e-10 && std::isfinite(d))
            m_location = m_location - WzGeVector3d(m_direction.x / l, m_direction.y / l, m_direction.z / l) * d;
    }
    // Done this late so that escapes in restored contents and in merged column texts are resolved
    // as well.
    if (m_contents.find(u"\\U+") >= 0) m_contents = WzCharMapper::decodeUnicodeEscapes(m_contents);
    dropDuplicateScaleContexts(pObject, format);
    // A layout computed earlier would no longer fit the contents, columns, width and location set
    // above.
    clearLayoutCache();
}
