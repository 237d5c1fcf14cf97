/*
 * Passes argv on unchanged; argc must not exceed its real length.
 */
#include "platform/arguments.h"

const bool kSlashQuestionMarkAsksForHelp = false;
const bool kProgramExpandsWildcards = false;

std::vector<std::string> ProgramArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }
