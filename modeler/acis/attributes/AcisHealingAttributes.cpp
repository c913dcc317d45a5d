#include "modeler/acis/attributes/AcisHealingAttributes.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisVersions.h"

namespace ACIS
{
void readHealingFlag(AUXStreamIn& in, AUXLogicalTF& flag)
{
    flag.setValue(false);
    if (before(in.version(), kAcisV500)) return;
    const std::int64_t at = in.position();
    try
    {
        in.readLogical(flag);
    }
    catch (const ABException&)
    {
        // No flag: what was read instead is left for the record end.
        in.seek(at, 0);
        flag.setValue(false);
    }
}

void writeHealingFlag(AUXStreamOut& out, const AUXLogicalTF& flag)
{
    if (since(out.version(), kAcisV500)) out.writeLogical(flag);
}
} // namespace ACIS
