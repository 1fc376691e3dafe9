#pragma once
// Ref<T>: a checked handle to an engine object, to be held across frames. It reads as empty once its
// target has been destroyed; it never keeps the target alive.

#include "platform/object/Object.h"

#include <compare>
#include <cstddef>
#include <type_traits>

namespace hp {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) line_ = AsObject(target)->Lifeline();
    }
    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const {
        if (!line_ || !line_->target) return nullptr;
        if constexpr (std::is_base_of_v<Object, T>)
            return static_cast<T*>(line_->target);
        else
            return dynamic_cast<T*>(line_->target);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    void reset() { line_.reset(); }

    /// Two handles are equal when they name the same object, or are both empty.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    static const Object* AsObject(const T* target) {
        if constexpr (std::is_base_of_v<Object, T>)
            return target;
        else
            return dynamic_cast<const Object*>(target);
    }

    std::shared_ptr<detail::Lifeline> line_;
};

} // namespace hp
