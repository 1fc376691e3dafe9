#include "level/SceneLoader.h"

#include "persistence/AudioManager.h"
#include "platform/app/Log.h"
#include "platform/app/SceneManager.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"
#include "platform/time/Tween.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace hp {

HP_REGISTER(SceneLoader) {
    type.Field("progressBar", &SceneLoader::progressBar);
    type.Field("progressText", &SceneLoader::progressText);
    type.Field("backgroundFade", &SceneLoader::backgroundFade);
    type.Method("LoadSceneByIndex", &SceneLoader::LoadSceneByIndex);
}

namespace {
constexpr int kMenuScene = 1;
constexpr float kHoldSeconds = 1.f;     // the picture stays up this long after the load
constexpr float kFadeDelaySeconds = 2.f; // then the music starts and the picture waits this long...
constexpr float kFadeSeconds = 3.f;      // ...and fades away over this
} // namespace

float SceneLoader::DisplayedProgress(float loadProgress) { return std::clamp(loadProgress / 0.9f, 0.f, 1.f); }

std::string SceneLoader::PercentText(float progress) {
    // nearbyint rounds in the default mode: to nearest, halves to the even neighbour.
    return std::to_string(static_cast<int>(std::nearbyint(progress * 100.f))) + "%";
}

void SceneLoader::Start() {
    if (Instance() != this) return; // a second copy is on its way out
    LoadSceneByIndex(kMenuScene);
}

void SceneLoader::LoadSceneByIndex(int index) { StartCoroutine(LoadAsynchronously(index)); }

Task SceneLoader::LoadAsynchronously(int index) {
    // 1. the bar
    if (Slider* bar = progressBar.get()) bar->gameObject().SetActive(true);
    // 2. the picture, opaque white. A fade-out still running from the last load would hide it mid-load.
    if (Image* fade = backgroundFade.get()) {
        Tween::Kill(*fade);
        fade->color = colors::White;
        fade->gameObject().SetActive(true);
    }
    // 3. the old scene goes once the new one is built
    std::shared_ptr<AsyncOperation> operation = SceneManager::Current().LoadSceneAsync(index, LoadSceneMode::Single);
    if (!operation) { // an index the build list does not have: refused, with the engine's warning
        ShowNothingLoaded();
        co_return;
    }
    // 4. progress, once a frame
    while (!operation->isDone()) {
        const float progress = DisplayedProgress(operation->progress());
        if (Slider* bar = progressBar.get()) bar->SetValueWithoutNotify(progress);
        if (Text* text = progressText.get()) text->text = PercentText(progress);
        co_await Wait::NextFrame();
    }
    // 5. already complete, so the handler runs at once; the operation drops it after the call
    operation->AddCompletedListener([this](AsyncOperation& op) { OnLoadCompleted(op); });
}

void SceneLoader::OnLoadCompleted(AsyncOperation& operation) {
    if (operation.failed()) { // a content error: the old scene is still the one on screen
        ShowNothingLoaded();
        return;
    }
    // 1.
    Log::Info("Scene Reloaded!");
    // 2. undoes the freeze of victory and of the ending's confirmation
    Time::SetTimeScale(1.f);
    // 3.
    if (Slider* bar = progressBar.get()) bar->gameObject().SetActive(false);
    // 4. The fades run on real time: the new scene may pause the game at once (the skip prompt), and the
    //    picture must not stay over it.
    if (Image* fade = backgroundFade.get())
        Tween::Fade(*fade, 1.f, kHoldSeconds).SetUpdate(true).OnComplete([this] { FadeOut(); });
    else
        FadeOut();
}

void SceneLoader::FadeOut() {
    if (AudioManager* audio = AudioManager::Instance())
        audio->Play("MainMusic");
    else
        Log::Warning("SceneLoader: there is no AudioManager to play \"MainMusic\"");
    Image* fade = backgroundFade.get();
    if (!fade) return;
    Ref<Image> picture(fade);
    Tween::Fade(*fade, 0.f, kFadeSeconds).SetDelay(kFadeDelaySeconds).SetUpdate(true).OnComplete([picture] {
        if (Image* done = picture.get()) done->gameObject().SetActive(false);
    });
}

void SceneLoader::ShowNothingLoaded() {
    if (Slider* bar = progressBar.get()) bar->gameObject().SetActive(false);
    if (Image* fade = backgroundFade.get()) {
        Tween::Kill(*fade);
        fade->gameObject().SetActive(false);
    }
}

} // namespace hp
