// The settings panel as the game ships it: every control can be reached with the keys, the interface size
// grows the UI while the window stays on the screen, the colours, captions and actions reach the settings
// file, the save button says it saved, and the keys window binds the next key pressed.

#include "ui/AccessibilitySettings.h"

#include "appearance/AppearanceScene.h"
#include "persistence/GameData.h"
#include "platform/app/Application.h"
#include "platform/content/Template.h"
#include "platform/input/Input.h"
#include "platform/input/Keymap.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/UI.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace hp {
namespace {

// Puts the shipped settings panel on a canvas in a test world and works it as a player would,
// through its buttons, sliders and key presses. The tests find controls by their path under the
// panel, change them, then compare what the widgets show with the live settings and with what is
// loaded back from disk. The content root and the save folder are set up before the world and, as
// members, are destroyed after it, so the panel has both for its whole life.
struct SettingsScene {
    SettingsScene() {
        auto* canvas = tw.Create("Canvas").AddComponent<Canvas>();
        canvas->referenceResolution = {1920.f, 1080.f};
        canvas->matchWidthOrHeight = 0.5f;
        panel = Template("SettingsPanel").Instantiate(&canvas->transform());
        tw.Step(2);
    }
    // Gives null both when the path leads nowhere and when the object there lacks the component.
    // The path starts below the panel, as in "Window/Title".
    template <class T> T* Find(const char* path) const {
        Transform* t = panel->transform().Find(path);
        return t ? t->gameObject().GetComponent<T>() : nullptr;
    }
    // The key goes down and up again before the step, so each call is one whole press and leaves
    // no key held for the next.
    void Press(Key key) {
        Input::SetKey(tw.world, key, true);
        Input::SetKey(tw.world, key, false);
        tw.Step();
    }
    /// The interactable widgets under `root`.
    static std::vector<Selectable*> Widgets(GameObject& root) {
        std::vector<Selectable*> out;
        for (Selectable* s : root.GetComponentsInChildren<Selectable>())
            if (s->IsInteractable()) out.push_back(s);
        return out;
    }

