#include "platform/app/GameLoop.h"

#include "platform/app/Application.h"
#include "platform/app/InputFeed.h"
#include "platform/app/Log.h"
#include "platform/app/Random.h"
#include "platform/app/SceneManager.h"
#include "platform/app/Window.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/audio/Synth.h"
#include "platform/content/Template.h"
#include "platform/object/World.h"
#include "platform/render/RenderSystem.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace hp {
namespace {

// Without --frames the headless demo plays this much of the game, then ends.
constexpr float kHeadlessDemoSeconds = 60.f;
// The work a windowed frame gives an asynchronous scene load, milliseconds: half a frame at 60 Hz.
constexpr float kLoadFrameBudgetMs = 8.f;

// A content error is told once, by the error line of whoever met it (the sound bank, the scene manager).
int LoadFirstScene(World& world, const LaunchOptions& options) {
    // Scenes name their clips: the bank first. Nobody hears a headless run: its clips keep time only.
    const bool silent = Application::isHeadless();
    if (!silent) Synth::SetCacheFolder(Application::persistentDataPath());
    if (!Synth::LoadBank(ContentRoot(), silent)) return kExitBadInput;
    if (!SceneManager::Of(world).LoadScene(options.scene)) return kExitBadInput;
    return kExitSuccess;
}

/// The report file, opened before the run so that a path that cannot be written is refused at once.
using ReportFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

/// One line per active root object: name and position, so that two runs can be compared.
void WriteReport(const World& world, std::FILE* out) {
    std::fprintf(out, "frame %llu time %.4f\n", static_cast<unsigned long long>(world.clock().frameCount),
                 world.clock().time);
    for (const auto& scene : world.scenes())
        for (GameObject* root : scene->GetRootGameObjects()) {
            if (!root->activeInHierarchy()) continue;
            const Vector3 p = root->transform().position();
            std::fprintf(out, "%s %.4f %.4f %.4f\n", root->name.c_str(), p.x, p.y, p.z);
        }
}

int Finish(World& world, std::FILE* report, const RunHooks& hooks) {
    // A scene that failed to load during the run is broken content, as much as a first scene that did.
    const SceneManager& scenes = SceneManager::Of(world);
    int code = scenes.failedLoads() > 0 ? kExitBadInput : kExitSuccess;
    // A level switches the log off; its error line was not printed then, so the run tells it here.
    if (scenes.failedLoads() > 0 && !Log::Enabled()) std::fprintf(stderr, "hallpass: %s\n", scenes.lastError().c_str());
    if (report) {
        WriteReport(world, report);
        if (std::fflush(report) != 0 || std::ferror(report)) {
            std::fprintf(stderr, "hallpass: the report could not be written: %s\n", std::strerror(errno));
            code = kExitBadInput;
        }
    }
    if (hooks.finished) code = hooks.finished(world, code); // before the quit tears the scene down
    world.Quit();
    world.Step(0.f); // carries out what the quit hooks destroyed
    return code;
}

int Start(World& world, const LaunchOptions& options, const RunHooks& hooks) {
    const int code = LoadFirstScene(world, options);
    if (code == kExitSuccess && hooks.started) hooks.started(world);
    return code;
}

bool Done(World& world, const RunHooks& hooks) { return world.quitRequested() || (hooks.done && hooks.done(world)); }

int RunHeadless(const LaunchOptions& options, std::FILE* report, const RunHooks& hooks) {
    Application::SetHeadless(true);
    World world;
    if (int code = Start(world, options, hooks); code != kExitSuccess) return code;
    const long frames = options.frames.value_or(static_cast<long>(kHeadlessDemoSeconds / options.frameTime));
    if (!options.frames) std::printf("hallpass: headless demo, %ld frames of %.4f s\n", frames, options.frameTime);
    for (long i = 0; i < frames && !Done(world, hooks); ++i) world.Step(options.frameTime);
    return Finish(world, report, hooks);
}

/// A windowed run, one frame per call: the native loop calls Frame until it says the run is over; a
/// browser page may not block, so there the page calls it once per animation frame.
class WindowedRun {
public:
    WindowedRun(const LaunchOptions& options, std::FILE* report, const RunHooks& hooks, std::unique_ptr<Window> window)
        : options_(options), report_(report), hooks_(hooks), window_(std::move(window)) {}

    /// Sets up the renderer, the audio and the first scene; false falls back to a headless run, with
    /// `code` the exit code when that is no longer possible.
    bool Start(int& code, std::string& error) {
        Application::SetHeadless(false);
        if (!RenderSystem::Of(world_).UseGlBackend(error)) return false;
        AudioSystem::Of(world_).SetDevice(std::make_unique<SdlAudioDevice>()); // keeps the null device on failure
        // Loads paced by the clock keep the window at its frame rate; a fixed step repeats frame for frame.
        if (!options_.fixedStep) SceneManager::Of(world_).loadFrameBudgetMs = kLoadFrameBudgetMs;
        code = hp::Start(world_, options_, hooks_);
        input_.SetScreenSize(world_, window_->width(), window_->height());
        InputFeed::LoadKeymap(world_);
        screenshotTaken_ = options_.screenshot.empty();
        last_ = SDL_GetPerformanceCounter();
        return true;
    }

