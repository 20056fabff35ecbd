// The game's web build served by the service itself, and the API opened to listed origins.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/tests/support/raw_connection.hpp"
#include "server/tests/support/service.hpp"

namespace quillory::test {
namespace {

namespace fs = std::filesystem;

// The hexadecimal part of the name stands for one build of the file, which is why the cases below
// expect it to be cached as immutable.
constexpr const char* kWasm = "/marbleton.4f2a9c81.wasm";
// In lower case, as browsers send it; the CORS test passes the same origin to the service in mixed
// case.
constexpr const char* kOrigin = "https://play.example.com";

// A built game beside a secret the folder must not give away.
class WebRootTest : public ::testing::Test {
  protected:
    // Builds the folder before any service starts, because the flags that name it are passed to
    // start() by each test.
    void SetUp() override {
        const fs::path root = dir_ / "dist";
        fs::create_directories(root / "icons");
        fs::create_directories(root / "fonts");
        // Each file a test fetches has its own content, so a body tells which file was sent. The
        // wasm file has both a brotli and a gzip sibling, marbleton.js only a gzip one and
        // marbleton.data none, which covers the choices the service has to make.
        const std::vector<std::pair<std::string, std::string>> files = {
            {"index.html", "<p>page</p>"},
            {"marbleton.4f2a9c81.wasm", "wasm"},
            {"marbleton.4f2a9c81.wasm.br", "wasm in brotli"},
            {"marbleton.4f2a9c81.wasm.gz", "wasm in gzip"},
            {"marbleton.js", "js"},
            {"marbleton.js.gz", "js in gzip"},
            {"marbleton.data", "data"},
            {"sw.js", "worker"},
            {"manifest.webmanifest", "{}"},
            {"icons/icon-192.png", "png"},
            {"logo.svg", "<svg/>"},
            {"fonts/ui.9a8b7c6d.woff2", "font"},
            {"notes.xyz", "?"},
            {".env", "hidden"},
        };
        for (const auto& [name, bytes] : files) write_file(root / name, bytes);
        // The secret lies next to the served folder. It can be reached by climbing out with dot
        // segments or through the two links placed inside the folder.
        fs::create_directories(dir_ / "private");
        write_file(dir_ / "private" / "secret.txt", "secret");
        fs::create_symlink(dir_ / "private" / "secret.txt", root / "link.txt");
        fs::create_directory_symlink(dir_ / "private", root / "linked");
        // Opening a pipe for reading normally blocks until a writer appears, so a service that
        // simply opened it would hang. The .js name makes it look like an ordinary file.
        mkfifo((root / "pipe.js").c_str(), 0644);
    }

    // Starts a service with the cheap hash flags followed by the test's own. When a service is
    // already running, reset service_ first: make_unique starts the new one before the assignment
    // ends the old one.
    void start(std::vector<std::string> flags) {
        std::vector<std::string> all = cheap_hash_flags();
        all.insert(all.end(), flags.begin(), flags.end());
        service_ =
            std::make_unique<Service>(fresh_database_url(dir_, "web"), dir_ / "service.log", all);
    }
    // Valid only after start(), since service_ is null until then.
    int port() const { return service_->port(); }

