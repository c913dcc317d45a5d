// The save-time conversion of multiline text for older file versions: what
// they cannot hold goes into "ACAD" extended-data blocks and contents
// records, the contents are simplified, the frame becomes polylines and
// columns become one text each. The load-time restore reads it all back.

#include <cmath>
#include <string>
#include <vector>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/curves/WzDbPolyline.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/mtext/WzMTextCodePage.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/text/WzDbTextImpl.h"
#include "geometry/base/WzGePoint2d.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// The "ACAD" chain the block writers append to.
struct MTextSaveChain
{
    // Owns the chain through its links; tail is a bare pointer that holds good only while head
    // keeps the last buffer alive.
    WzResBufPtr head;
    WzResBuf* tail = nullptr;
    bool written = false;

    void add(const WzResBufPtr& p) { tail = tail->setNextBuffer(p.get()).get(); }
    void marker(const char16_t* text)
    {
        add(WzResBuf::newStringBuffer(1000, WzString(text)));
        written = true;
    }
    // A value goes out as a pair: a 1070 with the field's code, then the value in the group of its
    // own type. int16(73, 2) gives 1070/73 and 1070/2, while real(44, 1.5) gives 1070/44 and
    // 1040/1.5.
    void code(int c) { add(WzResBuf::newInt16Buffer(1070, std::int16_t(c))); }
    void int16(int c, int v)
    {
        code(c);
        add(WzResBuf::newInt16Buffer(1070, std::int16_t(v)));
    }
    void int32(int c, std::int32_t v)
    {
        code(c);
        add(WzResBuf::newInt32Buffer(1071, v));
    }
    void real(int c, double v)
    {
        code(c);
        add(WzResBuf::newDoubleBuffer(1040, v));
    }
    void text(int c, const WzString& v)
    {
        code(c);
        add(WzResBuf::newStringBuffer(1000, v));
    }
    // Writes no field code of its own: the borders block puts code 5 before each handle, while the
    // columns block lists its handles bare.
    void handle(const WzDbObjectId& id)
    {
        const WzResBufPtr p = WzResBuf::newBuffer(1005);
        p->setObjectId(id);
        add(p);
    }
};

// Starts from the object's present "ACAD" data so that new blocks land behind what is already
// there. A missing chain begins with the 1001 application name, which extended data needs as its
// first item.
MTextSaveChain mtSaveChainOf(const WzDbObject* pObject)
{
    MTextSaveChain c;
    c.head = pObject->xData(WzString(u"ACAD"));
    if (!c.head) c.head = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
    c.tail = c.head.get();
    while (c.tail->next()) c.tail = c.tail->next().get();
    return c;
}

bool mtIsCentre(int attachment) { return attachment == 2 || attachment == 5 || attachment == 8; }
bool mtIsRight(int attachment) { return attachment == 3 || attachment == 6 || attachment == 9; }

// Strike-through codes removed, an escaped backslash kept.
WzString mtWithoutStrikeCodes(const WzString& contents)
{
    // The pair of backslashes is parked under a two-character placeholder first. In C:\\Key the
    // second backslash and the K would otherwise match as a strike code and both would be lost.
    WzString s = contents;
    const char16_t kHold[] = {0xFFFE, 0xEFFE, 0};
    s.replace(u"\\\\", kHold);
    s.replace(u"\\K", u"");
    s.replace(u"\\k", u"");
    s.replace(kHold, u"\\\\");
    return s;
}

WzDbObjectPtr mtOwnerForWrite(const WzDbObject* pObject)
{
    // Throws instead of returning null, because callers cast the result to a block table record
    // without a further check.
    WzDbObjectPtr pOwner;
    if (pObject->ownerId().openObject(pOwner, WzDb::kForWrite, false) != eOk || !pOwner)
        throw WzError(eNotThatKindOfClass);
    if (!tryCast<WzDbBlockTableRecord>(pOwner.get())) throw WzError(eNotThatKindOfClass);
    return pOwner;
}
} // namespace

// The flag is set whichever way the round-trip step returns, early exits included; an exception
// leaves it as it was.
void WzDbMTextImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    writeRoundTripData(pObject, format, version);
    m_bKeepContentsAtClose = true;
}

