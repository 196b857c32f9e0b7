#include "report/serve/cmd_serve.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>

#include "base/messages.h"
#include "base/text_format.h"
#include "report/exit_status.h"
#include "report/judge/keys_file.h"
#include "report/key_option.h"
#include "report/serve/server.h"
#include "report/value_checks.h"

namespace report {

namespace {

struct ServeOptions {
  std::string data;
  std::string listen = "127.0.0.1:8080";
  std::string title = serve::kDefaultTitle;
  std::string lang = "en";
  std::string deadline;
  std::string date;
  std::string password_file;
  KeyOption key;
  std::string keys_file;
  int uploads_per_minute = 10;
  int connections_per_address = 64;
  CLI::Option* title_option = nullptr;
};

// The first line of the file, without its line end; nullopt after naming the fault on err.
std::optional<std::string> read_password(const std::string& path, std::ostream& err) {
  std::ifstream f(path, std::ios::binary);
  std::string text;
  if (f) text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  if (!f && !f.eof()) {
    err << "logbook-report serve: " << base::format(_("%s: cannot be read"), path.c_str()) << '\n';
    return std::nullopt;
  }
  text = text.substr(0, text.find('\n'));
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (text.empty()) {
    err << "logbook-report serve: "
        << base::format(_("%s: holds no password on its first line"), path.c_str()) << '\n';
    return std::nullopt;
  }
  return text;
}

int run_serve(const ServeOptions& o, std::ostream& err) {
  serve::Settings s;
  std::optional<logfile::Key> key = take_key(o.key, err);
  if (!key) return kExitTrouble;
  s.contest_key = *key;
  if (o.key.option && o.key.option->count() > 0) s.key = o.key.value;
  if (!o.keys_file.empty()) {
    judge::KeysFile keys = judge::read_keys_file(o.keys_file);
    if (!keys.error.empty()) {
      err << "logbook-report serve: " << keys.error << '\n';
      return kExitTrouble;
    }
    s.own_keys = std::move(keys.keys);
    s.keys_file = o.keys_file;
  }
  std::optional<serve::Listen> listen = serve::parse_listen(o.listen);
  if (!listen) {
    err << "logbook-report serve: "
        << base::format(_("--listen %s: not HOST:PORT with PORT 0 to 65535"), o.listen.c_str()) << '\n';
    return kExitTrouble;
  }
  s.host = listen->host;
  s.port = listen->port;
  if (!o.deadline.empty()) {
    s.deadline = serve::parse_deadline(o.deadline);
    if (!s.deadline) {
      err << "logbook-report serve: "
          << base::format(_("--deadline %s: not a time YYYY-MM-DDTHH:MMZ (UTC)"), o.deadline.c_str()) << '\n';
      return kExitTrouble;
    }
  }
  if (!o.password_file.empty()) {
    s.password = read_password(o.password_file, err);
    if (!s.password) return kExitTrouble;
  }
  s.data = o.data;
  while (s.data.size() > 1 && s.data.back() == '/') s.data.pop_back();
  s.title = o.title;
  s.lang = o.lang;
  s.title_given = o.title_option && o.title_option->count() > 0;
  s.date = o.date;
  s.uploads_per_minute = o.uploads_per_minute;
  s.connections_per_address = o.connections_per_address;
  return serve::serve(s, err);
}

}  // namespace

namespace serve {

std::optional<std::time_t> parse_deadline(const std::string& text) {
  int y, mo, d, h, mi;
  char z = 0;
  int used = 0;
  if (text.size() != 17 ||
      std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d%c%n", &y, &mo, &d, &h, &mi, &z, &used) != 6 ||
      used != 17 || z != 'Z' || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':')
    return std::nullopt;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || (mo == 2 && d == 29 && !leap) ||
      h > 23 || mi > 59)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  return timegm(&tm);
}

std::optional<Listen> parse_listen(const std::string& text) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  Listen l;
  l.host = text.substr(0, colon);
  if (l.host.front() == '[') {
    if (l.host.size() < 3 || l.host.back() != ']') return std::nullopt;
    l.host = l.host.substr(1, l.host.size() - 2);
  } else if (l.host.find(':') != std::string::npos) {
    return std::nullopt;
  }
  std::string port = text.substr(colon + 1);
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  l.port = std::stoi(port);
  if (l.port > 65535) return std::nullopt;
  return l;
}

}  // namespace serve

