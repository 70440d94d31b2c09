#include "transcript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Transcript, MessageBoxLinesCarryTheProgramsUnicodeText) {
  SimEvent e;
  e.kind = SimEvent::Kind::MessageBox;
  e.text = "Caf\xC3\xA9 \xE2\x82\xAC\r\n\"quoted\" \\ end";
  e.title = "Vantorel v1.53";
  e.style = 64;
  e.button = 1;
  EXPECT_EQ(transcriptLine(e),
            "{\"event\":\"messagebox\",\"text\":\"Caf\xC3\xA9 \xE2\x82\xAC\\r\\n\\\"quoted\\\" \\\\ end\","
            "\"title\":\"Vantorel v1.53\",\"style\":64,\"button\":1}");
  e.unanswered = true;
  e.text = "";
  e.title = "";
  e.style = 4;
  e.button = 6;
  EXPECT_EQ(transcriptLine(e),
            R"({"event":"messagebox","text":"","title":"","style":4,"button":6,"unanswered":true})");
}

TEST(Transcript, FileAndProcessEvents) {
  SimEvent copy;
  copy.kind = SimEvent::Kind::Copy;
  copy.from = "C:\\V\\Language\\English.lng";
  copy.to = "C:\\V\\Default.lng";
  copy.ok = false;
  EXPECT_EQ(transcriptLine(copy),
            R"({"event":"copy","from":"C:\\V\\Language\\English.lng","to":"C:\\V\\Default.lng","ok":false})");

  SimEvent clear;
  clear.kind = SimEvent::Kind::ClearAttributes;
  clear.path = "C:\\V\\VNTRLlaylist.m3u";
  EXPECT_EQ(transcriptLine(clear),
            R"({"event":"clearAttributes","path":"C:\\V\\VNTRLlaylist.m3u"})");

  SimEvent write;
  write.kind = SimEvent::Kind::Write;
  write.path = "C:\\V\\VNTRLlaylist.m3u";
  write.bytes = std::string("\xFF\xFE\x41\x00\x0D\x00\x0A\x00", 8);
  write.ok = true;
  EXPECT_EQ(transcriptLine(write),
            R"({"event":"write","path":"C:\\V\\VNTRLlaylist.m3u","hex":"fffe41000d000a00","ok":true})");

  SimEvent start;
  start.kind = SimEvent::Kind::Start;
  start.commandLine = "Notepad.exe \"C:\\V\\VNTRL.INI\"";
  start.show = 1;
  start.ok = false;
  EXPECT_EQ(transcriptLine(start),
            R"({"event":"start","commandLine":"Notepad.exe \"C:\\V\\VNTRL.INI\"","show":1,"started":false})");

  EXPECT_EQ(exitLine(0), R"({"event":"exit","code":0})");
}

DialogControl control(std::optional<int> id, ControlKind kind, std::string text, Rect rect) {
  DialogControl c;
  c.id = id;
  c.kind = kind;
  c.text = std::move(text);
  c.rect = rect;
  return c;
}

