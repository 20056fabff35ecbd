/*
 * Sends raw HTTP bytes to a running service, so that malformed framing reaches it unaltered. One
 * table pairs each request with the statuses expected in order and with whether the connection
 * must then end, and a single loop plays every case on a connection of its own. Where the
 * connection must stay open, a further health request on it has to be answered too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "server/tests/support/raw_connection.hpp"
#include "server/tests/support/service.hpp"

namespace quillory::test {
namespace {

using std::chrono::milliseconds;

constexpr const char* kHealth = "GET /quillory/api/v1/health HTTP/1.1\r\nHost: q\r\n\r\n";

struct FramingCase {
    const char* name;
    std::string request;
    std::vector<int> statuses;  // the answers, in order
    bool closes;                // the service then ends the connection
};

// Each line in `headers` must bring its own CRLF, because only the blank line is added here. No
// length is computed from `body`, so a case can declare one that disagrees with it.
std::string post_health(const std::string& headers, const std::string& body) {
    return "POST /quillory/api/v1/health HTTP/1.1\r\nHost: q\r\n" + headers + "\r\n" + body;
}

// Requests whose framing could be read two ways are refused and their connection closed, so
// nothing after them is taken for a request; sound ones keep it open.
TEST(FramingTest, AmbiguousFramingIsRefusedAndClosed) {
    TempDir dir;
    Service service(fresh_database_url(dir, "framing"), dir / "service.log");
    // The chunked body is 12 bytes long: read by Content-Length 7 it would end after the "{}"
    // chunk, and the last five bytes, the zero chunk, would be taken for the next request. A 405
    // marks sound framing, since only the method was refused.
    const FramingCase cases[] = {
        {"letters after digits", post_health("Content-Length: 2x\r\n", "{}"), {400}, true},
        {"plus sign", post_health("Content-Length: +2\r\n", "{}"), {400}, true},
        {"hex", post_health("Content-Length: 0x2\r\n", "{}"), {400}, true},
        {"negative", post_health("Content-Length: -1\r\n", "{}"), {400}, true},
        {"two values",
         post_health("Content-Length: 2\r\nContent-Length: 3\r\n", "{} "),
         {400},
         true},
        {"list of two values", post_health("Content-Length: 2, 3\r\n", "{} "), {400}, true},
        {"length and chunked",
         post_health("Content-Length: 7\r\nTransfer-Encoding: chunked\r\n", "2\r\n{}\r\n0\r\n\r\n"),
         {400},
         true},
        {"chunked and length",
         post_health("Transfer-Encoding: chunked\r\nContent-Length: 7\r\n", "2\r\n{}\r\n0\r\n\r\n"),
         {400},
         true},
        {"unknown coding", post_health("Transfer-Encoding: gzip\r\n", "{}"), {501}, true},
        {"coding before chunked",
         post_health("Transfer-Encoding: gzip, chunked\r\n", "2\r\n{}\r\n0\r\n\r\n"),
         {501},
         true},
        {"unknown coding with length",
         post_health("Transfer-Encoding: gzip\r\nContent-Length: 2\r\n", "{}"),
         {400},
         true},
        {"bad chunk size",
         post_health("Transfer-Encoding: chunked\r\n", "zz\r\n{}\r\n0\r\n\r\n"),
         {400},
         true},
        {"no Host", "GET /quillory/api/v1/health HTTP/1.1\r\n\r\n", {400}, true},
        {"two Hosts",
         "GET /quillory/api/v1/health HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n",
         {400},
         true},
        {"header without colon",
         "GET /quillory/api/v1/health HTTP/1.1\r\nHost: q\r\nX\r\n\r\n",
         {400},
         true},
        {"absolute form without a path", "GET * HTTP/1.1\r\nHost: q\r\n\r\n", {400}, true},
        {"HTTP/1.0 needs no Host", "GET /quillory/api/v1/health HTTP/1.0\r\n\r\n", {200}, true},
        {"same length twice",
         post_health("Content-Length: 2\r\nContent-Length: 2\r\n", "{}"),
         {405},
         false},
        {"chunked body",
         post_health("Transfer-Encoding: chunked\r\n", "2\r\n{}\r\n0\r\n\r\n"),
         {405},
         false},
        {"pipelined, answered in order",
         std::string(kHealth) + "GET /quillory/api/v1/nothing HTTP/1.1\r\nHost: q\r\n\r\n" +
             kHealth,
         {200, 404, 200},
         false},
    };
    for (const FramingCase& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(service.port());
        ASSERT_TRUE(connection.send(c.request));
        // Reads one answer per expected status, so the three pipelined requests, sent in a single
        // call, must come back as 200, 404, 200.
        for (const int status : c.statuses)
            EXPECT_EQ(connection.read_answer(milliseconds(5000)).status, status);
        // Closing does not always mean refusal: the HTTP/1.0 case gets its 200 and still ends, as
        // that version does unless keep-alive is asked for.
        if (c.closes) {
            EXPECT_TRUE(connection.closed_within(milliseconds(5000)));
        } else {
            // Body bytes left unread by the previous request would be parsed as the start of this
            // one and spoil its 200.
            ASSERT_TRUE(connection.send(kHealth));
            EXPECT_EQ(connection.read_answer(milliseconds(5000)).status, 200) << "kept open";
        }
    }
}

}  // namespace
}  // namespace quillory::test
