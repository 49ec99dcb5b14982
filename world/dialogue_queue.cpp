/*
 * Builds dialogue entries and plays them in order, the front of the list being the line on show.
 * One countdown serves the whole queue: it is loaded from the front line and reloaded whenever an
 * update moves on to the next. Adding a line does not start playback.
 */
#include "world/dialogue_queue.h"

const char* const kDialogueAvatar = "data\\ui\\avatar.png";
const char* const kDialogueSpeaker = "Zuraruzov";

DialogueEntry MakeDialogueEntry(const std::string& format, const std::string& arguments, float duration) {
    DialogueEntry entry;
    entry.image = kDialogueAvatar;
    entry.speaker = kDialogueSpeaker;
    entry.line.SetWidth(kDialogueWrapWidth);
    entry.line.SetDefaultSize(kDialogueTextSize);
    TextFormatter(&entry.line).Format(format, arguments);
    entry.duration = duration;
    return entry;
}

void DialogueQueue::AddLine(const DialogueEntry& entry) {
    m_lines.push_back(entry);
    // Size 1 after the push means the queue was empty; later lines must not disturb the running
    // countdown.
    if (m_lines.size() == 1) m_timeLeft = entry.duration;
}

void DialogueQueue::Start() {
    m_active = true;
    m_timeLeft = m_lines.empty() ? 0.0f : m_lines.front().duration;
}

void DialogueQueue::Stop() { m_active = false; }

void DialogueQueue::Clear() {
    m_lines.clear();
    m_active = false;
}

void DialogueQueue::SetTimeLeft(float seconds) { m_timeLeft = seconds; }

void DialogueQueue::Update(float dt) {
    if (!m_active) return;
    if (m_lines.empty()) {
        m_active = false;
        return;
    }
    m_timeLeft -= dt;
    // Exactly 0 still shows the line. Overshoot is dropped: 0.1 left and a dt of 0.25 still give
    // the next line its full duration.
    if (!(m_timeLeft < 0.0f)) return;
    m_lines.pop_front();
    if (!m_lines.empty()) {
        m_timeLeft = m_lines.front().duration;
    } else {
        m_timeLeft = 0.0f;
        m_active = false;
    }
}

const DialogueEntry* DialogueQueue::GetCurrentLine() const {
    return m_active && !m_lines.empty() ? &m_lines.front() : nullptr;
}

bool DialogueQueue::IsWaitingForKey() const {
    return m_active && !m_lines.empty() && m_lines.front().duration > kDialogueWaitForKey;
}
