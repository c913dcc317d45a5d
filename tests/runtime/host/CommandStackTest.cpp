/*
 * Checks the command stack: how a name finds its command, how groups are ordered, listed and
 * removed, and what reactors hear when commands are added, run or removed. The command functions
 * and the Reactor class write to one global event list, and tests compare that list to prove the
 * order of calls. The fixture starts the runtime before each test and shuts it down afterwards, so
 * each test begins with a newly started runtime and an empty list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/host/WzEdCommandStack.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/text/WzString.h"
#include "support/WzTestSupport.h"

namespace cmdstack_test
{
using wztest::narrow;
// Shared by the command functions and all reactors, so entries from different sources appear in
// the order in which they happened.
std::vector<std::string> g_events;

void runG1(WzEdCommandContext*) { g_events.push_back("ran G1"); }
void runG2(WzEdCommandContext*) { g_events.push_back("ran G2"); }
// This function and the next leave by exception without an event of their own, so the list shows
// only what the reactors were told.
void cancelling(WzEdCommandContext*) { throw WzEdCancel(); }
void failing(WzEdCommandContext*) { throw WzError(eInvalidInput); }

// Writes each notification to the event list under its tag, which tells several reactors apart.
// The public fields let a test make it remove another reactor, supply a command for an unknown
// name or throw while a failure is being reported.
class Reactor : public WzRxObjectImpl<WzEdCommandStackReactor>
{
public:
    explicit Reactor(const char* tag) : m_tag(tag) {}
    void onCommandAdded(WzEdCommand* p) override
    {
        log("added", p);
        // Removes the other reactor while the stack is still going through its reactors for this
        // very notification.
        if (m_pVictim) registeredCommands()->removeReactor(m_pVictim);
    }
    void onCommandRemoving(WzEdCommand* p) override { log("removing", p); }
    void onCommandStarting(WzEdCommand* p, WzEdCommandContext*) override { log("starting", p); }
    void onCommandFinished(WzEdCommand* p, WzEdCommandContext*) override { log("finished", p); }
    void onCommandCancelled(WzEdCommand* p, WzEdCommandContext*) override { log("cancelled", p); }
    void onCommandFailed(WzEdCommand* p, WzEdCommandContext*) override
    {
        log("failed", p);
        if (m_bThrowOnFailure) throw WzError(eNotApplicable);
    }
    WzEdCommandPtr resolveUnknownCommand(const WzString& name, WzEdCommandContext*) override
    {
        g_events.push_back(std::string(m_tag) + " resolve " + narrow(name));
        return m_pResolve;
    }

    WzEdCommandStackReactor* m_pVictim = nullptr;
    WzEdCommandPtr m_pResolve;
    bool m_bThrowOnFailure = false;

private:
    void log(const char* what, WzEdCommand* p)
    {
        g_events.push_back(std::string(m_tag) + " " + what + " " + narrow(p->globalName()));
    }
    // Only the pointer is kept, so the tag must outlive the reactor; the tests pass string
    // literals.
    const char* m_tag;
};

class CommandStackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_events.clear();
        // A failed ASSERT in SetUp makes the test body be skipped, so no test runs without a
        // stack.
        ASSERT_TRUE(rxInitialize(&m_services));
        m_pStack = registeredCommands();
        ASSERT_TRUE(m_pStack);
    }
    void TearDown() override
    {
        // The fixture gives up its reference to the stack before the runtime is shut down.
        m_pStack = nullptr;
        rxUninitialize();
    }

    // Being a member, the services object is destroyed only after TearDown, so it is still there
    // while the runtime shuts down.
    WzStaticRxObject<RxSystemServicesImpl> m_services;
    WzEdCommandStackPtr m_pStack;
};

constexpr std::uint32_t kBoth = WzEdCommandStack::kGlobalNames | WzEdCommandStack::kLocalNames;

TEST_F(CommandStackTest, NewestGroupWinsUntilAnotherMovesToTop)
{
    m_pStack->addCommand(u"G1", u"A", u"A", 0, &runG1);
    m_pStack->addCommand(u"G2", u"A", u"A", 0, &runG2);
    // Both groups have the command. G2 was added last and wins, and the lowercase name finds it as
    // well.
    m_pStack->executeCommand(u"a", nullptr, kBoth);
    EXPECT_EQ(m_pStack->moveGroupToTop(u"G1"), eOk);
    m_pStack->executeCommand(u"A", nullptr, kBoth);
    EXPECT_EQ(g_events, (std::vector<std::string>{"ran G2", "ran G1"}));
    // An unknown group is reported by the return value and not by an exception.
    EXPECT_EQ(m_pStack->moveGroupToTop(u"G9"), eKeyNotFound);
    // Group names keep their case; command names do not.
    EXPECT_FALSE(m_pStack->lookupCommand(u"A", kBoth, u"g1"));
    EXPECT_TRUE(m_pStack->lookupCommand(u"a", kBoth, u"G1"));
}

TEST_F(CommandStackTest, DeferredAndDisabledCommands)
{
    m_pStack->addCommand(u"Late", u"X", u"X", 0, &runG2);
    m_pStack->addCommand(u"Early", u"X", u"X", WzEdCommand::kDeferred, &runG1);
    // The deferred command of the first group yields to a later group's.
    EXPECT_EQ(narrow(m_pStack->lookupCommand(u"X", kBoth)->groupName()), "Late");
    m_pStack->removeGroup(u"Late");
    // With no other candidate left, the deferred command is found after all.
    EXPECT_EQ(narrow(m_pStack->lookupCommand(u"X", kBoth)->groupName()), "Early");

    WzEdCommandPtr p = m_pStack->lookupCommand(u"X", kBoth);
    p->setDisabled(true);
    // A disabled command is still found by default. Only a lookup that asks to skip disabled
    // commands passes over it.
    EXPECT_TRUE(m_pStack->lookupCommand(u"X", kBoth));
    EXPECT_FALSE(m_pStack->lookupCommand(u"X", kBoth | WzEdCommandStack::kSkipDisabled));
    p->setDisabled(false);
    EXPECT_TRUE(m_pStack->lookupCommand(u"X", kBoth | WzEdCommandStack::kSkipDisabled));
}

TEST_F(CommandStackTest, LocalAndGlobalNames)
{
    m_pStack->addCommand(u"G", u"Global", u"Lokal", 0, &runG1);
    // Each flag searches one kind of name only, so a global name isn't found among the local ones,
    // nor the other way round.
    EXPECT_FALSE(m_pStack->lookupCommand(u"Global", WzEdCommandStack::kLocalNames));
    EXPECT_TRUE(m_pStack->lookupCommand(u"Lokal", WzEdCommandStack::kLocalNames));
    EXPECT_TRUE(m_pStack->lookupCommand(u"Global", WzEdCommandStack::kGlobalNames));
    EXPECT_FALSE(m_pStack->lookupCommand(u"Lokal", WzEdCommandStack::kGlobalNames));
}

TEST_F(CommandStackTest, DuplicatesLeaveTheStackAsItWas)
{
    WzEdCommandPtr pFirst = m_pStack->addCommand(u"G", u"A", u"LA", 0, &runG1);
    try
    {
        // The global name clashes apart from its case, while the local name is new. The addition
        // must fail as a whole and must not leave "other" behind.
        m_pStack->addCommand(u"G", u"a", u"other", 0, &runG2);
        FAIL();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eDuplicateKey);
    }
    try
    {
        // The reverse case: the global name is new and the local one clashes.
        m_pStack->addCommand(u"G", u"B", u"la", 0, &runG2);
        FAIL();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eDuplicateKey);
    }
    // The pointers are compared, so the name must still lead to the very same command object and
    // not to an equal one.
    EXPECT_EQ(m_pStack->lookupCommand(u"A", kBoth).get(), pFirst.get());
    EXPECT_FALSE(m_pStack->lookupCommand(u"B", kBoth));
    EXPECT_FALSE(m_pStack->lookupCommand(u"other", kBoth));
    int n = 0;
    for (WzRxIteratorPtr it = m_pStack->newCommandIterator(u"G"); !it->done(); it->next()) ++n;
    EXPECT_EQ(n, 1);
}

TEST_F(CommandStackTest, IteratorsAndGroupRemoval)
{
    m_pStack->addCommand(u"G1", u"A", u"A", 0, &runG1);
    m_pStack->addCommand(u"G2", u"B", u"B", 0, &runG1);
    m_pStack->addCommand(u"G2", u"C", u"C", 0, &runG1);
    m_pStack->addCommand(u"G3", u"D", u"D", 0, &runG1);
    std::vector<std::string> names;
    for (WzRxIteratorPtr it = m_pStack->newCommandIterator(); !it->done(); it->next())
    {
        WzRxObjectPtr p = it->object();
        names.push_back(narrow(static_cast<WzEdCommand*>(p.get())->globalName()));
    }
    // Listing goes through the groups in the order they were added, whereas a lookup prefers the
    // newest group.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "D"}));
    int nGroups = 0;
    for (WzRxIteratorPtr it = m_pStack->newGroupIterator(); !it->done(); it->next()) ++nGroups;
    EXPECT_EQ(nGroups, 3);

    // Removing the last command of a group removes the group.
    m_pStack->removeCommand(u"G3", u"d");
    nGroups = 0;
    for (WzRxIteratorPtr it = m_pStack->newGroupIterator(); !it->done(); it->next()) ++nGroups;
    EXPECT_EQ(nGroups, 2);
    try
    {
        // The group no longer exists, and asking for its commands throws instead of giving an
        // empty iterator.
        m_pStack->newCommandIterator(u"G3");
        FAIL();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eInvalidKey);
    }
    // The first pair names an unknown group, the second a known group without that command. Both
    // give the same code.
    for (auto args : {std::pair<const char16_t*, const char16_t*>{u"G9", u"A"}, {u"G1", u"Z"}})
    {
        try
        {
            m_pStack->removeCommand(args.first, args.second);
            FAIL();
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), eInvalidInput);
        }
    }
}

TEST_F(CommandStackTest, ReactorsHearChangesAndRuns)
{
    WzSmartPtr<Reactor> r1(new Reactor("r1"), kWzAttach);
    WzSmartPtr<Reactor> r2(new Reactor("r2"), kWzAttach);
    m_pStack->addReactor(r1.get());
    m_pStack->addReactor(r2.get());
    // Adding r1 a second time has no effect: the list below shows each event for it once.
    m_pStack->addReactor(r1.get());
    r1->m_pVictim = r2.get();  // r2 leaves before it hears of the addition
    m_pStack->addCommand(u"G", u"Run", u"Run", 0, &runG1);
    r1->m_pVictim = nullptr;
    // r2 is added again so that it hears the run and the removal.
    m_pStack->addReactor(r2.get());
    m_pStack->executeCommand(u"Run", nullptr, kBoth);
    m_pStack->removeGroup(u"G");
    // Reactors are called in the order they were added. Their starting events come before the
    // command's own entry and the finished events after it. The list has no "r2 added Run",
    // because r1 removed r2 during that notification.
    EXPECT_EQ(g_events, (std::vector<std::string>{"r1 added Run", "r1 starting Run", "r2 starting Run", "ran G1",
                                                  "r1 finished Run", "r2 finished Run", "r1 removing Run",
                                                  "r2 removing Run"}));
    m_pStack->removeReactor(r1.get());
    m_pStack->removeReactor(r2.get());
    // The list is empty after one removal per reactor, so the repeated addition of r1 left no
    // second entry.
    EXPECT_EQ(m_pStack->reactors().length(), 0u);
}

TEST_F(CommandStackTest, UnknownCommandsAndFailures)
{
    WzSmartPtr<Reactor> r(new Reactor("r"), kWzAttach);
    m_pStack->addReactor(r.get());
    // Nothing found and nobody resolves: no effect, or the unknown-command exception.
    m_pStack->executeCommand(u"Nope", nullptr, kBoth);
    EXPECT_THROW(m_pStack->executeCommand(u"Nope", nullptr, kBoth | WzEdCommandStack::kThrowIfUnknown),
                 WzEdUnknownCommand);
    g_events.clear();
    r->m_pResolve = m_pStack->addCommand(u"Hidden", u"H", u"H", 0, &runG2);
    // Adding the command was itself reported to the reactor, so the list is cleared again before
    // the run.
    g_events.clear();
    // The lookup is limited to group G, but the command the reactor supplies belongs to another
    // group and runs all the same. The run events carry its own name, H, and not the name asked
    // for.
    m_pStack->executeCommand(u"Nope", nullptr, kBoth, u"G");
    EXPECT_EQ(g_events, (std::vector<std::string>{"r resolve Nope", "r starting H", "ran G2", "r finished H"}));
    r->m_pResolve = nullptr;

    m_pStack->addCommand(u"G", u"Cancel", u"Cancel", 0, &cancelling);
    m_pStack->addCommand(u"G", u"Fail", u"Fail", 0, &failing);
    // A command without a function can be added; it fails only when it is run.
    m_pStack->addCommand(u"G", u"Empty", u"Empty", 0, nullptr);
    g_events.clear();
    // The reactor hears of a cancellation separately from a failure, and the exception still
    // reaches the caller.
    EXPECT_THROW(m_pStack->executeCommand(u"Cancel", nullptr, kBoth), WzEdCancel);
    EXPECT_THROW(m_pStack->executeCommand(u"Empty", nullptr, kBoth), WzError);
    EXPECT_EQ(g_events, (std::vector<std::string>{"r starting Cancel", "r cancelled Cancel", "r starting Empty",
                                                  "r failed Empty"}));
    // A failure while reporting a failure carries the first one along.
    r->m_bThrowOnFailure = true;
    try
    {
        // The command fails with eInvalidInput, and the reactor then throws eNotApplicable while
        // being told. The caller receives the second error with the first linked as its previous
        // error, so the original cause isn't lost.
        m_pStack->executeCommand(u"Fail", nullptr, kBoth);
        FAIL();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotApplicable);
        EXPECT_EQ(e.description().compare(u"Not applicable\n Previous error: Invalid input"), 0);
    }
    m_pStack->removeReactor(r.get());
}
}  // namespace cmdstack_test
