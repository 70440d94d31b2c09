// What patterns compile to, read on the program's dump: sequence nodes for
// runs of single characters, alternatives and groups linked, back-references
// that can never match, and the prefilter's choices (first bytes, required
// bytes, the literals every match begins with, patterns of literals alone).
#include "regex/compile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/program.h"
#include "regex/testing/regex_cases.h"

namespace {

using namespace regex_internal;
using regex_testing::codePageOf;

struct DumpCase {
  std::string pattern;
  std::string dump;
};

void expectDumps(const std::vector<DumpCase>& cases) {
  for (const DumpCase& c : cases)
    EXPECT_EQ(dumpProgram(compileProgram(c.pattern, codePageOf(1252))), c.dump) << c.pattern;
}

TEST(RegexCompile, RunsAlternativesAndGroups) {
  expectDumps({
      // Single characters in a row are one node; a class among them too.
      {"[a]bc",
       "groups 0, depth 0, first bytes [Aa], required C c\n"
       "0 sequence \"[Aa][bB][cC]\" ascii next 1\n"
       "1 end\n"},
      // "|" joins single elements: a, then b or c, then d.
      {"ab|cd",
       "groups 0, depth 0, first bytes [Aa], required D d\n"
       "0 characters [aA] next 1\n"
       "1 characters [bB] next 3 or 2\n"
       "2 characters [cC] next 3\n"
       "3 characters [dD] next 4\n"
       "4 end\n"},
      // A group's elements know their group; the group has the alternative.
      {"x(a|b)|yz",
       "groups 1, depth 0, first bytes [Xx], required Z z\n"
       "0 characters [xX] next 1\n"
       "1 open 1 next 2 or 5\n"
       "2 characters [aA] next 4 or 3 in 1\n"
       "3 characters [bB] next 4 in 1\n"
       "4 close 1 next 6\n"
       "5 characters [yY] next 6\n"
       "6 characters [zZ] next 7\n"
       "7 end\n"},
      // "\c" anywhere makes literals take one case; a later group is never
      // recorded when its back-reference is reached.
      {"\\01(a)\\cx",
       "groups 1, depth 0, required x\n"
       "0 back-reference never next 1\n"
       "1 open 1 next 2\n"
       "2 characters a next 3 in 1\n"
       "3 close 1 next 4\n"
       "4 characters x next 5\n"
       "5 end\n"},
  });
}

TEST(RegexCompile, PrefilterChoices) {
  expectDumps({
      // Literals alone: the prefilter finds the match.
      {"abc",
       "groups 0, depth 0, first bytes [Aa], prefix node 0, literal 3, required C c\n"
       "0 sequence \"[aA][bB][cC]\" ascii-literals next 1\n"
       "1 end\n"},
      {"=",
       "groups 0, depth 0, first =, literal 1\n"
       "0 characters = next 1\n"
       "1 end\n"},
      // Literals after "^" begin every match; what follows is tried.
      {"^File[0-9]+=.+",
       "groups 0, depth 3, anchored, first bytes [Ff], prefix node 1\n"
       "0 line-start next 1\n"
       "1 sequence \"[Ff][iI][lL][eE]\" ascii-literals next 2\n"
       "2 characters [0-9]+ next 3 run 0 guard = bytes =\n"
       "3 characters = next 4 memo 0\n"
       "4 characters [^\\u{D}]+ next 5 run 1 stop \\u{D}\n"
       "5 end\n"},
      // Literals inside a group, or with an alternative, are no prefix.
      {"(ab)x",
       "groups 1, depth 0, first bytes [Aa], required X x\n"
       "0 open 1 next 1\n"
       "1 sequence \"[aA][bB]\" ascii-literals next 2 in 0\n"
       "2 close 1 next 3\n"
       "3 characters [xX] next 4\n"
       "4 end\n"},
      // A class is no literal: the first byte filters, the matcher tries.
      {"[a]",
       "groups 0, depth 0, first bytes [Aa], required A a\n"
       "0 characters [Aa] next 1\n"
       "1 end\n"},
  });
}

}  // namespace
