#pragma once
// Where a field table's rows go when DXF is written, worked out when the
// program is compiled. A row's ORDER column says it by name:
//
//   NEXT          in row order: after the row before it that stays in place
//   AFTER(NAME)   right after the row NAME
//   BEFORE(NAME)  right before the row NAME
//   UNWRITTEN     not written to DXF by the table (a DWG or R12 row, or one
//                 whose group the class writes itself); a DXF read still
//                 takes its group where it comes
//
// NAME is another row's MEMBER (a step's STEP, or the THEN of a row with a
// per-field step) as written in its row, and has to name exactly one row of
// the table: where a table files a member in two rows, a row beside them is
// named instead, or the THEN of one of them. The rows in place are laid
// out first; then each moved row goes beside the row it names, once that one
// has its place (a moved row may name another moved row). Rows that name
// the same row keep their table order beside it, so a block of rows that
// moves as one (the hatch's gradient, after its seed points) names one row.
//
// There are no numbers: a table written with one does not compile.
//
// WzDbFieldRows.inc expands a table's ORDER column into the rows struct's
// kDxfRank (one number per row, 0 for UNWRITTEN) and kDxfRanks (how many
// there are), so that the writers and the ordered reader keep running the
// ranks in turn.

#include <array>
#include <cstddef>

namespace wzfields
{
// The ORDER column of one row and the row's own name.
struct Place
{
    enum Kind
    {
        Next,
        After,
        Before,
        Unwritten,
        End,  // after the last row
    };
    Kind kind = End;
    const char* target = "";
    const char* name = "";
    const char* then = "";  // a row's per-field step: a second name for it

    constexpr Place() = default;
    constexpr Place(Kind k, const char* pTarget) : kind(k), target(pTarget) {}
    constexpr Place named(const char* pName, const char* pThen = "") const
    {
        Place p = *this;
        p.name = pName;
        p.then = pThen;
        return p;
    }
};

constexpr bool sameName(const char* a, const char* b)
{
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// The rank of each row; the last entry (End) holds how many ranks there are.
// A table whose places cannot be worked out stops the compilation here.
template <std::size_t N> constexpr std::array<int, N> dxfRanks(const Place (&places)[N])
{
    std::array<int, N> rank{};
    constexpr std::size_t rows = N - 1;
    std::array<std::size_t, N> order{};
    std::array<std::size_t, N> anchor{};  // the row a moved row was placed after
    std::array<bool, N> placed{};
    std::size_t laid = 0, moved = 0;
    for (std::size_t i = 0; i < rows; ++i)
    {
        if (places[i].kind == Place::Next) order[laid++] = i, placed[i] = true;
        if (places[i].kind == Place::After || places[i].kind == Place::Before) ++moved;
    }
    // Each pass places the moved rows whose named row has its place; a pass
    // that places none means a loop (or a row naming an unwritten one).
    while (moved > 0)
    {
        std::size_t placedNow = 0;
        for (std::size_t i = 0; i < rows; ++i)
        {
            if (placed[i] || (places[i].kind != Place::After && places[i].kind != Place::Before)) continue;
            std::size_t found = 0, target = 0;
            for (std::size_t j = 0; j < rows; ++j)
                if (sameName(places[j].name, places[i].target) || sameName(places[j].then, places[i].target))
                    ++found, target = j;
            if (found != 1) throw "AFTER and BEFORE name exactly one row of the table";
            if (!placed[target]) continue;
            std::size_t at = 0;
            while (order[at] != target) ++at;
            if (places[i].kind == Place::After)
            {
                ++at;
                // Past the rows above this one in the table that went after the same row.
                while (at < laid && places[order[at]].kind == Place::After && anchor[order[at]] == target &&
                       order[at] < i)
                    ++at;
            }
            anchor[i] = target;
            for (std::size_t k = laid; k > at; --k) order[k] = order[k - 1];
            order[at] = i;
            ++laid;
            placed[i] = true;
            ++placedNow;
            --moved;
        }
        if (placedNow == 0) throw "a moved row names a row that never gets a place";
    }
    for (std::size_t k = 0; k < laid; ++k) rank[order[k]] = int(k + 1);
    rank[rows] = int(laid);
    return rank;
}

// The rank of the row NAME (for a write that stops after it); a row with a
// per-field step is found by that step too, as AFTER and BEFORE find it.
template <std::size_t N>
constexpr int dxfRankOf(const Place (&places)[N], const std::array<int, N>& ranks, const char* name)
{
    for (std::size_t i = 0; i + 1 < N; ++i)
        if (sameName(places[i].name, name)) return ranks[i];
    for (std::size_t i = 0; i + 1 < N; ++i)
        if (sameName(places[i].then, name)) return ranks[i];
    throw "no row of that name";
}
// The DXF ranks of the rows an R12 order names, in its order: an R12 record
// whose groups come in another order than DXF's names its rows by name (a
// row the DXF write has no place for cannot be named).
template <std::size_t N, std::size_t M>
constexpr std::array<int, M> r12Ranks(const Place (&places)[N], const std::array<int, N>& ranks,
                                      const char* const (&names)[M])
{
    std::array<int, M> out{};
    for (std::size_t k = 0; k < M; ++k)
    {
        std::size_t found = 0;
        for (std::size_t i = 0; i + 1 < N; ++i)
            if (sameName(places[i].name, names[k]) || sameName(places[i].then, names[k])) ++found, out[k] = ranks[i];
        if (found != 1) throw "an R12 order names exactly one row of the table";
        if (out[k] == 0) throw "an R12 order names rows the DXF write places";
    }
    return out;
}
} // namespace wzfields
