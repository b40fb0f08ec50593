#include "tests/support/https_server.h"

#include <chrono>
#include <thread>

namespace orvik::test {

namespace {

constexpr const char* kHttpsServerScript = R"PY(
import http.server, os, ssl, sys, time

folder, cert, key, port_file = sys.argv[1:5]

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body(self, data, code=200):
        self.send_response(code)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def file(self, name):
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def do_GET(self):
        parts = self.path.split("/")[1:]
        route = parts[0]
        if route == "files":
            data = self.file(parts[1])
            return self.body(data) if data is not None else self.body(b"missing", 404)
        if route == "chunked":
            data = self.file(parts[1])
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for i in range(0, len(data), 1000):
                piece = data[i:i + 1000]
                self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
            self.wfile.write(b"0\r\n\r\n")
            return
        if route == "redirect":
            n = int(parts[1])
            if n > 0:
                return self.redirect("/redirect/%d/%s" % (n - 1, parts[2]))
            return self.body(self.file(parts[2]))
        if route == "to-http":
            port = self.server.server_address[1]
            return self.redirect("http://127.0.0.1:%d/files/%s" % (port, parts[1]))
        if route == "status":
            return self.body(b"status", int(parts[1]))
        if route == "huge":
            self.send_response(200)
            self.send_header("Content-Length", str(600 * 1024 * 1024))
            self.end_headers()
            return
        if route == "slow":
            self.send_response(200)
            self.send_header("Content-Length", str(100 * 1024 * 1024))
            self.end_headers()
            try:
                for _ in range(600):
                    self.wfile.write(b"x" * 1024)
                    self.wfile.flush()
                    time.sleep(0.05)
            except OSError:
                pass
            return
        self.body(b"missing", 404)

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
)PY";

} // namespace

bool HttpsServer::start(const std::filesystem::path& folder) {
    stop();
    const std::string d = dir_.path().string();
    const std::string make_cert = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                  "-addext subjectAltName=IP:127.0.0.1 -keyout '" + d + "/key.pem' -out '" + d +
                                  "/cert.pem' >/dev/null 2>&1";
    if (run_command(make_cert) != 0) {
        error_ = "openssl could not make the test certificate";
        return false;
    }
    dir_.write("server.py", kHttpsServerScript);
    const std::string port_file = d + "/port";
    if (!process_.start({"python3", d + "/server.py", folder.string(), d + "/cert.pem", d + "/key.pem", port_file})) {
        error_ = "cannot start python3";
        return false;
    }
    // Python and its ssl module can take many seconds to start on a loaded
    // machine; the wait ends at once when the server is up or has died.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up) {
        const std::string text = read_file(port_file);
        if (!text.empty()) {
            port_ = std::stoi(text);
            return true;
        }
        if (!process_.running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    error_ = "the HTTPS server did not start";
    process_.stop();
    return false;
}

void HttpsServer::stop() {
    process_.stop();
    port_ = 0;
}

std::string HttpsServer::base() const {
    return "https://127.0.0.1:" + std::to_string(port_);
}

} // namespace orvik::test
