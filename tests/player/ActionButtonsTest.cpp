// The on-screen action buttons: which states show them, the commands they obey, the dismember button's
// tool badges, and the two helpers that follow the level's broadcasts.

#include "player/PlayerScene.h"

#include "player/ActionHandlers.h"
#include "player/ButtonInfo.h"
#include "player/PickUpWeaponEvent.h"
#include "support/Raises.h"

namespace hp {
namespace {

using test::PlayerScene;

/// A button made in code: an image and a button on the object, a label image on a child.
GameObject& MakeButton(test::TestWorld& tw, std::vector<PlayerState> states) {
    GameObject& go = tw.Create("Button");
    // Kept inactive while it is put together, so that ButtonInfo first becomes active with its
    // list of states already filled in.
    go.SetActive(false);
    go.AddComponent<Image>();
    go.AddComponent<Button>();
    tw.Create("Label", &go.transform()).AddComponent<Image>();
    go.AddComponent<ButtonInfo>()->enableState = std::move(states);
    go.SetActive(true);
    return go;
}

TEST(ActionButtonsTest, AButtonIsUsableInTheStatesItListsAndHiddenInAllOthers) {
    PlayerScene s;
    GameObject& listed = MakeButton(s.tw, {PlayerState::IDLE, PlayerState::CARRYBODY});
    GameObject& unlisted = MakeButton(s.tw, {});
    auto* unlistedInfo = unlisted.GetComponent<ButtonInfo>();
    // Greyed out beforehand so that being left alone can be told apart from being refreshed: a
    // button that was merely enabled in every state would turn interactable again and fail below.
    unlistedInfo->DisableButton(&unlisted, ButtonCommand::NOTINTERACTABLE);
    s.tw.Step();
    // Walks the states by their numbers, 0 to 9, so a state numbered above 9 is not covered until
    // this bound is raised.
    for (int v = 0; v <= 9; ++v) {
        const auto st = static_cast<PlayerState>(v);
        SCOPED_TRACE(EnumName(st));
        // What every state's entry does.
        s.controller->ChangeStateEnum(st);
        // The state is changed before this raise, so the buttons judge themselves by the new state
        // and not by the one just left.
        PlayerController::CheckButtons.Raise();
        const bool usable = st == PlayerState::IDLE || st == PlayerState::CARRYBODY;
        EXPECT_EQ(PlayerScene::Visible(listed), usable);
        EXPECT_EQ(PlayerScene::Interactable(listed), usable);
        EXPECT_TRUE(PlayerScene::Visible(unlisted)) << "an empty list leaves the button as it was";
        EXPECT_FALSE(PlayerScene::Interactable(unlisted));
    }
}

// Visible and interactable are two separate switches. ENABLE and DISABLE move only the first,
// INTERACTABLE and NOTINTERACTABLE only the second, so a button that was greyed out and then
// hidden needs two commands to become usable again.
TEST(ActionButtonsTest, ACommandMovesOnlyTheAddressedButtonAndEachPropertyAlone) {
    PlayerScene s;
    GameObject& a = MakeButton(s.tw, {PlayerState::IDLE});
    GameObject& b = MakeButton(s.tw, {PlayerState::IDLE});
    s.tw.Step();
    // The first argument names the button meant. Both buttons receive the broadcast and each has
    // to compare it with its own object, which is why b is checked at the end.
    PlayerController::ButtonCommand.Raise(&a, ButtonCommand::NOTINTERACTABLE);
    EXPECT_TRUE(PlayerScene::Visible(a)) << "greyed out, still shown";
    EXPECT_FALSE(PlayerScene::Interactable(a));
    PlayerController::ButtonCommand.Raise(&a, ButtonCommand::DISABLE);
    EXPECT_FALSE(PlayerScene::Visible(a));
    PlayerController::ButtonCommand.Raise(&a, ButtonCommand::ENABLE);
    EXPECT_TRUE(PlayerScene::Visible(a));
    EXPECT_FALSE(PlayerScene::Interactable(a)) << "shown again, still greyed out";
    PlayerController::ButtonCommand.Raise(&a, ButtonCommand::INTERACTABLE);
    EXPECT_TRUE(PlayerScene::Interactable(a));
    EXPECT_TRUE(PlayerScene::Visible(b));
    EXPECT_TRUE(PlayerScene::Interactable(b)) << "another button's commands are ignored";
}

TEST(ActionButtonsTest, ThePressesRaiseTheirNotifications) {
    PlayerScene s;
    // Builds the buttons that the Instance() calls below rely on.
    s.Hud();
    s.tw.Step();
    // All three recorders listen during all three presses, so a press that also raised a
    // neighbour's notification would bring that count to 2.
    test::Raises attack(AttackButton::AttackButtonPressed);
    test::Raises body(PutDownBodyButton::PutDownBodyButtonPressed);
    test::Raises bag(PutDownBagButton::PutDownBodyBagAction);
    AttackButton::Instance()->DoAttack();
    PutDownBodyButton::Instance()->DoPutDownBody();
    PutDownBagButton::Instance()->DoPutDownBodyBag();
    EXPECT_EQ(attack.times.size(), 1u);
    EXPECT_EQ(body.times.size(), 1u);
    EXPECT_EQ(bag.times.size(), 1u);
}

// The badge and the large icon follow different rules. Every pick-up moves the badge to the new
// tool, but only the tools and the acid change the icon: after tools, spade, acid the badges go
// tools, spade, acid while the icon goes tools, tools, acid.
TEST(ActionButtonsTest, TheToolBadgesFollowTheLastToolAndTheSpadeKeepsTheIcon) {
    PlayerScene s;
    s.Hud();
    s.tw.Step();
    DismemberBodyButton& button = *DismemberBodyButton::Instance();
    auto shown = [](const Ref<Image>& badge) { return badge->gameObject().activeSelf(); };

    hp::GetTools::DismembermentToolsPickedUp.Raise();
    EXPECT_TRUE(shown(button.toolsIcon));
    EXPECT_FALSE(shown(button.acidIcon));
    EXPECT_FALSE(shown(button.spadeIcon));
    // Compares with the badge's own sprite instead of a name, so the check does not depend on
    // which picture the badge uses.
    EXPECT_EQ(button.dismembermentBodyIcon->sprite, button.toolsIcon->sprite);

    hp::GetSpade::SpadePickedUp.Raise();
    EXPECT_TRUE(shown(button.spadeIcon));
    EXPECT_FALSE(shown(button.toolsIcon));
    EXPECT_EQ(button.dismembermentBodyIcon->sprite, button.toolsIcon->sprite) << "the icon still shows the tools";

    hp::GetAcid::AcidPickedUp.Raise();
    EXPECT_TRUE(shown(button.acidIcon));
    EXPECT_FALSE(shown(button.spadeIcon));
    EXPECT_EQ(button.dismembermentBodyIcon->sprite, button.acidIcon->sprite);
}

TEST(ActionButtonsTest, TheDisposeBroadcastHidesTheDismemberButtonAndShowsItOnlyWithTheToolsOrTheAcid) {
    PlayerScene s;
    s.Hud();
    s.tw.Step();
    GameObject& face = *DismemberBodyButton::Instance()->button;
    // Hiding comes first so that the later raises of true start from a hidden button and any wrong
    // showing is noticed.
    EventManager::ActivateDisposeButton.Raise(false);
    EXPECT_FALSE(face.activeSelf());
    EventManager::ActivateDisposeButton.Raise(true);
    EXPECT_FALSE(face.activeSelf()) << "neither tools nor acid: it keeps its current state";
    hp::GetSpade::SpadePickedUp.Raise();
    EventManager::ActivateDisposeButton.Raise(true);
    EXPECT_FALSE(face.activeSelf()) << "nor with the spade";
    // Taken after the spade, so this also shows that an earlier spade does not stop the acid from
    // bringing the button back.
    hp::GetAcid::AcidPickedUp.Raise();
    EventManager::ActivateDisposeButton.Raise(true);
    EXPECT_TRUE(face.activeSelf());
}

TEST(ActionButtonsTest, TheHelpersFollowTheActionButtonAndPickUpBroadcasts) {
    PlayerScene s;
    GameObject& hud = s.tw.Create("ActionButtonHolder");
    // The handler sits on the parent and switches this child, so it stays active itself and can
    // still hear the broadcast that shows the button again.
    GameObject& actionButton = s.tw.Create("ActionButton", &hud.transform());
    hud.AddComponent<ActionButtonHandler>();
    GameObject& trigger = s.tw.Create("SwitchTrigger");
    // The same holds here: the handler lives on an object apart from the trigger it switches. On
    // the trigger itself it would be switched off together with it.
    s.tw.Create("Handler").AddComponent<ActionTriggerHandler>()->logic = &trigger;
    s.tw.Step();

    EventManager::ActivateActionButton.Raise(false);
    EXPECT_FALSE(actionButton.activeSelf());
    EventManager::ActivateActionButton.Raise(true);
    EXPECT_TRUE(actionButton.activeSelf());
    EventManager::ActivateAllPickUpLogic.Raise(false);
    EXPECT_FALSE(trigger.activeSelf());
    EventManager::ActivateAllPickUpLogic.Raise(true);
    EXPECT_TRUE(trigger.activeSelf());
}

} // namespace
} // namespace hp