    test::ContentRootScope root{HALLPASS_CONTENT_DIR};
    test::SaveFolderScope save;
    test::TestWorld tw;
    GameObject* panel = nullptr;
};

TEST(SettingsPanelTest, EveryControlOfTheWindowAndOfTheKeysWindowTakesTheKeyboardsFocus) {
    SettingsScene s;
    ASSERT_NE(s.panel, nullptr);
    for (const char* window : {"Window", "Keys/Window"}) {
        SCOPED_TRACE(window);
        if (std::string(window) == "Keys/Window") s.Find<Button>("Window/KeysButton")->Press();
        s.tw.Step();
        GameObject& w = s.panel->transform().Find(window)->gameObject();
        const std::vector<Selectable*> widgets = SettingsScene::Widgets(w);
        // Guards the checks below: with an empty list of widgets they would pass without testing
        // anything.
        ASSERT_GE(widgets.size(), 7u);
        std::vector<Selectable*> candidates;
        UiNavigation::Of(s.tw.world).Candidates(candidates);
        for (Selectable* widget : widgets)
            EXPECT_NE(std::find(candidates.begin(), candidates.end(), widget), candidates.end())
                << widget->gameObject().name << " cannot be reached with the keys";
        // Together with the loop above, equal counts mean that the two lists match. With the keys
        // window open, this fails if controls of the settings window behind it are still on offer.
        EXPECT_EQ(candidates.size(), widgets.size()) << "nothing behind the window takes the focus";
        // Tab visits each once before it comes round.
        std::vector<Selectable*> visited;
        // The first Tab brings the focus in; the loop then notes the focused widget before each
        // further Tab, which gives as many entries as there are widgets.
        s.Press(Key::Tab);
        for (std::size_t i = 0; i < widgets.size(); ++i) {
            visited.push_back(UiNavigation::Of(s.tw.world).focused());
            s.Press(Key::Tab);
        }
        // std::unique finds only equal neighbours, so the list is sorted first; it returns the end
        // unchanged when no widget was visited twice.
        std::sort(visited.begin(), visited.end());
        EXPECT_EQ(std::unique(visited.begin(), visited.end()), visited.end());
        // The focus is dropped so that the keys window's round does not start from a widget of the
        // window before.
        UiNavigation::Of(s.tw.world).SetFocus(nullptr);
    }
}

TEST(SettingsPanelTest, TheChoicesTakeEffectAndReachTheSettingsFile) {
    SettingsScene s;
    ASSERT_NE(s.panel, nullptr);
    Slider* size = s.Find<Slider>("Window/UiScale/Slider");
    ASSERT_NE(size, nullptr);
    // Measured before the scale changes, as the yardstick for the title later: fitting the
    // enlarged window to the screen must not shrink its text.
    const UiRect before = s.Find<RectTransform>("Window/Title")->screenRect();
    // The slider works in percent: 200 becomes a scale of 2 and the caption "200 %".
    size->SetValue(200.f);
    s.tw.Step(2);
    EXPECT_FLOAT_EQ(EventSystem::Of(s.tw.world).uiScale(), 2.f);
    EXPECT_EQ(s.Find<Text>("Window/UiScale/Value")->text, "200 %");
    const UiRect window = s.Find<RectTransform>("Window")->screenRect();
    EXPECT_GE(window.min.x, 0.f);
    EXPECT_GE(window.min.y, 0.f);
    EXPECT_LE(window.max.x, 1920.f);
    EXPECT_LE(window.max.y, 1080.f) << "the window stays whole on the screen";
    const UiRect title = s.Find<RectTransform>("Window/Title")->screenRect();
    EXPECT_GE(title.height(), before.height() * 0.99f) << "and its letters no smaller";

    s.Find<Dropdown>("Window/Palette/Dropdown")->SetValue(1);
    s.Find<Toggle>("Window/Captions/Toggle")->SetIsOn(true);
    s.Find<Dropdown>("Window/Actions/Dropdown")->SetValue(1);
    // The save button has not been pressed, so finding the choices in the file shows that changing
    // a control is enough to store it.
    const PlayerSettings kept = PlayerSettings::Load(PlayerSettings::Path());
    EXPECT_EQ(kept.uiScale, 200);
    EXPECT_EQ(kept.palette, ColourPalette::ColourSafe);
    EXPECT_TRUE(kept.captions);
    EXPECT_TRUE(kept.holdActions);

    // Opened again, the panel shows what is stored.
    GameData::settings = PlayerSettings();
    // The stored settings are replaced behind the panel's back. 125 differs from the 200 still on
    // the slider, so it can only appear if switching the panel off and on reads the settings
    // again.
    GameData::settings.uiScale = 125;
    s.panel->SetActive(false);
    s.panel->SetActive(true);
    s.tw.Step();
    EXPECT_FLOAT_EQ(size->value(), 125.f);
    EXPECT_EQ(s.Find<Dropdown>("Window/Palette/Dropdown")->value(), 0);
    EXPECT_FALSE(s.Find<Toggle>("Window/Captions/Toggle")->isOn());
    EventSystem::Of(s.tw.world).SetUiScale(1.f);
}

TEST(SettingsPanelTest, SaveSaysItSavedForAWhile) {
    SettingsScene s;
    ASSERT_NE(s.panel, nullptr);
    GameObject& note = s.panel->transform().Find("Window/Saved")->gameObject();
    EXPECT_FALSE(note.activeSelf());
    s.Find<Button>("Window/Save")->Press();
    s.tw.Step();
    EXPECT_TRUE(note.activeSelf());
    EXPECT_EQ(note.GetComponent<Text>()->text, "Saved");
    // The button writes the save data as well as the settings file, so both are looked for.
    EXPECT_TRUE(GameData::SaveDataExists());
    EXPECT_TRUE(std::filesystem::exists(PlayerSettings::Path()));
    s.tw.RunFor(3.f);
    EXPECT_FALSE(note.activeSelf());
}

TEST(SettingsPanelTest, TheKeysWindowBindsTheNextKeyAndKeepsItInTheKeyFile) {
    SettingsScene s;
    ASSERT_NE(s.panel, nullptr);
    s.Find<Button>("Window/KeysButton")->Press();
    s.tw.Step();
    Text* useKeys = s.Find<Text>("Keys/Window/Use/Button/Keys");
    ASSERT_NE(useKeys, nullptr);
    EXPECT_EQ(useKeys->text, "Space, Return");

    // Chosen with the keys themselves: the Return that chooses the row is no answer.
    UiNavigation::Of(s.tw.world).SetFocus(s.Find<Button>("Keys/Window/Use/Button"));
    s.Press(Key::Return);
    EXPECT_EQ(useKeys->text, "Press a key...");
    // Three frames with no key pressed: the row must go on waiting, and not take the Return that
    // chose it a little late.
    s.tw.Step(3);
    EXPECT_EQ(useKeys->text, "Press a key...");
    s.Press(Key::F);
    EXPECT_EQ(useKeys->text, "F");
    EXPECT_TRUE(Input::keymap().IsBound(InputAction::Use, Key::F));
    // The new key takes the place of the whole list, so Space is gone too, not just joined by F.
    EXPECT_FALSE(Input::keymap().IsBound(InputAction::Use, Key::Space));
    // Loaded afresh from disk, so this does not lean on the keymap in memory checked above.
    const Keymap kept = Keymap::Load(Application::persistentDataPath() + "/" + std::string(Keymap::kFileName));
    EXPECT_TRUE(kept.IsBound(InputAction::Use, Key::F)) << "kept in the key file";

    // Escape gives up and keeps the keys; the defaults come back on their button.
    s.Find<Button>("Keys/Window/TurnLeft/Button")->Press();
    s.Press(Key::Escape);
    EXPECT_EQ(s.Find<Text>("Keys/Window/TurnLeft/Button/Keys")->text, "Q");
    s.Find<Button>("Keys/Window/Defaults")->Press();
    EXPECT_EQ(useKeys->text, "Space, Return");
    // Leaves the default keys in force, so that no binding made here carries over into another
    // test.
    Input::SetKeymap(s.tw.world, Keymap());
}

} // namespace
} // namespace hp
