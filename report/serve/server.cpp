#include "report/serve/server.h"

#include <dirent.h>
#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <regex>
#include <thread>

#include "base/shown_name.h"
#include "report/exit_status.h"
#include "report/serve/judge_run.h"
#include "report/serve/pages.h"
#include "report/serve/rate_limit.h"
#include "report/serve/sha256.h"
#include "report/serve/store.h"
#include "report/serve/upload.h"

namespace report::serve {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPolicy = "default-src 'none'; style-src 'unsafe-inline'; img-src data:";
constexpr const char* kHtml = "text/html; charset=utf-8";

std::string utc_text(std::time_t t, const char* format) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

std::string random_token() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for the form token");
  return sha256_hex(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

// Equal strings, in a time that does not tell how much of them agreed.
bool same_secret(const std::string& a, const std::string& b) {
  std::string ha = sha256_hex(a), hb = sha256_hex(b);
  return CRYPTO_memcmp(ha.data(), hb.data(), ha.size()) == 0;
}

// The user:password of an Authorization: Basic header; empty when there is none or it is malformed.
std::string basic_credentials(const httplib::Request& req) {
  std::string h = req.get_header_value("Authorization");
  if (h.size() < 6 || h.compare(0, 6, "Basic ") != 0) return {};
  std::string b64 = h.substr(6);
  while (!b64.empty() && b64.back() == ' ') b64.pop_back();
  if (b64.empty() || b64.size() % 4 != 0 || b64.size() > 1024) return {};
  std::string out(b64.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(b64.data()), static_cast<int>(b64.size()));
  if (n < 0) return {};
  std::size_t pad = b64.size() - b64.find_last_not_of('=') - 1;
  out.resize(static_cast<std::size_t>(n) - std::min<std::size_t>(pad, 2));
  return out;
}

// The reason phrase of the statuses the robot answers with on its own.
const char* status_text(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    default:
      return status >= 500 ? "Server Error" : "Error";
  }
}

// The Content-Length a request declares; 0 without one (a malformed one is the server's to refuse).
unsigned long long declared_length(const httplib::Request& req) {
  std::string v = req.get_header_value("Content-Length");
  if (v.empty() || v.size() > 19 || v.find_first_not_of("0123456789") != std::string::npos)
    return v.size() > 19 ? ~0ULL : 0;
  return std::stoull(v);
}

// A UBN report's name as the judge writes it and as /results/ubn/ serves it: CALL.txt and the like.
const std::regex& ubn_name() {
  static const std::regex name("[A-Za-z0-9][A-Za-z0-9_-]{0,40}\\.txt");
  return name;
}

// The names of the UBN reports the judge wrote.
std::vector<std::string> ubn_files(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::regex_match(e->d_name, ubn_name())) names.push_back(e->d_name);
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Robot {
 public:
  Robot(const Settings& settings, Store& store, std::ostream& err)
      : settings_(settings),
        store_(store),
        err_(err),
        limit_(settings.uploads_per_minute),
        token_(random_token()) {}

  void install(httplib::Server& svr) {
    svr.set_default_headers({{"Content-Security-Policy", kPolicy},
                             {"X-Content-Type-Options", "nosniff"},
                             {"Referrer-Policy", "no-referrer"},
                             {"X-Frame-Options", "DENY"}});
    // A declared length above the limit is refused in the pre-routing handler, before any of the body is
    // read, and so is a body without a length; the server's own limit stands behind that. One request per
    // connection, so that a body left unread is never taken for the next request.
    svr.set_payload_max_length(kMaxReportBytes + kMaxFormOverhead);
    svr.set_keep_alive_max_count(1);
    svr.set_read_timeout(10, 0);
    svr.set_write_timeout(10, 0);
    svr.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      started(Clock::now());
      return before(req, res) ? httplib::Server::HandlerResponse::Handled
                              : httplib::Server::HandlerResponse::Unhandled;
    });
    svr.Get("/", [this](const httplib::Request&, httplib::Response& res) {
      html(res, 200, team_page(contest()));
    });
    svr.Post("/upload", [this](const httplib::Request& req, httplib::Response& res) { upload(req, res); });
    svr.Get("/judge", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/judge/"); });
    svr.Get("/judge/", [this](const httplib::Request& req, httplib::Response& res) {
      if (judge_allowed(req, res))
        html(res, 200,
             judges_page(contest(), store_.all(), token_, has_results(),
                         ubn_files(store_.results_dir() + "/ubn")));
    });
    svr.Get(R"(/judge/file/(\d{1,15}))", [this](const httplib::Request& req, httplib::Response& res) {
      if (judge_allowed(req, res)) download(req.matches[1], res);
    });
    svr.Post("/judge/run", [this](const httplib::Request& req, httplib::Response& res) {
      if (judge_allowed(req, res)) judge_now(req, res);
    });
    svr.Get("/results",
            [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/results/"); });
    svr.Get("/results/", [this](const httplib::Request&, httplib::Response& res) {
      published(res, "results.html", kHtml);
    });
    svr.Get("/results/results.html", [this](const httplib::Request&, httplib::Response& res) {
      published(res, "results.html", kHtml);
    });
    svr.Get("/results/results.txt", [this](const httplib::Request&, httplib::Response& res) {
      published(res, "results.txt", "text/plain; charset=utf-8");
    });
    svr.Get("/results/results.csv", [this](const httplib::Request&, httplib::Response& res) {
      published(res, "results.csv", "text/csv; charset=utf-8");
    });
    svr.Get(R"(/results/ubn/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
      if (!judge_allowed(req, res)) return;
      std::string name = req.matches[1];
      if (std::regex_match(name, ubn_name()))
        published(res, "ubn/" + name, "text/plain; charset=utf-8");
      else
        res.status = 404;
    });
    svr.set_error_handler([this](const httplib::Request&, httplib::Response& res) {
      if (!res.body.empty()) return;
      std::string heading = std::to_string(res.status) + " " + status_text(res.status);
      std::string text = res.status == 404   ? "There is no such page."
                         : res.status == 413 ? too_large_text()
                         : res.status == 405 ? "That method is not taken here."
                                             : "The request could not be served.";
      html(res, res.status, message_page(contest(), heading, text));
    });
    svr.set_exception_handler([this](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
      try {
        if (ep) std::rethrow_exception(ep);
      } catch (const std::exception& e) {
        log("logbook-report serve: internal error: " + std::string(e.what()));
      } catch (...) {
        log("logbook-report serve: internal error");
      }
      html(res, 500,
           message_page(contest(), "500 Internal Server Error", "The request could not be served."));
    });
    svr.set_logger(
        [this](const httplib::Request& req, const httplib::Response& res) { log_request(req, res); });
  }

  void log(const std::string& line) {
    std::lock_guard<std::mutex> lock(log_mutex_);
    err_ << line << '\n' << std::flush;
  }

 private:
  Contest contest() const {
    Contest c;
    c.title = settings_.title;
    if (settings_.deadline) {
      c.deadline = utc_text(*settings_.deadline, "%Y-%m-%d %H:%M UTC");
      c.closed = std::time(nullptr) >= *settings_.deadline;
    }
    return c;
  }

  static std::string too_large_text() {
    return "A report file is at most " + std::to_string(kMaxReportBytes / 1024) + " KiB; this one is larger.";
  }

  static void html(httplib::Response& res, int status, const std::string& page) {
    res.status = status;
    res.set_content(page, kHtml);
  }

  void closed(httplib::Response& res) {
    html(res, 403,
         message_page(contest(), "Uploads are closed",
                      "The deadline (" + contest().deadline + ") has passed: no more reports are taken."));
  }

  // The answers given before a body is read: a body without a declared length or with one too large, an
  // upload after the deadline, one too many from an address.
  bool before(const httplib::Request& req, httplib::Response& res) {
    // The server would read a body without a length, or in chunks, whole into memory whatever its size:
    // every body must declare its length, and one over the limit is refused unread.
    bool body_method = req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
                       req.method == "DELETE" || req.method == "PRI";
    if (req.has_header("Transfer-Encoding") || (body_method && !req.has_header("Content-Length"))) {
      html(res, 411, message_page(contest(), "411 Length Required", "A request body must give its length."));
      return true;
    }
    if (declared_length(req) > kMaxReportBytes + kMaxFormOverhead) {
      html(res, 413, message_page(contest(), "413 Payload Too Large", too_large_text()));
      return true;
    }
    if (req.method != "POST" || req.path != "/upload") return false;
    if (contest().closed) {
      closed(res);
      return true;
    }
    if (!limit_.admit(req.remote_addr)) {
      res.set_header("Retry-After", "60");
      html(res, 429,
           message_page(contest(), "429 Too Many Requests",
                        "At most " + std::to_string(settings_.uploads_per_minute) +
                            " uploads a minute are taken from one address. Please wait a minute."));
      return true;
    }
    return false;
  }

  void upload(const httplib::Request& req, httplib::Response& res) {
    if (contest().closed) return closed(res);  // the deadline may have passed while the body came
    if (!req.has_file("report") || req.get_file_value("report").filename.empty()) {
      html(res, 400, message_page(contest(), "No file", "Choose your report file, then send it."));
      return;
    }
    httplib::MultipartFormData file = req.get_file_value("report");
    if (file.content.size() > kMaxReportBytes) {
      html(res, 413, message_page(contest(), "413 Payload Too Large", too_large_text()));
      return;
    }
    UploadVerdict v = judge_upload(file.content, settings_.contest_key, settings_.own_keys, settings_.check);
    Submission s;
    s.team = v.team;
    s.file_name = file.filename.substr(0, 255);
    s.received = utc_text(std::time(nullptr), "%Y-%m-%dT%H:%M:%SZ");
    s.size = static_cast<std::int64_t>(file.content.size());
    s.sha256 = sha256_hex(file.content);
    s.status = v.accepted ? "accepted" : v.reason;
    s.errors = v.errors;
    s.warnings = v.warnings;
    s.findings = v.findings;
    std::string why = store_.add(s, file.content);
    if (!why.empty()) {
      log("logbook-report serve: cannot store an upload: " + why);
      html(res, 500,
           message_page(
               contest(), "Not stored",
               "The report could not be stored, so there is no receipt. Please send it again later."));
      return;
    }
    if (v.accepted)
      html(res, 200, receipt_page(contest(), s));
    else
      html(res, 422, refused_page(contest(), s));
  }

  bool judge_allowed(const httplib::Request& req, httplib::Response& res) {
    if (!settings_.password) {
      html(res, 403,
           message_page(contest(), "403 Forbidden",
                        "The judges' pages are off: the robot was started without a judges' password."));
      return false;
    }
    if (same_secret(basic_credentials(req), "judge:" + *settings_.password)) return true;
    res.set_header("WWW-Authenticate", "Basic realm=\"judges\", charset=\"UTF-8\"");
    html(res, 401,
         message_page(contest(), "401 Unauthorized",
                      "The judges' pages need the user judge and its password."));
    return false;
  }

  void download(const std::string& id_text, httplib::Response& res) {
    std::optional<Submission> s = store_.find(std::stoll(id_text));
    std::optional<std::string> bytes = s ? store_.file_bytes(s->sha256) : std::nullopt;
    if (!bytes) {
      html(res, 404, message_page(contest(), "404 Not Found", "There is no such submission."));
      return;
    }
    std::string name =
        (s->team.empty() ? std::string("refused") : s->team) + "-" + std::to_string(s->id) + ".log";
    res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
    res.set_header("Cache-Control", "no-store");
    res.set_content(*bytes, "application/octet-stream");
  }

  void judge_now(const httplib::Request& req, httplib::Response& res) {
    if (!same_secret(req.get_param_value("token"), token_)) {
      html(res, 403,
           message_page(contest(), "403 Forbidden",
                        "The form's token is missing or out of date: open the judges' page again and press "
                        "Judge now there."));
      return;
    }
    std::lock_guard<std::mutex> lock(judge_mutex_);
    JudgeOutcome outcome = judge_current(store_.current_dir(), store_.results_dir(), settings_.key,
                                         settings_.keys_file, store_.dir());
    html(res, outcome.status == kExitOk ? 200 : 500, judged_page(contest(), outcome));
  }

  bool has_results() const {
    return store_.results_dir().empty()
               ? false
               : ::access((store_.results_dir() + "/results.html").c_str(), R_OK) == 0;
  }

  void published(httplib::Response& res, const std::string& name, const char* type) {
    std::string path = store_.results_dir() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f) {
      html(res, 404, message_page(contest(), "No results yet", "The judges have not published results yet."));
      return;
    }
    std::string bytes;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
    res.set_content(bytes, type);
  }

