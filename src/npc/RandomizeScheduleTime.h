#pragma once
// RandomizeScheduleTime: sends the regular student beside it home early, at a time drawn on its first
// frame from "9:00", "10:00", "11:00", "13:00", "14:00", "15:00" and "16:00". It changes the activity
// directly: nothing is cancelled, so whatever the student holds (a toilet cabin, say) stays held.

#include "npc/StudentBT.h"
#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

#include <string>

namespace hp {

class RandomizeScheduleTime : public Component {
    HP_COMPONENT(RandomizeScheduleTime)
public:
    /// At the drawn time the student's current activity becomes HOME.
    void CheckSchedule(const std::string& currentTime);

    void OnEnable() override;
    void OnDisable() override;
    /// Fetches the student and draws the time.
    void Start() override;

    const std::string& Time() const { return time; }

private:
    Ref<RegularStudentBT> student;
    std::string time; ///< drawn on the first frame
};

} // namespace hp
