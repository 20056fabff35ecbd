#include <gtest/gtest.h>
#include <httplib.h>

#include "server/tests/support/service.hpp"

namespace quillory::test {
namespace {

TEST(TlsTest, ServesHttpsWithTheGivenCertificate) {
    TempDir dir;
    const Finished openssl =
        run_program({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                     "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                     (dir / "key.pem").string(), "-out", (dir / "cert.pem").string()},
                    dir / "openssl.txt");
    ASSERT_EQ(openssl.exit_code, 0) << openssl.output;
    Child child({server_binary(), "serve", "--listen", "127.0.0.1:0", "--database",
                 "sqlite:" + (dir / "tls.sqlite3").string(), "--tls-cert",
                 (dir / "cert.pem").string(), "--tls-key", (dir / "key.pem").string()},
                dir / "service.log");
    const int port = wait_for_port(dir / "service.log", child, "https");
    ASSERT_GT(port, 0) << read_file(dir / "service.log");

    httplib::SSLClient client("127.0.0.1", port);
    client.set_ca_cert_path((dir / "cert.pem").c_str());
    client.enable_server_certificate_verification(true);
    const httplib::Result health = client.Get("/quillory/api/v1/index.php?route=%2Fhealth");
    ASSERT_TRUE(health) << httplib::to_string(health.error());
    EXPECT_EQ(health->status, 200);
    EXPECT_NE(health->body.find("\"ok\":true"), std::string::npos);

    httplib::Client plain("127.0.0.1", port);
    EXPECT_FALSE(plain.Get("/quillory/api/v1/health")) << "no plain HTTP on the TLS port";
}

TEST(TlsTest, RefusesUnreadableCertificates) {
    TempDir dir;
    write_file(dir / "cert.pem", "not a certificate");
    const Finished finished =
        run_cli(dir, {"serve", "--listen", "127.0.0.1:0", "--database",
                      "sqlite:" + (dir / "x.sqlite3").string(), "--tls-cert",
                      (dir / "cert.pem").string(), "--tls-key", (dir / "cert.pem").string()});
    EXPECT_EQ(finished.exit_code, 1);
    EXPECT_NE(finished.output.find("TLS"), std::string::npos) << finished.output;
}

}  // namespace
}  // namespace quillory::test
