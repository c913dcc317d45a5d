// The multiline text of a multileader's text content, its plain measures and
// the offsets of the text attachment kinds.

#include <algorithm>
#include <cmath>

#include "database/fields/WzDbField.h"
#include "database/fields/WzDbFieldCopy.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderDrawing.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbTextMeasure.h"
#include "gi/WzGiTextStyle.h"
#include "runtime/errors/WzError.h"

namespace
{
// A setter that refuses its value leaves the text's default.
template <class F>
void mleaderTrySet(F&& set)
{
    // Only WzError is absorbed here. An exception of another type passes through to the caller, so
    // state that must be put back needs a destructor.
    try
    {
        set();
    }
    catch (const WzError&)
    {
        // The default stays: one refused value never ends the drawing.
    }
}

// Checked beside the length tests below, because a NaN length compares false against 1e-10 and
// would pass as usable.
bool mleaderFiniteVector(const WzGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

// Lays the text out on a copy of its data, groups the fragments into lines, then builds the frame
// from the line extents. The text itself is not changed. A null text returns the default measures,
// so callers that need a real text must test the text, not the result.
WzMLeaderTextMeasures measureMLeaderText(const WzDbMText* pText, WzDbDatabase* pDb)
{
    WzMLeaderTextMeasures out;
    if (!pText) return out;
    const auto* p = static_cast<const WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pText));
    if (!pDb) pDb = p->m_pDatabase;
    WzGiTextStyle style;
    // A zero, negative or non-finite height becomes 0.2, and this one value then feeds the style,
    // the layout, the line tolerance and the reported text height, so they agree.
    const double h = std::isfinite(p->m_textHeight) && p->m_textHeight > 0.0 ? p->m_textHeight : 0.2;
    p->baseTextStyle(pDb, h, style);
    style.setVertical(false);
    if (pDb) style.loadFonts(pDb);

    // The text's own layout, measured with the given database's fonts.
    WzMTextRendererData copy = *p;
    copy.m_textHeight = h;
    std::vector<wzmtext::TextFragment> fragments;
    // The layout writes its actual width and height into the copy, which is why they are read from
    // there afterwards.
    p->layoutRendererData(pDb, style, copy, nullptr, fragments);
    out.width = std::isfinite(copy.m_actualWidth) ? copy.m_actualWidth : 0.0;
    out.height = std::isfinite(copy.m_actualHeight) ? copy.m_actualHeight : 0.0;
    out.textHeight = h;

    // The lines by their baselines, top down: their widths, and the depth of
    // the first one below its baseline.
    WzGeVector3d ax, ay, az;
    copy.getAxes(ax, ay, az);
    struct Line
    {
        // v is the baseline's place along the text's up axis; start and end are the line's extent
        // along its reading axis. The pointers refer into the local fragment vector, which must
        // not change while the lines are in use.
        double v, start, end;
        std::vector<const wzmtext::TextFragment*> fragments;
    };
    std::vector<Line> lines;
    for (const wzmtext::TextFragment& f : fragments)
    {
        // Tabs and empty fragments do not widen a line, and a line holding nothing else gets no
        // entry in lineWidths.
        if (f.text.empty() || f.isTab) continue;
        const WzGeVector3d d = f.position - copy.m_location;
        const double u = d.dotProduct(ax), v = d.dotProduct(ay);
        if (!std::isfinite(u) || !std::isfinite(v) || !std::isfinite(f.endX)) continue;
        Line* pLine = nullptr;
        // Fragments within a millionth of the text height share a baseline: at height 0.2 the
        // tolerance is 0.0000002. The pointer into the vector is used up before the next push_back
        // can move the lines.
        for (Line& line : lines)
            if (std::fabs(line.v - v) <= 1e-6 * h) pLine = &line;
        if (!pLine)
        {
            lines.push_back(Line{v, u, u + f.endX, {}});
            pLine = &lines.back();
        }
        // endX counts from the fragment's own position. Fragments at 0 with endX 3 and at 4 with
        // endX 2 give start 0, end 6 and a line width of 6.
        pLine->start = std::min(pLine->start, u);
        pLine->end = std::max(pLine->end, u + f.endX);
        pLine->fragments.push_back(&f);
    }
    // The highest baseline must come first, since the descent below is taken from the front line
    // only.
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.v > b.v; });
    for (const Line& line : lines) out.lineWidths.push_back(line.end - line.start);
    if (!lines.empty())
    {
        const WzDbTextMeasurer& measurer = textMeasurer();
        // Starting at zero keeps the descent from turning negative: a lowest point of -0.05 gives
        // firstDescent 0.05, while glyphs that stay above the baseline give 0.
        double descent = 0.0;
        for (const wzmtext::TextFragment* f : lines.front().fragments)
        {
            WzGePoint3d minPoint, maxPoint;
            measurer.extents(pDb, f->style, WzString(f->text.data(), int(f->text.size())), minPoint, maxPoint,
                             nullptr);
            if (std::isfinite(minPoint.y)) descent = std::min(descent, minPoint.y);
        }
        out.firstDescent = -descent;
    }
    // The box of the laid-out block, placed by the attachment like its lines.
    WzGeVector3d z = p->m_normal, x = p->m_direction;
    if (!mleaderFiniteVector(z) || z.length() <= 1e-10) z = WzGeVector3d::kZAxis;
    z.normalize();
    // Removes the part of the direction that leans out of the text plane. A direction parallel to
    // the normal leaves nothing and takes the fallback below.
    x -= z * x.dotProduct(z);
    if (!mleaderFiniteVector(x) || x.length() <= 1e-10) x = WzGeVector3d::kXAxis;
    x.normalize();
    const WzGeVector3d y = z.crossProduct(x);
    // Values outside 1 to 9 count as 1. The row and column follow by division: 6 gives row 1,
    // column 2, the middle row at the right.
    const int attachment = p->m_attachment >= 1 && p->m_attachment <= 9 ? p->m_attachment : 1;
    const int row = (attachment - 1) / 3, column = (attachment - 1) % 3;
    // Across, the box spans the laid-out lines where they are: lines centred
    // or set right inside a defined width stand away from the attachment
    // column's edge, and the frame and rules must stay around them.
    double left = -out.width * column / 2.0, right = left + out.width;
    if (!lines.empty())
    {
        left = lines.front().start;
        right = lines.front().end;
        for (const Line& line : lines) left = std::min(left, line.start), right = std::max(right, line.end);
    }
    // Row 0 hangs from the location, row 1 is centred on it and row 2 stands on it. With
    // attachment 8 and height 4 the top edge lies 4 above the location.
    const WzGePoint3d topLeft = p->m_location + x * left + y * (out.height * row / 2.0);
    // The corners run top left, top right, bottom right, bottom left. getFirstConnection takes 2
    // and 3 as the bottom edge, so the order must hold.
    out.corners[0] = topLeft;
    out.corners[1] = topLeft + x * (right - left);
    out.corners[2] = topLeft + x * (right - left) - y * out.height;
    out.corners[3] = topLeft - y * out.height;
    return out;
}

