/*
 * Stages one named situation in a single coroutine: Start launches Stage, which waits for the
 * level, keeps its object and the player's in level_ and player_, then runs the branch that
 * matches what. The branches share their steps: find an object by path, read its position, move
 * the player beside it, take an offered action and report through Say. Relative paths and
 * PutPlayer depend on those two references, so they have an effect only after Stage has set them.
 */
#include "level/LevelShowcase.h"

#include "core/TimeManager.h"
#include "level/LevelManager.h"
#include "npc/Character.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/packages/ActionTrigger.h"
#include "platform/physics/Physics.h"
#include "platform/time/Time.h"
#include "player/PlayerController.h"

#include <cstdio>

namespace hp {

HP_REGISTER(LevelShowcase) { type.Field("what", &LevelShowcase::what); }

namespace {
struct Look {
    const char* name;
    int level;
};
// Names and LevelOf both read this table and Stage has a branch for each name, so a new entry
// needs a branch there too; without one the task does nothing after its waits. Levels count from
// zero: camera's 4 is day 5.
constexpr Look kLooks[] = {{"camera", 4}, {"senpai", 5}, {"trap", 6},   {"radio", 6},    {"bat", 7},
                           {"hammer", 7}, {"office", 8}, {"window", 6}, {"skip", 0},     {"gameover", 0}};

int Minutes(int hours, int minutes) { return hours * 60 + minutes; }
} // namespace

const std::vector<std::string>& LevelShowcase::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Look& look : kLooks) out.emplace_back(look.name);
        return out;
    }();
    return names;
}

int LevelShowcase::LevelOf(const std::string& name) {
    for (const Look& look : kLooks)
        if (name == look.name) return look.level;
    return -1;
}

void LevelShowcase::Start() { StartCoroutine(Stage()); }

