#pragma once
// Receiver of the sweep line's stops. Its implementations belong to the caller
// of runSweepLine (the hatch stroke generator among them).

#include "geometry/base/WzGePoint2d.h"
#include "geometry/sweep/WzGeSwLnEvent.h"
#include "geometry/sweep/WzGeSwLnStatus.h"

class WzGeSwLnEventCatcher
{
public:
    virtual ~WzGeSwLnEventCatcher() = default;

    // Called once per event, in sweep order, before the event is applied.
    // status holds exactly the segments active between the previous event and
    // this one, bottom to top (segments meeting at eventPoint in the order they
    // had just before it). The receiver must change neither the status nor the
    // segment array; an exception thrown here ends the sweep and passes on.
    virtual void processEvent(const WzGePoint2d& eventPoint, const WzGeSwLnStatus& status,
                              const WzGeSwLnEvent& event) = 0;
};
