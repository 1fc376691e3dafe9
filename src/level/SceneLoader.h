#pragma once
// SceneLoader: every change of scene goes through here. It lives in the start-up scene, survives every
// load with its loading screen, and on its first frame loads the menu (build index 1).
//
// A load shows the progress bar and the white loading picture, loads the scene asynchronously (the old
// scene is unloaded), follows the progress frame by frame, and when the new scene is there sets the time
// scale back to 1, hides the bar, holds the picture for a second, restarts "MainMusic" and fades the
// picture away (2 s later, over 3 s). What stands on the picture (the game's title) fades with it: each
// of its graphics keeps its own share of the picture's alpha.
//
// A load that fails on broken content leaves the picture up with a message, in the title's place, that
// says what is broken; 6 s later the menu is loaded in its place (when the menu itself is what failed,
// the message stays).
//
//   SceneLoader::Instance()->LoadSceneByIndex(2);

#include "core/Singleton.h"
#include "platform/content/Registry.h"
#include "platform/object/Ref.h"
#include "platform/time/Task.h"

#include <string>
#include <utility>
#include <vector>

namespace hp {

class AsyncOperation;
class Graphic;
class Image;
class Slider;
class Text;
class Tweener;

class SceneLoader : public PersistentSingleton<SceneLoader> {
    HP_COMPONENT(SceneLoader)
public:
    Ref<Slider> progressBar;     ///< loading progress 0..1; its object is shown only during a load
    Ref<Text> progressText;      ///< the progress as a whole percentage and "%"
    Ref<Image> backgroundFade;   ///< the full-screen loading picture that covers the change of scene

    /// Starts a loading task for the scene with that build index.
    void LoadSceneByIndex(int index);

    /// The menu.
    void Start() override;

    /// What the bar shows for a load progress: progress / 0.9, clamped to 0..1 (a load at 0.9 has only
    /// the switch of scenes left).
    static float DisplayedProgress(float loadProgress);
    /// "0%" to "100%": the shown progress x 100, rounded to the nearest whole number (halves to even).
    static std::string PercentText(float progress);

private:
    Task LoadAsynchronously(int index);
    void OnLoadCompleted(AsyncOperation& operation);
    void FadeOut();
    /// A load that did not happen: the screen is given back to the scene still there.
    void ShowNothingLoaded();
    /// A load that failed on broken content: the message over the picture, then the menu.
    Task ShowLoadError(int index, std::string error);
    /// The message's label, made under the loader's canvas on first use.
    Text& ErrorMessage();
    /// A tween of the picture's alpha that the graphics on it follow.
    Tweener& FadeScreen(Image& picture, float to, float duration);
    /// Shows or hides what stands on the picture.
    void ShowOnPicture(bool show);
    /// The picture's alpha, and the same share of their own for the graphics on it.
    void SetScreenAlpha(float alpha);

    Ref<Text> errorMessage_;
    /// The graphics on the picture with their alphas as authored, taken on the first frame.
    std::vector<std::pair<Ref<Graphic>, float>> onPicture_;
    Coroutine backToMenu_;
};

} // namespace hp
