#pragma once
// Test helpers: an error handler that returns (recording the codes) instead of
// throwing, installed for the lifetime of a scope.

#include <numbers>
#include <vector>

#include "geometry/base/WzGeSettings.h"

class ScopedReturningHandler
{
public:
    ScopedReturningHandler() : m_previous(WzGeSettings::errorHandler)
    {
        codes().clear();
        WzGeSettings::errorHandler = &record;
    }
    ~ScopedReturningHandler() { WzGeSettings::errorHandler = m_previous; }
    ScopedReturningHandler(const ScopedReturningHandler&) = delete;
    ScopedReturningHandler& operator=(const ScopedReturningHandler&) = delete;

    static std::vector<WzResult>& codes()
    {
        static std::vector<WzResult> s;
        return s;
    }

private:
    static void record(WzResult code) { codes().push_back(code); }
    WzGeSettings::ErrorHandler m_previous;
};

inline constexpr double kPi = std::numbers::pi;
using Codes = std::vector<WzResult>;
