#include "dwfimport/DwfProgress.h"

#include "runtime/host/WzDbHostAppServices.h"

namespace HV_DWF_IMPORT {

void DwfProgress::advanceTo(std::int64_t target)
{
    // The meter has 100 steps: a target past them would only spin.
    if (target > 100) target = 100;
    while (meter && steps < target)
    {
        meter->meterProgress();
        ++steps;
    }
}

} // namespace HV_DWF_IMPORT
