/*
 * Tests the selectors that try their children in list order, and above all where each leaves its
 * cursor after an answer. Both move past a failing child, and both return to the first child after
 * SUCCESS or once the list has run out. They differ on RUNNING: Selector stays on the running
 * child and resumes there, while DependencySelector steps past it, so its next call begins with
 * the following child. Labels in a shared trace show which leaves ran across several calls.
 */
#include "behaviour_tree/Selectors.h"

#include "ScriptedLeaf.h"

#include <gtest/gtest.h>

namespace hp::test {
namespace {

using enum NodeState;

TEST(SelectorLists, SelectorsKeepTheGivenListOnce) {
    auto a = Leaf(FAILURE), b = Leaf(FAILURE);
    // The lists compare by pointer, so this checks for the same leaf objects in the same order,
    // and for two entries rather than the doubled list that the sequence kinds hold.
    EXPECT_EQ(DependencySelector(NodeList{a, b}).children(), (NodeList{a, b}));
    EXPECT_EQ(Selector(NodeList{a, b}).children(), (NodeList{a, b}));
}

// --- DependencySelector ---

TEST(DependencySelectorTest, LastChildRunningAlternatesBetweenAllAndNone) {
    Trace trace;
    auto decoy = Leaf(FAILURE, "decoy", &trace), die = Leaf(FAILURE, "die", &trace);
    auto crime = Leaf(FAILURE, "crime", &trace), schedule = Leaf(RUNNING, "schedule", &trace);
    DependencySelector root({decoy, die, crime, schedule});
    const Trace all{"decoy", "die", "crime", "schedule"};

    // In each round the first call stops at schedule, index 3, and leaves the cursor at 4, past
    // the end. The second call finds no child left, so it answers FAILURE without evaluating and
    // puts the cursor back to 0 for the next round.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        trace.clear();
        EXPECT_EQ(root.Evaluate(), RUNNING);
        EXPECT_EQ(trace, all);
        EXPECT_EQ(root.currentChild(), 4);

        trace.clear();
        EXPECT_EQ(root.Evaluate(), FAILURE);
        EXPECT_TRUE(trace.empty());
        EXPECT_EQ(root.currentChild(), 0);
    }
}

TEST(DependencySelectorTest, RunningChildIsSkippedOnTheNextEvaluation) {
    Trace trace;
    auto a = Leaf(FAILURE, "a", &trace), b = Leaf(RUNNING, "b", &trace);
    auto c = Leaf(FAILURE, "c", &trace), d = Leaf(FAILURE, "d", &trace);
    DependencySelector root({a, b, c, d});

    EXPECT_EQ(root.Evaluate(), RUNNING);
    // The cursor stands at 2 after b ran, so this call tries c and d. Both fail and the cursor
    // returns to 0, which is why the third call starts with a again.
    EXPECT_EQ(root.Evaluate(), FAILURE); // only the children after the running one
    EXPECT_EQ(root.Evaluate(), RUNNING);
    EXPECT_EQ(trace, (Trace{"a", "b", "c", "d", "a", "b"}));
}

TEST(DependencySelectorTest, SuccessStopsAndRestartsAtTheFirstChild) {
    Trace trace;
    auto a = Leaf(FAILURE, "a", &trace), b = Leaf(SUCCESS, "b", &trace), c = Leaf(FAILURE, "c", &trace);
    DependencySelector root({a, b, c});

    EXPECT_EQ(root.Evaluate(), SUCCESS);
    EXPECT_EQ(root.currentChild(), 0);
    // A cursor left on b, or after it, would drop the second a from the trace.
    EXPECT_EQ(root.Evaluate(), SUCCESS);
    EXPECT_EQ(trace, (Trace{"a", "b", "a", "b"}));
}

// --- Selector ---

TEST(SelectorTest, RunningChildKeepsTheCursor) {
    Trace trace;
    auto a = Leaf(FAILURE, "a", &trace), b = Leaf({RUNNING, RUNNING}, SUCCESS, "b", &trace);
    Selector selector({a, b});

    EXPECT_EQ(selector.Evaluate(), RUNNING);
    EXPECT_EQ(selector.Evaluate(), RUNNING);
    EXPECT_EQ(selector.currentChild(), 1);
    // The script of b is used up, so it gives its fallback SUCCESS. Across the three calls a ran
    // only once, because the cursor stayed at 1 until now.
    EXPECT_EQ(selector.Evaluate(), SUCCESS);
    EXPECT_EQ(selector.currentChild(), 0);
    EXPECT_EQ(trace, (Trace{"a", "b", "b", "b"}));
}

TEST(SelectorTest, AllFailingAnswersFailureAndStartsOver) {
    Trace trace;
    Selector selector({Leaf(FAILURE, "a", &trace), Leaf(FAILURE, "b", &trace)});
    EXPECT_EQ(selector.Evaluate(), FAILURE);
    EXPECT_EQ(selector.currentChild(), 0);
    // Repeating the call shows that the reset cursor is really used: both children are tried
    // again.
    EXPECT_EQ(selector.Evaluate(), FAILURE);
    EXPECT_EQ(trace, (Trace{"a", "b", "a", "b"}));
}

} // namespace
} // namespace hp::test
