#include "game/engine/movie_player.h"

#include <algorithm>

#include "game/engine/session.h"
#include "game/vk/audio.h"
#include "game/vk/format.h"
#include "game/vk/movie_pacing.h"
#include "game/vk/palette.h"
#include "game/vk/text.h"

namespace engine {

namespace {

// The bytes of a movie file's container, empty for a missing slot or a gap.
vk::Bytes movieContainer(const vk::MovieSegment& seg, int64_t slot) {
    if (!seg.File) return {};
    const vk::Container* c = seg.File->slot(slot);
    return c == nullptr || c->Gap ? vk::Bytes() : c->Data;
}

vk::ByteOrder movieOrder(const vk::MovieSegment& seg) {
    return seg.File ? seg.File->Order : vk::ByteOrder::Little;
}

bool movieDigit(const std::string& key) {
    return key.size() == 1 && key[0] >= '0' && key[0] <= '9';
}

} // namespace

bool MovieIsCutscene(const vk::Movie& movie) {
    int64_t frames = 0;
    bool reachesBand = false;
    for (const vk::MovieSegment& seg : movie.Segments) {
        for (const vk::MovieFrame& f : seg.Frames) {
            if (!f.Regions.empty()) return false;
        }
        frames += static_cast<int64_t>(seg.Frames.size());
        if (seg.OriginY + seg.Height >= 265) reachesBand = true;
    }
    return reachesBand && frames > 1;
}

MoviePlayer::MoviePlayer(Session& session, ScreenGamma* gamma, std::function<void()> onFinished)
    : Hub(session), Gamma(gamma), OnFinished(std::move(onFinished)) {
    if (Gamma == nullptr) {
        ownGamma = std::make_unique<ScreenGamma>();
        Gamma = ownGamma.get();
    }
    if (!OnFinished) OnFinished = [] {};
    Log = [](const std::string&) {};
}

std::unique_ptr<MoviePlayer> NewMoviePlayer(Session& session, ScreenGamma* gamma, std::function<void()> onFinished) {
    return std::make_unique<MoviePlayer>(session, gamma, std::move(onFinished));
}

int64_t MoviePlayer::FramePos() const {
    if (!active) return -1;
    return std::min<int64_t>(active->pos, static_cast<int64_t>(active->seg->Frames.size()) - 1);
}

vk::Error MoviePlayer::Play(Task* task, const std::string& name, int64_t start) {
    const bool chained = sequence != nullptr;
    if (!chained) Hub.MovieActions.clear();
    bool loaded = false;
    vk::Error err = load(name, start, loaded);
    if (err || !loaded) {
        if (sequence) sequence->cutscene = false;
        finish(false);
        return err;
    }
    if (chained) return {};
    auto seq = std::make_shared<movieSequence>();
    seq->cutscene = MovieIsCutscene(*active->mov);
    sequence = seq;
    if (task != nullptr && task->OnOwnStack()) task->Wait([seq] { return seq->done; });
    return {};
}

vk::Error MoviePlayer::load(const std::string& name, int64_t start, bool& loaded) {
    loaded = false;
    const std::string lower = vk::ToLower(name);
    played.Set(lower, true);
    vk::Result<vk::Bytes> file = Hub.Read ? Hub.Read(lower) : vk::Result<vk::Bytes>{};
    if (file.err || file.value.empty()) {
        log(vk::format("playmovie: %q not available", name));
        return {};
    }
    auto [movie, err] = vk::ReadMovie(file.value);
    if (err) {
        log(vk::format("playmovie: %s: %v", name, err));
        return {};
    }
    if (movie.Segments.empty() || movie.Segments.front().Frames.empty()) return {};
    auto mov = std::make_shared<const vk::Movie>(std::move(movie));
    if (OnStarted) OnStarted(lower);
    if (sequence && MovieIsCutscene(*mov)) sequence->cutscene = true;
    return enterSegment(std::move(mov), lower, 0, start, loaded);
}

void MoviePlayer::buildPalette(activeMovie& m) const {
    const vk::PaletteTable table = vk::PaletteRGBA(m.seg->PaletteRaw.span(), vk::kPaletteEntries, movieOrder(*m.seg));
    m.palette = std::make_shared<const Palette>(Gamma->DisplayPalette(table));
    m.paletteGeneration = Gamma->Generation;
}

vk::Error MoviePlayer::enterSegment(std::shared_ptr<const vk::Movie> mov, const std::string& name, int64_t index,
                                    int64_t start, bool& loaded) {
    loaded = false;
    const vk::MovieSegment& seg = mov->Segments[static_cast<size_t>(index)];
    const auto count = static_cast<int64_t>(seg.Frames.size());
    if (count == 0) return {};
    auto frames = std::make_unique<MovieFrames>(seg, kImageBudget, kCheckpointBudget);
    const int64_t e = std::clamp<int64_t>(start, 0, count - 1);
    if (vk::Result<MovieImageRef> first = frames->Get(e); first.err) return first.err;
    auto [audio, audioErr] = vk::DecodeMovieSegmentAudio(seg);
    if (audioErr) return audioErr;
    const double interval = vk::MovieSegmentInterval(seg, count, index, audio ? audio->AudioSec : 0);
    if (audio && Hub.Audio) {
        Hub.Audio->Halt("voice");
        const vk::MovieSoundtrack track =
            vk::MovieSoundtrackFor(seg, *audio, count, interval, vk::MovieBedRuntimeMS(*mov, index));
        PlayOptions options;
        options.Loop = track.Loop;
        Hub.Audio->Play("voice", track, options);
    }
    auto m = std::make_unique<activeMovie>();
    m->name = name;
    m->mov = mov;
    m->seg = &seg;
    m->frames = std::move(frames);
    for (int64_t i = 0; i < count; ++i) {
        const vk::MovieFrame& f = seg.Frames[static_cast<size_t>(i)];
        m->byName[vk::ToLower(f.Name)] = i;
        if (!f.Regions.empty()) m->hasRegions = true;
    }
    Hub.Events.Flush();
    buildPalette(*m);
    auto named = [&m](const std::string& frame) {
        auto it = m->byName.find(vk::ToLower(frame));
        return frame.empty() || it == m->byName.end() ? int64_t(-1) : it->second;
    };
    m->action1 = named(seg.ActionFrame1);
    m->action2 = named(seg.ActionFrame2);
    m->segmentIndex = index;
    m->interval = interval;
    m->pos = e;
    active = std::move(m);
    loaded = true;
    if (e == active->action1) Hub.MovieActions[1] = true;
    if (e == active->action2) Hub.MovieActions[2] = true;
    log(vk::format("movie: %s segment %d/%d (%d frames)", name, index + 1,
                   static_cast<int64_t>(mov->Segments.size()), count));
    const std::string sound = frameAt(e).Sound;
    if (!sound.empty()) return playSound(sound);
    return {};
}

vk::Error MoviePlayer::endSegment() {
    const int64_t next = active->segmentIndex + 1;
    if (next >= static_cast<int64_t>(active->mov->Segments.size())) {
        finish(false);
        return {};
    }
    std::shared_ptr<const vk::Movie> mov = active->mov;
    const std::string name = active->name;
    bool loaded = false;
    vk::Error err = enterSegment(mov, name, next, 0, loaded);
    if (err || !loaded) finish(false);
    return err;
}

vk::Result<MovieImageRef> MoviePlayer::Tick(double now) {
    if (!active) return {};
    if (active->segmentStart == 0) active->segmentStart = now;
    const std::vector<vk::MovieCue>& cues = active->seg->Cues;
    for (size_t k = 0; k < cues.size() && active; ++k) {
        if (active->cuesFired.count(k) != 0) continue;
        if (static_cast<double>(cues[k].Tick) * kTickMS > now - active->segmentStart) continue;
        active->cuesFired.insert(k);
        auto it = active->byName.find(vk::ToLower(cues[k].Target));
        if (it == active->byName.end()) continue;
        active->lastTick = now;
        if (vk::Error err = enter(it->second)) return {nullptr, err};
    }
    if (active->soundJump && (!active->soundJump->second || active->soundJump->second->Done())) {
        const int64_t frame = active->soundJump->first;
        active->soundJump.reset();
        active->lastTick = now;
        if (vk::Error err = enter(frame)) return {nullptr, err};
    }
    const vk::MovieFrame& f = frameAt(active->pos);
    if (active->interval > 0 && (f.Regions.empty() || f.PlaysThroughRegions)) {
        if (active->lastTick == 0) active->lastTick = now;
        const double hold = static_cast<double>(std::max(f.HoldTicks, active->seg->MinHoldTicks)) * kTickMS;
        if (now - active->lastTick >= hold) {
            const bool voicing = f.WaitsForVoice && std::any_of(eventSounds.begin(), eventSounds.end(),
                                                                [](const auto& h) { return h && !h->Done(); });
            if (!voicing) {
                active->lastTick = now;
                const vk::MovieFrame step = f; // the action may end the segment
                if (vk::Error err = action(step.Type, step.Target, step.Event)) return {nullptr, err};
            }
        }
    }
    if (!active) return {};
    return active->frames->Get(active->pos);
}

vk::Error MoviePlayer::enter(int64_t frame) {
    active->pos = frame;
    if (frame == active->action1) Hub.MovieActions[1] = true;
    if (frame == active->action2) Hub.MovieActions[2] = true;
    const std::string sound = frameAt(frame).Sound;
    if (!sound.empty() && sound != clickSound) return playSound(sound);
    return {};
}

vk::Error MoviePlayer::action(int64_t type, const std::string& target, const std::string& event) {
    const auto count = static_cast<int64_t>(active->seg->Frames.size());
    switch (type) {
    case 2: {
        auto it = active->byName.find(vk::ToLower(target));
        if (it == active->byName.end()) {
            log(vk::format("movie: no frame named %q", target));
            finish(false);
            return {};
        }
        return enter(it->second);
    }
    case 3:
        chainTo(event, 0);
        return {};
    case 4: {
        auto it = active->byName.find(vk::ToLower(target));
        if (callStack.size() < kMaxCalls && it != active->byName.end()) {
            callStack.push_back({active->name, it->second});
        }
        chainTo(event, 0);
        return {};
    }
    case 5: {
        if (callStack.empty()) {
            finish(false);
            return {};
        }
        const movieReturn back = callStack.back();
        callStack.pop_back();
        chainTo(back.file, back.frame);
        return {};
    }
    case 6:
        if (active->pos + 1 < count) return enter(active->pos + 1);
        return endSegment();
    case 7:
        if (active->pos > 0) return enter(active->pos - 1);
        return {};
    default:
        return endSegment();
    }
}

void MoviePlayer::chainTo(const std::string& name, int64_t frame) {
    active.reset();
    if (name.empty()) {
        finish(false);
        return;
    }
    Session* hub = &Hub;
    Hub.Track("movie chain:" + name, true, [hub, name, frame](Task&) {
        return hub->OnPlayMovie ? hub->OnPlayMovie(name, static_cast<double>(frame)) : vk::Error();
    });
}

const vk::MovieRegion* MoviePlayer::regionAt(double x, double y) const {
    if (!active || !active->hasRegions) return nullptr;
    const double rx = x - static_cast<double>(active->seg->OriginX);
    const double ry = y - static_cast<double>(active->seg->OriginY);
    for (const vk::MovieRegion& r : frameAt(active->pos).Regions) {
        const auto [x0, x1] = std::minmax(r.X0, r.X1);
        const auto [y0, y1] = std::minmax(r.Y0, r.Y1);
        if (rx >= static_cast<double>(x0) && rx <= static_cast<double>(x1) && ry >= static_cast<double>(y0) &&
            ry <= static_cast<double>(y1)) {
            return &r;
        }
    }
    return nullptr;
}

bool MoviePlayer::ClickableAt(double x, double y) const {
    if (!active) return false;
    if (active->hasRegions) return regionAt(x, y) != nullptr;
    return active->interval == 0;
}

vk::Error MoviePlayer::Click(double x, double y) {
    if (!active) return {};
    if (active->hasRegions) {
        const vk::MovieRegion* hit = regionAt(x, y);
        if (hit == nullptr) return {};
        const vk::MovieRegion region = *hit; // the action may end the segment
        if (!region.Sound.empty()) {
            if (vk::Error err = playSound(region.Sound)) return err;
        }
        active->lastTick = 0;
        clickSound = region.Sound;
        vk::Error err = action(region.Type, region.Target, region.Event);
        clickSound.clear();
        return err;
    }
    if (active->interval != 0) return {};
    if (active->pos + 1 >= static_cast<int64_t>(active->seg->Frames.size())) {
        finish(true);
    } else {
        ++active->pos;
    }
    return {};
}

vk::Result<bool> MoviePlayer::Key(const std::string& key, bool special) {
    if (!active) return {false, {}};
    if (movieDigit(key)) {
        Hub.SetWaveVolume(key[0] - '0');
        return {true, {}};
    }
    if (special && (key == "." || key == "q") && active->seg->KeySkips) {
        finish(true);
        return {true, {}};
    }
    return {false, {}};
}

vk::Error MoviePlayer::playSound(const std::string& name) {
    if (!active) return {};
    const std::string lower = vk::ToLower(name);
    std::shared_ptr<const vk::Audio> sound;
    if (auto it = active->seg->Sounds.find(lower); it != active->seg->Sounds.end()) {
        auto [decoded, err] = vk::DecodeAudio(movieContainer(*active->seg, it->second).span(), movieOrder(*active->seg));
        if (err) return err;
        sound = std::make_shared<const vk::Audio>(std::move(decoded));
    } else {
        auto [found, err] = Hub.AudioLib->Sound(lower);
        if (err) return err;
        sound = std::move(found);
    }
    if (!sound) return {};
    std::erase_if(eventSounds, [](const std::shared_ptr<PlayHandle>& h) { return !h || h->Done(); });
    std::shared_ptr<PlayHandle> handle = Hub.Audio ? Hub.Audio->Play("sound", *sound, PlayOptions{}) : nullptr;
    if (handle) eventSounds.push_back(handle);
    active->soundJump.reset();
    if (auto follow = active->seg->SoundFollows.find(lower); follow != active->seg->SoundFollows.end()) {
        auto it = active->byName.find(vk::ToLower(follow->second));
        if (it != active->byName.end()) active->soundJump = std::make_pair(it->second, handle);
    }
    return {};
}

vk::Result<std::optional<MovieDisplayFrame>> MoviePlayer::Frame() {
    if (!active) return {};
    auto [image, err] = active->frames->Get(FramePos());
    if (err) return {std::nullopt, err};
    if (!image) return {};
    if (active->paletteGeneration != Gamma->Generation) buildPalette(*active);
    return {MovieDisplayFrame{image, active->palette, active->seg->OriginX, active->seg->OriginY}, {}};
}

void MoviePlayer::finish(bool skipped) {
    bool hadRegions = false;
    if (active) {
        hadRegions = active->hasRegions;
        if ((active->seg->Flags & 8) == 0) Hub.Events.Flush();
    }
    active.reset();
    callStack.clear();
    if (played.Len() > 0) {
        std::vector<std::string> names = played.Keys();
        played = {};
        if (Hub.OnMoviesDone) Hub.OnMoviesDone(names);
    }
    if (Hub.Audio) Hub.Audio->Halt("voice");
    if (skipped || hadRegions) {
        for (const auto& h : eventSounds) {
            if (h) h->Stop();
        }
    }
    eventSounds.clear();
    Hub.Fade.Snapshot.reset();
    Hub.Fade.PendingReveal = true;
    if (OnFinished) OnFinished();
    if (std::shared_ptr<movieSequence> seq = std::move(sequence)) {
        seq->done = true;
        if (seq->cutscene && OnCutsceneFinished) OnCutsceneFinished();
    }
}

void MoviePlayer::Abandon() {
    if (!active && !sequence) return;
    if (sequence) sequence->cutscene = false;
    finish(true);
}

} // namespace engine
