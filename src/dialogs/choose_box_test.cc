/*
 * Checks the choose box in four layers: the geometry and control list that describeChooseBox
 * computes, the player names collectChooseBoxPlayers reads, the answers handleChooseBoxEvent gives
 * to single events, and whole runs of runChooseBox on a simulated machine. The layout, player and
 * handler tests call pure functions with tables of inputs and expected values. The run tests queue
 * scripted actions on the machine before the box opens, then read back its recorded events and the
 * changed run state. applyOptionChoices is tested last, on options set by hand without opening a
 * box.
 */
#include "dialogs/choose_box.h"

#include <gtest/gtest.h>

#include <limits>

#include "config/look_settings.h"
#include "messages/message_table.h"
#include "platform/platform-sim.h"
#include "run/run_state.h"

namespace {

// The names are numbered from 1, so "Player 1" belongs to control 101 and "Player 10" to control
// 110.
std::vector<std::string> playerNames(int n) {
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i) names.push_back("Player " + std::to_string(i));
  return names;
}

// Bit f of the mask shows frame f in build order: writing mode, filter, order, window state. 0xA
// is binary 1010, so it shows the filter and window state frames, and 0xF shows all four. The
// other look settings keep their defaults, on which the expected pixel values below are based.
LookSettings lookWithFrames(int visibleMask) {
  LookSettings look;
  for (int f = 0; f < 4; ++f) look.frameVisible[f] = (visibleMask >> f) & 1;
  return look;
}

// Control identifiers are optional, so a control without one is skipped before the comparison. The
// result points into box.controls and is valid as long as the box lives and its control list is
// unchanged.
const DialogControl* findControl(const DialogDescription& box, int id) {
  for (const DialogControl& c : box.controls)
    if (c.id && *c.id == id) return &c;
  return nullptr;
}

// A missing control is a non-fatal failure here, so the function still has to return something.
// The rectangle of -1 values stands in for it, which avoids dereferencing null and lets the
// remaining cases run.
Rect rectOf(const DialogDescription& box, int id) {
  const DialogControl* c = findControl(box, id);
  EXPECT_NE(c, nullptr) << "control " << id;
  return c ? c->rect : Rect{-1, -1, -1, -1};
}

// The four values are edges, not a position and a size. The usable height is 1040 - 35 = 1005 and
// half the width is 960, so even ten players with four frames (700 pixels high, 350 wide) fit
// without any reduction.
const WorkArea kScreen{0, 0, 1920, 1040};

}  // namespace

// The heights follow (n + 1) * button height + top + n * interval + frame allowance. Three players
// without a frame give 4 * 35 + 50 + 15 + 9 = 214, and four frames replace the 9 by 4 * 49 + 19 =
// 215, giving 420. At 600 pixels high, 565 are usable, so the buttons shrink to (565 - 315) / 11 =
// 22.7, rounded down to 22. The box is then 557 high.
TEST(ChooseBoxLayoutTest, ButtonsAndRowFollowTheLookSettings) {
  struct Case {
    const char* what;
    int players;
    int frames;
    WorkArea workArea;
    int width, height;
    // One top per player, in player order; the loop below indexes it by player, so it needs at
    // least as many entries as there are players.
    std::vector<int> buttonTops;
    int buttonHeight;
    Rect edit, cancel;
  } cases[] = {
      {"three players, no frame", 3, 0, kScreen, 350, 214, {50, 90, 130}, 35,
       {10, 170, 162, 35}, {178, 170, 162, 35}},
      {"three players, four frames", 3, 0xF, kScreen, 350, 420, {50, 90, 130}, 35,
       {10, 170, 162, 35}, {178, 170, 162, 35}},
      {"one player, no frame", 1, 0, kScreen, 350, 134, {50}, 35,
       {10, 90, 162, 35}, {178, 90, 162, 35}},
      {"ten players, four frames, 600 high", 10, 0xF, {0, 0, 1920, 600}, 350, 557,
       {50, 77, 104, 131, 158, 185, 212, 239, 266, 293}, 22,
       {10, 320, 162, 22}, {178, 320, 162, 22}},
      // Available height 699 against 700: (699 - 315) / 11 = 34.9 -> 34.
      {"available height one pixel short", 10, 0xF, {0, 0, 1920, 734}, 350, 689,
       {50, 89, 128, 167, 206, 245, 284, 323, 362, 401}, 34,
       {10, 440, 162, 34}, {178, 440, 162, 34}},
      {"available height one pixel more", 10, 0xF, {0, 0, 1920, 736}, 350, 700,
       {50, 90, 130, 170, 210, 250, 290, 330, 370, 410}, 35,
       {10, 450, 162, 35}, {178, 450, 162, 35}},
      // 2M + BW = 350 reaches half of 700: narrowed to exactly half.
      {"width cap at half the work area", 2, 0, {0, 0, 700, 1040}, 350, 174, {50, 90}, 35,
       {10, 130, 162, 35}, {178, 130, 162, 35}},
      {"width cap on a narrower work area", 2, 0, {100, 0, 701, 1040}, 300, 174, {50, 90}, 35,
       {10, 130, 138, 35}, {152, 130, 138, 35}},
  };
  // An empty table is enough here because captions have no influence on sizes or positions.
  MessageTable messages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogDescription box =
        describeChooseBox(playerNames(c.players), lookWithFrames(c.frames), messages, c.workArea);
    EXPECT_EQ(box.clientWidth, c.width);
    EXPECT_EQ(box.clientHeight, c.height);
    // The box is two margins of 10 wider than its buttons. Taking the button width from the
    // expected box width also covers the capped case, where 300 leaves buttons of 280.
    const int buttonWidth = c.width - 20;
    for (int i = 0; i < c.players; ++i)
      EXPECT_EQ(rectOf(box, 101 + i), (Rect{10, c.buttonTops[i], buttonWidth, c.buttonHeight}));
    EXPECT_EQ(rectOf(box, 116), c.edit);
    EXPECT_EQ(rectOf(box, 2), c.cancel);
  }
}

