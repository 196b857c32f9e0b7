#include "report/serve/http.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "base/messages.h"
#include "base/text_format.h"

namespace report::serve {

namespace {

using Clock = std::chrono::steady_clock;

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string address_text(const sockaddr* sa) {
  char buf[INET6_ADDRSTRLEN] = "-";
  if (sa && sa->sa_family == AF_INET)
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, buf, sizeof buf);
  else if (sa && sa->sa_family == AF_INET6)
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, buf, sizeof buf);
  return buf;
}

// Where a connection is: waiting for a request head, reading a body, or answering.
enum class Stage { head, body, answer };

struct Connection {
  int fd = -1;
  std::string address;
  Stage stage = Stage::head;
  Clock::time_point since;  // the stage's start
  std::size_t body_bytes = 0;
  const char* ended = nullptr;  // why the robot ended it, once it did
};

struct Exchange {
  Request request;
  Response response;
  bool routed = false;     // the head reached the robot
  bool answering = false;  // counted among the answers stop() waits for
  bool answered = false;   // a response was queued
  Clock::time_point head_in;
  Connection* connection = nullptr;
};

}  // namespace

std::string Request::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (same_name(k, name)) return v;
  return {};
}

bool Request::has_header(std::string_view name) const {
  for (const auto& h : headers)
    if (same_name(h.first, name)) return true;
  return false;
}

struct HttpServer::State {
  Limits limits;
  Hooks hooks;
  MHD_Daemon* daemon = nullptr;
  int port = 0;

  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false, reaper_done = false;
  int answering = 0;
  std::map<Connection*, std::unique_ptr<Connection>> connections;
  // Sockets closed with the client's bytes still coming (a head too large, a body refused unread): kept
  // open a moment and read into nothing, so that the client reads the answer before a reset can drop it.
  std::vector<std::pair<int, Clock::time_point>> lingering;
  std::thread reaper;

  static constexpr std::size_t kMaxLingering = 64;
  static constexpr std::chrono::seconds kLinger{2};

  void linger(int fd) {
    int pending = 0;
    if (fd < 0 || ::ioctl(fd, FIONREAD, &pending) != 0 || pending == 0) return;
    std::lock_guard<std::mutex> lock(mutex);
    if (lingering.size() >= kMaxLingering) return;
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return;
    ::shutdown(copy, SHUT_WR);
    lingering.emplace_back(copy, Clock::now() + kLinger);
  }

