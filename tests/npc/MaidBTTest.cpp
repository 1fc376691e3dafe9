// The maid's agent on a real navigation mesh and clock: the trees of her three jobs, imitating her job
// along its spots, sweeping her cleaning spots with a broom from the pool and putting it away for good,
// meeting at her start spot (third job only), and the reactions before all of it.

#include "npc/MaidBT.h"

#include "behaviour_tree/Selectors.h"
#include "behaviour_tree/Sequences.h"
#include "npc/MaidNodes.h"
#include "persistence/AudioManager.h"

#include "npc/StaffScene.h"
#include "platform/content/Template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace hp {
namespace {

using test::AnimOf;
using test::PlaysState;
using test::StaffScene;

const CompositeNode& Composite(const Node* node) {
    auto* c = dynamic_cast<const CompositeNode*>(node);
    EXPECT_NE(c, nullptr);
    return *c;
}

// Gives the children's type names in order, so a whole level of a tree can be compared with a list
// of strings.
std::vector<std::string> Types(const NodeList& nodes) {
    std::vector<std::string> types;
    for (const NodePtr& n : nodes)
        types.emplace_back(n->TypeName());
    return types;
}

// {a, b} becomes {a, b, a, b}. The size is read before the loop because the list grows inside it.
// The sequences below are expected to hold their children twice over in this way, while the
// selectors hold theirs once.
std::vector<std::string> Twice(std::vector<std::string> names) {
    const std::size_t n = names.size();
    for (std::size_t i = 0; i < n; ++i)
        names.push_back(names[i]);
    return names;
}

// Builds the maid's timetable from pairs such as {"JOB", "8:00"}, one object per entry, in the
// order given.
Json Timetable(std::initializer_list<std::pair<const char*, const char*>> entries) {
    Json list = Json::array();
    for (const auto& [activity, time] : entries)
        list.push_back({{"schedule", activity}, {"time", time}});
    return list;
}

// Walks each job's tree from the top: three reactions, then the schedule, in it the activities,
// and in these the steps of their linked sequences. The order of children matters, as the names
// are compared by position.
TEST(MaidBTTest, EachJobBuildsItsOwnTree) {
    struct Case {
        const char* job;
        std::vector<std::string> reactions;
        std::vector<std::string> branches;
        const char* jobSequence;
        std::vector<std::string> jobSteps;
    };
    // Two spots and no guard for the first job; the others have three spots with a
    // MaidCanScheduleNode in front of them.
    const std::vector<std::string> go2 = {"MaidGoToJob", "MaidDoJob", "MaidGoToJob", "MaidDoJob"};
    const std::vector<std::string> go3 = {"MaidCanScheduleNode", "MaidGoToJob", "MaidDoJob", "MaidGoToJob",
                                          "MaidDoJob",           "MaidGoToJob", "MaidDoJob"};
    // The first job differs in more than its steps: its die reaction comes before the decoy, and
    // its sequence is called job_1_Sequence. Only the third job has a meeting, and it stands
    // before cleaning and job.
    const Case cases[] = {
        {"Job_1",
         {"die_Sequence", "decoy_Sequence", "crime_Sequence"},
         {"cleaning_DependencySequence", "job_DependencySequence"},
         "job_1_Sequence",
         go2},
        {"Job_2",
         {"decoy_Sequence", "die_Sequence", "crime_Sequence"},
         {"cleaning_DependencySequence", "job_DependencySequence"},
         "job_Sequence",
         go3},
        {"Job_3",
         {"decoy_Sequence", "die_Sequence", "crime_Sequence"},
         {"meeting_DependencySequence", "cleaning_DependencySequence", "job_DependencySequence"},
         "job_Sequence",
         go3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        StaffScene st;
        // An empty timetable is enough here, since only the shape of the tree is checked and no
        // activity has to run.
        MaidBT& bt = st.Maid("Maid", {0.f, 0.f, 0.f}, 0.f, c.job, Json::array());
        st.s.tw.Step();
        ASSERT_NE(bt.TopNode(), nullptr);
        const CompositeNode& top = Composite(bt.TopNode());
        EXPECT_EQ(top.TypeName(), "DependencySelector");
        ASSERT_EQ(top.children().size(), 4u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(top.children()[i]->name, c.reactions[i]);

        auto* doSchedule = dynamic_cast<const DependencySequence*>(top.children()[3].get());
        ASSERT_NE(doSchedule, nullptr);
        EXPECT_EQ(doSchedule->name, "");
        EXPECT_EQ(doSchedule->linkedSequence(), nullptr);
        EXPECT_EQ(Types(doSchedule->children()), Twice({"CanExecuteSchedule", "DependencySelector"}));
        const CompositeNode& activities = Composite(doSchedule->children()[1].get());
        ASSERT_EQ(activities.children().size(), c.branches.size());
        for (std::size_t i = 0; i < c.branches.size(); ++i)
            EXPECT_EQ(activities.children()[i]->name, c.branches[i]);

        // Cleaning and job are the last two branches, so the index counts from the end: 0 with two
        // branches, 1 when a meeting comes first. The job is at the next index.
        const std::size_t cleaningAt = c.branches.size() - 2;
        auto* cleaning = dynamic_cast<const DependencySequenceLoop*>(activities.children()[cleaningAt].get());
        ASSERT_NE(cleaning, nullptr);
        ASSERT_NE(cleaning->linkedSequence(), nullptr);
        EXPECT_EQ(cleaning->linkedSequence()->name, "cleaning_Sequence");
        EXPECT_EQ(Types(cleaning->children()), Twice({"MaidCanScheduleNode", "SequenceLoop"}));
        EXPECT_EQ(Types(cleaning->linkedSequence()->children()),
                  Twice({"MaidGoToCleaning", "MaidDoCleaning", "MaidGoToCleaning", "MaidDoCleaning",
                         "MaidGoToCleaning", "MaidDoCleaning"}));

        auto* job = dynamic_cast<const DependencySequenceLoop*>(activities.children()[cleaningAt + 1].get());
        ASSERT_NE(job, nullptr);
        ASSERT_NE(job->linkedSequence(), nullptr);
        EXPECT_EQ(job->linkedSequence()->name, c.jobSequence);
        EXPECT_EQ(Types(job->linkedSequence()->children()), Twice(c.jobSteps));
        // The node pointers are compared, not the types: the guard that starts the linked sequence
        // must be the same object as the branch's own first child. The first job has no guard in
        // its sequence, so the check is left out for it.
        if (c.jobSteps.front() == "MaidCanScheduleNode") {
            EXPECT_EQ(job->linkedSequence()->children()[0], job->children()[0])
                << "the same guard node again";
        }

        // Three branches occur only for Job_3, whose first branch is the meeting.
        if (c.branches.size() == 3) {
            auto* meeting = dynamic_cast<const DependencySequence*>(activities.children()[0].get());
            ASSERT_NE(meeting, nullptr);
            ASSERT_NE(meeting->linkedSequence(), nullptr);
            EXPECT_EQ(meeting->linkedSequence()->name, "meeting_Sequence");
            EXPECT_EQ(
                Types(meeting->linkedSequence()->children()),
                Twice({"MaidAllocateMeetingLocation", "MaidGoToMeetingLocation", "MaidDoMeetingLocation"}));
        }
    }
}

/// Notes, each time the maid starts an activity animation, the spot of `spots` she stands at.
class Stops {
public:
    // Keeps references to the scene and the maid, so both must outlive it. The spots are marker
    // names; Job_1 in such a list is a place, not the job of the same name.
    Stops(StaffScene& st, const MaidBT& bt, std::vector<std::string> spots)
        : st_(st), bt_(bt), names_(spots) {}

    /// Runs `seconds` and returns the spots where an activity started, in order.
    std::vector<std::string> Run(float seconds, const char* state) {
        std::vector<std::string> seen;
        Animator& anim = AnimOf(bt_);
        // Starting from the current value keeps an activity that is already under way from being
        // counted as a new start.
        int before = anim.GetInteger("ActionState");
        // Counts 60 steps to the second, so 90 seconds are 5400 frames.
        for (int f = 0; f < static_cast<int>(seconds * 60.f); ++f) {
            st_.s.tw.Step();
            const int now = anim.GetInteger("ActionState");
            // Only the change from 0 to 1 counts, so an activity that lasts many frames is noted
            // once, at the place where it began.
            if (before == 0 && now == 1) {
                EXPECT_TRUE(PlaysState(bt_, state));
                std::string nearest = "(none)";
                // Takes any spot within 1 unit of her, and the last one in the list if several
                // are; the spots must therefore lie further apart. If none is that close, "(none)"
                // is noted and the caller's comparison fails.
                for (const std::string& n : names_)
                    if (math::Distance(st_.Marker(n).position(), bt_.transform().position()) <= 1.f)
                        nearest = n;
                seen.push_back(nearest);
            }
            before = now;
        }
        return seen;
    }

private:
    StaffScene& st_;
    const MaidBT& bt_;
    std::vector<std::string> names_;
};

TEST(MaidBTTest, FirstJobImitatesHerJobSweepsWithABroomAndPutsItAwayForGood) {
    StaffScene st;
    MaidBT& bt = st.Maid("Maid", {0.f, 0.f, 0.f}, 0.f, "Job_1",
                         Timetable({{"JOB", "8:00"}, {"CLEANING", "9:00"}, {"JOB", "10:00"}}));
    // One watcher for each activity, each with its own spots. Job_2 is listed although her first
    // job has two stops, so a visit there would be noted by name.
    Stops jobStops(st, bt, {"Job_0", "Job_1", "Job_2"});
    Stops sweeps(st, bt, {"Cleaning_0", "Cleaning_1", "Cleaning_2"});

    st.RunTo(8, 0);
    std::vector<std::string> seen = jobStops.Run(90.f, "ImitateActivity");
    ASSERT_GE(seen.size(), 3u);
    // Two spots in turn: starts 0, 2 and 4 are at Job_0, starts 1 and 3 at Job_1.
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], i % 2 ? "Job_1" : "Job_0") << i;
    EXPECT_EQ(bt.broom.get(), nullptr) << "no broom for her job";

    st.RunTo(9, 0);
    seen = sweeps.Run(60.f, "Cleaning");
    ASSERT_GE(seen.size(), 4u);
    // Three spots in a ring: start 3 is at Cleaning_0 again and start 4 at Cleaning_1. At least
    // four starts were required above, so the return to the first spot is covered.
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], "Cleaning_" + std::to_string(i % 3)) << i;
    GameObject* broom = bt.broom.get();
    ASSERT_NE(broom, nullptr);
    EXPECT_TRUE(broom->activeSelf());
    // The broom hangs under the maid's broomPosition, so the next two checks look at its local
    // pose, which does not depend on where she stands.
    EXPECT_EQ(broom->transform().parent(), bt.broomPosition.get());
    EXPECT_LT(math::Distance(broom->transform().localPosition(), {-0.026f, 0.011f, -0.45f}), 1e-4f);
    EXPECT_LT(math::Angle(broom->transform().localRotation(), math::Euler({93.726f, 6.22f, 12.421f})), 0.01f);

    // Opened before the clock reaches 10:00, because the cancelling message is written when the
    // timetable changes from cleaning to the job.
    test::LogCapture log;
    st.RunTo(10, 0);
    EXPECT_FALSE(broom->activeSelf());
    EXPECT_TRUE(log.Contains("CLEANING_Cancel"));
    EXPECT_EQ(AnimOf(bt).GetInteger("ActionState"), 0);
    seen = jobStops.Run(60.f, "ImitateActivity");
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "Job_0") << "the job starts again from its first spot";
    // The same object is still referenced but inactive: the end of cleaning hides the broom and
    // does not drop it.
    EXPECT_EQ(bt.broom.get(), broom) << "the broom is kept";
    EXPECT_FALSE(broom->activeSelf()) << "and stays hidden";
}

