#include "selection/automatic_decision.h"

#include <gtest/gtest.h>

namespace {

// AUDIO (MP3;WAV;) for A, VIDEO (AVI;MKV;) for V, mixed M.
AutomationRules standardRules() {
  AutomationRules rules;
  rules.basicFilter = "MP3;WAV;AVI;MKV;TXT;";
  rules.mixedPlayer = "M";
  rules.onlyRules = {{"MP3;WAV;", "A"}, {"AVI;MKV;", "V"}};
  return rules;
}

std::string decide(const AutomationRules& rules, const std::vector<std::string>& extensions,
                   DecisionCounts* countsOut = nullptr) {
  DecisionCounts counts;
  counts.ruleCounts.assign(rules.onlyRules.size(), 0);
  for (const std::string& e : extensions) countFile(rules, counts, e);
  if (countsOut) *countsOut = counts;
  return decidePlayer(rules, counts);
}

}  // namespace

TEST(AutomaticDecisionTest, PicksTheOnlyRuleOrTheMixedPlayer) {
  struct Case {
    const char* what;
    std::vector<std::string> extensions;  // of the files that passed the basic filter
    const char* player;
  } cases[] = {
      {"only audio", {"MP3", "WAV", "MP3"}, "A"},
      {"only video", {"MKV"}, "V"},
      {"audio and one video", {"MP3", "MP3", "AVI"}, "M"},
      {"audio and one file of no collection", {"MP3", "TXT"}, "M"},
      {"only files of no collection", {"TXT"}, "M"},
      {"MP lies inside MP3;WAV;", {"MP"}, "A"},
      {"3;W lies inside it too", {"3;W", "WAV"}, "A"},
      // An entry such as "b. " has a blank extension, which every list holds.
      {"a blank extension counts for the first rule", {"", "MP3"}, "A"},
      {"a blank extension and a video", {"", "AVI"}, "M"},
      {"nothing accepted", {}, ""},
  };
  const AutomationRules rules = standardRules();
  for (const Case& c : cases) EXPECT_EQ(decide(rules, c.extensions), c.player) << c.what;
}

TEST(AutomaticDecisionTest, AFileCountsForTheFirstRuleThatHoldsIt) {
  AutomationRules after = standardRules();
  after.onlyRules.push_back({"MP3;FLAC;", "F"});
  DecisionCounts counts;
  EXPECT_EQ(decide(after, {"MP3", "MP3"}, &counts), "A");
  EXPECT_EQ(counts.ruleCounts, (std::vector<int>{2, 0, 0}));
  EXPECT_EQ(counts.unmatched, 0);

  AutomationRules before = standardRules();
  before.onlyRules.insert(before.onlyRules.begin(), {"MP3;FLAC;", "F"});
  EXPECT_EQ(decide(before, {"MP3", "MP3"}, &counts), "F");
  EXPECT_EQ(counts.ruleCounts, (std::vector<int>{2, 0, 0}));
  // WAV still goes to AUDIO, so the selection is mixed.
  EXPECT_EQ(decide(before, {"MP3", "WAV"}, &counts), "M");
  EXPECT_EQ(counts.ruleCounts, (std::vector<int>{1, 1, 0}));
}

TEST(AutomaticDecisionTest, TwoRulesForOnePlayerStillMakeAMixedSelection) {
  AutomationRules rules = standardRules();
  rules.onlyRules[1].player = "A";
  EXPECT_EQ(decide(rules, {"MP3", "AVI"}), "M");
}
