#pragma once
// A bot that plays the whole game as a player does, from the start-up scene to the ending. In the menu
// it reads the level select as it is drawn (which days are open, which marks each shows), taps a day that
// lacks a mark and the load window's button; in the day it lets the level bot play with the disposal of
// that missing mark; on the victory panel it taps the way back to the menu. It goes through the days with
// the dumpster first, which opens them one after another, then with the sewers, then with the ground
// hole, until every day shows all three marks, the menu reads 100% and the ending's button is unlocked;
// then it taps the ending's button and the load window's, and has won when the ending shows.
//
// Every tap is a pointer press and release at the middle of the button as it is drawn, and only once the
// button is the top-most thing there and has stayed so for a moment (a loading picture, or a panel that
// is still coming up, takes the tap otherwise). The bot lives on an object of its own that survives the
// scene loads (`hallpass --bot campaign` makes it in the start-up scene); it loses when a day is lost,
// when a screen does not come up in time, or when the menu does not show what the victories earned.

#include "bot/LevelBot.h"
#include "platform/content/Registry.h"
#include "platform/object/Ref.h"

#include <array>
#include <string>
#include <vector>

namespace hp {

class GameObject;

class CampaignBot : public Component {
    HP_COMPONENT(CampaignBot)
public:
    enum class Outcome { PLAYING, WON, LOST };
    enum class Stage { MENU, DAYWINDOW, DAYLOADING, DAY, VICTORY, ENDINGWINDOW, ENDINGLOADING, OVER };
    static constexpr int kDays = 10;

    /// One day played.
    struct Day {
        int day = 0; ///< 1 to 10, as the menu numbers them
        LevelBot::Method method = LevelBot::Method::DUMPSTER;
        bool won = false;
        std::string clock;        ///< the school clock when the day ended
        float gameSeconds = 0.f;  ///< game time from the day's load to its end
        std::string failure;      ///< the level bot's reason, for a lost day
    };

    CampaignBot();
    ~CampaignBot() override;

    Outcome outcome() const { return outcome_; }
    Stage stage() const { return stage_; }
    const std::vector<Day>& days() const { return days_; }
    /// What happened, one line per screen and per day, each with the game time.
    const std::vector<std::string>& journal() const { return journal_; }
    /// The level bot's journal of the last day played.
    const std::vector<std::string>& lastDayJournal() const { return lastDayJournal_; }
    const std::string& failure() const { return failure_; }
    /// What a won run proved, one line.
    std::string Proved() const;
    /// Game time since the bot started, seconds.
    float gameSeconds() const;

    /// "Day 3 dumpster: won at 9:12 after 4.2 game minutes".
    static std::string Line(const Day& day);

    /// Longest a screen may take to come up and be tapped, seconds of real time (menus run at any scale).
    float screenTimeout = 60.f;
    /// Longest one day may take, seconds of game time (its clock ends the day long before).
    float dayTimeout = 1200.f;
    /// How long a button must have been tappable before it is tapped, seconds of real time.
    float tapSettle = 0.3f;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    /// The level select as the menu draws it.
    struct Menu {
        bool shown = false;
        std::array<bool, kDays> open{};
        std::array<std::array<bool, 3>, kDays> marks{};
        std::string completion; ///< "Compete game 40%"
        bool endingLocked = true;
        int Marks() const;
    };
    Menu ReadMenu() const;
    /// The next day and disposal to play: the first open day without a mark, dumpster before sewers
    /// before ground hole. False when none is left.
    static bool Pick(const Menu& menu, int& day, LevelBot::Method& method);

    void OnMenu();
    void OnDay();
    void EndDay(bool won, const std::string& why);

    /// An object by path from a scene root, shown or not.
    GameObject* Object(const std::string& path) const;
    /// The shown panel `id` under a panel stack, or null.
    GameObject* Panel(const char* stack, const char* id) const;
    /// Taps `button` once it has been the top-most thing at its middle for `tapSettle`; true on the tap.
    bool Tap(GameObject* button);
    /// Taps the load window's Go.
    bool TapGo();

    void Enter(Stage next, const std::string& what);
    void Note(const std::string& what);
    void Lose(const std::string& why);

    Outcome outcome_ = Outcome::PLAYING;
    Stage stage_ = Stage::MENU;
    std::vector<Day> days_;
    std::vector<std::string> journal_;
    std::vector<std::string> lastDayJournal_;
    std::string failure_;
    float startedAt_ = 0.f;
    float stageStarted_ = 0.f;     ///< real time
    float dayStarted_ = 0.f;       ///< game time
    Ref<GameObject> tapTarget_;    ///< the button waiting to be tapped
    float tappableSince_ = -1.f;   ///< real time it became the top-most at its middle
    std::string tapBlocked_;       ///< why the last button could not be tapped
    Day playing_;                  ///< the day being played
    bool checkReturn_ = false;     ///< back from a victory: the menu must show what it earned
    Ref<LevelBot> levelBot_;
};

} // namespace hp
