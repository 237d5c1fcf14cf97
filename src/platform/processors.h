#pragma once

// How many processors this process may run on, at least 1: those of its
// affinity mask (on Windows within its processor group), and on Linux no
// more than a cgroup CPU quota (cpu.max) allows where one is set.
int UsableProcessorCount();
