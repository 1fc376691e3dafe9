#pragma once
// FadeScreenDismemberment: the "FadeDismemberment" panel, under which a body is cut up. Shown by the
// dismember button, it fades its full-screen image in over 1 s; at full black it raises
// DismemberBodyPressed (the player dismembers the body now, unseen), holds the black for 2 s, fades it
// out over 3 s and takes itself off the panel stack: 6 s from the press to the end.

#include "core/Channel.h"
#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace hp {

class Image;

class FadeScreenDismemberment : public Component {
    HP_COMPONENT(FadeScreenDismemberment)
public:
    /// The screen is black: dismember the body now. Heard by the player.
    static inline Channel<> DismemberBodyPressed;

    /// Takes the first image of the panel, switches it on and starts the fade-in.
    void OnEnable() override;
    /// A panel covered or hidden mid-fade stops fading, so that its end never hides another panel.
    void OnDisable() override;

    /// Tweens the image to black over 1 s, then FadeOut.
    void FadeIn();
    /// DismemberBodyPressed; then, after 2 s of black, tweens the image clear over 3 s, then Finish.
    void FadeOut();
    /// Hides the top panel: this one.
    void Finish();

private:
    Ref<Image> bg; ///< the full-screen fade image
};

} // namespace hp
