// The password cache of the host services: order, duplicates, iterators that
// see later additions and outlive every other holder, and no clear text kept.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/host/WzPwdCache.h"
#include "runtime/text/WzString.h"
#include "support/WzTestSupport.h"

namespace password_cache_test
{
using wztest::narrow;

std::vector<std::string> all(WzPwdCacheImpl* pCache)
{
    std::vector<std::string> out;
    for (const WzSmartPtr<WzPwdIteratorImpl> it = pCache->newIterator(); !it->done(); it->next())
    {
        WzString password;
        it->get(password);
        out.push_back(narrow(password));
    }
    return out;
}

// Whether the UTF-16 text lies anywhere in the bytes.
bool holdsText(const std::vector<char16_t>& bytes, const std::u16string& text)
{
    if (text.empty() || bytes.size() < text.size()) return false;
    for (std::size_t i = 0; i + text.size() <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, text.data(), text.size() * sizeof(char16_t)) == 0) return true;
    return false;
}

TEST(PasswordCacheTest, PasswordsComeBackInOrderDuplicatesKept)
{
    const WzSmartPtr<WzPwdCacheImpl> pCache = wzCreatePasswordCache();
    EXPECT_TRUE(all(pCache.get()).empty());
    pCache->add(WzString(u"first"));
    pCache->add(WzString(u"s\u00e9cond"));
    pCache->add(WzString(u"first"));
    pCache->add(WzString());
    EXPECT_EQ(all(pCache.get()), (std::vector<std::string>{"first", "s\xc3\xa9" "cond", "first", ""}));
    // A password with a zero inside keeps its length.
    const char16_t withZero[] = {u'a', 0, u'b'};
    pCache->add(WzString(withZero, 3));
    WzString back;
    ASSERT_TRUE(pCache->copyAt(4, back));
    EXPECT_EQ(back.getLength(), 3);
}

TEST(PasswordCacheTest, IteratorsSeeLaterAdditionsAndKeepTheirCache)
{
    WzSmartPtr<WzPwdCacheImpl> pCache = wzCreatePasswordCache();
    pCache->add(WzString(u"one"));
    const WzSmartPtr<WzPwdIteratorImpl> it = pCache->newIterator();
    it->next();
    EXPECT_TRUE(it->done());
    // Past the end the target stays as it was.
    WzString target(u"unchanged");
    it->get(target);
    EXPECT_EQ(narrow(target), "unchanged");
    // An addition after the iterator was made is visited while it has not
    // passed the end.
    pCache->add(WzString(u"two"));
    EXPECT_FALSE(it->done());
    it->get(target);
    EXPECT_EQ(narrow(target), "two");
    // The iterator holds its cache: dropping every other reference keeps it.
    pCache.release();
    it->get(target);
    EXPECT_EQ(narrow(target), "two");
    it->next();
    EXPECT_TRUE(it->done());
}

TEST(PasswordCacheTest, TheCacheHoldsNoClearText)
{
    // What the cache stores of a password (what a memory dump would show)
    // holds no run of its characters; the clear text comes back whole.
    const WzSmartPtr<WzPwdCacheImpl> pCache = wzCreatePasswordCache();
    const std::u16string secret = u"Tr0ub4dor&3-horse";
    pCache->add(WzString(secret.c_str()));
    WzString back;
    ASSERT_TRUE(pCache->copyAt(0, back));
    EXPECT_EQ(std::u16string(back.chars()), secret);
    std::vector<char16_t> stored;
    ASSERT_TRUE(pCache->maskedAt(0, stored));
    EXPECT_EQ(stored.size(), secret.size());
    EXPECT_FALSE(holdsText(stored, secret));
}

TEST(PasswordCacheTest, HostServicesMakeOneCacheOnFirstRequest)
{
    WzStaticRxObject<HvHostAppServices> services;
    const WzRxObjectPtr p1 = services.passwordCache();
    const WzRxObjectPtr p2 = services.passwordCache();
    ASSERT_TRUE(p1);
    EXPECT_EQ(p1.get(), p2.get());
    EXPECT_TRUE(dynamic_cast<WzPwdCacheImpl*>(p1.get()));
    // No dialog on this system: the host answers no.
    WzString password(u"kept");
    EXPECT_FALSE(services.getPassword(WzString(u"a.dwg"), password));
}
} // namespace password_cache_test
