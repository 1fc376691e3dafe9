/*
 * Checks which lines tree nodes write when they are given a Logger component, and when they stay
 * silent. The fixture builds a scene with one Logger and a capture of the log; the tests evaluate
 * nodes and compare the captured lines with exact text. Sequence kinds write the child's type name
 * and selectors write its label, followed in both cases by the child's answer. The _showLogs flag
 * silences the logger's own Log calls but not the lines of the sequence kinds.
 */
#include "behaviour_tree/BehaviourTree.h"

#include "ScriptedLeaf.h"
#include "platform/content/Registry.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp::test {
namespace {

using enum NodeState;
using Lines = std::vector<std::string>;

// Gives a fixed answer and sets no label, so the text GuardNode in a line can only come from the
// type name.
class GuardNode : public Node {
public:
    explicit GuardNode(NodeState answer) : answer_(answer) {}
    NodeState Evaluate() override { return answer_; }

private:
    NodeState answer_;
};

class LoggingTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order: logger is made from scene and lines refers
    // into capture, so both sources must stay above them.
    TestWorld scene;
    Logger* logger = scene.Create("TreeLogger").AddComponent<Logger>();
    LogCapture capture;
    Lines& lines = capture.lines;
};

TEST_F(LoggingTest, SequenceKindsWriteTheChildsClassNameWhateverShowLogsSays) {
    logger->_showLogs = false;
    auto guard = std::make_shared<GuardNode>(SUCCESS);
    auto action = std::make_shared<GuardNode>(RUNNING);
    const NodeList children{guard, action};
    // RUNNING stops each kind at its second entry, so the repeated half of the doubled child list
    // adds no lines.
    const Lines expected{"GuardNode SUCCESS", "GuardNode RUNNING"};

    Sequence seq(children, "s", logger);
    SequenceLoop loop(children, "l", logger);
    DependencySequence dep(children, "d", logger);
    DependencySequenceLoop depLoop(children, "d", logger);
    Node* nodes[] = {&seq, &loop, &dep, &depLoop};
    for (Node* node : nodes) {
        SCOPED_TRACE(node->TypeName());
        lines.clear();
        node->Evaluate();
        EXPECT_EQ(lines, expected);
    }

    // The linked child is labelled inner, yet the expected line says Sequence, which proves the
    // label is not used here.
    auto linked = std::make_shared<Sequence>(NodeList{action}, "inner");
    DependencySequence withLink(NodeList{guard, linked}, "d", linked, logger);
    lines.clear();
    withLink.Evaluate();
    // The inner sequence has no logger of its own, so only the outer lines appear.
    EXPECT_EQ(lines, (Lines{"GuardNode SUCCESS", "Sequence RUNNING"}));
}

TEST_F(LoggingTest, SelectorsWriteTheChildsLabel) {
    auto decoy = std::make_shared<Sequence>(NodeList{Leaf(FAILURE)}, "decoy_Sequence");
    auto schedule = Leaf(RUNNING, "DoSchedule");
    const NodeList children{decoy, schedule};

    DependencySelector dependency(children, logger);
    dependency.Evaluate();
    EXPECT_EQ(lines, (Lines{"decoy_Sequence FAILURE", "DoSchedule RUNNING"}));

    lines.clear();
    Selector selector(children, logger);
    selector.Evaluate();
    EXPECT_EQ(lines, (Lines{"decoy_Sequence FAILURE", "DoSchedule RUNNING"}));
}

TEST_F(LoggingTest, NoLinesWithoutALoggerOrOnceItIsDestroyed) {
    auto child = Leaf(SUCCESS, "c");
    Sequence quiet({child}, "s");
    DependencySelector quietSelector({child});
    quiet.Evaluate();
    quietSelector.Evaluate();
    EXPECT_TRUE(lines.empty());

    Sequence logged({child}, "s", logger);
    Selector loggedSelector({child}, logger);
    // Both nodes received the logger while it was alive. After the step they must notice that it
    // is gone, and the fixture's raw logger pointer must no longer be used.
    scene.world.Destroy(*logger);
    scene.Step(); // destruction is carried out at the end of the frame
    logged.Evaluate();
    loggedSelector.Evaluate();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(logged.logger(), nullptr);
}

TEST_F(LoggingTest, LoggerWritesItsOwnMessagesOnlyWhenShowLogsIsSet) {
    logger->_showLogs = false;
    logger->Log("hidden");
    logger->_showLogs = true;
    logger->Log("shown", logger);
    EXPECT_EQ(lines, (Lines{"shown"}));
}

TEST(LoggerRegistration, LevelsCanSetShowLogs) {
    const TypeInfo* info = Registry::Find("Logger");
    // Stops the test when the type is not registered, because the next check dereferences info.
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->FindField("_showLogs"), nullptr);
}

} // namespace
} // namespace hp::test
