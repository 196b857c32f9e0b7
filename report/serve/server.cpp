#include "report/serve/server.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <regex>
#include <thread>

#include "base/messages.h"
#include "base/shown_name.h"
#include "base/text_format.h"
#include "report/exit_status.h"
#include "report/language.h"
#include "report/serve/form.h"
#include "report/serve/http.h"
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
constexpr const char* kText = "text/plain; charset=utf-8";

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

bool base_is_basic(const std::string& scheme) {
  std::string s = scheme;
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s == "basic";
}

// The user:password of an Authorization: Basic header; empty when there is none or it is malformed.
std::string basic_credentials(const Request& req) {
  std::string h = req.header("Authorization");
  // The scheme's name is case-insensitive (RFC 7617); blanks may follow it.
  std::size_t space = h.find(' ');
  if (space != 5 || !base_is_basic(h.substr(0, 5))) return {};
  std::string b64 = h.substr(space);
  while (!b64.empty() && b64.front() == ' ') b64.erase(0, 1);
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
    case 431:
      return "Request Header Fields Too Large";
    case 503:
      return "Service Unavailable";
    default:
      return status >= 500 ? "Server Error" : "Error";
  }
}

// The Content-Length a request declares; 0 without one (a malformed one is the server's to refuse).
unsigned long long declared_length(const Request& req) {
  std::string v = req.header("Content-Length");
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
        wrong_passwords_(kWrongPasswords),
        russian_(language_of("ru")) {}

  // Every answer carries the same guards: no script, no sniffing, no framing, no referrer to other sites
  // (same-origin rather than no-referrer: with no-referrer a browser sends "Origin: null" for the judges'
  // own forms, and the Origin check would refuse them).
  static Response guarded(Response r) {
    r.headers.insert(r.headers.begin(), {{"Content-Security-Policy", kPolicy},
                                         {"X-Content-Type-Options", "nosniff"},
                                         {"Referrer-Policy", "same-origin"},
                                         {"X-Frame-Options", "DENY"}});
    return r;
  }

  // The answers given before a body is read: a body without a declared length or with one too large, an
  // upload after the deadline, one too many from an address.
  std::optional<Response> before(const Request& req) {
    std::optional<Response> r = refused_unread(req);
    if (r) *r = guarded(std::move(*r));
    return r;
  }

  Response route(const Request& req) {
    try {
      return guarded(dispatch(req));
    } catch (const std::exception& e) {
      log("logbook-report serve: internal error: " + std::string(e.what()));
    }
    return guarded(html(500, message_page(contest(&req), N_("500 Internal Server Error"),
                                          N_("The request could not be served."))));
  }

  Response error_page(int status) {
    std::string heading = std::to_string(status) + " " + status_text(status);
    std::string text = status == 431 ? N_("The request's header fields are too many or too large.")
                       : status == 503
                           ? N_("The robot is stopping. Please send your report again in a minute.")
                       : status == 413 ? too_large_text()
                                       : N_("The request could not be served.");
    return guarded(html(status, message_page(contest(nullptr), heading, text)));
  }

  void log_request(const Request& req, const Response& res, std::chrono::microseconds took) {
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1fms", static_cast<double>(took.count()) / 1000.0);
    log(utc_text(std::time(nullptr), "%Y-%m-%dT%H:%M:%SZ") + " " + req.remote_addr + " " +
        base::shown_name(req.method) + " " + base::shown_name(req.path) + " " + std::to_string(res.status) +
        " " + std::to_string(res.body.size()) + " " + ms + res_note(res));
  }

  void note(const std::string& address, const std::string& why) {
    log(utc_text(std::time(nullptr), "%Y-%m-%dT%H:%M:%SZ") + " " + (address.empty() ? "-" : address) + " " +
        base::shown_name(why));
  }

  void log(const std::string& line) {
    std::lock_guard<std::mutex> lock(log_mutex_);
    err_ << line << '\n' << std::flush;
  }

 private:
  static std::string res_note(const Response& res) { return res.log_note.empty() ? "" : " " + res.log_note; }

  Response dispatch(const Request& req) {
    const std::string& p = req.path;
    bool get = req.method == "GET" || req.method == "HEAD", post = req.method == "POST";
    std::smatch m;
    if (p == "/") return get ? html(200, team_page(contest(&req))) : not_allowed(req);
    if (p == "/upload") return post ? upload(req) : not_allowed(req);
    if (p == "/received") return get ? received(req) : not_allowed(req);
    if (p == "/judge" || p == "/results") return get ? redirect(p + "/") : not_allowed(req);
    if (p == "/judge/") return get ? judged(req, [&] { return judges(req); }) : not_allowed(req);
    static const std::regex file_path(R"(/judge/file/(\d{1,15}))");
    if (std::regex_match(p, m, file_path)) {
      std::string id = m[1];
      return get ? judged(req, [&] { return download(req, id); }) : not_allowed(req);
    }
    static const std::regex submission_path(R"(/judge/submission/(\d{1,15}))");
    if (std::regex_match(p, m, submission_path)) {
      std::string id = m[1];
      return get ? judged(req, [&] { return submission(req, id); }) : not_allowed(req);
    }
    if (p == "/judge/run") return post ? judged(req, [&] { return judge_now(req); }) : not_allowed(req);
    if (p == "/judge/pin") return post ? judged(req, [&] { return pin(req); }) : not_allowed(req);
    if (p == "/judge/publish") return post ? judged(req, [&] { return publish(req); }) : not_allowed(req);
    static const std::regex draft_path(R"(/judge/draft/(results\.html|results\.txt|results\.csv|ubn/[^/]+))");
    if (std::regex_match(p, m, draft_path)) {
      std::string name = m[1];
      if (!get) return not_allowed(req);
      return judged(req, [&] {
        if (name.rfind("ubn/", 0) == 0 && !std::regex_match(name.substr(4), ubn_name()))
          return not_found(req);
        const char* type = name == "results.html"  ? kHtml
                           : name == "results.csv" ? "text/csv; charset=utf-8"
                                                   : kText;
        return from_dir(req, store_.draft_dir(), name, type);
      });
    }
    if (p == "/results/" || p == "/results/results.html")
      return get ? published(req, "results.html", kHtml) : not_allowed(req);
    if (p == "/results/results.txt") return get ? published(req, "results.txt", kText) : not_allowed(req);
    if (p == "/results/results.csv")
      return get ? published(req, "results.csv", "text/csv; charset=utf-8") : not_allowed(req);
    static const std::regex ubn_path(R"(/results/ubn/([^/]+))");
    if (std::regex_match(p, m, ubn_path)) {
      std::string name = m[1];
      if (!get) return not_allowed(req);
      return judged(req, [&] {
        if (!std::regex_match(name, ubn_name())) return not_found(req);
        return published(req, "ubn/" + name, kText);
      });
    }
    return not_found(req);
  }

  Response received(const Request& req) {
    std::map<std::string, ReceivedTeam> teams;  // by team, each with its latest submission
    for (Submission& s : store_.all())
      if (!s.team.empty()) teams[s.team].latest = std::move(s);
    const std::map<std::string, std::int64_t> pins = store_.pins();
    for (auto& [team, s] : store_.counting()) {
      ReceivedTeam& t = teams[team];
      t.pinned = pins.count(team) > 0 && pins.at(team) == s.id;
      if (s.id != t.latest.id) t.counts = std::move(s);
    }
    std::vector<ReceivedTeam> list;
    for (auto& [team, t] : teams) list.push_back(std::move(t));
    Response r = html(200, received_page(contest(&req), list));
    r.headers.push_back({"Cache-Control", "no-cache"});
    return r;
  }

  Response not_found(const Request& req) {
    return html(404, message_page(contest(&req), N_("404 Not Found"), N_("There is no such page.")));
  }
  Response not_allowed(const Request& req) {
    return html(
        405, message_page(contest(&req), N_("405 Method Not Allowed"), N_("That method is not taken here.")));
  }
  static Response redirect(const std::string& to) {
    Response r;
    r.status = 302;
    r.headers.push_back({"Location", to});
    return r;
  }

  // The page's language: ?lang= when it names one, else the first of ru and en in the browser's
  // Accept-Language (the one of the higher q), else --lang.
  const Language& language_for(const Request* req) const {
    const Language* russian = russian_ ? &*russian_ : &english();
    const Language* fallback = settings_.lang == "ru" ? russian : &english();
    if (req == nullptr) return *fallback;
    for (const auto& [name, value] : req->query)
      if (name == "lang" && (value == "ru" || value == "en")) return value == "ru" ? *russian : english();
    const std::string accept = req->header("Accept-Language");
    double best = 0;
    const Language* chosen = fallback;
    for (std::size_t at = 0; at < accept.size();) {
      std::size_t end = accept.find(',', at);
      if (end == std::string::npos) end = accept.size();
      std::string item = accept.substr(at, end - at);
      at = end + 1;
      item.erase(0, item.find_first_not_of(' '));
      std::string tag = item.substr(0, item.find(';'));
      for (char& ch : tag) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
      double q = 1;
      if (std::size_t qs = item.find(";q="); qs != std::string::npos) q = std::atof(item.c_str() + qs + 3);
      const bool ru = tag == "ru" || tag.rfind("ru-", 0) == 0, en = tag == "en" || tag.rfind("en-", 0) == 0;
      if ((ru || en) && q > best) {
        best = q;
        chosen = ru ? russian : &english();
      }
    }
    return *chosen;
  }

  Contest contest(const Request* req) const {
    Contest c;
    c.language = &language_for(req);
    // The robot's own title in the page's language; a --title as the organisers wrote it.
    c.title = settings_.title == kDefaultTitle ? c.language->tr("Contest log robot") : settings_.title;
    if (settings_.deadline) {
      // The date as the page's readers write it (20.12.2026 in Russian), the time of day as it is.
      c.deadline = c.language->date(utc_text(*settings_.deadline, "%Y-%m-%d")) +
                   utc_text(*settings_.deadline, " %H:%M UTC");
      c.closed = std::time(nullptr) >= *settings_.deadline;
    }
    c.published = has_results();
    c.judges = req != nullptr && req->path.rfind("/judge/", 0) == 0;
    return c;
  }

  // In tr's language (message_page leaves a text it has no translation for as it is).
  static std::string too_large_text(const base::Tr& tr = base::Tr::english()) {
    return base::format(tr("A report file is at most %zu KiB; this one is larger."),
                        static_cast<std::size_t>(kMaxReportBytes / 1024));
  }

  static Response html(int status, const std::string& page) {
    Response r;
    r.status = status;
    r.content_type = kHtml;
    r.body = page;
    return r;
  }

  // The database went from under the robot: no upload is taken, since no receipt could be kept.
  Response lost(const Request& req, const std::string& why) {
    if (!lost_said_.exchange(true))
      log("logbook-report serve: " + why +
          ": no more uploads are taken; stop the robot, put the data "
          "directory right and start it again");
    Response r =
        html(503, message_page(contest(&req), N_("503 Service Unavailable"),
                               N_("The robot cannot store reports now, so your file was not taken and "
                                  "there is no receipt. Please tell the judges and send it again later.")));
    r.headers.push_back({"Retry-After", "300"});
    return r;
  }

  Response closed(const Request& req) {
    const Contest c = contest(&req);
    return html(
        403,
        message_page(c, N_("Uploads are closed"),
                     base::format(c.language->tr("The deadline (%s) has passed: no more reports are taken."),
                                  c.deadline.c_str())));
  }

  std::optional<Response> refused_unread(const Request& req) {
    // Every body must declare its length, and one over the limit is refused unread.
    bool body_method = req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
                       req.method == "DELETE" || req.method == "PRI";
    if (req.has_header("Transfer-Encoding") || (body_method && !req.has_header("Content-Length")))
      return html(411, message_page(contest(&req), N_("411 Length Required"),
                                    N_("A request body must give its length.")));
    if (declared_length(req) > kMaxReportBytes + kMaxFormOverhead)
      return html(413, message_page(contest(&req), N_("413 Payload Too Large"),
                                    too_large_text(contest(&req).language->tr)));
    if (req.method != "POST" || req.path != "/upload") return std::nullopt;
    if (std::string why = store_.lost(); !why.empty()) return lost(req, why);
    if (contest(&req).closed) return closed(req);
    if (!limit_.admit(req.remote_addr)) {
      const auto n = static_cast<unsigned long>(settings_.uploads_per_minute);
      Response r = html(
          429,
          message_page(contest(&req), N_("429 Too Many Requests"),
                       base::format(contest(&req).language->tr.plural(
                                        "At most %lu upload a minute is taken from one address. Please "
                                        "wait a minute.",
                                        "At most %lu uploads a minute are taken from one address. Please "
                                        "wait a minute.",
                                        n),
                                    n)));
      r.headers.push_back({"Retry-After", "60"});
      return r;
    }
    return std::nullopt;
  }

  Response upload(const Request& req) {
    if (contest(&req).closed) return closed(req);  // the deadline may have passed while the body came
    std::optional<std::map<std::string, FormField>> form =
        parse_multipart(req.header("Content-Type"), req.body);
    auto field = form ? form->find("report") : std::map<std::string, FormField>::iterator{};
    if (!form || field == form->end() || !field->second.file_name || field->second.file_name->empty())
      return html(400,
                  message_page(contest(&req), N_("No file"), N_("Choose your report file, then send it.")));
    const FormField& file = field->second;
    if (file.value.size() > kMaxReportBytes)
      return html(413, message_page(contest(&req), N_("413 Payload Too Large"),
                                    too_large_text(contest(&req).language->tr)));
    // The row keeps the findings and the refusal in English, whatever the page's language: so that a later
    // page (the judges') can word them in its own.
    const Contest here = contest(&req);
    UploadVerdict v =
        judge_upload(file.value, settings_.contest_key, settings_.own_keys, settings_.check, *file.file_name);
    Submission s;
    // A refused file the judge takes as a team's report not checked keeps that team (while its file is kept).
    const bool kept = v.accepted || store_.keeps_refused_file(req.remote_addr);
    s.team = v.accepted ? v.team : kept ? v.not_checked : std::string();
    s.file_name = file.file_name->substr(0, 255);
    s.received = utc_text(std::time(nullptr), "%Y-%m-%dT%H:%M:%SZ");
    s.size = static_cast<std::int64_t>(file.value.size());
    s.sha256 = sha256_hex(file.value);
    s.status = v.accepted ? "accepted" : v.reason;
    s.errors = v.errors;
    s.warnings = v.warnings;
    s.findings = v.findings;
    s.address = req.remote_addr;
    std::string why = store_.add(s, file.value);
    if (!why.empty() && !store_.lost().empty()) return lost(req, why);
    if (!why.empty()) {
      log("logbook-report serve: " + req.remote_addr + ": cannot store an upload: " + why);
      return html(500,
                  message_page(contest(&req), N_("Not stored"),
                               N_("The report could not be stored, so there is no receipt. Please send it "
                                  "again later.")));
    }
    std::optional<UploadVerdict> shown;
    if (here.language->code != "en") shown = checked_in(file.value, s.file_name, here);
    std::optional<std::int64_t> pinned;
    if (v.accepted) {
      const std::map<std::string, std::int64_t> pins = store_.pins();
      if (auto p = pins.find(s.team); p != pins.end() && p->second != s.id) pinned = p->second;
    }
    Response r = v.accepted ? html(200, receipt_page(here, s, shown ? &*shown : &v, pinned))
                            : html(422, refused_page(here, s, shown ? &*shown : nullptr, kept));
    r.log_note = "#" + std::to_string(s.id) + " " + (s.team.empty() ? "-" : s.team);
    return r;
  }

  // check's verdict on bytes with the findings in the page's language.
  UploadVerdict checked_in(const std::string& bytes, const std::string& file_name,
                           const Contest& page) const {
    CheckOptions check = settings_.check;
    check.tr = &page.language->tr;
    return judge_upload(bytes, settings_.contest_key, settings_.own_keys, check, file_name);
  }

  // A stored submission's findings, or its refusal, checked again in the page's language: only when the
  // check today finds what the row holds (the same key, the same options), so that the page shows what
  // the team was told.
  std::optional<UploadVerdict> checked_again(const Submission& s, const Contest& page) const {
    std::optional<std::string> bytes = store_.file_bytes(s.sha256);
    if (!bytes) return std::nullopt;
    UploadVerdict english =
        judge_upload(*bytes, settings_.contest_key, settings_.own_keys, settings_.check, s.file_name);
    if (english.accepted != s.accepted() ||
        (s.accepted() ? english.findings != s.findings : english.reason != s.status))
      return std::nullopt;
    if (page.language->code == "en") return english;
    return checked_in(*bytes, s.file_name, page);
  }

  Response submission(const Request& req, const std::string& id_text) {
    std::optional<Submission> s = store_.find(std::stoll(id_text));
    if (!s)
      return html(404, message_page(contest(&req), N_("404 Not Found"), N_("There is no such submission.")));
    const Contest here = contest(&req);
    std::optional<UploadVerdict> checked = checked_again(*s, here);
    return html(200, submission_page(here, *s, checked ? &*checked : nullptr));
  }

  template <class F>
  Response judged(const Request& req, F&& page) {
    Response r;
    if (!settings_.password) {
      r = html(403, message_page(contest(&req), N_("403 Forbidden"),
                                 N_("The judges' pages are off: the robot was started without a judges' "
                                    "password.")));
    } else if (wrong_passwords_.full(req.remote_addr)) {
      r = html(429, message_page(contest(&req), N_("429 Too Many Requests"),
                                 N_("Too many wrong passwords from this address. Please wait a minute.")));
      r.headers.push_back({"Retry-After", "60"});
    } else if (same_secret(basic_credentials(req), "judge:" + *settings_.password)) {
      r = page();
    } else {
      if (req.has_header("Authorization")) {
        wrong_passwords_.admit(req.remote_addr);
        log("logbook-report serve: " + req.remote_addr + ": a wrong judges' password");
      }
      r = html(401, message_page(contest(&req), N_("401 Unauthorized"),
                                 N_("The judges' pages need the user judge and its password.")));
      r.headers.push_back({"WWW-Authenticate", "Basic realm=\"judges\", charset=\"UTF-8\""});
    }
    r.headers.push_back({"Cache-Control", "no-store"});
    return r;
  }

  Response judges(const Request& req) {
    JudgesView view;
    for (const auto& [k, v] : req.query) {
      if (k == "team") view.team = v;
      if (k == "refused") view.all_refused = v == "all";
    }
    ResultsState results;
    results.published = has_results();
    results.draft = has_draft();
    if (results.draft) {
      results.publish_token = new_token(kPublish);
      results.draft_set = draft_set();
      results.draft_ubn = ubn_files(store_.draft_dir() + "/ubn");
    }
    return html(200, judges_page(contest(&req), store_.all(), store_.pins(), new_token(kJudge), results,
                                 ubn_files(store_.results_dir() + "/ubn"), view));
  }

  // A form token for one view of the judges' page: good for kTokenLife, the last kTokens of them kept.
  // The forms' purposes: a token of one form does not work for another.
  static constexpr const char* kJudge = "judge";
  static constexpr const char* kPublish = "publish";

  std::string new_token(const char* purpose) {
    std::lock_guard<std::mutex> lock(token_mutex_);
    auto now = Clock::now();
    while (!tokens_.empty() && (tokens_.size() >= kTokens || now - tokens_.front().when > kTokenLife))
      tokens_.erase(tokens_.begin());
    tokens_.push_back({random_token(), purpose, now});
    return tokens_.back().token;
  }

  // The form's token is one this robot gave for a page view and not yet used, and a browser that names the
  // page's origin names this robot's. A token is used up by the form it came with: a second post of it
  // (the Back button, a second click) is answered with the form afresh (again, when it can be sent again).
  // button: the form's button, as the 403 page names it.
  std::optional<Response> bad_form(const Request& req, const std::map<std::string, std::string>& form,
                                   const char* button, const char* purpose,
                                   std::optional<FreshForm> again = std::nullopt) {
    std::string origin = req.header("Origin");
    std::string host = req.header("Host");
    bool same_origin = origin.empty() || origin == "http://" + host || origin == "https://" + host;
    bool known = false, used = false;
    {
      std::lock_guard<std::mutex> lock(token_mutex_);
      auto token = form.find("token");
      for (FormToken& t : tokens_) {
        if (token == form.end() || t.purpose != purpose || !same_secret(token->second, t.token) ||
            Clock::now() - t.when > kTokenLife)
          continue;
        known = true;
        used = t.used;
        if (same_origin) t.used = true;
      }
    }
    const Contest here = contest(&req);
    if (same_origin && known && !used) return std::nullopt;
    if (same_origin && known) {
      if (again) again->token = new_token(purpose);
      return html(409, sent_already_page(here, again));
    }
    const base::Tr& tr = here.language->tr;
    return html(403,
                message_page(here, N_("403 Forbidden"),
                             base::format(tr("The form's token is missing or out of date, or the form came "
                                             "from another site: open the judges' page again and press "
                                             "%s there."),
                                          tr(button))));
  }

  Response pin(const Request& req) {
    std::map<std::string, std::string> form = parse_urlencoded(req.body);
    std::string team = form["team"], id = form["submission"];
    const char* button = id == "0" ? N_("Let the latest count") : N_("Count this one");
    if (std::optional<Response> bad = bad_form(
            req, form, N_("the button"), kJudge,
            FreshForm{
                "/judge/pin", {{"team", team}, {"submission", id}}, contest(&req).language->tr(button), {}}))
      return *bad;
    if (team.empty() || id.empty() || id.size() > 15 ||
        id.find_first_not_of("0123456789") != std::string::npos)
      return html(400, message_page(contest(&req), N_("400 Bad Request"),
                                    N_("The form names no team and submission.")));
    std::string why = store_.pin(team, std::stoll(id));
    if (!why.empty())
      return html(409,
                  message_page(contest(&req), N_("Not changed"),
                               base::format(contest(&req).language->tr("The submission that counts is as it "
                                                                       "was: %s."),
                                            why.c_str())));
    log("logbook-report serve: " + req.remote_addr + ": " + base::shown_name(team) +
        (id == "0" ? std::string(": the latest submission counts") : ": submission " + id + " pinned"));
    return redirect("/judge/");
  }

  Response download(const Request& req, const std::string& id_text) {
    std::optional<Submission> s = store_.find(std::stoll(id_text));
    std::optional<std::string> bytes = s ? store_.file_bytes(s->sha256) : std::nullopt;
    if (s && !bytes && !s->accepted())
      return html(
          404, message_page(contest(&req), N_("404 Not Found"),
                            N_("This refused file was not kept: its sender had sent too many refused files "
                               "already. Its row says what it was.")));
    if (!bytes)
      return html(404, message_page(contest(&req), N_("404 Not Found"), N_("There is no such submission.")));
    std::string name =
        (s->team.empty() ? std::string("refused") : s->team) + "-" + std::to_string(s->id) + ".log";
    Response r;
    r.content_type = "application/octet-stream";
    r.body = std::move(*bytes);
    r.headers.push_back({"Content-Disposition", "attachment; filename=\"" + name + "\""});
    return r;
  }

  Response judge_now(const Request& req) {
    std::map<std::string, std::string> form = parse_urlencoded(req.body);
    if (std::optional<Response> bad =
            bad_form(req, form, N_("Judge now"), kJudge,
                     FreshForm{"/judge/run", {}, contest(&req).language->tr("Judge now"), {}}))
      return *bad;
    std::lock_guard<std::mutex> lock(judge_mutex_);
    if (store_.counting().empty()) return html(200, nothing_to_judge_page(contest(&req)));
    std::optional<std::string> title, date;
    if (settings_.title_given) title = settings_.title;
    if (!settings_.date.empty()) date = settings_.date;
    JudgeOutcome outcome = judge_current(store_.current_dir(), store_.draft_dir(), settings_.key,
                                         settings_.keys_file, store_.dir(), title, date, settings_.lang);
    log("logbook-report serve: " + req.remote_addr + ": Judge now: exit status " +
        std::to_string(outcome.status));
    return html(outcome.status == kExitOk ? 200 : 500,
                judged_page(contest(&req), outcome, outcome.status == kExitOk ? new_token(kPublish) : "",
                            draft_set()));
  }

  // The set Judge now wrote becomes the public one in one step (the two directories exchanged), then the
  // set it replaced goes.
  Response publish(const Request& req) {
    std::map<std::string, std::string> form = parse_urlencoded(req.body);
    std::optional<FreshForm> again;
    if (has_draft())
      again = FreshForm{"/judge/publish", {{"set", form["set"]}}, contest(&req).language->tr("Publish"), {}};
    if (std::optional<Response> bad = bad_form(req, form, N_("Publish"), kPublish, again)) return *bad;
    std::lock_guard<std::mutex> lock(judge_mutex_);
    if (!has_draft())
      return html(409, message_page(contest(&req), N_("Nothing to publish"),
                                    N_("Press Judge now first: there are no new results to publish.")));
    // The judges publish the set they looked at: a Judge now since the page was shown made another one.
    if (std::string set = draft_set(); form["set"] != set)
      return html(409, judged_again_page(contest(&req), new_token(kPublish), set));
    std::string draft = store_.draft_dir(), results = store_.results_dir();
    int r = ::renameat2(AT_FDCWD, draft.c_str(), AT_FDCWD, results.c_str(), RENAME_EXCHANGE);
    if (r != 0 && errno == ENOENT) r = ::rename(draft.c_str(), results.c_str());
    if (r != 0) {
      log("logbook-report serve: cannot publish: " + std::string(std::strerror(errno)));
      return html(500, message_page(contest(&req), N_("Not published"),
                                    N_("The results could not be published; the public page is as it was.")));
    }
    std::error_code ignored;
    std::filesystem::remove_all(draft, ignored);
    log("logbook-report serve: " + req.remote_addr + ": results published");
    return html(200, published_page(contest(&req)));
  }

  bool has_results() const { return ::access((store_.results_dir() + "/results.html").c_str(), R_OK) == 0; }
  bool has_draft() const { return ::access((store_.draft_dir() + "/results.html").c_str(), R_OK) == 0; }
  // Which set Judge now wrote: the SHA-256 of its three results files, so that the same results are the
  // same set across a restart.
  std::string draft_set() const {
    std::string all;
    for (const char* name : {"results.html", "results.txt", "results.csv"}) {
      std::FILE* f = std::fopen((store_.draft_dir() + "/" + name).c_str(), "rbe");
      if (!f) continue;
      char buf[65536];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) all.append(buf, n);
      std::fclose(f);
      all += '\0';
    }
    return sha256_hex(all);
  }

  Response published(const Request& req, const std::string& name, const char* type) {
    return from_dir(req, store_.results_dir(), name, type);
  }

  Response from_dir(const Request& req, const std::string& dir, const std::string& name, const char* type) {
    std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f)
      return html(404, message_page(contest(&req), N_("No results yet"),
                                    N_("The judges have not published results yet.")));
    Response r;
    r.content_type = type;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) r.body.append(buf, n);
    std::fclose(f);
    return r;
  }

  const Settings& settings_;
  Store& store_;
  std::ostream& err_;
  RateLimit limit_;
  static constexpr int kWrongPasswords = 5;  // a minute from one address; then 429
  RateLimit wrong_passwords_;
  static constexpr std::size_t kTokens = 1000;
  static constexpr std::chrono::hours kTokenLife{8};
  std::mutex token_mutex_;
  struct FormToken {
    std::string token;
    std::string purpose;
    Clock::time_point when;
    bool used = false;  // a form was sent with it: a token is taken once
  };
  std::vector<FormToken> tokens_;  // oldest first
  std::mutex log_mutex_;
  const std::optional<Language> russian_;  // the pages in Russian, from the catalogue beside the program
  std::atomic<bool> lost_said_{false};
  std::mutex judge_mutex_;  // one judge run at a time: two must not write the results over each other
};

}  // namespace

