#include "ui/PanelManager.h"
#include "ui/HidePanel.h"
#include "ui/ShowPanel.h"

#include "core/ObjectPool.h"
#include "platform/ui/UI.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {

/// Sits on the test panels and notes what the panel's own components see.
class PanelTestProbe : public Component {
    HP_COMPONENT(PanelTestProbe)
public:
    void OnEnable() override { journal.push_back("enable"); }
    void OnDisable() override { journal.push_back("disable"); }
    std::vector<std::string> journal;
};
HP_REGISTER(PanelTestProbe) {}

namespace {

using Lines = std::vector<std::string>;
constexpr auto KEEP = PanelShowBehaviour::KEEP_PREVIOUS;
constexpr auto HIDE = PanelShowBehaviour::HIDE_PREVIOUS;

/// A canvas holding the scene's pool and panel manager, after their first frame.
class PanelManagerTest : public ::testing::Test {
public:
    explicit PanelManagerTest(std::vector<Template> templates = {Template("PanelTestA"),
                                                                 Template("PanelTestB")}) {
        GameObject& canvas = tw.Create("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& holder = tw.Create("Panels", &canvas.transform());
        pool = holder.AddComponent<ObjectPool>();
        pool->templates = std::move(templates);
        panels = holder.AddComponent<PanelManager>();
        tw.Step();
    }

    /// Instances the pool has made so far (they are its children).
    int instancesMade() const { return pool->transform().childCount(); }
    static Lines& Journal(GameObject* panel) { return panel->GetComponent<PanelTestProbe>()->journal; }
    /// The active instance made last: the top of the stack in these tests (the stack itself is private).
    GameObject* Top() {
        GameObject* top = nullptr;
        for (Transform* child : pool->transform().children())
            if (child->gameObject().activeSelf()) top = &child->gameObject();
        return top;
    }

    test::ContentRootScope root_; // before the world, so that it outlives it
    test::TestWorld tw;
    ObjectPool* pool = nullptr;
    PanelManager* panels = nullptr;
};

// --- the stack ---

TEST_F(PanelManagerTest, HidePreviousCoversThePanelBelowUntilTheTopOneGoes) {
    panels->ShowPanel("PanelTestA", KEEP);
    GameObject* a = Top();
    panels->ShowPanel("PanelTestB", HIDE);
    GameObject* b = Top();
    ASSERT_NE(a, b);
    EXPECT_FALSE(a->activeSelf()) << "covered, still on the stack";
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(panels->GetAmountPanelsInQueue(), 2);

    panels->HideLastPanel();
    EXPECT_FALSE(b->activeSelf()) << "parked";
    EXPECT_TRUE(a->activeSelf()) << "uncovered";
    EXPECT_EQ(panels->GetAmountPanelsInQueue(), 1);
    // A covered panel's components see it go and come back: the fades start from that.
    EXPECT_EQ(Journal(a), (Lines{"enable", "disable", "enable"}));
    EXPECT_EQ(Journal(b), (Lines{"enable", "disable"}));
}

TEST_F(PanelManagerTest, KeepPreviousLeavesThePanelBelowAlone) {
    panels->ShowPanel("PanelTestA", KEEP);
    GameObject* a = Top();
    panels->ShowPanel("PanelTestB", KEEP);
    GameObject* b = Top();
    EXPECT_TRUE(a->activeSelf());
    panels->HideLastPanel();
    EXPECT_FALSE(b->activeSelf());
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(Journal(a), (Lines{"enable"})) << "never covered, never re-enabled";
}

TEST_F(PanelManagerTest, HidePreviousOnAnEmptyStackJustShows) {
    panels->ShowPanel("PanelTestA", HIDE);
    EXPECT_TRUE(Top()->activeSelf());
    EXPECT_TRUE(panels->AnyPanelShowing());
}

// Three deep: each hide uncovers exactly the panel below, down to an empty stack.
TEST_F(PanelManagerTest, HidingUnwindsTheStackTopFirst) {
    panels->ShowPanel("PanelTestA", KEEP);
    GameObject* a = Top();
    panels->ShowPanel("PanelTestB", HIDE);
    GameObject* b = Top();
    panels->ShowPanel("PanelTestA", HIDE); // the same id again takes its own instance
    GameObject* a2 = Top();
    ASSERT_NE(a2, a);
    EXPECT_EQ(instancesMade(), 3);

    struct Step {
        bool a, b, a2;
        int count;
    };
    const Step after[] = {{false, true, false, 2}, {true, false, false, 1}, {false, false, false, 0}};
    for (const Step& s : after) {
        SCOPED_TRACE(s.count);
        panels->HideLastPanel();
        EXPECT_EQ(a->activeSelf(), s.a);
        EXPECT_EQ(b->activeSelf(), s.b);
        EXPECT_EQ(a2->activeSelf(), s.a2);
        EXPECT_EQ(panels->GetAmountPanelsInQueue(), s.count);
    }
    EXPECT_FALSE(panels->AnyPanelShowing());
}

TEST_F(PanelManagerTest, HidingWithNothingShownChangesNothing) {
    test::LogCapture log;
    panels->HideLastPanel();
    EXPECT_FALSE(panels->AnyPanelShowing());
    EXPECT_EQ(instancesMade(), 0);
    EXPECT_TRUE(log.lines.empty());
}

// --- instances come from the pool ---

TEST_F(PanelManagerTest, HiddenPanelIsParkedAndReusedForTheNextRequest) {
    panels->ShowPanel("PanelTestA", KEEP);
    GameObject* first = Top();
    EXPECT_EQ(first->name, "PanelTestA");
    EXPECT_EQ(first->transform().parent(), &pool->transform());
    panels->HideLastPanel();

    panels->ShowPanel("PanelTestA", KEEP);
    EXPECT_EQ(Top(), first) << "the parked instance, not a new one";
    EXPECT_EQ(instancesMade(), 1);
    EXPECT_EQ(Journal(first), (Lines{"enable", "disable", "enable"}));

    // The parked instance left the pool's list when it was handed out: a second one is made.
    panels->ShowPanel("PanelTestA", KEEP);
    EXPECT_NE(Top(), first);
    EXPECT_EQ(instancesMade(), 2);
}

TEST_F(PanelManagerTest, UnknownIdWarnsAndLeavesStackAndScreenAsTheyAre) {
    panels->ShowPanel("PanelTestA", KEEP);
    GameObject* a = Top();
    for (const auto behaviour : {KEEP, HIDE}) {
        test::LogCapture log;
        panels->ShowPanel("NoSuchPanel", behaviour);
        EXPECT_TRUE(
            log.Contains("Trying to use panelId = NoSuchPanel, but this is not found in the ObjectPool"));
        EXPECT_EQ(panels->GetAmountPanelsInQueue(), 1);
        EXPECT_TRUE(a->activeSelf()) << "a panel that could not be shown covers nothing";
        EXPECT_EQ(Journal(a), (Lines{"enable"}));
    }
    EXPECT_EQ(instancesMade(), 1);
    panels->HideLastPanel();
    EXPECT_FALSE(a->activeSelf()) << "the panel below is still the top";
}

// --- the buttons ---

TEST_F(PanelManagerTest, ShowAndHideButtonsWorkTheStackFromTheirFirstFrameOn) {
    GameObject& open = tw.Create("Pause");
    auto* openButton = open.AddComponent<Button>();
    auto* show = open.AddComponent<ShowPanel>();
    show->PanelId = "PanelTestB";
    show->Behaviour = HIDE;
    GameObject& close = tw.Create("Resume");
    auto* closeButton = close.AddComponent<Button>();
    close.AddComponent<HidePanel>();

    panels->ShowPanel("PanelTestA", KEEP);
    GameObject* a = Top();
    openButton->Press();
    EXPECT_EQ(panels->GetAmountPanelsInQueue(), 1) << "not listening before its first frame";

    tw.Step();
    openButton->Press();
    EXPECT_EQ(panels->GetAmountPanelsInQueue(), 2);
    EXPECT_FALSE(a->activeSelf()) << "the button's behaviour is used";
    closeButton->Press();
    EXPECT_EQ(panels->GetAmountPanelsInQueue(), 1);
    EXPECT_TRUE(a->activeSelf());
}

// The content form of the buttons: the behaviour by name.
TEST_F(PanelManagerTest, ShowPanelFieldsReadFromContent) {
    GameObject& open = tw.Create("Pause");
    auto* show = open.AddComponent<ShowPanel>();
    const TypeInfo* type = Registry::Find(*show);
    ASSERT_NE(type, nullptr);
    FieldReader reader("test", "Pause");
    type->FindField("PanelId")->read(*show, "PausePanel", reader);
    type->FindField("Behaviour")->read(*show, "HIDE_PREVIOUS", reader);
    EXPECT_EQ(show->PanelId, "PausePanel");
    EXPECT_EQ(show->Behaviour, HIDE);
    EXPECT_THROW(type->FindField("Behaviour")->read(*show, "HIDE", reader), ContentError);
}

// --- the game's panels ---

class GamePanelsTest : public PanelManagerTest {
public:
    static std::vector<Template> GameTemplates() {
        std::vector<Template> t; // names only: nothing is read until a panel is asked for
        for (const char* id : kIds)
            t.emplace_back(id);
        return t;
    }
    GamePanelsTest() : PanelManagerTest(GameTemplates()) {}
    static constexpr const char* kIds[] = {"VictoryPanel", "GameIsCompletedPanel", "LoadSceneWindow",
                                           "GameOver",     "GameOverTutorial",     "VictoryPanelTutorial",
                                           "FadeSkipTime", "FadeDismemberment"};

    test::ContentRootScope content_{HALLPASS_CONTENT_DIR};
};

// Every id the game's code asks for has a panel that fills the canvas and carries a title (the skip fade is a
// black picture and nothing else).
TEST_F(GamePanelsTest, EveryPanelTheCodeAsksForShowsOverTheCanvas) {
    for (const char* id : kIds) {
        SCOPED_TRACE(id);
        test::LogCapture log;
        panels->ShowPanel(id, HIDE);
        ASSERT_EQ(log.Count(LogLevel::Warning), 0) << log.lines.front();
        GameObject* panel = Top();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->name, id);
        auto* rect = panel->GetComponent<RectTransform>();
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->screenRect().size(), Canvas::screenSize()) << "full screen";
        EXPECT_NE(panel->GetComponent<Image>(), nullptr);
        if (std::string(id) != "FadeSkipTime") {
            EXPECT_NE(panel->GetComponentInChildren<Text>(), nullptr);
        }
        panels->HideLastPanel();
    }
}

} // namespace
} // namespace hp
