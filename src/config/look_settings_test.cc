#include "config/look_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform-sim.h"
#include "run/run_state.h"

namespace {

LookSettings parseLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return parseLookSettings(text);
}

TEST(LookSettingsTest, DefaultsWithoutAnyLine) {
  LookSettings look = parseLookSettings("");
  EXPECT_EQ(look.messageBoxFontName, "Times New Roman");
  EXPECT_EQ(look.messageBoxFontSize, 11);
  EXPECT_EQ(look.chooseBoxBgColor, 0x99CCCCu);
  EXPECT_EQ(look.chooseBoxFontName, "Arial");
  EXPECT_EQ(look.chooseBoxFontSize, 11);
  EXPECT_EQ(look.chooseBoxButtonFontName, "Times New Roman");
  EXPECT_EQ(look.chooseBoxButtonFontSize, 20);
  EXPECT_EQ(look.chooseBoxLrMargin, 10);
  EXPECT_EQ(look.buttonWidth, 330);
  for (bool shown : look.frameVisible) EXPECT_TRUE(shown);
  EXPECT_TRUE(look.printMessages.empty());
}

struct IntegerCase {
  std::string line;
  int expectedFontSize;
};

TEST(LookSettingsTest, IntegersRoundHalvesToEvenAndKeepTheirRange) {
  const IntegerCase cases[] = {
      {"CHOOSEBOX_FONTSIZE=12", 12},
      {"chooseBox_fontSize = 12", 12},  // key case does not matter
      {"CHOOSEBOX_FONTSIZE=25", 11},    // out of range: default stays
      {"CHOOSEBOX_FONTSIZE=12.5", 12},
      {"CHOOSEBOX_FONTSIZE=13.5", 14},
      {"CHOOSEBOX_FONTSIZE=20.5", 20},  // rounds into the range
      {"CHOOSEBOX_FONTSIZE=20.6", 11},  // rounds out of it
      {"CHOOSEBOX_FONTSIZE=4.5", 11},   // 4, below the range
      {"CHOOSEBOX_FONTSIZE=12pt", 12},
      {"CHOOSEBOX_FONTSIZE=14.499999999999999", 14},  // just below a half
      {"CHOOSEBOX_FONTSIZE=abc", 11},   // reads as 0, out of range
      {"CHOOSEBOX_FONTSIZE\t=12", 11},  // a tab makes the key unknown
      {";CHOOSEBOX_FONTSIZE=12", 11},
      {"  ;CHOOSEBOX_FONTSIZE=12", 11},
      {"=12", 11},
      {"CHOOSEBOX_FONTSIZE=", 11},
  };
  for (const IntegerCase& c : cases)
    EXPECT_EQ(parseLines({c.line}).chooseBoxFontSize, c.expectedFontSize) << c.line;
}

TEST(LookSettingsTest, LaterLinesOverwriteOnlyWithAcceptedValues) {
  LookSettings look = parseLines({"CHOOSEBOX_FONTSIZE=14", "CHOOSEBOX_FONTSIZE=99",
                                  "CHOOSEBOX_BUTTON_FONTSIZE=15", "CHOOSEBOX_BUTTON_FONTSIZE=51",
                                  "CHOOSEBOX_BUTTON_HEIGHT=100", "CHOOSEBOX_BUTTON_INTERVAL=0",
                                  "CHOOSEBOX_BUTTON_STARTTOP=1", "MESSAGEBOX_DEFAULT_FONTSIZE=5",
                                  "CHOOSEBOX_POSX=-40", "CHOOSEBOX_POSY=3000000"});
  EXPECT_EQ(look.chooseBoxFontSize, 14);
  EXPECT_EQ(look.chooseBoxButtonFontSize, 15);
  EXPECT_EQ(look.chooseBoxButtonHeight, 100);
  EXPECT_EQ(look.chooseBoxButtonInterval, 5);
  EXPECT_EQ(look.chooseBoxButtonStartTop, 1);
  EXPECT_EQ(look.messageBoxFontSize, 5);
  EXPECT_EQ(look.chooseBoxPosX, -40);
  EXPECT_EQ(look.chooseBoxPosY, 3000000);
}

struct ColourCase {
  std::string value;
  uint32_t expected;
};

