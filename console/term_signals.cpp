#include "console/term_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace con::termsig {

namespace {

constexpr int kNoted[] = {SIGTERM, SIGHUP, SIGINT, SIGWINCH, SIGTSTP, SIGCONT};
// Every other signal whose default action ends the process.
constexpr int kFatal[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGABRT, SIGQUIT, SIGSYS,
                          SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGXCPU, SIGXFSZ};

int g_pipe[2] = {-1, -1};
bool g_installed = false;

struct sigaction g_old[NSIG];
struct sigaction g_old_pipe;

// Installs the handler on s unless s was ignored when the program started (nohup, `trap '' USR1`): the
// caller wanted those signals to pass this program by, and so they do. g_old[s] keeps what was there.
void handle_unless_ignored(int s, const struct sigaction& handler) {
  sigaction(s, nullptr, &g_old[s]);
  if (!(g_old[s].sa_flags & SA_SIGINFO) && g_old[s].sa_handler == SIG_IGN) return;
  sigaction(s, &handler, nullptr);
}

// What the fatal handler puts back; only read in the handler once g_armed is set.
volatile sig_atomic_t g_armed = 0;
int g_out_fd = -1, g_tty_fd = -1;
struct termios g_modes;
char g_bytes[256];
std::size_t g_len = 0;

void on_noted(int sig) {
  int saved = errno;
  unsigned char c = static_cast<unsigned char>(sig);
  ssize_t r = write(g_pipe[1], &c, 1);  // a full pipe already holds a wake-up
  (void)r;
  errno = saved;
}

void on_fatal(int sig, siginfo_t* info, void*) {
  if (g_armed) {
    g_armed = 0;
    std::size_t done = 0;
    while (done < g_len) {
      ssize_t r = write(g_out_fd, g_bytes + done, g_len - done);
      if (r <= 0) break;
      done += static_cast<std::size_t>(r);
    }
    tcsetattr(g_tty_fd, TCSANOW, &g_modes);
  }
  // The handler that was there before (the default, or a sanitizer's) takes over. A fault from the
  // processor comes again when the instruction runs again; a signal that was sent is sent once more.
  sigaction(sig, &g_old[sig], nullptr);
  bool fault = info != nullptr && info->si_code > 0 &&
               (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL);
  if (!fault) raise(sig);
}

}  // namespace

bool install(std::string* error) {
  if (g_installed) {
    *error = "the terminal is already in use by this program";
    return false;
  }
  if (pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    *error = std::string("cannot make the signal pipe: ") + std::strerror(errno);
    return false;
  }
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;  // file and terminal calls elsewhere must not fail with EINTR
  sa.sa_handler = on_noted;
  for (int s : kNoted) handle_unless_ignored(s, sa);

  struct sigaction fatal {};
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = SA_SIGINFO;
  fatal.sa_sigaction = on_fatal;
  for (int s : kFatal) handle_unless_ignored(s, fatal);

  // A terminal that went away shows as a failed write, never as a signal that kills the program.
  struct sigaction ign {};
  sigemptyset(&ign.sa_mask);
  ign.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ign, &g_old_pipe);
  g_installed = true;
  return true;
}

void uninstall() {
  if (!g_installed) return;
  disarm();
  for (int s : kNoted) sigaction(s, &g_old[s], nullptr);
  for (int s : kFatal) sigaction(s, &g_old[s], nullptr);
  sigaction(SIGPIPE, &g_old_pipe, nullptr);
  close(g_pipe[0]);
  close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
  g_installed = false;
}

int pipe_fd() {
  return g_pipe[0];
}

int take() {
  unsigned char c = 0;
  return read(g_pipe[0], &c, 1) == 1 ? c : 0;
}

void arm(int out_fd, int tty_fd, const struct termios& modes, const std::string& bytes) {
  g_armed = 0;
  g_out_fd = out_fd;
  g_tty_fd = tty_fd;
  g_modes = modes;
  g_len = bytes.size() < sizeof g_bytes ? bytes.size() : sizeof g_bytes;
  std::memcpy(g_bytes, bytes.data(), g_len);
  g_armed = 1;
}

void disarm() {
  g_armed = 0;
}

void stop_self() {
  struct sigaction dfl {
  }, mine;
  sigemptyset(&dfl.sa_mask);
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &dfl, &mine);
  sigset_t set, old;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, &old);
  raise(SIGTSTP);  // the process stops here until it is continued
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
}

}  // namespace con::termsig
