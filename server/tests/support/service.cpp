/*
 * Runs the server binary as a child process and sends it requests through cpp-httplib. Service
 * starts the child and learns its port from the log; a Client given that port turns a route into a
 * URL of its form, sends it, and gets a Reply from reply_of. Failures are recorded as non-fatal
 * test failures, so callers still receive a Reply or port to look at. Databases come from
 * fresh_database_url, as a SQLite file in the test's folder or a newly created PostgreSQL
 * database.
 */
#include "server/tests/support/service.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "server/store/connection_pool.hpp"

namespace quillory::test {

namespace {

// The same text as kApiBase in server/version.hpp, which SteadyLoad uses, so the two have to
// change together.
constexpr const char* kBase = "/quillory/api/v1";

// Letters, digits and - _ . ~ stay; other bytes become % and two hex digits. A slash is 0x2F, so
// "/me/library" becomes "%2Fme%2Flibrary".
std::string percent_encode(const std::string& text) {
    std::string out;
    constexpr const char* kHex = "0123456789ABCDEF";
    for (const char c : text) {
        // isalnum is undefined for negative values, which a plain char can hold for bytes above
        // 127.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

Reply reply_of(const httplib::Result& result, const std::string& method, const std::string& path) {
    Reply reply;
    if (!result) {
        // The test goes on after this with a Reply of status 0 and an empty body.
        ADD_FAILURE() << method << " " << path << ": no answer ("
                      << httplib::to_string(result.error()) << ")";
        return reply;
    }
    reply.status = result->status;
    reply.body = result->body;
    reply.headers.insert(result->headers.begin(), result->headers.end());
    // With exceptions off, a body that is not JSON gives a discarded value instead of throwing, so
    // check its type before reading fields.
    reply.json = nlohmann::json::parse(reply.body, nullptr, false);
    return reply;
}

}  // namespace

std::string form_name(RouteForm form) {
    return form == RouteForm::clean ? "Clean" : "Query";
}

// In the query form the route moves into a parameter and its own query follows: "/a?x=1" becomes
// "/quillory/api/v1/index.php?route=%2Fa&x=1". Only the part before the question mark is encoded
// here, so the caller encodes the rest. A question mark with nothing after it is dropped.
std::string url_path(RouteForm form, const std::string& route) {
    if (form == RouteForm::clean) return kBase + route;
    const std::size_t question = route.find('?');
    std::string url =
        std::string(kBase) + "/index.php?route=" + percent_encode(route.substr(0, question));
    if (question != std::string::npos && question + 1 < route.size())
        url += "&" + route.substr(question + 1);
    return url;
}

std::vector<std::string> cheap_hash_flags() {
    return {"--argon2-memory-kib", "64", "--argon2-passes", "1"};
}

std::string server_binary() {
    return QUILLORY_SERVER_BINARY;
}

bool testing_postgres() {
    return std::getenv("QUILLORY_TEST_POSTGRES") != nullptr;
}

// The PostgreSQL name joins the folder's name and `name`, so it differs between test folders:
// "quillory-test-aB3" and "main" give "t_quillory_test_ab3_main". The variable's value must not
// end in a slash, as one is added here.
std::string fresh_database_url(const TempDir& dir, const std::string& name) {
    if (!testing_postgres()) return "sqlite:" + (dir / (name + ".sqlite3")).string();
    const std::string server = std::getenv("QUILLORY_TEST_POSTGRES");
    std::string database = "t_";
    for (const char c : dir.path().filename().string() + "_" + name)
        database +=
            std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    // CREATE DATABASE needs a connection to a database that already exists, here "postgres".
    run_sql(server + "/postgres", "CREATE DATABASE " + database);
    return server + "/" + database;
}

void run_sql(const std::string& database_url, const std::string& sql) {
    open_database(database_url)->run_script(sql);
}

// The name must match in letter case, unlike in httplib's own header map. A missing header gives
// an empty string.
std::string Reply::header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

Service::Service(const std::string& database_url, const std::filesystem::path& log,
                 std::vector<std::string> extra_flags)
    : log_(log) {
    // Child appends to its output file, so a "listening on" line left by an earlier run would be
    // taken for this one's port.
    std::filesystem::remove(log_);
    std::vector<std::string> argv = {server_binary(), "serve",      "--listen",  "127.0.0.1:0",
                                     "--plain-http",  "--database", database_url};
    // Extra flags follow the fixed ones. Passing a list replaces the default cheap_hash_flags, so
    // a test that still wants those must include them.
    argv.insert(argv.end(), extra_flags.begin(), extra_flags.end());
    child_ = std::make_unique<Child>(argv, log_);
    port_ = wait_for_port(log_, *child_, "http");
    if (port_ == 0) ADD_FAILURE() << "the service did not start:\n" << read_file(log_);
}

int wait_for_port(const std::filesystem::path& log, Child& child, const std::string& scheme,
                  const std::string& host) {
    const std::string marker = "listening on " + scheme + "://" + host + ":";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        const std::string text = read_file(log);
        const std::size_t at = text.find(marker);
        if (at != std::string::npos) return std::atoi(text.c_str() + at + marker.size());
        // Tested after the log, so a line found there counts even if the child has ended since.
        // Stopping on the child's end spares a failed start the full 30 seconds.
        if (!child.running() || std::chrono::steady_clock::now() > deadline) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Service::~Service() {
    // If the test has already stopped the service, this returns the saved code, so the exit is
    // still checked. A service that had to be killed gives -1 and fails here.
    const int code = child_->stop();
    EXPECT_EQ(code, 0) << "the service did not end cleanly:\n" << read_file(log_);
}

Reply Client::send(const std::string& method, const std::string& route, const std::string& body,
                   const std::string& token) const {
    return send_path(method, url_path(form_, route), body, token);
}

Reply Client::send_path(const std::string& method, const std::string& path, const std::string& body,
                        const std::string& token) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(60);
    // An address rather than an interface name is bound as it is.
    if (!source_.empty()) client.set_interface(source_);
    httplib::Headers headers = {{"Accept", "application/json"},
                                {"User-Agent", "QuilloryOstrel/marbleton"}};
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    httplib::Request request;
    request.method = method;
    request.path = path;
    request.headers = headers;
    // A body passed with another method is not sent.
    if (method == "POST" || method == "PUT") {
        request.body = body;
        request.set_header("Content-Type", "application/json");
    }
    return reply_of(client.send(request), method, path);
}

Reply fetch(int port, const std::string& method, const std::string& path,
            const std::multimap<std::string, std::string>& headers) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60);
    // Keeps a compressed body as it came, so a test can compare its bytes and Content-Encoding.
    client.set_decompress(false);
    httplib::Request request;
    request.method = method;
    request.path = path;
    request.headers = httplib::Headers(headers.begin(), headers.end());
    return reply_of(client.send(request), method, path);
}

Reply Client::get(const std::string& route, const std::string& token) const {
    return send("GET", route, {}, token);
}

Reply Client::post(const std::string& route, const nlohmann::json& body,
                   const std::string& token) const {
    return send("POST", route, body.dump(), token);
}

// Sends the text untouched, which lets a test post something that is not valid JSON; post can only
// send what dump produces.
Reply Client::post_raw(const std::string& route, const std::string& body,
                       const std::string& token) const {
    return send("POST", route, body, token);
}

std::string Client::register_account(const std::string& email, const std::string& birthdate,
                                     const std::string& password) const {
    const std::string username = email.substr(0, email.find('@'));
    const Reply reply = post("/auth/register", {{"email", email},
                                                {"username", username},
                                                {"display_name", ""},
                                                {"birthdate", birthdate},
                                                {"password", password},
                                                {"device_id", "marbleton-1-2"},
                                                {"device_name", "Linux"}});
    EXPECT_EQ(reply.status, 200) << reply.body;
    // After a failed registration the test goes on with an empty token, and send_path then leaves
    // out the Authorization header.
    return reply.json.is_object() ? reply.json.value("token", "") : "";
}

Finished run_cli(const TempDir& dir, std::vector<std::string> args,
                 const std::filesystem::path& input) {
    args.insert(args.begin(), server_binary());
    // Runs in the same folder share this file, and run_program removes it first, so it holds the
    // latest run's output.
    return run_program(args, dir / "cli-output.txt", 60, input);
}

}  // namespace quillory::test
