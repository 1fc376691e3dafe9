#pragma once
// TimeManager: the school-day clock of a level. It runs from 7:00 towards 19:00 at timeSpeed game
// seconds per real second (scaled time, so a time scale of 0 freezes it), announces every new minute on
// InformTime, raises the start and end of the two lesson blocks on ClassesIsStarted and raises
// CallGameOver when 19:00 is reached.

#include "core/Channel.h"
#include "core/Singleton.h"
#include "platform/content/Registry.h"
#include "platform/time/Task.h"

#include <string>

namespace hp {

class TimeManager : public StaticSingleton<TimeManager> {
    HP_COMPONENT(TimeManager)
public:
    /// The time text, once per new minute ("7:01", "10:58").
    static inline Channel<const std::string&> InformTime;

    /// Freezes (true) or releases (false) the clock.
    void Stop(bool stop) { _stop = stop; }
    /// Seconds since midnight.
    float CurrentTime() const { return _time; }
    /// The time text of the last tick; empty before the first one.
    const std::string& FormatedTimeString() const { return _formatedTimeString; }
    void FormatedTimeString(std::string text) { _formatedTimeString = std::move(text); }

    /// Releases the clock and jumps to `time` seconds since midnight (for level bindings).
    void SetTime(int time);

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    /// Jumps to `skipTime` seconds since midnight; a stopped clock stays stopped.
    void SkipClasses(float skipTime);
    Task TimeCycle();
    void CallEvents();

    bool _stop = false;
    float _time = 0.f;     ///< seconds since midnight
    float timeSpeed = 1.f; ///< game seconds per real second, set in the level
    int hours = 0;         ///< 0 to 23, as last computed
    int minutes = 0;       ///< 0 to 59, as last computed
    int oldValue = 0;      ///< minutes after the previous tick
    std::string _formatedTimeString;
};

} // namespace hp
