#pragma once
// Resumable tasks: C++20 coroutines that a component starts with StartCoroutine and that wait on
// game time, real time, frames or conditions:
//
//   Task Blink() {
//       while (true) {
//           co_await Wait::Seconds(0.5f);   // half a second of game time
//           ...
//       }
//   }
//
// A task may await another task (`co_await Other();`), which runs at once, inside the same run, until
// it finishes. A task that is not started does nothing.

#if __has_include(<coroutine>)
#include <coroutine>
#else
// The web build's libc++ 13 has coroutines only under their experimental name.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace hp {

namespace detail {

enum class WaitKind : std::uint8_t { None, NextFrame, EndOfFrame, Seconds, Realtime, Until };

/// Memory for coroutine frames, from free lists by size: a task started every frame (a turn towards what
/// a character looks at) takes the frame the last one gave back, so a steady frame allocates nothing.
/// Frames larger than kLargestPooledFrame bytes come from the heap. The lists belong to the thread.
inline constexpr std::size_t kLargestPooledFrame = 2048;
void* AllocateFrame(std::size_t size);
void FreeFrame(void* frame, std::size_t size) noexcept;
/// Frames given back and waiting in this thread's lists (for tests).
std::size_t PooledFrames();

/// One started task: the chain of coroutines it is running and what it waits for.
struct TaskRun {
    std::uint64_t id = 0;
    std::coroutine_handle<> current; ///< innermost coroutine of the chain, resumed next
    WaitKind wait = WaitKind::None;
    double resumeAt = 0.0;           ///< Seconds: scaled time; Realtime: unscaled time
    std::uint64_t waitFrame = 0;     ///< frame in which the wait began
    std::uint64_t waitPass = 0;      ///< end-of-frame pass in which the wait began
    std::function<bool()> until;
};

} // namespace detail

class Task {
public:
    struct promise_type {
        promise_type() {} // user-declared: keeps g++ from aggregate-initialising it from arguments
        static void* operator new(std::size_t size) { return detail::AllocateFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeFrame(frame, size); }
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                promise_type& p = h.promise();
                if (p.continuation) {
                    p.run->current = p.continuation;
                    return p.continuation;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        detail::TaskRun* run = nullptr;
        std::coroutine_handle<> continuation;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }

    // Awaiting a task runs it as a part of the awaiting task's run.
    bool await_ready() const noexcept { return done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        promise_type& child = handle_.promise();
        child.continuation = parent;
        child.run = parent.promise().run;
        child.run->current = handle_;
        return handle_;
    }
    void await_resume() const noexcept {}

    Handle handle() const { return handle_; }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

/// What a started task is known by, for StopCoroutine. Empty when the task finished at once.
struct Coroutine {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

namespace Wait {

namespace detail {
struct Awaiter {
    hp::detail::WaitKind kind;
    double amount = 0.0;
    std::function<bool()> until;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};
} // namespace detail

/// Waits `seconds` of game (scaled) time; frozen while the time scale is 0.
inline detail::Awaiter Seconds(float seconds) { return {hp::detail::WaitKind::Seconds, seconds, {}}; }
/// Waits `seconds` of real time, whatever the time scale.
inline detail::Awaiter Realtime(float seconds) { return {hp::detail::WaitKind::Realtime, seconds, {}}; }
/// Resumes in the next frame, after Update.
inline detail::Awaiter NextFrame() { return {hp::detail::WaitKind::NextFrame, 0.0, {}}; }
/// Resumes at the end of this frame, after rendering.
inline detail::Awaiter EndOfFrame() { return {hp::detail::WaitKind::EndOfFrame, 0.0, {}}; }
/// Resumes in the first later frame in which `condition` holds (tested once a frame, after Update).
/// Capture only pointers or `this` in a lambda written inside the co_await: g++ 12 destroys that lambda
/// temporary twice, so a captured shared_ptr loses a reference and its object is freed too early.
inline detail::Awaiter Until(std::function<bool()> condition) {
    return {hp::detail::WaitKind::Until, 0.0, std::move(condition)};
}

} // namespace Wait
} // namespace hp