TEST(LookSettingsTest, ColoursAreHexadecimalWindowsValues) {
  const ColourCase cases[] = {
      {"FF0000", 0xFF0000},   // blue
      {"0000FF", 0x0000FF},   // red
      {"ff8800", 0xFF8800},
      {"FFFFFF", 0xFFFFFF},
      {"12 34", 0x12},        // reading stops at the first non-digit
      {"#FF0000", 0},         // no digit at the start reads as 0
      {"0x00FF00", 0},        // "0" then "x" stops the reading
      {"1000000", 0x99CCCC},  // above FFFFFF: ignored
      {"FFFFFFFFFFFFFFFFFFFF", 0x99CCCC},
  };
  for (const ColourCase& c : cases)
    EXPECT_EQ(parseLines({"CHOOSEBOX_BG_COLOR=" + c.value}).chooseBoxBgColor, c.expected)
        << c.value;
}

struct WidthCase {
  std::vector<std::string> lines;
  int chooseBoxWidth;
  int buttonWidth;
  int margin;
};

TEST(LookSettingsTest, ButtonWidthFollowsWidthAndMarginInEitherOrder) {
  const WidthCase cases[] = {
      {{"CHOOSEBOX_WIDTH=99"}, 0, 330, 10},
      {{"CHOOSEBOX_WIDTH=400"}, 400, 380, 10},
      {{"CHOOSEBOX_WIDTH=400", "CHOOSEBOX_LR_MARGIN=20"}, 400, 360, 20},
      {{"CHOOSEBOX_LR_MARGIN=20", "CHOOSEBOX_WIDTH=400"}, 400, 360, 20},
      {{"CHOOSEBOX_LR_MARGIN=20"}, 0, 330, 20},
      {{"CHOOSEBOX_WIDTH=400", "CHOOSEBOX_LR_MARGIN=21"}, 400, 380, 10},
      {{"CHOOSEBOX_WIDTH=400", "CHOOSEBOX_WIDTH=50"}, 400, 380, 10},
      {{"CHOOSEBOX_WIDTH=100.5"}, 100, 80, 10},
  };
  for (const WidthCase& c : cases) {
    LookSettings look = parseLines(c.lines);
    EXPECT_EQ(look.chooseBoxWidth, c.chooseBoxWidth) << c.lines.front();
    EXPECT_EQ(look.buttonWidth, c.buttonWidth) << c.lines.front();
    EXPECT_EQ(look.chooseBoxLrMargin, c.margin) << c.lines.front();
  }
}

TEST(LookSettingsTest, OnlyTheTextZeroHidesAFrameForGood) {
  struct FrameCase {
    std::vector<std::string> lines;
    bool frame2Shown;
  };
  const FrameCase cases[] = {
      {{"CHOOSEBOX_FRAME2_VISIBLE=0"}, false},
      {{"CHOOSEBOX_FRAME2_VISIBLE=no"}, true},
      {{"CHOOSEBOX_FRAME2_VISIBLE=00"}, true},
      {{"CHOOSEBOX_FRAME2_VISIBLE=1"}, true},
      {{"CHOOSEBOX_FRAME2_VISIBLE=0", "CHOOSEBOX_FRAME2_VISIBLE=1"}, false},
  };
  for (const FrameCase& c : cases) {
    LookSettings look = parseLines(c.lines);
    EXPECT_EQ(look.frameVisible[1], c.frame2Shown) << c.lines.back();
    EXPECT_TRUE(look.frameVisible[0] && look.frameVisible[2] && look.frameVisible[3]);
  }
  LookSettings all = parseLines({"CHOOSEBOX_FRAME1_VISIBLE=0", "CHOOSEBOX_FRAME3_VISIBLE = 0",
                                 "chooseBox_frame4_visible=0", "CHOOSEBOX_FRAME5_VISIBLE=0"});
  EXPECT_FALSE(all.frameVisible[0]);
  EXPECT_TRUE(all.frameVisible[1]);
  EXPECT_FALSE(all.frameVisible[2]);
  EXPECT_FALSE(all.frameVisible[3]);
}

