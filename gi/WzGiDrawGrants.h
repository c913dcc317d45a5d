#pragma once
// A context whose work budget grows by what the drawing's own entities
// hold as their own content (WzGiOwnContent): the vectorizer grants it as
// such an entity is drawn, once per pass and view that draws it.

#include <cstdint>

class WzGiDrawGrants
{
public:
    virtual void grantDraws(std::uint64_t count) const = 0;

protected:
    ~WzGiDrawGrants() = default;
};
