#pragma once
// One player's patch operations: at most one runs at a time, on a thread of
// its own, and reports through a status the host polls.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "game/patches/install.h"

namespace patches {

struct Status {
    std::string State;
    int64_t Bytes = 0;
    int64_t Total = 0;
    std::string Error;
};

// {"state","bytes","total","error"}, always all four.
nlohmann::ordered_json StatusJSON(const Status& s);

class Manager {
public:
    Manager();
    // Cancels a running operation; its thread finishes by itself and
    // touches only state it shares.
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    vk::Error Start(const std::string& archive, const std::string& target);
    Status GetStatus() const;
    void Cancel();

    // How downloads reach the server (read when an operation starts).
    void SetTransport(Transport transport);
    // The catalogue an operation installs; the built-in one by default.
    void SetCatalogue(Manifest manifest);

    // The state the operation thread shares with its manager: it outlives
    // the manager while an operation still runs.
    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace patches
