#pragma once
// Scheduler: runs the world's resumable tasks and delayed calls by name. Tasks belong to a component
// and end when its object is deactivated or destroyed; delayed calls end only when cancelled or when
// their component is destroyed.

#include "platform/object/Ref.h"
#include "platform/time/Task.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hp {

class Component;
struct Clock;

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Runs `task` at once up to its first wait.
    Coroutine Start(Component& owner, Task task);
    void Stop(Coroutine coroutine);
    void StopAll(const Component& owner);

    /// `repeatRate` below 0 means a single call.
    void Invoke(Component& owner, std::string_view method, float delay, float repeatRate);
    void CancelInvoke(const Component& owner);
    void CancelInvoke(const Component& owner, std::string_view method);
    bool IsInvoking(const Component& owner, std::string_view method) const;

    /// After Update: tasks whose wait is over, then delayed calls that are due.
    void RunDue(const Clock& clock);
    /// At the end of the frame: tasks waiting for it.
    void RunEndOfFrame(const Clock& clock);
    /// Ends everything without running it (world tear-down).
    void Clear();

    std::size_t runningTasks() const;
    std::uint64_t endOfFramePass() const { return pass_; }

private:
    struct Entry;
    struct Delayed;
    void Resume(Entry& e);
    void Compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Delayed>> delayed_;
    std::vector<std::unique_ptr<Entry>> spare_; ///< finished entries, reused by Start
    std::vector<std::unique_ptr<Delayed>> spareDelayed_; ///< cancelled or done calls, reused by Invoke
    std::uint64_t nextId_ = 1;
    std::uint64_t pass_ = 0;
    int depth_ = 0; ///< > 0 while tasks are being resumed; removal then only marks
};

} // namespace hp
