// Reading controllers: the game's own files, what content relies on by name, and the errors a broken
// controller gives (file, layer, state, transition, parameter named; null, no crash).

#include "platform/anim/Animator.h"
#include "platform/content/Template.h"
#include "platform/object/Scene.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace hp {
namespace {

using Kind = AnimatorParameterType;

struct NamedParameter {
    const char* name;
    Kind kind;
};

// What one controller must contain at the least. The test looks each name up, so a controller may
// hold more without failing.
struct ControllerNames {
    const char* controller;
    std::vector<NamedParameter> parameters;
    std::vector<const char*> states; ///< on layer 0
};

// Every name the game's code plays or sets.
const ControllerNames kGameNames[] = {
    {"Student",
     {{"Speed", Kind::Float},
      {"ActionState", Kind::Int},
      {"DeathType", Kind::Int},
      {"PickUp", Kind::Bool},
      {"SitType", Kind::Int},
      {"ExerciseType", Kind::Int}},
     {"DeadStart", "Walk Pick Up", "Sit", "EatingLoop", "Talk", "Cleaning", "ImitateActivity", "Gardening",
      "ArtClub", "SitTyping", "Exercise"}},
    {"Player",
     {{"CarryBody", Kind::Bool}, {"CarryBodyBag", Kind::Bool}, {"Sit", Kind::Bool}, {"Speed", Kind::Float}},
     {"Stab", "PickUpBody", "PutDownBody", "CarryBodybag", "Sit"}},
    {"Lid", {{"isOpen", Kind::Bool}}, {}},
};

TEST(AnimatorControllerTest, TheGamesControllersLoadWithEveryNameTheGameUses) {
    // Taken before the first load, so that the last logged line can explain a null controller and
    // the count at the end covers all of them.
    test::LogCapture log;
    for (const ControllerNames& c : kGameNames) {
        SCOPED_TRACE(c.controller);
        auto controller = AnimatorController::Load(c.controller);
        ASSERT_TRUE(controller) << (log.lines.empty() ? "" : log.lines.back());
        for (const NamedParameter& p : c.parameters) {
            const int index = controller->FindParameter(p.name);
            // A negative index means the name is unknown. The check must stop the test, since the
            // index is used on the next line.
            ASSERT_GE(index, 0) << p.name;
            EXPECT_EQ(controller->parameters()[index].type, p.kind) << p.name;
        }
        for (const char* state : c.states)
            EXPECT_GE(controller->FindState(0, state), 0) << state;
        // Compares the pointers: a second load by the same name must hand back the same
        // controller.
        EXPECT_EQ(AnimatorController::Load(c.controller), controller) << "loaded once, then shared";
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// --- the game's controllers at work ---

class GameControllerTest : public ::testing::Test {
protected:
    // Creates an object in the test's world and gives it an Animator with the named controller.
    // The reference stays in use while the world is stepped, so the object must not be destroyed
    // before the test ends.
    Animator& Make(const char* name, const char* controller) {
        Animator& a = *tw.Create(name).AddComponent<Animator>();
        a.SetController(controller);
        return a;
    }
    // Copies the name of the current state on layer 0, so the result can be kept while the
    // animator moves on.
    static std::string State(const Animator& a) { return std::string(a.GetCurrentAnimatorStateInfo(0).name); }

    // Each test gets its own world. Step runs the given number of frames at 60 to the second, so
    // the counts below are times: 30 frames are half a second.
    test::TestWorld tw;
};

TEST_F(GameControllerTest, StudentsWalkByTheirSpeedAndLeaveActivitiesWhenActionStateDrops) {
    Animator& a = Make("Student", "Student");
    a.SetFloat("Speed", 0.5f); // walking
    tw.Step();
    EXPECT_EQ(State(a), "Walk");
    a.SetFloat("Speed", 3.f); // running
    tw.Step();
    EXPECT_EQ(State(a), "Run");
    a.SetFloat("Speed", 0.f);

    // Set before the state is played, because an ActionState of 0 sends a sitting student back to
    // Idle, as the cancel below shows.
    a.SetInteger("ActionState", 1); // as a classroom seat does: sit, then pick the way of sitting
    a.Play("Sit");
    a.SetInteger("SitType", 1);
    // Time enough to leave "Sit" for the variant that SitType 1 chooses.
    tw.Step(30);
    EXPECT_EQ(State(a), "Sit Cross Legged");
    a.SetInteger("ActionState", 0); // the cancel
    tw.Step();
    EXPECT_EQ(State(a), "Idle");
}

TEST_F(GameControllerTest, ADeadStudentFallsAndLiesByDeathType) {
    for (int deathType : {0, 1}) {
        // A new object each round, so the second death does not start from the state the first one
        // ended in.
        Animator& a = Make("Victim", "Student");
        // The value that takes a student out of an activity. It must not take a dead one out of
        // the fall.
        a.SetInteger("ActionState", 0);
        a.SetInteger("DeathType", deathType);
        a.Play("DeadStart");
        // The fall is still playing after 110 frames and over by 130, so it ends between about 1.8
        // and 2.2 seconds. A change of its length in the controller has to stay within that or
        // change these counts.
        tw.Step(110);
        EXPECT_EQ(State(a), "DeadStart");
        tw.Step(20);
        EXPECT_EQ(State(a), deathType == 1 ? "Dead Face Down" : "Dead");
        a.SetFloat("Speed", 0.5f); // the animation task goes on after death
        tw.Step(10);
        EXPECT_EQ(State(a), deathType == 1 ? "Dead Face Down" : "Dead");
    }
}

TEST_F(GameControllerTest, ACarriedBodyWalksInStepWithThePlayer) {
    Animator& player = Make("Player", "Player");
    Animator& body = Make("Body", "Student");
    body.Play("DeadStart");
    // Longer than the fall, so the body is lying still before it is picked up.
    tw.Step(150);

    player.Play("PickUpBody");
    player.SetBool("CarryBody", true);
    // Two switches work together: CarryBody takes the player from the pick-up into carrying, and
    // PickUp takes the body from lying to being carried.
    body.SetBool("PickUp", true);
    tw.Step(240); // the pick-up holds the player 4 s
    EXPECT_EQ(State(player), "Carry Body Idle");
    EXPECT_EQ(State(body), "Carried");

    player.SetFloat("Speed", 1.f);
    for (int frame = 0; frame < 100; ++frame) {
        // What the carried-walk task does every frame while the player moves.
        body.SetFloat("Speed", 1.f);
        // Restarts the body's walk each frame at the player's own point in the cycle. The two
        // clips cannot drift apart, because any difference is removed before the next step.
        body.Play("Walk Pick Up", 0, player.GetCurrentAnimatorStateInfo(0).normalizedTime);
        tw.Step();
    }
    EXPECT_EQ(State(player), "Carry Body Walk");
    EXPECT_EQ(State(body), "Walk Pick Up");
    // Compares the place within the clip, the thing that shows as legs out of step.
    EXPECT_NEAR(body.GetCurrentAnimatorStateInfo(0).ClipFraction(),
                player.GetCurrentAnimatorStateInfo(0).ClipFraction(), 1e-4f);

    player.SetFloat("Speed", 0.f); // standing still: the walk is not restarted and winds down
    body.SetFloat("Speed", 0.f);
    tw.Step();
    EXPECT_EQ(State(player), "Carry Body Idle");
    EXPECT_EQ(State(body), "Carried");

    // Both switches have to be cleared. The player's returns it to Idle once the put-down is over,
    // and the body's lets it lie down again.
    player.SetBool("CarryBody", false);
    player.Play("PutDownBody");
    body.SetBool("PickUp", false);
    tw.Step(120);
    EXPECT_EQ(State(player), "Idle");
    // DeathType was never set on this body, so it ends in the plain lying state and not face down.
    EXPECT_EQ(State(body), "Dead");
}

TEST_F(GameControllerTest, ThePlayersOneShotsReturnToIdle) {
    Animator& a = Make("Player", "Player");
    a.Play("Stab");
    tw.Step(60);
    EXPECT_EQ(State(a), "Idle");

    a.SetBool("Sit", true);
    a.Play("Sit");
    // Five seconds, long past a single pass, to show that the switch is what holds the player in
    // the seat.
    tw.Step(300);
    EXPECT_EQ(State(a), "Sit");
    a.SetBool("Sit", false);
    tw.Step();
    EXPECT_EQ(State(a), "Idle");

    a.Play("CarryBodybag");
    a.SetBool("CarryBodyBag", true);
    // The same kind of one-shot as the stab, but with the switch set it leads on to the carrying
    // idle instead of Idle.
    tw.Step(60);
    EXPECT_EQ(State(a), "Carry Bag Idle");
    a.SetBool("CarryBodyBag", false);
    tw.Step();
    EXPECT_EQ(State(a), "Idle");
}

TEST_F(GameControllerTest, ALidOpensAndClosesByIsOpen) {
    Animator& a = Make("Dumpster", "Lid");
    // No state is played by name here: the switch alone must carry the lid through to "Open" and
    // back.
    a.SetBool("isOpen", true);
    tw.Step(60);
    EXPECT_EQ(State(a), "Open");
    a.SetBool("isOpen", false);
    tw.Step(60);
    EXPECT_EQ(State(a), "Closed");
}

TEST_F(GameControllerTest, ContentNamesTheControllerBeforeTheObjectWakes) {
    GameObject& go = tw.world.activeScene().CreateDormantGameObject("Student_1");
    // The animator is added while the object is dormant, so its fields can be filled in before
    // anything runs.
    Animator& a = *go.AddComponent<Animator>();
    const TypeInfo* type = Registry::Find("Animator");
    ASSERT_TRUE(type);
    // The two strings say which file and object the values belong to.
    FieldReader reader("scenes/test.json", "Student_1");
    const std::pair<const char*, Json> fields[] = {
        {"controller", "Student"}, {"avatar", "Girl_2"}, {"speed", 0.5}};
    for (const auto& [field, value] : fields) {
        const FieldInfo* info = type->FindField(field);
        ASSERT_TRUE(info) << field;
        // Writes the value through the registered field, the path by which content sets a
        // component, and not through the setters.
        info->read(a, value, reader);
    }
    // The controller has so far been given by name. Once the object is active it must have been
    // loaded.
    tw.world.Activate(go);
    ASSERT_TRUE(a.runtimeController());
    EXPECT_EQ(a.runtimeController()->name(), "Student");
    EXPECT_EQ(a.GetAvatar(), "Girl_2");
    a.Play("Dead"); // a loop of 1 s, at half speed
    // 60 frames are one second. At speed 0.5 the clip of one second gets halfway, hence 0.5 below.
    tw.Step(60);
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-3f);

    const MethodInfo* play = type->FindMethod("Play"); // level content may play a state by name
    ASSERT_TRUE(play);
    play->call(a, MethodArg{std::string("Talk")});
    // Checked without a step in between: a state that is played by name is the current one at
    // once.
    EXPECT_EQ(State(a), "Talk");
}

// --- broken controllers ---

struct BrokenCase {
    const char* what;
    // The whole controller as JSON that parses, so the refusal must come from reading its content.
    std::string json;
    std::vector<const char*> expected; ///< parts of the error message
};

// Lets GoogleTest name a case by its label when it prints the parameter, instead of dumping the
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const BrokenCase& c) { return out << c.what; }

// A controller of one layer from its parameters, states and transitions.
std::string Build(const char* parameters, const char* states, const char* transitions) {
    // Each argument is the inside of a JSON array, its items parted by commas, and an empty string
    // gives an empty array. The layer's name is fixed, so cases can expect "Base Layer" in the
    // message.
    return std::string(R"({"parameters": [)") + parameters +
           R"(], "layers": [ {"name": "Base Layer", "states": [)" + states + R"(], "transitions": [)" +
           transitions + "] } ] }";
}

// Sound parameters and states for the cases that are about something else, so that each controller
// has one thing to complain of. Messages are matched by these names, so renaming one means
// changing the cases too.
const char* kParams = R"({"name": "Speed", "type": "Float"}, {"name": "Sit", "type": "Bool"})";
const char* kStates = R"({"name": "Idle", "length": 1, "loop": true}, {"name": "Walk", "length": 1})";

class BrokenControllerTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenControllerTest, IsRefusedWithAMessageNamingWhatIsWrong) {
    const BrokenCase& c = GetParam();
    test::LogCapture log;
    // Parsing has to succeed here. Text that is not JSON is covered by the file test at the end.
    const Json json = Json::parse(c.json);
    EXPECT_FALSE(AnimatorController::FromJson(json, "Broken", "content/animators/Broken.json"));
    // Exactly one error, so a broken controller must not set off a string of follow-on messages.
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("content/animators/Broken.json")) << log.lines[0];
    for (const char* part : c.expected)
        EXPECT_TRUE(log.Contains(part)) << "missing " << part << " in " << log.lines[0];
}

