#pragma once
// What the dimension block recompute module attaches to the multileader
// class under "WzDbMLeaderRecomputePE": it recomputes a multileader's breaks.

#include "runtime/objects/WzRxObject.h"

class WzDbMLeader;

class WzDbMLeaderRecomputer
{
public:
    virtual ~WzDbMLeaderRecomputer() = default;
    virtual WzResult recompute(WzDbMLeader* pLeader) = 0;
};
