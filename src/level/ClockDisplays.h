#pragma once
// The two clock labels of the heads-up display. Both follow the level clock minute by minute
// (TimeManager::InformTime) while they are enabled.
//
//   DisplayTime      "Day: 2 Time: 9:05": the day is the level's number (level index + 1)
//   DisplaySchedule  the part of the school day, changed at "7:01", "8:30", "11:00", "13:00", "16:00" and
//                    "17:00"; until the first of these it shows what the level gave it

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

#include <string>

namespace hp {

class Text;

class DisplayTime : public Component {
    HP_COMPONENT(DisplayTime)
public:
    void RefreshTime(const std::string& currentTime);

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    Ref<Text> timeText; ///< the label on the same object, taken on the first frame
};

class DisplaySchedule : public Component {
    HP_COMPONENT(DisplaySchedule)
public:
    void RefreshTime(const std::string& currentTime);

    /// The label for a time text, or null for a time that changes nothing.
    static const char* LabelAt(const std::string& currentTime);

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    Ref<Text> scheduleText; ///< the label on the same object, taken on the first frame
};

} // namespace hp