// Cases about unknown states give an exit time of 1, because a transition with neither condition
// nor exit time is refused for that alone. The case of the unknown default state leaves its layer
// unnamed and still expects "Base Layer", the name a layer gets when none is given.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenControllerTest,
    ::testing::Values(
        BrokenCase{
            "unknown parameter in a condition",
            Build(
                kParams, kStates,
                R"({"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Sped", "mode": "Greater", "threshold": 1}]})"),
            {"layer \"Base Layer\"", "from \"Idle\" to \"Walk\"", "unknown parameter \"Sped\""}},
        BrokenCase{"transition to an unknown state",
                   Build(kParams, kStates, R"({"from": "Idle", "to": "Run", "exitTime": 1})"),
                   {"transition 0", "\"Run\""}},
        BrokenCase{"transition from an unknown state",
                   Build(kParams, kStates, R"({"from": ["Idle", "Jog"], "to": "Walk", "exitTime": 1})"),
                   {"transition 0", "\"Jog\""}},
        BrokenCase{"state without length",
                   Build(kParams, R"({"name": "Idle", "loop": true})", ""),
                   {"state \"Idle\"", "\"length\""}},
        BrokenCase{"state of length 0",
                   Build(kParams, R"({"name": "Idle", "length": 0})", ""),
                   {"state \"Idle\"", "\"length\""}},
        BrokenCase{"state declared twice",
                   Build(kParams, R"({"name": "Idle", "length": 1}, {"name": "Idle", "length": 2})", ""),
                   {"state \"Idle\" is declared twice"}},
        BrokenCase{"a state named Any State",
                   Build(kParams, R"({"name": "Any State", "length": 1})", ""),
                   {"\"Any State\""}},
        BrokenCase{
            "mode that does not suit the kind",
            Build(
                kParams, kStates,
                R"({"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Sit", "mode": "Greater", "threshold": 0}]})"),
            {"on \"Sit\"", "\"Greater\"", "If or IfNot"}},
        BrokenCase{
            "numeric mode without threshold",
            Build(
                kParams, kStates,
                R"({"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Speed", "mode": "Less"}]})"),
            {"on \"Speed\"", "\"threshold\""}},
        BrokenCase{
            "fractional threshold on an int",
            Build(
                R"({"name": "ActionState", "type": "Int"})", kStates,
                R"({"from": "Idle", "to": "Walk", "conditions": [{"parameter": "ActionState", "mode": "Equals", "threshold": 0.5}]})"),
            {"on \"ActionState\"", "whole number"}},
        BrokenCase{"a transition that would fire every frame",
                   Build(kParams, kStates, R"({"from": "Any State", "to": "Walk"})"),
                   {"from \"Any State\" to \"Walk\"", "condition or an exit time"}},
        BrokenCase{"misspelt key",
                   Build(kParams, kStates, R"({"from": "Idle", "to": "Walk", "exitTim": 1})"),
                   {"from \"Idle\" to \"Walk\"", "unknown key \"exitTim\""}},
        BrokenCase{"unknown parameter kind",
                   Build(R"({"name": "Speed", "type": "Double"})", kStates, ""),
                   {"parameter \"Speed\"", "\"Double\""}},
        BrokenCase{"parameter declared twice",
                   Build(R"({"name": "Sit", "type": "Bool"}, {"name": "Sit", "type": "Int"})", kStates, ""),
                   {"parameter \"Sit\" is declared twice"}},
        BrokenCase{"default of the wrong kind",
                   Build(R"({"name": "ActionState", "type": "Int", "default": true})", kStates, ""),
                   {"parameter \"ActionState\"", "\"default\""}},
        BrokenCase{
            "unknown default state",
            R"({"layers": [ {"defaultState": "Sleep", "states": [ {"name": "Idle", "length": 1} ]} ]})",
            {"layer \"Base Layer\"", "\"Sleep\""}},
        BrokenCase{"no layers", R"({"parameters": []})", {"\"layers\""}}));

