#pragma once
// The progress record handed to the stream readers: the host's meter, the
// steps this record has advanced it, and the database whose host services
// gave the meter. Each stream of a sheet gets its own copy, counting from 0.

#include <cstdint>

class WzDbHostAppProgressMeter;
class WzDbDatabase;

namespace HV_DWF_IMPORT {

struct DwfProgress
{
    WzDbHostAppProgressMeter* meter = nullptr;
    std::int32_t steps = 0;
    WzDbDatabase* database = nullptr;

    // Advances the meter one step at a time until steps reaches the target.
    void advanceTo(std::int64_t target);
};

} // namespace HV_DWF_IMPORT
