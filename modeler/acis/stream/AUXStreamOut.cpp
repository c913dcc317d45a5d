#include "modeler/acis/stream/AUXStreamOut.h"

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/records/AUXLogical.h"
#include "modeler/acis/stream/AUXStreamBufWZOut.h"
#include "modeler/acis/stream/AcisHeaderInfo.h"
#include "modeler/acis/stream/AcisTransformData.h"

namespace ACIS
{
AUXStreamOut& AUXStreamOut::writeInterval(const WzGeInterval& interval)
{
    if (before(m_version, kAcisV106))
    {
        writeDouble(interval.lowerBound());
        return writeDouble(interval.upperBound());
    }
    writeLogical(AUXLogicalFiniteInterval(interval.isBoundedBelow()));
    if (interval.isBoundedBelow()) writeDouble(interval.lowerBound());
    writeLogical(AUXLogicalFiniteInterval(interval.isBoundedAbove()));
    if (interval.isBoundedAbove()) writeDouble(interval.upperBound());
    return *this;
}

AUXStreamOut& AUXStreamOut::writeHeaderInfo(const AcisHeaderInfo& header)
{
    writeString(header.productId);
    writeString(header.acisVersion);
    writeString(header.date);
    writeNewLine();
    writeDouble(header.unitsScale);
    writeDouble(header.absoluteResolution);
    writeDouble(header.normalResolution);
    return writeNewLine();
}

AUXStreamOut& AUXStreamOut::writeTransform(const AcisTransformData& transform)
{
    writeMatrix(transform.matrix);
    writeDouble(transform.scale);
    writeLogical(transform.rotate);
    writeLogical(transform.reflect);
    return writeLogical(transform.shear);
}

AUXStreamOut& AUXStreamOut::writeMatrix(const WzGeMatrix3d& m)
{
    for (unsigned column = 0; column < 3; ++column) writeVector(WzGeVector3d(m(0, column), m(1, column), m(2, column)));
    return writeVector(WzGeVector3d(m(0, 3), m(1, 3), m(2, 3)));
}

AUXStreamOut& AUXStreamOut::writeEndOfAcisData()
{
    writeRecordName("End-of-ACIS-data");
    return writeNewLine();
}

AUXStreamOut& AUXStreamOut::writeEndOfAsmData()
{
    writeRecordName("End-of-ASM-data");
    return writeNewLine();
}

std::int64_t AUXStreamOut::position()
{
    return m_pBuffer->position();
}

void AUXStreamOut::truncate()
{
    m_pBuffer->truncate();
}

void AUXStreamOut::seek(std::int64_t offset, std::int32_t whence)
{
    m_pBuffer->seek(offset, whence);
}
} // namespace ACIS
