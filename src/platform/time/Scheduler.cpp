/*
 * Resumes coroutine tasks when their waits end and calls component methods by name when they fall
 * due. A started task gets an entry and runs at once to its first wait; the awaiter then writes
 * the kind and end of the wait into the entry's run record, which the two per-frame passes read to
 * pick what to resume. Stopping and cancelling only mark entries, and Compact moves the marked
 * ones to spare lists once no pass or task is under way. Coroutine frames come from per-thread
 * free lists that also live here.
 */
#include "platform/time/Scheduler.h"

#include "platform/app/Log.h"
#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/World.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>

namespace hp {

// Frame times are sums of float steps; allow for their rounding when a wait ends.
constexpr double kTimeSlack = 1e-5;

// Held by pointer so that its address stays put while entries_ grows: the coroutine promises point
// at run. Since root is declared after run, the frames are destroyed before the record they refer
// to.
struct Scheduler::Entry {
    detail::TaskRun run;
    Task root;
    const Component* owner = nullptr;
    bool stopped = false;
    bool running = false;
};

// The Ref tells whether the component still exists before a call; ownerRaw is only compared, never
// followed.
struct Scheduler::Delayed {
    Ref<Component> owner;
    const Component* ownerRaw = nullptr;
    const MethodInfo* method = nullptr;
    double due = 0.0;
    float repeatRate = -1.f;
    bool cancelled = false;
};

// --- coroutine frames ---

namespace {
constexpr std::size_t kFrameGrain = 64; ///< frame sizes are rounded up to this, bytes
// The link is written into the given-back frame itself, so a list needs no memory of its own.
struct FreeFrameNode {
    FreeFrameNode* next;
};
thread_local FreeFrameNode* freeFrames[detail::kLargestPooledFrame / kFrameGrain] = {};
thread_local std::size_t pooledFrames = 0;
// Sizes 1 to 64 give class 0, 65 to 128 class 1, and 2048 gives 31, the last list. Size 0 would
// wrap round, so callers keep it out.
std::size_t FrameClass(std::size_t size) { return (size + kFrameGrain - 1) / kFrameGrain - 1; }
} // namespace

// Under AddressSanitizer every frame is the heap's, so that a frame used after its task ended is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif

void* detail::AllocateFrame(std::size_t size) {
    if (!kPoolFrames || size == 0 || size > kLargestPooledFrame) return ::operator new(size);
    FreeFrameNode*& list = freeFrames[FrameClass(size)];
    if (FreeFrameNode* node = list) {
        list = node->next;
        --pooledFrames;
        return node;
    }
    // Allocates the whole class size, not the size asked for, because any frame of the class may
    // reuse the block: 100 bytes takes 128.
    return ::operator new((FrameClass(size) + 1) * kFrameGrain);
}

void detail::FreeFrame(void* frame, std::size_t size) noexcept {
    if (!frame) return;
    // This test must stay the same as in AllocateFrame, or a block could enter a list whose class
    // is larger than the block.
    if (!kPoolFrames || size == 0 || size > kLargestPooledFrame) {
        ::operator delete(frame);
        return;
    }
    // Kept for the next task of the size; the memory stays the pool's.
    FreeFrameNode*& list = freeFrames[FrameClass(size)];
    list = new (frame) FreeFrameNode{list};
    ++pooledFrames;
}

std::size_t detail::PooledFrames() { return pooledFrames; }

// --- awaiting ---

void Task::promise_type::unhandled_exception() {
    // Rethrows to learn the exception's type. Once this returns the task counts as finished, so a
    // task awaiting it simply goes on.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("a task ended with an exception: ") + e.what());
    } catch (...) {
        Log::Error("a task ended with an unknown exception");
    }
}

