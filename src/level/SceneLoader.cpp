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
constexpr float kErrorSeconds = 6.f;     // a load's error stays up this long before the menu comes back
constexpr int kErrorFontSize = 30;       // canvas units
} // namespace

Tweener& SceneLoader::FadeScreen(Image& picture, float to, float duration) {
    // Keyed on the picture, so that the next load's Kill stops it.
    return Tween::Float(
        picture, [&picture] { return picture.alpha(); }, [this](float a) { SetScreenAlpha(a); }, to,
        duration);
}

float SceneLoader::DisplayedProgress(float loadProgress) { return std::clamp(loadProgress / 0.9f, 0.f, 1.f); }

std::string SceneLoader::PercentText(float progress) {
    // nearbyint rounds in the default mode: to nearest, halves to the even neighbour.
    return std::to_string(static_cast<int>(std::nearbyint(progress * 100.f))) + "%";
}

void SceneLoader::Start() {
    if (Instance() != this) return; // a second copy is on its way out
    if (Image* fade = backgroundFade.get())
        for (Graphic* g : fade->GetComponentsInChildren<Graphic>(true))
            if (g != fade) onPicture_.emplace_back(Ref<Graphic>(g), g->alpha());
    LoadSceneByIndex(kMenuScene);
}

void SceneLoader::ShowOnPicture(bool show) {
    for (auto& [graphic, authored] : onPicture_)
        if (Graphic* g = graphic.get()) g->gameObject().SetActive(show);
}

void SceneLoader::SetScreenAlpha(float alpha) {
    if (Image* fade = backgroundFade.get()) fade->SetAlpha(alpha);
    for (auto& [graphic, authored] : onPicture_)
        if (Graphic* g = graphic.get()) g->SetAlpha(authored * alpha);
}

void SceneLoader::LoadSceneByIndex(int index) { StartCoroutine(LoadAsynchronously(index)); }

Task SceneLoader::LoadAsynchronously(int index) {
    // the message of a load that failed before goes, and the menu it would have brought back
    StopCoroutine(backToMenu_);
    if (Text* message = errorMessage_.get()) message->gameObject().SetActive(false);
    // 1. the bar
    if (Slider* bar = progressBar.get()) bar->gameObject().SetActive(true);
    // 2. the picture, opaque white. A fade-out still running from the last load would hide it mid-load.
    if (Image* fade = backgroundFade.get()) {
        Tween::Kill(*fade);
        fade->color = colors::White;
        SetScreenAlpha(1.f);
        ShowOnPicture(true);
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
    if (operation.failed()) { // a content error: the old scene is still there, behind the picture
        backToMenu_ = StartCoroutine(ShowLoadError(operation.buildIndex(), operation.error()));
        return;
    }
    // 1. the load is done
    Log::Info("Scene Reloaded!");
    // 2. undoes the freeze of victory and of the ending's confirmation
    Time::SetTimeScale(1.f);
    // 3. the bar goes
    if (Slider* bar = progressBar.get()) bar->gameObject().SetActive(false);
    // 4. The fades run on real time: the new scene may pause the game at once (the skip prompt), and the
    //    picture must not stay over it.
    if (Image* fade = backgroundFade.get())
        FadeScreen(*fade, 1.f, kHoldSeconds).SetUpdate(true).OnComplete([this] { FadeOut(); });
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
    FadeScreen(*fade, 0.f, kFadeSeconds).SetDelay(kFadeDelaySeconds).SetUpdate(true).OnComplete([picture] {
        if (Image* done = picture.get()) done->gameObject().SetActive(false);
    });
}

Task SceneLoader::ShowLoadError(int index, std::string error) {
    if (Slider* bar = progressBar.get()) bar->gameObject().SetActive(false);
    Text& message = ErrorMessage();
    const bool menuFailed = index == kMenuScene;
    message.text = "This part of the game could not be loaded: its content is broken.\n\n" + error +
                   (menuFailed ? "" : "\n\nBack to the menu in a moment.");
    ShowOnPicture(false); // the message takes the middle of the picture, where the title stands
    message.gameObject().SetActive(true);
    if (menuFailed) co_return; // nothing to go back to
    co_await Wait::Realtime(kErrorSeconds); // real time: a frozen level must not hold the message for good
    backToMenu_ = {}; // done waiting: the load below must not stop this task while it runs
    LoadSceneByIndex(kMenuScene);
}

Text& SceneLoader::ErrorMessage() {
    if (Text* made = errorMessage_.get()) return *made;
    // Over the picture and the bar: made after them, under the same canvas.
    GameObject& object = gameObject().scene().CreateGameObject("LoadError", &transform());
    auto* rect = object.AddComponent<RectTransform>();
    rect->anchorMin = Vector2(0.1f, 0.15f);
    rect->anchorMax = Vector2(0.9f, 0.85f);
    rect->sizeDelta = Vector2(0.f);
    auto* text = object.AddComponent<Text>();
    text->fontSize = kErrorFontSize;
    text->alignment = TextAnchor::MiddleCenter;
    text->color = Color(0.15f, 0.15f, 0.2f, 1.f); // dark on the white picture
    text->raycastTarget = false;
    errorMessage_ = text;
    return *text;
}

void SceneLoader::ShowNothingLoaded() {
    if (Slider* bar = progressBar.get()) bar->gameObject().SetActive(false);
    if (Image* fade = backgroundFade.get()) {
        Tween::Kill(*fade);
        fade->gameObject().SetActive(false);
    }
}

} // namespace hp
