#include "dialogs/writing_mode_question.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform-sim.h"
#include "run/run_state.h"

namespace {

const char* kPlaylist = "C:\\Vantorel\\VNTRLlaylist.m3u";

struct QuestionRun {
  SimPlatform sim;
  RunState run{sim};

  QuestionRun() {
    run.folders.program = "C:\\Vantorel\\";
    run.profile.playlistExtension = "m3u";
    run.messages.texts[22] = "A playlist exists.";
    run.messages.texts[23] = "&New";
    run.messages.texts[24] = "&Add";
    run.messages.texts[25] = "&Stop";
  }
};

TEST(WritingModeQuestionTest, PlaylistPathKeepsTheExtensionsCase) {
  QuestionRun t;
  EXPECT_EQ(playlistPath(t.run), kPlaylist);
  t.run.profile.playlistExtension = "M3U8";
  t.run.folders.program = "D:\\";
  EXPECT_EQ(playlistPath(t.run), "D:\\VNTRLlaylist.M3U8");
}

TEST(WritingModeQuestionTest, WithoutAnOldPlaylistANewOneIsWritten) {
  for (WritingMode mode : {WritingMode::New, WritingMode::Add, WritingMode::Ask}) {
    QuestionRun t;
    t.run.profile.writingMode = mode;
    EXPECT_TRUE(settleWritingMode(t.run));
    EXPECT_EQ(t.run.profile.writingMode, WritingMode::New);
    EXPECT_TRUE(t.sim.events.empty()) << static_cast<int>(mode);
  }
}

TEST(WritingModeQuestionTest, OldPlaylistIsMadeWritableAndKeptModesStay) {
  for (WritingMode mode : {WritingMode::New, WritingMode::Add}) {
    QuestionRun t;
    t.sim.addFile(kPlaylist, "old", kAttributeReadOnly | kAttributeHidden | kAttributeSystem |
                                        kAttributeArchive);
    t.run.profile.writingMode = mode;
    EXPECT_TRUE(settleWritingMode(t.run));
    EXPECT_EQ(t.run.profile.writingMode, mode);
    ASSERT_EQ(t.sim.events.size(), 1u);
    EXPECT_EQ(t.sim.events[0].kind, SimEvent::Kind::ClearAttributes);
    EXPECT_EQ(t.sim.events[0].path, kPlaylist);
    EXPECT_EQ(t.sim.attributesOf(kPlaylist), 0u);
    EXPECT_EQ(t.sim.fileContent(kPlaylist), "old");
  }
}

TEST(WritingModeQuestionTest, TheAnswerSetsTheWritingModeOrStops) {
  struct Case {
    std::string name;
    std::vector<SimAction> actions;
    bool goesOn;
    WritingMode writingMode;
    int result;
  };
  const Case cases[] = {
      {"new", {SimAction::click(101)}, true, WritingMode::New, 1},
      {"add", {SimAction::click(102)}, true, WritingMode::Add, 2},
      {"stop", {SimAction::click(103)}, false, WritingMode::Ask, 0},
      {"close", {SimAction::close()}, false, WritingMode::Ask, 0},
      {"enter presses new", {SimAction::enter()}, true, WritingMode::New, 1},
      {"escape does nothing", {SimAction::escape(), SimAction::click(102)}, true,
       WritingMode::Add, 2},
  };
  for (const Case& c : cases) {
    QuestionRun t;
    t.sim.addFile(kPlaylist, "old", kAttributeReadOnly);
    t.run.profile.writingMode = WritingMode::Ask;
    t.sim.answerDialog("question", c.actions);
    EXPECT_EQ(settleWritingMode(t.run), c.goesOn) << c.name;
    if (c.goesOn) {
      EXPECT_EQ(t.run.profile.writingMode, c.writingMode) << c.name;
    }
    ASSERT_EQ(t.sim.events.size(), 2u) << c.name;
    // The attributes are cleared before the question, also when it stops.
    EXPECT_EQ(t.sim.events[0].kind, SimEvent::Kind::ClearAttributes) << c.name;
    EXPECT_EQ(t.sim.attributesOf(kPlaylist), 0u) << c.name;
    EXPECT_EQ(t.sim.events[1].kind, SimEvent::Kind::Dialog) << c.name;
    EXPECT_EQ(t.sim.events[1].result, c.result) << c.name;
    EXPECT_EQ(t.sim.fileContent(kPlaylist), "old") << c.name;
    EXPECT_EQ(t.sim.answersLeft(), 0u) << c.name;
  }
}

TEST(WritingModeQuestionTest, OtherEventsKeepTheQuestionOpen) {
  EXPECT_FALSE(answerWritingModeQuestion({DialogEvent::Kind::Click, 1, {}}));
  EXPECT_FALSE(answerWritingModeQuestion({DialogEvent::Kind::Click, 2, {}}));
  EXPECT_FALSE(answerWritingModeQuestion({DialogEvent::Kind::Select, 101, "x"}));
  EXPECT_EQ(answerWritingModeQuestion({DialogEvent::Kind::Close, 0, {}}), 0);
}

TEST(WritingModeQuestionTest, DescribesTheWindowAndItsControls) {
  QuestionRun t;
  t.run.look.messageBoxFontName = "A font name that is longer than thirty-one characters";
  t.run.look.messageBoxFontSize = 14;
  DialogDescription d = writingModeQuestion(t.run.look, t.run.messages);
  EXPECT_EQ(d.name, "question");
  EXPECT_EQ(d.title, "Vantorel v1.53");
  EXPECT_EQ(d.clientWidth, 372);
  EXPECT_EQ(d.clientHeight, 90);
  EXPECT_TRUE(d.centred);
  EXPECT_EQ(d.font, (Font{"A font name that is longer than", 14, 0}));
  EXPECT_EQ(d.font.face.size(), 31u);
  EXPECT_FALSE(d.background);
  EXPECT_FALSE(d.textColor);
  ASSERT_EQ(d.controls.size(), 4u);

  struct Expected {
    std::optional<int> id;
    ControlKind kind;
    std::string text;
    Rect rect;
    bool tabStop;
  };
  const Expected expected[] = {
      {std::nullopt, ControlKind::Label, "A playlist exists.", {15, 13, 320, 20}, false},
      {101, ControlKind::DefaultButton, "&New", {10, 45, 110, 35}, true},
      {102, ControlKind::Button, "&Add", {130, 45, 110, 35}, true},
      {103, ControlKind::Button, "&Stop", {250, 45, 110, 35}, true},
  };
  for (size_t i = 0; i < 4; ++i) {
    const DialogControl& c = d.controls[i];
    EXPECT_EQ(c.id, expected[i].id) << i;
    EXPECT_EQ(c.kind, expected[i].kind) << i;
    EXPECT_EQ(c.text, expected[i].text) << i;
    EXPECT_EQ(c.rect, expected[i].rect) << i;
    EXPECT_EQ(c.tabStop, expected[i].tabStop) << i;
    EXPECT_FALSE(c.font) << i;  // every control uses the window's font
  }
}

TEST(WritingModeQuestionTest, ShortFontNameIsKept) {
  QuestionRun t;
  DialogDescription d = writingModeQuestion(t.run.look, t.run.messages);
  EXPECT_EQ(d.font, (Font{"Times New Roman", 11, 0}));
}

}  // namespace
