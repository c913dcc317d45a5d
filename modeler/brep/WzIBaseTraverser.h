#pragma once
// The walk state behind a traverser, shared by its copies.

class WzIBaseTraverser
{
public:
    virtual ~WzIBaseTraverser() = default;
    virtual bool done() const = 0;
    virtual void next() = 0;
    virtual void restart() = 0;
    virtual bool isEqualTo(const WzIBaseTraverser* pOther) const = 0;
    virtual bool isNull() const = 0;
};