// The first visible frame starts 13 pixels under the button row and each further visible one 49
// lower. With three players the row is at 170 and 35 high, so the first top is 170 + 35 + 13 = 218
// and the next 267. A hidden frame takes no space, so the window state frame moves up to 267 when
// it is second.
TEST(ChooseBoxLayoutTest, FramesStackBelowTheButtonRow) {
  struct Case {
    const char* what;
    int players;
    int frames;
    WorkArea workArea;
    // Listed from top to bottom with at least one entry, because the last entry is used to check
    // the space under the frames.
    std::vector<std::pair<int, int>> groupTops;  // group box id, top
  } cases[] = {
      {"all four frames", 3, 0xF, kScreen, {{200, 218}, {210, 267}, {214, 316}, {204, 365}}},
      {"frames 2 and 4 only", 3, 0xA, kScreen, {{210, 218}, {204, 267}}},
      {"frame 3 only", 1, 0x4, kScreen, {{214, 138}}},
      {"reduced buttons move the frames", 10, 0xF, {0, 0, 1920, 600},
       {{200, 355}, {210, 404}, {214, 453}, {204, 502}}},
  };
  MessageTable messages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogDescription box =
        describeChooseBox(playerNames(c.players), lookWithFrames(c.frames), messages, c.workArea);
    // All four group identifiers are tried in each case, so the test also notices a frame that
    // should have been hidden.
    for (int group : {200, 210, 214, 204}) {
      bool shown = false;
      for (const auto& [id, top] : c.groupTops) {
        if (id != group) continue;
        shown = true;
        EXPECT_EQ(rectOf(box, id), (Rect{10, top, 330, 45}));
      }
      if (!shown) {
        EXPECT_EQ(findControl(box, group), nullptr) << group;
      }
    }
    // The frame allowance leaves 10 pixels below the last frame.
    EXPECT_EQ(box.clientHeight - (c.groupTops.back().second + 45), 10);
  }
}

// A column is the button width less two margins, divided by the number of options, with an exact
// half going to the even neighbour. An option is 5 pixels narrower than its column. With the
// defaults 310 / 2 = 155 gives options 150 wide at 20 and 175, and 310 / 3 = 103.3 becomes 103,
// giving a width of 98.
TEST(ChooseBoxLayoutTest, OptionColumnsAreRoundedHalvesToEven) {
  struct Case {
    const char* what;
    int margin;
    int chooseBoxWidth;  // 0: no width in the look file
    std::vector<Rect> frame1;  // options 201, 202
    std::vector<Rect> frame4;  // options 205, 206, 207
  } cases[] = {
      {"defaults", 10, 0,
       {{20, 237, 150, 24}, {175, 237, 150, 24}},
       {{20, 384, 98, 24}, {123, 384, 98, 24}, {226, 384, 98, 24}}},
      // BW 327: c = 325 / 2 = 162.5 -> 162 (even); frame 4: 325 / 3 = 108.3 -> 108.
      {"odd width", 1, 329,
       {{2, 237, 157, 24}, {164, 237, 157, 24}},
       {{2, 384, 103, 24}, {110, 384, 103, 24}, {218, 384, 103, 24}}},
      // BW 325 - 10 = 315: c = 157.5 -> 158 (even); frame 4: 105.
      {"half going up to even", 5, 335,
       {{10, 237, 153, 24}, {168, 237, 153, 24}},
       {{10, 384, 100, 24}, {115, 384, 100, 24}, {220, 384, 100, 24}}},
      // BW 319 - 10 = 309: c = 154.5 -> 154 (even); frame 4: 103.
      {"half going down to even", 5, 329,
       {{10, 237, 149, 24}, {164, 237, 149, 24}},
       {{10, 384, 98, 24}, {113, 384, 98, 24}, {216, 384, 98, 24}}},
  };
  MessageTable messages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LookSettings look = lookWithFrames(0xF);
    look.chooseBoxLrMargin = c.margin;
    // The layout is computed from buttonWidth and the margin and does not read chooseBoxWidth, so
    // the matching button width has to be set here as well. For 329 and a margin of 1 that is 327.
    if (c.chooseBoxWidth) {
      look.chooseBoxWidth = c.chooseBoxWidth;
      look.buttonWidth = c.chooseBoxWidth - 2 * c.margin;
    }
    DialogDescription box = describeChooseBox(playerNames(3), look, messages, kScreen);
    for (size_t j = 0; j < c.frame1.size(); ++j)
      EXPECT_EQ(rectOf(box, 201 + int(j)), c.frame1[j]) << j;
    for (size_t j = 0; j < c.frame4.size(); ++j)
      EXPECT_EQ(rectOf(box, 205 + int(j)), c.frame4[j]) << j;
  }
}

