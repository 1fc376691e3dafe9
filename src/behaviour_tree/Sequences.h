#pragma once
// The sequence family. Sequence, SequenceLoop, DependencySequence and DependencySequenceLoop hold the
// given children twice: (a, b) is kept as (a, b, a, b), the same node objects in both halves. That is
// what hands control back from a reaction branch: once the reaction succeeds, the second copy of its
// condition is tested in the same evaluation, fails, and the branch answers FAILURE.

#include "behaviour_tree/Composite.h"

#include <memory>
#include <string>
#include <vector>

namespace hp {

/// Runs its children in order, resuming at the running one. Once every entry has succeeded it keeps
/// answering SUCCESS without evaluating anything until its cursor is reset.
class Sequence : public CompositeNode {
public:
    Sequence(NodeList children, std::string nodeName, Ref<Logger> logger);
    Sequence(NodeList children, std::string nodeName);

    NodeState Evaluate() override;
    std::string_view TypeName() const override { return "Sequence"; }
    void Reset() { _currentChild = 0; }
};

/// A sequence that wraps back to its first child after the last one succeeds and goes on in the same
/// evaluation. It stops on RUNNING (cursor kept) or FAILURE (cursor reset).
class SequenceLoop : public CompositeNode {
public:
    SequenceLoop(NodeList children, std::string nodeName, Ref<Logger> logger);
    SequenceLoop(NodeList children, std::string nodeName);

    NodeState Evaluate() override;
    std::string_view TypeName() const override { return "SequenceLoop"; }
    void Reset() { _currentChild = 0; }
};

/// A guarded sequence: the first child is the condition, the linked Sequence the action part. Every
/// evaluation after a RUNNING starts again at the guard; a FAILURE also resets the linked Sequence, so
/// the action restarts from its first step the next time the guard holds.
class DependencySequence : public CompositeNode {
public:
    /// This form keeps no label: `nodeName` is accepted and dropped.
    DependencySequence(NodeList children, std::string nodeName);
    DependencySequence(NodeList children, std::string nodeName, Ref<Logger> logger);
    DependencySequence(NodeList children, std::string nodeName, std::shared_ptr<Sequence> linked);
    DependencySequence(NodeList children, std::string nodeName, std::shared_ptr<Sequence> linked,
                       Ref<Logger> logger);

    NodeState Evaluate() override;
    std::string_view TypeName() const override { return "DependencySequence"; }
    Sequence* linkedSequence() const { return sequence.get(); }

private:
    std::shared_ptr<Sequence> sequence; ///< may be absent
};

/// DependencySequence whose linked action part is a SequenceLoop.
class DependencySequenceLoop : public CompositeNode {
public:
    /// This form keeps no label: `nodeName` is accepted and dropped.
    DependencySequenceLoop(NodeList children, std::string nodeName);
    DependencySequenceLoop(NodeList children, std::string nodeName, Ref<Logger> logger);
    DependencySequenceLoop(NodeList children, std::string nodeName, std::shared_ptr<SequenceLoop> linked);
    DependencySequenceLoop(NodeList children, std::string nodeName, std::shared_ptr<SequenceLoop> linked,
                           Ref<Logger> logger);

    NodeState Evaluate() override;
    std::string_view TypeName() const override { return "DependencySequenceLoop"; }
    SequenceLoop* linkedSequence() const { return sequence.get(); }

private:
    std::shared_ptr<SequenceLoop> sequence; ///< may be absent
};

/// Sets the linked Sequence's cursor back to its first child and succeeds.
class ResetSequence : public Node {
public:
    explicit ResetSequence(std::shared_ptr<Sequence> linked) : sequence(std::move(linked)) {}

    NodeState Evaluate() override;
    std::string_view TypeName() const override { return "ResetSequence"; }

private:
    std::shared_ptr<Sequence> sequence;
};

/// Runs its children (held once) in an order shuffled at construction and again after every full
/// run. A child that answers RUNNING or FAILURE is evaluated first on the next call.
class RandomSequence : public Node {
public:
    explicit RandomSequence(NodeList nodes);

    NodeState Evaluate() override;
    std::string_view TypeName() const override { return "RandomSequence"; }

private:
    void Shuffle();

    NodeList children;
    std::vector<int> indices; ///< evaluation order, a permutation of 0 .. count - 1
    int currentIndex = 0;     ///< position in `indices` of the child to evaluate next
};

} // namespace hp
