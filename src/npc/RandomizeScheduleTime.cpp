/*
 * Draws one leaving time for the student at Start, then compares it with each time the clock
 * announces and switches the activity to HOME on a match. Notices arrive only between OnEnable and
 * OnDisable, which must name the same handler.
 */
#include "npc/RandomizeScheduleTime.h"

#include "core/TimeManager.h"
#include "platform/app/Log.h"
#include "platform/app/Random.h"
#include "platform/object/GameObject.h"

#include <array>

namespace hp {

HP_REGISTER(RandomizeScheduleTime) {}

namespace {
// CheckSchedule compares text, so the spelling must match the clock's exactly: "09:00" would not
// equal "9:00".
const std::array<const char*, 7> kLeaveTimes{"9:00", "10:00", "11:00", "13:00", "14:00", "15:00", "16:00"};
} // namespace

void RandomizeScheduleTime::OnEnable() {
    TimeManager::InformTime.Subscribe(this, &RandomizeScheduleTime::CheckSchedule);
}

void RandomizeScheduleTime::OnDisable() {
    TimeManager::InformTime.Unsubscribe(this, &RandomizeScheduleTime::CheckSchedule);
}

void RandomizeScheduleTime::Start() {
    student = GetComponent<RegularStudentBT>();
    if (!student) Log::Warning("RandomizeScheduleTime: " + gameObject().name + " has no RegularStudentBT");
    time = kLeaveTimes[Random::Range(0, static_cast<int>(kLeaveTimes.size()))];
}

void RandomizeScheduleTime::CheckSchedule(const std::string& currentTime) {
    // The previous activity is left as it was and nothing is cancelled.
    if (student && currentTime == time) student->CurrentSchedule(RegularStudentScheduleOptions::HOME);
}

} // namespace hp
