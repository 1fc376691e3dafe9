/*
 * Plays the first four seconds of a level once per seed and checks which groups of students stay.
 * RunLevel builds a world, looks at it just before and just after the decision, and folds its
 * checks into one Outcome. The test then demands consistency from each seed and adds up the
 * outcomes to judge how often a group appears.
 */
#include "appearance/RandomCharacters.h"

#include "player/Targeter.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <array>

namespace hp {
namespace {

/// Which of the five groups (two students each) are present 4 s into a level seeded with `seed`.
struct Outcome {
    std::array<bool, 5> present{};
    bool consistent = true; ///< every group all present or all away, and the target list agrees
};

Outcome RunLevel(std::uint32_t seed) {
    test::TestWorld tw(seed);
    auto* targeter = tw.Create("Player").AddComponent<Targeter>();
    auto* random = tw.Create("RandomCharacters").AddComponent<RandomCharacters>();
    // Pointers to the five separate list members, so that the loops below can reach group g by
    // index.
    std::array<std::vector<Ref<GameObject>>*, 5> groups{&random->group_0, &random->group_1, &random->group_2,
                                                         &random->group_3, &random->group_4};
    for (int g = 0; g < 5; ++g)
        for (int i = 0; i < 2; ++i) {
            GameObject& student = tw.Create("Student_" + std::to_string(g) + "_" + std::to_string(i));
            student.tag = "Enemy";
            groups[g]->emplace_back(&student);
        }
    // 3.9 s and then 0.2 s more straddle the four-second mark. Before it all ten students must be
    // active and listed as targets.
    tw.RunFor(3.9f);
    Outcome out;
    for (auto* group : groups)
        for (const auto& member : *group) out.consistent = out.consistent && member->activeSelf();
    out.consistent = out.consistent && targeter->targetLst.size() == 10;
    tw.RunFor(0.2f);
    std::size_t listed = 0;
    for (int g = 0; g < 5; ++g) {
        // The first member speaks for its group; the loop below fails the run if the second one
        // differs.
        const bool here = (*groups[g])[0]->activeSelf();
        out.present[g] = here;
        for (const auto& member : *groups[g]) {
            out.consistent = out.consistent && member->activeSelf() == here;
            bool inList = false;
            for (const auto& t : targeter->targetLst) inList = inList || t.get() == member.get();
            out.consistent = out.consistent && inList == here;
        }
        // Two entries are due per present group: with groups 0 and 3 here the list must hold
        // exactly 4. Together with the membership check this rules out duplicates and strangers in
        // the list.
        listed += here ? 2 : 0;
    }
    out.consistent = out.consistent && targeter->targetLst.size() == listed;
    return out;
}

TEST(RandomCharactersTest, EachGroupIsAllThereOrAllAwayAndAwayCharactersCannotBeTargeted) {
    std::array<int, 5> presentCount{};
    int allAway = 0;
    constexpr int kSeeds = 160;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        const Outcome o = RunLevel(seed);
        // Stops at the first bad seed, since the counts mean nothing if a group can be half there.
        ASSERT_TRUE(o.consistent) << "seed " << seed;
        bool any = false;
        for (int g = 0; g < 5; ++g) {
            presentCount[g] += o.present[g];
            any = any || o.present[g];
        }
        allAway += !any;
    }
    // With 160 seeds the strict bounds are 40 and 120, so a count from 41 to 119 passes. The seeds
    // are fixed, which keeps the counts the same from run to run.
    for (int g = 0; g < 5; ++g) {
        EXPECT_GT(presentCount[g], kSeeds / 4) << "group " << g << " is there about half the time";
        EXPECT_LT(presentCount[g], kSeeds * 3 / 4) << "group " << g;
    }
    EXPECT_GT(allAway, 0) << "all five groups may stay away";
    // The same seed, the same day.
    EXPECT_EQ(RunLevel(7).present, RunLevel(7).present);
}

} // namespace
} // namespace hp
