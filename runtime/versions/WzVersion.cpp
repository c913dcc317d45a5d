/*
 * Returns a fixed banner whose 4.03 must be kept matching kWzReleaseMajor and kWzReleaseMinor by
 * hand.
 */
#include "runtime/versions/WzVersion.h"

const char* wzVersionLine()
{
    return "Wz drawing engine 4.03: runtime kernel";
}
