// A short line for each thing the player takes, gone after a while; the next pick-up replaces it.

#include "ui/PickUpToast.h"

#include "core/EventManager.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"
#include "player/PickUpWeaponEvent.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace hp {
namespace {

// Builds the toast by hand, a holder with a text line under it, and drives it by raising the
// pick-up events directly, so no player, prop or level is needed. The tests then read whether the
// line object is active and what its text says.
struct ToastScene {
    ToastScene() {
        GameObject& holder = tw.Create("Toast");
        GameObject& line = tw.Create("Line", &holder.transform());
        text = line.AddComponent<Text>();
        toast = holder.AddComponent<PickUpToast>();
        // Both fields are filled before the first step, so the component has its line and its text
        // from its first frame on.
        toast->toast = &line;
        toast->toastText = text;
        tw.Step();
    }
    bool Shown() const { return text->gameObject().activeInHierarchy(); }

    test::TestWorld tw;
    PickUpToast* toast = nullptr;
    Text* text = nullptr;
};

TEST(PickUpToastTest, EachPickUpSaysWhatWasTaken) {
    struct Case {
        const char* what;
        std::function<void()> raise;
        const char* line;
    };
    // Weapons 0 to 2 have names of their own; 7 stands for an index beyond them and gets the
    // general wording.
    const Case cases[] = {
        {"the knife", [] { PickUpWeaponEvent::WeaponPickedUp.Raise(0); }, "Picked up the knife"},
        {"the bat", [] { PickUpWeaponEvent::WeaponPickedUp.Raise(1); }, "Picked up the baseball bat"},
        {"the hammer", [] { PickUpWeaponEvent::WeaponPickedUp.Raise(2); }, "Picked up the hammer"},
        {"a weapon not in the list", [] { PickUpWeaponEvent::WeaponPickedUp.Raise(7); }, "Picked up a weapon"},
        {"the tools", [] { GetTools::DismembermentToolsPickedUp.Raise(); }, "Took the tools: cut a body into bags"},
        {"the acid", [] { GetAcid::AcidPickedUp.Raise(); }, "Took the acid: dissolve a body"},
        {"the spade", [] { GetSpade::SpadePickedUp.Raise(); }, "Took the spade: bury a body"},
        {"a key", [] { EventManager::KeyPickedUp.Raise(1); }, "Took a key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh scene: the line of the case before would still be showing and
        // fail the first check.
        ToastScene s;
        EXPECT_FALSE(s.Shown()) << "nothing to say before a pick-up";
        c.raise();
        EXPECT_TRUE(s.Shown());
        EXPECT_EQ(s.text->text, c.line);
    }
}

TEST(PickUpToastTest, TheLineGoesAfterItsTimeAndTheNextPickUpStartsItAgain) {
    ToastScene s;
    s.toast->duration = 2.f;
    PickUpWeaponEvent::WeaponPickedUp.Raise(0);
    s.tw.RunFor(1.5f);
    EXPECT_TRUE(s.Shown());
    GetTools::DismembermentToolsPickedUp.Raise();
    EXPECT_EQ(s.text->text, "Took the tools: cut a body into bags") << "replaced at once";
    // This is 3 seconds after the first pick-up but 1.5 after the second: with a duration of 2,
    // the line would be gone had the second not started the count again.
    s.tw.RunFor(1.5f);
    EXPECT_TRUE(s.Shown()) << "its own two seconds";
    s.tw.RunFor(0.7f);
    EXPECT_FALSE(s.Shown());

    // Paused, the line waits with the game.
    GetAcid::AcidPickedUp.Raise();
    Time::SetTimeScale(0.f);
    // Five seconds are well past the duration of 2, yet none of them count at time scale 0; the
    // 2.2 seconds after the scale returns to 1 do.
    s.tw.RunFor(5.f);
    EXPECT_TRUE(s.Shown());
    Time::SetTimeScale(1.f);
    s.tw.RunFor(2.2f);
    EXPECT_FALSE(s.Shown());
}

} // namespace
} // namespace hp