    // Declared before service_ so that it is destroyed after it: the service ends while its
    // directory still exists.
    TempDir dir_;
    std::unique_ptr<Service> service_;
};

// One request and the headers expected with its answer. An empty encoding means the plain file is
// sent without Content-Encoding.
struct FileCase {
    const char* path;
    const char* accept_encoding;
    const char* body;
    const char* type;
    const char* encoding;
    bool immutable;
    bool varies;  // a precompressed sibling exists
};

TEST_F(WebRootTest, ServesEachFileWithItsTypeCodingAndLifetime) {
    start({"--web-root", (dir_ / "dist").string()});
    // Among the wasm rows, "br;q=0, gzip;q=0.5" forbids brotli, so gzip is sent, while "*" accepts
    // any coding and gets brotli. For marbleton.js the client takes both, but only the gzip
    // sibling exists. Asking for gzip on index.html yields the plain file, as it has no sibling at
    // all.
    const FileCase cases[] = {
        {"/", "", "<p>page</p>", "text/html; charset=utf-8", "", false, false},
        {"/index.html", "gzip", "<p>page</p>", "text/html; charset=utf-8", "", false, false},
        {kWasm, "gzip, deflate, br", "wasm in brotli", "application/wasm", "br", true, true},
        {kWasm, "gzip", "wasm in gzip", "application/wasm", "gzip", true, true},
        {kWasm, "br;q=0, gzip;q=0.5", "wasm in gzip", "application/wasm", "gzip", true, true},
        {kWasm, "*", "wasm in brotli", "application/wasm", "br", true, true},
        {kWasm, "identity", "wasm", "application/wasm", "", true, true},
        {kWasm, "", "wasm", "application/wasm", "", true, true},
        {"/marbleton.js", "br, gzip", "js in gzip", "text/javascript; charset=utf-8", "gzip", false,
         true},
        {"/marbleton.data", "br", "data", "application/octet-stream", "", false, false},
        {"/sw.js", "", "worker", "text/javascript; charset=utf-8", "", false, false},
        {"/manifest.webmanifest", "", "{}", "application/manifest+json", "", false, false},
        {"/icons/icon-192.png", "", "png", "image/png", "", false, false},
        {"/logo.svg", "", "<svg/>", "image/svg+xml", "", false, false},
        {"/fonts/ui.9a8b7c6d.woff2", "", "font", "font/woff2", "", true, false},
        {"/notes.xyz", "", "?", "application/octet-stream", "", false, false},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " accepting " + c.accept_encoding);
        const Reply reply = fetch(port(), "GET", c.path, {{"Accept-Encoding", c.accept_encoding}});
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_EQ(reply.header("Content-Type"), c.type);
        EXPECT_EQ(reply.header("Content-Encoding"), c.encoding);
        // A year is 31536000 seconds. Files under a fixed name such as sw.js must be checked again
        // at each use, or players would stay on an old build.
        EXPECT_EQ(reply.header("Cache-Control"),
                  c.immutable ? "public, max-age=31536000, immutable" : "no-cache");
        // Vary depends on the siblings and not on the coding sent: even a plain answer must carry
        // it, or a cache could hand that copy to clients with other abilities.
        EXPECT_EQ(reply.header("Vary"), c.varies ? "Accept-Encoding" : "");
        // Browsers isolate a page, and so let it share memory between threads, only when it comes
        // with both of these headers.
        EXPECT_EQ(reply.header("Cross-Origin-Opener-Policy"), "same-origin");
        EXPECT_EQ(reply.header("Cross-Origin-Embedder-Policy"), "require-corp");
        // 'wasm-unsafe-eval' permits compiling WebAssembly without also permitting eval of
        // JavaScript text.
        EXPECT_NE(
            reply.header("Content-Security-Policy").find("script-src 'self' 'wasm-unsafe-eval'"),
            std::string::npos);
    }
}

TEST_F(WebRootTest, HeadGivesTheLengthAndRevalidationTheTag) {
    start({"--web-root", (dir_ / "dist").string()});
    const Reply head = fetch(port(), "HEAD", kWasm, {{"Accept-Encoding", "gzip"}});
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.body, "");
    // The length is that of the gzip file, 12 bytes, and not the 4 of the plain one: HEAD must
    // describe what a GET with the same headers would send.
    EXPECT_EQ(head.header("Content-Length"), std::to_string(std::string("wasm in gzip").size()));
    EXPECT_EQ(head.header("Content-Encoding"), "gzip");

    const Reply page = fetch(port(), "GET", "/");
    // Without a tag the requests below would not be conditional, so the test stops here.
    ASSERT_FALSE(page.header("ETag").empty());
    const Reply again = fetch(port(), "GET", "/", {{"If-None-Match", page.header("ETag")}});
    EXPECT_EQ(again.status, 304);
    EXPECT_EQ(again.body, "");
    EXPECT_EQ(again.header("Content-Length"), "") << "no length of its own for a 304";
    // The page is replaced while the service runs, so the old tag must stop matching without a
    // restart. The new text is also longer, 15 bytes instead of 11.
    write_file(dir_ / "dist" / "index.html", "<p>new page</p>");
    const Reply changed = fetch(port(), "GET", "/", {{"If-None-Match", page.header("ETag")}});
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(changed.body, "<p>new page</p>");
}

