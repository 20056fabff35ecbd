/*
 * Downloads a seeded pack whole, then asks for parts of it and compares each answer with slices
 * cut from that first download. The later part stores a save and reads it back with Range headers,
 * which must change nothing in the JSON answer. Both go through one helper that sends the token
 * and the headers given.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include "server/tests/support/service.hpp"

namespace quillory::test {
namespace {

// `headers` is taken by value, so adding the token leaves the caller's set untouched.
httplib::Result get(int port, const std::string& path, const std::string& token,
                    httplib::Headers headers) {
    httplib::Client client("127.0.0.1", port);
    headers.emplace("Authorization", "Bearer " + token);
    return client.Get(path, headers);
}

// Downloads take one range at most (many ranges get the whole archive once); JSON answers
// ignore Range altogether, so no request can make an answer larger than its body.
TEST(RangeTest, OneRangeOnDownloadsAndNoneOnJson) {
    TempDir dir;
    std::vector<std::string> flags = cheap_hash_flags();
    flags.push_back("--seed-demo-packs");
    Service service(fresh_database_url(dir, "range"), dir / "service.log", flags);
    const Client client(service.port(), RouteForm::clean);
    const std::string token = client.register_account("range@example.com", "1980-01-01");
    const std::string pack = "/quillory/api/v1/download/pack?slug=meadow-days";
    const httplib::Result whole = get(service.port(), pack, token, {});
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->status, 200);
    // A reference into `whole`, which therefore has to outlive the table and the loop.
    const std::string& bytes = whole->body;
    // Keeps the slices below in bounds, such as the one starting at size - 5.
    ASSERT_GT(bytes.size(), 100u);
    const std::string size = std::to_string(bytes.size());
    const std::string etag = whole->get_header_value("ETag");

    struct Case {
        std::string range;
        std::string if_range;
        int status;
        std::string body;
        std::string content_range;
    };
    const Case cases[] = {
        {"bytes=0-9", "", 206, bytes.substr(0, 10), "bytes 0-9/" + size},
        {"bytes=10-", "", 206, bytes.substr(10),
         "bytes 10-" + std::to_string(bytes.size() - 1) + "/" + size},
        {"bytes=-5", "", 206, bytes.substr(bytes.size() - 5),
         "bytes " + std::to_string(bytes.size() - 5) + "-" + std::to_string(bytes.size() - 1) +
             "/" + size},
        {"bytes=5-1000000000", "", 206, bytes.substr(5),
         "bytes 5-" + std::to_string(bytes.size() - 1) + "/" + size},
        {"bytes=" + size + "-", "", 416, "", "bytes */" + size},
        {"bytes=0-1,3-4,6-7", "", 200, bytes, ""},
        {"bytes=9-2", "", 200, bytes, ""},
        {"items=0-9", "", 200, bytes, ""},
        {"bytes=0-9", etag, 206, bytes.substr(0, 10), "bytes 0-9/" + size},
        {"bytes=0-9", "\"another\"", 200, bytes, ""},
    };
    for (const Case& c : cases) {
        httplib::Headers headers = {{"Range", c.range}};
        // An empty `if_range` means that the header is not sent, rather than sent empty.
        if (!c.if_range.empty()) headers.emplace("If-Range", c.if_range);
        const httplib::Result answer = get(service.port(), pack, token, headers);
        ASSERT_TRUE(answer) << c.range;
        EXPECT_EQ(answer->status, c.status) << c.range;
        // The empty body in the 416 row is no expectation, so it is not compared.
        if (c.status != 416) {
            EXPECT_EQ(answer->body, c.body) << c.range;
        }
        // A missing header reads as an empty string, so the 200 rows also check that no
        // Content-Range is sent.
        EXPECT_EQ(answer->get_header_value("Content-Range"), c.content_range) << c.range;
    }

    std::string many = "bytes=0-1";
    // Makes 2000 overlapping ranges that all start at byte 0: 0-1, then 0-1 up to 0-1999.
    for (int i = 1; i < 2000; ++i) many += ",0-" + std::to_string(i);
    ASSERT_EQ(
        client.post("/save", {{"app_slug", "marbleton"}, {"save", {{"level", 3}}}}, token).status,
        200);
    // The single range matters as much as the long list: if it were honoured, the answer would be
    // 206 with two bytes, which would not parse as the save.
    for (const std::string& range : {std::string("bytes=0-1"), many}) {
        const httplib::Result save = get(service.port(), "/quillory/api/v1/save?app_slug=marbleton",
                                         token, {{"Range", range}});
        ASSERT_TRUE(save);
        EXPECT_EQ(save->status, 200);
        EXPECT_TRUE(save->get_header_value("Content-Range").empty());
        EXPECT_EQ(nlohmann::json::parse(save->body)["save"]["level"], 3);
    }
}

}  // namespace
}  // namespace quillory::test