// The record holds the checksum in group 40, followed by the contents in pieces of group 1.
// Callers pass the full contents but a checksum taken from the reduced text, so the two belong to
// different strings.
void WzDbMText::writeContentsRecord(const WzString& key, const WzString& contents, double checksum)
{
    WzDbObject::requireWriteOpen(this, true, true);
    const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(this, key, 1);
    if (!pRecord) throw WzError(eNotInitializedYet);
    const WzResBufPtr pHead = WzResBuf::newDoubleBuffer(40, checksum);
    WzResBuf* pTail = pHead.get();
    for (const WzString& piece : contentsPieces(contents))
        pTail = pTail->setNextBuffer(WzResBuf::newStringBuffer(1, piece).get()).get();
    pRecord->setDataChain(pHead.get());
}

namespace
{
// Style 1 and factor 1.0 are the defaults and are left out. The caller comes here only if one of
// them differs, so the markers enclose at least one value.
void mtWriteLineSpacing(MTextSaveChain& c, const WzDbMTextImpl& t)
{
    c.marker(u"MTEXTBEGIN");
    if (t.m_lineSpacingStyle != 1) c.int16(73, t.m_lineSpacingStyle);
    if (t.m_lineSpacingFactor != 1.0) c.real(44, t.m_lineSpacingFactor);
    c.marker(u"MTEXTEND");
}

void mtWriteBackground(MTextSaveChain& c, const WzDbMTextImpl& t)
{
    c.marker(u"ACAD_MTEXT_BBRT");
    c.int32(91, t.background().m_backgroundFlags);
    c.real(46, t.background().m_backgroundScaleFactor);
    c.int32(64, std::int32_t(t.background().m_backgroundFillColor.color()));
    c.text(65, t.background().m_backgroundFillColor.colorName());
    c.text(66, t.background().m_backgroundFillColor.bookName());
    c.int32(442, std::int32_t(t.background().m_backgroundTransparency));
    c.marker(u"ACAD_MTEXT_BERT");
}

void mtWriteDefinedHeight(MTextSaveChain& c, const WzDbMTextImpl& t)
{
    c.marker(u"ACAD_MTEXT_DEFINED_HEIGHT_BEGIN");
    c.real(46, t.m_definedHeight);
    c.marker(u"ACAD_MTEXT_DEFINED_HEIGHT_END");
}

// Count 81 is followed by that many pairs of code 5 and handle, in the order the polylines were
// appended.
void mtWriteTextBorders(MTextSaveChain& c, const WzDbMTextImpl& t, const WzDbObjectIdArray& ids)
{
    c.marker(u"ACAD_MTEXT_TEXT_BORDERS_BEGIN");
    c.int16(80, t.background().m_backgroundFlags);
    c.real(46, t.background().m_backgroundScaleFactor);
    c.int16(81, int(ids.length()));
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        c.code(5);
        c.handle(ids[i]);
    }
    c.marker(u"ACAD_MTEXT_TEXT_BORDERS_END");
}

void mtWriteColumnInfo(MTextSaveChain& c, const WzDbMTextImpl& t)
{
    c.marker(u"ACAD_MTEXT_COLUMN_INFO_BEGIN");
    c.int16(75, t.columns().m_columnType);
    c.int16(79, t.columns().m_columnAutoHeight ? 1 : 0);
    c.int16(76, t.columns().m_columnCount);
    c.int16(78, t.columns().m_columnFlowReversed ? 1 : 0);
    c.real(48, t.columns().m_columnWidth);
    c.real(49, t.columns().m_columnGutter);
    // Heights are stored for manual column heights only. After field 50 with the count they follow
    // as bare 1040 values without codes, and the loop runs to the same n the count was made from.
    if (t.columns().m_columnType != 0 && !t.columns().m_columnAutoHeight && !t.columns().m_columnHeights.empty())
    {
        const std::uint16_t n = std::uint16_t(t.columns().m_columnHeights.size() & 0xFFFF);
        c.int16(50, std::int16_t(n));
        for (std::size_t i = 0; i < n; ++i) c.add(WzResBuf::newDoubleBuffer(1040, t.columns().m_columnHeights[i]));
    }
    c.marker(u"ACAD_MTEXT_COLUMN_INFO_END");
}

