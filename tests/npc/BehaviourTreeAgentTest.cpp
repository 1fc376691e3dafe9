// The agent base: when trees are evaluated (a random first delay, then every half second of game time,
// frozen while the game is paused), the animation-speed task, and turning to a marker's facing.

#include "npc/BehaviourTreeAgent.h"
#include "npc/Student.h"

#include "npc/NpcScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace hp {
namespace {

using test::LeafAgent;
using test::NpcScene;
using test::TestWorld;

constexpr float kFrame = TestWorld::kFrame;
constexpr float kSentinel = -7.f; // a "Speed" no update writes

LeafAgent& AddAgent(NpcScene& s, const std::string& name, bool apart = false) {
    Student& student = s.Npc<Student>(name);
    auto* agent = student.gameObject().AddComponent<LeafAgent>();
    agent->apart = apart;
    return *agent;
}

TEST(BehaviourTreeAgentTest, FirstEvaluationComesAfterARandomDelayThenEveryHalfSecond) {
    NpcScene s;
    std::vector<LeafAgent*> agents;
    for (int i = 0; i < 12; ++i)
        agents.push_back(&AddAgent(s, "Student_" + std::to_string(i)));
    s.tw.RunFor(4.f);

    std::set<std::uint64_t> firstFrames;
    for (LeafAgent* agent : agents) {
        const std::vector<float>& t = agent->leaf->times;
        ASSERT_GE(t.size(), 6u);
        const float delay = t[0] - agent->startTime;
        EXPECT_GE(delay, 0.1f - 1e-4f);
        EXPECT_LE(delay, 1.f + kFrame + 1e-4f);
        for (std::size_t i = 1; i < t.size(); ++i) {
            EXPECT_GE(t[i] - t[i - 1], 0.5f - 1e-4f) << "evaluation " << i;
            EXPECT_LE(t[i] - t[i - 1], 0.5f + kFrame + 1e-4f) << "evaluation " << i;
        }
        firstFrames.insert(agent->leaf->frames[0]);
    }
    // The delays are drawn, so a dozen characters do not all start thinking on one frame.
    EXPECT_GE(firstFrames.size(), 6u);
}

TEST(BehaviourTreeAgentTest, PausedGameFreezesTheTreeAndTheAnimationTask) {
    NpcScene s;
    LeafAgent& agent = AddAgent(s, "Student");
    s.tw.RunFor(1.5f);
    const std::size_t evaluations = agent.leaf->times.size();
    ASSERT_GE(evaluations, 1u);

    s.tw.world.clock().timeScale = 0.f;
    AnimOf(agent).SetFloat("Speed", kSentinel);
    s.tw.RunFor(3.f);
    EXPECT_EQ(agent.leaf->times.size(), evaluations);
    EXPECT_EQ(AnimOf(agent).GetFloat("Speed"), kSentinel);

    s.tw.world.clock().timeScale = 1.f;
    s.tw.RunFor(0.5f + kFrame);
    EXPECT_EQ(agent.leaf->times.size(), evaluations + 1);
    EXPECT_NE(AnimOf(agent).GetFloat("Speed"), kSentinel);
}

/// The frame of the first animation-speed update of each agent, found by a sentinel it overwrites.
std::vector<std::uint64_t> FirstSpeedFrames(NpcScene& s, const std::vector<LeafAgent*>& agents) {
    std::vector<std::uint64_t> frames(agents.size(), 0);
    s.tw.Step(); // the first frame: agents start, animators rebind
    for (LeafAgent* a : agents)
        AnimOf(*a).SetFloat("Speed", kSentinel);
    for (int f = 0; f < 70; ++f) {
        s.tw.Step();
        for (std::size_t i = 0; i < agents.size(); ++i)
            if (!frames[i] && AnimOf(*agents[i]).GetFloat("Speed") != kSentinel)
                frames[i] = Time::frameCount();
    }
    return frames;
}

TEST(BehaviourTreeAgentTest, StudentsStartBothTasksAfterOneDelayTeachersDrawOneEach) {
    for (bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "each task its own delay" : "one delay for both");
        NpcScene s(7);
        std::vector<LeafAgent*> agents;
        for (int i = 0; i < 10; ++i)
            agents.push_back(&AddAgent(s, "Agent_" + std::to_string(i), apart));
        const std::vector<std::uint64_t> speedFrames = FirstSpeedFrames(s, agents);
        int together = 0;
        std::set<std::uint64_t> distinct;
        for (std::size_t i = 0; i < agents.size(); ++i) {
            ASSERT_NE(speedFrames[i], 0u);
            ASSERT_FALSE(agents[i]->leaf->frames.empty());
            together += agents[i]->leaf->frames[0] == speedFrames[i];
            // Agents start on frame 1; the first update comes 0.1 to 1 s later.
            EXPECT_GE(speedFrames[i], 1u + 6u);
            EXPECT_LE(speedFrames[i], 1u + 61u);
            distinct.insert(speedFrames[i]);
        }
        EXPECT_GE(distinct.size(), 5u) << "the animation task's delay is drawn too";
        if (apart)
            EXPECT_LT(together, 10);
        else
            EXPECT_EQ(together, 10);
    }
}

