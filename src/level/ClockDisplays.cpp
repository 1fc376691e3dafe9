/*
 * Writes clock announcements into two Text labels. Each component subscribes to
 * TimeManager::InformTime while enabled and gets the time as ready-made text; one rewrites its
 * label on every announcement, the other only when the text matches an entry of a fixed table.
 */
#include "level/ClockDisplays.h"

#include "core/TimeManager.h"
#include "persistence/GameData.h"
#include "platform/object/GameObject.h"
#include "platform/ui/UI.h"

namespace hp {

HP_REGISTER(DisplayTime) { type.Field("timeText", &DisplayTime::timeText); }
HP_REGISTER(DisplaySchedule) { type.Field("scheduleText", &DisplaySchedule::scheduleText); }

// --- DisplayTime ---

void DisplayTime::OnEnable() { TimeManager::InformTime.Subscribe(this, &DisplayTime::RefreshTime); }
void DisplayTime::OnDisable() { TimeManager::InformTime.Unsubscribe(this, &DisplayTime::RefreshTime); }
void DisplayTime::Start() { timeText = GetComponent<Text>(); }

void DisplayTime::RefreshTime(const std::string& currentTime) {
    // A minute announced before this label's first frame still finds it.
    if (!timeText) timeText = GetComponent<Text>();
    if (Text* label = timeText.get()) {
        // Written over the old text, whose room it reuses: a new minute allocates nothing.
        std::string& text = label->text;
        text.assign("Day: ");
        // currentLevel counts from zero, so level 0 reads as day 1.
        text += std::to_string(GameData::currentLevel + 1);
        text += " Time: ";
        text += currentTime;
    }
}

// --- DisplaySchedule ---

namespace {
struct PartOfDay {
    const char* time;
    const char* label;
};
constexpr PartOfDay kPartsOfDay[] = {
    {"7:01", "Before class"},  {"8:30", "First Class"},    {"11:00", "Lunchtime"},
    {"13:00", "Second Class"}, {"16:00", "Cleaning time"}, {"17:00", "After school"},
};
} // namespace

const char* DisplaySchedule::LabelAt(const std::string& currentTime) {
    // The whole text has to match, not a time range: "8:30" gives "First Class", while "8:31" and
    // "08:30" give null. The returned pointer refers to a string literal and stays valid for the
    // whole run.
    for (const PartOfDay& p : kPartsOfDay)
        if (currentTime == p.time) return p.label;
    return nullptr;
}

void DisplaySchedule::OnEnable() { TimeManager::InformTime.Subscribe(this, &DisplaySchedule::RefreshTime); }
void DisplaySchedule::OnDisable() { TimeManager::InformTime.Unsubscribe(this, &DisplaySchedule::RefreshTime); }
void DisplaySchedule::Start() { scheduleText = GetComponent<Text>(); }

void DisplaySchedule::RefreshTime(const std::string& currentTime) {
    const char* label = LabelAt(currentTime);
    // Between table times the label keeps its last text, so "First Class" stands from "8:30" until
    // "11:00" is announced.
    if (!label) return;
    if (!scheduleText) scheduleText = GetComponent<Text>();
    if (Text* text = scheduleText.get()) text->text = label;
}

} // namespace hp
