#pragma once
// Value types of the header and dimension variables, named by the type tags of
// the variable tables (WzDbHeaderVars.def, WzDimVars.def): WzHv::Double is the
// stored form, WzHv::Double_In the setter's argument form.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzDateTime.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"

namespace WzHv
{
using Double = double;
using Bool = std::uint8_t;  // one byte: a setter can be handed (and refuse) 2
using Int8 = std::uint8_t;
using Int16 = std::int16_t;
using Enum = std::int32_t;
// An enumeration whose undo record keeps 16 bits (LOFTNORMALS, TIMEZONE).
using Enum16 = std::int32_t;
using Int32 = std::int32_t;
using UInt64 = std::uint64_t;
using Point2d = WzGePoint2d;
using Point3d = WzGePoint3d;
using Vector3d = WzGeVector3d;
using Id = WzDbObjectId;
using String = WzString;
using Color = WzCmColor;
using Transparency = std::uint32_t;
using Date = WzDateTime;
// The current annotation scale (a counted reference).
using Scale = WzRxObjectPtr;

using Double_In = double;
using Bool_In = std::uint8_t;
using Int8_In = std::uint8_t;
using Int16_In = std::int16_t;
using Enum_In = std::int32_t;
using Enum16_In = std::int32_t;
using Int32_In = std::int32_t;
using UInt64_In = std::uint64_t;
using Point2d_In = const WzGePoint2d&;
using Point3d_In = const WzGePoint3d&;
using Vector3d_In = const WzGeVector3d&;
using Id_In = const WzDbObjectId&;
using String_In = const WzString&;
using Color_In = const WzCmColor&;
using Transparency_In = std::uint32_t;
using Date_In = const WzDateTime&;
using Scale_In = WzRxObject*;
} // namespace WzHv

// Colour defaults named by the tables.
WzCmColor wzHvColorByLayer();
WzCmColor wzHvColorByBlock();
WzCmColor wzHvColorNone();
