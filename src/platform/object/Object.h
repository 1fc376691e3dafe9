#pragma once
// Object: the base of everything the engine owns (game objects and components). Each object has a
// lifeline that Ref<T> handles share; destruction cuts the lifeline, so every handle reads as empty.

#include <cstdint>
#include <memory>

namespace hp {

class Object;
class World;

namespace detail {
struct Lifeline {
    Object* target = nullptr;
};
} // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Unique for the life of the process; never reused.
    std::uint64_t GetInstanceID() const { return id_; }

    /// False once the object's destruction has been carried out (its handles read as empty).
    bool IsAlive() const { return lifeline_->target != nullptr; }

    const std::shared_ptr<detail::Lifeline>& Lifeline() const { return lifeline_; }

protected:
    friend class World;
    /// Cuts every handle to this object; called when its destruction is carried out.
    void CutLifeline() { lifeline_->target = nullptr; }

private:
    std::shared_ptr<detail::Lifeline> lifeline_;
    std::uint64_t id_;
};

} // namespace hp
