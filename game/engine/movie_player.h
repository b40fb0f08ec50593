#pragma once
// The movie player: plays the game's movie files. A movie is a chain of
// segments, each with its own frames, palette, screen origin, sounds and
// soundtrack; frames carry hold times, sounds, events and clickable regions
// whose actions jump to named frames, chain to other movies, call a movie
// and return from it, or step forwards and back. A script that starts a
// movie waits in its task until the whole sequence of chained movies ends.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/engine/audio_sink.h"
#include "game/engine/executor.h"
#include "game/engine/gamma.h"
#include "game/engine/movie_frames.h"
#include "game/engine/ordered.h"
#include "game/vk/movie.h"
#include "game/vk/result.h"

namespace engine {

class Session;

// What Frame gives: the image with its palette and screen origin.
struct MovieDisplayFrame {
    MovieImageRef Image;
    std::shared_ptr<const engine::Palette> Palette;
    int64_t OriginX = 0, OriginY = 0;
};

// A movie is a cutscene when no frame has regions, some segment reaches
// line 265, and it holds more than one frame in all.
bool MovieIsCutscene(const vk::Movie& movie);

class MoviePlayer {
public:
    // Return points a sequence keeps at most.
    static constexpr size_t kMaxCalls = 5;
    static constexpr int64_t kImageBudget = 2097152;
    static constexpr int64_t kCheckpointBudget = 4194304;
    // Milliseconds of one movie tick: the float nearest 1000 ÷ 60.
    static constexpr double kTickMS = 1000.0 / 60.0;

    MoviePlayer(Session& session, ScreenGamma* gamma, std::function<void()> onFinished);
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    Session& Hub;
    ScreenGamma* Gamma; // the director's, or the player's own
    std::function<void(const std::string&)> Log;
    std::function<void()> OnFinished;
    std::function<void(const std::string&)> OnStarted;  // optional
    std::function<void()> OnCutsceneFinished;            // optional

    // Starts a movie; with a task, waits in it until the sequence ends.
    vk::Error Play(Task* task, const std::string& name, int64_t start);
    vk::Result<std::optional<MovieDisplayFrame>> Frame();
    vk::Result<MovieImageRef> Tick(double now);
    vk::Error Click(double x, double y);
    bool ClickableAt(double x, double y) const;
    vk::Result<bool> Key(const std::string& key, bool special);
    void Abandon();
    bool Playing() const { return active != nullptr; }
    std::string PlayingFile() const { return active ? active->name : std::string(); }
    int64_t FramePos() const;
    // The segment playing now; none when no movie plays.
    const vk::MovieSegment* CurrentSegment() const { return active ? active->seg : nullptr; }
    // Whether a sequence started by Play is still running.
    bool SequenceRunning() const { return sequence != nullptr; }

private:
    struct activeMovie {
        std::string name;
        std::shared_ptr<const vk::Movie> mov;
        const vk::MovieSegment* seg = nullptr; // into mov
        std::unique_ptr<MovieFrames> frames;
        std::unordered_map<std::string, int64_t> byName;
        std::optional<std::pair<int64_t, std::shared_ptr<PlayHandle>>> soundJump;
        bool hasRegions = false;
        std::shared_ptr<const Palette> palette;
        uint64_t paletteGeneration = 0;
        int64_t pos = 0;
        int64_t action1 = -1, action2 = -1;
        int64_t segmentIndex = 0;
        double interval = 0;
        double lastTick = 0;
        double segmentStart = 0;
        std::set<size_t> cuesFired;
    };
    struct movieReturn {
        std::string file;
        int64_t frame = 0;
    };
    struct movieSequence {
        bool done = false;
        bool cutscene = false;
    };

    void log(const std::string& text) const {
        if (Log) Log(text);
    }
    vk::Error load(const std::string& name, int64_t start, bool& loaded);
    vk::Error enterSegment(std::shared_ptr<const vk::Movie> mov, const std::string& name, int64_t index,
                           int64_t start, bool& loaded);
    vk::Error endSegment();
    const vk::MovieRegion* regionAt(double x, double y) const;
    vk::Error playSound(const std::string& name);
    vk::Error enter(int64_t frame);
    vk::Error action(int64_t type, const std::string& target, const std::string& event);
    void chainTo(const std::string& name, int64_t frame);
    void finish(bool skipped);
    void buildPalette(activeMovie& m) const;
    const vk::MovieFrame& frameAt(int64_t i) const { return active->seg->Frames[static_cast<size_t>(i)]; }

    std::unique_ptr<activeMovie> active;
    std::vector<movieReturn> callStack;
    std::vector<std::shared_ptr<PlayHandle>> eventSounds;
    std::shared_ptr<movieSequence> sequence;
    orderedMap<bool> played;
    std::string clickSound;
    std::unique_ptr<ScreenGamma> ownGamma;
};

std::unique_ptr<MoviePlayer> NewMoviePlayer(Session& session, ScreenGamma* gamma,
                                            std::function<void()> onFinished = nullptr);

} // namespace engine
