// A watcher's sight through its real parts: the student's and the teacher's cone templates, Bullet's
// rays, the player's sight target and murdered bodies in the registry, and the player's area checker on a
// real navigation mesh. The watcher stands at the origin facing +Z with its eye 1.6 m up and 0.15 m ahead;
// the sight ticks every 0.025 s after a random first delay of 0.1 to 2 s.

#include "perception/EnemyVision.h"

#include "core/EventManager.h"
#include "perception/PerceptionScene.h"
#include "perception/StudentVisionCone.h"
#include "platform/nav/NavMesh.h"
#include "player/PlayerAreaChecker.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace hp {
namespace {

using test::PerceptionScene;

/// Notes every discovered crime.
struct Discoveries {
    Discoveries() { EventManager::DiscoveredCrimeObject.Subscribe(this, &Discoveries::On); }
    ~Discoveries() { EventManager::DiscoveredCrimeObject.Unsubscribe(this, &Discoveries::On); }
    void On(GameObject* found) { objects.push_back(found); }
    std::vector<GameObject*> objects;
};


/// The eye's flat offset ahead of the watcher's feet.
constexpr float kEyeAhead = 0.15f;

/// A watcher of form V with the cone of `coneTemplate`, and the player standing `ahead` metres (flat,
/// from the eye) in front of it. Call Begin() once everything is placed.
template <class V = StudentEnemyVision> struct SightScene {
    explicit SightScene(const char* coneTemplate = "StudentVisionCone", std::uint32_t seed = 1) : s(seed) {
        w.vision.vision_template = Template(coneTemplate);
    }

    PlayerController& Player(PlayerState state, const Vector3& at) {
        player = &s.MakePlayer(at);
        player->ChangeStateEnum(state); // the player joins the registry on its first state
        return *player;
    }
    /// A murdered student lying at `at`.
    GameObject& Corpse(const Vector3& at, const std::string& name = "Victim") {
        test::Watcher victim = s.MakeWatcher(name, at, 180.f);
        victim.character.OnDieMurder(0);
        return victim.go;
    }
    /// Runs frames until the watcher's first tick has judged what it sees, or for 2.1 s (beyond the
    /// first delay) when the sight means nothing.
    void UntilFirstTick() {
        test::Raises nothing(w.vision.onDontSee);
        for (int i = 0; i < 2.1f / test::TestWorld::kFrame; ++i) {
            s.tw.Step();
            if (!found.objects.empty() || w.character.SeeSuspicious() || w.character.SeeDecoy() ||
                !nothing.times.empty())
                return;
        }
    }
    float NearRange() const { return w.vision.vision->vision_near_range; }

    PerceptionScene s;
    Discoveries found;
    test::Watcher w = s.MakeWatcher<V>("Watcher");
    PlayerController* player = nullptr;
};

Vector3 Ahead(float flat, float y = 0.f) { return {0.f, y, kEyeAhead + flat}; }
/// `flat` metres from the eye, `degrees` off the watcher's forward (positive to its right, towards +X).
Vector3 AtAngle(float flat, float degrees, float y = 0.f) {
    const float a = glm::radians(degrees);
    return {flat * std::sin(a), y, kEyeAhead + flat * std::cos(a)};
}

// --- distance classes and verdicts ---

struct CrimeCase {
    const char* what;
    PlayerState state;
    bool corpse;    ///< the target is a corpse (the player idles far behind) instead of the player
    Vector3 at;     ///< where the player or the corpse stands
    bool detected;  ///< DiscoveredCrimeObject on the first tick
    bool suspicion; ///< else SeeSuspicious on the first tick
};

/// Places the case's target, runs to the watcher's first tick and checks its verdict.
void ExpectFirstTickVerdict(const CrimeCase& c) {
    SCOPED_TRACE(c.what);
    SightScene<> sight;
    GameObject* seen = nullptr;
    if (c.corpse) {
        sight.Player(c.state, {0.f, 0.f, -20.f});
        seen = &sight.Corpse(c.at);
    } else {
        sight.Player(c.state, c.at);
        seen = sight.s.tw.world.Find("Player/SightTarget");
    }
    sight.UntilFirstTick();
    if (c.detected) {
        ASSERT_EQ(sight.found.objects.size(), 1u);
        EXPECT_EQ(sight.found.objects[0], seen) << "the seen target's object";
        EXPECT_TRUE(sight.w.character.CrimeDetectedPlayer());
    } else {
        EXPECT_TRUE(sight.found.objects.empty());
        EXPECT_FALSE(sight.w.character.CrimeDetectedPlayer());
    }
    EXPECT_EQ(sight.w.character.SeeSuspicious(), c.suspicion);
    EXPECT_FALSE(sight.w.character.SeeDecoy());
}

TEST(EnemyVisionTest, FirstTickVerdictByDistanceClass) {
    const CrimeCase cases[] = {
        {"the player attacking 2 units ahead", PlayerState::ATTACK, false, Ahead(2.f), true, false},
        {"the player carrying a body 2 units ahead", PlayerState::CARRYBODY, false, Ahead(2.f), true, false},
        {"the player attacking 6 units ahead", PlayerState::ATTACK, false, Ahead(6.f), false, true},
        {"the player attacking out of range", PlayerState::ATTACK, false, Ahead(10.5f), false, false},
        {"the player attacking 45 degrees aside", PlayerState::ATTACK, false, {3.f, 0.f, 3.f}, false, false},
        {"the player attacking, touched from behind",
         PlayerState::ATTACK,
         false,
         {0.f, 0.f, -0.3f},
         false,
         true},
        {"the player idle 2 units ahead", PlayerState::IDLE, false, Ahead(2.f), false, false},
        {"a corpse 2 units ahead", PlayerState::IDLE, true, Ahead(2.f), true, false},
        {"a corpse 6 units ahead", PlayerState::IDLE, true, Ahead(6.f), false, true},
        {"a corpse touched from behind", PlayerState::IDLE, true, {0.f, 0.f, -0.5f}, false, true},
        {"a corpse 1.5 above the eye", PlayerState::IDLE, true, Ahead(2.f, 1.6f + 1.5f), false, false},
        {"a corpse 5 below the eye", PlayerState::IDLE, true, Ahead(2.f, 1.6f - 5.f), true, false},
    };
    for (const CrimeCase& c : cases) ExpectFirstTickVerdict(c);
}

// The edges of the sight rule, a little inside and a little outside each: half the cone's 30 degrees on
// either side, the 10 m range and the 3 m near range (flat, from the eye), the height band (1 m above the
// eye, 10 m below) and the 1 m touch around the feet. A corpse is the target: it lies at floor level,
// so only the tested measure changes from row to row.
TEST(EnemyVisionTest, TheSightRuleHoldsToItsEdges) {
    const CrimeCase cases[] = {
        {"a corpse 14 degrees to the right", PlayerState::IDLE, true, AtAngle(2.f, 14.f), true, false},
        {"a corpse 14 degrees to the left", PlayerState::IDLE, true, AtAngle(2.f, -14.f), true, false},
        {"a corpse 16 degrees to the right", PlayerState::IDLE, true, AtAngle(2.f, 16.f), false, false},
        {"a corpse 16 degrees to the left", PlayerState::IDLE, true, AtAngle(2.f, -16.f), false, false},
        {"a corpse 25 degrees aside, inside the full angle", PlayerState::IDLE, true, AtAngle(2.f, 25.f), false,
         false},
        {"a corpse far off 14 degrees aside", PlayerState::IDLE, true, AtAngle(6.f, 14.f), false, true},
        {"a corpse far off 16 degrees aside", PlayerState::IDLE, true, AtAngle(6.f, 16.f), false, false},
        {"a corpse 9.9 ahead", PlayerState::IDLE, true, Ahead(9.9f), false, true},
        {"a corpse 10.1 ahead", PlayerState::IDLE, true, Ahead(10.1f), false, false},
        {"a corpse 2.9 ahead", PlayerState::IDLE, true, Ahead(2.9f), true, false},
        {"a corpse 3.1 ahead", PlayerState::IDLE, true, Ahead(3.1f), false, true},
        {"the player attacking 9.9 ahead", PlayerState::ATTACK, false, Ahead(9.9f), false, true},
        {"the player attacking 10.1 ahead", PlayerState::ATTACK, false, Ahead(10.1f), false, false},
        {"a corpse 0.9 above the eye", PlayerState::IDLE, true, Ahead(2.f, 1.6f + 0.9f), true, false},
        {"a corpse 1.1 above the eye", PlayerState::IDLE, true, Ahead(2.f, 1.6f + 1.1f), false, false},
        {"a corpse 9.9 below the eye", PlayerState::IDLE, true, Ahead(2.f, 1.6f - 9.9f), true, false},
        {"a corpse 10.1 below the eye", PlayerState::IDLE, true, Ahead(2.f, 1.6f - 10.1f), false, false},
        {"a corpse 0.95 behind the feet", PlayerState::IDLE, true, {0.f, 0.f, -0.95f}, false, true},
        {"a corpse 1.05 behind the feet", PlayerState::IDLE, true, {0.f, 0.f, -1.05f}, false, false},
    };
    for (const CrimeCase& c : cases) ExpectFirstTickVerdict(c);
}

TEST(EnemyVisionTest, AWallBetweenBlocksSightAndTheTargetsOwnBoxDoesNot) {
    for (const bool wall : {false, true}) {
        SCOPED_TRACE(wall ? "behind a wall" : "in the open");
        SightScene<> sight;
        sight.Player(PlayerState::ATTACK, Ahead(2.f));
        if (wall) sight.s.Box("Wall", Ahead(1.f, 1.5f), {4.f, 3.f, 0.2f}, test::kWallLayer);
        sight.s.tw.RunFor(2.1f);
        EXPECT_EQ(sight.found.objects.size(), wall ? 0u : 1u);
    }
}

TEST(EnemyVisionTest, AStudentStaringAtADistantCrimeDetectsItOnceItsNearRangeReachesIt) {
    SightScene<> sight;
    sight.Player(PlayerState::ATTACK, Ahead(6.f));
    sight.UntilFirstTick();
    ASSERT_TRUE(sight.w.character.SeeSuspicious());
    const float staredAt = Time::time();

    while (sight.found.objects.empty() && Time::time() < staredAt + 2.f)
        sight.s.tw.Step();
    ASSERT_EQ(sight.found.objects.size(), 1u);
    EXPECT_NEAR(Time::time() - staredAt, (6.f - 3.f) / 4.f, 0.1f) << "4 units per second from 3";
    EXPECT_GT(sight.NearRange(), 6.f);

    // A watcher that has detected the crime never looks again.
    sight.s.tw.RunFor(1.f);
    EXPECT_EQ(sight.found.objects.size(), 1u);
}

TEST(EnemyVisionTest, ATeachersConeDoesNotGrowSoADistantCrimeStaysAStare) {
    SightScene<TeacherEnemyVision> sight("TeacherVisionCone");
    sight.Player(PlayerState::ATTACK, Ahead(6.f));
    sight.s.tw.RunFor(5.f);
    EXPECT_TRUE(sight.w.character.SeeSuspicious());
    EXPECT_TRUE(sight.found.objects.empty());
    EXPECT_EQ(sight.NearRange(), 3.f);
}

TEST(EnemyVisionTest, TheEarlierRegisteredTargetIsJudgedAndTheOtherIgnored) {
    SightScene<> sight;
    PlayerController& player = sight.Player(PlayerState::ATTACK, {0.5f, 0.f, kEyeAhead + 9.f});
    GameObject& corpse = sight.Corpse({-0.3f, 0.f, kEyeAhead + 2.f});
    sight.UntilFirstTick();
    EXPECT_TRUE(sight.found.objects.empty()) << "the player comes first and is out of the near range";
    EXPECT_TRUE(sight.w.character.SeeSuspicious());

    // Once the player is out of sight the corpse is judged, and it is inside the near range.
    player.transform().SetPosition({0.f, 0.f, -20.f});
    sight.s.tw.RunFor(0.1f);
    ASSERT_EQ(sight.found.objects.size(), 1u);
    EXPECT_EQ(sight.found.objects[0], &corpse);
}

TEST(EnemyVisionTest, FirstLookAfterARandomDelayThenEvery25Milliseconds) {
    constexpr float kFine = 1.f / 200.f;
    std::vector<float> firsts;
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        SightScene<> sight("StudentVisionCone", seed);
        test::Raises ticks(sight.w.vision.onDontSee);
        sight.s.tw.RunFor(3.f, kFine);
        ASSERT_FALSE(ticks.times.empty());
        const float first = ticks.times.front();
        EXPECT_GE(first, 0.1f);
        EXPECT_LE(first, 2.f + kFine);
        firsts.push_back(first);
        const float span = ticks.times.back() - first;
        EXPECT_NEAR((ticks.times.size() - 1) / span, 40.f, 1.f) << "ticks per second";
    }
    EXPECT_NE(firsts[0], firsts[1]);
    EXPECT_NE(firsts[2], firsts[3]);
}

