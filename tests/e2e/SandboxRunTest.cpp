// The sandbox wing run as a player runs it: the game binary in a window under Xvfb, and headless.
// Skipped, saying so, where xvfb-run is not installed.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kSandbox = 5; // build index of the sandbox wing

bool HaveXvfb() { return std::system("command -v xvfb-run > /dev/null 2>&1") == 0; }

/// Runs the game with `args`; the windowed runs under a virtual display. Returns the exit code.
int RunGame(const std::string& args, bool windowed) {
    // Mesa's own allocations outlive the process's exit; they are not ours to report.
    std::string command = "ASAN_OPTIONS=detect_leaks=0 ";
    if (windowed) command += "xvfb-run -a -s '-screen 0 1280x720x24' ";
    command += std::string("\"") + HALLPASS_BINARY + "\" " + args + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path Scratch(const std::string& name) {
    return fs::temp_directory_path() / ("hallpass_e2e_" + std::to_string(::getpid()) + "_" + name);
}

TEST(SandboxRunTest, TheWindowShowsTheSchoolNotABlankScreen) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed; the windowed sandbox is not run";
    const fs::path png = Scratch("sandbox.png");
    ASSERT_EQ(RunGame("--scene " + std::to_string(kSandbox) + " --frames 90 --fixed-step --screenshot " +
                          png.string() + " --at 1",
                      true),
              0);
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(png.string().c_str(), &w, &h, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "no screenshot written";
    std::set<int> colours;
    for (int i = 0; i < w * h; i += 7) colours.insert(pixels[i * 3] << 16 | pixels[i * 3 + 1] << 8 | pixels[i * 3 + 2]);
    stbi_image_free(pixels);
    fs::remove(png);
    EXPECT_GT(colours.size(), 20u) << "floor, walls, desks and characters should give many colours";
}

TEST(SandboxRunTest, HeadlessAndWindowedRunsAgreeStepForStep) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed; only the headless run could be made";
    const fs::path headless = Scratch("headless.txt"), windowed = Scratch("windowed.txt");
    const std::string run = "--scene " + std::to_string(kSandbox) + " --seed 7 --frames 240 --report ";
    ASSERT_EQ(RunGame("--headless " + run + headless.string(), false), 0);
    ASSERT_EQ(RunGame("--fixed-step " + run + windowed.string(), true), 0);
    const std::string a = Read(headless), b = Read(windowed);
    fs::remove(headless);
    fs::remove(windowed);
    ASSERT_NE(a.find("Student_1"), std::string::npos) << a;
    EXPECT_EQ(a, b);
}

} // namespace
