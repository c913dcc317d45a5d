#pragma once
// The clock every "now" of WzDateTime reads (local date and time): the
// operating system's unless a host or a test puts another in its place.

class WzDateTime;

using WzClockFunction = void (*)(WzDateTime& localNow);

// Puts a clock in place (null: the operating system's again) and answers the
// one it replaces.
WzClockFunction setClockFunction(WzClockFunction clock) noexcept;
