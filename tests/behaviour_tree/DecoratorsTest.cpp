/*
 * Exercises Inverter and RepeaterNode around scripted leaves, whose evaluation counters show how
 * often the decorator really called its child. The Inverter tests share a fixture that collects
 * log lines, since one of them checks the text written on each evaluation. The repeater tests need
 * no fixture and cover a count that is used up, one held back by RUNNING, and one that is zero or
 * negative from the start.
 */
#include "behaviour_tree/Decorators.h"

#include "ScriptedLeaf.h"
#include "platform/app/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp::test {
namespace {

using enum NodeState;

// --- Inverter ---

class InverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEnabled(true);
        // The sink captures this fixture, so TearDown has to remove it before the lines vector is
        // destroyed.
        sink_ = Log::AddSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override { Log::RemoveSink(sink_); }

    std::vector<std::string> lines;

private:
    int sink_ = 0;
};

TEST_F(InverterTest, SwapsSuccessAndFailureAndKeepsRunning) {
    const std::pair<NodeState, NodeState> cases[] = {
        {SUCCESS, FAILURE}, {FAILURE, SUCCESS}, {RUNNING, RUNNING}};
    for (const auto& [given, expected] : cases) {
        auto child = Leaf(given);
        EXPECT_EQ(Inverter(child).Evaluate(), expected) << NodeStateName(given);
        EXPECT_EQ(child->evaluations, 1);
    }
}

TEST_F(InverterTest, LogsTheChildsStoredStateNotItsAnswer) {
    auto child = Leaf(SUCCESS);
    Inverter inverter(child);
    // The leaf answers SUCCESS here, but its stored state is still the initial RUNNING, and that
    // is what the first line shows. Only Store changes it for the second.
    inverter.Evaluate();
    child->Store(FAILURE);
    inverter.Evaluate();
    EXPECT_EQ(lines, (std::vector<std::string>{"Invert: RUNNING", "Invert: FAILURE"}));
}

// --- RepeaterNode ---

TEST(RepeaterNodeTest, RepeatsWithinOneEvaluationUntilTheCountIsUsedUp) {
    auto child = Leaf(SUCCESS);
    RepeaterNode repeater(3, child);
    EXPECT_EQ(repeater.Evaluate(), SUCCESS);
    EXPECT_EQ(child->evaluations, 3);
}

TEST(RepeaterNodeTest, RunningChildHoldsTheCountAndTheLastFinishedAnswerDecides) {
    // Call one takes RUNNING and uses no repeat. Call two takes FAILURE, leaving one repeat, then
    // RUNNING. Call three takes the fallback SUCCESS and ends the count, making four evaluations.
    auto child = Leaf({RUNNING, FAILURE, RUNNING}, SUCCESS);
    RepeaterNode repeater(2, child);
    EXPECT_EQ(repeater.Evaluate(), RUNNING);
    EXPECT_EQ(repeater.Evaluate(), RUNNING); // FAILURE used one repeat, then RUNNING again
    EXPECT_EQ(repeater.Evaluate(), SUCCESS);
    EXPECT_EQ(child->evaluations, 4);

    auto failing = Leaf({SUCCESS}, FAILURE);
    EXPECT_EQ(RepeaterNode(2, failing).Evaluate(), FAILURE);
}

TEST(RepeaterNodeTest, ExhaustedRepeaterFailsForGoodWithoutEvaluating) {
    auto child = Leaf(SUCCESS);
    RepeaterNode repeater(1, child);
    EXPECT_EQ(repeater.Evaluate(), SUCCESS);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(repeater.Evaluate(), FAILURE);
    EXPECT_EQ(child->evaluations, 1);

    for (int repeats : {0, -2}) {
        auto idle = Leaf(SUCCESS);
        EXPECT_EQ(RepeaterNode(repeats, idle).Evaluate(), FAILURE);
        EXPECT_EQ(idle->evaluations, 0);
    }
}

} // namespace
} // namespace hp::test
