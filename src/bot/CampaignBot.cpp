/*
 * Plays the whole campaign by tapping through the menu as a small state machine. Update handles
 * one stage a frame: the menu picks a day and a disposal, the load window starts it, a LevelBot
 * plays it, and the victory panel leads back to the menu. When no mark is missing, the ending is
 * opened instead. Enter changes the stage and restarts its time limit; Lose ends the run with a
 * reason. Taps go through Tap, which has to be called over several frames until it returns true.
 */
#include "bot/CampaignBot.h"

#include "bot/BotSenses.h"
#include "core/TimeManager.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/time/Time.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

#include <cmath>
#include <cstdio>

namespace hp {

HP_REGISTER(CampaignBot) {
    type.Field("screenTimeout", &CampaignBot::screenTimeout);
    type.Field("dayTimeout", &CampaignBot::dayTimeout);
    type.Field("tapSettle", &CampaignBot::tapSettle);
}

namespace {

constexpr int kTapPointer = 0; ///< the finger the bot taps with

/// The marks on a day's button, in the order of the disposals.
constexpr const char* kMarks[3] = {"Dumpster", "Sewers", "Ground"};

/// The path of day `day`'s (0 to 9) button on the level select.
std::string DayButton(int day) { return "Menu/LevelSelect/Level_" + std::to_string(day + 1); }

/// What the bot waits for at each stage but the day's.
const char* AwaitedScreen(CampaignBot::Stage stage) {
    // DAY and OVER fall through to the general words; Update does not time the first and has
    // stopped by the second.
    switch (stage) {
    case CampaignBot::Stage::MENU: return "the menu";
    case CampaignBot::Stage::DAYWINDOW:
    case CampaignBot::Stage::ENDINGWINDOW: return "the load window";
    case CampaignBot::Stage::DAYLOADING: return "the day";
    case CampaignBot::Stage::VICTORY: return "the victory panel";
    case CampaignBot::Stage::ENDINGLOADING: return "the ending";
    case CampaignBot::Stage::DAY:
    case CampaignBot::Stage::OVER: break;
    }
    return "the next screen";
}

/// "Compete game 40%": the menu's completion for `marks` of the 30.
std::string CompletionFor(int marks) {
    // 12 marks of 30 read 40%, 5 marks (16.67) read 17%. The whole text is compared with the
    // menu's, so its spelling has to match the label letter for letter.
    const float percent = marks * 100.f / (3 * CampaignBot::kDays);
    return "Compete game " + std::to_string(static_cast<int>(std::nearbyint(percent))) + "%";
}

} // namespace

CampaignBot::CampaignBot() = default;
CampaignBot::~CampaignBot() = default;

std::string CampaignBot::Line(const Day& day) {
    char text[160];
    std::snprintf(text, sizeof text, "Day %d %s: %s at %s after %.1f game minutes", day.day,
                  LevelBot::MethodName(day.method), day.won ? "won" : "lost", day.clock.c_str(),
                  static_cast<double>(day.gameSeconds / 60.f));
    // The failure is added outside the fixed buffer, so a long reason is not cut off.
    return text + (day.failure.empty() ? "" : " (" + day.failure + ")");
}

float CampaignBot::gameSeconds() const { return Time::time() - startedAt_; }

int CampaignBot::Menu::Marks() const {
    int n = 0;
    for (const auto& day : marks)
        for (bool mark : day) n += mark;
    return n;
}

std::string CampaignBot::Proved() const {
    char text[200];
    // Fixed wording for a run that ended in WON; only the number of days and the time are filled
    // in.
    std::snprintf(text, sizeof text,
                  "the campaign: %zu days played from the menu, every day won with each of the three disposals, "
                  "the menu read 100%% and the ending loaded, after %.1f game minutes",
                  days_.size(), static_cast<double>(gameSeconds() / 60.f));
    return text;
}

// The bot goes from scene to scene with the player it stands for.
void CampaignBot::Awake() { world().DontDestroyOnLoad(gameObject()); }

void CampaignBot::Start() {
    startedAt_ = Time::time();
    // Waiting for screens is measured in unscaled time, which runs on while the game's time is
    // slowed or stopped; the days and the journal use game time.
    stageStarted_ = Time::unscaledTime();
    Note("started");
}

// --- the frame ---

void CampaignBot::Update() {
    if (outcome_ != Outcome::PLAYING) return;
    // A day is no screen to wait for: it has its own limit, dayTimeout, checked in OnDay.
    const bool waitingForScreen = stage_ != Stage::DAY;
    if (waitingForScreen && Time::unscaledTime() - stageStarted_ > screenTimeout) {
        // tapBlocked_ holds the reason why the latest Tap was refused, which makes the message say
        // what was in the way.
        return Lose(std::string(AwaitedScreen(stage_)) + " did not come up to be tapped" +
                    (tapBlocked_.empty() ? "" : ": " + tapBlocked_));
    }
    switch (stage_) {
    case Stage::MENU:
        OnMenu();
        break;
    case Stage::DAYWINDOW:
        if (TapGo()) Enter(Stage::DAYLOADING, "");
        break;
    case Stage::DAYLOADING:
        // The level scene's root object is the sign that the day has loaded.
        if (Object("Levels")) {
            // The day's player: the level bot, on an object of the level scene, gone with it.
            GameObject& player = world().CreateGameObject("LevelBot");
            levelBot_ = player.AddComponent<LevelBot>();
            // Passes on the disposal picked on the menu before the stage turns to DAY.
            levelBot_->method = playing_.method;
            dayStarted_ = Time::time();
            Enter(Stage::DAY, "");
        }
        break;
    case Stage::DAY:
        OnDay();
        break;
    case Stage::VICTORY: {
        // The review prompt may come up over the victory panel; a player answers it with Later.
        if (GameObject* prompt = Panel("HUD/Panels", "RatePanel")) {
            if (Transform* later = prompt->transform().Find("Window/Later"); later && Tap(&later->gameObject()))
                Note("tapped Later on the review prompt");
            // While the prompt shows, the menu button beneath is not tried. The stage stays the
            // same, so the next frames go on to the panel.
            break;
        }
        // After the last day the panel tells that the game is done; both lead back to the menu.
        GameObject* panel = Panel("HUD/Panels", "VictoryPanel");
        if (!panel) panel = Panel("HUD/Panels", "GameIsCompletedPanel");
        Transform* back = panel ? panel->transform().Find("MenuButton") : nullptr;
        // A missing button is passed on as null on purpose: Tap then notes that it is not there,
        // which the timeout message can report.
        if (Tap(back ? &back->gameObject() : nullptr)) {
            // Has the next readable menu checked against the day just won.
            checkReturn_ = true;
            Enter(Stage::MENU, "");
        }
        break;
    }
    case Stage::ENDINGWINDOW:
        if (TapGo()) Enter(Stage::ENDINGLOADING, "tapped Go");
        break;
    case Stage::ENDINGLOADING:
        if (Object("Ending")) {
            outcome_ = Outcome::WON;
            Enter(Stage::OVER, "the ending shows");
        }
        break;
    case Stage::OVER:
        break;
    }
}

void CampaignBot::OnMenu() {
    const Menu menu = ReadMenu();
    // Not readable yet, so try again next frame; screenTimeout limits how long.
    if (!menu.shown) return;
    if (checkReturn_) {
        // Back from a victory: the day shows its new mark, and the next day is open.
        checkReturn_ = false;
        const Day& last = days_.back();
        // Days are numbered from 1 but the menu's arrays start at 0, hence the minus 1.
        if (!menu.marks[last.day - 1][static_cast<int>(last.method)])
            return Lose("the menu shows no " + std::string(LevelBot::MethodName(last.method)) + " mark on day " +
                        std::to_string(last.day) + " after its victory");
        // Index last.day is already the day after: following day 3, open[3] is day 4. Day 10 has
        // no next day to open.
        if (last.day < kDays && !menu.open[last.day])
            return Lose("day " + std::to_string(last.day + 1) + " is still locked after day " +
                        std::to_string(last.day) + " was won");
        if (menu.completion != CompletionFor(menu.Marks()))
            return Lose("the menu reads \"" + menu.completion + "\" with " + std::to_string(menu.Marks()) + " marks");
    }
    int day = 0;
    LevelBot::Method method = LevelBot::Method::DUMPSTER;
    if (!Pick(menu, day, method)) {
        // Pick also fails when the days still lacking marks are locked. Fewer than 30 marks tells
        // that case from a finished campaign.
        if (menu.Marks() < 3 * kDays) return Lose("no open day lacks a mark, yet the menu shows " +
                                                  std::to_string(menu.Marks()) + " marks");
        // Every mark shows: the menu reads 100% and the ending opens.
        if (menu.completion != CompletionFor(3 * kDays))
            return Lose("all marks show, but the menu reads \"" + menu.completion + "\"");
        if (menu.endingLocked) return Lose("all marks show, but the ending's button is still locked");
        if (Tap(Object("Menu/CompletionSlot/GameCompletion/EndingButton")))
            Enter(Stage::ENDINGWINDOW, "the menu reads \"" + menu.completion + "\"; tapped Ending");
        return;
    }
    // Pick gives the same day each frame as long as the menu does not change, so the tap keeps its
    // target while it settles.
    if (Tap(Object(DayButton(day)))) {
        playing_ = Day{};
        playing_.day = day + 1;
        playing_.method = method;
        Enter(Stage::DAYWINDOW, "");
    }
}

void CampaignBot::OnDay() {
    const LevelBot* bot = levelBot_.get();
    // The level bot lives in the level scene, so the reference can turn empty under the campaign.
    if (!bot) return EndDay(false, "the level bot is gone");
    if (bot->outcome() == LevelBot::Outcome::WON) return EndDay(true, "");
    if (bot->outcome() == LevelBot::Outcome::LOST) return EndDay(false, bot->failure());
    // Tested after the outcomes, so a day decided in the very frame the limit passes still counts
    // by its result.
    if (Time::time() - dayStarted_ > dayTimeout) return EndDay(false, "the day took too long");
}

void CampaignBot::EndDay(bool won, const std::string& why) {
    playing_.won = won;
    playing_.failure = why;
    const TimeManager* clock = TimeManager::Instance();
    playing_.clock = clock ? clock->FormatedTimeString() : "-";
    playing_.gameSeconds = Time::time() - dayStarted_;
    // Kept here because the level bot goes away with its scene.
    if (const LevelBot* bot = levelBot_.get()) lastDayJournal_ = bot->journal();
    // Has to happen before the stage changes, as OnMenu reads days_.back() after the victory. Lost
    // days are recorded too.
    days_.push_back(playing_);
    if (!won) return Lose(Line(playing_));
    Enter(Stage::VICTORY, Line(playing_));
}

// --- what the bot sees ---

CampaignBot::Menu CampaignBot::ReadMenu() const {
    Menu menu;
    const GameObject* select = world().Find("Menu/LevelSelect");
    const GameObject* completion = Object("Menu/CompletionSlot/GameCompletion/CompletionText");
    const GameObject* lock = Object("Menu/CompletionSlot/GameCompletion/EndingButton/Lock");
    // With any of the three parts missing, the menu is returned with its default values.
    if (!select || !completion || !lock) return menu;
    // The menu is read once it can be tapped: the loading picture over it has gone (and with it the first
    // frame of the level select, which shows the days open and marked).
    const GameObject* first = Object(DayButton(0));
    const RectTransform* rect = first ? first->GetComponent<RectTransform>() : nullptr;
    // The same hit test as in Tap: if something else lies over the middle of the first day's
    // button, the menu counts as not shown.
    if (!rect || EventSystem::Of(world()).EventTargetAt(rect->screenRect().center()) != first) return menu;
    menu.shown = true;
    for (int day = 0; day < kDays; ++day) {
        const GameObject* button = Object(DayButton(day));
        menu.open[day] = button && button->activeInHierarchy();
        // The marks of a locked day are not read and keep their default.
        for (int m = 0; m < 3 && menu.open[day]; ++m) {
            const GameObject* mark = Object(DayButton(day) + "/Marks/" + kMarks[m]);
            menu.marks[day][m] = mark && mark->activeInHierarchy();
        }
    }
    if (const Text* text = completion->GetComponent<Text>()) menu.completion = text->text;
    menu.endingLocked = lock->activeInHierarchy();
    return menu;
}

bool CampaignBot::Pick(const Menu& menu, int& day, LevelBot::Method& method) {
    // The disposal is the outer loop: all open days are first played with the first disposal, then
    // with the second, then the third. From a fresh menu that is day 1 to day 10 with Dumpster,
    // then day 1 again with Sewers.
    for (int m = 0; m < 3; ++m)
        for (int d = 0; d < kDays; ++d)
            if (menu.open[d] && !menu.marks[d][m]) {
                day = d;
                // The cast relies on LevelBot::Method having the same order as kMarks.
                method = static_cast<LevelBot::Method>(m);
                return true;
            }
    return false;
}

GameObject* CampaignBot::Object(const std::string& path) const {
    // Only the part before the first slash is looked up in the world; the rest is found below it.
    // "Menu/LevelSelect/Level_1" finds "Menu", then "LevelSelect/Level_1" under it. Without a
    // slash the root itself is the answer.
    const auto slash = path.find('/');
    GameObject* root = world().Find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    Transform* t = root->transform().Find(path.substr(slash + 1));
    return t ? &t->gameObject() : nullptr;
}

GameObject* CampaignBot::Panel(const char* stack, const char* id) const {
    const GameObject* panels = world().Find(stack);
    if (!panels) return nullptr;
    // Looks only at direct children, and passes over a hidden one of the same name.
    for (Transform* child : panels->transform().children())
        if (child->gameObject().name == id && child->gameObject().activeInHierarchy()) return &child->gameObject();
    return nullptr;
}

// --- what the bot does ---

bool CampaignBot::Tap(GameObject* button) {
    // Returns true only in the frame the click is sent; until then the caller asks again with the
    // same button.
    const float now = Time::unscaledTime();
    const RectTransform* rect = button ? button->GetComponent<RectTransform>() : nullptr;
    const Button* press = button ? button->GetComponent<Button>() : nullptr;
    // A person taps what is drawn on top where the finger lands, and only a button that takes taps.
    const GameObject* top = rect ? EventSystem::Of(world()).EventTargetAt(rect->screenRect().center()) : nullptr;
    // Goes from the basic conditions to the finer ones, so the message names the first that fails,
    // and the later tests can use what the earlier ones found.
    if (!button) tapBlocked_ = "the button is not there";
    else if (!rect || !press) tapBlocked_ = button->name + " is no button";
    else if (!button->activeInHierarchy()) tapBlocked_ = BotSenses::HiddenPart(*button) + " is switched off";
    else if (!press->IsInteractable()) tapBlocked_ = button->name + " takes no taps";
    else if (top != button) tapBlocked_ = button->name + " lies under " + (top ? BotSenses::PathOf(*top) : "something");
    else tapBlocked_.clear();
    const bool tappable = tapBlocked_.empty();
    // A new target, or one that cannot be tapped for a moment, starts the settling time over.
    if (!tappable || tapTarget_.get() != button) {
        tapTarget_ = tappable ? button : nullptr;
        tappableSince_ = now;
        return false;
    }
    // With tapSettle at 0.5, a button that became tappable at 10.0 s is clicked from 10.5 s on.
    if (now - tappableSince_ < tapSettle) return false;
    ScriptedPointer(world(), kTapPointer).Click(rect->screenRect().center());
    // Forgotten after the click, so another tap on the same button has to settle again.
    tapTarget_ = nullptr;
    return true;
}

bool CampaignBot::TapGo() {
    // The menu's load window loads whatever the last button picked: a day or the ending.
    const GameObject* window = Panel("Menu/Panels", "LoadSceneWindow");
    Transform* go = window ? window->transform().Find("Window/Load") : nullptr;
    return Tap(go ? &go->gameObject() : nullptr);
}

// --- bookkeeping ---

void CampaignBot::Enter(Stage next, const std::string& what) {
    if (!what.empty()) Note(what);
    stage_ = next;
    // Gives the new stage its full screenTimeout; clearing the tap target makes its first tap
    // settle from the start.
    stageStarted_ = Time::unscaledTime();
    tapTarget_ = nullptr;
}

void CampaignBot::Note(const std::string& what) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%.1f s] ", static_cast<double>(gameSeconds()));
    journal_.push_back(stamp + what);
}

void CampaignBot::Lose(const std::string& why) {
    // Update does nothing once the outcome is set, so the first reason stands. Callers return
    // right after this, which keeps them from entering another stage.
    outcome_ = Outcome::LOST;
    failure_ = why;
    Note("lost: " + why);
    stage_ = Stage::OVER;
}

} // namespace hp