void mtWriteColumns(MTextSaveChain& c, const WzDbMTextImpl& t)
{
    c.marker(u"ACAD_MTEXT_COLUMNS_BEGIN");
    // The count includes the text itself as the first column, whose handle is not listed: three
    // columns give 3 and then two handles.
    c.int16(47, int(t.columns().m_columnTextIds.length()) + 1);
    for (std::uint32_t i = 0; i < t.columns().m_columnTextIds.length(); ++i) c.handle(t.columns().m_columnTextIds[i]);
    c.marker(u"ACAD_MTEXT_COLUMNS_END");
}
} // namespace

namespace
{
// Columns 2.. become texts of their own beside the first; the first keeps
// the text's id and its column settings.
void mtSplitIntoColumns(WzDbMTextImpl& self, WzDbMText* pText, MTextSaveChain& chain)
{
    WzDbObject::requireWriteOpen(pText, true, true);
    const double w = self.columns().m_columnWidth, g = self.columns().m_columnGutter;
    const double c = double(self.columns().m_columnCount);
    // Total width of the row: three columns of width 10 with a gutter of 2 give 2 * 2 + 3 * 10 =
    // 34.
    const double t = (c - 1.0) * g + c * w;
    WzGeVector3d x, y, z;
    self.getAxes(x, y, z);
    WzGePoint3d anchor = self.m_location;
    // The location of a centred or right-aligned text refers to the whole row, but each column
    // text needs its own. With w = 10 and t = 34 a centred first column moves by 5 - 17 = -12
    // along the text's x axis and a right-aligned one by 10 - 34 = -24; a left-aligned one stays.
    if (mtIsCentre(self.m_attachment))
        anchor = anchor + x * (w / 2.0 - t / 2.0);
    else if (mtIsRight(self.m_attachment))
        anchor = anchor + x * (w - t);
    // Leaves before the block is opened or a text is changed, so an unusable position keeps the
    // contents in one text.
    if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y) || !std::isfinite(anchor.z)) return;
    const WzDbObjectPtr pOwner = mtOwnerForWrite(pText);
    auto* pBlock = static_cast<WzDbBlockTableRecord*>(pOwner.get());
    const std::vector<WzString> texts = self.columns().m_columnContents;
    pText->setLocation(anchor);
    WzGePoint3d at = anchor;
    for (std::size_t i = 1; i < texts.size(); ++i)
    {
        at = at + x * (g + w);
        const WzDbMTextPtr pColumn = WzDbMText::createInstance();
        pColumn->copyContentsFrom(pText);
        auto* q = static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pColumn.get()));
        // The copy came with the source's column settings; without the reset each column text
        // would itself count as a text with columns.
        q->resetColumns();
        q->m_location = at;
        // The frame has already gone out as polylines, so the copies must not carry it again.
        // Other background flags stay.
        if (WzMTextBackgroundData* pBackground = q->backgroundIfAny())
            pBackground->m_backgroundFlags &= std::uint8_t(~WzMTextBackgroundData::kTextFrame);
        q->m_contents = texts[i];
        q->clearLayoutCache();
        self.editColumns().m_columnTextIds.append(pBlock->appendEntity(pColumn.get()));
    }
    self.m_contents = texts.front();
    // The ids serve just to write the block, so the list is emptied afterwards. A single column
    // text gives no ids and no block.
    if (!self.columns().m_columnTextIds.isEmpty())
    {
        mtWriteColumns(chain, self);
        self.editColumns().m_columnTextIds.setLogicalLength(0);
    }
}
} // namespace

