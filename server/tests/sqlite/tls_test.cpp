/*
 * Starts the service with a throwaway certificate and checks its TLS side from outside, as clients
 * meet it. One test talks to it through an HTTPS client, one lets the openssl program try protocol
 * and cipher combinations, and one gives it unusable certificate and key files and reads its
 * complaints. The tests share one argument list for the command line, and all files of a test live
 * in its own temporary directory.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include "server/tests/support/service.hpp"

namespace quillory::test {
namespace {

// A self-signed certificate for 127.0.0.1 and its key (made 0600 by openssl).
void make_certificate(const TempDir& dir) {
    // The key is left unencrypted (-nodes) because nobody is there to type a passphrase. The
    // subjectAltName entry is needed because clients that verify an address compare it with that
    // list.
    const Finished openssl =
        run_program({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                     "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                     (dir / "key.pem").string(), "-out", (dir / "cert.pem").string()},
                    dir / "openssl.txt");
    // A failed ASSERT leaves only this helper; the calling test carries on with the failure
    // recorded.
    ASSERT_EQ(openssl.exit_code, 0) << openssl.output;
}

// The order matters: a test below replaces the certificate at index 6 and the key at index 8. Port
// 0 lets the system pick a free port, which is then learned from the log.
std::vector<std::string> https_serve(const TempDir& dir) {
    return {"serve",
            "--listen",
            "127.0.0.1:0",
            "--database",
            "sqlite:" + (dir / "tls.sqlite3").string(),
            "--tls-cert",
            (dir / "cert.pem").string(),
            "--tls-key",
            (dir / "key.pem").string()};
}

// Owns one running HTTPS service. The constructor returns after the wait for the port, so a test
// can connect at once if port() is above 0.
class HttpsService {
  public:
    explicit HttpsService(const TempDir& dir, std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = https_serve(dir);
        // The shared list holds only the arguments, since run_cli takes it without a program, so
        // the binary goes in front here.
        argv.insert(argv.begin(), server_binary());
        argv.insert(argv.end(), extra.begin(), extra.end());
        child_ = std::make_unique<Child>(argv, dir / "service.log");
        port_ = wait_for_port(dir / "service.log", *child_, "https");
        // ASSERT macros cannot be used in a constructor, so tests that need the port assert it
        // again.
        EXPECT_GT(port_, 0) << read_file(dir / "service.log");
    }
    int port() const { return port_; }

  private:
    std::unique_ptr<Child> child_;
    int port_ = 0;
};

TEST(TlsTest, ServesHttpsWithTheGivenCertificate) {
    TempDir dir;
    make_certificate(dir);
    HttpsService service(dir);
    ASSERT_GT(service.port(), 0);

    httplib::SSLClient client("127.0.0.1", service.port());
    // A self-signed certificate is its own issuer, so naming it as the trusted authority is what
    // lets verification succeed.
    client.set_ca_cert_path((dir / "cert.pem").c_str());
    client.enable_server_certificate_verification(true);
    const httplib::Result health = client.Get("/quillory/api/v1/index.php?route=%2Fhealth");
    ASSERT_TRUE(health) << httplib::to_string(health.error());
    EXPECT_EQ(health->status, 200);
    EXPECT_NE(health->body.find("\"ok\":true"), std::string::npos);
    EXPECT_EQ(health->get_header_value("Strict-Transport-Security"), "max-age=31536000");
    EXPECT_EQ(health->get_header_value("X-Content-Type-Options"), "nosniff");
    // An unknown path shows that error answers carry the header as well.
    const httplib::Result missing = client.Get("/quillory/api/v1/nothing");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_FALSE(missing->get_header_value("Strict-Transport-Security").empty()) << "every answer";

    httplib::Client plain("127.0.0.1", service.port());
    EXPECT_FALSE(plain.Get("/quillory/api/v1/health")) << "no plain HTTP on the TLS port";
}

// What `openssl s_client` agrees with the service, its own limits lowered so that every
// refusal below is the service's.
struct Handshake {
    bool connected = false;
    std::string cipher;
};

// Runs one s_client handshake with the given flags and reads the agreed cipher from its output. If
// the output has no cipher line, the result stays unconnected with an empty name.
Handshake handshake(const TempDir& dir, int port, std::vector<std::string> flags) {
    std::vector<std::string> argv = {"openssl", "s_client", "-connect",
                                     "127.0.0.1:" + std::to_string(port)};
    argv.insert(argv.end(), flags.begin(), flags.end());
    std::string command;
    // Single quotes keep the shell from interpreting an argument, so no argument may contain one
    // itself. The shell is needed only for the redirect from /dev/null, which ends s_client once
    // the handshake is over instead of leaving it waiting for input.
    for (const std::string& arg : argv) command += "'" + arg + "' ";
    const Finished finished =
        run_program({"sh", "-c", command + "</dev/null"}, dir / "s_client.txt", 20);
    Handshake result;
    const std::size_t at = finished.output.find("Cipher is ");
    if (at == std::string::npos) return result;
    // "Cipher is " has 10 characters. In "New, TLSv1.3, Cipher is TLS_AES_256_GCM_SHA384" the
    // match is at 14, the name starts at 24 and the line ends at 46, so 46 - 14 - 10 = 22
    // characters are taken.
    result.cipher = finished.output.substr(at + 10, finished.output.find('\n', at) - at - 10);
    // s_client prints (NONE) as the cipher when no suite was agreed.
    result.connected = result.cipher != "(NONE)";
    return result;
}

TEST(TlsTest, OnlyModernProtocolsAndForwardSecretAeadSuitesInTheServersOrder) {
    TempDir dir;
    make_certificate(dir);
    HttpsService service(dir);
    ASSERT_GT(service.port(), 0);
    const std::string weak = "DEFAULT:@SECLEVEL=0";
    struct Case {
        const char* name;
        std::vector<std::string> flags;
        bool connects;
    };
    // The refused TLS 1.2 rows differ in what they lack: the first offers only RSA key exchange
    // without forward secrecy, the second has forward secrecy but no AEAD cipher. The two rows
    // that connect show that the refusals do not come from a dead service.
    const Case cases[] = {
        {"TLS 1.0", {"-tls1", "-cipher", weak}, false},
        {"TLS 1.1", {"-tls1_1", "-cipher", weak}, false},
        {"TLS 1.2 static RSA", {"-tls1_2", "-cipher", "AES128-SHA:AES256-GCM-SHA384"}, false},
        {"TLS 1.2 ECDHE without AEAD", {"-tls1_2", "-cipher", "ECDHE-RSA-AES128-SHA"}, false},
        {"TLS 1.2 ECDHE with AEAD", {"-tls1_2", "-cipher", "ECDHE-RSA-AES256-GCM-SHA384"}, true},
        {"TLS 1.3", {"-tls1_3"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(handshake(dir, service.port(), c.flags).connected, c.connects) << c.name;
    // The client puts ChaCha20 first, so AES-128-GCM can win only if the service applies its own
    // preference.
    const Handshake ordered = handshake(
        dir, service.port(),
        {"-tls1_2", "-cipher", "ECDHE-RSA-CHACHA20-POLY1305:ECDHE-RSA-AES128-GCM-SHA256"});
    EXPECT_EQ(ordered.cipher, "ECDHE-RSA-AES128-GCM-SHA256") << "the server's order wins";
}

// Every certificate or key problem names the file and OpenSSL's reason; a key that others can
// read is refused unless the operator says to only warn.
TEST(TlsTest, CertificateAndKeyProblemsNameTheFileAndTheReason) {
    TempDir dir;
    make_certificate(dir);
    // The file is made private to its owner so that, when used as the key, it is refused for its
    // content and not for its permissions.
    write_file(dir / "junk.pem", "not a certificate");
    ::chmod((dir / "junk.pem").c_str(), 0600);
    const std::string cert = (dir / "cert.pem").string();
    const std::string key = (dir / "key.pem").string();
    const std::string junk = (dir / "junk.pem").string();
    struct Case {
        const char* name;
        std::string cert;
        std::string key;
        std::vector<const char*> says;
    };
    const Case cases[] = {
        {"certificate not PEM", junk, key, {"certificate", "junk.pem", "no start line"}},
        {"key not PEM", cert, junk, {"key", "junk.pem", "PEM"}},
        {"missing certificate", (dir / "none.pem").string(), key, {"none.pem", "No such file"}},
        {"key of another certificate", cert, cert, {"key", "cert.pem"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = https_serve(dir);
        args[6] = c.cert;
        args[8] = c.key;
        // run_cli hands back an exit code, so these problems have to end the program at startup,
        // before it serves anything.
        const Finished finished = run_cli(dir, args);
        EXPECT_EQ(finished.exit_code, 1) << c.name;
        for (const char* word : c.says)
            EXPECT_NE(finished.output.find(word), std::string::npos)
                << c.name << ": " << finished.output;
    }

    ::chmod(key.c_str(), 0644);
    // From here on the key is readable by others. The same files are refused without the flag and
    // accepted with it, so the flag alone makes the difference.
    const Finished readable = run_cli(dir, https_serve(dir));
    EXPECT_EQ(readable.exit_code, 1);
    EXPECT_NE(readable.output.find(key + " is readable by group or others"), std::string::npos)
        << readable.output;
    HttpsService warned(dir, {"--allow-readable-tls-key"});
    EXPECT_GT(warned.port(), 0);
    EXPECT_NE(read_file(dir / "service.log").find("warning: the TLS key"), std::string::npos);
}

}  // namespace
}  // namespace quillory::test
