// server.cpp - the Studio's HTTP server: Boost.Beast on Boost.Asio, one thread for the sockets
// (Asio of Boost 1.74 needs <utility> before it with GCC 12 in C++20)
#include <utility>

#include "studio/server.h"

#include <boost/asio.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <csignal>

#include "studio/api.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using boost::system::error_code;

// Io is declared first and so destroyed last: the acceptors refer to it and must be gone before
// it. The 1 tells Asio that a single thread runs it.
struct StudioListener {
  net::io_context Io{1};
  std::vector<tcp::acceptor> Acceptors;
};

// Both are defined here because StudioListener is a complete type only in this file, and deleting
// the listener needs that.
StudioServer::StudioServer() = default;
StudioServer::~StudioServer() = default;

namespace {
// The pause between two looks for new job events; an event can reach the page about this much
// late.
constexpr auto EventPoll = std::chrono::milliseconds(50);

// Copies everything into strings of its own, so nothing points into the parsed message. A header
// the client didn't send becomes "".
StudioRequest RequestOf(const http::request<http::string_body> &R) {
  StudioRequest Request;
  Request.Method = std::string(R.method_string());
  Request.Target = std::string(R.target());
  Request.Host = std::string(R[http::field::host]);
  Request.Origin = std::string(R[http::field::origin]);
  Request.Authorization = std::string(R[http::field::authorization]);
  Request.Cookie = std::string(R[http::field::cookie]);
  Request.Body = R.body();
  return Request;
}

// Moves the body out of A, which is spent afterwards.
http::response<http::string_body> ResponseOf(StudioAnswer &A, unsigned Version, int KeepAlive) {
  http::response<http::string_body> R{static_cast<http::status>(A.Status), Version};
  R.set(http::field::server, "VELMORA Studio");
  R.set(http::field::content_type, A.ContentType);
  for (const auto &[Name, Value] : A.Headers)
    R.insert(Name, Value);
  R.body() = std::move(A.Body);
  R.keep_alive(KeepAlive);
  // Sets Content-Length from the body, so it must come after the body is in place.
  R.prepare_payload();
  return R;
}

// A short answer to a request that could not be read whole, before the connection closes.
net::awaitable<void> Refuse(beast::tcp_stream &Stream, http::status Status, const char *Why) {
  http::response<http::string_body> R{Status, 11};
  R.set(http::field::content_type, "application/json");
  // Why goes into the JSON unescaped, so it must hold no quote, backslash or control character;
  // the callers pass plain literals.
  R.body() = std::string("{\"error\":\"") + Why + "\"}";
  // The rest of the request may still be unread and would be taken for the next one, so the
  // connection can't be used again.
  R.keep_alive(false);
  R.prepare_payload();
  error_code Ec;
  co_await http::async_write(Stream, R, net::redirect_error(net::use_awaitable, Ec));
}

net::awaitable<void> StreamEvents(StudioState &State, beast::tcp_stream &Stream, int Job,
                                  std::chrono::seconds Timeout) {
  error_code Ec;
  // Written by hand because the length isn't known beforehand: there is no Content-Length, and the
  // close of the connection marks the end.
  std::string Head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: "
                     "no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
  Stream.expires_after(Timeout);
  co_await net::async_write(Stream, net::buffer(Head), net::redirect_error(net::use_awaitable, Ec));
  // How many events have gone out, handed to StudioJobEvents as the place to go on from.
  size_t Sent = 0;
  net::steady_timer Wait(Stream.get_executor());
  while (!Ec) {
    std::vector<std::string> Events;
    int Done = 0;
    if (!StudioJobEvents(State, Job, Sent, Events, Done)) break;
    std::string Text;
    for (const std::string &E : Events)
      Text += E;
    Sent += Events.size() - (Done ? 1 : 0);
    if (!Text.empty()) {
      // Renewed for each write, since the last deadline may have passed while a quiet job was
      // being polled.
      Stream.expires_after(Timeout);
      co_await net::async_write(Stream, net::buffer(Text),
                                net::redirect_error(net::use_awaitable, Ec));
    }
    // Checked after the write, so that the last events still go out.
    if (Done) break;
    Wait.expires_after(EventPoll);
    // Waiting on a timer gives the thread back to the other connections between looks.
    co_await Wait.async_wait(net::redirect_error(net::use_awaitable, Ec));
  }
}

// Serves one connection, request after request, until an error, a refusal, an event stream or the
// end of keep-alive. The socket is taken by value so that the coroutine owns it; State must
// outlive it.
net::awaitable<void> Session(StudioState &State, tcp::socket Socket) {
  beast::tcp_stream Stream(std::move(Socket));
  // Lives across requests: a read may already have brought in the start of the next one.
  beast::flat_buffer Buffer;
  const std::chrono::seconds Timeout(State.Config.RequestSeconds);
  for (;;) {
    // A parser takes one message only, so each round needs a new one.
    http::request_parser<http::string_body> Parser;
    Parser.header_limit(StudioHeaderLimit);
    // The route's own cap is known once the header is in: until then the largest of all.
    Parser.body_limit(StudioCarSetLimit);
    error_code Ec;
    // The whole request, header and body, must come within the time: a slow one is cut off.
    Stream.expires_after(Timeout);
    co_await http::async_read_header(Stream, Buffer, Parser,
                                     net::redirect_error(net::use_awaitable, Ec));
    if (Ec == http::error::body_limit) {
      co_await Refuse(Stream, http::status::payload_too_large, "body too large");
      break;
    }
    if (Ec == http::error::header_limit) {
      co_await Refuse(Stream, http::status::request_header_fields_too_large, "header too large");
      break;
    }
    if (Ec) {
      // A client that closes between requests and one that ran out of time get no answer.
      if (Ec != http::error::end_of_stream && Ec != beast::error::timeout)
        co_await Refuse(Stream, http::status::bad_request, "not an HTTP request");
      break;
    }
    const uint64_t Limit = StudioBodyLimit(std::string(Parser.get().target()));
    // A declared length is refused before the rest of the body is read. A chunked body declares
    // none, counts as 0 here and is held to the limit set below while it is read.
    if (Parser.content_length().value_or(0) > Limit) {
      co_await Refuse(Stream, http::status::payload_too_large, "body too large");
      break;
    }
    Parser.body_limit(Limit);
    co_await http::async_read(Stream, Buffer, Parser, net::redirect_error(net::use_awaitable, Ec));
    if (Ec == http::error::body_limit) {
      co_await Refuse(Stream, http::status::payload_too_large, "body too large");
      break;
    }
    if (Ec) break;
    const http::request<http::string_body> Request = Parser.release();
    // Runs on the socket thread, so all other connections wait until it returns.
    StudioAnswer Answer = StudioHandle(State, RequestOf(Request));
    if (Answer.EventsOf >= 0 && Answer.Status == 200) {
      co_await StreamEvents(State, Stream, Answer.EventsOf, Timeout);
      break;
    }
    auto Response = ResponseOf(Answer, Request.version(), Request.keep_alive());
    // Emptied only after ResponseOf has set Content-Length, so HEAD reports the length that GET
    // would send.
    if (Request.method() == http::verb::head) Response.body().clear();
    // A fresh deadline, so the handler's own time isn't taken from the write.
    Stream.expires_after(Timeout);
    co_await http::async_write(Stream, Response, net::redirect_error(net::use_awaitable, Ec));
    if (Ec || !Response.keep_alive()) break;
  }
  error_code Ignored;
  Stream.socket().shutdown(tcp::socket::shutdown_send, Ignored);
}

// Holds a reference into L.Acceptors, so that vector must not grow or shrink once StudioServe has
// started these loops.
net::awaitable<void> Accept(StudioState &State, tcp::acceptor &Acceptor) {
  for (;;) {
    error_code Ec;
    tcp::socket Socket =
        co_await Acceptor.async_accept(net::redirect_error(net::use_awaitable, Ec));
    // Closing the acceptor ends the wait with operation_aborted; is_open catches a close that
    // shows up with another result.
    if (Ec == net::error::operation_aborted || !Acceptor.is_open()) co_return;
    if (Ec) continue;
    net::co_spawn(Acceptor.get_executor(), Session(State, std::move(Socket)), net::detached);
  }
}

// Each step runs only while Ec is clear, so Ec keeps the first failure for the message. L gains an
// acceptor only when all steps succeed.
int Listen(StudioListener &L, const net::ip::address &Address, int Port, std::string &Error) {
  error_code Ec;
  tcp::acceptor Acceptor(L.Io);
  const tcp::endpoint At(Address, static_cast<unsigned short>(Port));
  Acceptor.open(At.protocol(), Ec);
  if (!Ec && Address.is_v6()) Acceptor.set_option(net::ip::v6_only(true), Ec);
#ifndef _WIN32
  // A Studio started again on its port while the last one's connections wait out their close;
  // on Windows the same option would let another program take the port, so it stays off there.
  if (!Ec) Acceptor.set_option(net::socket_base::reuse_address(true), Ec);
#endif
  if (!Ec) Acceptor.bind(At, Ec);
  if (!Ec) Acceptor.listen(net::socket_base::max_listen_connections, Ec);
  if (Ec) {
    Error = Address.to_string() + ":" + std::to_string(Port) + ": " + Ec.message();
    return 0;
  }
  L.Acceptors.push_back(std::move(Acceptor));
  return 1;
}

// Ends the pending accepts and with them the Accept loops. Acceptors aren't thread-safe, so while
// Io runs this belongs on its thread.
void CloseAll(StudioListener &L) {
  error_code Ignored;
  for (tcp::acceptor &A : L.Acceptors)
    A.close(Ignored);
}
} // namespace

