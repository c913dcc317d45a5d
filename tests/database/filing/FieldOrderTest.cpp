// The DXF order of a field table from its ORDER column: rows in place,
// rows moved beside a named row (alone or as a block), rows not written,
// and the places that cannot be worked out.
#include <array>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "database/filing/WzDbFieldOrder.h"

namespace
{
using wzfields::Place;

constexpr Place next(const char* name) { return Place(Place::Next, "").named(name); }
constexpr Place after(const char* target, const char* name) { return Place(Place::After, target).named(name); }
constexpr Place before(const char* target, const char* name) { return Place(Place::Before, target).named(name); }
constexpr Place unwritten(const char* name) { return Place(Place::Unwritten, "").named(name); }

// The line: the thickness is written first although it is filed third.
constexpr Place kLine[] = {next("m_startPoint"), next("m_endPoint"), before("m_startPoint", "m_thickness"),
                           next("m_normal"), Place()};
static_assert(wzfields::dxfRanks(kLine) == std::array<int, 5>{2, 3, 1, 4, 4});

template <std::size_t N> std::vector<int> ranksOf(const Place (&places)[N])
{
    const auto ranks = wzfields::dxfRanks(places);
    return std::vector<int>(ranks.begin(), ranks.end());
}

TEST(FieldOrderTest, RowsGoWhereTheirNamesSay)
{
    // A moved row that names a row moved after it in the table, the names
    // of per-field steps, and rows left out of the count.
    constexpr Place chain[] = {next("a"),           after("d", "c"), next("b"), after("a", "d"),
                               unwritten("dwgOnly"), Place()};
    EXPECT_EQ(ranksOf(chain), (std::vector<int>{1, 3, 4, 2, 0, 4}));

    constexpr Place byThen[] = {next("m_x").named("m_x", "XThen"), next("m_x"), after("XThen", "m_y"), Place()};
    EXPECT_EQ(ranksOf(byThen), (std::vector<int>{1, 3, 2, 3}));

    // BEFORE the first row, AFTER the last one.
    constexpr Place ends[] = {next("a"), next("b"), before("a", "first"), after("b", "last"), Place()};
    EXPECT_EQ(ranksOf(ends), (std::vector<int>{2, 3, 1, 4, 4}));

    // Rows that name the same row keep their table order beside it, also
    // when the named row is itself moved later in the same pass.
    constexpr Place block[] = {after("a", "g1"), next("a"), after("a", "g2"), next("b"), after("a", "g3"), Place()};
    EXPECT_EQ(ranksOf(block), (std::vector<int>{2, 1, 3, 5, 4, 5}));
    constexpr Place lateAnchor[] = {after("t", "p"), next("a"), after("a", "t"), after("t", "q"), Place()};
    EXPECT_EQ(ranksOf(lateAnchor), (std::vector<int>{3, 1, 2, 4, 4}));
    constexpr Place beforeOne[] = {next("a"), before("a", "x"), before("a", "y"), Place()};
    EXPECT_EQ(ranksOf(beforeOne), (std::vector<int>{3, 1, 2, 3}));

    constexpr Place none[] = {unwritten("a"), unwritten("b"), Place()};
    EXPECT_EQ(ranksOf(none), (std::vector<int>{0, 0, 0}));
}

TEST(FieldOrderTest, PlacesThatCannotBeWorkedOutAreRefused)
{
    // A name no row has, a name two rows share, two rows naming each other,
    // and a row naming one that is not written: each stops the compilation of a table, and throws when run.
    constexpr Place missing[] = {next("a"), after("z", "b"), Place()};
    constexpr Place shared[] = {next("m_x"), next("m_x"), after("m_x", "b"), Place()};
    constexpr Place loop[] = {next("a"), after("c", "b"), after("b", "c"), Place()};
    constexpr Place toUnwritten[] = {unwritten("a"), after("a", "b"), Place()};
    EXPECT_THROW(wzfields::dxfRanks(missing), const char*);
    EXPECT_THROW(wzfields::dxfRanks(shared), const char*);
    EXPECT_THROW(wzfields::dxfRanks(loop), const char*);
    EXPECT_THROW(wzfields::dxfRanks(toUnwritten), const char*);
}

TEST(FieldOrderTest, AWriteThatStopsEarlyFindsItsRowByName)
{
    constexpr auto ranks = wzfields::dxfRanks(kLine);
    static_assert(wzfields::dxfRankOf(kLine, ranks, "m_endPoint") == 3);
    EXPECT_THROW(wzfields::dxfRankOf(kLine, ranks, "m_nothing"), const char*);
}
} // namespace
