#pragma once
// One real window per test suite for the OpenGL tests (under Xvfb, Mesa's llvmpipe). Without a display
// they skip, saying so.

#include "platform/app/Window.h"
#include "platform/render/RenderSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace hp::test {

class GlWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!HasDisplay()) return;
        std::string error;
        window = Window::Open("Hallpass OpenGL test", 320, 240, error).release();
        if (!window) openError = error;
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }

    /// Puts `world`'s renderer on the window. Call it first in SetUp and return when
    /// `IsSkipped() || HasFatalFailure()`.
    void OpenGl(World& world) {
        if (!HasDisplay()) GTEST_SKIP() << "no display (set DISPLAY, e.g. under xvfb-run) for the OpenGL tests";
        ASSERT_NE(window, nullptr) << openError;
        std::string error;
        ASSERT_TRUE(RenderSystem::Of(world).UseGlBackend(error)) << error;
        RenderSystem::Of(world).SetScreenSize(window->width(), window->height());
    }

    static inline Window* window = nullptr;
    static inline std::string openError;
};

} // namespace hp::test