    /// One frame: events, a step of the world (drawing happens inside it), the swap. False when over.
    bool Frame() {
        if (options_.frames && frame_ >= *options_.frames) return false;
        ++frame_;
        const bool open = window_->PumpEvents(world_, [&](const SDL_Event& e) {
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                input_.SetScreenSize(world_, window_->width(), window_->height());
            input_.Feed(world_, e);
        });
        if (!open || Done(world_, hooks_)) return false;
        RenderSystem& render = RenderSystem::Of(world_);
        const Uint64 now = SDL_GetPerformanceCounter();
        const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
        render.SetScreenSize(window_->width(), window_->height());
        // The clock clamps long stalls.
        world_.Step(options_.fixedStep ? options_.frameTime : static_cast<float>((now - last_) / ticksPerSecond));
        last_ = now;
        if (!screenshotTaken_ && world_.clock().unscaledTime >= options_.screenshotAt) {
            render.Screenshot(options_.screenshot);
            screenshotTaken_ = true;
        }
        window_->Present();
        return true;
    }

    int End() {
        if (!screenshotTaken_) {
            // The back buffer is undefined after the last swap: draw the frame once more to write it.
            Log::Warning("the run ended before the screenshot time; the last frame is written instead");
            RenderSystem& render = RenderSystem::Of(world_);
            render.Render();
            render.Screenshot(options_.screenshot);
        }
        return Finish(world_, report_, hooks_);
    }

private:
    const LaunchOptions options_; // copies: in a page the run outlives the caller's frame
    std::FILE* report_;
    const RunHooks hooks_;
    std::unique_ptr<Window> window_;
    World world_;
    InputFeed input_;
    bool screenshotTaken_ = true;
    Uint64 last_ = 0;
    long frame_ = 0;
};

#ifdef __EMSCRIPTEN__
void BrowserFrame(void* run) {
    auto* r = static_cast<WindowedRun*>(run);
    if (r->Frame()) return;
    const int code = r->End();
    emscripten_cancel_main_loop();
    delete r;
    emscripten_force_exit(code);
}
#endif

int RunWindowed(const LaunchOptions& options, std::FILE* report, const RunHooks& hooks) {
    std::string error;
    auto window = Window::Open("Hallpass", 1280, 720, error);
    if (!window) {
        std::fprintf(stderr, "hallpass: %s; running the headless demo instead\n", error.c_str());
        return RunHeadless(options, report, hooks);
    }
    auto run = std::make_unique<WindowedRun>(options, report, hooks, std::move(window));
    int code = kExitSuccess;
    if (!run->Start(code, error)) {
        run.reset();
        std::fprintf(stderr, "hallpass: %s; running the headless demo instead\n", error.c_str());
        return RunHeadless(options, report, hooks);
    }
    if (code != kExitSuccess) return code;
#ifdef __EMSCRIPTEN__
    // The page's animation frames drive the run from here on; this call does not return.
    emscripten_set_main_loop_arg(BrowserFrame, run.release(), 0, 1);
    return kExitSuccess;
#else
    while (run->Frame()) {
    }
    return run->End();
#endif
}

/// The content folder: the one asked for, else the one installed beside the binary
/// (<prefix>/bin/hallpass reads <prefix>/share/hallpass/content), else the one the build names.
/// The folder a run uses is a whole: a build list, its scenes and templates.
bool UseContentFolder(const std::string& asked, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string folder = asked;
    if (folder.empty()) {
        if (char* base = SDL_GetBasePath()) {
            const fs::path installed = fs::path(base) / HALLPASS_CONTENT_FROM_BIN;
            SDL_free(base);
            if (fs::is_regular_file(installed / "build.json", ec)) folder = fs::weakly_canonical(installed, ec).string();
        }
        if (folder.empty()) folder = HALLPASS_CONTENT_DIR;
    }
    if (!fs::is_regular_file(fs::path(folder) / "build.json", ec)) {
        error = "the content folder " + folder + " holds no build.json" +
                (asked.empty() ? "" : " (--content-dir names the folder that holds build.json, scenes/ and templates/)");
        return false;
    }
    SetContentRoot(folder);
    return true;
}

/// The data folder asked for with --data-dir must be a folder the game can write its save into.
bool UseDataFolder(const std::string& asked, std::string& error) {
    if (asked.empty()) return true; // the per-user folder, made on first use
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(asked, ec);
    if (!fs::is_directory(asked, ec)) {
        error = "the data folder " + asked + " cannot be used: " +
                (ec ? ec.message() : std::string("it is not a folder"));
        return false;
    }
    Application::SetPersistentDataPath(asked);
    return true;
}

} // namespace

int RunGame(const LaunchOptions& options, const RunHooks& hooks) {
    Random::InitState(options.seed);
    std::string error;
    ReportFile report(nullptr, &std::fclose);
    if (!options.report.empty()) {
        report.reset(std::fopen(options.report.c_str(), "w"));
        if (!report) error = "cannot write the report " + options.report + ": " + std::strerror(errno);
    }
    if (error.empty() && UseContentFolder(options.contentDir, error) && UseDataFolder(options.dataDir, error) &&
        hooks.prepare)
        hooks.prepare();
    if (!error.empty()) {
        std::fprintf(stderr, "hallpass: %s\n", error.c_str());
        return kExitBadInput;
    }
    if (options.headless) return RunHeadless(options, report.get(), hooks);
    if (!HasDisplay()) {
        std::printf("hallpass: no display found; running the headless demo\n");
        return RunHeadless(options, report.get(), hooks);
    }
    return RunWindowed(options, report.get(), hooks);
}

} // namespace hp