TEST(Transcript, DialogLinesListTheWholeDialog) {
  SimEvent e;
  e.kind = SimEvent::Kind::Dialog;
  DialogDescription& d = e.dialog;
  d.name = "choose";
  d.title = "Vantorel v1.53";
  d.clientWidth = 350;
  d.clientHeight = 134;
  d.centred = false;
  d.x = 100;
  d.y = -5;
  d.font = Font{"Arial", 11, 0};
  d.background = 0x99CCCC;
  d.textColor = 0;

  DialogControl label = control(301, ControlKind::Label, "Hello", {10, 5, 340, 24});
  label.textColor = 0xFF;
  label.background = 0x99CCCC;
  DialogControl player = control(101, ControlKind::DefaultButton, "&Tune", {10, 50, 330, 35});
  player.font = Font{"Times New Roman", 0, 20};
  player.tabStop = true;
  DialogControl sameFont = control(2, ControlKind::Button, "&Cancel", {178, 90, 162, 35});
  sameFont.font = Font{"Arial", 11, 0};  // equal to the window font: not shown
  DialogControl group = control(200, ControlKind::GroupBox, "Mode", {10, 138, 330, 45});
  DialogControl radio = control(201, ControlKind::Radio, "New", {20, 157, 150, 24});
  radio.checked = true;
  radio.groupStart = true;
  radio.tabStop = true;
  DialogControl other = control(202, ControlKind::Radio, "Add", {175, 157, 150, 24});
  DialogControl list = control(100, ControlKind::DropDown, "", {117, 67, 200, 100});
  list.items = {"Deutsch", "Fran\xC3\xA7" "ais"};
  DialogControl plain = control(std::nullopt, ControlKind::Label, "x", {0, 0, 1, 1});
  d.controls = {label, player, sameFont, group, radio, other, list, plain};

  e.result = -1;
  e.resultName = "edit";
  e.options = OptionChoices{WritingModeChoice::New, FilterChoice::PlayerFilter,
                            OrderChoice::Shuffled, WindowChoice::Normal};
  EXPECT_EQ(
      transcriptLine(e),
      R"({"event":"dialog","name":"choose","title":"Vantorel v1.53","client":[350,134],)"
      R"("position":[100,-5],"font":{"face":"Arial","points":11},"background":10079436,"textColor":0,)"
      R"("controls":[)"
      R"({"id":301,"kind":"label","text":"Hello","rect":[10,5,340,24],"textColor":255,"background":10079436},)"
      R"({"id":101,"kind":"defaultButton","text":"&Tune","rect":[10,50,330,35],)"
      R"("font":{"face":"Times New Roman","cellHeight":20},"tabStop":true},)"
      R"({"id":2,"kind":"button","text":"&Cancel","rect":[178,90,162,35]},)"
      R"({"id":200,"kind":"groupBox","text":"Mode","rect":[10,138,330,45]},)"
      R"({"id":201,"kind":"radio","text":"New","rect":[20,157,150,24],"checked":true,"groupStart":true,"tabStop":true},)"
      R"({"id":202,"kind":"radio","text":"Add","rect":[175,157,150,24],"checked":false},)"
      R"({"id":100,"kind":"dropDown","text":"","rect":[117,67,200,100],"items":["Deutsch","Français"]},)"
      R"({"id":null,"kind":"label","text":"x","rect":[0,0,1,1]}],)"
      R"("result":"edit","options":{"writingMode":1,"filter":0,"shuffle":1,"window":2}})");

  // A language or question dialog: a numeric result, system colours, no options.
  d.name = "question";
  d.centred = true;
  d.background.reset();
  d.textColor.reset();
  d.controls.clear();
  e.result = 2;
  e.resultName.clear();
  e.options.reset();
  e.unanswered = true;
  EXPECT_EQ(transcriptLine(e),
            R"({"event":"dialog","name":"question","title":"Vantorel v1.53","client":[350,134],)"
            R"("position":"centred","font":{"face":"Arial","points":11},"background":null,)"
            R"("textColor":null,"controls":[],"result":2,"unanswered":true})");
}

TEST(Transcript, EachOptionChoiceIsPrintedAsItsNumber) {
  struct Case {
    OptionChoices choices;
    std::string printed;
  };
  const Case cases[] = {
      {OptionChoices{}, R"({"writingMode":0,"filter":0,"shuffle":0,"window":0})"},
      {{WritingModeChoice::New, FilterChoice::AllFiles, OrderChoice::Shuffled,
        WindowChoice::Minimized},
       R"({"writingMode":1,"filter":1,"shuffle":1,"window":1})"},
      {{WritingModeChoice::Add, FilterChoice::PlayerFilter, OrderChoice::AsSelected,
        WindowChoice::Normal},
       R"({"writingMode":2,"filter":0,"shuffle":0,"window":2})"},
  };
  for (const Case& c : cases) {
    SimEvent e;
    e.kind = SimEvent::Kind::Dialog;
    e.dialog.name = "choose";
    e.options = c.choices;
    const std::string line = transcriptLine(e);
    const std::string tail = R"("options":)" + c.printed + "}";
    ASSERT_GE(line.size(), tail.size()) << line;
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << c.printed;
  }
}

}  // namespace