// --- the animation task ---

struct SpeedCase {
    const char* what;
    float agentSpeed;
    bool isRunning;
    float expected; ///< "Speed" once the agent walks at its top speed
};

TEST(BehaviourTreeAgentTest, AnimationSpeedFollowsTheAgentsVelocityTenTimesASecond) {
    const SpeedCase cases[] = {
        {"walking", 2.f, false, 0.5f},
        {"running", 2.f, true, 3.f},
        {"an agent that may not move", 0.f, false, 0.f},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.what);
        NpcScene s;
        LeafAgent& agent = AddAgent(s, "Student");
        agent.transform().SetPosition({-8.f, 0.f, 0.f});
        EXPECT_EQ(agent.charSpeed, 2.f);
        NavMeshAgent& nav = *agent.GetComponent<NavMeshAgent>();
        nav.speed = c.agentSpeed;
        agent.isRunning = c.isRunning;
        s.tw.Step();
        nav.SetDestination({8.f, 0.f, 0.f});
        s.tw.RunFor(1.f); // under way at full speed, whatever the first delay was

        Animator& anim = AnimOf(agent);
        anim.SetFloat("Speed", kSentinel);
        int updates = 0;
        for (int f = 0; f < 120; ++f) {
            s.tw.Step();
            const float speed = anim.GetFloat("Speed");
            if (speed == kSentinel) continue;
            ++updates;
            ASSERT_TRUE(std::isfinite(speed));
            EXPECT_NEAR(speed, c.expected, 0.05f * std::max(c.expected, 1.f)) << "frame " << f;
            anim.SetFloat("Speed", kSentinel);
        }
        EXPECT_GE(updates, 19);
        EXPECT_LE(updates, 21);
        EXPECT_EQ(agent.charSpeed, c.isRunning ? 3.f : 0.5f);
    }
}

// --- facing adjustment ---

class FacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        agent = &AddAgent(s, "Student");
        // The navigation agent would turn the character along its path; this one stands still.
        agent->GetComponent<NavMeshAgent>()->SetEnabled(false);
        GameObject& m = s.tw.Create("Seat");
        m.transform().SetEulerAngles({0.f, 90.f, 0.f});
        marker = &m.transform();
        s.tw.Step();
    }
    float Dot() const { return glm::dot(agent->transform().forward(), marker->forward()); }

    NpcScene s;
    LeafAgent* agent = nullptr;
    Transform* marker = nullptr;
};

TEST_F(FacingTest, TurnsToTheMarkersFacingAndEnds) {
    const std::size_t before = s.tw.world.scheduler().runningTasks();
    agent->StartEqualizeFacingDir(marker);
    EXPECT_TRUE(agent->equalize);
    EXPECT_EQ(s.tw.world.scheduler().runningTasks(), before + 1);
    s.tw.RunFor(3.f);
    EXPECT_GT(Dot(), 0.99f);
    EXPECT_EQ(s.tw.world.scheduler().runningTasks(), before);
}

TEST_F(FacingTest, TwoAdjustmentsRunSideBySideAndClearingTheFlagStopsBoth) {
    const std::size_t before = s.tw.world.scheduler().runningTasks();
    agent->StartEqualizeFacingDir(marker);
    agent->StartEqualizeFacingDir(marker);
    s.tw.Step(3);
    EXPECT_EQ(s.tw.world.scheduler().runningTasks(), before + 2);
    const float turned = Dot();
    EXPECT_GT(turned, 0.f); // under way, not there yet
    EXPECT_LT(turned, 0.99f);

    agent->equalize = false;
    s.tw.Step();
    EXPECT_EQ(s.tw.world.scheduler().runningTasks(), before);
    const Quaternion held = agent->transform().rotation();
    s.tw.Step(10);
    EXPECT_LT(math::Angle(agent->transform().rotation(), held), 1e-3f);
}

TEST_F(FacingTest, NoMarkerTurnsNothing) {
    test::LogCapture log;
    const std::size_t before = s.tw.world.scheduler().runningTasks();
    agent->StartEqualizeFacingDir(nullptr);
    EXPECT_EQ(s.tw.world.scheduler().runningTasks(), before);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

} // namespace
} // namespace hp
