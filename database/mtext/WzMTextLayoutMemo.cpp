/*
 * Holds one finished layout and hands it out again when the next request has the same inputs. keep
 * stores copies of the inputs beside the results and fragments; recall compares the inputs first
 * and writes only after they all match. The comparison helpers define what counts as an input, so
 * they have to follow what the layout reads. A later keep replaces the layout before it, and clear
 * drops it.
 */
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
    // Values are compared exactly, so the smallest difference, or a NaN, leads to a new layout. A
    // field that comes to affect the layout has to be added here, or recall hands out fragments
    // made for another value.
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
    // Fonts are compared by address: another loaded object counts as another font even under the
    // same file name.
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
    // These three are results, which is why memoSameColumns does not compare them.
    to.widthsUsed = from.widthsUsed;
    to.heightsUsed = from.heightsUsed;
    to.lastColumnHeight = from.lastColumnHeight;
}
} // namespace

WzMTextLayoutMemo::~WzMTextLayoutMemo() = default;

void WzMTextLayoutMemo::clear() noexcept { m_kept.reset(); }

bool WzMTextLayoutMemo::recall(WzDbDatabase* pDb, const WzGiTextStyle& style, const WzString& contents,
                               wzmtext::LayoutData& data, wzmtext::ColumnSettings* pColumns,
                               std::vector<wzmtext::TextFragment>& out) const
{
    const Kept* k = m_kept.get();
    // The tests come before the first write, so on false the data, the columns and `out` are as
    // the caller passed them.
    if (!k || pDb != k->pDb || k->columned != (pColumns != nullptr) || !memoSameInput(data, k->input) ||
        !(contents == k->contents) || !memoSameStyle(style, k->style))
        return false;
    if (pColumns && !memoSameColumns(*pColumns, k->inputColumns)) return false;
    data = k->result;
    if (pColumns) memoTakeColumnResults(k->resultColumns, *pColumns);
    out.insert(out.end(), k->fragments.begin(), k->fragments.end());
    return true;
}

// `input` and `pInputColumns` must hold the values from before the engine ran, because recall
// compares them with what a caller passes in before a layout. `first` may not exceed out.size().
void WzMTextLayoutMemo::keep(WzDbDatabase* pDb, const WzGiTextStyle& style, const WzString& contents,
                             const wzmtext::LayoutData& input, const wzmtext::ColumnSettings* pInputColumns,
                             const wzmtext::LayoutData& result, const wzmtext::ColumnSettings* pColumns,
                             const std::vector<wzmtext::TextFragment>& out, std::size_t first)
{
    if (!m_kept) m_kept = std::make_unique<Kept>();
    Kept& k = *m_kept;
    k.pDb = pDb;
    k.style = style;
    k.contents = contents;
    k.input = input;
    k.result = result;
    // Without both pointers the layout is kept as one without columns, and default settings
    // replace those of an earlier keep.
    k.columned = pInputColumns != nullptr && pColumns != nullptr;
    k.inputColumns = k.columned ? *pInputColumns : wzmtext::ColumnSettings();
    k.resultColumns = k.columned ? *pColumns : wzmtext::ColumnSettings();
    k.fragments.assign(out.begin() + std::ptrdiff_t(first), out.end());
}
