#include "behaviour_tree/Logger.h"

#include "platform/app/Log.h"

namespace hp {

HP_REGISTER(Logger) { type.Field("_showLogs", &Logger::_showLogs); }

void Logger::Log(std::string_view message, const Object* sender) const {
    // hp::Log is spelled in full: inside Logger, plain `Log` names this member.
    if (_showLogs) hp::Log::Info(message);
}

} // namespace hp
