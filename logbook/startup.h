// Start-up and the end of a run: the command line, the run's data, the console and the main bar.
#pragma once
#include "console/conio.h"

namespace logbook {

// The program: command line, start-up and the main bar. Returns the process's exit status when the bar's
// loop ends; the normal end is the exit inside quit.
int logbook_main(int argc, char** argv);

// The run's data: the log table, the three records and the entry strings, allocated zero-filled (all or
// nothing), and released again (safe when nothing or only part is allocated). reset_run_state() frees it and
// puts the run's state (the structs of log.h, scramble_key.h, block.h, dupe.h, entry.h, team.h,
// menu_tree.h, status_line.h and logname.h) back to its start-of-run values, the key the built-in one.
bool allocate_run_data();
void free_run_data();
void reset_run_state();

}  // namespace logbook
