#pragma once
// Application services: the per-user data folder, opening addresses, the application identifier and
// quitting.

#include <string>
#include <string_view>

namespace hp {

class Application {
public:
    /// Identifier of the game (store pages, data folder names).
    static constexpr std::string_view identifier = "com.hallpass.game";

    /// The per-user folder for saved data, with no trailing separator. SDL's preference path unless
    /// SetPersistentDataPath (the --data-dir option) replaced it. Created when first asked for.
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    /// Says that a file in the data folder was written whole. In a browser the folder lives in the
    /// page's storage, copied there only when asked; natively there is nothing to do.
    static void PersistentDataWritten();

    /// Opens a web address in the browser or store. Only http and https addresses are opened; anything
    /// else (a file, a program's own scheme) is refused with a warning, since addresses come from
    /// content. Headless runs only log the address. Returns whether the address was handed on.
    static bool OpenURL(std::string_view url);
    /// The last address OpenURL handed on (for tests of headless runs).
    static const std::string& lastOpenedURL();

    /// Whether there is a window (false in headless runs).
    static bool isHeadless();
    static void SetHeadless(bool headless);

    /// Asks the main loop to end after this frame; components hear OnApplicationQuit first.
    static void Quit();
};

} // namespace hp