// The width and the Cancel position are rounded separately, so both need checking. For a button
// width of 330 and an interval of 9, 321 / 2 = 160.5 goes down to 160 while 339 / 2 = 169.5 goes
// up to 170, which puts Cancel at 180.
TEST(ChooseBoxLayoutTest, RowButtonsRoundHalvesToEven) {
  // BW 331, I 5: Edit (331 - 5) / 2 = 163; Cancel at 10 + 336 / 2 = 178.
  // BW 330, I 4: (326) / 2 = 163; Cancel at 10 + 334 / 2 = 177.
  // BW 330, I 7: 323 / 2 = 161.5 -> 162; Cancel at 10 + 337 / 2 = 168.5 -> 178.
  struct Case {
    int buttonWidth, interval;
    int rowWidth, cancelX;
  } cases[] = {{331, 5, 163, 178}, {330, 4, 163, 177}, {330, 7, 162, 178}, {330, 9, 160, 180}};
  MessageTable messages;
  for (const Case& c : cases) {
    // Without frames and with one player the row is the only thing that varies between the cases.
    LookSettings look = lookWithFrames(0);
    look.buttonWidth = c.buttonWidth;
    look.chooseBoxWidth = c.buttonWidth + 20;
    look.chooseBoxButtonInterval = c.interval;
    DialogDescription box = describeChooseBox(playerNames(1), look, messages, kScreen);
    EXPECT_EQ(rectOf(box, 116).width, c.rowWidth) << c.buttonWidth << "/" << c.interval;
    EXPECT_EQ(rectOf(box, 2).width, c.rowWidth);
    EXPECT_EQ(rectOf(box, 2).x, c.cancelX);
  }
}

// The lower limit of 1 pixel takes precedence over fitting the work area, so the box may come out
// taller than the screen it was measured for.
TEST(ChooseBoxLayoutTest, ATinyWorkAreaKeepsButtonsOnePixelHigh) {
  // 10 players and all frames on a 300-pixel work area: the reduced height
  // would be (265 - 50 - 215 - 50) / 11, below zero.
  MessageTable messages;
  DialogDescription box =
      describeChooseBox(playerNames(10), lookWithFrames(0xF), messages, {0, 0, 1920, 300});
  // With buttons 1 pixel high and an interval of 5 the tops are 6 apart, so the tenth button is at
  // 50 + 54 = 104.
  EXPECT_EQ(rectOf(box, 101), (Rect{10, 50, 330, 1}));
  EXPECT_EQ(rectOf(box, 110), (Rect{10, 50 + 9 * 6, 330, 1}));
  // Eleven rows of 1 pixel, the top of 50, ten intervals of 5 and the allowance of 215 make 326,
  // which is more than the 300 available.
  EXPECT_EQ(box.clientHeight, 11 + 50 + 50 + 215);
  // A reduced height of exactly 0 is raised to 1 too: one player, no frame,
  // T 30, work area 79 high: (44 - 30 - 9 - 5) / 2 = 0.
  LookSettings look = lookWithFrames(0);
  look.chooseBoxButtonStartTop = 30;
  // The usable height is 79 - 35 = 44. A button height of 35 would need 70 + 30 + 5 + 9 = 114, so
  // the reduction applies.
  box = describeChooseBox(playerNames(1), look, messages, {0, 0, 1920, 79});
  EXPECT_EQ(rectOf(box, 101).height, 1);
  EXPECT_EQ(box.clientHeight, 2 + 30 + 5 + 9);
}

