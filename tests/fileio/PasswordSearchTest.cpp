// The password search of a protected drawing's reader: the given password
// alone, then the cache, then the host's answers (bounded), with the errors
// of a refusal and of a wrong password.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/WzDwgPasswordSearch.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzPwdCache.h"
#include "support/WzTestSupport.h"

namespace password_search_test
{
using wztest::narrow;
using wztest::thrownCode;

// A host that answers the password question from a script: each entry is
// one answer, "" for Cancel.
class ScriptedHost : public HvHostAppServices
{
public:
    bool getPassword(const WzString& drawingName, WzString& password) override
    {
        m_asked.push_back(narrow(drawingName));
        if (m_next >= m_answers.size() || m_answers[m_next].empty())
        {
            ++m_next;
            return false;
        }
        password = WzString(m_answers[m_next++].c_str());
        return true;
    }
    std::vector<std::u16string> m_answers;
    std::size_t m_next = 0;
    std::vector<std::string> m_asked;
};

class PasswordSearchTest : public ::testing::Test
{
protected:
    // Passes "secret" only; counts the tests.
    WzPasswordTest test = [this](const WzString& p) {
        ++m_tests;
        return narrow(p) == "secret";
    };
    WzString find(const char16_t* given = u"")
    {
        return wzFindDrawingPassword(&host, WzString(u"plan.dwg"), WzString(given), test,
                                     std::chrono::milliseconds(0));
    }
    std::vector<std::string> cached()
    {
        std::vector<std::string> out;
        auto* pCache = dynamic_cast<WzPwdCacheImpl*>(host.passwordCache().get());
        for (const WzSmartPtr<WzPwdIteratorImpl> it = pCache->newIterator(); !it->done(); it->next())
        {
            WzString p;
            it->get(p);
            out.push_back(narrow(p));
        }
        return out;
    }
    WzStaticRxObject<ScriptedHost> host;
    int m_tests = 0;
};

TEST_F(PasswordSearchTest, TheHostsPasswordJoinsTheCacheAndOpensTheNextDrawing)
{
    host.m_answers = {u"wrong", u"secret"};
    EXPECT_EQ(narrow(find()), "secret");
    EXPECT_EQ(host.m_asked, (std::vector<std::string>{"plan.dwg", "plan.dwg"}));
    EXPECT_EQ(cached(), (std::vector<std::string>{"secret"}));
    // The second drawing with the same password opens from the cache.
    host.m_asked.clear();
    EXPECT_EQ(narrow(find()), "secret");
    EXPECT_TRUE(host.m_asked.empty());
    // A drawing whose password the cache does not hold: asked again, and
    // the cache keeps both in order.
    test = [](const WzString& p) { return narrow(p) == "other"; };
    host.m_answers = {u"other"};
    host.m_next = 0;
    EXPECT_EQ(narrow(find()), "other");
    EXPECT_EQ(cached(), (std::vector<std::string>{"secret", "other"}));
}

TEST_F(PasswordSearchTest, CancelFailsWithEncryptedAndLeavesTheCache)
{
    host.m_answers = {u""};
    EXPECT_EQ(thrownCode([&] { find(); }), eDwgFileIsEncrypted);
    EXPECT_EQ(m_tests, 0);
    EXPECT_TRUE(cached().empty());
    // Without host services nothing can be asked.
    EXPECT_EQ(thrownCode([&] {
                  wzFindDrawingPassword(nullptr, WzString(u"a.dwg"), WzString(), test, std::chrono::milliseconds(0));
              }),
              eDwgFileIsEncrypted);
}

TEST_F(PasswordSearchTest, AHostThatKeepsAnsweringWronglyIsAskedABoundedNumberOfTimes)
{
    host.m_answers.assign(100, u"wrong");
    EXPECT_EQ(thrownCode([&] { find(); }), eThePasswordIsIncorrect);
    EXPECT_EQ(host.m_asked.size(), std::size_t(kWzMaxPasswordQuestions));
    EXPECT_TRUE(cached().empty());
}

TEST_F(PasswordSearchTest, AGivenPasswordIsTheOnlyOneTried)
{
    host.m_answers = {u"secret"};
    EXPECT_EQ(narrow(find(u"secret")), "secret");
    // Wrong: refused without the cache or the host.
    dynamic_cast<WzPwdCacheImpl*>(host.passwordCache().get())->add(WzString(u"secret"));
    m_tests = 0;
    EXPECT_EQ(thrownCode([&] { find(u"guess"); }), eThePasswordIsIncorrect);
    EXPECT_EQ(m_tests, 1);
    EXPECT_TRUE(host.m_asked.empty());
}
} // namespace password_search_test
