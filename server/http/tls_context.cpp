/*
 * Builds the server's TLS context, turning a failed load into an exception with a readable reason.
 * Protocol and cipher limits are set first, then the certificate chain, then the key once its file
 * mode has passed. The last step compares key and certificate, so a mismatch shows at start-up and
 * not at the first handshake.
 */
#include "server/http/tls_context.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace quillory {

namespace {

// Governs TLS 1.2 alone: OpenSSL keeps its TLS 1.3 suites in a separate list, which stays at its
// default.
constexpr const char* kTls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
    "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

// OpenSSL's queued reasons, oldest first, and the queue emptied.
std::string openssl_reason() {
    std::string reason;
    while (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        if (!reason.empty()) reason += "; ";
        reason += text;
    }
    return reason.empty() ? "unknown OpenSSL error" : reason;
}

[[noreturn]] void fail(const std::string& what, const std::string& file) {
    throw std::runtime_error("cannot load the TLS " + what + " " + file + ": " + openssl_reason());
}

// A private key others can read is a key others may have copied.
void check_key_mode(const TlsFiles& files) {
    // stat follows symbolic links, so the mode judged is that of the key file itself, not of a
    // link to it.
    struct stat info {};
    if (::stat(files.key.c_str(), &info) != 0)
        throw std::runtime_error("cannot read the TLS key " + files.key + ": " +
                                 std::strerror(errno));
    // Mode 0600 passes; 0640 has the group's read bit and goes on to the refusal or the warning.
    if ((info.st_mode & (S_IRGRP | S_IROTH)) == 0) return;
    const std::string problem =
        "the TLS key " + files.key + " is readable by group or others (chmod 600 it)";
    if (!files.allow_readable_key)
        throw std::runtime_error(problem + "; --allow-readable-tls-key only warns");
    std::fprintf(stderr, "warning: %s\n", problem.c_str());
}

}  // namespace

boost::asio::ssl::context make_tls_context(const TlsFiles& files) {
    boost::asio::ssl::context context(boost::asio::ssl::context::tls_server);
    SSL_CTX* ctx = context.native_handle();
    // The error queue belongs to the thread and outlives calls, so older entries would otherwise
    // appear in the reason given for a failure below.
    ERR_clear_error();
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // Server preference is what makes the order of the cipher list count; without it the client's
    // order would decide on TLS 1.2.
    SSL_CTX_set_options(
        ctx, SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    if (SSL_CTX_set_cipher_list(ctx, kTls12Ciphers) != 1) fail("cipher list", kTls12Ciphers);
    if (SSL_CTX_use_certificate_chain_file(ctx, files.certificate.c_str()) != 1)
        fail("certificate", files.certificate);
    // Comes before the key is loaded, so a key with a refused mode is never taken into the
    // context.
    check_key_mode(files);
    if (SSL_CTX_use_PrivateKey_file(ctx, files.key.c_str(), SSL_FILETYPE_PEM) != 1)
        fail("key", files.key);
    if (SSL_CTX_check_private_key(ctx) != 1)
        fail("key (it does not match the certificate)", files.key);
    return context;
}

}  // namespace quillory