TEST(MaidBTTest, ThirdJobMeetsAtHerStartSpot) {
    StaffScene st;
    MaidBT& bt =
        st.Maid("Maid", {3.f, 0.f, 3.f}, 60.f, "Job_3", Timetable({{"JOB", "8:00"}, {"MEETING", "8:30"}}));
    st.s.tw.Step();
    // The spot is there after the first step, before any meeting is due, and lies where she was
    // created.
    Transform* spot = bt.MeetingLocation();
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->gameObject().name, "Maid_StaticLocation");
    EXPECT_LT(math::Distance(spot->position(), {3.f, 0.f, 3.f}), 0.01f);

    st.RunTo(8, 0);
    st.Run(20.f);
    // She has to be well away from the spot at this point, or standing on it later would prove
    // nothing.
    ASSERT_GT(math::Distance(bt.transform().position(), spot->position()), 2.f);
    test::LogCapture log;
    // The meeting falls due while the job is running, so the job must be cancelled before she
    // walks back.
    st.RunTo(8, 30);
    EXPECT_TRUE(log.Contains("JOB_Cancel"));
    st.Run(12.f);
    EXPECT_LE(math::Distance(bt.transform().position(), spot->position()), 1.f);
    EXPECT_TRUE(PlaysState(bt, "Talk"));
    // The dot product of two unit vectors is the cosine of the angle between them; above 0.99
    // means she faces within about 8 degrees of the spot's direction.
    EXPECT_GT(glm::dot(bt.transform().forward(), spot->forward()), 0.99f);
}

