// The student's cone: its near range grows 4 units per second while the student watches a crime or a
// corpse, up to the full range, and shrinks 3 units per second back to 1.1 while it sees nothing, when
// the student's suspicion is dropped. The notifications come on the sight's rhythm, one per 0.025 s
// tick, from a stand-in for the student's sight.

#include "perception/StudentVisionCone.h"

#include "perception/PerceptionScene.h"

#include <gtest/gtest.h>

#include <string>

namespace hp {
namespace {

using test::PerceptionScene;

/// Raises the watcher's notifications as its sight does: one on every 0.025 s tick, none for a decoy.
class SightTicks : public Component {
public:
    enum class Sees { Nothing, Crime, Body, Decoy };
    Sees sees = Sees::Nothing;

    void Start() override { StartCoroutine(Tick()); }

private:
    Task Tick() {
        EnemyVision& vision = *GetComponent<EnemyVision>();
        while (true) {
            switch (sees) {
            case Sees::Nothing:
                vision.onDontSee.Raise();
                break;
            case Sees::Crime:
                vision.onSeeCrime.Raise();
                break;
            case Sees::Body:
                vision.onSeeBody.Raise();
                break;
            case Sees::Decoy:
                break;
            }
            co_await Wait::Seconds(vision.waitProcessVision);
        }
    }
};

/// A student's cone from the game's template, and its student's sight ticking.
struct StudentWithCone {
    explicit StudentWithCone(SightTicks::Sees sees) {
        cone = &dynamic_cast<StudentVisionCone&>(s.ConeFromTemplate(w, "StudentVisionCone"));
        ticks = w.go.AddComponent<SightTicks>();
        ticks->sees = sees;
    }
    float near() const { return cone->vision_near_range; }

    PerceptionScene s;
    test::Watcher w = s.MakeWatcher("Student");
    StudentVisionCone* cone = nullptr;
    SightTicks* ticks = nullptr;
};

/// The most one tick can add at this frame time: a tick stands for at most one sight interval and a frame.
float OneTickOfGrowth(float frame) { return 4.f * (0.025f + frame) + 1e-4f; }

TEST(StudentVisionConeTest, NearRangeGrowsFourUnitsPerSecondOfWatchingAtAnyFrameRate) {
    for (const auto sees : {SightTicks::Sees::Crime, SightTicks::Sees::Body})
        for (const float frame : {1.f / 30.f, 1.f / 60.f, 1.f / 144.f}) {
            SCOPED_TRACE(std::string(sees == SightTicks::Sees::Crime ? "a crime" : "a corpse") + " at " +
                         std::to_string(1.f / frame) + " frames per second");
            StudentWithCone c(sees);
            EXPECT_EQ(c.cone->enemyVision.get(), nullptr) << "the watcher is found on the first frame";
            c.s.tw.RunFor(1.f, frame);
            EXPECT_EQ(c.cone->enemyVision.get(), &c.w.vision);
            EXPECT_NEAR(c.near(), 3.f + 4.f, 0.25f);
        }
}

TEST(StudentVisionConeTest, GrowthStopsAtTheFullRange) {
    StudentWithCone c(SightTicks::Sees::Crime);
    c.s.tw.RunFor(1.75f);
    EXPECT_NEAR(c.near(), 10.f, 0.15f) << "from 3 to 10 in 1.75 s";

    c.s.tw.RunFor(1.f);
    EXPECT_GE(c.near(), 10.f);
    EXPECT_LT(c.near(), 10.f + OneTickOfGrowth(test::TestWorld::kFrame))
        << "at most one tick beyond the range";
    const float reached = c.near();
    c.s.tw.RunFor(1.f);
    EXPECT_EQ(c.near(), reached);
}

TEST(StudentVisionConeTest, SeeingNothingShrinksItBackAndDropsSuspicionOnlyAtTheEnd) {
    StudentWithCone c(SightTicks::Sees::Nothing);
    c.cone->vision_near_range = 10.f; // after a long look at a crime
    c.w.character.SeeSuspicious(true);
    c.w.character.SeeDecoy(true);

    c.s.tw.Step();
    EXPECT_FALSE(c.w.character.SeeDecoy()) << "the decoy is forgotten on the first tick";
    EXPECT_TRUE(c.w.character.SeeSuspicious());

    c.s.tw.RunFor(1.f);
    EXPECT_NEAR(c.near(), 7.f, 0.25f) << "3 units per second";
    c.s.tw.RunFor(1.8f);
    ASSERT_GT(c.near(), 1.1f);
    EXPECT_TRUE(c.w.character.SeeSuspicious()) << "kept while the near range is above 1.1";

    c.s.tw.RunFor(0.3f);
    EXPECT_LE(c.near(), 1.1f);
    EXPECT_GT(c.near(), 1.1f - 0.75f * OneTickOfGrowth(test::TestWorld::kFrame)) << "it stops about there";
    EXPECT_FALSE(c.w.character.SeeSuspicious());
    const float rested = c.near();
    c.s.tw.RunFor(1.f);
    EXPECT_EQ(c.near(), rested);
}

TEST(StudentVisionConeTest, TicksThatSeeOnlyADecoyAreNotWatching) {
    StudentWithCone c(SightTicks::Sees::Crime);
    c.s.tw.Step();
    c.ticks->sees = SightTicks::Sees::Decoy;
    const float before = c.near();
    c.s.tw.RunFor(5.f);
    EXPECT_EQ(c.near(), before) << "a decoy raises nothing the cone hears";

    c.ticks->sees = SightTicks::Sees::Crime;
    c.s.tw.Step(2); // one tick
    EXPECT_GT(c.near(), before);
    EXPECT_LE(c.near() - before, OneTickOfGrowth(test::TestWorld::kFrame)) << "one tick, not the 5 s between";
}

TEST(StudentVisionConeTest, ListensToItsWatcherOnlyWhileEnabled) {
    StudentWithCone c(SightTicks::Sees::Crime);
    c.s.tw.Step();
    c.cone->SetEnabled(false);
    const float before = c.near();
    c.s.tw.RunFor(1.f);
    EXPECT_EQ(c.near(), before);

    c.cone->SetEnabled(true);
    c.s.tw.RunFor(1.f);
    EXPECT_NEAR(c.near() - before, 4.f, 0.25f) << "listening again, and only once";
}

} // namespace
} // namespace hp
