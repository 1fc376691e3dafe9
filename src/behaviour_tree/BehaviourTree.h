#pragma once
// The behaviour-tree node library in one include: the node model, the composites and the logger.

#include "behaviour_tree/Decorators.h"
#include "behaviour_tree/Logger.h"
#include "behaviour_tree/Node.h"
#include "behaviour_tree/Selectors.h"
#include "behaviour_tree/Sequences.h"
