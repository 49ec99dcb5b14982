#pragma once
// The keyboard, mouse and typed-character operations the console uses to
// take input away from the game while it is open.

struct DebugConsoleMouse {
    int x = 0;
    int y = 0;
    bool leftDown = false;
    bool wheelUp = false;
    bool wheelDown = false;
};

bool ConsoleHasTypedChar();
unsigned char ConsoleNextTypedChar();
DebugConsoleMouse ConsoleReadMouse();
bool ConsoleIsToggleKeyPressed();
// Lets the game move the cursor, or not.
void ConsoleSetGameMouseEnabled(bool enabled);
// Buttons, wheel, typed characters and keys cleared and the cursor put at
// the screen centre, so the game below sees none of them.
void ConsoleTakeInputFromGame();
void ConsoleSetMouseDeltasSuppressed(bool suppressed);
