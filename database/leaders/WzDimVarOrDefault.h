#pragma once
// The effective value of a dimension variable for leaders and frames, or the
// built-in default when the drawing has no dimension style to take it from
// (a drawing without its dimension style table still draws; the table is the
// header audit's concern).

#include "runtime/errors/WzError.h"

template <class Resolve, class T>
T dimVarOrDefault(Resolve resolve, T fallback)
{
    try
    {
        return resolve();
    }
    catch (const WzError&)
    {
        return fallback;
    }
}
