// Where a request ends in the bytes a connection has read: the web server answers only whole
// requests, and refuses what is too large however it is framed.
#include <gtest/gtest.h>

#ifdef ZELK_WEB_SERVER
// Part of the zelk program, built in here for the whole test program (web_preview_test.cpp too).
#include "../../host/src/web_connections.cpp"

namespace {

using host::web::ConnectionLimits;
using host::web::frame_request;
using State = host::web::RequestFrame::State;

// Each row hands frame_request the bytes read so far and states the verdict: wait for more, a
// whole request, or a refusal with its HTTP status.
TEST(RequestFrame, AWholeRequestIsFoundAndWhatIsTooLargeOrAmbiguousIsRefused) {
  ConnectionLimits limits;
  // Limits this small let a row pass them with a short string. The long header row is 16 + 3 + 200
  // = 219 bytes without a blank line, which is past 200 and so refused instead of waited for.
  limits.max_header = 200;
  limits.max_body = 10;
  const std::string get = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
  const std::string post = "POST /x HTTP/1.1\r\nHost: a\r\n";
  // Sizes count as soon as they are announced. Chunks of 6 and then 5 make 11, over the limit of
  // 10, so the row expects 413 although the second chunk's data has not come. A chunk's extension
  // and framing are not body: "3;x=1" and "2" carry 5 bytes in all.
  struct Case {
    const char* what;
    std::string in;
    State state;
    std::size_t length;  // Complete: its bytes; 0: all that was read
    int status;          // Refused
  } cases[] = {
      {"headers not yet ended", "GET / HTTP/1.1\r\nHost: a\r\n", State::Incomplete, 0, 0},
      {"a request without a body", get, State::Complete, 0, 0},
      {"a second request behind it is not part of it", get + get, State::Complete, get.size(), 0},
      {"headers past their limit", "GET / HTTP/1.1\r\nX: " + std::string(200, 'a'), State::Refused, 0, 431},
      {"a body still coming", post + "Content-Length: 5\r\n\r\nab", State::Incomplete, 0, 0},
      {"a body of its length", post + "Content-Length: 5\r\n\r\nabcde", State::Complete, 0, 0},
      {"a length past the limit, before the body comes", post + "Content-Length: 11\r\n\r\n", State::Refused,
       0, 413},
      {"two lengths that differ", post + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", State::Refused, 0,
       400},
      {"a length that is no number", post + "Content-Length: 1x\r\n\r\nab", State::Refused, 0, 400},
      {"a blank before the colon", post + "Content-Length : 2\r\n\r\nab", State::Refused, 0, 400},
      {"chunks to their end", post + "Transfer-Encoding: chunked\r\n\r\n3;x=1\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
       State::Complete, 0, 0},
      {"chunks with a trailer", post + "Transfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\nT: 1\r\n\r\n",
       State::Complete, 0, 0},
      {"chunks still coming", post + "Transfer-Encoding: chunked\r\n\r\n3\r\nab", State::Incomplete, 0, 0},
      {"chunks past the limit, before they end", post + "Transfer-Encoding: chunked\r\n\r\n6\r\nabcdef\r\n5\r\n",
       State::Refused, 0, 413},
      {"a chunk size that is no number", post + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", State::Refused, 0,
       400},
      {"a chunk that does not end where it says", post + "Transfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n",
       State::Refused, 0, 400},
      {"a length and chunks at once", post + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n",
       State::Refused, 0, 400},
      {"a coding it does not know", post + "Transfer-Encoding: gzip\r\n\r\n", State::Refused, 0, 501},
  };
  for (auto& c : cases) {
    auto f = frame_request(c.in, limits);
    EXPECT_EQ(f.state, c.state) << c.what;
    if (c.state == State::Complete) {
      // A length of 0 in the table stands for the whole input. The row with two requests gives
      // get.size() instead, so the second one must stay unread behind the first.
      EXPECT_EQ(f.length, c.length ? c.length : c.in.size()) << c.what;
    }
    // The status is compared for refusals alone; the 0 in other rows is a filler.
    if (c.state == State::Refused) {
      EXPECT_EQ(f.status, c.status) << c.what;
    }
  }
  // The client holds its 3 bytes back until it is told to go on, so the request stays Incomplete.
  // The two flags let the caller see that the headers are whole and that a "100 Continue" is due.
  auto expect = frame_request(post + "Expect: 100-continue\r\nContent-Length: 3\r\n\r\n", limits);
  EXPECT_EQ(expect.state, State::Incomplete);
  EXPECT_TRUE(expect.headers_done && expect.expects_continue) << "asks for the body";
}

}  // namespace
#endif