// The timetable asks for a meeting, yet these jobs have no branch for it. No spot is made, and
// after ten seconds she still stands idle where she began.
TEST(MaidBTTest, MeetingIsOnlyForTheThirdJob) {
    for (const char* job : {"Job_1", "Job_2"}) {
        SCOPED_TRACE(job);
        StaffScene st;
        MaidBT& bt = st.Maid("Maid", {3.f, 0.f, 3.f}, 0.f, job, Timetable({{"MEETING", "8:00"}}));
        st.RunTo(8, 0);
        st.Run(10.f);
        EXPECT_EQ(bt.MeetingLocation(), nullptr);
        EXPECT_LT(math::Distance(bt.transform().position(), {3.f, 0.f, 3.f}), 0.1f);
        EXPECT_EQ(AnimOf(bt).GetInteger("ActionState"), 0);
    }
}

// With the job NONE neither tree nor route is built, and the log says so. Running on for five
// seconds shows that the agent also copes with having no tree once an entry is due.
TEST(MaidBTTest, AMaidWithoutAJobGetsNoTree) {
    StaffScene st;
    test::LogCapture log;
    MaidBT& bt = st.Maid("Maid", {3.f, 0.f, 3.f}, 0.f, "NONE", Timetable({{"JOB", "8:00"}}));
    st.RunTo(8, 0);
    st.Run(5.f);
    EXPECT_EQ(bt.TopNode(), nullptr);
    EXPECT_TRUE(bt.JobRoute.empty());
    EXPECT_TRUE(log.Contains("has no job"));
}