// Moves the point against yDirection, which must be a unit vector for the offset to be a true
// distance. With text height 0.2, descent 0.02 and total height 1, kind 1 moves it 0.11, kind 2
// moves it 0.5 and kind 3 moves it 0.89.
WzGePoint3d offsetByTextAttachment(const WzGePoint3d& point, const WzGeVector3d& yDirection, int attachment,
                                   const WzMLeaderTextMeasures& text)
{
    const double h = text.textHeight, H = text.height, e = text.firstDescent;
    double offset = 0.0;
    switch (attachment)
    {
    case 1: offset = (h + e) / 2.0; break;
    case 2: offset = H / 2.0; break;
    case 3: offset = H - (h + e) / 2.0; break;
    case 4: offset = H; break;
    // Tops the descent up to a fifth of the text height: with height 0.2 and descent 0.02 the
    // offset is the total height plus 0.02, and from descent 0.04 on nothing is added.
    case 5: offset = H + std::max(0.2 * h - e, 0.0); break;
    case 6:
    case 8: offset = h + std::max(e, 0.2 * h); break;
    case 7: offset = h + e; break;
    // An unlisted kind, zero included, leaves the point where it is.
    default: return point;
    }
    return point - yDirection * offset;
}

namespace
{
const WzString kMLeaderTextField(u"TEXT");
} // namespace

// Does nothing when either object is null or the source has no field of this name. A shallow call
// makes the text share the source's field object; a deep call gives it a copy with copied
// children.
void copyTextField(const WzDbObject* pSource, WzDbObject* pText, bool deep)
{
    if (!pSource || !pText || !pSource->hasFields()) return;
    const WzDbObjectPtr pObject = pSource->getField(kMLeaderTextField, WzDb::kForRead);
    if (!pObject) return;
    const WzSmartPtr<WzDbField> pField = checkedCast<WzDbField>(pObject.get());
    // A text outside any database holds the field as one of the source's
    // database.
    if (!pText->database() && pSource->database())
        WzDbObjectImpl::getImpl(pText)->m_pDatabase = pSource->database();
    if (pText->hasFields()) pText->removeField(kMLeaderTextField);
    if (!deep)
    {
        pText->setField(kMLeaderTextField, pField.get());
        return;
    }
    WzDbDatabase* pDb = pSource->database();
    // Resident before it is stored, so that the text holds it by its id.
    const WzDbObjectPtr pCopy = fieldCopyWithoutChildren(pField.get());
    if (pDb) pDb->addObject(pCopy.get());
    pText->setField(kMLeaderTextField, pCopy.get());
    // The children come last, once their new parent is stored with the text and, if the source has
    // a database, resident there.
    copyFieldChildren(pField.get(), pCopy.get());
}

