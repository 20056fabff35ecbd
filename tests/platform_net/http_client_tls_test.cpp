// HTTPS against openssl's own test server on 127.0.0.1 with a certificate from an authority
// made here: refused while only the system's authorities are trusted, accepted once the extra
// authority is added, and still accepted after a second one is added beside it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/net/http_client.hpp"

namespace mb {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs real TLS handshakes between HttpClient and an openssl child process to see which
// certificates the client accepts. The test writes two authorities and their server certificates
// into a scratch folder, starts a server on the first one's files, then fetches its page several
// times through one client whose trust grows between the fetches. The folder is declared before
// the server, so the server process has ended before its files are deleted. The openssl program
// must be on the PATH, since the certificates and the server both come from it.
class ScratchFolder {
  public:
    ScratchFolder() {
        path_ =
            fs::temp_directory_path() / ("marbleton-tls-" + std::to_string(std::random_device{}()));
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        // With an error_code, remove_all reports a failure instead of throwing; an exception
        // leaving a destructor would end the program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The shell changes into the folder first, so the arguments can use bare file names such as
// first.pem. A failed cd counts as failure too, because && then skips openssl.
bool run_openssl(const fs::path& folder, const std::string& arguments) {
    const std::string command =
        "cd '" + folder.string() + "' && openssl " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// An authority (name.pem, name.key) and, signed by it, a certificate for 127.0.0.1.
bool make_authority_and_server(const fs::path& folder, const std::string& name) {
    // Each step needs files from earlier ones: the last signs the -server.csr with the authority's
    // key and reads san.cnf. -nodes leaves the keys without a passphrase, so nothing waits for
    // input.
    return run_openssl(folder,
                       "req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes "
                       "-keyout " +
                           name + ".key -out " + name + ".pem -days 2 -subj '/CN=" + name + "'") &&
           run_openssl(folder, "req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout " +
                                   name + "-server.key -out " + name +
                                   "-server.csr -subj '/CN=127.0.0.1'") &&
           std::system(
               ("printf 'subjectAltName=IP:127.0.0.1\\n' > '" + (folder / "san.cnf").string() + "'")
                   .c_str()) == 0 &&
           run_openssl(folder, "x509 -req -in " + name + "-server.csr -CA " + name +
                                   ".pem -CAkey " + name +
                                   ".key -CAcreateserial -days 2 -extfile san.cnf -out " + name +
                                   "-server.pem");
}

// `openssl s_server -www` on a free port of 127.0.0.1, stopped with the object.
class TlsServer {
  public:
    // Waits until the child has announced its port or closed its output. If the pipe, the fork or
    // the start of openssl fails, port() stays 0, which the caller has to check.
    TlsServer(const fs::path& cert, const fs::path& key) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            const int quiet = open("/dev/null", O_WRONLY);  // its handshake alerts
            if (quiet >= 0) dup2(quiet, STDERR_FILENO);
            close(out[0]);
            close(out[1]);
            execlp("openssl", "openssl", "s_server", "-accept", "127.0.0.1:0", "-cert",
                   cert.c_str(), "-key", key.c_str(), "-www", static_cast<char*>(nullptr));
            // Reached only if execlp fails. _exit skips the exit handlers and buffered output that
            // the child copied from the test process.
            _exit(127);
        }
        // While the parent kept its own write end open, fgets would never see end of file, and a
        // child that died without announcing a port would hang the test.
        close(out[1]);
        // The server says "ACCEPT 127.0.0.1:<port>" once it listens.
        FILE* said = fdopen(out[0], "r");
        char line[256];
        while (said && std::fgets(line, sizeof line, said)) {
            const std::string text = line;
            const auto colon = text.rfind(':');
            if (text.starts_with("ACCEPT") && colon != std::string::npos) {
                port_ = std::atoi(text.c_str() + colon + 1);
                break;
            }
        }
        if (said) std::fclose(said);
    }
    ~TlsServer() {
        // The check matters because kill with -1 would signal every process the user may signal.
        // waitpid then reaps the child.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
    int port() const { return port_; }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

HttpResponse fetch(HttpClient& client, const std::string& url) {
    HttpResponse answer;
    bool finished = false;
    HttpRequest request;
    request.url = url;
    request.timeout_seconds = 10;
    EXPECT_TRUE(client.request(request, [&](const HttpResponse& r) {
        answer = r;
        finished = true;
    }));
    // 2000 rounds of 5 ms last at least 10 seconds, as long as the request's own timeout, so an
    // answer that never comes fails the test instead of blocking it.
    for (int i = 0; i < 2000 && !finished; ++i) {
        client.poll();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(finished);
    return answer;
}

TEST(HttpClientTls, AnExtraAuthorityIsTrustedBesidesTheOthers) {
    ScratchFolder scratch;
    ASSERT_TRUE(make_authority_and_server(scratch.path(), "first"));
    ASSERT_TRUE(make_authority_and_server(scratch.path(), "second"));
    TlsServer server(scratch.path() / "first-server.pem", scratch.path() / "first-server.key");
    ASSERT_GT(server.port(), 0);

    HttpClient client;
    const HttpResponse untrusted = fetch(client, server.url());
    EXPECT_EQ(untrusted.result, HttpResult::tls_error) << untrusted.error;

    // One path does not exist and the other file holds only the subjectAltName line. Both must be
    // refused, and the fetch after them shows that a refused file leaves the trust as it was.
    EXPECT_FALSE(client.add_trusted_authorities((scratch.path() / "missing.pem").string()));
    EXPECT_FALSE(client.add_trusted_authorities((scratch.path() / "san.cnf").string()))
        << "a file without a certificate";
    EXPECT_EQ(fetch(client, server.url()).result, HttpResult::tls_error) << "nothing changed";

    ASSERT_TRUE(client.add_trusted_authorities((scratch.path() / "first.pem").string()));
    const HttpResponse trusted = fetch(client, server.url());
    EXPECT_EQ(trusted.result, HttpResult::ok) << trusted.error;
    EXPECT_EQ(trusted.status, 200);

    // The second authority did not sign this server's certificate, so the fetch succeeds only if
    // adding an authority extends the earlier ones rather than replacing them.
    ASSERT_TRUE(client.add_trusted_authorities((scratch.path() / "second.pem").string()));
    EXPECT_EQ(fetch(client, server.url()).result, HttpResult::ok) << "the first one still counts";
}

}  // namespace
}  // namespace mb
