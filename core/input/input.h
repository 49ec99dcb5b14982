#pragma once
// Everything the game asks of input: keyboard, mouse, typed characters and
// the action bindings with the joystick.
#include "core/input/control_bindings.h"
#include "core/input/keyboard.h"
#include "core/input/mouse.h"
#include "core/input/typed_chars.h"
