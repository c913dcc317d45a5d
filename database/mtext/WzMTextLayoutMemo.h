#pragma once
// The last layout a text made, kept with everything it was made from: the
// extents pass and the display pass of one view lay an annotative text out
// from the same inputs, and the second one takes the fragments instead.
// Every text has one, and most never keep a layout in it (a table holds a
// text per cell): the kept layout lives apart, made by the first keep.

#include <cstddef>
#include <memory>
#include <vector>

#include "database/mtext/layout/WzMTextLayoutEngine.h"
#include "gi/WzGiTextStyle.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;

class WzMTextLayoutMemo
{
public:
    WzMTextLayoutMemo() = default;
    ~WzMTextLayoutMemo();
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
    struct Kept
    {
        WzDbDatabase* pDb = nullptr;
        WzGiTextStyle style;
        WzString contents;
        wzmtext::LayoutData input;
        wzmtext::LayoutData result;
        bool columned = false;
        wzmtext::ColumnSettings inputColumns;
        wzmtext::ColumnSettings resultColumns;
        std::vector<wzmtext::TextFragment> fragments;
    };
    // Null while nothing is kept.
    std::unique_ptr<Kept> m_kept;
};
