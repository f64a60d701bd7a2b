#include "metrics/http_request.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "metrics/access_token.h"

namespace ptpdiag {
namespace {

constexpr const char* kToken = "abcdefghij-KLMNOP_0123";

struct RequestCase {
  std::string received;
  RequestState state;
  const char* status;  // the response's status line, for a request read whole
  bool tokenSet = false;
  bool bodySent = true;
};

class Requests : public testing::TestWithParam<RequestCase> {};

TEST_P(Requests, AreReadAndAnswered) {
  const RequestCase& c = GetParam();
  HttpRequest request;
  const RequestState state = ReadRequest(c.received, request);
  ASSERT_EQ(state, c.state) << c.received;
  if (state == RequestState::Incomplete) return;
  const WebAnswers answers{[] { return std::string("m 1\n"); }, [] { return std::string("{}\n"); },
                           c.tokenSet ? kToken : "", {}, {}, {}};
  const HttpAnswer answer = RespondTo(request, state, answers);
  const std::string& response = answer.Text;
  EXPECT_FALSE(answer.Stream);
  EXPECT_EQ(response.substr(0, response.find("\r\n")), c.status) << c.received;
  EXPECT_NE(response.find("Connection: close\r\n"), std::string::npos);
  const std::size_t body = response.find("\r\n\r\n") + 4;
  EXPECT_EQ(response.size() > body, c.bodySent) << c.received;
  if (c.bodySent) {
    EXPECT_NE(response.find("Content-Length: " + std::to_string(response.size() - body) + "\r\n"),
              std::string::npos);
  }
}

std::string ManyHeaders(std::size_t count) {
  std::string request = "GET /metrics HTTP/1.1\r\n";
  for (std::size_t i = 0; i < count; ++i)
    request += "X-" + std::to_string(i) + ": y\r\n";
  return request + "\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Requests,
    testing::Values(
        RequestCase{"GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n", RequestState::Complete,
                    "HTTP/1.1 200 OK"},
        RequestCase{"GET /metrics?name[]=up HTTP/1.0\r\n\r\n", RequestState::Complete,
                    "HTTP/1.1 200 OK"},
        RequestCase{"GET /metrics HTTP/1.1\n\n", RequestState::Complete, "HTTP/1.1 200 OK"},
        RequestCase{"GET /api/state.json HTTP/1.1\r\n\r\n", RequestState::Complete,
                    "HTTP/1.1 200 OK"},
        RequestCase{"GET / HTTP/1.1\r\n\r\n", RequestState::Complete, "HTTP/1.1 200 OK"},
        RequestCase{"GET /align?token=x HTTP/1.1\r\n\r\n", RequestState::Complete, "HTTP/1.1 200 OK"},
        RequestCase{"GET /align/../metrics HTTP/1.1\r\n\r\n", RequestState::Complete, "HTTP/1.1 404 Not Found"},
        RequestCase{"GET /events HTTP/1.1\r\n\r\n", RequestState::Complete, "HTTP/1.1 503 Service Unavailable"},
        RequestCase{"GET /metricsx HTTP/1.1\r\n\r\n", RequestState::Complete,
                    "HTTP/1.1 404 Not Found"},
        RequestCase{"POST /metrics HTTP/1.1\r\nContent-Length: 0\r\n\r\n", RequestState::Complete,
                    "HTTP/1.1 405 Method Not Allowed"},
        RequestCase{"HEAD /metrics HTTP/1.1\r\n\r\n", RequestState::Complete, "HTTP/1.1 200 OK",
                    false, false},
        RequestCase{"GET /metrics HTTP/1.1\r\nHost: x\r\n", RequestState::Incomplete, ""},
        RequestCase{"", RequestState::Incomplete, ""},
        RequestCase{"\x16\x03\x01\x02 hello\r\n\r\n", RequestState::Malformed,
                    "HTTP/1.1 400 Bad Request"},
        RequestCase{"\x16\x03\x01\x02 ", RequestState::Malformed, "HTTP/1.1 400 Bad Request"},
        RequestCase{"GET metrics HTTP/1.1\r\n\r\n", RequestState::Malformed,
                    "HTTP/1.1 400 Bad Request"},
        RequestCase{"GET /metrics\r\n\r\n", RequestState::Malformed, "HTTP/1.1 400 Bad Request"},
        RequestCase{"GET /metrics SPDY/3\r\n\r\n", RequestState::Malformed,
                    "HTTP/1.1 400 Bad Request"},
        RequestCase{ManyHeaders(kMaxHeaderLines), RequestState::Complete, "HTTP/1.1 200 OK"},
        RequestCase{ManyHeaders(kMaxHeaderLines + 1), RequestState::Malformed,
                    "HTTP/1.1 400 Bad Request"},
        // With a token: wherever it is missing or wrong, 401 and nothing else.
        RequestCase{"GET /metrics HTTP/1.1\r\n\r\n", RequestState::Complete,
                    "HTTP/1.1 401 Unauthorized", true},
        RequestCase{"GET /nothing HTTP/1.1\r\n\r\n", RequestState::Complete,
                    "HTTP/1.1 401 Unauthorized", true},
        RequestCase{"HEAD /metrics HTTP/1.1\r\n\r\n", RequestState::Complete,
                    "HTTP/1.1 401 Unauthorized", true, false},
        RequestCase{"GET /metrics?token=abcdefghij-KLMNOP_012 HTTP/1.1\r\n\r\n",
                    RequestState::Complete, "HTTP/1.1 401 Unauthorized", true},
        RequestCase{"GET /metrics?token=abcdefghij-KLMNOP_01234 HTTP/1.1\r\n\r\n",
                    RequestState::Complete, "HTTP/1.1 401 Unauthorized", true},
        RequestCase{"GET /api/state.json?x=1&token=abcdefghij-KLMNOP_0123 HTTP/1.1\r\n\r\n",
                    RequestState::Complete, "HTTP/1.1 200 OK", true},
        RequestCase{
            "GET /metrics HTTP/1.1\r\nauthorization:  Bearer abcdefghij-KLMNOP_0123\r\n\r\n",
            RequestState::Complete, "HTTP/1.1 200 OK", true},
        RequestCase{"GET /metrics HTTP/1.1\r\nAuthorization: Basic abcdefghij-KLMNOP_0123\r\n\r\n",
                    RequestState::Complete, "HTTP/1.1 401 Unauthorized", true}));

TEST(Requests, TheMetricsAreMadeOnlyWhenAskedFor) {
  int made = 0;
  const auto body = [&made] {
    ++made;
    return std::string("x 1\n");
  };
  const WebAnswers answers{body, [] { return std::string(); }, "", {}, {}, {}};
  HttpRequest request;
  ReadRequest("GET /nothing HTTP/1.1\r\n\r\n", request);
  RespondTo(request, RequestState::Complete, answers);
  EXPECT_EQ(made, 0);
  ReadRequest("GET /metrics HTTP/1.1\r\n\r\n", request);
  const std::string response = RespondTo(request, RequestState::Complete, answers).Text;
  EXPECT_EQ(made, 1);
  EXPECT_NE(response.find("Content-Type: text/plain; version=0.0.4; charset=utf-8\r\n"),
            std::string::npos);
  EXPECT_EQ(response.substr(response.size() - 4), "x 1\n");
}

// An event stream opens only with room for it and the token, and never
// for HEAD; its page's word that it reads is taken for a stream there is.
TEST(Requests, EventStreamsOpenWithRoomAndTheToken) {
  const struct {
    const char* received;
    bool room;
    bool stream;
    const char* status;
  } cases[] = {
      {"GET /events?token=abcdefghij-KLMNOP_0123 HTTP/1.1\r\n\r\n", true, true, "HTTP/1.1 200 OK"},
      {"GET /events?token=abcdefghij-KLMNOP_0123 HTTP/1.1\r\n\r\n", false, false, "HTTP/1.1 503 Service Unavailable"},
      {"GET /events HTTP/1.1\r\n\r\n", true, false, "HTTP/1.1 401 Unauthorized"},
      {"HEAD /events?token=abcdefghij-KLMNOP_0123 HTTP/1.1\r\n\r\n", true, false, "HTTP/1.1 404 Not Found"},
      {"GET /events/read?token=abcdefghij-KLMNOP_0123&stream=k1 HTTP/1.1\r\n\r\n", true, false,
       "HTTP/1.1 204 No Content"},
      {"GET /events/read?stream=k2&token=abcdefghij-KLMNOP_0123 HTTP/1.1\r\n\r\n", true, false,
       "HTTP/1.1 404 Not Found"},
      {"GET /events/read?stream=k1 HTTP/1.1\r\n\r\n", true, false, "HTTP/1.1 401 Unauthorized"},
  };
  for (const auto& c : cases) {
    HttpRequest request;
    ASSERT_EQ(ReadRequest(c.received, request), RequestState::Complete);
    const WebAnswers answers{[] { return std::string(); }, [] { return std::string(); }, kToken,
                             [&c] { return c.room; }, {},
                             [](std::string_view key) { return key == "k1"; }};
    const HttpAnswer answer = RespondTo(request, RequestState::Complete, answers);
    EXPECT_EQ(answer.Stream, c.stream) << c.received;
    EXPECT_EQ(answer.Text.substr(0, answer.Text.find("\r\n")), c.status) << c.received;
    if (c.stream) {
      EXPECT_NE(answer.Text.find("Content-Type: text/event-stream\r\n"), std::string::npos);
      EXPECT_EQ(answer.Text.find("Content-Length"), std::string::npos);
    }
  }
  EXPECT_EQ(EventOf("{\"a\": 1}"), "data: {\"a\": 1}\n\n");
}

// A screen's picture is sent when fresh, else the answer waits for it;
// only screens 1 to 5 are known.
TEST(Requests, ScreensAreSentWhenDrawnOrWaitedFor) {
  const struct {
    const char* received;
    bool drawn;
    const char* status;  // "" when the answer waits
    int waitsFor;
  } cases[] = {
      {"GET /screen/1.svg HTTP/1.1\r\n\r\n", true, "HTTP/1.1 200 OK", 0},
      {"GET /screen/5.svg?t=3 HTTP/1.1\r\n\r\n", false, "", 5},
      {"HEAD /screen/2.svg HTTP/1.1\r\n\r\n", false, "", 2},
      {"GET /screen/0.svg HTTP/1.1\r\n\r\n", true, "HTTP/1.1 404 Not Found", 0},
      {"GET /screen/6.svg HTTP/1.1\r\n\r\n", true, "HTTP/1.1 404 Not Found", 0},
      {"GET /screen/12.svg HTTP/1.1\r\n\r\n", true, "HTTP/1.1 404 Not Found", 0},
      {"GET /screen/1.svgz HTTP/1.1\r\n\r\n", true, "HTTP/1.1 404 Not Found", 0},
      {"GET /screen/../1.svg HTTP/1.1\r\n\r\n", true, "HTTP/1.1 404 Not Found", 0},
  };
  const auto svg = std::make_shared<const std::string>("<svg/>");
  for (const auto& c : cases) {
    HttpRequest request;
    ASSERT_EQ(ReadRequest(c.received, request), RequestState::Complete);
    int asked = 0;
    const WebAnswers answers{{}, {}, "", {}, [&](int n) {
                               asked = n;
                               return c.drawn ? svg : nullptr;
                             }, {}};
    const HttpAnswer answer = RespondTo(request, RequestState::Complete, answers);
    EXPECT_EQ(answer.WaitsForScreen, c.waitsFor) << c.received;
    EXPECT_EQ(answer.Text.substr(0, answer.Text.find("\r\n")), c.status) << c.received;
    if (c.waitsFor != 0) {
      EXPECT_EQ(asked, c.waitsFor);
    }
    if (c.drawn && std::string(c.status).ends_with("200 OK")) {
      EXPECT_NE(answer.Text.find("Content-Type: image/svg+xml\r\n"), std::string::npos);
      EXPECT_TRUE(answer.Text.ends_with("<svg/>"));
    }
  }
  EXPECT_TRUE(ScreenResponse(nullptr, false).starts_with("HTTP/1.1 503"));
  EXPECT_TRUE(ScreenResponse(svg.get(), true).ends_with("\r\n\r\n"));
}

TEST(AccessToken, IsCheckedWholeAndMadeFromUrlSafeLetters) {
  const struct {
    const char* given;
    bool same;
  } comparisons[] = {{kToken, true},
                     {"", false},
                     {"abcdefghij-KLMNOP_012", false},
                     {"abcdefghij-KLMNOP_0123x", false},
                     {"Abcdefghij-KLMNOP_0123", false}};
  for (const auto& c : comparisons)
    EXPECT_EQ(SameToken(c.given, kToken), c.same) << c.given;
  EXPECT_FALSE(TokenProblem(kToken));
  EXPECT_TRUE(TokenProblem("short"));
  EXPECT_TRUE(TokenProblem("abcdefghij KLMNOP_0123"));
  EXPECT_TRUE(TokenProblem("abcdefghij&KLMNOP_0123"));
  const std::string made = RandomToken();
  EXPECT_FALSE(TokenProblem(made)) << made;
  EXPECT_NE(made, RandomToken());
}

}  // namespace
}  // namespace ptpdiag
