// The scrolling text box: kept lines, placement by scroll fraction, the
// visible range and the clipped draw.
#include <gtest/gtest.h>

#include "gfx/text_log.h"
#include "gfx/viewport.h"
#include "gfx_test_support.h"

namespace {

class TextLogTest : public NullDeviceTest {
protected:
    // 100 x 30 box at (5, 0); size 10, fixed pitch 0.5 (5 pixels a character).
    TextLog log{5.0f, 0.0f, 100.0f, 30.0f, 5, 10.0f, "", true, 0.5f};

    void Add(int count) {
        for (int i = 0; i < count; ++i) log.AddLine(TextLabel("line " + std::to_string(added++)));
    }
    float TopOf(int index) const { return log.GetLine(index).GetY(); }
    int added = 0;
};

TEST_F(TextLogTest, KeepsTheNewestLinesUpToTheMaximum) {
    TextLog small(0, 0, 100, 30, 3, 10.0f, "", true, 0.5f);
    for (int i = 0; i < 5; ++i) small.AddLine(TextLabel(std::to_string(i)));
    ASSERT_EQ(small.GetLineCount(), 3);
    EXPECT_EQ(small.GetLine(0).GetText(), "2");
    EXPECT_EQ(small.GetLine(2).GetText(), "4");
}

TEST_F(TextLogTest, LinesTakeTheLogsStyleAndWrapToItsWidth) {
    TextLabel line(std::string(30, 'x'));  // 150 pixels in 100: two lines
    line.SetSize(40.0f);
    log.AddLine(line);
    const TextLogLine& added = log.GetLine(0);
    EXPECT_EQ(added.GetSize(), 10.0f);
    EXPECT_EQ(added.GetLineHeight(), 10.0f);
    EXPECT_TRUE(added.IsFixedPitch());
    EXPECT_EQ(added.GetWrapWidth(), 100.0f);
    EXPECT_EQ(added.height, 20.0f);
}

TEST_F(TextLogTest, ScrollPlacesTheLines) {
    Add(5);  // 50 pixels of lines in a 30 pixel box
    EXPECT_EQ(log.GetScroll(), 1.0f);
    EXPECT_EQ(TopOf(4), 20.0f);  // the newest ends at the box bottom
    EXPECT_EQ(TopOf(0), -20.0f);
    EXPECT_EQ(log.GetLine(4).GetX(), 5.0f);
    EXPECT_EQ(log.GetFirstVisible(), 2);
    EXPECT_EQ(log.GetLastVisible(), 4);

    log.SetScroll(0.0f);
    EXPECT_EQ(TopOf(0), 0.0f);  // the oldest starts at the box top
    EXPECT_EQ(log.GetFirstVisible(), 0);
    EXPECT_EQ(log.GetLastVisible(), 2);

    log.SetScroll(0.5f);
    EXPECT_EQ(TopOf(0), -10.0f);
    EXPECT_EQ(log.GetFirstVisible(), 1);
    EXPECT_EQ(log.GetLastVisible(), 3);

    log.SetScroll(1.5f);
    EXPECT_EQ(log.GetScroll(), 1.0f);
    log.SetScroll(-2.0f);
    EXPECT_EQ(log.GetScroll(), 0.0f);
}

TEST_F(TextLogTest, ScrollDoesNothingWhenAllLinesFit) {
    Add(2);
    log.SetScroll(0.0f);
    const float top0 = TopOf(0);
    log.SetScroll(1.0f);
    EXPECT_EQ(TopOf(0), top0);
    EXPECT_EQ(TopOf(1), 20.0f);
    EXPECT_EQ(log.GetFirstVisible(), 0);
    EXPECT_EQ(log.GetLastVisible(), 1);
}

TEST_F(TextLogTest, DrawClipsToTheBoxAndDrawsOnlyVisibleLines) {
    log.Draw();  // empty: nothing at all
    EXPECT_TRUE(NullGetDrawCalls().empty());
    Add(5);
    log.Draw();
    EXPECT_EQ(NullGetDrawCalls().size(), 3u);
    int x, y, w, h;
    GetViewportRect(&x, &y, &w, &h);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 30);
}

}  // namespace