Command add_serve(CLI::App& parent) {
  auto o = std::make_shared<ServeOptions>();
  CLI::App& app = add_subcommand(
      parent, "serve", _("Run the contest's log robot (a web server)"),
      _("Teams open the page / in a browser and upload their report file (at most 64 KiB): it is decoded "
        "with the key and checked as check does; a readable file is accepted whatever its findings, which "
        "are shown line by line with a receipt (submission number, team, time, SHA-256) once the file and "
        "its row are on disk; the latest submission of a team counts unless the judges pin another. A file "
        "that cannot be decoded is refused with the reason. From one address at most --uploads-per-minute "
        "uploads a minute are taken (429); after --deadline every upload is refused (403). The page "
        "/received shows everyone each team's latest submission and whether it was checked without "
        "errors.\n\nThe judges' pages under /judge/ (HTTP Basic, user judge, the password from "
        "--judge-password-file; refused without it) list every team's submissions with check's counts and "
        "findings, download each file and pin the submission of a team that counts. Judge now runs the judge "
        "on the files that count and shows the results to the judges only; Publish makes that set public "
        "(results.html, results.txt and results.csv under /results/), the UBN reports staying for the "
        "judges.\n\nEverything is kept under --data DIR: submissions.sqlite (one row per upload), "
        "files/SHA256.log (every file by its content), current/CALL.log (each team's file that counts), "
        "draft/ (results not yet published) and results/. Started again on the same DIR the robot goes on "
        "where it stopped. It speaks plain HTTP: for the internet put it behind a reverse proxy with TLS. "
        "Each request gets a line on standard error (time, address, method, path, status, bytes, "
        "duration).\n\nExit status: 0 when SIGTERM or SIGINT ended it; 2 for a usage error, a data directory "
        "that cannot be used, a password file that cannot be read or an address it cannot listen on."),
      false);
  app.add_option("--data", o->data, wrap_help(_("Directory that keeps everything (made when missing)")))
      ->required()
      ->type_name(N_("DIR"));
  app.add_option("--listen", o->listen,
                 wrap_help(_("Address and port to listen on (default 127.0.0.1:8080; port 0: any free one, "
                             "named on standard error)")))
      ->type_name(N_("HOST:PORT"));
  o->title_option =
      app.add_option(
             "--title", o->title,
             wrap_help(_("The contest's name at the top of every page and of the results Judge now makes")))
          ->type_name(N_("TEXT"));
  app.add_option(
         "--lang", o->lang,
         wrap_help(_("Language of the pages for a browser that asks for neither ru nor en, and of the "
                     "results Judge now makes: en (default) or ru; each page links to the other")))
      ->check(one_of({"en", "ru"}))
      ->type_name("en|ru");
  app.add_option("--date", o->date, wrap_help(_("The contest's date, under the title of the results")))
      ->type_name(N_("TEXT"));
  app.add_option("--deadline", o->deadline, wrap_help(_("Time (UTC) from which uploads are refused")))
      ->type_name("YYYY-MM-DDTHH:MMZ");
  app.add_option(
         "--judge-password-file", o->password_file,
         wrap_help(_("File whose first line is the judges' password; without it the judges' pages are "
                     "refused")))
      ->type_name(N_("FILE"));
  add_key_option(app, o->key);
  app.add_option("--keys", o->keys_file,
                 wrap_help(_("File of the teams' own keys, lines \"CALL.log KEY\" (# begins a comment): a "
                             "team's file is read with its own key, the others with the contest's")))
      ->type_name(N_("FILE"));
  app.add_option("--uploads-per-minute", o->uploads_per_minute,
                 wrap_help(_("Uploads taken from one address a minute (default 10; 0: no limit)")))
      ->check(whole_number_within(0, 100000))
      ->type_name("N");
  app.add_option("--connections-per-address", o->connections_per_address,
                 wrap_help(_("Connections open at once from one address (default 64); behind a reverse proxy "
                             "every client has the proxy's address")))
      ->check(whole_number_within(1, 1000))
      ->type_name("N");
  return {&app, [o](std::ostream&, std::ostream& err) { return run_serve(*o, err); }};
}

}  // namespace report