// A leading slash is cut off and the rest is looked up through the world; other paths start at
// level_, so they give null until Stage has set it.
GameObject* LevelShowcase::Thing(const std::string& path) const {
    if (path.starts_with("/")) return world().Find(path.substr(1));
    Transform* t = level_ ? level_->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

void LevelShowcase::PutPlayer(float x, float z) {
    if (!player_) return;
    player_->transform().SetPosition({x, 0.f, z});
    // Passes the move to physics at once, so that its queries do not still find the player at the
    // old place.
    Physics::SyncTransforms();
}

// Starts the first trigger that reports itself offered and stops there, so one call takes at most
// one action. The offer depends on where the player stands, which is why callers move the player
// and let a moment pass first.
bool LevelShowcase::TakeAction(GameObject& owner) {
    for (ActionTrigger* trigger : owner.GetComponentsInChildren<ActionTrigger>())
        if (trigger->isOffered()) {
            trigger->StartAction();
            return true;
        }
    Say("nothing is offered at " + owner.name);
    return false;
}

// The clock counts in seconds: 7:04 is 424 minutes, so that wait ends at 25440. While there is no
// TimeManager it keeps waiting.
Task LevelShowcase::Until(int minutes) {
    co_await Wait::Until([minutes] {
        const TimeManager* clock = TimeManager::Instance();
        return clock && clock->CurrentTime() >= minutes * 60.f;
    });
}

void LevelShowcase::Say(const std::string& line) const {
    // Unscaled time keeps the stamp running while the game is paused, and the flush sends the line
    // on at once even when stdout is a pipe.
    std::printf("show: %s (%.1f s)\n", line.c_str(), static_cast<double>(Time::unscaledTime()));
    std::fflush(stdout);
}

Task LevelShowcase::Stage() {
    // The day goes on 2 s after the scene starts.
    co_await Wait::Until([this] {
        // Looked up again on each check, since the manager may not exist yet. A name LevelOf does
        // not know gives -1, and then this wait never ends, so what must be one of Names().
        const LevelManager* manager = world().FindObjectOfType<LevelManager>();
        const int index = LevelOf(what);
        if (!manager || index < 0 || index >= static_cast<int>(manager->level.size())) return false;
        const GameObject* day = manager->level[static_cast<std::size_t>(index)].get();
        return day && day->activeInHierarchy();
    });
    // The day's hint over the middle of the screen goes 10 s after the scene starts.
    co_await Wait::Until([] { return Time::unscaledTime() >= 9.f; });
    const LevelManager* manager = world().FindObjectOfType<LevelManager>();
    level_ = manager->level[static_cast<std::size_t>(LevelOf(what))];
    if (const PlayerController* controller = world().FindObjectOfType<PlayerController>())
        player_ = &controller->gameObject();
    if (!player_) {
        Say("no player in the scene");
        co_return;
    }
    const auto find = [this](const std::string& path) -> GameObject* {
        GameObject* thing = Thing(path);
        if (!thing) Say("the day has no " + path);
        return thing;
    };

    if (what == "camera") {
        // First the cameras at work over the yard, then the switch worked: the countdown from 6 s on.
        GameObject* sw = find("Props/CameraSwitch");
        GameObject* camera = find("Props/Camera_2");
        if (!sw || !camera) co_return;
        const Vector3 lens = camera->transform().position();
        PutPlayer(lens.x - 4.f, lens.z - 3.f);
        Say("the cameras watch the yard");
        co_await Wait::Seconds(3.f);
        const Vector3 at = sw->transform().position();
        PutPlayer(at.x, at.z);
        co_await Wait::Seconds(0.2f);
        if (TakeAction(*sw)) co_await Wait::Seconds(2.2f);
        Say("the cameras are off, their countdown runs");
    } else if (what == "senpai") {
        co_await Until(Minutes(7, 4));
        Transform* senpai = level_->transform().Find("Senpai");
        if (!senpai) {
            Say("the day has no Senpai");
            co_return;
        }
        // Read after the clock wait, so the player is placed by where Senpai stands at 7:04, not
        // where he began.
        const Vector3 at = senpai->position();
        PutPlayer(at.x - 3.f, at.z - 3.f);
        Say("Senpai meets the rival");
    } else if (what == "trap" || what == "radio") {
        GameObject* thing = find(what == "trap" ? "Props/Trap_1" : "Props/Radio_1");
        if (!thing) co_return;
        const Vector3 at = thing->transform().position();
        PutPlayer(at.x, at.z);
        co_await Wait::Seconds(0.2f);
        if (TakeAction(*thing)) co_await Wait::Seconds(2.2f);
        PutPlayer(at.x - 2.f, at.z - 1.5f);
        Say(what == "trap" ? "the trap is set" : "the radio plays");
    } else if (what == "bat" || what == "hammer") {
        GameObject* thing = find(what == "bat" ? "Props/BatPickUp" : "Props/HammerPickUp");
        if (!thing) co_return;
        const Vector3 at = thing->transform().position();
        // Far enough into the room that a table by its south wall shows over the wall.
        PutPlayer(at.x + 1.f, at.z + 5.3f);
        Say("the " + what + " lies on its table");
    } else if (what == "office") {
        co_await Until(Minutes(7, 3));
        PutPlayer(47.5f, 6.8f); // in the office, in the principal's view
        Say("the principal is in his office");
    } else if (what == "window") {
        GameObject* side = find("Props/StoreroomWindow_Outside"); // climbing in: the camera sees that side
        if (!side) co_return;
        const Vector3 at = side->transform().position();
        PutPlayer(at.x, at.z);
        co_await Wait::Seconds(0.2f);
        if (TakeAction(*side)) Say("the player climbs in through the storeroom's window");
    } else if (what == "skip") {
        // SetTime takes seconds: 8:31 is 511 minutes, or 30660. The wait for 8:32 below ends at
        // 30720, so the clock still has to run its last 60 seconds by itself.
        if (TimeManager* clock = TimeManager::Instance()) clock->SetTime(Minutes(8, 31) * 60);
        GameObject* seat = find("/Props/LessonSeat_1");
        if (!seat) co_return;
        const Vector3 at = seat->transform().position();
        PutPlayer(at.x, at.z);
        co_await Until(Minutes(8, 32)); // the seat offers the skip from the next minute of the lesson
        co_await Wait::Seconds(0.2f);
        if (TakeAction(*seat)) Say("the skip prompt is up");
    } else if (what == "gameover") {
        // A watcher and the student who dies at its feet.
        Character* witness = nullptr;
        Character* victim = nullptr;
        // The agent is required because the victim is moved with Warp below. The first two
        // characters that pass become witness and victim, in that order.
        for (Character* c : level_->GetComponentsInChildren<Character>())
            if (!c->isTarget && c->GetComponent<NavMeshAgent>() && c->IsAlive()) {
                if (!witness) witness = c;
                else if (!victim) victim = c;
            }
        if (!witness || !victim) {
            Say("the day has no two students to stage a discovery with");
            co_return;
        }
        // Beyond the witness's touch (a body it touches is judged as one far off) and inside its view;
        // the player behind it, out of sight, or the witness would look at the player first.
        const Transform& w = witness->transform();
        // For a witness at the origin facing +z, the body lies at z = 2 and the player stands at z
        // = -3.
        const Vector3 body = w.position() + w.forward() * 2.f;
        const Vector3 behind = w.position() - w.forward() * 3.f;
        victim->GetComponent<NavMeshAgent>()->Warp(body);
        PutPlayer(behind.x, behind.z);
        co_await Wait::Seconds(0.1f);
        victim->OnDieMurder(0);
        Say(witness->gameObject().name + " finds " + victim->gameObject().name + " dead");
    }
}

} // namespace hp
