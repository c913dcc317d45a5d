#pragma once
// The last layout a text made, kept with everything it was made from: the
// extents pass and the display pass of one view lay an annotative text out
// from the same inputs, and the second one takes the fragments instead.

#include <cstddef>
#include <vector>

#include "database/mtext/layout/WzMTextLayoutEngine.h"
#include "gi/WzGiTextStyle.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;

class WzMTextLayoutMemo
{
public:
    WzMTextLayoutMemo() = default;
    // A copied text lays itself out anew.
    WzMTextLayoutMemo(const WzMTextLayoutMemo&) noexcept {}
    WzMTextLayoutMemo& operator=(const WzMTextLayoutMemo&) noexcept
    {
        clear();
        return *this;
    }

    void clear() noexcept;

    // When the kept layout was made from the same database, style, contents,
    // layout input and column settings (none: no columns): appends its
    // fragments to `out`, writes its results into `data` and the columns
    // and answers true.
    bool recall(WzDbDatabase* pDb, const WzGiTextStyle& style, const WzString& contents,
                wzmtext::LayoutData& data, wzmtext::ColumnSettings* pColumns,
                std::vector<wzmtext::TextFragment>& out) const;
    // Keeps a layout: its inputs (`input`, `inputColumns`), the results the
    // engine wrote (`result`, `pColumns`) and the fragments it appended
    // (`out` from `first` on).
    void keep(WzDbDatabase* pDb, const WzGiTextStyle& style, const WzString& contents,
              const wzmtext::LayoutData& input, const wzmtext::ColumnSettings* pInputColumns,
              const wzmtext::LayoutData& result, const wzmtext::ColumnSettings* pColumns,
              const std::vector<wzmtext::TextFragment>& out, std::size_t first);

private:
    bool m_valid = false;
    WzDbDatabase* m_pDb = nullptr;
    WzGiTextStyle m_style;
    WzString m_contents;
    wzmtext::LayoutData m_input;
    wzmtext::LayoutData m_result;
    bool m_columned = false;
    wzmtext::ColumnSettings m_inputColumns;
    wzmtext::ColumnSettings m_resultColumns;
    std::vector<wzmtext::TextFragment> m_fragments;
};
