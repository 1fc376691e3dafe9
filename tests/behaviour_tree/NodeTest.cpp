/*
 * Pins down basics that the node kinds share: the numbers and names of the states, what a new node
 * stores, the type name it reports, and what a composite without children answers. The last two
 * tests list nodes of many kinds in a table beside the expected value and run the same check on
 * each row, so a further kind is covered by adding a row. The rows hold base class pointers, so
 * the calls go through Node.
 */
#include "behaviour_tree/BehaviourTree.h"

#include "ScriptedLeaf.h"

#include <gtest/gtest.h>

namespace hp::test {
namespace {

using enum NodeState;

TEST(NodeStateTest, ValuesAndNames) {
    // The numbers are checked apart from the names, so reordering the enumerators fails here even
    // if each name still matches.
    EXPECT_EQ(static_cast<int>(RUNNING), 0);
    EXPECT_EQ(static_cast<int>(SUCCESS), 1);
    EXPECT_EQ(static_cast<int>(FAILURE), 2);
    EXPECT_EQ(NodeStateName(RUNNING), "RUNNING");
    EXPECT_EQ(NodeStateName(SUCCESS), "SUCCESS");
    EXPECT_EQ(NodeStateName(FAILURE), "FAILURE");
}

TEST(NodeTest, NewNodeStoresRunningAndHasNoLabel) {
    ScriptedLeaf leaf(SUCCESS);
    EXPECT_EQ(leaf.nodeState(), RUNNING);
    EXPECT_EQ(leaf.name, "");
    leaf.Evaluate();
    EXPECT_EQ(leaf.nodeState(), RUNNING); // answering is not storing
}

// Sits inside hp::test and an unnamed namespace, so there are qualifiers for TypeName to leave
// out.
class CanSeeSomething : public Node {
public:
    NodeState Evaluate() override { return SUCCESS; }
};

TEST(NodeTest, TextFormIsTheClassName) {
    // A leaf that does not name itself still reads as its class, without namespaces.
    EXPECT_EQ(CanSeeSomething().TypeName(), "CanSeeSomething");
    EXPECT_EQ(ScriptedLeaf(SUCCESS).TypeName(), "ScriptedLeaf");

    const NodeList none;
    // Besides being a row of its own, seq is the child of the Inverter and the RepeaterNode and
    // the link of the ResetSequence. Nothing in this test evaluates it, so sharing it does not
    // affect the rows.
    auto seq = std::make_shared<Sequence>(none, "");
    auto loop = std::make_shared<SequenceLoop>(none, "");
    const std::pair<std::shared_ptr<Node>, std::string_view> cases[] = {
        {seq, "Sequence"},
        {loop, "SequenceLoop"},
        {std::make_shared<DependencySequence>(none, ""), "DependencySequence"},
        {std::make_shared<DependencySequenceLoop>(none, ""), "DependencySequenceLoop"},
        {std::make_shared<DependencySelector>(none), "DependencySelector"},
        {std::make_shared<Selector>(none), "Selector"},
        {std::make_shared<Inverter>(seq), "Inverter"},
        {std::make_shared<RandomSelectorNode>(none), "RandomSelectorNode"},
        {std::make_shared<RandomSequence>(none), "RandomSequence"},
        {std::make_shared<RepeaterNode>(1, seq), "RepeaterNode"},
        {std::make_shared<ResetSequence>(seq), "ResetSequence"},
    };
    for (const auto& [node, expected] : cases)
        EXPECT_EQ(node->TypeName(), expected);
}

TEST(NodeTest, EmptyComposites) {
    const NodeList none;
    // With no child to fail, the sequence kinds answer SUCCESS; with no child to succeed, the
    // selector kinds answer FAILURE.
    const std::pair<std::shared_ptr<Node>, NodeState> cases[] = {
        {std::make_shared<Sequence>(none, ""), SUCCESS},
        {std::make_shared<SequenceLoop>(none, ""), SUCCESS},
        {std::make_shared<DependencySequence>(none, ""), SUCCESS},
        {std::make_shared<DependencySequenceLoop>(none, ""), SUCCESS},
        {std::make_shared<DependencySelector>(none), FAILURE},
        {std::make_shared<Selector>(none), FAILURE},
        {std::make_shared<RandomSelectorNode>(none), FAILURE},
        {std::make_shared<RandomSequence>(none), SUCCESS},
    };
    for (const auto& [node, expected] : cases) {
        SCOPED_TRACE(node->TypeName());
        EXPECT_EQ(node->Evaluate(), expected);
        // The second call catches a node whose first pass over an empty list leaves a cursor that
        // changes the next answer. The loop kinds must also return both times instead of wrapping
        // round for ever.
        EXPECT_EQ(node->Evaluate(), expected);
    }
}

} // namespace
} // namespace hp::test
