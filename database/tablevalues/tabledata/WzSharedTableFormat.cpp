#include "database/tablevalues/tabledata/WzSharedTableFormat.h"

const WzCellStyle& WzSharedTableFormat::defaultFormat() noexcept
{
    static const WzCellStyle kDefault;
    return kDefault;
}
