// The program's entry: the command line, the start of a run (console, global data, menu tree, background)
// and the way back when the main bar's loop ends.
#include "logbook/startup.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "base/shown_name.h"
#include "console/alloc.h"
#include "console/driver.h"
#include "console/hangup_hook.h"
#include "console/terminal.h"
#include "logbook/block.h"
#include "logbook/dupe.h"
#include "logbook/entry.h"
#include "logbook/log.h"
#include "logbook/log_guard.h"
#include "logbook/logname.h"
#include "logbook/menu_tree.h"
#include "logbook/recovery.h"
#include "logbook/scramble_key.h"
#include "logbook/status_line.h"
#include "logbook/team.h"
#include "logbook/undo.h"
#include "myio1/cells.h"
#include "myio1/menu.h"

#ifndef LOGBOOK_VERSION
#define LOGBOOK_VERSION "unknown"
#endif

namespace logbook {

namespace {

constexpr char kUsage[] =
    "Usage: logbook [--] [KEY]\n"
    "       logbook --help | -h | --version\n"
    "\n"
    "A full-screen, keyboard-only contest logger for a three-person radio-sport team.\n"
    "Key the members' personal data, the team's entry (call sign, claimed points,\n"
    "position number) and the log, one line per QSO; everything is filed as one\n"
    "report file.\n"
    "\n"
    "The log file is CALL.log in the current directory, named after the first four\n"
    "characters of the team call sign. Its number and time columns are scrambled\n"
    "with an eight-character key: KEY, the optional argument, gives it for this run;\n"
    "without it the environment variable LOGBOOK_KEY gives it, and without that the\n"
    "built-in key is used. A log must be read with the key it was written with.\n"
    "Any other argument that begins with \"-\" is an unknown option (exit status 2);\n"
    "\"--\" ends the options.\n"
    "\n"
    "Keys:\n"
    "  Left/Right walk the menu bar, Up/Down the pull-downs, Enter chooses, Esc\n"
    "  closes a pull-down, F1 shows these keys. A yes/no box takes Y (or Д) for yes,\n"
    "  any other key no; at the two questions that offer to save an unsaved log Esc\n"
    "  cancels instead.\n"
    "  Файл (File): \"Open - F3\" runs the Заявка entry used last (the call sign at\n"
    "  first), \"Save - F2\" writes the log.\n"
    "  Команда (Team): the members' data; in the form Enter stores a field and Esc\n"
    "  leaves it as it was, and either goes on to the next field.\n"
    "  Заявка (Entry): call sign (four characters), position number, claimed points;\n"
    "  a new call sign loads its log file when there is one.\n"
    "  Отчет (Report), Enter: the log editor; when the entry still lacks something,\n"
    "  a box names it.\n"
    "  Выход (Exit), Enter: ends the program, offering to save an unsaved log first.\n"
    "\n"
    "In the log editor:\n"
    "  letters, digits   typed over the character at the cursor (letters only in\n"
    "                    Call); a full column moves the cursor on by itself\n"
    "  Tab, Left, Right, Space   between and within the columns (Space as Right)\n"
    "  Up, Down          one line;  PgUp, PgDn  sixteen lines\n"
    "  Enter             the next line; on the last line a new one, made from the\n"
    "                    line before\n"
    "  F1 help   F2 save   F3 back to the call sign   F10 or Esc leave the editor\n"
    "  F4                mark a block: Down, Right and Space stretch it, Up and\n"
    "                    Left take it back; F4 again fixes it;  F5 unmark it\n"
    "  Ctrl+Up, Ctrl+Down   move the fixed block one line up or down\n"
    "  F6                renumber the next line's Sent column and move to it\n"
    "  Shift+F6          renumber the Sent column of every later line and go to\n"
    "                    the last line\n"
    "  Ctrl+Z            undo the last change, step by step back to the log as it\n"
    "                    was loaded (the last 1,000 changes)\n"
    "  Ctrl+Y            delete the current line, after a question; the later lines\n"
    "                    move up and are numbered anew\n"
    "  ZEBU in Call      switches the duplicate check on or off (off at start)\n"
    "  DUPn in Call      sets the duplicate window to n minutes, 0 to 9 (5 at start)\n"
    "  A duplicate rings the bell and sends the cursor back to Time; the status line\n"
    "  says so until the cursor leaves the line.\n"
    "  The status line on row 4 shows the QSO count, the duplicate check, Unsaved\n"
    "  while the log holds unsaved changes, and after a save, ZEBU, DUPn, a fixed\n"
    "  block, a block move that writes over a line, Shift+F6, an undo or a deletion,\n"
    "  until the next key, what it did; leaving a line, what logbook-report check\n"
    "  finds wrong with it; while a question is up, its keys.\n"
    "\n"
    "A log that another session has open loads after a box: Y edits it anyway, any\n"
    "other key goes on read-only. A save never writes over a log file changed since\n"
    "it was loaded or saved, nor from a read-only session: a box offers to write the\n"
    "whole log to CALL.log.recovered-YYYYMMDD-HHMMSS instead.\n"
    "\n"
    "A terminal smaller than 80x25 shows a notice until it is made larger; F10 or\n"
    "Ctrl+C there leaves, an unsaved log kept in a recovery file. NO_COLOR set and\n"
    "not empty draws the screen without colours.\n"
    "\n"
    "The screens are always as described here, whatever the locale (LANG): the\n"
    "locale chooses the language of logbook-report's messages only.\n";

// A message on standard error, named after the program once (some layers name it in their messages). What
// it quotes from the environment (the terminal type, a path) is shown as base::shown_name shows a name.
void report(const std::string& msg) {
  constexpr std::string_view kName = "logbook: ";
  std::string out = msg.starts_with(kName) ? msg : std::string(kName) + msg;
  std::fprintf(stderr, "%s\n", base::shown_name(out).c_str());
}

// What the command line asks for: the options are read up to "--" wherever they stand, in order, and the
// first of --help, -h, --version or an unknown one decides; the first other argument is the key.
struct command_line {
  enum { kRun, kHelp, kVersion, kUnknown } what = kRun;
  const char* key = nullptr;     // null: no key argument
  const char* option = nullptr;  // the unknown option
};

command_line read_command_line(int argc, char** argv) {
  command_line cl;
  bool options = true;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    std::string_view a = argv[i];
    if (options && a == "--") {
      options = false;
    } else if (options && a.starts_with('-')) {
      if (a == "--help" || a == "-h") {
        cl.what = command_line::kHelp;
      } else if (a == "--version") {
        cl.what = command_line::kVersion;
      } else {
        cl.what = command_line::kUnknown;
        cl.option = argv[i];
      }
      return cl;
    } else if (cl.key == nullptr) {
      cl.key = argv[i];
    }
  }
  return cl;
}

// An argument as a message may show it: a control character would act on the terminal, so it shows as "?".
std::string printable(std::string_view arg) {
  std::string out(arg);
  for (char& ch : out)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
  return out;
}

template <class T>
void release(T*& p) {
  con::zfree(p);
  p = nullptr;
}

}  // namespace

