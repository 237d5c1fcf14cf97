#pragma once

// How many files a run checks at once.

// SONAUDIT_JOBS as a count of jobs: decimal digits alone, at least 1; 0
// when the text is none. A count beyond any machine's is taken as the most.
int JobsOfSetting(const char* setting);

// The jobs wanted: the setting when it holds a positive number, else the
// processors (one without a way to count them). *ignored tells a setting
// that was given but is no count, for the log to name.
int WantedJobs(const char* setting, int (*countProcessors)(), bool* ignored);

// The jobs the run takes: no more than there are files, nor than the
// process may hold the files of (openFileLimit, when there is one).
int JobsToStart(int wanted, int files, int (*openFileLimit)());
