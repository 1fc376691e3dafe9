#pragma once
// The selector family. Selector and DependencySelector keep the given list as it is (no doubling).

#include "behaviour_tree/Composite.h"

#include <vector>

namespace hp {

/// The top node of every character's tree. A running child does not hold the cursor: it moves on past
/// it, so the next evaluation starts with the child after the running one, and once the cursor is past
/// the end an evaluation evaluates nothing, answers FAILURE and starts over at the first child.
class DependencySelector : public CompositeNode {
public:
    explicit DependencySelector(NodeList children);
    DependencySelector(NodeList children, Ref<Logger> logger);

    NodeState Evaluate() override;
    std::string_view TypeName() const override { return "DependencySelector"; }
};

/// Tries its children in order until one succeeds; a running child keeps the cursor.
class Selector : public CompositeNode {
public:
    explicit Selector(NodeList children);
    Selector(NodeList children, Ref<Logger> logger);

    NodeState Evaluate() override;
    std::string_view TypeName() const override { return "Selector"; }
};

/// Tries its children in a fresh random order on every evaluation; remembers nothing in between.
class RandomSelectorNode : public Node {
public:
    explicit RandomSelectorNode(NodeList nodes);

    NodeState Evaluate() override;
    std::string_view TypeName() const override { return "RandomSelectorNode"; }

private:
    NodeList children;
    // The shuffled copy of each evaluation. It is refilled every time, so nothing carries over, and it
    // reuses its storage instead of allocating per evaluation.
    std::vector<Node*> _shuffled;
};

} // namespace hp
