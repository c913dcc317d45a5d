// Drawable overrules asked by several drawing threads at once.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "GiFixture.h"
#include "gi/WzGiDrawable.h"

namespace gi_drawable_overrule_thread_safety_test
{
using GiDrawableOverruleThreadSafetyTest = GiRuntimeTest;

// A drawable whose own step answers its tag, so that a call that reaches the
// end of the chain shows which drawable it ended in.
class TaggedDrawable : public WzGiDrawable
{
public:
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return m_tag; }
    std::uint32_t m_tag = 0;
};

class FirstDrawable : public TaggedDrawable
{
    WZ_RX_DECLARE_MEMBERS(FirstDrawable)
};
WZ_RX_DEFINE_MEMBERS_FULL(FirstDrawable, WzGiDrawable, u"GiTestFirstThreadedDrawable", nullptr, 0, 0, 0, u"", u"", 0)

class SecondDrawable : public TaggedDrawable
{
    WZ_RX_DECLARE_MEMBERS(SecondDrawable)
};
WZ_RX_DEFINE_MEMBERS_FULL(SecondDrawable, WzGiDrawable, u"GiTestSecondThreadedDrawable", nullptr, 0, 0, 0, u"", u"",
                          0)

// Adds its digit in front of what the rest of the chain answers.
class DigitOverrule : public WzGiDrawableOverrule
{
public:
    explicit DigitOverrule(std::uint32_t digit) : m_digit(digit) {}
    bool isApplicable(const WzRxObject*) const override { return true; }
    std::uint32_t setAttributes(WzGiDrawable* pSubject, WzGiDrawableTraits* pTraits) override
    {
        return m_digit * 1000u + WzGiDrawableOverrule::setAttributes(pSubject, pTraits);
    }
    std::uint32_t m_digit;
};

// The shared overrule follows another in one class's chain and leads in the
// other's, so each class passes the call on from it to a different place.
TEST_F(GiDrawableOverruleThreadSafetyTest, ChainsSharingAnOverruleAnswerAsOnOneThread)
{
    FirstDrawable::rxInit();
    SecondDrawable::rxInit();
    WzStaticRxObject<DigitOverrule> leading(1);
    WzStaticRxObject<DigitOverrule> shared(2);
    WzStaticRxObject<DigitOverrule> trailing(3);
    WzRxClass* pFirst = FirstDrawable::desc();
    WzRxClass* pSecond = SecondDrawable::desc();
    ASSERT_TRUE(pFirst->addOverrule(WzGiDrawableOverrule::kListKind, &leading));
    ASSERT_TRUE(pFirst->addOverrule(WzGiDrawableOverrule::kListKind, &shared));
    ASSERT_TRUE(pSecond->addOverrule(WzGiDrawableOverrule::kListKind, &shared));
    ASSERT_TRUE(pSecond->addOverrule(WzGiDrawableOverrule::kListKind, &trailing));
    WzSmartPtr<FirstDrawable> first = WzRxObjectImpl<FirstDrawable>::createObject();
    WzSmartPtr<SecondDrawable> second = WzRxObjectImpl<SecondDrawable>::createObject();
    first->m_tag = 7;
    second->m_tag = 8;
    WzRxOverrule::setIsOverruling(true);

    // One thread: leading, shared, own step; shared, trailing, own step.
    // A shared overrule passing on as the other chain left it gives 2007 or 3007.
    const std::uint32_t kFirst = 1000u + 2000u + 7u;
    const std::uint32_t kSecond = 2000u + 3000u + 8u;
    ASSERT_EQ(first->setAttributes(nullptr), kFirst);
    ASSERT_EQ(second->setAttributes(nullptr), kSecond);

    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::vector<int> wrong(kThreads, 0);
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kRounds; ++i)
                {
                    const bool bFirst = ((i + t) & 1) == 0;
                    const std::uint32_t answer =
                        bFirst ? first->setAttributes(nullptr) : second->setAttributes(nullptr);
                    if (answer != (bFirst ? kFirst : kSecond)) ++wrong[t];
                }
            });
        for (std::thread& th : threads) th.join();
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;

    WzRxOverrule::setIsOverruling(false);
    pFirst->clearOverrules();
    pSecond->clearOverrules();
    SecondDrawable::rxUninit();
    FirstDrawable::rxUninit();
}
}  // namespace gi_drawable_overrule_thread_safety_test
