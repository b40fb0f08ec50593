#include "game/patches/manager.h"

#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace patches {

struct Manager::Shared {
    mutable std::mutex mu;
    Status status;
    ContextPtr cancel;
    Transport transport;
    std::optional<Manifest> catalogue;
};

nlohmann::ordered_json StatusJSON(const Status& s) {
    return nlohmann::ordered_json{{"state", s.State}, {"bytes", s.Bytes}, {"total", s.Total}, {"error", s.Error}};
}

Manager::Manager() : shared_(std::make_shared<Shared>()) {}

Manager::~Manager() {
    Cancel();
}

namespace {

void runPatchOperation(const std::shared_ptr<Manager::Shared>& shared, ContextPtr ctx, std::string archive,
                       std::string target, std::optional<Manifest> catalogue, Transport transport);

} // namespace

vk::Error Manager::Start(const std::string& archive, const std::string& target) {
    if (target.empty() || target[0] != '/') return vk::Error::New("patch cache must be an absolute path");
    std::unique_lock lock(shared_->mu);
    if (shared_->cancel) return vk::Error::New("a patch operation is already running");
    auto ctx = std::make_shared<Context>();
    shared_->cancel = ctx;
    shared_->status = Status{"starting", 0, 0, ""};
    Transport transport = shared_->transport;
    std::optional<Manifest> catalogue = shared_->catalogue;
    lock.unlock();
    try {
        std::thread(runPatchOperation, shared_, ctx, archive, target, std::move(catalogue), transport).detach();
    } catch (const std::system_error& e) {
        lock.lock();
        shared_->cancel.reset();
        shared_->status = Status{"error", 0, 0, e.what()};
        return vk::Error::New(e.what());
    }
    return {};
}

Status Manager::GetStatus() const {
    std::lock_guard lock(shared_->mu);
    return shared_->status;
}

void Manager::Cancel() {
    std::lock_guard lock(shared_->mu);
    if (shared_->cancel) shared_->cancel->Cancel();
}

void Manager::SetTransport(Transport transport) {
    std::lock_guard lock(shared_->mu);
    shared_->transport = std::move(transport);
}

void Manager::SetCatalogue(Manifest manifest) {
    std::lock_guard lock(shared_->mu);
    shared_->catalogue = std::move(manifest);
}

namespace {

void runPatchOperation(const std::shared_ptr<Manager::Shared>& shared, ContextPtr ctx, std::string archive,
                       std::string target, std::optional<Manifest> catalogue, Transport transport) {
    // The built-in catalogue is read on the operation's own thread.
    const Manifest m = catalogue ? std::move(*catalogue) : Pinned();
    Progress progress = [&shared](std::string_view phase, int64_t done, int64_t total) {
        std::lock_guard lock(shared->mu);
        shared->status = Status{std::string(phase), done, total, ""};
    };
    const vk::Error err = Install(*ctx, archive, target, progress, m.Version, m.URL, m.SHA256, m.Files, transport);
    std::lock_guard lock(shared->mu);
    ctx->Cancel();
    shared->cancel.reset();
    shared->status = err ? Status{"error", 0, 0, err.message()} : Status{"ready", 0, 0, ""};
}

} // namespace

} // namespace patches
