/*
 * Checks how argument strings become start options, and which addresses the application agrees to
 * open. ParseCommandLine hands back options on success; on failure its result tests false and the
 * reason is in the error string passed to it. The tests therefore check the result before reading
 * through it. The address test works on static state of Application: the last opened address stays
 * until another one is accepted.
 */
#include "platform/app/Application.h"
#include "platform/app/CommandLine.h"

#include <gtest/gtest.h>

namespace hp {
namespace {

TEST(CommandLineTest, ReadsEveryOption) {
    std::string error;
    auto options = ParseCommandLine({"--headless", "--seed", "42", "--data-dir", "/tmp/x", "--content-dir", "/opt/c", "--scene", "3",
                                     "--frames", "120"},
                                    error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(options->seed, 42u);
    EXPECT_EQ(options->dataDir, "/tmp/x");
    EXPECT_EQ(options->contentDir, "/opt/c");
    EXPECT_EQ(options->scene, 3);
    EXPECT_EQ(options->frames, 120);
    // Level 0 is a valid level, so "no level given" has to be a state of its own and not 0.
    EXPECT_FALSE(options->level);
    EXPECT_TRUE(options->bot.empty());
}

TEST(CommandLineTest, ALevelStartsTheLevelSceneUnlessAnotherSceneIsAsked) {
    std::string error;
    auto options = ParseCommandLine({"--level", "4", "--bot", "level"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->level, 4);
    EXPECT_EQ(options->scene, kLevelScene);
    EXPECT_EQ(options->bot, "level");
    // Scene 0 is asked for outright and must not be mistaken for "no scene given", which would let
    // the level choose kLevelScene.
    options = ParseCommandLine({"--scene", "0", "--level", "2"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->scene, 0) << "the menu may be asked for with a level picked";
    EXPECT_EQ(options->level, 2);
}

TEST(CommandLineTest, RefusesBadInputWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Values must be used up whole ("12x" fails) and fit their range: 99999999999 is beyond 32
    // bits. "--help" and "-h" count as one option given twice.
    const Case cases[] = {
        {{"--scene"}, "--scene needs"},         {{"--scene", "-1"}, "build index"},
        {{"--frames", "many"}, "--frames"},     {{"--seed", "12x"}, "--seed"},
        {{"--data-dir", ""}, "--data-dir"},     {{"--fly"}, "unknown option \"--fly\""},
        {{"--seed", "99999999999"}, "--seed"},  {{"--level", "10"}, "0 to 9"},
        {{"--level", "-1"}, "--level"},          {{"--bot"}, "--bot needs"},
        {{"--bot", ""}, "--bot needs"},         {{"--content-dir"}, "--content-dir needs"},
        {{"--seed", "1", "--seed", "1"}, "--seed is given twice"},
        {{"--help", "-h"}, "--help is given twice"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.args, error)) << c.args[0];
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST(ApplicationTest, OpensOnlyWebAddresses) {
    Application::SetHeadless(true);
    EXPECT_TRUE(Application::OpenURL("https://example.org/store?id=1"));
    EXPECT_EQ(Application::lastOpenedURL(), "https://example.org/store?id=1");
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "steam://run/1", "https://a b", ""})
        EXPECT_FALSE(Application::OpenURL(url)) << url;
    // The refused addresses left the accepted one in place.
    EXPECT_EQ(Application::lastOpenedURL(), "https://example.org/store?id=1");
}

} // namespace
} // namespace hp
