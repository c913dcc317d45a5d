#pragma once
// A reference's record as the class its field expects: null for none and for
// a record of unknown type kept in its place (ABException 6 while unresolved).

#include "modeler/acis/stream/AUXPointer.h"

namespace ACIS
{
template <class T>
T* recordAs(const AUXPointer& reference)
{
    return dynamic_cast<T*>(reference.get());
}
} // namespace ACIS
