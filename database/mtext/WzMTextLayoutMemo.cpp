#include "database/mtext/WzMTextLayoutMemo.h"

namespace
{
bool memoSameVector(const WzGeVector3d& a, const WzGeVector3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Everything of the layout input the engines read; the results they write
// do not count.
bool memoSameInput(const wzmtext::LayoutData& a, const wzmtext::LayoutData& b)
{
    return a.location.x == b.location.x && a.location.y == b.location.y && a.location.z == b.location.z &&
           memoSameVector(a.normal, b.normal) && memoSameVector(a.direction, b.direction) && a.width == b.width &&
           a.textHeight == b.textHeight && a.lineSpacingFactor == b.lineSpacingFactor &&
           a.lineSpacingStyle == b.lineSpacingStyle && a.attachment == b.attachment &&
           a.hasFieldText == b.hasFieldText && a.breakLongWords == b.breakLongWords &&
           a.readerFlag == b.readerFlag && a.verticalLayout == b.verticalLayout;
}

bool memoSameColumns(const wzmtext::ColumnSettings& a, const wzmtext::ColumnSettings& b)
{
    return a.type == b.type && a.count == b.count && a.width == b.width && a.gutter == b.gutter &&
           a.autoHeight == b.autoHeight && a.heights == b.heights && a.definedHeight == b.definedHeight;
}

// The same fonts (the very objects loaded) and the same settings.
bool memoSameStyle(const WzGiTextStyle& a, const WzGiTextStyle& b)
{
    return a.loadedFont().get() == b.loadedFont().get() && a.loadedBigFont().get() == b.loadedBigFont().get() &&
           a.flags() == b.flags() && a.textSize() == b.textSize() && a.xScale() == b.xScale() &&
           a.obliquingAngle() == b.obliquingAngle() && a.trackingPercent() == b.trackingPercent() &&
           a.charSpacing() == b.charSpacing() && a.codePage() == b.codePage() &&
           a.fontDescriptor() == b.fontDescriptor() && a.fileName() == b.fileName() &&
           a.bigFontFileName() == b.bigFontFileName() && a.typeface() == b.typeface() &&
           a.styleName() == b.styleName() && a.loadedFontPath() == b.loadedFontPath() &&
           a.loadedBigFontPath() == b.loadedBigFontPath();
}

void memoTakeColumnResults(const wzmtext::ColumnSettings& from, wzmtext::ColumnSettings& to)
{
    to.widthsUsed = from.widthsUsed;
    to.heightsUsed = from.heightsUsed;
    to.lastColumnHeight = from.lastColumnHeight;
}
} // namespace

void WzMTextLayoutMemo::clear() noexcept
{
    m_valid = false;
    m_pDb = nullptr;
    m_style = WzGiTextStyle();
    m_contents = WzString();
    m_fragments.clear();
    m_inputColumns = wzmtext::ColumnSettings();
    m_resultColumns = wzmtext::ColumnSettings();
}

bool WzMTextLayoutMemo::recall(WzDbDatabase* pDb, const WzGiTextStyle& style, const WzString& contents,
                               wzmtext::LayoutData& data, wzmtext::ColumnSettings* pColumns,
                               std::vector<wzmtext::TextFragment>& out) const
{
    if (!m_valid || pDb != m_pDb || m_columned != (pColumns != nullptr) || !memoSameInput(data, m_input) ||
        !(contents == m_contents) || !memoSameStyle(style, m_style))
        return false;
    if (pColumns && !memoSameColumns(*pColumns, m_inputColumns)) return false;
    data = m_result;
    if (pColumns) memoTakeColumnResults(m_resultColumns, *pColumns);
    out.insert(out.end(), m_fragments.begin(), m_fragments.end());
    return true;
}

void WzMTextLayoutMemo::keep(WzDbDatabase* pDb, const WzGiTextStyle& style, const WzString& contents,
                             const wzmtext::LayoutData& input, const wzmtext::ColumnSettings* pInputColumns,
                             const wzmtext::LayoutData& result, const wzmtext::ColumnSettings* pColumns,
                             const std::vector<wzmtext::TextFragment>& out, std::size_t first)
{
    m_valid = true;
    m_pDb = pDb;
    m_style = style;
    m_contents = contents;
    m_input = input;
    m_result = result;
    m_columned = pInputColumns != nullptr && pColumns != nullptr;
    m_inputColumns = m_columned ? *pInputColumns : wzmtext::ColumnSettings();
    m_resultColumns = m_columned ? *pColumns : wzmtext::ColumnSettings();
    m_fragments.assign(out.begin() + std::ptrdiff_t(first), out.end());
}