// The distance between the edges of the first two areas is larger than a 32-bit int can hold and
// must still count as plenty of room. The third area has its bottom far above its top, so the
// height is negative and the buttons drop to 1 pixel.
TEST(ChooseBoxLayoutTest, ExtremeWorkAreasGiveASaneBox) {
  MessageTable messages;
  struct Case {
    WorkArea area;
    bool fits;  // the buttons keep their height from the look settings
  };
  // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int, so its
  // negation would have a wider type.
  const Case cases[] = {
      {{0, -2147483647 - 1, 1920, 2147483647}, true},
      {{-2147483647 - 1, 0, 2147483647, 1040}, true},
      {{0, 0, 1920, -2147483600}, false},
  };
  for (const Case& c : cases) {
    DialogDescription box = describeChooseBox(playerNames(10), lookWithFrames(0xF), messages, c.area);
    EXPECT_GT(box.clientHeight, 0);
    EXPECT_EQ(box.clientWidth, 2 * LookSettings().chooseBoxLrMargin + LookSettings().buttonWidth);
    // Labels come before the player buttons in the control list. The first control is a player
    // button here because the default look adds no labels.
    const int buttonHeight = box.controls[0].rect.height;
    EXPECT_EQ(buttonHeight, c.fits ? LookSettings().chooseBoxButtonHeight : 1);
  }
}

