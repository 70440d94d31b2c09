// Compiling a pattern's tree into the program of nodes (program.h): runs of
// single characters become one sequence node, alternatives are linked by
// `alternative`, groups by `enclosing`; back-references that no path can
// have recorded are made ones that never match; then the runs, the memory of
// failed arrivals, the guards and the prefilter are chosen.
#ifndef VANTOREL_REGEX_COMPILE_H_
#define VANTOREL_REGEX_COMPILE_H_

#include <string_view>

#include "regex/program.h"
#include "text/code_page.h"

namespace regex_internal {

// The program of a UTF-8 pattern; valid == false for an invalid pattern.
Program compileProgram(std::string_view pattern, const CodePage& codePage);

}  // namespace regex_internal

#endif  // VANTOREL_REGEX_COMPILE_H_