void Wait::detail::Awaiter::await_suspend(Task::Handle h) {
    // The record is shared by the whole chain of awaited tasks, so a wait in an inner task holds
    // up the outer ones too.
    hp::detail::TaskRun& run = *h.promise().run;
    const Clock& clock = World::Current().clock();
    run.wait = kind;
    run.waitFrame = clock.frameCount;
    // During an end-of-frame pass this is already the next pass's number, which keeps a task that
    // waits again from being resumed twice in one pass.
    run.waitPass = World::Current().scheduler().endOfFramePass();
    if (kind == hp::detail::WaitKind::Seconds) run.resumeAt = clock.time + amount;
    if (kind == hp::detail::WaitKind::Realtime) run.resumeAt = clock.unscaledTime + amount;
    run.until = std::move(until);
}

// --- tasks ---

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() { Clear(); }

Coroutine Scheduler::Start(Component& owner, Task task) {
    if (!task.valid() || task.done()) return {};
    std::unique_ptr<Entry> entry;
    if (spare_.empty()) {
        entry = std::make_unique<Entry>();
    } else {
        entry = std::move(spare_.back());
        spare_.pop_back();
        *entry = Entry{}; // holds no task and no condition: Compact let them go
    }
    entry->run.id = nextId_++;
    entry->root = std::move(task);
    entry->root.handle().promise().run = &entry->run;
    entry->run.current = entry->root.handle();
    entry->owner = &owner;
    Entry& e = *entry;
    // Listed before it first runs, so that the task can be found and stopped from within its own
    // first step.
    entries_.push_back(std::move(entry));
    // The id is copied first, as a task that ends during Resume may have its entry moved to the
    // spare list.
    const Coroutine handle{e.run.id};
    Resume(e);
    return handle;
}

void Scheduler::Resume(Entry& e) {
    e.running = true;
    e.run.wait = detail::WaitKind::None;
    e.run.until = nullptr;
    ++depth_;
    e.run.current.resume();
    --depth_;
    e.running = false;
    if (e.root.done()) e.stopped = true;
    // Also true when the task was stopped from inside its own run; its frames could not be
    // destroyed while executing, so that is done here.
    if (e.stopped) {
        e.root = Task(); // frees the coroutine frames of the whole chain
        if (depth_ == 0) Compact();
    }
}

void Scheduler::Stop(Coroutine coroutine) {
    for (auto& e : entries_)
        if (e && e->run.id == coroutine.id && !e->stopped) {
            e->stopped = true;
            // A running task is left for Resume to destroy once it suspends.
            if (!e->running) e->root = Task();
        }
}

void Scheduler::StopAll(const Component& owner) {
    for (auto& e : entries_)
        if (e && e->owner == &owner && !e->stopped) {
            e->stopped = true;
            if (!e->running) e->root = Task();
        }
}

std::size_t Scheduler::runningTasks() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e && !e->stopped; }));
}

void Scheduler::RunDue(const Clock& clock) {
    using detail::WaitKind;
    ++depth_;
    // Tasks started during the pass land beyond this count and are not visited. Indexing is needed
    // because their arrival may reallocate the vector.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry* e = entries_[i].get();
        if (e->stopped || e->running) continue;
        const detail::TaskRun& run = e->run;
        if (run.waitFrame >= clock.frameCount) continue; // never twice in the frame a wait began
        bool due = false;
        switch (run.wait) {
        case WaitKind::NextFrame: due = true; break;
        // With resumeAt 10.5, a clock at 10.499995 already counts as due.
        case WaitKind::Seconds: due = clock.time + kTimeSlack >= run.resumeAt; break;
        case WaitKind::Realtime: due = clock.unscaledTime + kTimeSlack >= run.resumeAt; break;
        case WaitKind::Until: due = !run.until || run.until(); break;
        default: break;
        }
        if (due) Resume(*e);
    }

    // Delayed calls added while this pass runs wait for the next one.
    const std::size_t delayedCount = delayed_.size();
    for (std::size_t i = 0; i < delayedCount; ++i) {
        Delayed* d = delayed_[i].get();
        if (d->cancelled || clock.time + kTimeSlack < d->due) continue;
        Component* owner = d->owner.get();
        if (!owner) {
            d->cancelled = true;
            continue;
        }
        // Settled before the call, so a cancel made inside the method holds. The next time counts
        // from the due time, not from now: due 2.0 at rate 0.5, called at 2.3, gives 2.5. A late
        // call is made up one per pass.
        if (d->repeatRate > 0.f)
            d->due += d->repeatRate;
        else
            d->cancelled = true;
        d->method->call(*owner, MethodArg{});
    }
    --depth_;
    Compact();
}

