/*
 * Implements the read half of the filer: the value list is expanded once more with a body that
 * throws eNotApplicable, so value reads and readBytes() refuse alike.
 */
#include "database/filing/WzDbWriteOnlyFiler.h"

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

#define WZ_FILER_VALUE(Name, Type, Param) \
    Type WzDbWriteOnlyDwgFiler::read##Name() { throw WzError(eNotApplicable); }
#include "database/filing/WzDbFilerValues.def"
void WzDbWriteOnlyDwgFiler::readBytes(void*, std::uint32_t) { throw WzError(eNotApplicable); }
