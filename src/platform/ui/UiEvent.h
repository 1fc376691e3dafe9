#pragma once
// UiEvent: the listeners of a widget event (a click, a new slider value). Listeners added at run time are
// called in the order they were added. A listener may add or remove listeners, or remove them all, while
// the event is being raised: removed ones are not called any more, added ones wait for the next raise.

#include <cstddef>
#include <deque>
#include <functional>

namespace hp {

template <class... Args> class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    /// Returns an id for RemoveListener.
    int AddListener(Listener listener) {
        entries_.push_back({++lastId_, false, std::move(listener)});
        return lastId_;
    }
    void RemoveListener(int id) {
        for (auto& e : entries_)
            if (e.id == id) e.removed = true;
        Compact();
    }
    void RemoveAllListeners() {
        for (auto& e : entries_)
            e.removed = true;
        Compact();
    }
    std::size_t listenerCount() const {
        std::size_t n = 0;
        for (const auto& e : entries_)
            n += !e.removed;
        return n;
    }

    void Invoke(Args... args) {
        // A deque keeps the running listener in place when another one is added during the call.
        const std::size_t count = entries_.size();
        ++depth_;
        for (std::size_t i = 0; i < count && i < entries_.size(); ++i)
            if (!entries_[i].removed && entries_[i].call) entries_[i].call(args...);
        --depth_;
        Compact();
    }

private:
    struct Entry {
        int id;
        bool removed; ///< only marked while raising: a listener may be removing itself as it runs
        Listener call;
    };
    void Compact() {
        if (depth_ > 0) return;
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    }

    std::deque<Entry> entries_;
    int lastId_ = 0;
    int depth_ = 0;
};

} // namespace hp