void Scheduler::RunEndOfFrame(const Clock& clock) {
    ++depth_;
    // A task waiting since pass 4 is resumed in pass 4; if it waits again it records 5 and stays
    // until the next pass.
    const std::uint64_t pass = pass_++;
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry* e = entries_[i].get();
        if (e->stopped || e->running) continue;
        if (e->run.wait == detail::WaitKind::EndOfFrame && e->run.waitPass <= pass) Resume(*e);
    }
    --depth_;
    Compact();
}

void Scheduler::Compact() {
    if (depth_ > 0) return;
    // Finished entries are kept for the next Start and Invoke, so that a steady frame allocates nothing.
    std::size_t kept = 0;
    // Keeps the order of the survivors: with A, B, C and B stopped, C moves to slot 1 and the
    // resize drops only an emptied pointer.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::unique_ptr<Entry>& e = entries_[i];
        if (e->stopped && !e->running) {
            e->root = Task();
            e->run.until = nullptr;
            spare_.push_back(std::move(e));
        } else if (kept != i) {
            entries_[kept++] = std::move(e);
        } else {
            ++kept;
        }
    }
    entries_.resize(kept);
    kept = 0;
    for (std::size_t i = 0; i < delayed_.size(); ++i) {
        std::unique_ptr<Delayed>& d = delayed_[i];
        if (d->cancelled) {
            d->owner = nullptr;
            spareDelayed_.push_back(std::move(d));
        } else if (kept != i) {
            delayed_[kept++] = std::move(d);
        } else {
            ++kept;
        }
    }
    delayed_.resize(kept);
}

void Scheduler::Clear() {
    // Frames are destroyed, never resumed; a task's locals see their destructors run.
    for (auto& e : entries_) e->root = Task();
    entries_.clear();
    delayed_.clear();
    spare_.clear();
    spareDelayed_.clear();
}

// --- delayed calls ---

void Scheduler::Invoke(Component& owner, std::string_view method, float delay, float repeatRate) {
    const TypeInfo* type = Registry::Find(owner);
    const MethodInfo* info = type ? type->FindMethod(method) : nullptr;
    if (!info || info->arg != MethodArgKind::None) {
        Log::Warning("Trying to Invoke method: " + std::string(owner.TypeName()) + "." + std::string(method) +
                     " couldn't be called.");
        return;
    }
    std::unique_ptr<Delayed> d;
    if (spareDelayed_.empty()) {
        d = std::make_unique<Delayed>();
    } else {
        d = std::move(spareDelayed_.back());
        spareDelayed_.pop_back();
        *d = Delayed{};
    }
    d->owner = &owner;
    d->ownerRaw = &owner;
    d->method = info;
    // A negative delay counts as 0, and even then the call waits for a RunDue pass.
    d->due = owner.world().clock().time + std::max(0.f, delay);
    d->repeatRate = repeatRate;
    delayed_.push_back(std::move(d));
}

void Scheduler::CancelInvoke(const Component& owner) {
    for (auto& d : delayed_)
        if (d->ownerRaw == &owner) d->cancelled = true;
}

void Scheduler::CancelInvoke(const Component& owner, std::string_view method) {
    for (auto& d : delayed_)
        if (d->ownerRaw == &owner && d->method->name == method) d->cancelled = true;
}

bool Scheduler::IsInvoking(const Component& owner, std::string_view method) const {
    // Cancelled calls linger until Compact, so they are skipped. A single call is already marked
    // while its method runs, so asking from inside it gives false unless another is pending.
    return std::any_of(delayed_.begin(), delayed_.end(), [&](const auto& d) {
        return !d->cancelled && d->ownerRaw == &owner && d->method->name == method;
    });
}

} // namespace hp
