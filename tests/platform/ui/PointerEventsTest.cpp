#include "UiFixture.h"

#include <string>
#include <vector>

namespace hp {
namespace {

using Events = std::vector<std::string>;

/// Writes down every pointer event it gets, as "down 3" (event and pointer id).
class Recorder final : public Component, public PointerHandler {
public:
    Events events;
    void OnPointerDown(const PointerEventData& d) override { Note("down", d); }
    void OnPointerUp(const PointerEventData& d) override { Note("up", d); }
    void OnPointerClick(const PointerEventData& d) override { Note("click", d); }
    void OnBeginDrag(const PointerEventData& d) override { Note("begin", d); }
    void OnDrag(const PointerEventData& d) override { Note("drag", d); }
    void OnEndDrag(const PointerEventData& d) override { Note("end", d); }

private:
    void Note(const char* what, const PointerEventData& d) {
        events.push_back(what + (" " + std::to_string(d.pointerId)));
    }
};

// Two buttons overlapping between x 150 and 200: `below` made first, `above` its later sibling on top.
struct Overlap : test::UiScene {
    Overlap()
        : below(MakeButton("Below", {100, 100}, {200, 100}, &belowClicks)),
          above(MakeButton("Above", {250, 100}, {200, 100}, &aboveClicks)) {}

    static constexpr Vector2 kBoth{180, 100};
    static constexpr Vector2 kBelowOnly{20, 100};
    static constexpr Vector2 kAboveOnly{320, 100};
    int belowClicks = 0, aboveClicks = 0;
    Button& below;
    Button& above;
};

TEST(PointerEventsTest, AClickReachesOnlyTheTopMostOfTwoOverlappingButtons) {
    Overlap ui;
    ui.pointer.Click(Overlap::kBoth);
    EXPECT_EQ(ui.aboveClicks, 1);
    EXPECT_EQ(ui.belowClicks, 0);

    ui.pointer.Click(Overlap::kBelowOnly);
    EXPECT_EQ(ui.belowClicks, 1);

    // Re-ordering the siblings puts the other one on top.
    ui.below.transform().SetAsLastSibling();
    ui.pointer.Click(Overlap::kBoth);
    EXPECT_EQ(ui.belowClicks, 2);
    EXPECT_EQ(ui.aboveClicks, 1);
}

TEST(PointerEventsTest, ANonInteractableButtonNeverActsAndStillCoversTheOneBelow) {
    Overlap ui;
    ui.above.SetInteractable(false);
    ui.pointer.Press(Overlap::kBoth);
    EXPECT_FALSE(ui.above.pressed());
    EXPECT_FALSE(ui.below.pressed());
    ui.pointer.Release();
    ui.pointer.Click(Overlap::kAboveOnly);
    EXPECT_EQ(ui.aboveClicks, 0);
    EXPECT_EQ(ui.belowClicks, 0);
    EXPECT_EQ(ui.above.GetComponent<Image>()->tint(), ui.above.disabledColor);

    // Greyed out between press and release: no click either.
    ui.above.SetInteractable(true);
    ui.pointer.Press(Overlap::kAboveOnly);
    ui.above.SetInteractable(false);
    ui.pointer.Release();
    EXPECT_EQ(ui.aboveClicks, 0);

    ui.above.SetInteractable(true);
    ui.pointer.Click(Overlap::kBoth);
    EXPECT_EQ(ui.aboveClicks, 1);
    EXPECT_EQ(ui.belowClicks, 0);
}

TEST(PointerEventsTest, WhatCannotBeHitLetsTheClickThroughToTheButtonBelow) {
    struct Case {
        const char* what;
        void (*apply)(Button&);
    } cases[] = {
        {"image is no raycast target", [](Button& b) { b.GetComponent<Image>()->raycastTarget = false; }},
        {"image disabled", [](Button& b) { b.GetComponent<Image>()->SetEnabled(false); }},
        {"object inactive", [](Button& b) { b.gameObject().SetActive(false); }},
        {"covering canvas inactive",
         [](Button& b) { b.transform().parent()->gameObject().SetActive(false); }},
    };
    for (const Case& c : cases) {
        Overlap ui;
        // The upper button moves onto a canvas of its own, drawn above.
        ui.above.transform().SetParent(&ui.MakeCanvas(1)->transform(), false);
        c.apply(ui.above);
        ui.pointer.Click(Overlap::kBoth);
        EXPECT_EQ(ui.belowClicks, 1) << c.what;
        EXPECT_EQ(ui.aboveClicks, 0) << c.what;
    }
}

TEST(PointerEventsTest, PlainImagesBlockAndLabelsPassThePressToTheirButton) {
    test::UiScene ui;
    int clicks = 0;
    Button& play = ui.MakeButton("Play", {500, 500}, {300, 100}, &clicks);
    GameObject& label = ui.Element("Label", {150, 50}, {200, 60}, &play.transform());
    label.AddComponent<Text>()->text = "Play";
    ui.pointer.Click({500, 500}); // on the label: it has no handler, its button does
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui.tw.world.GetSystem<EventSystem>()->Raycast({500, 500}), &label);

