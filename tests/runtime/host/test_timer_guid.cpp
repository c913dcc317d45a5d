/*
 * Checks timers and GUID values through their public calls. One shared routine drives a timer
 * through starting, stopping, clearing and shutting down, and each way of making a timer is run
 * through it; it expects a timer that is stopped and has no running time. The GUID tests take one
 * known byte pattern to text and back, then try text that must be refused and freshly created
 * identifiers.
 */
#include "platform/WzPlatformGuid.h"
#include "platform/WzPlatformTime.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzGuidValue.h"
#include "runtime/host/WzPerfTimer.h"
#include "runtime/text/WzString.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace
{
// Narrows unit by unit, which loses nothing only because GUID text is plain ASCII.
std::string guidText(const WzString& s)
{
    std::string out;
    for (int i = 0; i < s.getLength(); ++i)
        out.push_back(static_cast<char>(s.chars()[i]));
    return out;
}

void timerSleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Exercises one timer; both kinds must answer the same way.
void checkPerfTimer(WzPerfTimerBase& timer)
{
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.runningSeconds(), 0.0);
    timer.start();
    EXPECT_TRUE(timer.isRunning());
    // A run enters the elapsed total only at stop; until then it shows through the running calls
    // alone.
    EXPECT_EQ(timer.elapsedSeconds(), 0.0);
    EXPECT_EQ(timer.elapsedMilliseconds(), 0);
    timerSleepMs(20);
    timer.start(); // a second start does not move the start count
    timer.clear(); // nor does clear while running
    timerSleepMs(20);
    // Two sleeps of 20 ms make about 40, and 35 leaves room for a coarse clock. Had the second
    // start moved the start count, only about 20 would show.
    EXPECT_GE(timer.runningMilliseconds(), 35);
    EXPECT_GE(timer.runningSeconds(), 0.035);
    timer.stop();
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.runningMilliseconds(), 0);
    const double seconds = timer.elapsedSeconds();
    EXPECT_GE(seconds, 0.035);
    EXPECT_LT(seconds, 5.0);
    // A tolerance of 1 lets the millisecond count be cut to a whole number.
    EXPECT_NEAR(static_cast<double>(timer.elapsedMilliseconds()), seconds * 1000.0, 1.0);
    timer.stop(); // stopping a stopped timer changes nothing
    EXPECT_EQ(timer.elapsedSeconds(), seconds);
    timer.clear();
    EXPECT_EQ(timer.elapsedSeconds(), 0.0);
    timer.shutDown();
    EXPECT_EQ(timer.elapsedSeconds(), 0.0);
}
} // namespace

TEST(WzPerfTimer, HighResolution)
{
    std::unique_ptr<WzPerfTimerBase> timer(createPerfTimer());
    checkPerfTimer(*timer);
}

TEST(WzPerfTimer, FallsBackToMillisecondsWithoutCounter)
{
    wz::platform::setHighResolutionCounterDisabled(true);
    std::unique_ptr<WzPerfTimerBase> timer(createPerfTimer());
    // The switch outlives this test, so it is set back before the checks run.
    wz::platform::setHighResolutionCounterDisabled(false);
    checkPerfTimer(*timer);

    WzPerfTimer_ ms;
    ms.initialize();
    checkPerfTimer(ms);
}

TEST(WzGuidValue, TextForms)
{
    WzGuidValue g;
    // The first three fields are stored low byte first, so 00 11 22 33 prints as 33221100 and 44
    // 55 as 5544; the last eight bytes print in storage order.
    const std::uint8_t bytes[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                    0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    std::memcpy(g.bytes(), bytes, 16);
    const char* forms[] = {
        "33221100554477668899aabbccddeeff",
        "33221100-5544-7766-8899-aabbccddeeff",
        "{33221100-5544-7766-8899-aabbccddeeff}",
        "(33221100-5544-7766-8899-aabbccddeeff)",
        "{33221100,5544,7766,{88,99,aa,bb,cc,dd,ee,ff}}",
    };
    for (int form = 0; form < 5; ++form)
        EXPECT_EQ(guidText(g.formatGuid(form)), forms[form]) << form;
    // Form 4 is left out because parseGuid refuses it.
    for (int form = 0; form < 4; ++form)
    {
        WzGuidValue back;
        EXPECT_TRUE(back.parseGuid(g.formatGuid(form))) << form;
        EXPECT_EQ(back, g) << form;
    }
    WzGuidValue upper;
    EXPECT_TRUE(upper.parseGuid(WzString(u"{33221100-5544-7766-8899-AABBCCDDEEFF}")));
    EXPECT_EQ(upper, g);

    try
    {
        g.formatGuid(5);
        ADD_FAILURE() << "form 5 accepted";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotHandled);
    }

    WzGuidValue packed;
    packed.packGuid(0x33221100u, 0x5544, 0x7766, bytes + 8);
    EXPECT_EQ(packed, g);
    EXPECT_EQ(packed.data1(), 0x33221100u);
    EXPECT_TRUE(wzNullGuid().isNull());
    EXPECT_EQ(guidText(wzNullGuid().formatGuid(1)), "00000000-0000-0000-0000-000000000000");
}

TEST(WzGuidValue, BadTextIsRefusedCleanly)
{
    // The last entry has the right length of 32 but begins with two Arabic-Indic threes, so only
    // the digit check can refuse it.
    const char16_t* bad[] = {
        u"", u"{}", u"3322110055447766",                    // too short
        u"33221100554477668899aabbccddeeff00",               // too long
        u"33221100-5544-7766-8899-aabbccddeefg",             // not hexadecimal
        u"{33221100,5544,7766,{88,99,aa,bb,cc,dd,ee,ff}}",   // form 4 keeps its commas
        u"33221100 5544 7766 8899 aabbccddeeff",
        u"\u0663\u0663221100554477668899aabbccddeeff",
    };
    for (const char16_t* text : bad)
    {
        WzGuidValue g;
        // A byte other than zero beforehand shows that a failed parse clears the value rather than
        // leaving it alone.
        g.bytes()[3] = 0x42;
        EXPECT_FALSE(g.parseGuid(WzString(text)));
        EXPECT_TRUE(g.isNull());
    }
}

TEST(WzGuidValue, CreatedIdentifiersAreRandomVersion4)
{
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        wz::platform::Guid p = wz::platform::createGuid();
        WzGuidValue g;
        g.packGuid(p.data1, p.data2, p.data3, p.data4);
        // The top four bits of data3 hold the version, and the top two bits of byte 8 must be 10,
        // the standard variant.
        EXPECT_EQ(g.data3() >> 12, 4);
        EXPECT_EQ(g.bytes()[8] & 0xC0, 0x80);
        // insert reports false in second when the text is already in the set, so a repeated
        // identifier fails here.
        EXPECT_TRUE(seen.insert(guidText(g.formatGuid(0))).second);
    }
}