int StudioOpen(StudioServer &Server, const StudioConfig &Config, std::string &Error) {
  if (!StudioPrepare(Config, Server.State, Error)) return 0;
  Server.Listener = std::make_unique<StudioListener>();
  StudioListener &L = *Server.Listener;
  if (!Listen(L, net::ip::make_address_v4("127.0.0.1"), Config.Port, Error)) return 0;
  // Read back from the socket because a configured port of 0 lets the system choose one. Index 0
  // is the IPv4 acceptor, the only one so far.
  const int Port = L.Acceptors[0].local_endpoint().port();
  Server.State.Port = Port;
  // ::1 on the same port where the system has it; a system without it keeps 127.0.0.1 alone.
  std::string NoV6;
  Listen(L, net::ip::make_address_v6("::1"), Port, NoV6);
  return 1;
}

// Blocks until a signal or StudioStop stops Io; StudioOpen must have succeeded first, as it
// creates the listener.
void StudioServe(StudioServer &Server, int CatchSignals) {
  StudioListener &L = *Server.Listener;
  for (tcp::acceptor &A : L.Acceptors)
    net::co_spawn(L.Io, Accept(Server.State, A), net::detached);
  net::signal_set Signals(L.Io);
  if (CatchSignals) {
    Signals.add(SIGINT);
    Signals.add(SIGTERM);
#ifdef SIGHUP
    Signals.add(SIGHUP);
#endif
#ifdef SIGBREAK
    Signals.add(SIGBREAK);
#endif
    Signals.async_wait([&L](const error_code &Ec, int) {
      // An error means that the wait was cancelled, not that a signal came.
      if (Ec) return;
      CloseAll(L);
      // Makes run return even with sessions still open; they aren't resumed.
      L.Io.stop();
    });
  }
  L.Io.run();
  // An install under way reaches its end before the Studio does.
  StudioFinishJobs(Server.State);
}

// Posting moves the work to the thread that runs Io, so another thread may call this. It returns
// at once, without waiting for StudioServe to end.
void StudioStop(StudioServer &Server) {
  StudioListener &L = *Server.Listener;
  net::post(L.Io, [&L] {
    CloseAll(L);
    L.Io.stop();
  });
}