// The expected table fixes the creation order: labels, players, Cancel, Edit, then each frame
// followed by its options. The frames run 200, 210, 214, 204, so the order is not that of the
// identifiers. Each frame starts with its first option checked, and that option also starts the
// radio group.
TEST(ChooseBoxLayoutTest, DescribesEveryControlInCreationOrder) {
  LookSettings look = lookWithFrames(0xF);
  look.chooseBoxFontName = "A font name that is longer than thirty-one characters";
  look.chooseBoxFontSize = 12;
  look.chooseBoxButtonFontName = "Courier";
  look.chooseBoxButtonFontSize = 24;
  look.chooseBoxBgColor = 0x123456;
  look.chooseBoxFontColor = 0x0000FF;
  // The second label begins at 400, to the right of the 350-pixel box, so its width would be -50
  // and is shown as 0.
  look.printMessages = {{"Hello", 10, 5, 0x00FF00}, {"World", 400, 30, 0}};
  MessageTable messages;
  // Message number n is stored at index n - 1. Each text carries its own number, so "M27" in a
  // caption proves that message 27 was looked up.
  for (int n = 1; n <= 100; ++n) messages.texts[n - 1] = "M" + std::to_string(n);

  DialogDescription box = describeChooseBox({"My Player", "Other"}, look, messages, kScreen);
  EXPECT_EQ(box.name, "choose");
  EXPECT_EQ(box.title, "Vantorel v1.53");
  EXPECT_TRUE(box.centred);
  // The face name is cut to 31 characters, which here ends exactly after "than".
  EXPECT_EQ(box.font, (Font{"A font name that is longer than", 12, 0}));
  EXPECT_EQ(box.font.face.size(), 31u);
  EXPECT_EQ(box.background, 0x123456u);
  EXPECT_EQ(box.textColor, 0x0000FFu);

  struct Expected {
    int id;
    ControlKind kind;
    const char* text;
    bool checked, groupStart, tabStop;
  } expected[] = {
      {301, ControlKind::Label, "Hello", false, false, false},
      {302, ControlKind::Label, "World", false, false, false},
      {101, ControlKind::DefaultButton, "&My Player", false, false, true},
      {102, ControlKind::Button, "&Other", false, false, true},
      {2, ControlKind::Button, "&Cancel", false, false, true},
      {116, ControlKind::Button, "&Edit", false, false, true},
      {200, ControlKind::GroupBox, "M27", false, false, false},
      {201, ControlKind::Radio, "M24", true, true, true},
      {202, ControlKind::Radio, "M25", false, false, true},
      {210, ControlKind::GroupBox, "M36", false, false, false},
      {211, ControlKind::Radio, "M37", true, true, true},
      {212, ControlKind::Radio, "M38", false, false, true},
      {214, ControlKind::GroupBox, "M40", false, false, false},
      {215, ControlKind::Radio, "M41", true, true, true},
      {216, ControlKind::Radio, "M42", false, false, true},
      {204, ControlKind::GroupBox, "M30", false, false, false},
      {205, ControlKind::Radio, "M31", true, true, true},
      {206, ControlKind::Radio, "M32", false, false, true},
      {207, ControlKind::Radio, "M33", false, false, true},
  };
  // This has to stop the test on a mismatch, since the loop below uses the same index for both
  // lists.
  ASSERT_EQ(box.controls.size(), std::size(expected));
  // The button size goes into the third field of Font, whereas the box font above carries its size
  // in the second.
  const Font buttonFont{"Courier", 0, 24};
  for (size_t i = 0; i < std::size(expected); ++i) {
    const DialogControl& c = box.controls[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(c.id, e.id);
    EXPECT_EQ(c.kind, e.kind);
    EXPECT_EQ(c.text, e.text);
    EXPECT_EQ(c.checked, e.checked);
    EXPECT_EQ(c.groupStart, e.groupStart);
    EXPECT_EQ(c.tabStop, e.tabStop);
    const bool isButton = c.kind == ControlKind::Button || c.kind == ControlKind::DefaultButton;
    // Only the push buttons carry a font of their own; labels, group boxes and options leave it
    // unset.
    EXPECT_EQ(c.font, isButton ? std::optional<Font>(buttonFont) : std::nullopt);
    // Labels are left out of these colour checks because each has its own text colour; they are
    // checked after the loop.
    if (c.kind == ControlKind::GroupBox || c.kind == ControlKind::Radio) {
      EXPECT_EQ(c.textColor, 0x0000FFu);
      EXPECT_EQ(c.background, 0x123456u);
    } else if (isButton) {
      EXPECT_EQ(c.textColor, std::nullopt);
      EXPECT_EQ(c.background, std::nullopt);
    }
  }
  // Labels: own colour, the box's background, width to the right edge,
  // height 2 x (font size + 1).
  EXPECT_EQ(box.controls[0].rect, (Rect{10, 5, 340, 26}));
  EXPECT_EQ(box.controls[0].textColor, 0x00FF00u);
  EXPECT_EQ(box.controls[0].background, 0x123456u);
  EXPECT_EQ(box.controls[1].rect, (Rect{400, 30, 0, 26}));
  // Colour 0 has to be present as a value. An unset colour would not compare equal to 0.
  EXPECT_EQ(box.controls[1].textColor, 0u);
}

// At x = -2147483000 the width is 350 + 2147483000 = 2147483350, which still fits an int. At
// -2147483400 it would be 2147483750, so it is held at the largest int. A label starting at or
// beyond the right edge gets width 0.
TEST(ChooseBoxLayoutTest, LabelWidthReachesTheRightEdgeWhateverTheLabelsX) {
  // MESSAGE_X takes any 32-bit value; W - x must not wrap around.
  struct Case {
    int x;
    int width;
  } cases[] = {
      {0, 350},
      {-5, 355},
      {350, 0},
      {std::numeric_limits<int>::max(), 0},
      {-2147483000, 2147483350},
      {-2147483400, std::numeric_limits<int>::max()},
      {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()},
  };
  MessageTable messages;
  for (const Case& c : cases) {
    LookSettings look = lookWithFrames(0);
    look.printMessages = {{"Far", c.x, 7, 0}};
    DialogDescription box = describeChooseBox(playerNames(1), look, messages, kScreen);
    ASSERT_FALSE(box.controls.empty());
    EXPECT_EQ(box.controls[0].rect, (Rect{c.x, 7, c.width, 24})) << c.x;
  }
}

// A single zero coordinate is a real position: (0, 7) places the box at the left edge instead of
// centring it.
TEST(ChooseBoxLayoutTest, PositionIsCentredOnlyWhenBothCoordinatesAreZero) {
  struct Case {
    int x, y;
    bool centred;
  } cases[] = {{0, 0, true}, {0, 7, false}, {7, 0, false}, {-20, 300, false}};
  MessageTable messages;
  for (const Case& c : cases) {
    LookSettings look;
    look.chooseBoxPosX = c.x;
    look.chooseBoxPosY = c.y;
    DialogDescription box = describeChooseBox(playerNames(1), look, messages, kScreen);
    EXPECT_EQ(box.centred, c.centred) << c.x << "," << c.y;
    // The coordinates are compared only for a box that is placed explicitly.
    if (!c.centred) {
      EXPECT_EQ(box.x, c.x);
      EXPECT_EQ(box.y, c.y);
    }
  }
}

// The value must be exactly "1", so "01" and "1.0" do not count. The collector compares the key
// with upper-case BUTTON_DISPLAY, so the mixed-case rows rely on splitKeyLine folding it. "[S] ;
// note" is not taken as a header, so the mark after it still belongs to R. The rules section is
// matched by its exact upper-cased name, so a second space makes it an ordinary player section.
TEST(ChooseBoxPlayersTest, CollectsTheSectionsMarkedForDisplay) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> players;
  } cases[] = {
      {"key spelling and spacing",
       {"[A]", "button_display=1", "[B]", "BUTTON_DISPLAY  =  1", "[C]", "Button_Display= 1"},
       {"A", "B", "C"}},
      {"values other than exactly 1",
       {"[A]", "BUTTON_DISPLAY=01", "[B]", "BUTTON_DISPLAY=yes", "[C]", "BUTTON_DISPLAY=",
        "[D]", "BUTTON_DISPLAY=1.0", "[E]", "BUTTON_DISPLAY=1"},
       {"E"}},
      {"before the first header and in the rules section",
       {"BUTTON_DISPLAY=1", "[auto decision]", "BUTTON_DISPLAY=1", "[P]", "BUTTON_DISPLAY=1"},
       {"P"}},
      {"case kept, spaces trimmed, listed twice",
       {"[ My Player ]", "BUTTON_DISPLAY=1", "PLAYER=x", "BUTTON_DISPLAY=1"},
       {"My Player", "My Player"}},
      {"a blank header leaves the section open",
       {"[Q]", "[   ]", "BUTTON_DISPLAY=1"},
       {"Q"}},
      {"comments and a header with a trailing comment",
       {"[R]", ";BUTTON_DISPLAY=1", "[S] ; note", "BUTTON_DISPLAY=1"},
       {"R"}},
      {"AUTO DECISION with two spaces is a player section",
       {"[AUTO  DECISION]", "BUTTON_DISPLAY=1"},
       {"AUTO  DECISION"}},
      {"nothing marked", {"[A]", "PLAYER=x"}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(collectChooseBoxPlayers(c.lines), c.players) << c.what;
}

// The limit is tested before each line, so reading ends at the header of P11. It also keeps the
// player buttons within 101 to 110, clear of Edit at 116 and the frames from 200.
TEST(ChooseBoxPlayersTest, StopsAtTenPlayers) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 11; ++i) {
    lines.push_back("[P" + std::to_string(i) + "]");
    lines.push_back("BUTTON_DISPLAY=1");
  }
  std::vector<std::string> players = collectChooseBoxPlayers(lines);
  ASSERT_EQ(players.size(), 10u);
  EXPECT_EQ(players.front(), "P1");
  EXPECT_EQ(players.back(), "P10");
}

