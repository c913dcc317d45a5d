#pragma once
// What the motion path and the named paths file alike: the class version,
// a constant of each class, first in every record.

#include "database/filing/WzDbFiler.h"
#include "runtime/errors/WzResultCodes.h"

namespace wzpaths
{
// The version step of a field table: another version read makes the
// object a proxy.
template <class Impl> struct PathVersion
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, Impl&)
    {
        return pFiler->readInt32() != Impl::kClassVersion ? eMakeMeProxy : eOk;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const Impl&) { pFiler->writeInt32(Impl::kClassVersion); }
    static void writeDxf(WzDbDxfFiler* pFiler, const Impl&) { pFiler->writeInt32(90, Impl::kClassVersion); }
};

// The head of a DXF record once the subclass marker is read: the version
// group must come first (67 "Invalid group code" otherwise), and another
// version makes the object a proxy.
inline WzResult readDxfVersion(WzDbDxfFiler* pFiler, std::int32_t known)
{
    if (pFiler->isAtEndOfData() || pFiler->nextGroupCode() != 90) return eInvalidGroupCode;
    return pFiler->readInt32() != known ? eMakeMeProxy : eOk;
}
} // namespace wzpaths