TEST(EnemyVisionTest, DeathSwitchesTheConeOffAndEndsLookingAsDoesDeactivation) {
    SightScene<> sight;
    sight.s.tw.RunFor(2.1f);
    ASSERT_NE(sight.w.vision.vision.get(), nullptr);
    EXPECT_EQ(sight.w.vision.vision->transform().parent(), &sight.w.go.transform());
    EXPECT_EQ(sight.w.vision.vision->target.get(), &sight.w.vision);

    sight.w.character.OnDieMurder(0);
    EXPECT_FALSE(sight.w.vision.vision->gameObject().activeSelf());
    test::Raises ticks(sight.w.vision.onDontSee);
    sight.s.tw.RunFor(0.5f);
    EXPECT_TRUE(ticks.times.empty()) << "the dead do not look";

    SightScene<> other;
    other.s.tw.RunFor(2.1f);
    test::Raises otherTicks(other.w.vision.onDontSee);
    other.w.go.SetActive(false);
    other.s.tw.Step();
    other.w.go.SetActive(true);
    other.s.tw.RunFor(0.5f);
    EXPECT_TRUE(otherTicks.times.empty()) << "a deactivated watcher's sight ends for good";
}

// --- mildly suspicious sights ---

enum class Ground { Corridor, Class, Restricted };