// The choices as the box starts them: a new playlist, everything else as set.
constexpr WritingModeChoice kNew = WritingModeChoice::New;
constexpr WritingModeChoice kAdd = WritingModeChoice::Add;
constexpr FilterChoice kFiltered = FilterChoice::PlayerFilter;
constexpr FilterChoice kAllFiles = FilterChoice::AllFiles;
constexpr OrderChoice kAsSelected = OrderChoice::AsSelected;
constexpr OrderChoice kShuffled = OrderChoice::Shuffled;
constexpr WindowChoice kAsSet = WindowChoice::AsSet;
// The values are given in field order: writing mode, filter, order, window. The braced choices in
// the tables below depend on that order.
const OptionChoices kStartChoices{kNew, kFiltered, kAsSelected, kAsSet};

// A result ends the box and nullopt keeps it open. The handler is told there are three players, so
// 101 to 103 are positions 1 to 3 and 104 does nothing. Clicks on a group box or a label, and
// events that are neither a click nor a close, change nothing.
TEST(ChooseBoxHandlerTest, ClicksSetOptionsOrEndTheBox) {
  using K = DialogEvent::Kind;
  struct Case {
    DialogEvent event;
    std::optional<int> result;
    OptionChoices after;  // starting from kStartChoices
  } cases[] = {
      {{K::Click, 2, ""}, kChooseBoxCancel, kStartChoices},
      {{K::Close, 0, ""}, kChooseBoxCancel, kStartChoices},
      {{K::Click, 116, ""}, kChooseBoxEdit, kStartChoices},
      {{K::Click, 101, ""}, 1, kStartChoices},
      {{K::Click, 103, ""}, 3, kStartChoices},
      {{K::Click, 104, ""}, std::nullopt, kStartChoices},  // no fourth player
      {{K::Click, 202, ""}, std::nullopt, {kAdd, kFiltered, kAsSelected, kAsSet}},
      {{K::Click, 212, ""}, std::nullopt, {kNew, kAllFiles, kAsSelected, kAsSet}},
      {{K::Click, 216, ""}, std::nullopt, {kNew, kFiltered, kShuffled, kAsSet}},
      {{K::Click, 206, ""}, std::nullopt, {kNew, kFiltered, kAsSelected, WindowChoice::Minimized}},
      {{K::Click, 207, ""}, std::nullopt, {kNew, kFiltered, kAsSelected, WindowChoice::Normal}},
      {{K::Click, 200, ""}, std::nullopt, kStartChoices},
      {{K::Click, 301, ""}, std::nullopt, kStartChoices},
      {{K::Select, 100, "x"}, std::nullopt, kStartChoices},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, because the handler changes the choices in place.
    OptionChoices options = kStartChoices;
    EXPECT_EQ(handleChooseBoxEvent(c.event, 3, options), c.result) << c.event.id;
    EXPECT_EQ(options.writingMode, c.after.writingMode) << c.event.id;
    EXPECT_EQ(options.filter, c.after.filter) << c.event.id;
    EXPECT_EQ(options.shuffle, c.after.shuffle) << c.event.id;
    EXPECT_EQ(options.window, c.after.window) << c.event.id;
  }
  // The first option of each frame takes a choice back.
  OptionChoices options{kAdd, kAllFiles, kShuffled, WindowChoice::Normal};
  // The results are not looked at, since option clicks do not end the box; what matters is that
  // all four choices return to their starting values.
  for (int id : {201, 211, 215, 205}) handleChooseBoxEvent({K::Click, id, ""}, 3, options);
  EXPECT_EQ(options.writingMode, kNew);
  EXPECT_EQ(options.filter, kFiltered);
  EXPECT_EQ(options.shuffle, kAsSelected);
  EXPECT_EQ(options.window, kAsSet);
}

