/*
 * Reads composite values for ACIS records, such as intervals, matrices and headers, by calling the
 * stream's simple readers in the order the fields are stored. It also guards against bad counts
 * and too deep nesting. Position and seek are passed straight to the buffer.
 */
#include "modeler/acis/stream/AUXStreamIn.h"

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/records/AUXLogical.h"
#include "modeler/acis/stream/AUXStreamBufWZIn.h"
#include "modeler/acis/stream/AcisHeaderInfo.h"
#include "modeler/acis/stream/AcisTransformData.h"

namespace ACIS
{
// Call this before allocating for a count read from the data. Each token takes at least one
// character and a separator, so 3 items of 2 tokens need at least 6 * 2 - 1 = 11 bytes.
void AUXStreamIn::checkCount(std::int64_t count, std::int64_t tokensPerItem)
{
    if (count < 0 || tokensPerItem < 1) throw ABException(kAbBadToken);
    if (count == 0) return;
    // The cap keeps the product below within 64 bits for small token counts.
    if (static_cast<std::uint64_t>(count) > (std::uint64_t(1) << 40)) throw ABException(kAbBadToken);
    // The last token may end the data without a separator.
    const std::uint64_t least = static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(tokensPerItem) * 2 - 1;
    if (least > m_pBuffer->remaining()) throw ABException(kAbBadToken);
}

void AUXStreamIn::enterNesting()
{
    // Tested before counting, so a refused level leaves m_nesting unchanged.
    if (m_nesting >= kMaxNesting) throw ABException(kAbBadToken);
    ++m_nesting;
}

AUXStreamIn& AUXStreamIn::readHistoryEndMarker()
{
    static const char kMarker[] = "End-of-ACIS-History-Section";
    // sizeof includes the terminator, so a zero byte must follow the 27 characters.
    for (std::size_t i = 0; i < sizeof kMarker; ++i)
        if (m_pBuffer->readByte() != static_cast<std::uint8_t>(kMarker[i])) throw ABException(kAbBadToken);
    return *this;
}

AUXStreamIn& AUXStreamIn::readInterval(WzGeInterval& interval)
{
    // Streams before this version store both bounds with no flags.
    if (before(m_version, kAcisV106))
    {
        double lower = 0, upper = 0;
        readDouble(lower);
        readDouble(upper);
        interval.set(lower, upper);
        return *this;
    }
    AUXLogicalFiniteInterval finite;
    readLogical(finite);
    // Each bound follows its own flag. When the flag is off no number is stored, and the interval
    // keeps the bound the caller gave it.
    if (finite.value())
    {
        double lower = 0;
        readDouble(lower);
        interval.setLower(lower);
    }
    readLogical(finite);
    if (finite.value())
    {
        double upper = 0;
        readDouble(upper);
        interval.setUpper(upper);
    }
    return *this;
}

AUXStreamIn& AUXStreamIn::readHeaderInfo(AcisHeaderInfo& header)
{
    // The reads must stay in this order, since the fields carry no names to find them by.
    readString(header.productId);
    readString(header.acisVersion);
    readString(header.date);
    readDouble(header.unitsScale);
    readDouble(header.absoluteResolution);
    return readDouble(header.normalResolution);
}

AUXStreamIn& AUXStreamIn::readTransform(AcisTransformData& transform)
{
    readMatrix(transform.matrix);
    readDouble(transform.scale);
    readLogical(transform.rotate);
    readLogical(transform.reflect);
    return readLogical(transform.shear);
}

AUXStreamIn& AUXStreamIn::readMatrix(WzGeMatrix3d& matrix)
{
    WzGeVector3d x, y, z, origin;
    readVector(x);
    readVector(y);
    readVector(z);
    readVector(origin);
    // The origin is stored last but passed first, and as a point, not a vector.
    matrix.setCoordSystem(WzGePoint3d(origin.x, origin.y, origin.z), x, y, z);
    return *this;
}

std::int64_t AUXStreamIn::position()
{
    return m_pBuffer->position();
}

void AUXStreamIn::seek(std::int64_t offset, std::int32_t whence)
{
    m_pBuffer->seek(offset, whence);
}
} // namespace ACIS
