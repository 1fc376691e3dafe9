#pragma once
// Skipping the rest of a lesson block. During the blocks (8:30 to 11:00 and 13:00 to 16:00) the player may
// jump the clock to 10:58:20 or 15:58:20 through SkipClasses, in one of two ways:
//
//   CallSkipTimePanel    shows its `logic` only while a skip is possible: on the heads-up display the skip
//                        button, whose click (bound in the level) opens the "FadeSkipTime" panel; in a
//                        classroom the player's seat, whose action (bound) opens the "PassClasses" prompt
//   FadeScreenSkipTime   on that panel: fades to black over 2 s, jumps, waits 2 s, fades back over 3 s
//                        and closes the panel
//   PassClassesEvent     on a prompt panel: asks "skip to 11:00?" or "skip to 16:00?" and pauses the game
//                        (time scale 0) each time it is shown; its skip button (bound) jumps and resumes
//
// ClassroomScaleTime lets the level set the global time scale from a binding.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

#include <string>

namespace hp {

class GameObject;
class Image;
class Text;

namespace skip_time {
// Clock times, seconds since midnight.
inline constexpr float kFirstBlockStart = 30600.f;  ///< 8:30
inline constexpr float kFirstBlockJump = 39500.f;   ///< 10:58:20
inline constexpr float kFirstBlockEnd = 39600.f;    ///< 11:00
inline constexpr float kSecondBlockStart = 46800.f; ///< 13:00
inline constexpr float kSecondBlockJump = 57500.f;  ///< 15:58:20
inline constexpr float kSecondBlockEnd = 57600.f;   ///< 16:00

/// Whether the skip button is shown, and the prompt asks, at clock time t.
bool CanSkipAt(float t);
/// The jump: raises SkipClasses with 10:58:20 or 15:58:20 when the clock is inside a lesson block and
/// before that time; otherwise nothing.
void SkipClasses();
} // namespace skip_time

class CallSkipTimePanel : public Component {
    HP_COMPONENT(CallSkipTimePanel)
public:
    Ref<GameObject> logic; ///< the skip button; not this component's own object, which must stay active

    /// Shows or hides `logic` by the clock's time.
    void CheckAvailability(const std::string& t);
    /// Opens the fade-to-black sequence.
    void CallPanel();
    /// Opens the prompt that asks whether to skip the lesson.
    void CallPassClassesPanel();

    void OnEnable() override;
    void OnDisable() override;
};

class PassClassesEvent : public Component {
    HP_COMPONENT(PassClassesEvent)
public:
    Ref<Text> title; ///< the prompt's question

    /// Skips, closes the prompt (the top panel) and resumes the game.
    void SkipTime();

    /// Chooses the question and pauses the game. Every showing asks anew: the panel stack hands the same
    /// prompt out again, and a morning's question and answer must not stand for the afternoon's.
    void OnEnable() override;
};

class FadeScreenSkipTime : public Component {
    HP_COMPONENT(FadeScreenSkipTime)
public:
    /// The sequence starts each time the panel is shown.
    void OnEnable() override;
    /// A covered or hidden panel stops its sequence, so that it never closes a panel shown over it.
    void OnDisable() override;

private:
    void Blackened();
    Ref<Image> bg; ///< the full-screen fade picture: the first image among this object's children
};

class ClassroomScaleTime : public Component {
    HP_COMPONENT(ClassroomScaleTime)
public:
    void ScaleTime(float speed);
};

} // namespace hp