TEST(MaidBTTest, AStareStopsTheSweepingAndTheMurderedMaidCriesOnceAndCanBeCarried) {
    StaffScene st;
    MaidBT& bt = st.Maid("Maid", {0.f, 0.f, -2.f}, 0.f, "Job_2", Timetable({{"CLEANING", "8:00"}}));
    auto& maid = *bt.GetComponent<Teacher>();
    NavMeshAgent& nav = *bt.GetComponent<NavMeshAgent>();
    GameObject& player = st.s.tw.Create("Player");
    player.transform().SetPosition({5.f, 0.f, 5.f});
    auto* audio = st.s.tw.Create("AudioManager").AddComponent<AudioManager>();
    // Both cries are on offer, so hearing only the female one below shows that a choice was made.
    // The clips are silent but have a length of 2 s, which the later waits rely on.
    for (const char* name : {"MaleDeathSound", "FemaleDeathSound"}) {
        Sound sound;
        sound.name = name;
        sound.clip = AudioClip::CreateSilent(name, 44100, 1, 2.f);
        audio->sounds.push_back(std::move(sound));
    }
    st.RunTo(8, 0);
    int sweeping = 0;
    // Waits up to 20 seconds, or 1200 frames, and stops at the first frame with an activity, so
    // that the stare begins in the middle of the sweeping.
    for (int f = 0; f < 60 * 20 && !sweeping; ++f) {
        st.s.tw.Step();
        sweeping = AnimOf(bt).GetInteger("ActionState");
    }
    ASSERT_EQ(sweeping, 1);

    // The object to stare at is set before the stare starts, so that she has a target to turn to.
    bt.SetSuspiciousObject(&player);
    maid.SeeSuspicious(true);
    st.Run(3.f);
    EXPECT_TRUE(nav.isStopped());
    EXPECT_TRUE(maid.LookAtTarget());
    EXPECT_EQ(AnimOf(bt).GetInteger("ActionState"), 1) << "a crime stare leaves the animation to the tree";
    // The height is dropped because only her heading on the floor is compared.
    Vector3 toPlayer = player.transform().position() - bt.transform().position();
    toPlayer.y = 0.f;
    EXPECT_GT(glm::dot(bt.transform().forward(), math::Normalized(toPlayer)), 0.99f);
    // The timer must come out exactly equal after four more seconds, not just close: it stands
    // still during the stare.
    const float timer = bt.timer;
    st.Run(4.f);
    EXPECT_EQ(bt.timer, timer) << "the timetable waits while she stares";

    test::LogCapture log;
    // She is murdered while still staring, so the death has to take over from a running reaction
    // and a stopped agent.
    maid.OnDieMurder(0);
    st.Run(1.5f); // the cry lasts 2 s
    EXPECT_FALSE(nav.enabled());
    std::vector<std::string> playing;
    for (const Sound& sound : audio->sounds)
        if (sound.source->isPlaying()) playing.push_back(sound.name);
    EXPECT_EQ(playing, std::vector<std::string>{"FemaleDeathSound"});
    // Together with the 1.5 s before, this is more than three times the length of the cry, time
    // enough for a repeat to show in the log, which has been captured since before the murder.
    st.Run(5.f);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "Play"), 1) << "she cries once";
    maid.OnPickUp();
    EXPECT_TRUE(AnimOf(bt).GetBool("PickUp"));
}

} // namespace
} // namespace hp

