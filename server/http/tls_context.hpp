#pragma once

#include <boost/asio/ssl/context.hpp>
#include <string>

namespace quillory {

struct TlsFiles {
    std::string certificate;          // PEM chain
    std::string key;                  // PEM private key
    bool allow_readable_key = false;  // only warn when group or others can read the key
};

// TLS 1.2 and 1.3 only; on 1.2 only ECDHE key exchange with AEAD ciphers; the server's order
// wins. Throws std::runtime_error naming the file and OpenSSL's reason.
boost::asio::ssl::context make_tls_context(const TlsFiles& files);

}  // namespace quillory