  // A request is served by one worker thread from its routing to its log line: with a time, notes when the
  // thread's request began; without, takes that time back (nullopt when there is none).
  std::optional<Clock::time_point> started(std::optional<Clock::time_point> now) {
    std::lock_guard<std::mutex> lock(started_mutex_);
    std::thread::id me = std::this_thread::get_id();
    if (now) {
      started_[me] = *now;
      return now;
    }
    auto it = started_.find(me);
    if (it == started_.end()) return std::nullopt;
    Clock::time_point t = it->second;
    started_.erase(it);
    return t;
  }

  void log_request(const httplib::Request& req, const httplib::Response& res) {
    // A request the server refused before routing it (a malformed one) has no start of its own.
    char took[32] = "-";
    if (std::optional<Clock::time_point> start = started(std::nullopt))
      std::snprintf(took, sizeof took, "%.1fms",
                    std::chrono::duration<double, std::milli>(Clock::now() - *start).count());
    log(utc_text(std::time(nullptr), "%Y-%m-%dT%H:%M:%SZ") + " " + req.remote_addr + " " +
        base::shown_name(req.method) + " " + base::shown_name(req.path) + " " + std::to_string(res.status) +
        " " + std::to_string(res.body.size()) + " " + took);
  }

  const Settings& settings_;
  Store& store_;
  std::ostream& err_;
  RateLimit limit_;
  std::string token_;
  std::mutex log_mutex_;
  std::mutex judge_mutex_;  // one judge run at a time: two must not write the results over each other
  std::mutex started_mutex_;
  std::map<std::thread::id, Clock::time_point> started_;  // each worker's request, from its routing on
};

}  // namespace

