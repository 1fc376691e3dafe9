#pragma once
// Channel<Args...>: a typed multicast callback list, the form of every event of the game.
//
//   EventManager::EnemyKilled.Subscribe(this, &GameManager::EnemyKilled);    // in OnEnable
//   EventManager::EnemyKilled.Unsubscribe(this, &GameManager::EnemyKilled);  // in OnDisable
//   EventManager::EnemyKilled.Raise(gameObject);
//
// A listener is the pair (owner, member function) and is compared by both. A raise calls the listeners
// that were registered when it began, in the order they subscribed; what is subscribed or unsubscribed
// during a raise counts from the next raise on.
//
// The list is copy-on-write: a raise only takes a reference to it, so a steady raise allocates nothing,
// and a change made while a raise holds the list works on a fresh copy.

#include "platform/object/Object.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace hp {

template <class... Args> class Channel {
public:
    Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    /// Adds the listener at the end of the list (also when it is already there).
    template <class C, class M>
    requires std::is_base_of_v<M, C>
    void Subscribe(C* owner, void (M::*method)(Args...)) {
        if (!owner || !method) return;
        std::vector<Listener>& list = Writable();
        // Listeners whose engine object is gone are never called again; they are dropped here, not in Raise.
        std::erase_if(list, [](const Listener& l) { return l.life && !l.life->target; });
        list.push_back(Make<M>(static_cast<M*>(owner), method));
    }

    /// Removes the most recently added registration equal in owner and method; nothing if there is none.
    template <class C, class M>
    requires std::is_base_of_v<M, C>
    void Unsubscribe(C* owner, void (M::*method)(Args...)) {
        if (!owner || !method || !listeners_) return;
        const Listener key = Make<M>(static_cast<M*>(owner), method);
        const std::vector<Listener>& current = *listeners_;
        for (std::size_t i = current.size(); i-- > 0;) {
            if (!current[i].SameAs(key)) continue;
            std::vector<Listener>& list = Writable();
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }

    /// Calls every listener registered now, in subscription order, before returning.
    void Raise(Args... args) const {
        if (!listeners_ || listeners_->empty()) return;
        // Holding the list keeps it whole while listeners change the channel.
        const std::shared_ptr<std::vector<Listener>> snapshot = listeners_;
        for (const Listener& l : *snapshot) {
            // An engine object destroyed during this raise (a scene unloaded by a listener) is not called.
            if (l.life && !l.life->target) continue;
            l.ops->call(l.owner, l.method, args...);
        }
    }

    std::size_t ListenerCount() const { return listeners_ ? listeners_->size() : 0; }
    bool HasListeners() const { return ListenerCount() > 0; }

private:
    // Member-function pointers of single-inheritance classes take two words; anything larger is refused.
    using MethodBytes = std::array<unsigned char, 2 * sizeof(void*)>;

    struct Ops {
        void (*call)(void* owner, const MethodBytes& method, Args... args);
        bool (*same)(const MethodBytes& a, const MethodBytes& b);
    };

    template <class M> static void CallAs(void* owner, const MethodBytes& bytes, Args... args) {
        (static_cast<M*>(owner)->*Load<M>(bytes))(args...);
    }
    template <class M> static bool SameMethod(const MethodBytes& a, const MethodBytes& b) {
        return Load<M>(a) == Load<M>(b);
    }
    template <class M> static auto Load(const MethodBytes& bytes) {
        using Method = void (M::*)(Args...);
        Method method;
        std::memcpy(&method, bytes.data(), sizeof(Method));
        return method;
    }
    // One table per owner class: two listeners can only be equal when they share it.
    template <class M> static constexpr Ops kOps{&CallAs<M>, &SameMethod<M>};

    struct Listener {
        void* owner = nullptr;
        const Ops* ops = nullptr;
        MethodBytes method{};
        std::shared_ptr<detail::Lifeline> life; ///< set when the owner is an engine object

        bool SameAs(const Listener& other) const {
            return owner == other.owner && ops == other.ops && ops->same(method, other.method);
        }
    };

    template <class M> static Listener Make(M* owner, void (M::*method)(Args...)) {
        static_assert(sizeof(method) <= sizeof(MethodBytes),
                      "member function pointer too large for a channel");
        Listener l;
        l.owner = owner;
        l.ops = &kOps<M>;
        std::memcpy(l.method.data(), &method, sizeof(method));
        if constexpr (std::is_base_of_v<Object, M>) l.life = static_cast<Object*>(owner)->Lifeline();
        return l;
    }

    /// The list to change: this one, or a copy of it when a raise is walking it.
    std::vector<Listener>& Writable() {
        if (!listeners_)
            listeners_ = std::make_shared<std::vector<Listener>>();
        else if (listeners_.use_count() > 1)
            listeners_ = std::make_shared<std::vector<Listener>>(*listeners_);
        return *listeners_;
    }

    std::shared_ptr<std::vector<Listener>> listeners_;
};

} // namespace hp
