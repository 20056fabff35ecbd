#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/tests/support/raw_connection.hpp"
#include "server/tests/support/service.hpp"

namespace quillory::test {
namespace {

using std::chrono::milliseconds;

constexpr std::size_t kAttemptBytes = 64u << 20;
constexpr std::size_t kPieceBytes = 64u << 10;
constexpr std::size_t kFlatKib = 24u << 10;  // resident growth allowed over the whole test

// Sends `head`, then pieces of `piece` until the service answers (or 64 MiB have gone);
// returns the answer and how much went.
RawAnswer answer_to_endless(RawConnection& connection, const std::string& head,
                            const std::string& piece, std::size_t& sent) {
    sent = 0;
    connection.send(head);
    while (sent < kAttemptBytes && !connection.answer_started() && connection.send(piece))
        sent += piece.size();
    return connection.read_answer(milliseconds(5000));
}

struct EndlessCase {
    const char* name;
    std::string head;
    std::string piece;
    int status;
};

// Heads and bodies over their caps are answered while they arrive, never gathered whole: a
// client sending 64 MiB gets its answer after a small part of it, and the service's memory
// stays where it was.
TEST(RequestLimitsTest, OversizedHeadsAndBodiesAreAnsweredWhileTheyArrive) {
    TempDir dir;
    Service service(fresh_database_url(dir, "limits"), dir / "service.log");
    std::string chunk = std::string(kPieceBytes, 'x');
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    chunk = size + chunk + "\r\n";
    const std::string header_line = "X-Filler: " + std::string(8000, 'h') + "\r\n";
    auto chunked = [](const char* method, const char* route) {
        return std::string(method) + " /quillory/api/v1" + route +
               " HTTP/1.1\r\nHost: q\r\nTransfer-Encoding: chunked\r\n\r\n";
    };
    const EndlessCase cases[] = {
        {"header lines", "GET /quillory/api/v1/health HTTP/1.1\r\nHost: q\r\n", header_line, 431},
        {"chunked to health", chunked("POST", "/health"), chunk, 413},
        {"chunked to sign-in", chunked("POST", "/auth/login"), chunk, 413},
        {"chunked to save", chunked("POST", "/save"), chunk, 413},
        {"chunked, query form",
         "POST /quillory/api/v1/index.php?route=/auth/register HTTP/1.1\r\nHost: q\r\n"
         "Transfer-Encoding: chunked\r\n\r\n",
         chunk, 413},
    };
    const std::size_t before = resident_kib(service.pid());
    for (const EndlessCase& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(service.port());
        std::size_t sent = 0;
        EXPECT_EQ(answer_to_endless(connection, c.head, c.piece, sent).status, c.status);
        EXPECT_LT(sent, kAttemptBytes / 4) << "answered only after most of it came";
        EXPECT_TRUE(connection.closed_within(milliseconds(5000)));
    }
    if (!kSanitized) {
        EXPECT_LT(resident_kib(service.pid()), before + kFlatKib);
    }
    EXPECT_LT(seconds_to_answer(service.port(), "/quillory/api/v1/health", milliseconds(1000)),
              1.0);
}

// A declared length over the route's cap is refused before one byte of the body is sent.
TEST(RequestLimitsTest, DeclaredLengthsOverTheCapAreRefusedAtOnce) {
    TempDir dir;
    Service service(fresh_database_url(dir, "declared"), dir / "service.log");
    for (const char* route : {"/auth/login", "/save", "/health"}) {
        SCOPED_TRACE(route);
        RawConnection connection(service.port());
        connection.send(std::string("POST /quillory/api/v1") + route +
                        " HTTP/1.1\r\nHost: q\r\nContent-Length: 104857600\r\n\r\n");
        const RawAnswer answer = connection.read_answer(milliseconds(5000));
        EXPECT_EQ(answer.status, 413);
        EXPECT_NE(answer.body.find("\"ok\":false"), std::string::npos) << answer.body;
    }
}

struct RefusalCase {
    const char* name;
    std::string extra_headers;  // after Host and Origin
    std::string body;
    int status;
};

// The engine's own refusals let a listed origin's page read them, as the routes' answers do:
// without the CORS headers a browser shows the page a network error instead of the status.
TEST(RequestLimitsTest, RefusalsCarryTheCorsHeadersOfAListedOrigin) {
    TempDir dir;
    std::vector<std::string> flags = cheap_hash_flags();
    flags.insert(flags.end(), {"--allow-origin", "https://play.example.com"});
    Service service(fresh_database_url(dir, "refusal-cors"), dir / "service.log", flags);
    const RefusalCase cases[] = {
        {"declared length over the cap", "Content-Length: 104857600\r\n", "", 413},
        {"chunked body over the cap", "Transfer-Encoding: chunked\r\n",
         "40001\r\n" + std::string(0x40001, 's') + "\r\n0\r\n\r\n", 413},
        {"head over the cap", "X-Filler: " + std::string(20000, 'h') + "\r\n", "", 431},
        {"two hosts", "Host: r\r\n", "", 400},
        {"unknown coding", "Transfer-Encoding: gzip\r\n", "", 501},
    };
    for (const RefusalCase& c : cases) {
        for (const std::string origin : {"https://play.example.com", "https://other.example.org"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + origin);
            RawConnection connection(service.port());
            connection.send("POST /quillory/api/v1/save HTTP/1.1\r\nHost: q\r\nOrigin: " + origin +
                            "\r\n" + c.extra_headers + "\r\n" + c.body);
            const RawAnswer answer = connection.read_answer(milliseconds(5000));
            EXPECT_EQ(answer.status, c.status);
            const bool listed = origin == "https://play.example.com";
            EXPECT_EQ(answer.header("access-control-allow-origin"), listed ? origin : "");
            EXPECT_EQ(answer.header("vary"), "Origin");
        }
    }
}

}  // namespace
}  // namespace quillory::test
