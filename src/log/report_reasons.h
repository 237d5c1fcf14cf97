#pragma once
#include <string>
#include <vector>

#include "check/file_findings.h"
#include "discovery/file_finder.h"
#include "log/report_entry.h"

// The words of every reason a file, a folder or a path is listed for, built
// once for the console, the report and every other form of the run's result.

// Every reason of a checked file that failed, in the report's order:
// channels (which end the list), frame count, bad blocks, the stored sum,
// then which file of a failed pair holds the damage.
std::vector<Reason> ReasonsOfCheck(const FileFindings& findings);

// The one reason of a file that did not open: the disk's fault, or the
// library's or system's message.
Reason ReasonOfOpenFailure(const FileFindings& findings);

// The line a bad file gains from the history of checks.
Reason HistoryReason(const std::string& line);
// A checked or refused file's entry: its reasons, none when it passed.
ReportEntry EntryOfFile(const char* path, const FileFindings& findings);

// The entries of what was never checked: a path given that names nothing
// (as typed), a folder that could not be read (the root as the separator).
ReportEntry EntryOfInvalidPath(const std::string& typed);
ReportEntry EntryOfUnreadFolder(const UnreadableFolder& folder);

Reason InvalidPathReason();
Reason UnreadFolderReason(const std::string& message);
