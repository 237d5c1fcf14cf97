#pragma once
#include <vector>

#include "history/check_history.h"

// The files of a run in the order that serves a budget of time: those the
// history has never seen first, then those checked longest ago, so that
// successive runs cut short by their budget cycle through the whole
// archive. The files of a folder stay together, so that the log still shows
// each folder once: folders go by their file most in need of a check, their
// files in the same order, and ties keep the search's order.
std::vector<const char*> NightlyOrder(const std::vector<const char*>& paths, CheckHistory& history);
