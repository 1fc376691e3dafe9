/*
 * Checks how the save's victory marks become the menu's completion label, lock image and ending
 * button. Each test writes marks into the shared static GameData arrays first, then calls Menu(),
 * which builds a calculator and runs one frame so that its results can be read. The first test
 * walks through a table of mark patterns; the second calls LoadEnding() on an incomplete and on a
 * complete game. The order matters, because the expectations read what the calculator has worked
 * out by the end of that frame.
 */
#include "level/GameCompletionCalculator.h"

#include "level/LevelFlowScene.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

class GameCompletionCalculatorTest : public test::LevelFlowScene {
public:
    /// The menu's calculator with its label and lock image, after its first frame.
    GameCompletionCalculator& Menu() {
        // The placeholder text makes sure that a matching label was written by the calculator and
        // not left over from the setup.
        auto* label = tw.Create("CompletionText").AddComponent<Text>();
        label->text = "from the menu";
        lock = &tw.Create("Lock");
        auto* completion = tw.Create("Completion").AddComponent<GameCompletionCalculator>();
        completion->gameCompletedText = label;
        completion->lockerImage = lock;
        // The frame runs only after both references are set, as the component needs them when it
        // fills in the label and lock.
        tw.Step();
        return *completion;
    }
    // Marks the half-open range from..to-1, so (2, 6) sets the four entries 2, 3, 4 and 5.
    static void Mark(GameData::Flags& flags, int from, int to) {
        for (int i = from; i < to; ++i) GameData::Set(flags, i);
    }
    // Points to the lock of the latest Menu() call; each call replaces it.
    GameObject* lock = nullptr;
};

// The percentage counts the 30 slots victories can mark: three sites on each of the ten levels.
TEST_F(GameCompletionCalculatorTest, PercentageOfTheMarkableSlots) {
    struct Case {
        const char* what;
        std::function<void()> marks;
        const char* text;
        bool complete;
    };
    // Percentages are rounded to whole numbers: 1 of 30 is 3.3 and shows 3, 29 of 30 is 96.7 and
    // shows 97.
    const Case cases[] = {
        {"a fresh save", [] {}, "Compete game 0%", false},
        {"9 of 30 marks", [] { Mark(GameData::dumpster, 0, 5), Mark(GameData::ground, 2, 6); },
         "Compete game 30%", false},
        {"one mark", [] { Mark(GameData::sewers, 3, 4); }, "Compete game 3%", false},
        {"29 of 30 marks",
         [] { Mark(GameData::dumpster, 0, 10), Mark(GameData::sewers, 0, 10), Mark(GameData::ground, 0, 9); },
         "Compete game 97%", false},
        {"all 30 marks",
         [] { Mark(GameData::dumpster, 0, 10), Mark(GameData::sewers, 0, 10), Mark(GameData::ground, 0, 10); },
         "Compete game 100%", true},
        // The two spare entries past the last level are no slots: marks found there count nothing.
        {"spare entries marked", [] { Mark(GameData::dumpster, 10, 12), Mark(GameData::ground, 10, 12); },
         "Compete game 0%", false},
        // A save may bring shorter arrays; what is missing counts as unmarked.
        {"short arrays",
         [] {
             // Five marks plus three plus none give 8 of 30, or 26.7, shown as 27.
             GameData::dumpster.assign(5, true);
             GameData::sewers.assign(3, true);
             GameData::ground.clear();
         },
         "Compete game 27%", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The arrays are static, so without the reset one case's marks would count in the next.
        GameData::Reset();
        c.marks();
        GameCompletionCalculator& completion = Menu();
        EXPECT_EQ(completion.gameCompletedText->text, c.text);
        EXPECT_EQ(completion.gameComplete, c.complete);
        EXPECT_EQ(lock->activeSelf(), !c.complete) << "the lock shows until the game is complete";
        tw.world.Destroy(completion.gameObject());
    }
}

TEST_F(GameCompletionCalculatorTest, TheEndingOpensOnlyForACompleteGame) {
    // A start value other than the ending's 4 lets the test see that a refused call leaves it
    // alone.
    GameData::sceneToLoad = 2;
    GameCompletionCalculator& incomplete = Menu();
    incomplete.LoadEnding();
    EXPECT_EQ(GameData::sceneToLoad, 2);
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_TRUE(Showing().empty());

    Mark(GameData::dumpster, 0, 10), Mark(GameData::sewers, 0, 10), Mark(GameData::ground, 0, 10);
    panels->ShowPanel("VictoryPanel", PanelShowBehaviour::KEEP_PREVIOUS); // something the menu already shows
    GameCompletionCalculator& complete = Menu();
    complete.LoadEnding();
    EXPECT_EQ(GameData::sceneToLoad, 4) << "the ending scene";
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_EQ(Showing(), (std::vector<std::string>{"VictoryPanel", "LoadSceneWindow"})) << "kept below";
}

} // namespace
} // namespace hp
