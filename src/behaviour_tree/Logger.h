#pragma once
// Logger: a scene component that a tree's builder may hand to its composites. Its own Log writes only
// while _showLogs is set; the composites merely test that a logger was given and still exists, and
// then write their per-child lines to the engine log whatever _showLogs says.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"

#include <string_view>

namespace hp {

class Logger : public Component {
    HP_COMPONENT(Logger)

public:
    bool _showLogs = false; ///< set in the level

    /// Writes `message` to the engine log when _showLogs is set. `sender` names the caller for
    /// whoever reads the code; the engine log has no place for it.
    void Log(std::string_view message, const Object* sender = nullptr) const;
};

} // namespace hp
