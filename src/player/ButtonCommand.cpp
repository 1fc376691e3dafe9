/*
 * Pairs the four button commands' text names with their numeric values.
 */
#include "player/ButtonCommand.h"

namespace hp {

HP_ENUM(ButtonCommand, {"INTERACTABLE", 0}, {"NOTINTERACTABLE", 1}, {"DISABLE", 2}, {"ENABLE", 3});

} // namespace hp
