#include "database/filing/WzDbWriteOnlyFiler.h"

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

bool WzDbWriteOnlyDwgFiler::readBool() { throw WzError(eNotApplicable); }
WzString WzDbWriteOnlyDwgFiler::readString() { throw WzError(eNotApplicable); }
void WzDbWriteOnlyDwgFiler::readBytes(void*, std::uint32_t) { throw WzError(eNotApplicable); }
std::int8_t WzDbWriteOnlyDwgFiler::readInt8() { throw WzError(eNotApplicable); }
std::uint8_t WzDbWriteOnlyDwgFiler::readUInt8() { throw WzError(eNotApplicable); }
std::int16_t WzDbWriteOnlyDwgFiler::readInt16() { throw WzError(eNotApplicable); }
std::int32_t WzDbWriteOnlyDwgFiler::readInt32() { throw WzError(eNotApplicable); }
std::int64_t WzDbWriteOnlyDwgFiler::readInt64() { throw WzError(eNotApplicable); }
std::uint64_t WzDbWriteOnlyDwgFiler::readAddress() { throw WzError(eNotApplicable); }
double WzDbWriteOnlyDwgFiler::readDouble() { throw WzError(eNotApplicable); }
std::uint64_t WzDbWriteOnlyDwgFiler::readHandle() { throw WzError(eNotApplicable); }
WzDbObjectId WzDbWriteOnlyDwgFiler::readSoftOwnershipId() { throw WzError(eNotApplicable); }
WzDbObjectId WzDbWriteOnlyDwgFiler::readHardOwnershipId() { throw WzError(eNotApplicable); }
WzDbObjectId WzDbWriteOnlyDwgFiler::readHardPointerId() { throw WzError(eNotApplicable); }
WzDbObjectId WzDbWriteOnlyDwgFiler::readSoftPointerId() { throw WzError(eNotApplicable); }
WzGePoint2d WzDbWriteOnlyDwgFiler::readPoint2d() { throw WzError(eNotApplicable); }
WzGePoint3d WzDbWriteOnlyDwgFiler::readPoint3d() { throw WzError(eNotApplicable); }
WzGeVector2d WzDbWriteOnlyDwgFiler::readVector2d() { throw WzError(eNotApplicable); }
WzGeVector3d WzDbWriteOnlyDwgFiler::readVector3d() { throw WzError(eNotApplicable); }
WzGeScale3d WzDbWriteOnlyDwgFiler::readScale3d() { throw WzError(eNotApplicable); }
