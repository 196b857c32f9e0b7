// Start-up, the menu tree and the exit.
#pragma once
#include <array>

#include "console/conio.h"
#include "logbook/log.h"
#include "myio1/menu.h"

namespace logbook {

extern con::text_info mode;
extern myio1::menu_rec main_m, fil, menu, cl;
extern std::array<myio1::menu_item, 6> f, ff;
extern std::array<myio1::menu_item, 3> m, bb;

// The program: command line, start-up and the main bar. Returns the process's exit status when the bar's
// loop ends; the normal end is the exit inside quit.
int logbook_main(int argc, char** argv);

// The run's data: the log table, the three records and the entry strings, allocated zero-filled (all or
// nothing), and released again (safe when nothing or only part is allocated). reset_run_state() frees it and
// puts every global of the program back to its start-of-run value.
bool allocate_run_data();
void free_run_data();
void reset_run_state();

// Fills the entry tables and the four menu descriptors; needs the records and entry strings allocated.
void build_menu_tree();
// Empties the entry tables and descriptors, as before the first run.
void clear_menu_tree();

i16 editor(void* arg);
i16 newfile(void* arg);
i16 quit(void* arg);

}  // namespace logbook
