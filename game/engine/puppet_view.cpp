#include "game/engine/puppet_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/engine/session.h"
#include "game/script/value.h"
#include "game/vk/format.h"
#include "game/vk/palette.h"

namespace engine {

namespace {

constexpr double kSubtitleWidth = 496;
constexpr size_t kCanvasBytes = 4 * kPuppetWidth * kPuppetCanvasRows;
constexpr size_t kFrameBytes = 4 * kPuppetWidth * kPuppetFrameRows;

double puppetParam(const Session& hub, int64_t k, double fallback) {
    auto it = hub.PuppetParams.find(k);
    return it == hub.PuppetParams.end() ? fallback : it->second;
}

std::string puppetFont(double size) {
    return script::Num(size).String() +
           "px Arial, Helvetica, \"MS PGothic\", \"Hiragino Kaku Gothic ProN\", \"Yu Gothic\", "
           "\"Noto Sans CJK JP\", \"Noto Sans JP\", sans-serif";
}

void puppetStroke(DrawContext& dc, int64_t index, const std::string& color) {
    DrawCommand c;
    c.Op = "stroke";
    c.Color = color;
    c.X = 1.5;
    c.Y = static_cast<double>(kPuppetChoiceTop + kPuppetChoiceHeight * index) + 1.5;
    c.W = static_cast<double>(kPuppetWidth) - 3;
    c.H = static_cast<double>(kPuppetChoiceHeight) - 3;
    c.Line = 3;
    dc.Commands.push_back(std::move(c));
}

} // namespace

PuppetView::PuppetView(Session& session, ScreenGamma* gamma) : Hub(session), Gamma(gamma) {
    if (Gamma == nullptr) {
        ownGamma = std::make_unique<ScreenGamma>();
        Gamma = ownGamma.get();
    }
}

std::unique_ptr<PuppetView> NewPuppetView(Session& session, ScreenGamma* gamma) {
    return std::make_unique<PuppetView>(session, gamma);
}

PuppetStateRef PuppetView::conversation() const {
    return Hub.PuppetCtrl ? Hub.PuppetCtrl->Puppet : nullptr;
}

const vk::PuppetAnimFrame* PuppetView::CurrentPose() const {
    PuppetStateRef st = conversation();
    if (!st) return nullptr;
    if (st->Anim && !st->Anim->Frames.empty()) {
        const double n = std::floor((Hub.Exec.Now() - st->Anim->Start) / 33.3);
        const auto last = static_cast<double>(st->Anim->Frames.size() - 1);
        return &st->Anim->Frames[static_cast<size_t>(std::clamp(n, 0.0, last))];
    }
    return st->Pose.get();
}

int64_t PuppetView::StripRow() const {
    PuppetStateRef st = conversation();
    return st && !st->Subtitle.empty() && Hub.SubtitlesOn() && !Wide ? kPuppetStripRow : kPuppetCanvasRows;
}

const Palette& PuppetView::displayPalette() {
    PuppetStateRef st = conversation();
    if (palette.pup != st->Pup || palette.generation != Gamma->Generation || palette.out.empty()) {
        const vk::PaletteTable table = vk::PaletteRGBA(st->Pup->PaletteRaw.span(), vk::kPaletteEntries);
        palette.out = Gamma->DisplayPalette(table);
        palette.pup = st->Pup;
        palette.generation = Gamma->Generation;
    }
    return palette.out;
}

vk::Result<PuppetSprite> PuppetView::LayerFrame(int64_t location) {
    PuppetStateRef st = conversation();
    if (!st) return {};
    const auto key = std::make_pair(st->Name, location);
    if (auto it = frames.find(key); it != frames.end()) return {it->second, {}};
    ++layerDecodes;
    auto [sprite, err] = vk::DecodeSprite(PuppetContainer(*st->Pup, location));
    if (err) return {nullptr, err};
    auto shared = std::make_shared<const vk::Sprite>(std::move(sprite));
    frames.emplace(key, shared);
    return {shared, {}};
}

int64_t PuppetView::BevelAt(double x, double y) const {
    PuppetStateRef st = conversation();
    if (!st) return -1;
    const auto n = std::min<int64_t>(kPuppetMaxChoices, static_cast<int64_t>(st->Bevels.size()));
    for (int64_t i = 0; i < n; ++i) {
        const auto top = static_cast<double>(kPuppetChoiceTop + kPuppetChoiceHeight * i);
        if (x >= 0 && x < kPuppetWidth && y >= top && y < top + kPuppetChoiceHeight) return i;
    }
    return -1;
}

bool PuppetView::canvasKey::operator==(const canvasKey& o) const {
    if (name != o.name || stance != o.stance || strip != o.strip || generation != o.generation || posed != o.posed) {
        return false;
    }
    for (size_t i = 0; i < layers.size(); ++i) {
        const vk::PuppetAnimLayer &a = layers[i], &b = o.layers[i];
        if (a.Frame != b.Frame || a.X != b.X || a.Y != b.Y) return false;
    }
    return true;
}

vk::Error PuppetView::rebuildCanvas(canvasKey key, const FlatImageRef& backdrop, const vk::PuppetAnimFrame* pose) {
    const int64_t strip = key.strip;
    std::vector<uint8_t> canvas(kCanvasBytes);
    if (backdrop) {
        const int64_t w = backdrop->Width, h = backdrop->Height;
        if (w < 0 || w > kPuppetWidth || h < 0 || h > kPuppetFrameRows) {
            return vk::Error::New("puppet: invalid backdrop dimensions");
        }
        if (static_cast<int64_t>(backdrop->Pixels.size()) != w * h) {
            return vk::Error::New("puppet: backdrop pixels do not match its size");
        }
        std::vector<uint8_t> rgba(static_cast<size_t>(4 * w * h));
        if (vk::Error err = vk::IndexedRGBA(backdrop->Pixels, backdrop->Palette, rgba)) return err;
        for (int64_t y = 0; y < std::min<int64_t>(h, kPuppetCanvasRows); ++y) {
            std::memcpy(canvas.data() + 4 * y * kPuppetWidth, rgba.data() + 4 * y * w, static_cast<size_t>(4 * w));
        }
    }
    for (int64_t y = strip; y < kPuppetCanvasRows; ++y) {
        uint8_t* row = canvas.data() + 4 * y * kPuppetWidth;
        for (int64_t x = 0; x < kPuppetWidth; ++x) {
            row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 0;
            row[4 * x + 3] = 255;
        }
    }
    PuppetStateRef st = conversation();
    if (pose != nullptr) {
        PaintPuppetLayers(canvas, *st->Pup, st->StanceIdx, *pose, displayPalette(), strip,
                          [this](int64_t loc) { return LayerFrame(loc); }, false);
    }
    image.key = std::move(key);
    image.rgba = std::move(canvas);
    image.backdrop = backdrop;
    image.made = true;
    return {};
}

vk::Error PuppetView::Composite(std::span<uint8_t> frame, const FlatImageRef& backdrop) {
    PuppetStateRef st = conversation();
    if (!st) return {};
    if (frame.size() < kFrameBytes) return vk::Error::New("puppet: destination too small");
    const vk::PuppetAnimFrame* pose = CurrentPose();
    canvasKey key;
    key.name = st->Name;
    key.stance = st->StanceIdx;
    key.strip = StripRow();
    key.generation = Gamma->Generation;
    key.posed = pose != nullptr;
    if (pose != nullptr) key.layers = pose->Layers;
    if (!image.made || !(image.key == key) || image.backdrop != backdrop) {
        if (vk::Error err = rebuildCanvas(std::move(key), backdrop, pose)) return err;
    }
    std::memcpy(frame.data(), image.rgba.data(), kCanvasBytes);
    compositeBand(frame);
    return {};
}

void PuppetView::compositeBand(std::span<uint8_t> frame) {
    PuppetStateRef st = conversation();
    if (!band.frame || band.name != st->Name) {
        band = {};
        const vk::Bytes data = PuppetContainer(*st->Pup, st->Pup->BandLocation);
        if (data.empty()) {
            Hub.log(vk::format("puppet %s: no answer band at container %d", st->Name, st->Pup->BandLocation));
            return;
        }
        auto [sprite, err] = vk::DecodeSprite(data);
        if (err) {
            Hub.log(vk::format("puppet %s: answer band: %v", st->Name, err));
            return;
        }
        band.name = st->Name;
        band.frame = std::make_shared<const vk::Sprite>(std::move(sprite));
    }
    const Palette& pal = displayPalette();
    if (band.pup != st->Pup || band.generation != Gamma->Generation || band.palette != &pal) expandBand();
    for (const auto& r : band.runs) {
        std::memcpy(frame.data() + 4 * (r.y * kPuppetWidth + r.x), band.rgba.data() + r.from, static_cast<size_t>(4 * r.n));
    }
}

// Paints the band once into its own buffer and notes the opaque runs that
// land inside the frame, so every later frame copies runs.
void PuppetView::expandBand() {
    PuppetStateRef st = conversation();
    const vk::Sprite& s = *band.frame;
    const Palette& pal = displayPalette();
    band.pup = st->Pup;
    band.generation = Gamma->Generation;
    band.palette = &pal;
    band.rgba.clear();
    band.runs.clear();
    const int64_t x0 = 256 - s.PosXraw, y0 = 324 - s.PosYraw;
    const size_t pixels = std::min(s.Indexed.size(), s.Opaque.size());
    for (int64_t r = 0; r < s.Height; ++r) {
        const int64_t y = y0 + r;
        if (y < 0 || y >= kPuppetFrameRows) continue;
        for (int64_t c = 0; c < s.Width;) {
            const auto at = static_cast<size_t>(r * s.Width + c);
            const int64_t x = x0 + c;
            if (at >= pixels || s.Opaque[at] == 0 || x < 0 || x >= kPuppetWidth) {
                ++c;
                continue;
            }
            const size_t from = band.rgba.size();
            int64_t n = 0;
            while (c < s.Width && x0 + c < kPuppetWidth) {
                const auto k = static_cast<size_t>(r * s.Width + c);
                if (k >= pixels || s.Opaque[k] == 0) break;
                const size_t e = 4 * static_cast<size_t>(s.Indexed[k]);
                band.rgba.insert(band.rgba.end(), {pal[e], pal[e + 1], pal[e + 2], 255});
                ++n, ++c;
            }
            band.runs.push_back({y, x, n, from});
        }
    }
}

void PuppetView::CompositeHD(HDSurface* hd, std::span<const uint8_t> frame) {
    if (hd == nullptr) return;
    if (!hd->Pack || !hd->Pack->Manifest.Characters) {
        hd->Valid = false;
        return;
    }
    hd->Clear();
    if (frame.size() < kFrameBytes) return;
    hd->blit(frame.first(kFrameBytes), frame.first(kFrameBytes), nullptr, kPuppetWidth, kPuppetFrameRows, 0, 0);
    PuppetStateRef st = conversation();
    if (!st) return;
    const vk::PuppetAnimFrame* pose = CurrentPose();
    const std::string key = vk::format("%s:%d:%s", st->Name, Gamma->Generation,
                                       PuppetPoseKey(st->StanceIdx, pose));
    if (!character.made || key != character.key) {
        auto [art, err] = PuppetArtwork(*st->Pup, st->StanceIdx, pose, displayPalette(),
                                        [this](int64_t loc) { return LayerFrame(loc); });
        if (err) Hub.log(vk::format("HD character %s: %v", st->Name, err));
        character.key = key;
        character.art = err ? std::nullopt : std::move(art);
        character.made = true;
    }
    if (character.art) hd->MaskedArtwork(&*character.art, StripRow());
}

bool PuppetView::PressHeld(const PuppetPress& press) const {
    if (press.Until > Hub.Exec.Now()) return true;
    return Hub.PointerDown && BevelAt(Hub.PointerX, Hub.PointerY) == press.Index;
}

std::string PuppetView::clutColor(const vk::Bytes& raw, double entry) const {
    auto channel = [&](double at, int ramp) -> int {
        const bool whole = std::isfinite(at) && at == std::floor(at) && at >= 0 && at < static_cast<double>(raw.size());
        const uint8_t v = whole ? raw[static_cast<size_t>(at)] : 0;
        return Gamma->Ramp(ramp)[v];
    };
    return vk::format("rgb(%d, %d, %d)", static_cast<int64_t>(channel(3 + 8 * entry, 0)),
                      static_cast<int64_t>(channel(5 + 8 * entry, 1)), static_cast<int64_t>(channel(7 + 8 * entry, 2)));
}

std::vector<std::string> puppetSubtitleLines(const std::string& text,
                                             const std::function<double(std::string_view)>& measure) {
    if (measure(text) < kSubtitleWidth) return {text};
    for (size_t at = text.size(); at-- > 0;) {
        if (text[at] != ' ') continue;
        if (measure(std::string_view(text).substr(0, at)) < kSubtitleWidth) {
            return {text.substr(0, at), text.substr(at + 1)};
        }
    }
    std::vector<std::string> lines = WrapText(text, measure, kSubtitleWidth);
    if (lines.size() > 2) lines.resize(2);
    return lines;
}

void PuppetView::DrawOverlay(DrawContext& dc) {
    PuppetStateRef st = conversation();
    if (!st) return;
    dc.Save();
    struct restoreOnExit {
        DrawContext& dc;
        ~restoreOnExit() { dc.Restore(); }
    } restore{dc};
    dc.style.Font = puppetFont(puppetParam(Hub, 6, 12));
    const vk::Bytes& raw = st->Pup->PaletteRaw;
    if (!st->Subtitle.empty() && Hub.SubtitlesOn()) {
        dc.style.Fill = "#000";
        dc.FillRect(0, kPuppetStripRow, kPuppetWidth, 40);
        const std::string fill = clutColor(raw, 0);
        const SubtitleReveal r = Hub.PuppetCtrl->subtitleReveal();
        const std::string& sub = st->Subtitle;
        std::vector<std::string> lines =
            puppetSubtitleLines(sub, [&dc](std::string_view t) { return dc.MeasureText(t); });
        size_t from = 0;
        for (size_t i = 0; i < lines.size() && i < 2; ++i) {
            const std::string& line = lines[i];
            size_t p = sub.find(line, from);
            if (p == std::string::npos) p = from;
            const auto len = static_cast<int64_t>(line.size());
            const int64_t full = std::clamp<int64_t>(r.Full - static_cast<int64_t>(p), 0, len);
            const int64_t part = std::clamp<int64_t>(r.Part - static_cast<int64_t>(p), 0, len);
            const double y = 240 + 16 * static_cast<double>(i);
            dc.style.Fill = fill;
            if (full > 0) dc.FillText(line.substr(0, static_cast<size_t>(full)), 8, y);
            if (part > full) {
                std::string color = fill;
                if (size_t close = color.rfind(')'); close != std::string::npos) color.erase(close, 1);
                if (size_t open = color.find("rgb("); open != std::string::npos) color.replace(open, 4, "rgba(");
                char alpha[32];
                std::snprintf(alpha, sizeof alpha, ", %.3f)", r.Alpha);
                color += alpha;
                dc.style.Fill = color;
                dc.FillText(line.substr(static_cast<size_t>(full), static_cast<size_t>(part - full)),
                            8 + dc.MeasureText(std::string_view(line).substr(0, static_cast<size_t>(full))), y);
            }
            from = p + line.size();
        }
    }
    dc.style.Fill = clutColor(raw, puppetParam(Hub, 3, 250));
    const double inset = puppetParam(Hub, 10, 8);
    const auto choices = std::min<int64_t>(kPuppetMaxChoices, static_cast<int64_t>(st->Bevels.size()));
    for (int64_t i = 0; i < choices; ++i) {
        dc.FillText(st->Bevels[static_cast<size_t>(i)].Text, inset,
                    static_cast<double>(kPuppetChoiceTop + kPuppetChoiceHeight * i) + 16);
    }
    if (st->Press && st->Press->Index >= 0 && st->Press->Index < choices && PressHeld(*st->Press)) {
        dc.style.Stroke = "#fff";
        dc.style.LineWidth = 3;
        puppetStroke(dc, st->Press->Index, "#fff");
    } else if (st->Chosen && *st->Chosen >= 0 && *st->Chosen < choices) {
        dc.style.Stroke = clutColor(raw, puppetParam(Hub, 4, 251));
        dc.style.LineWidth = 3;
        puppetStroke(dc, *st->Chosen, dc.style.Stroke);
    }
}

void PuppetView::DrawSignature(engine::DrawSignature& sig) {
    PuppetStateRef st = conversation();
    if (!st) {
        sig.Bool(false);
        return;
    }
    sig.Bool(true).Bool(st->Visible).Str(st->Name).Num(static_cast<double>(st->StanceIdx));
    sig.Bool(Hub.SubtitlesOn()).Str(st->Subtitle);
    const SubtitleReveal r = Hub.PuppetCtrl->subtitleReveal();
    sig.Bool(Wide).Num(static_cast<double>(r.Full)).Num(static_cast<double>(r.Part)).Num(r.Alpha);
    if (const vk::PuppetAnimFrame* pose = CurrentPose()) {
        sig.Num(static_cast<double>(pose->Layers.size()));
        for (const vk::PuppetAnimLayer& l : pose->Layers) {
            sig.Num(static_cast<double>(l.Frame)).Num(static_cast<double>(l.X)).Num(static_cast<double>(l.Y));
        }
    } else {
        sig.Num(-1);
    }
    sig.Num(static_cast<double>(st->Bevels.size()));
    for (const engine::Bevel& b : st->Bevels) sig.Str(b.Text);
    sig.Num(st->Chosen ? static_cast<double>(*st->Chosen) : -1);
    sig.Num(st->Press ? static_cast<double>(st->Press->Index) : -1);
    sig.Bool(st->Press && PressHeld(*st->Press));
}

} // namespace engine
