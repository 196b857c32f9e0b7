// Runs the real logbook-report binary (or another program the tests drive, such as a browser) for
// end-to-end tests: its arguments, working directory and environment as given (LOGBOOK_KEY unset unless
// given; the C locale, so English messages, unless LANG, LC_ALL or LANGUAGE is given), standard output and
// error read back whole, and its exit status.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace report_test {

struct Run {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out, err;
};

struct RunOptions {
  std::string cwd = ".";
  std::map<std::string, std::string> env;  // set for the run; LOGBOOK_KEY is unset otherwise
  std::string stdout_path;                 // standard output to this file instead of the pipe
  std::string stdin_path = "/dev/null";    // standard input from this file
};

// The program NAME as found on PATH (the browser, pdftotext, ...); "" when it is not installed.
inline std::string on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0;;) {
    std::size_t end = dirs.find(':', start);
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

// Headless Chromium's options for a test: no first run, no network of its own, its profile in PROFILE
// (also the browser's HOME), and no sandbox as root, where Chromium refuses to run with it.
inline std::vector<std::string> headless_chromium(const std::string& profile) {
  std::vector<std::string> args = {"--headless",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + profile};
  if (::geteuid() == 0) args.push_back("--no-sandbox");
  return args;
}

inline Run run_program(const std::string& program, const std::vector<std::string>& args,
                       const RunOptions& options = {}) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(options.cwd.c_str()) != 0) _exit(127);
    unsetenv("LOGBOOK_KEY");
    unsetenv("SOURCE_DATE_EPOCH");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANGUAGE");
    setenv("LANG", "C", 1);
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    int in_fd = open(options.stdin_path.c_str(), O_RDONLY);
    if (in_fd < 0) _exit(127);
    dup2(in_fd, 0);
    int out_fd = out_pipe[1];
    if (!options.stdout_path.empty()) out_fd = open(options.stdout_path.c_str(), O_WRONLY);
    dup2(out_fd, 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    std::vector<char*> argv;
    std::string binary = program;
    argv.push_back(binary.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  Run run;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open_fds = 2;
  while (open_fds > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline Run run_report(const std::vector<std::string>& args, const RunOptions& options = {}) {
  return run_program(LOGBOOK_REPORT_BINARY, args, options);
}

}  // namespace report_test