/// The watcher's scene on a real navigation mesh: a floor, and under the player's spot the given area.
template <class V = StudentEnemyVision> struct AreaSightScene : SightScene<V> {
    AreaSightScene(Ground ground, PlayerState state, bool classStarted) {
        GameObject& floor = this->s.tw.Create("Floor");
        floor.AddComponent<NavFloor>()->size = {30.f, 0.f, 30.f};
        if (ground != Ground::Corridor) {
            GameObject& area = this->s.tw.Create("Area");
            area.transform().SetPosition(Ahead(2.f));
            auto* a = area.AddComponent<NavArea>();
            a->area = ground == Ground::Class ? "ClassArea" : "RestrictedArea";
            a->size = {3.f, 2.f, 3.f};
        }
        EXPECT_EQ(NavMesh::Build(this->s.tw.world.activeScene()), "");
        this->Player(state, Ahead(2.f)).gameObject().template AddComponent<PlayerAreaChecker>();
        this->w.character.ClassStarted(classStarted);
    }
};

struct DecoyCase {
    const char* what;
    Ground ground;
    PlayerState state;
    bool classStarted;
    bool decoy;
};

TEST(EnemyVisionTest, MildlySuspiciousSightsSetSeeDecoyOnly) {
    const DecoyCase cases[] = {
        {"idle in a restricted area", Ground::Restricted, PlayerState::IDLE, false, true},
        {"idle outside the class area, no lesson", Ground::Corridor, PlayerState::IDLE, false, false},
        {"idle outside the class area during a lesson", Ground::Corridor, PlayerState::IDLE, true, true},
        {"idle in the class area during a lesson", Ground::Class, PlayerState::IDLE, true, false},
        {"carrying a bag in the class area, in the near range", Ground::Class, PlayerState::CARRYBODYBAG,
         false, true},
        {"laughing in the class area", Ground::Class, PlayerState::LAUGHS, true, false},
        {"throwing in the class area", Ground::Class, PlayerState::THROW, true, false},
        {"setting a trap in the class area", Ground::Class, PlayerState::TRAP, true, false},
    };
    for (const DecoyCase& c : cases) {
        SCOPED_TRACE(c.what);
        AreaSightScene<> sight(c.ground, c.state, c.classStarted);
        GameObject* looked = nullptr;
        struct Looked {
            GameObject** into;
            void On(GameObject* o) { *into = o; }
        } note{&looked};
        sight.w.vision.suspiciousObject.Subscribe(&note, &Looked::On);
        sight.s.tw.RunFor(2.1f);
        sight.w.vision.suspiciousObject.Unsubscribe(&note, &Looked::On);

        EXPECT_EQ(sight.w.character.SeeDecoy(), c.decoy);
        EXPECT_EQ(looked, c.decoy ? sight.s.tw.world.Find("Player/SightTarget") : nullptr);
        EXPECT_FALSE(sight.w.character.SeeSuspicious());
        EXPECT_TRUE(sight.found.objects.empty());
    }
}

TEST(EnemyVisionTest, ContentMakesBothWatchersWithTheirCones) {
    PerceptionScene s;
    for (const char* kind : {"Student", "Teacher"}) {
        SCOPED_TRACE(kind);
        GameObject* go = Template(kind).Instantiate(Vector3(0.f), math::Identity);
        ASSERT_NE(go, nullptr);
        auto* vision = go->GetComponent<EnemyVision>();
        ASSERT_NE(vision, nullptr);
        EXPECT_EQ(std::string(kind) == "Student", dynamic_cast<StudentEnemyVision*>(vision) != nullptr);
        ASSERT_NE(vision->eye.get(), nullptr);
        EXPECT_EQ(vision->eye->gameObject().name, "Eye");
        s.tw.Step();
        ASSERT_NE(vision->vision.get(), nullptr);
        EXPECT_EQ(std::string(kind) == "Student",
                  dynamic_cast<StudentVisionCone*>(vision->vision.get()) != nullptr);
    }
}

} // namespace
} // namespace hp
