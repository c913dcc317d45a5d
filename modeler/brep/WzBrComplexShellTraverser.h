#pragma once
// The shells of a complex.

#include <cstdint>

#include "modeler/brep/WzBrTraverser.h"

class WzBrComplex;
class WzBrShell;

class WzBrComplexShellTraverser : public WzBrTraverser
{
public:
    WzBrComplexShellTraverser();
    // 0; 121 for an owner of another kind, 3013 without a first element.
    std::int32_t setComplex(const WzBrComplex& complex);
    // The current element (empty when the walk was never set).
    WzBrShell& getShell(WzBrShell& shell) const;
};