namespace hp {
namespace {

// Uses the template as it comes, without the job and timetable that the other tests hand in, so
// the template's own values are what is checked.
TEST(MaidBTTest, TheMaidsTemplateCarriesHerAgentAndASampleDay) {
    StaffScene st;
    GameObject* go = Template("Maid").Instantiate({2.f, 0.f, 2.f}, math::Identity);
    ASSERT_NE(go, nullptr);
    auto* bt = go->GetComponent<MaidBT>();
    ASSERT_NE(bt, nullptr);
    EXPECT_EQ(bt->GetMaidJob(), MaidJob::Job_1);
    ASSERT_NE(bt->broomPosition.get(), nullptr);
    EXPECT_EQ(bt->broomPosition->gameObject().name, "BroomPosition");
    ASSERT_FALSE(bt->schedule.empty());
    EXPECT_EQ(bt->schedule.front().schedule, MaidScheduleOptions::JOB);
    EXPECT_EQ(bt->schedule.front().time, "7:01");
    ASSERT_NE(bt->enemyVision.get(), nullptr);
    GameObject& seen = st.s.tw.Create("Seen");
    // Raising the vision's event by hand shows that it is connected to the agent: the object must
    // arrive as her suspicious object with no sight involved.
    bt->enemyVision->suspiciousObject.Raise(&seen);
    EXPECT_EQ(bt->SuspiciousObject(), &seen);

    // Runs to the first entry's own time, 7:01. Fifteen seconds later she must have reached the
    // first of the two spots of her route.
    st.RunTo(7, 1);
    st.Run(15.f);
    EXPECT_EQ(bt->CurrentSchedule(), MaidScheduleOptions::JOB);
    EXPECT_EQ(bt->JobRoute.size(), 2u);
    EXPECT_LT(math::Distance(go->transform().position(), bt->JobRoute[0]->position()), 1.f);
}

} // namespace
} // namespace hp