// Everything the run allocates, released; safe to call when nothing (or only part) was allocated.
void free_run_data() {
  if (g_log.lines != nullptr) allfree(kMaxLines);  // every slot, also lines a failed load left past `number`
  release(g_log.lines);
  release(g_team.members[0]);
  release(g_team.members[1]);
  release(g_team.members[2]);
  release(g_entry.position);
  release(g_entry.call);
  release(g_entry.points);
  g_log.count = 0;
  g_entry.call_field = g_entry.points_field = g_entry.position_field = myio1::field_rec{};
  clear_menu_tree();
}

// Back to the values a freshly started process has, so that a run never sees what an earlier one left.
void reset_run_state() {
  myio1::reset_toolkit();
  free_run_data();
  g_log = Log{};
  g_key = KeyBuffer{};
  g_block = Block{};
  g_dupe = DupeSettings{};
  g_entry = Entry{};
  g_team = Team{};
  g_menus = MenuTree{};
  g_status = StatusSettings{};
  g_loaded = LoadedFile{};
  g_undo = UndoHistory{};
  guard_release();
  status_reset();
}

// The log table, the three records and the entry strings, in this order; all or nothing.
bool allocate_run_data() {
  g_log.lines = static_cast<log_line**>(con::zalloc(kMaxLines * sizeof(log_line*)));
  if (g_log.lines != nullptr) g_team.members[0] = static_cast<member_rec*>(con::zalloc(sizeof(member_rec)));
  if (g_team.members[0] != nullptr)
    g_team.members[1] = static_cast<member_rec*>(con::zalloc(sizeof(member_rec)));
  if (g_team.members[1] != nullptr)
    g_team.members[2] = static_cast<member_rec*>(con::zalloc(sizeof(member_rec)));
  if (g_team.members[2] != nullptr) g_entry.position = static_cast<char*>(con::zalloc(kPositionSize));
  if (g_entry.position != nullptr) g_entry.call = static_cast<char*>(con::zalloc(kCallSize));
  if (g_entry.call != nullptr) g_entry.points = static_cast<char*>(con::zalloc(kRezultSize));
  if (g_entry.points != nullptr) return true;
  free_run_data();
  return false;
}

int logbook_main(int argc, char** argv) {
  const command_line cl = read_command_line(argc, argv);
  switch (cl.what) {
    case command_line::kHelp:
      std::fputs(kUsage, stdout);
      std::fflush(stdout);
      return 0;
    case command_line::kVersion:
      std::printf("logbook %s\n", LOGBOOK_VERSION);
      std::fflush(stdout);
      return 0;
    case command_line::kUnknown:
      report("unknown option " + printable(cl.option) + " (see --help)");
      return 2;
    case command_line::kRun:
      break;
  }

  // A write past the file size limit (ulimit -f) fails with EFBIG as a full disk does, a failed save that
  // leaves the old file whole, instead of ending the program in the middle of it.
  std::signal(SIGXFSZ, SIG_IGN);
  reset_run_state();
  std::string err;
  if (!choose_key(cl.key, &err)) {
    report(err);
    return 2;
  }
  // Allocated before the terminal is taken over, so that a failure is reported on a terminal left alone.
  if (!allocate_run_data()) {
    report("not enough memory to start");
    return 1;
  }
  set_initial_entry();

  std::unique_ptr<con::Driver> terminal;
  if (con::driver() == nullptr) {
    terminal = con::start_terminal(&err);
    if (!terminal) {
      free_run_data();
      report(err);
      return 1;
    }
    // A terminal that goes away, or a signal to end, keeps an unsaved log in a recovery file.
    con::set_hangup_hook(recovery_hook);
  }

  con::text_info mode{};
  con::gettextinfo(&mode);
  myio1::maxx = mode.screenwidth;
  myio1::maxy = mode.screenheight;
  con::directvideo = 1;
  con::textcolor(15);
  con::textbackground(1);
  fill_entry_fields();
  build_menu_tree();
  myio1::fill_win(1, 1, 80, 25, 176, myio1::c2a(7, 1));
  myio1::menu_h(&g_menus.bar);

  // The bar's loop has ended (Alt+keypad 45): the screen goes back to black, nothing is saved.
  con::window(1, 1, 80, 25);
  con::textcolor(15);
  con::textbackground(0);
  if (terminal) con::set_hangup_hook(nullptr);  // nothing left to keep
  free_run_data();
  con::clrscr();
  return 0;
}

}  // namespace logbook
