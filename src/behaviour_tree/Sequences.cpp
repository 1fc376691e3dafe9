#include "behaviour_tree/Sequences.h"

#include "platform/app/Random.h"

#include <utility>

namespace hp {

// --- Sequence ---

Sequence::Sequence(NodeList children, std::string nodeName, Ref<Logger> logger)
    : CompositeNode(Doubled(std::move(children)), std::move(logger)) {
    name = std::move(nodeName);
}

Sequence::Sequence(NodeList children, std::string nodeName)
    : Sequence(std::move(children), std::move(nodeName), {}) {}

NodeState Sequence::Evaluate() {
    while (_currentChild < count()) {
        Node& child = *childrens[_currentChild];
        const NodeState state = child.Evaluate();
        LogChildClass(child, state);
        switch (state) {
        case NodeState::RUNNING:
            return NodeState::RUNNING;
        case NodeState::FAILURE:
            _currentChild = 0;
            return NodeState::FAILURE;
        case NodeState::SUCCESS:
            ++_currentChild;
            break;
        }
    }
    return NodeState::SUCCESS; // completed: the cursor stays past the end until someone resets it
}

// --- SequenceLoop ---

SequenceLoop::SequenceLoop(NodeList children, std::string nodeName, Ref<Logger> logger)
    : CompositeNode(Doubled(std::move(children)), std::move(logger)) {
    name = std::move(nodeName);
}

SequenceLoop::SequenceLoop(NodeList children, std::string nodeName)
    : SequenceLoop(std::move(children), std::move(nodeName), {}) {}

NodeState SequenceLoop::Evaluate() {
    // Loop guard: a loop whose children all succeed at once would spin for ever inside one call. So at
    // a wrap to the first child, once this call has seen `count` successes in a row (every entry has
    // had its turn at least once), the loop answers SUCCESS with the cursor on the first child. The
    // game's loops always hold a child that answers RUNNING, so they never reach the guard.
    int successes = 0;
    while (_currentChild < count()) {
        Node& child = *childrens[_currentChild];
        const NodeState state = child.Evaluate();
        LogChildClass(child, state);
        switch (state) {
        case NodeState::RUNNING:
            return NodeState::RUNNING;
        case NodeState::FAILURE:
            _currentChild = 0;
            return NodeState::FAILURE;
        case NodeState::SUCCESS:
            ++successes;
            if (++_currentChild == count()) {
                _currentChild = 0;
                if (successes >= count()) return NodeState::SUCCESS;
            }
            break;
        }
    }
    return NodeState::SUCCESS; // no children
}

// --- DependencySequence ---

DependencySequence::DependencySequence(NodeList children, std::string nodeName)
    : CompositeNode(Doubled(std::move(children)), {}) {}

DependencySequence::DependencySequence(NodeList children, std::string nodeName, Ref<Logger> logger)
    : DependencySequence(std::move(children), std::move(nodeName), nullptr, std::move(logger)) {}

DependencySequence::DependencySequence(NodeList children, std::string nodeName,
                                       std::shared_ptr<Sequence> linked)
    : DependencySequence(std::move(children), std::move(nodeName), std::move(linked), Ref<Logger>{}) {}

DependencySequence::DependencySequence(NodeList children, std::string nodeName,
                                       std::shared_ptr<Sequence> linked, Ref<Logger> logger)
    : CompositeNode(Doubled(std::move(children)), std::move(logger)), sequence(std::move(linked)) {
    name = std::move(nodeName);
}

NodeState DependencySequence::Evaluate() {
    while (_currentChild < count()) {
        Node& child = *childrens[_currentChild];
        const NodeState state = child.Evaluate();
        LogChildClass(child, state);
        switch (state) {
        case NodeState::RUNNING:
            _currentChild = 0; // the guard is tested again on every evaluation
            return NodeState::RUNNING;
        case NodeState::FAILURE:
            _currentChild = 0;
            if (sequence) sequence->Reset();
            return NodeState::FAILURE;
        case NodeState::SUCCESS:
            ++_currentChild;
            break;
        }
    }
    return NodeState::SUCCESS;
}

// --- DependencySequenceLoop ---

DependencySequenceLoop::DependencySequenceLoop(NodeList children, std::string nodeName)
    : CompositeNode(Doubled(std::move(children)), {}) {}

DependencySequenceLoop::DependencySequenceLoop(NodeList children, std::string nodeName, Ref<Logger> logger)
    : DependencySequenceLoop(std::move(children), std::move(nodeName), nullptr, std::move(logger)) {}

DependencySequenceLoop::DependencySequenceLoop(NodeList children, std::string nodeName,
                                               std::shared_ptr<SequenceLoop> linked)
    : DependencySequenceLoop(std::move(children), std::move(nodeName), std::move(linked), Ref<Logger>{}) {}

DependencySequenceLoop::DependencySequenceLoop(NodeList children, std::string nodeName,
                                               std::shared_ptr<SequenceLoop> linked, Ref<Logger> logger)
    : CompositeNode(Doubled(std::move(children)), std::move(logger)), sequence(std::move(linked)) {
    name = std::move(nodeName);
}

NodeState DependencySequenceLoop::Evaluate() {
    while (_currentChild < count()) {
        Node& child = *childrens[_currentChild];
        const NodeState state = child.Evaluate();
        LogChildClass(child, state);
        switch (state) {
        case NodeState::RUNNING:
            _currentChild = 0; // the guard is tested again on every evaluation
            return NodeState::RUNNING;
        case NodeState::FAILURE:
            _currentChild = 0;
            if (sequence) sequence->Reset();
            return NodeState::FAILURE;
        case NodeState::SUCCESS:
            ++_currentChild;
            break;
        }
    }
    return NodeState::SUCCESS;
}

// --- ResetSequence ---

NodeState ResetSequence::Evaluate() {
    if (sequence) sequence->Reset();
    return NodeState::SUCCESS;
}

// --- RandomSequence ---

RandomSequence::RandomSequence(NodeList nodes) : children(std::move(nodes)) {
    indices.reserve(children.size());
    for (int i = 0; i < static_cast<int>(children.size()); ++i)
        indices.push_back(i);
    Shuffle();
}

void RandomSequence::Shuffle() {
    if (indices.size() < 2) return; // one child: no draw from the random source at all
    for (int i = static_cast<int>(indices.size()) - 1; i >= 1; --i) {
        const int j = Random::Range(0, i + 1);
        std::swap(indices[i], indices[j]);
    }
}

NodeState RandomSequence::Evaluate() {
    while (currentIndex < static_cast<int>(indices.size())) {
        const NodeState state = children[indices[currentIndex]]->Evaluate();
        if (state != NodeState::SUCCESS) return state; // the same child comes first next time
        ++currentIndex;
    }
    Shuffle();
    currentIndex = 0;
    return NodeState::SUCCESS;
}

} // namespace hp