// Builds a free-standing text from the record's content, one guarded setter at a time, so a
// refused value costs only that property. Returns null when there is no text content and none may
// be made up, which callers have to check.
WzSmartPtr<WzDbMText> makeMLeaderMText(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record,
                                       bool underline, bool withField)
{
    const WzDbMLeaderImpl* pImpl =
        pLeader ? static_cast<const WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(pLeader)) : nullptr;
    MLContent_Text* pContent = record.textContent();
    bool temporary = false;
    if (!pContent)
    {
        if (!pImpl || pImpl->m_contentType != 2 || record.m_hasTextContent) return WzSmartPtr<WzDbMText>();
        pContent = static_cast<MLContent_Text*>(record.setContentType(2));
        temporary = true;
        if (!pContent) return WzSmartPtr<WzDbMText>();
    }
    // The record is left as it was found, also when a setter throws.
    struct Restore
    {
        WzDbMLeaderAnnotContextImpl& record;
        bool temporary;
        ~Restore()
        {
            if (temporary) record.clearContent();
        }
    } restore{record, temporary};

    const WzSmartPtr<WzDbMText> pText = WzDbMText::createObject();
    const MLContent_Text& t = *pContent;
    mleaderTrySet([&] { pText->setNormal(t.m_normal); });
    mleaderTrySet([&] { pText->setDirection(t.m_direction); });
    mleaderTrySet([&] { pText->setLocation(t.m_location); });
    mleaderTrySet([&] { pText->setTextStyle(t.m_textStyleId); });
    // Outside the leader a by-block colour has nothing to refer to, so the leader's entity colour
    // takes its place. Without a leader it is passed on unchanged.
    if (t.m_color.isByBlock() && pImpl)
    {
        WzCmColor own;
        own.setColor(pImpl->m_entityColor.color());
        mleaderTrySet([&] { pText->setColor(own); });
    }
    else
        mleaderTrySet([&] { pText->setColor(t.m_color); });
    // The stored attachment counts from 1 and the setter's mode from 0, so 3 becomes 2. Zero is
    // skipped, as it would give -1.
    if (t.m_attachment >= 1) mleaderTrySet([&] { pText->setHorizontalMode(int(t.m_attachment) - 1); });
    if (record.m_textHeight > 1e-10) mleaderTrySet([&] { pText->setTextHeight(record.m_textHeight); });
    mleaderTrySet([&] { pText->setFlowDirection(int(t.m_flowDirection)); });
    mleaderTrySet([&] { pText->setLineSpacingFactor(t.m_lineSpacingFactor); });
    mleaderTrySet([&] { pText->setLineSpacingStyle(int(t.m_lineSpacingStyle)); });
    if (std::fabs(t.m_width) > 1e-10) mleaderTrySet([&] { pText->setWidth(t.m_width); });

    WzString contents = t.m_contents;
    // The underline code goes in front of a local copy, so the record's contents stay as stored.
    // Kind 8 on either side is enough, but only when the attachment direction is 0.
    if (underline && pImpl && pImpl->m_textAttachmentDirection == 0 &&
        (record.m_textLeftAttachment == 8 || record.m_textRightAttachment == 8))
        contents = WzString(u"\\L") + contents;
    mleaderTrySet([&] { pText->setContents(contents); });

    mleaderTrySet([&] { pText->setBackgroundFillColor(t.m_backgroundColor); });
    if (t.m_backgroundScaleFactor > 0.0)
        mleaderTrySet([&] { pText->setBackgroundScaleFactor(t.m_backgroundScaleFactor); });
    mleaderTrySet([&] { pText->setBackgroundTransparency(t.m_backgroundTransparency); });
    mleaderTrySet([&] { pText->setBackgroundFill(t.m_backgroundEnabled); });
    mleaderTrySet([&] { pText->setUseBackgroundColor(t.m_backgroundMaskFill); });

    if (pImpl && pLeader)
    {
        const WzDbObjectId layer = pLeader->layerId();
        if (!layer.isNull()) mleaderTrySet([&] { pText->setLayer(layer, false); });
    }

    mleaderTrySet([&] { pText->setColumnType(int(t.m_columnType)); });
    if (t.m_columnType != 0)
    {
        mleaderTrySet([&] { pText->setColumnFlowReversed(t.m_columnFlowReversed); });
        if (t.m_columnType == 2)
        {
            mleaderTrySet([&] { pText->setDynamicColumns(t.m_columnWidth, t.m_columnGutter, t.m_autoHeight); });
            // With automatic height the count is left to the text; otherwise the number of stored
            // sizes gives it, so three sizes mean three columns.
            if (!t.m_autoHeight)
                mleaderTrySet([&] { pText->setColumnCount(int(t.m_columnSizes.length())); });
        }
        else if (t.m_columnType == 1)
            mleaderTrySet([&] {
                pText->setStaticColumns(t.m_columnWidth, t.m_columnGutter, std::int16_t(t.m_columnSizes.length()));
            });
    }
    // The same field: a text that joins a drawing takes a copy then. Last,
    // since new contents take a text's field away.
    if (pLeader && withField) mleaderTrySet([&] { copyTextField(pLeader, pText.get(), false); });
    return pText;
}