  // Under the mutex: reads what has come on the lingering sockets; closes those whose time is up or whose
  // client has closed.
  void drain(Clock::time_point now) {
    static char sink[65536];
    for (auto it = lingering.begin(); it != lingering.end();) {
      ssize_t n = 1;
      for (int i = 0; i < 4 && n > 0; ++i) n = ::recv(it->first, sink, sizeof sink, MSG_DONTWAIT);
      bool closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
      if (closed || now >= it->second) {
        ::close(it->first);
        it = lingering.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Ends connections past their deadline: a shutdown of the socket, which the library then sees as the
  // client's end and closes. The socket stays the library's until it closes it, after our note of that.
  void reap() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!reaper_done) {
      changed.wait_for(lock, std::chrono::milliseconds(lingering.empty() ? 200 : 20));
      Clock::time_point now = Clock::now();
      drain(now);
      for (auto& [key, c] : connections) {
        if (c->ended) continue;
        auto age = now - c->since;
        if (c->stage == Stage::head && age > limits.head_deadline) {
          c->ended = "the request head did not come in time";
        } else if (c->stage == Stage::body && age > limits.body_grace) {
          double seconds = std::chrono::duration<double>(age - limits.body_grace).count();
          if (static_cast<double>(c->body_bytes) <
              seconds * static_cast<double>(limits.body_bytes_per_second))
            c->ended = "the request body came too slowly";
        }
        if (c->ended) ::shutdown(c->fd, SHUT_RDWR);
      }
    }
  }

  static void queue(MHD_Connection* mc, const Response& r) {
    MHD_Response* res = MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()),
                                                        MHD_RESPMEM_MUST_COPY);
    if (!r.content_type.empty()) MHD_add_response_header(res, "Content-Type", r.content_type.c_str());
    for (const auto& [k, v] : r.headers) MHD_add_response_header(res, k.c_str(), v.c_str());
    // One request a connection: the server closes it when the answer is sent, so that a connection
    // counts against its address no longer than its request, and a body left unread is never taken for
    // the next request.
    MHD_add_response_header(res, "Connection", "close");
    MHD_queue_response(mc, static_cast<unsigned>(r.status), res);
    MHD_destroy_response(res);
  }

  MHD_Result answer(MHD_Connection* mc, Exchange& x, Response r) {
    x.response = std::move(r);
    x.answered = true;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (x.connection) {
        x.connection->stage = Stage::answer;
        x.connection->since = Clock::now();
      }
    }
    queue(mc, x.response);
    return MHD_YES;
  }

  MHD_Result on_request(MHD_Connection* mc, const char* url, const char* method, const char* version,
                        const char* data, std::size_t* size, void** context) {
    auto* x = static_cast<Exchange*>(*context);
    if (!x) return MHD_NO;
    if (!x->routed) {
      x->routed = true;
      x->head_in = Clock::now();
      Request& q = x->request;
      q.method = method;
      q.path = url;
      q.version = version;
      MHD_get_connection_values(
          mc, MHD_HEADER_KIND,
          [](void* cls, MHD_ValueKind, const char* k, const char* v) {
            static_cast<Request*>(cls)->headers.emplace_back(k, v ? v : "");
            return MHD_YES;
          },
          &q);
      MHD_get_connection_values(
          mc, MHD_GET_ARGUMENT_KIND,
          [](void* cls, MHD_ValueKind, const char* k, const char* v) {
            static_cast<Request*>(cls)->query.emplace_back(k, v ? v : "");
            return MHD_YES;
          },
          &q);
      if (const MHD_ConnectionInfo* ci = MHD_get_connection_info(mc, MHD_CONNECTION_INFO_SOCKET_CONTEXT))
        x->connection = static_cast<Connection*>(ci->socket_context);
      if (const MHD_ConnectionInfo* ci = MHD_get_connection_info(mc, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
        q.remote_addr = address_text(ci->client_addr);
      bool stop_now;
      {
        std::lock_guard<std::mutex> lock(mutex);
        stop_now = stopping;
        if (x->connection) {
          x->connection->stage = Stage::body;
          x->connection->since = x->head_in;
          x->connection->body_bytes = 0;
        }
      }
      if (stop_now) return answer(mc, *x, hooks.error_page(503));
      if (q.headers.size() > static_cast<std::size_t>(limits.max_header_fields))
        return answer(mc, *x, hooks.error_page(431));
      if (!q.has_header("Host")) return answer(mc, *x, hooks.error_page(400));
      if (std::optional<Response> early = hooks.early(q)) return answer(mc, *x, std::move(*early));
      return MHD_YES;
    }
    if (*size > 0) {
      if (x->request.body.size() + *size > limits.max_body) return MHD_NO;
      x->request.body.append(data, *size);
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (x->connection) x->connection->body_bytes = x->request.body.size();
      }
      *size = 0;
      return MHD_YES;
    }
    bool stop_now;
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop_now = stopping;
      if (!stop_now) {
        x->answering = true;
        ++answering;
      }
    }
    // answer() takes the mutex itself: a body that ends while the server stops is refused outside it.
    if (stop_now) return answer(mc, *x, hooks.error_page(503));
    return answer(mc, *x, hooks.handler(x->request));
  }

  void on_completed(MHD_Connection* mc, void** context, MHD_RequestTerminationCode toe) {
    std::unique_ptr<Exchange> x(static_cast<Exchange*>(*context));
    *context = nullptr;
    if (!x) return;
    if (!x->connection)
      if (const MHD_ConnectionInfo* ci = MHD_get_connection_info(mc, MHD_CONNECTION_INFO_SOCKET_CONTEXT))
        x->connection = static_cast<Connection*>(ci->socket_context);
    std::string address;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (x->answering && --answering == 0) changed.notify_all();
      if (x->connection) {
        address = x->connection->address;
        x->connection->stage = Stage::head;
        x->connection->since = Clock::now();
      }
    }
    if (!x->routed) {
      hooks.note(address, "a request refused as it came (malformed, too large a head, or cut short): " +
                              x->request.path);
    } else if (!x->answered) {
      hooks.note(x->request.remote_addr, "a request cut short: " + x->request.method + " " + x->request.path);
    } else {
      if (toe != MHD_REQUEST_TERMINATED_COMPLETED_OK)
        hooks.note(x->request.remote_addr,
                   "the answer to " + x->request.method + " " + x->request.path + " was not received whole");
      hooks.log(x->request, x->response,
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - x->head_in));
    }
  }

  void on_connection(MHD_Connection* mc, void** context, MHD_ConnectionNotificationCode code) {
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      auto c = std::make_unique<Connection>();
      if (const MHD_ConnectionInfo* ci = MHD_get_connection_info(mc, MHD_CONNECTION_INFO_CONNECTION_FD))
        c->fd = ci->connect_fd;
      if (const MHD_ConnectionInfo* ci = MHD_get_connection_info(mc, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
        c->address = address_text(ci->client_addr);
      c->since = Clock::now();
      *context = c.get();
      std::lock_guard<std::mutex> lock(mutex);
      connections.emplace(c.get(), std::move(c));
      return;
    }
    std::unique_ptr<Connection> c;
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = connections.find(static_cast<Connection*>(*context));
      if (it == connections.end()) return;
      c = std::move(it->second);
      connections.erase(it);
    }
    *context = nullptr;
    if (!c->ended) linger(c->fd);
    if (c->ended) hooks.note(c->address, std::string("connection ended: ") + c->ended);
  }
};

