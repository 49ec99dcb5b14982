#pragma once
// The mission dialogue: queued lines shown one at a time, each for its own
// duration. A line longer than 99 seconds waits for the player: it ends
// when the game camera sets the time left to 0 on a key press. The world
// holds one queue; the HUD draws its current line.
#include <list>
#include <string>

#include "gfx/rich_text.h"

// Lines longer than this wait for a key.
constexpr float kDialogueWaitForKey = 99.0f;

struct DialogueEntry {
    std::string image;    // the speaker picture
    std::string speaker;  // the speaker name
    DialogueLine line;    // the laid-out text
    float duration = 0.0f;
};

// What every entry of the game shows: the avatar, the speaker
// "Zuraruzov", the text wrapped at 420 pixels at size 24.
extern const char* const kDialogueAvatar;   // "data\ui\avatar.png"
extern const char* const kDialogueSpeaker;  // "Zuraruzov"
constexpr float kDialogueWrapWidth = 420.0f;
constexpr int kDialogueTextSize = 24;
// An entry of the game's kind: format and its space-separated argument
// tokens as the text formatter takes them.
DialogueEntry MakeDialogueEntry(const std::string& format, const std::string& arguments, float duration);

class DialogueQueue {
public:
    DialogueQueue() = default;

    // Appends a copy; the first line of an empty queue sets the time left.
    void AddLine(const DialogueEntry& entry);
    void Start();
    void Stop();
    void Clear();
    // 0 ends the current line at the next update.
    void SetTimeLeft(float seconds);
    void Update(float dt);
    // The first line while active and not empty, else null.
    const DialogueEntry* GetCurrentLine() const;
    // The same, for drawing (laying out a line changes it).
    DialogueEntry* GetCurrentLine() { return m_active && !m_lines.empty() ? &m_lines.front() : nullptr; }
    bool IsWaitingForKey() const;

    float GetTimeLeft() const { return m_timeLeft; }
    bool IsActive() const { return m_active; }
    const std::list<DialogueEntry>& GetLines() const { return m_lines; }

private:
    float m_timeLeft = 0.0f;
    bool m_active = false;
    std::list<DialogueEntry> m_lines;
};
