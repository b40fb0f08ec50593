#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "game/patches/install.h"
#include "game/patches/manager.h"
#include "tests/game/patches/patch_fixture.h"
#include "tests/support/https_server.h"

namespace {

using patches_test::PatchSource;
using patches_test::folder_names;
using patches_test::work_folder_left;

class PatchDownload : public ::testing::Test {
protected:
    void SetUp() override {
        if (!orvik::test::have_program("openssl") || !orvik::test::have_program("python3"))
            GTEST_SKIP() << "openssl and python3 make the test server";
        archive_ = source_.info_zip("patch.zip");
        ASSERT_TRUE(server_.start(source_.dir.path())) << server_.error();
        transport_.caFile = server_.certificate();
        transport_.timeoutMillis = 30'000;
    }

    struct Outcome {
        std::string error;
        int64_t downloadTotal = 0;
        std::vector<std::string> phases;
    };

    Outcome installFrom(const std::string& route, const patches::Context& ctx = patches::Context()) {
        const patches::Manifest m = source_.catalogue(archive_);
        Outcome out;
        patches::Progress progress = [&out](std::string_view phase, int64_t, int64_t total) {
            if (out.phases.empty() || out.phases.back() != phase) out.phases.emplace_back(phase);
            if (phase == "downloading") out.downloadTotal = total;
        };
        out.error = patches::Install(ctx, "", (source_.dir / "cache").string(), progress, m.Version,
                                     server_.base() + route, m.SHA256, m.Files, transport_)
                        .message();
        return out;
    }

    PatchSource source_;
    std::filesystem::path archive_;
    orvik::test::HttpsServer server_;
    patches::Transport transport_;
};

TEST_F(PatchDownload, InstallsADownloadedArchive) {
    const int64_t size = static_cast<int64_t>(std::filesystem::file_size(archive_));
    struct Case {
        const char* route;
        int64_t total;
    } cases[] = {{"/files/patch.zip", size}, {"/chunked/patch.zip", -1}, {"/redirect/4/patch.zip", size}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        std::filesystem::remove_all(source_.dir / "cache");
        const Outcome out = installFrom(c.route);
        EXPECT_EQ(out.error, "");
        EXPECT_EQ(out.phases, (std::vector<std::string>{"downloading", "verifying", "extracting"}));
        EXPECT_EQ(out.downloadTotal, c.total);
        EXPECT_EQ(folder_names(source_.dir / "cache"), (std::vector<std::string>{"A14.SET", "BIND.SET", "CAFE.SET"}));
        EXPECT_FALSE(work_folder_left(source_.dir.path()));
    }
}

TEST_F(PatchDownload, RefusedDownloadsLeaveNothing) {
    struct Case {
        std::string route;
        std::string error;
    } cases[] = {
        {"/status/404", "patch download returned HTTP 404"},
        {"/status/500", "patch download returned HTTP 500"},
        {"/to-http/patch.zip", "patch download failed: unsafe patch download redirect"},
        {"/redirect/5/patch.zip", "patch download failed: unsafe patch download redirect"},
        {"/huge", "patch download exceeds 512 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        EXPECT_EQ(installFrom(c.route).error, c.error);
        EXPECT_FALSE(std::filesystem::exists(source_.dir / "cache"));
        EXPECT_FALSE(work_folder_left(source_.dir.path()));
    }
    const patches::Manifest m = source_.catalogue(archive_);
    for (const std::string url : {"http://127.0.0.1/x.zip", "HTTPS://127.0.0.1/x.zip", "ftp://x"})
        EXPECT_EQ(patches::Install(patches::Context(), "", (source_.dir / "cache").string(), nullptr, m.Version, url,
                                   m.SHA256, m.Files, transport_)
                      .message(),
                  "patch download requires HTTPS");
}

// Certificates are always checked: the system store does not know the
// test server's.
TEST_F(PatchDownload, AnUntrustedCertificateFailsTheDownload) {
    transport_.caFile.clear();
    const std::string error = installFrom("/files/patch.zip").error;
    EXPECT_EQ(error.rfind("patch download failed: ", 0), 0u) << error;
    EXPECT_FALSE(std::filesystem::exists(source_.dir / "cache"));
}

TEST_F(PatchDownload, CancellingADownloadKeepsTheOldCacheAndRemovesThePartialArchive) {
    source_.dir.write("cache/OLD.SET", "old");
    patches::Manager manager;
    manager.SetTransport(transport_);
    patches::Manifest m = source_.catalogue(archive_);
    m.URL = server_.base() + "/slow";
    manager.SetCatalogue(m);
    ASSERT_FALSE(manager.Start("", (source_.dir / "cache").string()));
    EXPECT_EQ(manager.Start("", (source_.dir / "cache").string()).message(), "a patch operation is already running");
    patches::Status s;
    for (int i = 0; i < 400 && (s = manager.GetStatus()).Bytes < 2048; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(s.State, "downloading");
    EXPECT_EQ(s.Total, 100 * 1024 * 1024);
    manager.Cancel();
    for (int i = 0; i < 500 && (s = manager.GetStatus()).State == "downloading"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(s.State, "error");
    // Cancelled while the body streams in: the reading ends with the
    // cancellation itself, bare or wrapped by the transfer it stopped
    // (the cancel may land between two reads or inside one).
    const std::string cancelled = "context canceled";
    EXPECT_TRUE(s.Error == cancelled || s.Error == "patch download failed: " + cancelled) << s.Error;
    EXPECT_EQ(folder_names(source_.dir / "cache"), std::vector<std::string>{"OLD.SET"});
    EXPECT_FALSE(work_folder_left(source_.dir.path()));
}

} // namespace
