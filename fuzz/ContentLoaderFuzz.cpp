// Any bytes as content: read as a scene file, as a template file and as an animator controller, through
// the loader and the object builder into a world with the game's real components, woken and run for a
// few frames. A content error is fine (the load fails with its message); a crash, a hang or a read out of
// bounds is not. Headless: null renderer, null audio device, a data folder of its own.
//
// The inputs sit in a content folder of their own, beside links to the game's templates, animators and
// sounds, so that an input may name any of them.

#include "platform/anim/Animator.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/Random.h"
#include "platform/content/SceneBuild.h"
#include "platform/content/Template.h"
#include "platform/object/Scene.h"
#include "platform/object/World.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 3;
constexpr float kFrameTime = 1.f / 60.f;

fs::path& Folder() {
    static fs::path folder;
    return folder;
}

void Write(const fs::path& file, const std::uint8_t* bytes, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    if (!out) std::abort(); // the harness itself cannot work
}

void RemoveFolder() {
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fs::path game = HALLPASS_CONTENT_DIR;
    Folder() = fs::temp_directory_path() / ("hallpass-content-fuzz-" + std::to_string(::getpid()));
    RemoveFolder();
    fs::create_directories(Folder() / "scenes");
    fs::create_directories(Folder() / "templates");
    fs::create_directories(Folder() / "animators");
    fs::create_directories(Folder() / "data");
    fs::create_symlink(game / "audio", Folder() / "audio");
    fs::copy_file(game / "build.json", Folder() / "build.json");
    for (const char* kind : {"templates", "animators"})
        for (const auto& entry : fs::directory_iterator(game / kind))
            fs::create_symlink(entry.path(), Folder() / kind / entry.path().filename());
    std::atexit(RemoveFolder);

    hp::Log::SetConsoleEcho(false); // content errors are expected by the thousand
    hp::Application::SetHeadless(true);
    hp::Application::SetPersistentDataPath((Folder() / "data").string()); // saves stay out of the user's
    hp::SetContentRoot(Folder().string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Write(Folder() / "scenes" / "fuzz.json", bytes, size);
    Write(Folder() / "templates" / "Fuzz.json", bytes, size);
    Write(Folder() / "animators" / "Fuzz.json", bytes, size);
    hp::ClearTemplateCache();
    hp::AnimatorController::ClearCache();
    hp::Random::InitState(1);
    {
        hp::World world;
        hp::Scene& scene = world.activeScene();
        const std::string error = hp::LoadSceneFile("scenes/fuzz.json", scene);
        if (!error.empty() && !scene.objects().empty()) std::abort(); // a failed load leaves nothing
        hp::Template("Fuzz").Instantiate();
        hp::AnimatorController::Check("Fuzz");
        for (int i = 0; i < kFrames && !world.quitRequested(); ++i)
            world.Step(kFrameTime);
        world.Quit();
        world.Step(0.f);
    }
    return 0;
}
