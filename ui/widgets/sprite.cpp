/*
 * Draws one frame from a list of images and steps through them over time when animated. Animate
 * sets the timing and restarts at frame 0, Update advances m_currentFrame, and Render draws that
 * frame. While there are frames, m_currentFrame must stay a valid index, because Render does not
 * check it.
 */
#include <cmath>

#include "core/helpers/data_text.h"
#include "gfx/draw2d.h"
#include "platform/renderer.h"
#include "ui/widgets/widget_draw.h"
#include "ui/widgets/widget_kinds.h"

namespace {

// Sprite frames are named relative to this folder.
const char* const kSpriteFolder = "data\\menu\\";

}  // namespace

Sprite::Sprite(int group, int id, const std::vector<std::string>& imageNames, float x, float y, float scaleX,
               float scaleY, bool hidden)
    : Widget(kWidgetSprite, group, id, x, y, scaleX, scaleY, hidden), m_imageNames(imageNames) {
    for (const std::string& name : imageNames) {
        auto frame = std::make_unique<Texture>();
        // A name that would leave data\ loads nothing (an empty frame).
        const std::string path = kSpriteFolder + name;
        if (IsDataFilePath(path)) frame->LoadImage(path);
        // Added even when nothing was loaded, so frame indices keep matching m_imageNames.
        m_frames.push_back(std::move(frame));
    }
    if (m_frames.empty()) return;
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    // A first image that did not load keeps the size given.
    const Texture& first = *m_frames.front();
    if (first.GetWidth() > 0 && first.GetHeight() > 0) {
        // The base class received the scale factors as its size; here they become pixels. A 64 x
        // 32 image with scales 2 and 0.5 gives 128 x 16.
        m_w = static_cast<float>(first.GetWidth()) * scaleX;
        m_h = static_cast<float>(first.GetHeight()) * scaleY;
    }
}

Sprite::~Sprite() = default;

void Sprite::Animate(bool play, bool loop, float secondsPerFrame) {
    m_frameTime = std::fabs(secondsPerFrame);
    m_playing = play;
    m_looping = loop;
    m_elapsed = 0.0f;
    m_currentFrame = 0;
}

void Sprite::Update(float dt) {
    if (!m_playing) return;
    m_elapsed += dt;
    if (!(m_elapsed > m_frameTime)) return;
    // The remainder is dropped and one call advances at most one frame: a dt of 0.25 with a frame
    // time of 0.1 moves on by one.
    m_elapsed = 0.0f;
    if (++m_currentFrame >= GetFrameCount()) {
        m_currentFrame = 0;
        // An animation that does not loop ends on frame 0, not on its last frame.
        if (!m_looping) m_playing = false;
    }
}

bool Sprite::HandleInput(float px, float py, bool clicked, char, bool) { return HoverAndClick(px, py, clicked, &m_hovered); }

void Sprite::Render() {
    if (m_frames.empty()) return;
    const uint32_t white = WidgetColour(255, 255, 255, 255);
    DrawSpriteRotatedColoured(m_x + m_w / 2, m_y + m_h / 2, 0.0f, m_scaleX, m_scaleY,
                              *m_frames[static_cast<size_t>(m_currentFrame)], white, white, white, white);
}

void Sprite::SetFrame(uint32_t index) {
    if (index < m_frames.size()) m_currentFrame = static_cast<int>(index);
}

// The sprite keeps ownership of the texture; an index past the end gives null.
Texture* Sprite::GetFrame(uint32_t index) { return index < m_frames.size() ? m_frames[index].get() : nullptr; }

void Sprite::GetScale(float& sx, float& sy) const {
    sx = m_scaleX;
    sy = m_scaleY;
}
