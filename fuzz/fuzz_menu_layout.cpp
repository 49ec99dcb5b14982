// libFuzzer target: the menu layout reader, through Menu::LoadFromText on
// the null back end. The input is the layout file. The working folder is a
// scratch folder whose data\menu holds two small images for sprites to
// name. Whatever the file holds, the menu must keep its promises: section
// counts equal to the widgets held, finite places and sizes within the
// reader's bounds, and a written layout that reads back to the same text.
// The menu is then updated, drawn, regrouped and emptied.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/helpers/data_text.h"
#include "fuzz_ui_support.h"
#include "gfx_null/null_backend.h"
#include "ui/menu/menu.h"

namespace {

std::string Png(int width, int height) {
    png_writer::RawImage image;
    image.width = width;
    image.height = height;
    image.bitDepth = 8;
    image.colourType = png_writer::kRgba;
    image.rows.assign(static_cast<size_t>(width) * height * 4, 200);
    return png_writer::EncodeRaw(image);
}

void PrepareFolder() {
    namespace fs = std::filesystem;
    fs::create_directories(FuzzScratch() / "data" / "menu");
    FuzzWriteFile("data/menu/a.png", Png(4, 4));
    FuzzWriteFile("data/menu/b.png", Png(8, 4));
    fs::current_path(FuzzScratch());
    FuzzStartUiDevice();
    // Holds the menus' shared images for the whole run, so that each input
    // does not load and release them again.
    // Volatile: an optimiser drops a static that is never read, and the
    // leak check then reports the menu.
    static Menu* volatile holder = new Menu();
    (void)holder;
}

void CheckWidgets(const Menu& menu) {
    int counted = 0;
    for (int s = 0; s < kLayoutSectionCount; ++s) counted += menu.GetSectionCount(static_cast<LayoutSection>(s));
    if (counted != menu.GetWidgetCount()) FuzzFail("section counts differ from the widgets held");
    for (const Widget* w : menu.GetWidgets()) {
        const float values[] = {w->GetX(), w->GetY(), w->GetWidth(), w->GetHeight()};
        for (float v : values)
            if (!std::isfinite(v) || std::fabs(v) > 1.0e7f) FuzzFail("a widget placed out of bounds");
        if (w->GetBarCount() > kMaxLayoutBars) FuzzFail("a slider with too many steps");
        if (menu.GetWidget(w->GetId()) != w) FuzzFail("a widget not found by its id");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (PrepareFolder(), true);
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Menu menu;
    menu.LoadFromText("data\\menu\\Fuzz.txt", text);
    CheckWidgets(menu);
    const std::string written = menu.ToLayoutText();
    {
        Menu again;
        again.LoadFromText("data\\menu\\Fuzz.txt", written);
        CheckWidgets(again);
        if (again.GetWidgetCount() != menu.GetWidgetCount()) FuzzFail("a written layout lost widgets");
        if (again.ToLayoutText() != written) FuzzFail("a written layout does not read back the same");
    }
    menu.StartOpen();
    menu.Update(0.016f);
    menu.Render();
    menu.Render3D();
    menu.ShowGroup(1, true);
    menu.FindWidgetByText("Parts");
    for (Widget* w : menu.GetWidgets()) {
        w->SetValue(static_cast<uint32_t>(w->GetValue() + 1));
        w->HandleInput(w->GetX() + 1, w->GetY() + 1, true, 'a', true);
        w->Update(0.6f);
    }
    menu.Render();
    NullClearLog();
    if (!menu.GetWidgets().empty()) menu.RemoveWidget(menu.GetWidgets().front()->GetId());
    CheckWidgets(menu);
    ClearDataProblems();
    return 0;
}