// Const as to the object: results go into the arguments, and a caller passes the object's own data
// when they are to be kept. columns receives the texts, r the actual height and in one case the
// width.
void WzDbMTextImpl::buildColumnContents(WzDbDatabase* pDb, WzMTextRendererData& r, WzMTextColumnsData& columns,
                                        int version) const
{
    if (!pDb) throw WzError(eNullObjectPointer);
    // Column texts made for these very contents stay.
    if (!columns.m_columnContents.empty() &&
        std::fabs(textChecksumWide(r.m_contents) - r.m_contentsChecksum) <= 1e-10)
        return;
    wzmtext::TextProps base;
    baseTextStyle(pDb, r.m_textHeight, base.style);
    base.style.loadFonts(pDb);
    wzmtext::LayoutData data = mtextLayoutData(r);
    wzmtext::ColumnSettings settings = mtextColumnSettings(columns, r.m_definedHeight);
    std::vector<WzString> texts;
    wzmtext::buildColumnContents(data, settings, r.m_contents, base, pDb, version, texts);
    columns.m_columnContents = std::move(texts);
    // Type 2 with manual heights and no usable width takes the width the layout found. Written as
    // a negated comparison, the test also catches a NaN.
    if (columns.m_columnType == 2 && !columns.m_columnAutoHeight && !(columns.m_columnWidth > 1e-10))
        r.m_width = data.width;
    r.m_actualHeight = data.actualHeight;
}

