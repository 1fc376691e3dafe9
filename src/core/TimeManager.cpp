#include "core/TimeManager.h"

#include "core/EventManager.h"
#include "platform/time/Time.h"

#include <cstdio>

namespace hp {

HP_REGISTER(TimeManager) {
    type.Field("_stop", &TimeManager::_stop);
    type.Field("_time", &TimeManager::_time);
    type.Field("timeSpeed", &TimeManager::timeSpeed);
    type.Field("hours", &TimeManager::hours);
    type.Field("minutes", &TimeManager::minutes);
    type.Field("oldValue", &TimeManager::oldValue);
    type.Field("_formatedTimeString", &TimeManager::_formatedTimeString);
    type.Method("SetTime", &TimeManager::SetTime);
}

namespace {
constexpr float kDayStart = 25200.f; // 7:00
constexpr int kDayEndHour = 19;
} // namespace

void TimeManager::SetTime(int time) {
    _stop = false;
    _time = static_cast<float>(time);
}

void TimeManager::SkipClasses(float skipTime) { _time = skipTime; }

void TimeManager::OnEnable() { EventManager::SkipClasses.Subscribe(this, &TimeManager::SkipClasses); }

void TimeManager::OnDisable() { EventManager::SkipClasses.Unsubscribe(this, &TimeManager::SkipClasses); }

void TimeManager::Start() {
    _time = kDayStart;
    StartCoroutine(TimeCycle());
}

Task TimeManager::TimeCycle() {
    // One tick a frame; the first runs at once, in the frame the clock starts.
    while (hours < kDayEndHour) {
        if (!_stop) {
            _time += Time::deltaTime() * timeSpeed;
            minutes = static_cast<int>(_time / 60.f) % 60;
            hours = static_cast<int>(_time / 3600.f) % 24;
            char text[16];
            std::snprintf(text, sizeof text, "%d:%02d", hours, minutes);
            _formatedTimeString = text; // short enough to stay in the string's own buffer
            CallEvents();
            oldValue = minutes;
        }
        co_await Wait::NextFrame();
    }
}

void TimeManager::CallEvents() {
    const std::string& now = _formatedTimeString;
    if (minutes != oldValue) InformTime.Raise(now);
    // Compared on every tick: a lesson block is announced on every frame of its minute.
    if (now == "8:30") EventManager::ClassesIsStarted.Raise(true);
    if (now == "11:00") EventManager::ClassesIsStarted.Raise(false);
    if (now == "13:00") EventManager::ClassesIsStarted.Raise(true);
    if (now == "16:00") EventManager::ClassesIsStarted.Raise(false);
    if (now == "19:00") EventManager::CallGameOver.Raise();
}

} // namespace hp