// Readers that take their time hold one copy of a large file between them, not one each.
TEST_F(WebRootTest, SlowReadersShareOneCopyOfAFile) {
    constexpr std::size_t kMebibytes = 24;
    std::string noise(kMebibytes << 20, '\0');
    // A small generator with a fixed start fills the file with the same bytes in every run. The
    // unsigned arithmetic wraps at 32 bits by definition, and the top byte is taken because the
    // low bits of such a generator repeat quickly. The first step gives 1015568748, whose top byte
    // is 60.
    std::uint32_t state = 1;
    for (char& byte : noise)
        byte = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
    write_file(dir_ / "dist" / "game.data", noise);
    start({"--web-root", (dir_ / "dist").string()});
    // Measured once the service is up, so that only growth counts. The bound below allows (3 * 24)
    // << 10 = 73728 KiB, or 72 MiB, where eight separate copies would need 192 MiB.
    const std::size_t before = resident_kib(service_->pid());

    constexpr int kReaders = 8;
    // The connections live until the test ends, so all eight are still held when the memory is
    // measured.
    std::vector<std::unique_ptr<RawConnection>> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.push_back(std::make_unique<RawConnection>(port()));
        ASSERT_TRUE(readers.back()->send("GET /game.data HTTP/1.1\r\nHost: x\r\n\r\n"));
    }
    // An answer that has started has its body in the service's hands.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (const auto& reader : readers)
        while (!reader->answer_started() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The 30 seconds are shared by all readers, and the wait above ends quietly when they run out,
    // so this check is what reports a reader without an answer.
    for (const auto& reader : readers) ASSERT_TRUE(reader->answer_started());
    // A copy each would be 8 x 24 MiB.
    EXPECT_LT(resident_kib(service_->pid()), before + ((3 * kMebibytes) << 10));
    const Reply whole = fetch(port(), "GET", "/game.data");
    EXPECT_EQ(whole.status, 200);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 24 MiB strings on a mismatch.
    EXPECT_TRUE(whole.body == noise);
}

TEST_F(WebRootTest, GivesNothingOutsideTheFolderNorThroughLinks) {
    start({"--web-root", (dir_ / "dist").string()});
    // Two kinds of refusal: 404 for a well-formed path that leads to nothing the service will
    // give, links and the pipe included, and 400 for a path whose form is refused. The form counts
    // even when the target would be harmless: /icons/./icon-192.png names a file inside the
    // folder.
    const std::pair<const char*, int> cases[] = {
        {"/missing.js", 404},
        {"/icons", 404},   // a folder without the slash
        {"/icons/", 404},  // no index.html in it
        {"/link.txt", 404},
        {"/linked/secret.txt", 404},
        {"/pipe.js", 404},
        {"/../private/secret.txt", 400},
        {"/icons/../../private/secret.txt", 400},
        {"/%2e%2e/private/secret.txt", 400},
        {"/.env", 400},
        {"/icons/./icon-192.png", 400},
        {"/icons\\..\\index.html", 400},
    };
    for (const auto& [path, status] : cases) {
        SCOPED_TRACE(path);
        const Reply reply = fetch(port(), "GET", path);
        EXPECT_EQ(reply.status, status);
        // The word is the whole content of the private file and also part of some paths, so an
        // error page that repeated the path would fail here too.
        EXPECT_EQ(reply.body.find("secret"), std::string::npos);
    }
    // The file exists and GET serves it, so the method is the only reason to refuse.
    EXPECT_EQ(fetch(port(), "POST", "/index.html").status, 405);
}

