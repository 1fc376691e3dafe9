#pragma once
// Keymap: which keys do what (InputAction), kept in a small file of its own in the data folder, beside the
// save but not in it, so that a damaged or missing key file never costs progress:
//
//   { "MoveForward": ["W", "UpArrow"], "MoveBack": ["S", "DownArrow"], "MoveLeft": ["A", "LeftArrow"],
//     "MoveRight": ["D", "RightArrow"], "Use": ["Space", "Return"], "TurnLeft": ["Q"], "TurnRight": ["E"] }
//
// Key names are KeyName's. An action the file leaves out keeps its default keys (a file written before
// the action existed); an empty list leaves the action on no key. A file that is not such an object, names
// an unknown action or key, or is larger than kMaxFileBytes is damaged: the defaults are used as a whole
// and the file is left as it is.

#include "platform/input/Input.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hp {

class Keymap {
public:
    static constexpr std::string_view kFileName = "keymap.json";
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    static constexpr std::size_t kMaxKeysPerAction = 8;

    /// The default keys.
    Keymap();

    const std::vector<Key>& KeysOf(InputAction action) const { return keys_[Index(action)]; }
    /// Binds the action to `keys` (repeats dropped, at most kMaxKeysPerAction kept); other actions keep
    /// theirs, so one key may do two things.
    void Bind(InputAction action, std::vector<Key> keys);
    bool IsBound(InputAction action, Key key) const;

    /// The action's name in the file ("MoveForward", "Use"); empty for Count.
    static std::string_view ActionName(InputAction action);

    /// The file's text for this keymap.
    std::string ToJson() const;
    /// Reads a file's text; false, with `why` set and this keymap unchanged, when it is damaged.
    bool FromJson(std::string_view text, std::string& why);

    /// The keymap of the file at `path`: the defaults when it is missing or damaged, with a log line that
    /// says which it was.
    static Keymap Load(const std::string& path);
    /// Writes the file through a temporary beside it, so that a failed write keeps the old file. False,
    /// with `why` set, when it could not be written.
    bool Save(const std::string& path, std::string& why) const;

    bool operator==(const Keymap&) const = default;

private:
    static std::size_t Index(InputAction action) { return static_cast<std::size_t>(action); }
    std::array<std::vector<Key>, static_cast<std::size_t>(InputAction::Count)> keys_;
};

} // namespace hp
