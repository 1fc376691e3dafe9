#pragma once
// The UI facility in one include: canvases and layout, graphics, pointer events, widgets, the on-screen
// joystick. Headless: it keeps the state a renderer draws from and that pointers act on.

#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvent.h"
#include "platform/ui/VirtualJoystick.h"
#include "platform/ui/Widgets.h"
