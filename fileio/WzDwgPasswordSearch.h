#pragma once
// How the reader of a protected drawing finds its password: a password given
// with the read request is the only one tried; otherwise the host services'
// cache is tried in order, then the host is asked (a bounded number of
// times) until it gives a password that passes, which joins the cache.
// Whether a password passes is the decryption's test, handed in.

#include <chrono>
#include <functional>

#include "runtime/text/WzString.h"

class WzDbHostAppServices;

using WzPasswordTest = std::function<bool(const WzString& password)>;

// How often the host is asked for a drawing's password before the read gives up.
inline constexpr int kWzMaxPasswordQuestions = 8;

// The password that passes. A given password that fails throws 307 "The
// password is incorrect" after the delay (which slows guessing); a host that
// answers no (or no host) throws 306 ".dwg file is encrypted"; a host whose
// every answer fails throws 307 once it was asked kWzMaxPasswordQuestions
// times. No password is written anywhere but the cache.
WzString wzFindDrawingPassword(WzDbHostAppServices* pServices, const WzString& drawingName,
                               const WzString& givenPassword, const WzPasswordTest& test,
                               std::chrono::milliseconds wrongPasswordDelay = std::chrono::milliseconds(2000));
