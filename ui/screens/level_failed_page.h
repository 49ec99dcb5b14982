#pragma once
// The page the game screen shows instead of play when its level cannot be
// loaded: which level, why (the reader's file:line and message), and a
// button back to the campaign; Escape and Enter go back too. Built by code
// so that it needs no data file of its own. Main thread only.
#include <memory>
#include <string>

class Menu;
class TextLabel;

class LevelFailedPage {
public:
    static constexpr int kIdBack = 1;

    LevelFailedPage(std::string level, std::string reason);
    ~LevelFailedPage();
    LevelFailedPage(const LevelFailedPage&) = delete;
    LevelFailedPage& operator=(const LevelFailedPage&) = delete;

    // True once the player asked to go back.
    bool Update(float dt);
    // Over a cleared screen, in the full-screen 2D projection.
    void Render();
    // The widgets and the reason follow a new display size.
    void OnDisplayChanged();

    const std::string& GetLevel() const { return level; }
    const std::string& GetReason() const { return reason; }
    Menu& GetMenu() { return *menu; }

private:
    void Build();

    std::string level, reason;
    std::unique_ptr<Menu> menu;
    std::unique_ptr<TextLabel> reasonLabel;
};