void WzDbMTextImpl::writeRoundTripData(WzDbObject* pObject, int format, int version)
{
    auto* pText = static_cast<WzDbMText*>(pObject);
    if (before(version, WzDwgVersion::R13))
    {
        explodeEntityIntoOwner(pText, version);
        return;
    }
    // The entity's own step may hand the text's id to a block reference.
    WzDbEntityImpl::decomposeForSave(pObject, format, version);
    if (m_id.isNull()) return;
    // These versions get no "ACAD" blocks here. What remains is copying the column settings into
    // the default annotation scale's context data, and a text without such data is done.
    if (since(version, WzDwgVersion::R2018))
    {
        if (!WzDbTextImpl::isAnnotative(this) || !m_pContextDataSet) return;
        const WzDbContextDataList* pList = m_pContextDataSet->findCollection(WzString(kWzAnnotationScalesCollection));
        const WzDbObjectContextDataPtr pDefault = pList ? pList->defaultData() : nullptr;
        auto* pData = dynamic_cast<WzDbMTextObjectContextData*>(pDefault.get());
        if (!pData) return;
        auto* c = static_cast<WzDbMTextObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pData));
        c->m_columnType = columns().m_columnType;
        // The type is copied even when it is 0, so that context data from a former column layout
        // does not go on claiming columns.
        if (c->m_columnType == 0) return;
        c->m_columnAutoHeight = columns().m_columnAutoHeight;
        c->m_columnCount = columns().m_columnCount;
        c->m_columnFlowReversed = columns().m_columnFlowReversed;
        c->m_columnGutter = columns().m_columnGutter;
        c->m_columnWidth = columns().m_columnWidth;
        if (c->m_columnType == 2 && !c->m_columnAutoHeight)
        {
            c->m_columnHeights.resize(columns().m_columnHeights.size());
            for (std::size_t i = 0; i < columns().m_columnHeights.size(); ++i)
                c->m_columnHeights[i] = columns().m_columnHeights[i];
        }
        return;
    }

    WzDbDatabase* pDb = m_pDatabase;
    MTextSaveChain chain = mtSaveChainOf(pObject);
    // 1. The frame as closed polylines in the text's block.
    if (background().m_backgroundFlags & WzMTextBackgroundData::kTextFrame)
    {
        pText->actualHeight();
        std::vector<WzGePoint3d> boxes, outline;
        backgroundBoxes(background(), *this, columns(), boxes, outline);
        const WzDbObjectPtr pOwner = mtOwnerForWrite(pObject);
        auto* pBlock = static_cast<WzDbBlockTableRecord*>(pOwner.get());
        WzDbObjectIdArray ids;
        auto addPolyline = [&](const WzGePoint3d* points, std::size_t n) {
            const WzSmartPtr<WzDbPolyline> pLine = WzDbPolyline::createObject();
            for (std::size_t i = 0; i < n; ++i)
                pLine->addVertexAt(std::uint32_t(i), WzGePoint2d(points[i].x, points[i].y), 0.0, -1.0, -1.0);
            pLine->copyPropertiesFrom(pText);
            pLine->setClosed(true);
            ids.append(pBlock->appendEntity(pLine.get()));
        };
        // An outline, where there is one, replaces the separate boxes. Boxes come as runs of five
        // points of which four are used, since the polyline closes itself: 10 points give
        // rectangles from points 0 to 3 and 5 to 8.
        if (!outline.empty())
            addPolyline(outline.data(), outline.size());
        else
            for (std::size_t i = 0; i + 5 <= boxes.size(); i += 5) addPolyline(&boxes[i], 4);
        mtWriteTextBorders(chain, *this, ids);
    }
    // 2. Columns: one contents text per column, then one text per column.
    bool split = false;
    if (columns().m_columnType != 0)
    {
        buildColumnContents(pDb, *this, editColumns(), static_cast<int>(WzDwgVersion::AC1032));
        mtWriteColumnInfo(chain, *this);
        // A text whose contents are a field keeps one text: its field is not
        // split between column texts.
        split = !columns().m_columnContents.empty() && columns().m_columnCount > 1 &&
                pText->getFieldId(WzString(u"TEXT")).isNull();
    }
    // 3. Line spacing before release 2000.
    if (before(version, WzDwgVersion::R2000) && (m_lineSpacingFactor != 1.0 || m_lineSpacingStyle != 1))
        mtWriteLineSpacing(chain, *this);
    // 4. The full contents.
    const WzString full = m_contents;
    const WzDbObjectId styleId = m_textStyleId.isNull() ? firstTextStyleOf(pDb) : m_textStyleId;
    // 5. Strike-through codes before release 2013.
    bool stripped = false;
    // The search is a cheap first test. It also hits an escaped backslash before a K; the copy
    // then equals the contents, and neither a record nor a change follows.
    if (before(version, WzDwgVersion::R2013) && m_contents.find(u"\\K") >= 0)
    {
        const WzString copy = mtWithoutStrikeCodes(m_contents);
        if (copy != m_contents)
        {
            pText->writeContentsRecord(WzString(u"ACAD_MTEXT_2013_RT"), full, textChecksumWide(copy));
            m_contents = copy;
            stripped = true;
        }
    }
    // 6. Extended paragraph codes before release 2007.
    bool converted = false;
    if (before(version, WzDwgVersion::R2007) && (stripped || m_contents.find(u"\\px") >= 0) && pDb)
    {
        // Works on a copy, so whatever the rebuild does to its renderer data leaves the entity
        // alone. The result goes to m_convertedContents, while m_contents stays as step 5 left it.
        WzMTextRendererData r = *this;
        m_convertedContents = rebuildContentsForAC1018(pDb, r);
        converted = m_convertedContents != m_contents;
    }
    // 7. Release 2000 and older.
    if (before(version, WzDwgVersion::R2004))
    {
        if (background().m_backgroundFlags & WzMTextBackgroundData::kFillOn) mtWriteBackground(chain, *this);
        m_contents = full;
        if (pDb && (converted || m_contents.find(u"\\p") >= 0 || m_contents.find(u"\t") >= 0))
        {
            WzMTextRendererData r = *this;
            const WzString rebuilt = rebuildContentsForAC1015(pDb, r);
            if (rebuilt != m_contents)
            {
                // The encoding has to come before the record, because the checksum is that of the
                // encoded text and not of rebuilt.
                const WzCodePageText k = toCodePageTextPieces(rebuilt, pDb, styleId);
                pText->writeContentsRecord(WzString(u"ACAD_MTEXT_RT"), full, textChecksum(k.text));
                // Bytes of several pages read as none of them: the writer
                // converts the text again.
                m_contents = k.onePage ? WzString(k.text) : rebuilt;
            }
        }
    }
    // 8. The defined height before release 2007 (always below the newest).
    if (std::fabs(m_definedHeight) > 1e-10) mtWriteDefinedHeight(chain, *this);
    // Follows the content steps since it replaces m_contents by the first column's text; done
    // before step 4, the full contents would be that one column.
    if (split) mtSplitIntoColumns(*this, pText, chain);
    // Without a new marker the object's extended data is left as it was.
    if (chain.written) pObject->setXData(chain.head.get());
    clearLayoutCache();
}