TEST(AnimatorControllerFileTest, AMissingOrMalformedFileGivesNullAndOneError) {
    namespace fs = std::filesystem;
    // The content root is shared by the whole process and must be put back for the tests that
    // follow.
    const std::string savedRoot = ContentRoot();
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("hallpass_anim_" + std::to_string(::getpid()));
    fs::create_directories(dir / "animators");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is loaded.
    std::ofstream(dir / "animators" / "Torn.json") << R"({"layers": [ {"states": [ )";
    SetContentRoot(dir.string());
    {
        test::LogCapture log;
        EXPECT_FALSE(AnimatorController::Load("Nowhere"));
        EXPECT_TRUE(log.Contains("Nowhere.json"));
        EXPECT_FALSE(AnimatorController::Load("Torn"));
        EXPECT_TRUE(log.Contains("Torn.json"));
        EXPECT_TRUE(log.Contains("malformed"));
        // The path leads to a file that exists, so this shows that a name with a path in it is
        // refused for itself.
        EXPECT_FALSE(AnimatorController::Load("../animators/Torn"));
        EXPECT_FALSE(AnimatorController::Load("Torn")); // remembered: not read or reported again
        // One each for the missing file, the torn one and the name with a path. The repeated load
        // of "Torn" adds none.
        EXPECT_EQ(log.Count(LogLevel::Error), 3);

        test::TestWorld tw;
        Animator& a = *tw.Create("Student_9").AddComponent<Animator>();
        // A failed load must leave the animator without a controller and name the object, so that
        // the message can be traced to the content that asked for it.
        a.SetController("Torn");
        EXPECT_FALSE(a.runtimeController());
        EXPECT_TRUE(log.Contains("Animator on \"Student_9\": controller \"Torn\" could not be loaded"));
        // An animator without a controller must get through a frame.
        tw.Step();
    }
    // Comes after the block, so the world and the log capture are gone before the root changes and
    // the folder is removed.
    SetContentRoot(savedRoot);
    fs::remove_all(dir);
}

} // namespace
} // namespace hp
