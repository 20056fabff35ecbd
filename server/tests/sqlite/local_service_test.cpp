/*
 * Runs the local service script as a child process, learns its port and authority file from its
 * log, and then talks to it over HTTPS with certificate checking on. One test starts it twice on
 * the same data directory to see that the certificate survives a restart; the other points it at a
 * web build and expects the page and the API from one port.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include "server/tests/support/service.hpp"

namespace quillory::test {
namespace {

// Gives the rest of the line after "ca: ", or an empty string without that marker. For "ca:
// /d/ca.pem" and a newline at 13, the count is 13 - 0 - 4 = 9 characters.
std::string ca_path_in(const std::string& output) {
    const std::size_t at = output.find("ca: ");
    if (at == std::string::npos) return {};
    return output.substr(at + 4, output.find('\n', at) - at - 4);
}

// What the play command runs: the script makes its own authority and serves HTTPS with it.
TEST(LocalServiceTest, ServesHttpsTrustedThroughItsOwnAuthority) {
    TempDir dir;
    // Set before the child starts, because a process gets its environment at launch.
    setenv("QUILLORY_SERVER", server_binary().c_str(), 1);
    const std::string script = QUILLORY_SOURCE_DIR "/server/scripts/local_service.sh";
    std::string first_certificate;
    for (int run = 0; run < 2; ++run) {
        Child child({"bash", script, (dir / "data").string(), "0"}, dir / "script.log");
        const int port = wait_for_port(dir / "script.log", child, "https");
        ASSERT_GT(port, 0) << read_file(dir / "script.log");
        const std::string ca = ca_path_in(read_file(dir / "script.log"));
        // Also catches a log without the "ca: " line, as an empty path does not exist.
        ASSERT_TRUE(std::filesystem::exists(ca)) << read_file(dir / "script.log");

        httplib::SSLClient client("127.0.0.1", port);
        client.set_ca_cert_path(ca.c_str());
        client.enable_server_certificate_verification(true);
        const httplib::Result packs = client.Get("/quillory/api/v1/packs?app=marbleton");
        // This is the trust check: a certificate that the given authority did not sign fails the
        // handshake, and there is no answer at all.
        ASSERT_TRUE(packs) << httplib::to_string(packs.error());
        EXPECT_EQ(packs->status, 200);
        EXPECT_EQ(nlohmann::json::parse(packs->body)["packs"].size(), 4u) << packs->body;

        const std::string certificate = read_file(dir / "data" / "tls" / "server.pem");
        // The first pass compares the certificate with itself; only the second can fail here.
        if (run == 0) first_certificate = certificate;
        EXPECT_EQ(certificate, first_certificate) << "the second run reuses the certificate";
        EXPECT_EQ(child.stop(), 0);
        // Otherwise the second pass could pick up the first run's port from the old log.
        std::filesystem::remove(dir / "script.log");
    }
}

// Once the web version is built, the same service serves it at / on the API's origin.
TEST(LocalServiceTest, ServesTheWebBuildWhenThereIsOne) {
    TempDir dir;
    std::filesystem::create_directories(dir / "dist");
    write_file(dir / "dist" / "index.html", "<p>the game</p>");
    setenv("QUILLORY_SERVER", server_binary().c_str(), 1);
    setenv("QUILLORY_WEB_ROOT", (dir / "dist").c_str(), 1);
    const std::string script = QUILLORY_SOURCE_DIR "/server/scripts/local_service.sh";
    Child child({"bash", script, (dir / "data").string(), "0"}, dir / "script.log");
    const int port = wait_for_port(dir / "script.log", child, "https");
    ASSERT_GT(port, 0) << read_file(dir / "script.log");
    EXPECT_NE(read_file(dir / "script.log").find("web root: " + (dir / "dist").string()),
              std::string::npos);

    httplib::SSLClient client("127.0.0.1", port);
    client.set_ca_cert_path(ca_path_in(read_file(dir / "script.log")).c_str());
    client.enable_server_certificate_verification(true);
    const httplib::Result page = client.Get("/");
    ASSERT_TRUE(page) << httplib::to_string(page.error());
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "<p>the game</p>");
    EXPECT_EQ(client.Get("/quillory/api/v1/health")->status, 200);
    EXPECT_EQ(child.stop(), 0);
}

}  // namespace
}  // namespace quillory::test