// ---------------------------------------------------------------------------
// The box in a run, on the simulated machine.


namespace {

// Holds a simulated machine and a run that works on it. The machine is declared first because
// members are initialised in declaration order and the run is built from it. Tests may still
// change the machine, the look or the options after construction, as long as they do so before
// calling runChooseBox.
struct ChooseRun {
  SimPlatform machine;
  RunState run{machine};
  explicit ChooseRun(std::vector<std::string> lines) {
    run.folders.program = "C:\\Vantorel\\";
    // A starting mode that matches no player section, so the tests can tell an untouched run mode
    // from a chosen one.
    run.runMode = "[CHOOSE]";
    run.configurationLines = std::move(lines);
    for (int n = 1; n <= 100; ++n) run.messages.texts[n - 1] = "M" + std::to_string(n);
  }
};

// The marked sections become buttons 101 to 103. The last section has no mark, so it gets no
// button.
const std::vector<std::string> kThreePlayers = {
    "[My Player]", "BUTTON_DISPLAY=1", "[Second]", "BUTTON_DISPLAY=1",
    "[Third]",     "BUTTON_DISPLAY=1", "[Hidden]", "PLAYER=x"};

using A = SimAction;

}  // namespace

// A mark in the rules section and a value of 0 both leave the player list empty. The box is then
// not opened: the two recorded events are the message and the start of the editor, and the run
// ends with false.
TEST(ChooseBoxRunTest, NoPlayerToShowReportsMessage3AndOpensTheEditor) {
  ChooseRun t({"[AUTO DECISION]", "BUTTON_DISPLAY=1", "[P]", "BUTTON_DISPLAY=0"});
  t.run.configurationName = "My Config.ini";
  EXPECT_FALSE(runChooseBox(t.run));
  ASSERT_EQ(t.machine.events.size(), 2u);
  EXPECT_EQ(t.machine.events[0].kind, SimEvent::Kind::MessageBox);
  EXPECT_EQ(t.machine.events[0].text, "M3");
  EXPECT_EQ(t.machine.events[0].title, "Vantorel v1.53");
  EXPECT_EQ(t.machine.events[0].style, 64);
  EXPECT_EQ(t.machine.events[1].kind, SimEvent::Kind::Start);
  EXPECT_EQ(t.machine.events[1].commandLine, "Notepad.exe \"C:\\Vantorel\\My Config.ini\"");
  EXPECT_EQ(t.machine.events[1].show, 1);
}

