#pragma once

// Release of the engine, as the library information reports it.
inline constexpr int kWzReleaseMajor = 4;
inline constexpr int kWzReleaseMinor = 3;

// One line naming the engine, its release and what it can do so far.
const char* wzVersionLine();