TEST_F(WebRootTest, TheApiKeepsItsPath) {
    start({"--web-root", (dir_ / "dist").string()});
    const Reply health = fetch(port(), "GET", "/quillory/api/v1/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.json.value("ok", false), true) << health.body;
    const Reply unknown = fetch(port(), "GET", "/quillory/api/v1/no-such-route");
    EXPECT_EQ(unknown.status, 404);
    // The API's own message shows that the request was not passed on to the web folder, which
    // would also have answered 404.
    EXPECT_EQ(unknown.json.value("error", ""), "There is no such route.");
    // The isolation headers belong to the game's files; this API answer goes without them.
    EXPECT_EQ(unknown.header("Cross-Origin-Embedder-Policy"), "");
}

struct CorsCase {
    const char* name;
    bool origin_listed;  // the service lists kOrigin
    const char* origin;  // the request's
    bool allowed;
};

// Each case runs a service of its own and sends it a preflight and a plain GET from the same
// origin. An origin is scheme, host and port together, so the listed host on port 8443 counts as a
// different one.
TEST_F(WebRootTest, OnlyListedOriginsMayUseTheApi) {
    const CorsCase cases[] = {
        {"off by default", false, kOrigin, false},
        {"listed origin", true, kOrigin, true},
        {"other origin", true, "https://evil.example.com", false},
        {"same host, other port", true, "https://play.example.com:8443", false},
    };
    for (const CorsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A second listed origin makes the service pick the one that matches the request instead
        // of repeating its first entry.
        std::vector<std::string> flags = {"--allow-origin", "https://other.example.org"};
        if (c.origin_listed)
            flags.insert(flags.end(), {"--allow-origin", "HTTPS://Play.Example.COM"});
        // Here the flag is dropped altogether, which tests the default and not merely a list
        // without this origin.
        if (!c.origin_listed) flags.clear();
        start(flags);
        // Browsers send this request by themselves before a cross-origin POST that carries an
        // Authorization header or JSON.
        const Reply preflight =
            fetch(port(), "OPTIONS", "/quillory/api/v1/auth/login",
                  {{"Origin", c.origin},
                   {"Access-Control-Request-Method", "POST"},
                   {"Access-Control-Request-Headers", "authorization, content-type"}});
        const Reply health =
            fetch(port(), "GET", "/quillory/api/v1/health", {{"Origin", c.origin}});
        // The request is answered whatever its origin. Withholding the answer from a page is the
        // browser's work, guided by the headers checked below.
        EXPECT_EQ(health.status, 200);
        if (c.allowed) {
            EXPECT_EQ(preflight.status, 204);
            EXPECT_EQ(preflight.header("Content-Length"), "") << "no length on a 204";
            EXPECT_EQ(preflight.header("Access-Control-Allow-Origin"), c.origin);
            EXPECT_EQ(preflight.header("Access-Control-Allow-Headers"),
                      "Authorization, Content-Type");
            EXPECT_NE(preflight.header("Access-Control-Allow-Methods").find("POST"),
                      std::string::npos);
            EXPECT_FALSE(preflight.header("Access-Control-Max-Age").empty());
            EXPECT_EQ(health.header("Access-Control-Allow-Origin"), c.origin);
        } else {
            EXPECT_NE(preflight.status, 204);
            EXPECT_EQ(preflight.header("Access-Control-Allow-Origin"), "");
            EXPECT_EQ(health.header("Access-Control-Allow-Origin"), "");
        }
        // With a list in force the answer depends on the origin, so even a refused origin gets
        // Vary; otherwise a cache could reuse that answer for an allowed one.
        EXPECT_EQ(health.header("Vary"), c.origin_listed ? "Origin" : "");
        // Ends this service before the next case starts another one with the same log file.
        service_.reset();
    }
}

TEST_F(WebRootTest, RefusesAMissingFolderAndAMalformedOrigin) {
    // An origin has no path, so the second row is malformed. The third shows that a wildcard is
    // not accepted in place of a list.
    const std::vector<std::string> cases[] = {
        {"--web-root", (dir_ / "no-such-folder").string()},
        {"--allow-origin", "https://play.example.com/game"},
        {"--allow-origin", "*"},
    };
    for (const std::vector<std::string>& flags : cases) {
        SCOPED_TRACE(flags[1]);
        std::vector<std::string> args = {"serve",       "--listen",
                                         "127.0.0.1:0", "--plain-http",
                                         "--database",  fresh_database_url(dir_, "refused")};
        args.insert(args.end(), flags.begin(), flags.end());
        const Finished run = run_cli(dir_, args);
        EXPECT_NE(run.exit_code, 0) << run.output;
        // The message must name the offending option, flags[0], so that the operator knows which
        // one to correct.
        EXPECT_NE(run.output.find(flags[0]), std::string::npos) << run.output;
    }
}

}  // namespace
}  // namespace quillory::test
