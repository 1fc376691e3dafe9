/*
 * Tests the composites that visit their children in random order, RandomSelectorNode and
 * RandomSequence. The leaves write their labels into a shared trace, and the tests check its
 * sorted contents, its ends or its size, since they do not rely on one particular order. The
 * selector draws a new order for each call, while the sequence keeps its place in the current
 * order until the round is complete. Seeding before each test makes a run repeatable.
 */
#include "behaviour_tree/Selectors.h"
#include "behaviour_tree/Sequences.h"

#include "ScriptedLeaf.h"
#include "platform/app/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace hp::test {
namespace {

using enum NodeState;

class RandomNodes : public ::testing::Test {
protected:
    // Random keeps its state between calls, so without this a test's draws would depend on which
    // tests ran before it.
    void SetUp() override { Random::InitState(2024u); }
};

// --- RandomSelectorNode ---

TEST_F(RandomNodes, SelectorTriesEveryChildOnceWhenAllFail) {
    Trace trace;
    RandomSelectorNode node(
        {Leaf(FAILURE, "a", &trace), Leaf(FAILURE, "b", &trace), Leaf(FAILURE, "c", &trace)});
    for (int i = 0; i < 20; ++i) {
        trace.clear();
        EXPECT_EQ(node.Evaluate(), FAILURE);
        // Sorting discards the order but keeps duplicates, so the comparison fails if a child is
        // skipped or tried twice.
        std::sort(trace.begin(), trace.end());
        EXPECT_EQ(trace, (Trace{"a", "b", "c"}));
    }
}

TEST_F(RandomNodes, SelectorStopsAtTheFirstAnswerOtherThanFailure) {
    for (NodeState stop : {RUNNING, SUCCESS}) {
        Trace trace;
        auto a = Leaf(FAILURE, "a", &trace), b = Leaf(stop, "b", &trace), c = Leaf(FAILURE, "c", &trace);
        RandomSelectorNode node({a, b, c});
        for (int i = 0; i < 20; ++i) {
            trace.clear();
            EXPECT_EQ(node.Evaluate(), stop);
            // Either failing leaf may come before b, or neither, but nothing may be evaluated
            // after it.
            EXPECT_EQ(trace.back(), "b");
        }
    }
}

TEST_F(RandomNodes, SelectorDrawsAFreshOrderOnEveryEvaluation) {
    Trace trace;
    RandomSelectorNode node(
        {Leaf(RUNNING, "a", &trace), Leaf(RUNNING, "b", &trace), Leaf(RUNNING, "c", &trace)});
    std::set<std::string> firsts;
    // If the three leaves are equally likely to come first, the chance that a given one never does
    // in 60 calls is (2/3)^60, about 3 in 100 billion.
    for (int i = 0; i < 60; ++i) {
        trace.clear();
        EXPECT_EQ(node.Evaluate(), RUNNING);
        ASSERT_EQ(trace.size(), 1u); // a running child was not remembered: each call picks anew
        firsts.insert(trace.front());
    }
    EXPECT_EQ(firsts, (std::set<std::string>{"a", "b", "c"}));
}

// --- RandomSequence ---

TEST_F(RandomNodes, SequenceWithOneChildNeverDrawsFromTheRandomSource) {
    Random::InitState(77u);
    // Records the first draw after this seed. The same seed is set again below, so if building or
    // evaluating the node drew a number, the final Range call would return a later draw instead.
    const int expected = Random::Range(0, 1 << 30);

    Random::InitState(77u);
    auto only = Leaf(SUCCESS);
    RandomSequence node({only});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(node.Evaluate(), SUCCESS);
    EXPECT_EQ(only->evaluations, 5);
    EXPECT_EQ(Random::Range(0, 1 << 30), expected);
}

TEST_F(RandomNodes, SequenceRunsEachChildOncePerRoundInShuffledOrders) {
    Trace trace;
    RandomSequence node({Leaf(SUCCESS, "a", &trace), Leaf(SUCCESS, "b", &trace), Leaf(SUCCESS, "c", &trace),
                         Leaf(SUCCESS, "d", &trace)});
    std::set<Trace> orders;
    for (int round = 0; round < 30; ++round) {
        trace.clear();
        EXPECT_EQ(node.Evaluate(), SUCCESS);
        // The order has to be stored before the sort below overwrites it.
        orders.insert(trace);
        std::sort(trace.begin(), trace.end());
        EXPECT_EQ(trace, (Trace{"a", "b", "c", "d"}));
    }
    // Four children allow 24 orders, so 30 rounds leave a wide margin above five distinct ones.
    EXPECT_GT(orders.size(), 5u); // reshuffled after every round
}

TEST_F(RandomNodes, SequenceRetriesAFailedOrRunningChildFirst) {
    for (NodeState hold : {RUNNING, FAILURE}) {
        SCOPED_TRACE(NodeStateName(hold));
        Trace trace;
        auto a = Leaf(SUCCESS, "a", &trace), b = Leaf({hold, hold}, SUCCESS, "b", &trace);
        auto c = Leaf(SUCCESS, "c", &trace);
        RandomSequence node({a, b, c});

        EXPECT_EQ(node.Evaluate(), hold);
        // Suppose the order is a, b, c: the first call traces a and b, so before is 1, and the
        // third call runs b and c, which is 3 - 1 = 2. If b is drawn first, before is 0 and the
        // third call runs all three.
        const std::size_t before = trace.size() - 1; // children that succeeded ahead of b
        trace.clear();
        EXPECT_EQ(node.Evaluate(), hold);
        EXPECT_EQ(trace, (Trace{"b"}));
        trace.clear();
        EXPECT_EQ(node.Evaluate(), SUCCESS);
        EXPECT_EQ(trace.front(), "b");
        EXPECT_EQ(trace.size(), 3u - before); // only those not yet run in this round
    }
}

} // namespace
} // namespace hp::test