int serve(const Settings& settings, std::ostream& err) {
  std::string why;
  std::unique_ptr<Store> store =
      Store::open(settings.data, why, [&settings](const std::string& team, std::string_view bytes) {
        return current_report(team, bytes, settings.contest_key, settings.own_keys);
      });
  if (!store) {
    err << "logbook-report serve: " << why << '\n';
    return kExitTrouble;
  }
  // The signals that end the robot are taken by this thread in sigwait; every thread has them blocked.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  Robot robot(settings, *store, err);
  HttpServer::Hooks hooks;
  hooks.early = [&](const Request& req) { return robot.before(req); };
  hooks.handler = [&](const Request& req) { return robot.route(req); };
  hooks.error_page = [&](int status) { return robot.error_page(status); };
  hooks.log = [&](const Request& req, const Response& res, std::chrono::microseconds took) {
    robot.log_request(req, res, took);
  };
  hooks.note = [&](const std::string& address, const std::string& why) { robot.note(address, why); };
  Limits limits;
  limits.max_body = kMaxReportBytes + kMaxFormOverhead;
  limits.per_address = settings.connections_per_address;
  std::unique_ptr<HttpServer> http = HttpServer::start(settings.host, settings.port, limits, hooks, why);
  if (!http) {
    err << "logbook-report serve: "
        << base::format(_("cannot listen on %s:%d: %s"), settings.host.c_str(), settings.port, why.c_str())
        << '\n';
    return kExitTrouble;
  }
  std::string host = settings.host.find(':') != std::string::npos ? "[" + settings.host + "]" : settings.host;
  robot.log("logbook-report serve: listening on http://" + host + ":" + std::to_string(http->port()) + "/");
  int sig = 0;
  sigwait(&stop_signals, &sig);
  // Answers already being made are sent (an upload stored gets its receipt); then every connection goes.
  http->stop(std::chrono::milliseconds(1500));
  robot.log("logbook-report serve: stopped");
  return kExitOk;
}

}  // namespace report::serve
