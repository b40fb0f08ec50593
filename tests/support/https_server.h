#pragma once
// A small HTTPS server on 127.0.0.1 for download tests: Python's
// http.server wrapped in TLS with a certificate made by openssl at start, so
// clients verify it against that certificate and nothing leaves the machine.
// Routes (NAME is a file of the served folder):
//   /files/NAME         the file with its length
//   /chunked/NAME       the file in chunks, no length declared
//   /redirect/N/NAME    N redirects (302) before the file
//   /to-http/NAME       a 302 to the plain-HTTP address of the file
//   /status/CODE        that status with a short body
//   /huge               a declared length above 512 MiB, no body
//   /slow               a long body trickling in slowly
#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace orvik::test {

class HttpsServer {
public:
    HttpsServer() = default;
    ~HttpsServer() { stop(); }
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    // Makes the certificate and starts serving `folder`; waits until ready.
    bool start(const std::filesystem::path& folder);
    void stop();
    const std::string& error() const { return error_; }
    // "https://127.0.0.1:PORT".
    std::string base() const;
    int port() const { return port_; }
    // The certificate clients must trust (PEM).
    std::string certificate() const { return (dir_ / "cert.pem").string(); }

private:
    TempDir dir_;
    ChildProcess process_;
    int port_ = 0;
    std::string error_;
};

} // namespace orvik::test