// A chosen player stores its upper-cased section name as the run mode, while Cancel, Edit and
// closing leave the mode as it was. Result names exist for Cancel and Edit alone, so a chosen
// player is recorded with an empty one.
TEST(ChooseBoxRunTest, ResultsOfTheBox) {
  struct Case {
    const char* what;
    std::vector<SimAction> actions;  // empty: no answer, the box gets the close command
    bool chosen;
    const char* runMode;
    int result;
    const char* resultName;
    bool editorStarted;
  } cases[] = {
      {"second player", {A::click(102)}, true, "SECOND", 2, "", false},
      {"Enter presses the first player", {A::enter()}, true, "MY PLAYER", 1, "", false},
      {"Cancel", {A::click(2)}, false, "[CHOOSE]", kChooseBoxCancel, "cancel", false},
      {"Escape", {A::escape()}, false, "[CHOOSE]", kChooseBoxCancel, "cancel", false},
      {"close command", {A::close()}, false, "[CHOOSE]", kChooseBoxCancel, "cancel", false},
      {"no answer left", {}, false, "[CHOOSE]", kChooseBoxCancel, "cancel", false},
      {"Edit", {A::click(116)}, false, "[CHOOSE]", kChooseBoxEdit, "edit", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new run for each case keeps the recorded events of one case out of the next, so the dialog
    // is at index 0.
    ChooseRun t(kThreePlayers);
    if (!c.actions.empty()) t.machine.answerDialog("choose", c.actions);
    EXPECT_EQ(runChooseBox(t.run), c.chosen);
    EXPECT_EQ(t.run.runMode, c.runMode);
    // Edit adds a second event, the start of the editor, after the dialog itself.
    ASSERT_EQ(t.machine.events.size(), c.editorStarted ? 2u : 1u);
    const SimEvent& dialog = t.machine.events[0];
    EXPECT_EQ(dialog.kind, SimEvent::Kind::Dialog);
    EXPECT_EQ(dialog.dialog.name, "choose");
    EXPECT_EQ(dialog.result, c.result);
    EXPECT_EQ(dialog.resultName, c.resultName);
    EXPECT_EQ(dialog.unanswered, c.actions.empty());
    if (c.editorStarted) {
      EXPECT_EQ(t.machine.events[1].kind, SimEvent::Kind::Start);
      EXPECT_EQ(t.machine.events[1].commandLine, "Notepad.exe \"C:\\Vantorel\\VNTRL.INI\"");
    }
  }
}

// Clicks 207 and 206 belong to the same frame, so the later one wins and the window choice ends as
// minimized. The dialog record can show the choices because runChooseBox hands the box a pointer
// to the run's options.
TEST(ChooseBoxRunTest, OptionClicksAreKeptAfterTheBox) {
  ChooseRun t(kThreePlayers);
  t.machine.answerDialog("choose", {A::click(202), A::click(212), A::click(216), A::click(207),
                                    A::click(206), A::click(103)});
  EXPECT_TRUE(runChooseBox(t.run));
  EXPECT_EQ(t.run.runMode, "THIRD");
  EXPECT_EQ(t.run.options.writingMode, kAdd);
  EXPECT_EQ(t.run.options.filter, kAllFiles);
  EXPECT_EQ(t.run.options.shuffle, kShuffled);
  EXPECT_EQ(t.run.options.window, WindowChoice::Minimized);
  const SimEvent& dialog = t.machine.events.at(0);
  // Stops the test when no options were recorded, because the next lines dereference them.
  ASSERT_TRUE(dialog.options);
  EXPECT_EQ(dialog.options->writingMode, kAdd);
  EXPECT_EQ(dialog.options->window, WindowChoice::Minimized);
  // One checked option per frame, in the order the frames are built.
  EXPECT_EQ(dialog.checkedRadios, (std::vector<int>{202, 212, 216, 206}));
}

// The writing mode choice is set to New before the dialog runs, whether or not its frame is shown.
TEST(ChooseBoxRunTest, TheBoxSetsTheWritingModeChoiceAndUsesTheWorkArea) {
  ChooseRun t(kThreePlayers);
  t.machine.screenWorkArea = {0, 0, 1920, 600};
  t.run.look.frameVisible[0] = false;  // frame 1 hidden: the choice is still New
  t.machine.answerDialog("choose", {A::click(101)});
  EXPECT_TRUE(runChooseBox(t.run));
  EXPECT_EQ(t.run.options.writingMode, kNew);
  const DialogDescription& box = t.machine.events.at(0).dialog;
  EXPECT_EQ(box.clientWidth, 350);
  // Four button rows, the top, three intervals and three visible frames make 371. That is below
  // the 600 - 35 = 565 available, so the buttons keep their height of 35.
  EXPECT_EQ(box.clientHeight, 4 * 35 + 50 + 15 + 49 * 3 + 19);
}

// Choices that stand for "as set" leave the profile alone, and default options, as in a direct
// run, change nothing. Choosing all files empties the filter. The shuffled order is not copied
// into the profile, so that row differs only in its writing mode.
TEST(ChooseBoxRunTest, OptionChoicesAdjustTheProfile) {
  struct Case {
    const char* name;
    OptionChoices options;
    WritingMode writingMode;
    WindowState windowState;
    const char* filter;
  } cases[] = {
      {"direct run: nothing changes", OptionChoices{}, WritingMode::Ask, WindowState::Maximized,
       "MP3;"},
      {"new", kStartChoices, WritingMode::New, WindowState::Maximized, "MP3;"},
      {"add, shuffled", {kAdd, kFiltered, kShuffled, kAsSet}, WritingMode::Add,
       WindowState::Maximized, "MP3;"},
      {"all files, minimized", {kNew, kAllFiles, kAsSelected, WindowChoice::Minimized},
       WritingMode::New, WindowState::Minimize, ""},
      {"normal", {kNew, kFiltered, kAsSelected, WindowChoice::Normal}, WritingMode::New,
       WindowState::Normal, "MP3;"},
  };
  for (const Case& c : cases) {
    ChooseRun t(kThreePlayers);
    // The starting profile uses values that no choice produces, so any change made by
    // applyOptionChoices is visible.
    t.run.profile.writingMode = WritingMode::Ask;
    t.run.profile.windowState = WindowState::Maximized;
    t.run.profile.filter = "MP3;";
    t.run.options = c.options;
    applyOptionChoices(t.run);
    EXPECT_EQ(t.run.profile.writingMode, c.writingMode) << c.name;
    EXPECT_EQ(t.run.profile.windowState, c.windowState) << c.name;
    EXPECT_EQ(t.run.profile.filter, c.filter) << c.name;
  }
}
