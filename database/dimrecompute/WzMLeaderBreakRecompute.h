#pragma once
// What the recompute module attaches to the multileader class: the leader
// breaks. Where the objects of the multileader's break data cross a leader
// line segment or a landing, the segment gets gaps of the style's break size,
// stored on the multileader as break start and end points; nothing else of
// the multileader changes.

#include "database/multileader/WzDbMLeaderRecompute.h"
#include "runtime/objects/WzRxObject.h"

class WzDbMLeaderRecomputePEImpl : public WzRxObject, public WzDbMLeaderRecomputer
{
public:
    // Lives as long as the module: references change nothing.
    void addReference() override {}
    void releaseReference() override {}

    // 0 when the breaks were recomputed; 4 "Not applicable" (nothing
    // changed) without break data or when the multileader style does not
    // open; a break setter's code as it comes. A crossing reference that
    // opens nothing or no entity adds no gap and is reported once.
    WzResult recompute(WzDbMLeader* pLeader) override;
};