int serve(const Settings& settings, std::ostream& err) {
  std::string why;
  std::unique_ptr<Store> store = Store::open(settings.data, why);
  if (!store) {
    err << "logbook-report serve: " << why << '\n';
    return kExitTrouble;
  }
  // The signals that end the robot are taken by one thread of their own, which stops the server; every
  // other thread has them blocked.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  httplib::Server svr;
  Robot robot(settings, *store, err);
  robot.install(svr);
  int port = settings.port;
  if (port == 0)
    port = svr.bind_to_any_port(settings.host);
  else if (!svr.bind_to_port(settings.host, port))
    port = -1;
  if (port <= 0) {
    err << "logbook-report serve: cannot listen on " << settings.host << ":" << settings.port << '\n';
    return kExitTrouble;
  }
  std::string host = settings.host.find(':') != std::string::npos ? "[" + settings.host + "]" : settings.host;
  robot.log("logbook-report serve: listening on http://" + host + ":" + std::to_string(port) + "/");
  std::atomic<bool> stopping{false}, done{false};
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    stopping = true;
    // A signal that comes before the server runs waits for it, so that stop is not lost.
    while (!svr.is_running() && !done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    svr.stop();
  });
  bool ok = svr.listen_after_bind();
  done = true;
  if (!stopping) pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  robot.log(ok || stopping ? "logbook-report serve: stopped" : "logbook-report serve: the server failed");
  return ok || stopping ? kExitOk : kExitTrouble;
}

}  // namespace report::serve