TEST(LookSettingsTest, LabelsTakeThePositionAndColourInForceWhenRead) {
  LookSettings look =
      parseLines({"MESSAGE_X=10", "MESSAGE_Y=5", "PRINT_MESSAGE=Hello", "MESSAGE_Y=30",
                  "MESSAGE_FONTCOLOR=0000FF", "PRINT_MESSAGE=World", "PRINT_MESSAGE=",
                  "MESSAGE_X=-5", "PRINT_MESSAGE = a = b "});
  ASSERT_EQ(look.printMessages.size(), 3u);
  EXPECT_EQ(look.printMessages[0].text, "Hello");
  EXPECT_EQ(look.printMessages[0].x, 10);
  EXPECT_EQ(look.printMessages[0].y, 5);
  EXPECT_EQ(look.printMessages[0].color, 0u);
  EXPECT_EQ(look.printMessages[1].text, "World");
  EXPECT_EQ(look.printMessages[1].x, 10);
  EXPECT_EQ(look.printMessages[1].y, 30);
  EXPECT_EQ(look.printMessages[1].color, 0x0000FFu);
  EXPECT_EQ(look.printMessages[2].text, "a = b");
  EXPECT_EQ(look.printMessages[2].x, -5);
}

TEST(LookSettingsTest, AtMostTenLabelsAreKept) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 12; ++i) lines.push_back("PRINT_MESSAGE=label " + std::to_string(i));
  LookSettings look = parseLines(lines);
  ASSERT_EQ(look.printMessages.size(), 10u);
  EXPECT_EQ(look.printMessages.back().text, "label 10");
}

TEST(LookSettingsTest, FontNamesAreTakenWhole) {
  LookSettings look = parseLines({"CHOOSEBOX_FONTNAME = Courier New ; the fixed one",
                                  "MESSAGEBOX_DEFAULT_FONTNAME=Tahoma\tBold",
                                  "CHOOSEBOX_BUTTON_FONTNAME=Verdana"});
  EXPECT_EQ(look.chooseBoxFontName, "Courier New ; the fixed one");
  EXPECT_EQ(look.messageBoxFontName, "Tahoma\tBold");  // tabs stay in a look file
  EXPECT_EQ(look.chooseBoxButtonFontName, "Verdana");
}

TEST(LookSettingsTest, LinesEndAtCrAndTheTextAtByte1A) {
  LookSettings look = parseLookSettings(
      "CHOOSEBOX_FONTSIZE=12\rCHOOSEBOX_BUTTON_FONTSIZE=30\nCHOOSEBOX_LR_MARGIN=5\r\n"
      "\x1a"
      "CHOOSEBOX_BUTTON_HEIGHT=50\r\n");
  EXPECT_EQ(look.chooseBoxFontSize, 12);
  // A lone LF stays in the line: the value reads as 30 up to the LF.
  EXPECT_EQ(look.chooseBoxButtonFontSize, 30);
  EXPECT_EQ(look.chooseBoxLrMargin, 10);
  EXPECT_EQ(look.chooseBoxButtonHeight, 35);
}

struct LookRun {
  SimPlatform sim;
  RunState run{sim};
  LookRun() {
    run.folders.program = "C:\\Vantorel\\";
    run.messages.texts[3] = "No look file";
  }
};

TEST(LookSettingsTest, MissingLookFileShowsMessage4InAPlainBox) {
  for (bool folderOfThatName : {false, true}) {
    LookRun t;
    if (folderOfThatName) t.sim.addFolder("C:\\Vantorel\\VNTRL_Look.INI");
    LookSettings look = loadLookSettings(t.run);
    EXPECT_EQ(look.buttonWidth, 330);
    EXPECT_EQ(look.chooseBoxFontName, "Arial");
    ASSERT_EQ(t.sim.events.size(), 1u);
    EXPECT_EQ(t.sim.events[0].kind, SimEvent::Kind::MessageBox);
    EXPECT_EQ(t.sim.events[0].text, "No look file");
    EXPECT_EQ(t.sim.events[0].style, 0);
    EXPECT_EQ(t.sim.events[0].title, "");
  }
}

TEST(LookSettingsTest, ReadsAHiddenLookFileAndTakesALockedOneAsEmpty) {
  LookRun hidden;
  hidden.sim.addFile("C:\\Vantorel\\vntrl_look.ini", "CHOOSEBOX_FONTSIZE=13\r\n",
                     kAttributeHidden | kAttributeSystem);
  EXPECT_EQ(loadLookSettings(hidden.run).chooseBoxFontSize, 13);
  EXPECT_TRUE(hidden.sim.events.empty());

  LookRun locked;
  locked.sim.addFile("C:\\Vantorel\\VNTRL_Look.INI", "CHOOSEBOX_FONTSIZE=13\r\n");
  locked.sim.setUnreadable("C:\\Vantorel\\VNTRL_Look.INI");
  EXPECT_EQ(loadLookSettings(locked.run).chooseBoxFontSize, 11);
  EXPECT_TRUE(locked.sim.events.empty());
}

}  // namespace
