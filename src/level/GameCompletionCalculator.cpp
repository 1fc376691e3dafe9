#include "level/GameCompletionCalculator.h"

#include "persistence/GameData.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"
#include "ui/PanelManager.h"

#include <cmath>
#include <string>

namespace hp {

HP_REGISTER(GameCompletionCalculator) {
    type.Field("dumpsterComplete", &GameCompletionCalculator::dumpsterComplete);
    type.Field("sewersComplete", &GameCompletionCalculator::sewersComplete);
    type.Field("groundComplete", &GameCompletionCalculator::groundComplete);
    type.Field("gameCompletedText", &GameCompletionCalculator::gameCompletedText);
    type.Field("gameComplete", &GameCompletionCalculator::gameComplete);
    type.Field("lockerImage", &GameCompletionCalculator::lockerImage);
    type.Method("LoadEnding", &GameCompletionCalculator::LoadEnding);
}

namespace {
constexpr int kEndingScene = 4;

/// Marks on the levels victories can reach; entries past them (or missing from a short save) count nothing.
float MarksOf(const GameData::Flags& flags) {
    float marks = 0.f;
    for (int i = 0; i < GameCompletionCalculator::kLevelCount; ++i)
        if (GameData::IsSet(flags, i)) marks += 1.f;
    return marks;
}
} // namespace

void GameCompletionCalculator::Calculate() {
    // 1. count the levels won with each disposal site
    dumpsterComplete += MarksOf(GameData::dumpster);
    sewersComplete += MarksOf(GameData::sewers);
    groundComplete += MarksOf(GameData::ground);
    // 2. Out of the 30 slots that victories can mark, so that a fully marked game reaches 100.
    constexpr float slots = 3.f * kLevelCount;
    percent_ = (dumpsterComplete + sewersComplete + groundComplete) / slots * 100.f;
    // 3. Halves round to the even neighbour (the default rounding mode).
    if (Text* t = gameCompletedText.get())
        t->text = "Compete game " + std::to_string(static_cast<int>(std::nearbyint(percent_))) + "%";
    // 4. a complete game takes the lock off the ending
    if (percent_ >= 100.f) {
        gameComplete = true;
        if (GameObject* lock = lockerImage.get()) lock->SetActive(false);
    }
}

void GameCompletionCalculator::LoadEnding() {
    if (!gameComplete) return;
    GameData::sceneToLoad = kEndingScene;
    Time::SetTimeScale(0.f);
    Show();
}

void GameCompletionCalculator::Show() {
    if (PanelManager* panels = PanelManager::Instance())
        panels->ShowPanel("LoadSceneWindow", PanelShowBehaviour::KEEP_PREVIOUS);
    else
        Log::Warning("GameCompletionCalculator: there is no PanelManager to show \"LoadSceneWindow\"");
}

} // namespace hp
