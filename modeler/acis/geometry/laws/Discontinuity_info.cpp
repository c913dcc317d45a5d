/*
 * Copies, reads and writes three lists of doubles, each stored as its count followed by its
 * values; the reader and the writer must keep the same list order.
 */
#include "modeler/acis/geometry/laws/Discontinuity_info.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
Discontinuity_info& Discontinuity_info::operator=(const Discontinuity_info& source)
{
    setFile(source.file());
    for (int i = 0; i < 3; ++i) m_values[i] = source.m_values[i];
    return *this;
}

AUXStreamIn& Discontinuity_info::readFrom(AUXStreamIn& in)
{
    for (std::vector<double>& list : m_values)
    {
        std::int32_t count = 0;
        in.readLong(count);
        // The check has to come before reserve, where a negative count cast to std::size_t would
        // ask for an enormous allocation. Clearing the list makes a repeated read replace the old
        // values.
        in.checkCount(count, 1);
        list.clear();
        list.reserve(std::size_t(count));
        for (std::int32_t i = 0; i < count; ++i)
        {
            double v = 0.0;
            in.readDouble(v);
            list.push_back(v);
        }
    }
    return in;
}

AUXStreamOut& Discontinuity_info::writeTo(AUXStreamOut& out)
{
    for (const std::vector<double>& list : m_values)
    {
        out.writeLong(static_cast<std::int32_t>(list.size()));
        for (double v : list) out.writeDouble(v);
        out.writeNewLine();
    }
    return out;
}
} // namespace ACIS