std::unique_ptr<HttpServer> HttpServer::start(const std::string& host, int port, const Limits& limits,
                                              Hooks hooks, std::string& error) {
  auto st = std::make_unique<State>();
  st->limits = limits;
  st->hooks = std::move(hooks);
  sockaddr_storage addr{};
  socklen_t addr_len = 0;
  unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC;
  if (host.find(':') != std::string::npos) {
    auto* a6 = reinterpret_cast<sockaddr_in6*>(&addr);
    a6->sin6_family = AF_INET6;
    a6->sin6_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET6, host.c_str(), &a6->sin6_addr) != 1) {
      error = base::format(_("not an IPv6 address: %s"), host.c_str());
      return nullptr;
    }
    addr_len = sizeof *a6;
    flags |= MHD_USE_IPv6;
  } else {
    auto* a4 = reinterpret_cast<sockaddr_in*>(&addr);
    a4->sin_family = AF_INET;
    a4->sin_port = htons(static_cast<uint16_t>(port));
    if (host == "localhost") {
      a4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    } else if (::inet_pton(AF_INET, host.c_str(), &a4->sin_addr) != 1) {
      error = base::format(_("not an IPv4 address: %s"), host.c_str());
      return nullptr;
    }
    addr_len = sizeof *a4;
  }
  (void)addr_len;
  State* s = st.get();
  MHD_AccessHandlerCallback on_request = [](void* cls, MHD_Connection* mc, const char* url,
                                            const char* method, const char* version, const char* data,
                                            std::size_t* size, void** context) {
    return static_cast<State*>(cls)->on_request(mc, url, method, version, data, size, context);
  };
  MHD_RequestCompletedCallback on_completed = [](void* cls, MHD_Connection* mc, void** context,
                                                 MHD_RequestTerminationCode toe) {
    static_cast<State*>(cls)->on_completed(mc, context, toe);
  };
  MHD_NotifyConnectionCallback on_connection = [](void* cls, MHD_Connection* mc, void** context,
                                                  MHD_ConnectionNotificationCode code) {
    static_cast<State*>(cls)->on_connection(mc, context, code);
  };
  using UriLog = void* (*)(void*, const char*, MHD_Connection*);
  UriLog on_uri = [](void*, const char* uri, MHD_Connection*) -> void* {
    auto* x = new Exchange;
    x->request.path = uri ? uri : "";
    return x;
  };
  st->daemon =
      MHD_start_daemon(flags, static_cast<uint16_t>(port), nullptr, nullptr, on_request, s,            //
                       MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&addr),                       //
                       MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(limits.threads),             //
                       MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(limits.connections),         //
                       MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(limits.per_address),  //
                       MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits.head_memory,                         //
                       MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(limits.idle.count()),      //
                       MHD_OPTION_NOTIFY_COMPLETED, on_completed, s,                                   //
                       MHD_OPTION_NOTIFY_CONNECTION, on_connection, s,                                 //
                       MHD_OPTION_URI_LOG_CALLBACK, on_uri, s,                                         //
                       MHD_OPTION_LISTENING_ADDRESS_REUSE, 1u,                                         //
                       MHD_OPTION_END);
  if (!st->daemon) {
    error = std::strerror(errno);
    return nullptr;
  }
  if (const MHD_DaemonInfo* di = MHD_get_daemon_info(st->daemon, MHD_DAEMON_INFO_BIND_PORT))
    st->port = di->port;
  st->reaper = std::thread([s] { s->reap(); });
  return std::unique_ptr<HttpServer>(new HttpServer(std::move(st)));
}

HttpServer::HttpServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

HttpServer::~HttpServer() {
  stop(std::chrono::milliseconds(0));
}

int HttpServer::port() const {
  return state_->port;
}

void HttpServer::stop(std::chrono::milliseconds grace) {
  State& s = *state_;
  if (!s.daemon) return;
  MHD_socket listener = MHD_quiesce_daemon(s.daemon);
  {
    std::unique_lock<std::mutex> lock(s.mutex);
    s.stopping = true;
    s.changed.wait_for(lock, grace, [&] { return s.answering == 0; });
  }
  MHD_stop_daemon(s.daemon);
  s.daemon = nullptr;
  if (listener != MHD_INVALID_SOCKET) ::close(listener);
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.reaper_done = true;
    for (const auto& l : s.lingering) ::close(l.first);
    s.lingering.clear();
  }
  s.changed.notify_all();
  if (s.reaper.joinable()) s.reaper.join();
}

}  // namespace report::serve
