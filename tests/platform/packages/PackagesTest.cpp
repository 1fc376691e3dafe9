/*
 * Checks three separate features: review requests that answer later, conversations read from
 * content, and the placing of a waypoint's arrow. A review request is polled until done, and its
 * ticket then goes into the launch. A conversation runs on a component but reports to listeners
 * registered statically, so the test removes those it added. The waypoint test steps no frames, as
 * it hands Place() its own matrix and screen size.
 */
#include "platform/content/Template.h"
#include "platform/packages/Conversation.h"
#include "platform/packages/ReviewService.h"
#include "platform/packages/WaypointIndicator.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace hp {
namespace {

TEST(ReviewServiceTest, DesktopServiceAnswersWithAnError) {
    UnavailableReviewService service;
    auto request = service.RequestReviewFlow();
    EXPECT_TRUE(request->isDone());
    EXPECT_FALSE(request->succeeded());
    EXPECT_EQ(request->ticket(), nullptr);
}

// The answer is due on the second Poll(), so the request is still open after the first. The launch
// needs two polls of its own.
TEST(ReviewServiceTest, FakeAnswersAfterItsFrames) {
    FakeReviewService service;
    service.framesToAnswer = 2;
    auto request = service.RequestReviewFlow();
    service.Poll();
    EXPECT_FALSE(request->isDone());
    service.Poll();
    ASSERT_TRUE(request->succeeded());
    ASSERT_NE(request->ticket(), nullptr);
    auto launch = service.LaunchReviewFlow(*request->ticket());
    service.Poll();
    service.Poll();
    EXPECT_TRUE(launch->succeeded());
    EXPECT_EQ(service.launches, 1);
}

TEST(ConversationTest, RunsLinesAndTellsStartAndEnd) {
    test::TestWorld tw;
    test::ContentRootScope root;
    int started = 0, ended = 0;
    // The listeners hold references to these local counters, so they have to be removed by their
    // ids before the test returns.
    const int a = Conversations::AddStartedListener([&] { ++started; });
    const int b = Conversations::AddEndedListener([&] { ++ended; });

    auto* runner = tw.Create("Talk").AddComponent<ConversationRunner>();
    runner->conversation = "TwoLines";
    runner->StartConversation();
    ASSERT_TRUE(runner->isRunning());
    EXPECT_EQ(runner->currentLine()->speaker, "Teacher");
    EXPECT_TRUE(Conversations::isRunning());
    runner->StartConversation(); // already running: no second start
    runner->Advance();
    EXPECT_EQ(runner->currentLine()->text, "Second line");
    runner->Advance();
    EXPECT_FALSE(runner->isRunning());
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, 1);

    // A runner that goes away mid-conversation ends it.
    runner->StartConversation();
    tw.world.Destroy(runner->gameObject());
    tw.Step();
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(Conversations::isRunning());

    test::LogCapture log;
    auto* other = tw.Create("Other").AddComponent<ConversationRunner>();
    // Neither name leads to a conversation: each call logs one error and leaves the runner idle.
    other->StartConversationNamed("../secrets");
    other->StartConversationNamed("Missing");
    EXPECT_FALSE(other->isRunning());
    EXPECT_EQ(log.Count(LogLevel::Error), 2);

    Conversations::RemoveListener(a);
    Conversations::RemoveListener(b);
}

TEST(WaypointIndicatorTest, ArrowSitsOnTheEdgeTowardsAnOffScreenTarget) {
    test::TestWorld tw;
    auto* indicator = tw.Create("Waypoint").AddComponent<WaypointIndicator>();
    const Matrix4 view = glm::lookAt(Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0));
    const Matrix4 proj = glm::perspective(glm::radians(60.f), 16.f / 9.f, 0.1f, 100.f);
    const Vector2 screen(1920, 1080);

    indicator->transform().SetPosition({0, 0, -10});
    IndicatorPlacement p = indicator->Place(proj * view, screen);
    EXPECT_TRUE(p.onScreen);
    EXPECT_NEAR(p.position.x, 960.f, 1.f);

    // At 10 m the view reaches about 10 * tan(30°) * 16 / 9 = 10.3 m to the side, so x = 100 is
    // far outside.
    indicator->transform().SetPosition({100, 0, -10}); // far to the right
    p = indicator->Place(proj * view, screen);
    EXPECT_FALSE(p.onScreen);
    EXPECT_NEAR(p.position.x, 1920.f - indicator->edgeMargin, 1.f);
    EXPECT_NEAR(p.angle, 0.f, 1.f);

    // Dividing by the negative depth alone would put this point at the screen's centre, so Place()
    // has to tell that it lies behind.
    indicator->transform().SetPosition({0, 0, 10}); // behind, slightly: still off screen, pointing down
    p = indicator->Place(proj * view, screen);
    EXPECT_FALSE(p.onScreen);
}

} // namespace
} // namespace hp
