// The log robot's HTTP transport, on GNU libmicrohttpd: a few threads, each an epoll loop over many
// connections, so that a connection waiting for a slow or idle client costs a socket and a small buffer,
// never a thread. Every connection has a deadline for its request head and a minimum rate for its body;
// the head is limited in size (431 from the library) and in the count of its fields (431 here);
// connections are limited per client address and in all. stop() ends it quickly whatever the clients do.
#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace report::serve {

struct Request {
  std::string method, path, version;
  std::string remote_addr;                                   // the client's address, as text
  std::vector<std::pair<std::string, std::string>> headers;  // as sent, in order
  std::vector<std::pair<std::string, std::string>> query;    // the query string, decoded
  std::string body;
  // The first field of that name, in any case; "" when there is none.
  std::string header(std::string_view name) const;
  bool has_header(std::string_view name) const;
};

struct Response {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string log_note;  // added to the request's log line (an upload's submission and team); never sent
};

struct Limits {
  std::chrono::seconds head_deadline{10};  // from the connection's start (or its previous answer)
  std::chrono::seconds idle{10};           // no byte either way for so long ends a connection
  std::size_t body_bytes_per_second = 1024;
  std::chrono::seconds body_grace{10};  // before the rate applies
  std::size_t max_body = 72 * 1024;
  std::size_t head_memory = 16 * 1024;  // per connection, for the request head
  int max_header_fields = 100;
  int per_address = 64;    // connections at once from one address
  int connections = 1000;  // connections at once in all
  int threads = 8;         // epoll loops
};

class HttpServer {
 public:
  // Called when a request's head is in, before any of its body is read: an answer refuses it unread.
  using Early = std::function<std::optional<Response>(const Request&)>;
  // Called with the whole request.
  using Handler = std::function<Response(const Request&)>;
  // The page for an answer the transport gives on its own (400, 413, 431, 503).
  using ErrorPage = std::function<Response(int status)>;
  // One line for each request answered (with the time from its head to its answer being sent) ...
  using Logger = std::function<void(const Request&, const Response&, std::chrono::microseconds took)>;
  // ... and one for each connection ended without an answer: the client's address and why.
  using Note = std::function<void(const std::string& address, const std::string& why)>;

  struct Hooks {
    Early early;
    Handler handler;
    ErrorPage error_page;
    Logger log;
    Note note;
  };

  // Listens on host:port (port 0: any free one); nullptr with error set when it cannot.
  static std::unique_ptr<HttpServer> start(const std::string& host, int port, const Limits& limits,
                                           Hooks hooks, std::string& error);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int port() const;
  // Takes no new connection and answers requests that come now 503; waits (at most grace) for the answers
  // whose handler has begun to be sent, then closes every connection.
  void stop(std::chrono::milliseconds grace);

  struct State;

 private:
  explicit HttpServer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace report::serve
