#include "behaviour_tree/Sequences.h"

#include "ScriptedLeaf.h"

#include <gtest/gtest.h>

#include <functional>

namespace hp::test {
namespace {

using enum NodeState;

// --- doubled child lists ---

TEST(DoubledChildren, SequenceKindsHoldTheSameObjectsTwice) {
    auto a = Leaf(SUCCESS), b = Leaf(SUCCESS), c = Leaf(SUCCESS);
    const NodeList given{a, b, c};
    const std::vector<std::pair<const char*, std::shared_ptr<CompositeNode>>> nodes{
        {"Sequence", std::make_shared<Sequence>(given, "s")},
        {"SequenceLoop", std::make_shared<SequenceLoop>(given, "s")},
        {"DependencySequence", std::make_shared<DependencySequence>(given, "s")},
        {"DependencySequenceLoop", std::make_shared<DependencySequenceLoop>(given, "s")},
    };
    for (const auto& [kind, node] : nodes) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(node->children().size(), 6u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(node->children()[i], given[i]);
            EXPECT_EQ(node->children()[i + 3], given[i]); // the same object, not a copy
        }
    }
}

TEST(DoubledChildren, NodeSharedByTwoEntriesSharesItsState) {
    // A Sequence child sits twice in its parent's list; its cursor is one cursor for both places.
    auto step = Leaf({RUNNING}, SUCCESS);
    auto inner = std::make_shared<Sequence>(NodeList{step}, "inner");
    auto outer = std::make_shared<Sequence>(NodeList{inner}, "outer"); // (inner, inner)

    EXPECT_EQ(outer->Evaluate(), RUNNING);
    EXPECT_EQ(outer->Evaluate(), SUCCESS);
    // The second entry found the inner sequence already completed and did not run its step again.
    EXPECT_EQ(step->evaluations, 3); // RUNNING, then SUCCESS twice through inner's doubled list
}

// --- labels ---

TEST(SequenceLabels, EveryFormButTheBareDependencyFormStoresTheName) {
    Logger* noLogger = nullptr;
    auto seq = std::make_shared<Sequence>(NodeList{}, "action");
    auto loop = std::make_shared<SequenceLoop>(NodeList{}, "loop");
    EXPECT_EQ(Sequence(NodeList{}, "a").name, "a");
    EXPECT_EQ(Sequence(NodeList{}, "a", noLogger).name, "a");
    EXPECT_EQ(SequenceLoop(NodeList{}, "a").name, "a");
    EXPECT_EQ(SequenceLoop(NodeList{}, "a", noLogger).name, "a");

    EXPECT_EQ(DependencySequence(NodeList{}, "d").name, "");
    EXPECT_EQ(DependencySequence(NodeList{}, "d", noLogger).name, "d");
    EXPECT_EQ(DependencySequence(NodeList{}, "d", seq).name, "d");
    EXPECT_EQ(DependencySequence(NodeList{}, "d", seq, noLogger).name, "d");
    EXPECT_EQ(DependencySequence(NodeList{}, "d", seq).linkedSequence(), seq.get());

    EXPECT_EQ(DependencySequenceLoop(NodeList{}, "d").name, "");
    EXPECT_EQ(DependencySequenceLoop(NodeList{}, "d", noLogger).name, "d");
    EXPECT_EQ(DependencySequenceLoop(NodeList{}, "d", loop).name, "d");
    EXPECT_EQ(DependencySequenceLoop(NodeList{}, "d", loop, noLogger).name, "d");
    EXPECT_EQ(DependencySequenceLoop(NodeList{}, "d", loop).linkedSequence(), loop.get());
}

// --- Sequence ---

TEST(SequenceTest, ReactionBranchHandsControlBackThroughTheSecondCondition) {
    auto condition = Leaf(SUCCESS, "condition");
    auto reaction = Leaf({RUNNING, RUNNING}, SUCCESS, "reaction");
    Sequence branch({condition, reaction}, "crime_Sequence"); // (condition, reaction, condition, reaction)

    EXPECT_EQ(branch.Evaluate(), RUNNING);
    EXPECT_EQ(branch.Evaluate(), RUNNING); // resumes at the reaction; the condition is not re-tested
    EXPECT_EQ(condition->evaluations, 1);
    EXPECT_EQ(branch.currentChild(), 1);

    condition->answer = FAILURE; // the situation is over by the time the reaction ends
    EXPECT_EQ(branch.Evaluate(), FAILURE);
    EXPECT_EQ(condition->evaluations, 2); // the second copy, in the same call
    EXPECT_EQ(reaction->evaluations, 3);
    EXPECT_EQ(branch.currentChild(), 0);

    // Still over: the branch keeps failing at its condition, so the parent moves on.
    EXPECT_EQ(branch.Evaluate(), FAILURE);
    EXPECT_EQ(reaction->evaluations, 3);

    // The next time it happens, the branch reacts again from the start.
    condition->answer = SUCCESS;
    reaction->script = {RUNNING};
    EXPECT_EQ(branch.Evaluate(), RUNNING);
    EXPECT_EQ(reaction->evaluations, 4);
}

TEST(SequenceTest, AllSucceedingRunsChildrenTwiceThenAnswersWithoutEvaluating) {
    Trace trace;
    auto a = Leaf(SUCCESS, "a", &trace), b = Leaf(SUCCESS, "b", &trace);
    Sequence seq({a, b}, "s");

    EXPECT_EQ(seq.Evaluate(), SUCCESS);
    EXPECT_EQ(trace, (Trace{"a", "b", "a", "b"}));
    EXPECT_EQ(seq.currentChild(), 4); // left past the end

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(seq.Evaluate(), SUCCESS);
    EXPECT_EQ(trace.size(), 4u);

    seq.Reset();
    EXPECT_EQ(seq.Evaluate(), SUCCESS);
    EXPECT_EQ(trace.size(), 8u);
}

TEST(SequenceTest, FailureAnywhereSendsTheCursorBackToTheStart) {
    Trace trace;
    auto a = Leaf(SUCCESS, "a", &trace), b = Leaf({SUCCESS}, FAILURE, "b", &trace);
    Sequence seq({a, b}, "s");

    EXPECT_EQ(seq.Evaluate(), FAILURE); // a, b, a, then the second b fails
    EXPECT_EQ(trace, (Trace{"a", "b", "a", "b"}));
    EXPECT_EQ(seq.currentChild(), 0);
}

// --- SequenceLoop ---

TEST(SequenceLoopTest, WrapsToTheFirstChildWithinOneEvaluation) {
    Trace trace;
    auto a = Leaf(SUCCESS, "a", &trace);
    auto b = Leaf({RUNNING, SUCCESS, SUCCESS, RUNNING}, RUNNING, "b", &trace);
    SequenceLoop loop({a, b}, "job_1_Sequence"); // (a, b, a, b)

    EXPECT_EQ(loop.Evaluate(), RUNNING);
    EXPECT_EQ(loop.currentChild(), 1);
    trace.clear();

    EXPECT_EQ(loop.Evaluate(), RUNNING);
    EXPECT_EQ(trace, (Trace{"b", "a", "b", "a", "b"})); // past the end and round again
    EXPECT_EQ(loop.currentChild(), 1);
}

TEST(SequenceLoopTest, FailureResetsTheCursor) {
    auto a = Leaf(SUCCESS), b = Leaf({RUNNING}, FAILURE);
    SequenceLoop loop({a, b}, "l");
    EXPECT_EQ(loop.Evaluate(), RUNNING);
    EXPECT_EQ(loop.Evaluate(), FAILURE);
    EXPECT_EQ(loop.currentChild(), 0);
}

TEST(SequenceLoopTest, LoopWithoutARunningChildStopsAfterOnePassPerEvaluation) {
    // From the first child: one pass over all four entries, then SUCCESS with the cursor wrapped.
    Trace trace;
    auto a = Leaf(SUCCESS, "a", &trace), b = Leaf(SUCCESS, "b", &trace);
    SequenceLoop loop({a, b}, "l");
    EXPECT_EQ(loop.Evaluate(), SUCCESS);
    EXPECT_EQ(trace, (Trace{"a", "b", "a", "b"}));
    EXPECT_EQ(loop.currentChild(), 0);

    // Resumed in the middle: every entry gets its turn, and the call stops at the next wrap.
    auto c = Leaf(SUCCESS, "c", &trace), d = Leaf({RUNNING}, SUCCESS, "d", &trace);
    SequenceLoop resumed({c, d}, "l");
    EXPECT_EQ(resumed.Evaluate(), RUNNING);
    trace.clear();
    EXPECT_EQ(resumed.Evaluate(), SUCCESS);
    EXPECT_EQ(trace, (Trace{"d", "c", "d", "c", "d", "c", "d"}));
    EXPECT_EQ(resumed.currentChild(), 0);
}

// --- DependencySequence ---

TEST(DependencySequenceTest, GuardIsRetestedAfterEveryRunning) {
    Trace trace;
    auto guard = Leaf(SUCCESS, "guard", &trace);
    auto action = Leaf(RUNNING, "action", &trace);
    DependencySequence dep({guard, action}, "d");

    EXPECT_EQ(dep.Evaluate(), RUNNING);
    EXPECT_EQ(dep.currentChild(), 0);
    EXPECT_EQ(dep.Evaluate(), RUNNING);
    EXPECT_EQ(trace, (Trace{"guard", "action", "guard", "action"}));
}

TEST(DependencySequenceTest, GuardFailureResetsTheLinkedSequence) {
    Trace trace;
    auto guard = Leaf(SUCCESS, "guard", &trace);
    auto allocate = Leaf(SUCCESS, "allocate", &trace);
    auto go = Leaf(RUNNING, "go", &trace);
    auto seq = std::make_shared<Sequence>(NodeList{allocate, go}, "library_Sequence");
    DependencySequence dep({guard, seq}, "library_DependencySequence", seq);

    EXPECT_EQ(dep.Evaluate(), RUNNING);
    EXPECT_EQ(dep.Evaluate(), RUNNING); // the action part resumes where it was
    EXPECT_EQ(trace, (Trace{"guard", "allocate", "go", "guard", "go"}));

    guard->answer = FAILURE;
    EXPECT_EQ(dep.Evaluate(), FAILURE);
    EXPECT_EQ(seq->currentChild(), 0);

    guard->answer = SUCCESS;
    trace.clear();
    EXPECT_EQ(dep.Evaluate(), RUNNING);
    EXPECT_EQ(trace, (Trace{"guard", "allocate", "go"})); // restarted from its first step
}

TEST(DependencySequenceTest, WithoutALinkTheActionPartResumesAfterAGuardFailure) {
    Trace trace;
    auto guard = Leaf(SUCCESS, "guard", &trace);
    auto allocate = Leaf(SUCCESS, "allocate", &trace);
    auto go = Leaf(RUNNING, "go", &trace);
    auto seq = std::make_shared<Sequence>(NodeList{allocate, go}, "s");
    DependencySequence dep({guard, seq}, "d");

    EXPECT_EQ(dep.Evaluate(), RUNNING);
    guard->answer = FAILURE;
    EXPECT_EQ(dep.Evaluate(), FAILURE);
    guard->answer = SUCCESS;
    trace.clear();
    EXPECT_EQ(dep.Evaluate(), RUNNING);
    EXPECT_EQ(trace, (Trace{"guard", "go"}));
}

TEST(DependencySequenceTest, CompletedDependencySequenceAnswersSuccessWithoutTestingItsGuard) {
    auto guard = Leaf(SUCCESS), action = Leaf(SUCCESS);
    DependencySequence dep({guard, action}, "d");
    EXPECT_EQ(dep.Evaluate(), SUCCESS);
    guard->answer = FAILURE;
    EXPECT_EQ(dep.Evaluate(), SUCCESS);
    EXPECT_EQ(guard->evaluations, 2);
}

TEST(DependencySequenceLoopTest, GuardFailureResetsTheLinkedLoop) {
    Trace trace;
    auto guard = Leaf(SUCCESS, "C", &trace);
    auto go = Leaf({SUCCESS}, RUNNING, "G0", &trace);
    auto work = Leaf(SUCCESS, "D0", &trace);
    auto loop = std::make_shared<SequenceLoop>(NodeList{go, work}, "cleaning_Sequence");
    DependencySequenceLoop dep({guard, loop}, "cleaning_DependencySequence", loop);

    EXPECT_EQ(dep.Evaluate(), RUNNING); // C, G0 S, D0 S, G0 R
    EXPECT_EQ(loop->currentChild(), 2);
    EXPECT_EQ(dep.currentChild(), 0);

    guard->answer = FAILURE;
    EXPECT_EQ(dep.Evaluate(), FAILURE);
    EXPECT_EQ(loop->currentChild(), 0);
    EXPECT_EQ(trace, (Trace{"C", "G0", "D0", "G0", "C"}));
}

// --- ResetSequence ---

TEST(ResetSequenceTest, SendsTheLinkedSequenceBackToItsFirstChild) {
    auto step = Leaf(SUCCESS);
    auto seq = std::make_shared<Sequence>(NodeList{step}, "s");
    ResetSequence reset(seq);

    EXPECT_EQ(seq->Evaluate(), SUCCESS);
    EXPECT_EQ(seq->currentChild(), 2);
    EXPECT_EQ(reset.Evaluate(), SUCCESS);
    EXPECT_EQ(seq->currentChild(), 0);
    EXPECT_EQ(ResetSequence(nullptr).Evaluate(), SUCCESS); // nothing linked: nothing to reset
}

} // namespace
} // namespace hp::test
