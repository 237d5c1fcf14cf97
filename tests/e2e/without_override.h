#pragma once
#include <string>
#include <vector>

// The two lists one after the other (a command prefix and a command).
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& then);

// What to put before a command so that it runs without the power to
// override file permissions. Root reads and writes whatever the permission
// bits say, so when the tests run as root the command is started without
// the two capabilities that grant it (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH):
// it stays root, the owner of the test's files, and the owner's bits hold
// for it as they would for any user. Empty when not root (nothing to give
// up); empty with *whyNot set when it cannot be done here.
std::vector<std::string> WithoutOverride(std::string* whyNot);
