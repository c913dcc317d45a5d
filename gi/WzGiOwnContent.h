#pragma once
// A drawable that draws content stored in the file for it alone below it (a
// table's cells): drawn as one of the drawing's own entities, it adds what
// that content may cost to the work budget (see WzGiContext::chargeDraw),
// as each own entity adds its share. Drawn below another entity (a block
// inserted many times) its content is a copy and stays charged.

#include <cstdint>

class WzGiOwnContent
{
public:
    // What drawing its own content may cost, bounded by what the file
    // stores for it.
    virtual std::uint64_t ownContentDraws() const = 0;

protected:
    ~WzGiOwnContent() = default;
};
