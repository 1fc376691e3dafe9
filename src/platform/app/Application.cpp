/*
 * Keeps the run's process-wide settings (data folder, last address, headless flag) in one shared
 * state behind static calls. The data folder is chosen on first read, so a path set beforehand
 * wins over SDL's default. The headless flag decides whether an accepted address goes to SDL or
 * just to the log. Quitting is a request to the current world and does nothing without one.
 */
#include "platform/app/Application.h"

#include "platform/app/Log.h"
#include "platform/object/World.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <filesystem>
#include <system_error>

namespace hp {
namespace {
struct AppState {
    std::string dataPath;
    std::string lastUrl;
    bool headless = true;
};
// Built on the first call, so it is ready even for code that runs during static initialisation.
AppState& S() {
    static AppState state;
    return state;
}
} // namespace

const std::string& Application::persistentDataPath() {
    AppState& s = S();
    if (s.dataPath.empty()) {
        if (char* pref = SDL_GetPrefPath("Hallpass", "Hallpass")) {
            s.dataPath = pref;
            SDL_free(pref);
        } else {
            // No home folder to write to: fall back to the working folder rather than fail saving.
            s.dataPath = (std::filesystem::current_path() / "hallpass-data").string();
            Log::Warning(std::string("no per-user data folder (") + SDL_GetError() + "); using " + s.dataPath);
        }
        while (s.dataPath.size() > 1 && (s.dataPath.back() == '/' || s.dataPath.back() == '\\')) s.dataPath.pop_back();
        std::error_code ec;
        std::filesystem::create_directories(s.dataPath, ec);
    }
    return s.dataPath;
}

void Application::SetPersistentDataPath(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) Log::Warning("cannot create the data folder " + path + ": " + ec.message());
    // An empty path leaves the field empty, so the next read chooses the default folder again.
    S().dataPath = std::move(path);
}

bool Application::OpenURL(std::string_view url) {
    const bool web = url.starts_with("https://") || url.starts_with("http://");
    // The length 5 is spelled out because the set begins with a NUL, where a plain literal would
    // end and leave nothing to search for.
    const bool printable = url.find_first_of(std::string_view("\0\r\n\t ", 5)) == std::string_view::npos;
    if (!web || !printable) {
        Log::Warning("refused to open \"" + std::string(url) + "\": only web addresses are opened");
        return false;
    }
    // Stored ahead of the headless branch so that both kinds of run record it; a refused address
    // leaves the earlier one in place.
    S().lastUrl = std::string(url);
    if (S().headless) {
        Log::Info("open address " + std::string(url));
        return true;
    }
    if (SDL_OpenURL(S().lastUrl.c_str()) != 0) {
        Log::Warning("cannot open " + S().lastUrl + ": " + SDL_GetError());
        return false;
    }
    return true;
}

void Application::PersistentDataWritten() {
#ifdef __EMSCRIPTEN__
    // The page's hook copies the data folder to IndexedDB; under Node there is no page and no hook.
    EM_ASM({
        if (typeof window !== 'undefined' && typeof window.hallpassSyncSave === 'function') window.hallpassSyncSave();
    });
#endif
}

const std::string& Application::lastOpenedURL() { return S().lastUrl; }

bool Application::isHeadless() { return S().headless; }
void Application::SetHeadless(bool headless) { S().headless = headless; }

void Application::Quit() {
    if (World* world = World::CurrentOrNull()) world->RequestQuit();
}

} // namespace hp