    // An image laid over the button (a fade, a tutorial hint) takes the press and does nothing, even
    // once it has faded out.
    Image* veil = ui.Element("Veil", {960, 540}, {1920, 1080}).GetComponent<Image>();
    Tween::Fade(*veil, 0.f, 0.5f);
    ui.tw.Step(40);
    EXPECT_EQ(veil->alpha(), 0.f);
    ui.pointer.Click({500, 500});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(EventSystem::current().IsPointerOverGameObject({1, 1}));
}

TEST(PointerEventsTest, HigherSortingOrderIsOnTopWhateverTheCreationOrder) {
    test::UiScene ui;
    ui.canvas->sortingOrder = 5;
    int first = 0, second = 0;
    ui.MakeButton("Pause", {100, 100}, {100, 100}, &first);
    Canvas* hud = ui.MakeCanvas(0); // made later, but sorted below
    ui.MakeButton("Attack", {100, 100}, {100, 100}, &second, &hud->transform());
    ui.pointer.Click({100, 100});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    hud->sortingOrder = 9;
    ui.pointer.Click({100, 100});
    EXPECT_EQ(second, 1);
}

TEST(PointerEventsTest, AClickNeedsTheReleaseOverThePressedObject) {
    test::UiScene ui;
    int clicks = 0;
    Button& b = ui.MakeButton("B", {100, 100}, {100, 100}, &clicks);
    ui.pointer.Press({100, 100});
    EXPECT_TRUE(b.pressed());
    EXPECT_EQ(b.GetComponent<Image>()->tint(), b.pressedColor);
    ui.pointer.Move({400, 400});
    ui.pointer.Release();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b.pressed());
    EXPECT_EQ(b.GetComponent<Image>()->tint(), b.normalColor);

    ui.pointer.Press({400, 400}); // pressed elsewhere, released on it
    ui.pointer.Release({100, 100});
    EXPECT_EQ(clicks, 0);

    ui.pointer.Press({100, 100}); // out and back in again
    ui.pointer.Move({400, 400});
    ui.pointer.Release({110, 90});
    EXPECT_EQ(clicks, 1);
}

TEST(PointerEventsTest, TouchesKeepTheirOwnPressesAndDragsStartPastTheThreshold) {
    test::UiScene ui;
    auto* left = ui.Element("Left", {200, 200}, {300, 300}).AddComponent<Recorder>();
    auto* right = ui.Element("Right", {1600, 200}, {300, 300}).AddComponent<Recorder>();
    ScriptedPointer finger0(ui.tw.world, 0), finger1(ui.tw.world, 1);

    finger0.Press({200, 200});
    finger1.Press({1600, 200});
    finger0.Move({205, 200}); // within the threshold: no drag yet
    finger0.Move({260, 200}); // past it: the drag begins and the move is a drag
    finger1.Release();
    finger0.Move({900, 200}); // dragged off the element: the drag stays with it
    finger0.Release();

    EXPECT_EQ(left->events, (Events{"down 0", "begin 0", "drag 0", "drag 0", "up 0", "end 0"}));
    EXPECT_EQ(right->events, (Events{"down 1", "up 1", "click 1"}));
    EXPECT_FALSE(EventSystem::current().IsPointerDown(0));

    // Deactivated while held: it hears nothing more, and a release reaches nobody.
    left->events.clear();
    finger0.Press({200, 200});
    left->gameObject().SetActive(false);
    finger0.Release();
    EXPECT_EQ(left->events, (Events{"down 0"}));
}

} // namespace
} // namespace hp
