/*
 * Tries children in turn until one does not fail. The two cursor-based selectors keep
 * _currentChild between calls and differ only in what RUNNING does to it; the random one draws a
 * new order each time and stores no position. A success or an exhausted list puts the cursor back
 * to 0.
 */
#include "behaviour_tree/Selectors.h"

#include "platform/app/Random.h"

#include <utility>

namespace hp {

// --- DependencySelector ---

DependencySelector::DependencySelector(NodeList children) : DependencySelector(std::move(children), {}) {}

DependencySelector::DependencySelector(NodeList children, Ref<Logger> logger)
    : CompositeNode(std::move(children), std::move(logger)) {}

NodeState DependencySelector::Evaluate() {
    while (true) {
        if (_currentChild >= count()) {
            _currentChild = 0;
            return NodeState::FAILURE;
        }
        Node& child = *childrens[_currentChild];
        const NodeState state = child.Evaluate();
        LogChildName(child, state);
        switch (state) {
        case NodeState::SUCCESS:
            _currentChild = 0;
            return NodeState::SUCCESS;
        case NodeState::RUNNING:
            // With children (a, b), RUNNING from a moves the cursor to 1, so the next call starts
            // at b; RUNNING there makes it 2, and the call after that returns FAILURE.
            ++_currentChild;
            return NodeState::RUNNING;
        case NodeState::FAILURE:
            ++_currentChild;
            break;
        }
    }
}

// --- Selector ---

Selector::Selector(NodeList children) : Selector(std::move(children), {}) {}

Selector::Selector(NodeList children, Ref<Logger> logger)
    : CompositeNode(std::move(children), std::move(logger)) {}

NodeState Selector::Evaluate() {
    while (true) {
        if (_currentChild >= count()) {
            _currentChild = 0;
            return NodeState::FAILURE;
        }
        Node& child = *childrens[_currentChild];
        const NodeState state = child.Evaluate();
        LogChildName(child, state);
        switch (state) {
        case NodeState::RUNNING:
            // The cursor stays here, so earlier children are not tried again until this one
            // succeeds or the list runs out.
            return NodeState::RUNNING;
        case NodeState::SUCCESS:
            _currentChild = 0;
            return NodeState::SUCCESS;
        case NodeState::FAILURE:
            ++_currentChild;
            break;
        }
    }
}

// --- RandomSelectorNode ---

RandomSelectorNode::RandomSelectorNode(NodeList nodes) : children(std::move(nodes)) {
    _shuffled.reserve(children.size());
}

NodeState RandomSelectorNode::Evaluate() {
    _shuffled.clear();
    for (const NodePtr& child : children)
        _shuffled.push_back(child.get());
    const int count = static_cast<int>(_shuffled.size());
    // Slot i swaps with itself or a later slot, so earlier picks stay fixed: with three children,
    // j comes from 0..2, then 1..2, then 2.
    for (int i = 0; i < count; ++i) {
        const int j = Random::Range(i, count); // uniform in [i, count - 1]
        std::swap(_shuffled[i], _shuffled[j]);
    }
    for (Node* child : _shuffled) {
        const NodeState state = child->Evaluate();
        if (state != NodeState::FAILURE) return state;
    }
    return NodeState::FAILURE;
}

} // namespace hp
