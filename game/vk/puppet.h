#pragma once
// Puppet files: conversation partners. A puppet holds a band picture,
// stances built from 11 layered sprite parts, animation sequences that move
// those layers while a line is spoken, the dialogue lines with their texts
// and voice recordings, its scripts and its idle timing.
//
// Unlike the other formats, puppets are read in the file's own byte order
// throughout; only the version word is always little-endian.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/vk/bytes.h"
#include "game/vk/container.h"
#include "game/vk/result.h"

namespace vk {

constexpr int kPuppetLayers = 11;

struct PuppetDialogue {
    std::string Ident; // as stored
    int64_t Stance = 0;
    std::string Text; // Raw decoded from Mac OS Roman
    std::string Raw;  // one code point per stored byte
    int64_t AudioLocation = 0;
    int64_t AnimLogicLocation = 0;
    int64_t Record = 0; // offset of the record in the head container
};

struct PuppetScriptRef {
    std::string Name; // lower-cased
    int64_t Location = 0;
};

struct PuppetLayer {
    std::vector<int64_t> Frames; // sprite slots
    int64_t AnchorY = 0, AnchorX = 0;
};

struct PuppetStance {
    int64_t Location = 0; // slot of the stance container
    std::array<PuppetLayer, kPuppetLayers> Layers;
};

struct IdleTimer {
    int64_t MinTicks = 0, MaxTicks = 0;
};

struct PuppetAnimLayer {
    int64_t Frame = 0, Y = 0, X = 0;
};

struct PuppetAnimFrame {
    std::array<PuppetAnimLayer, kPuppetLayers> Layers;
};

struct Puppet {
    std::shared_ptr<const vk::File> File;
    Bytes PaletteRaw;
    // Lines by lower-cased identifier; DialogueOrder lists the keys in order
    // of first appearance.
    std::unordered_map<std::string, PuppetDialogue> Dialogue;
    std::vector<std::string> DialogueOrder;
    std::vector<PuppetScriptRef> Scripts;
    std::vector<PuppetStance> Stances;
    int64_t BandLocation = 0;
    std::string PupName;
    std::array<IdleTimer, 4> IdleTimers;
    std::string Encoding = "macintosh";

    // One animation sequence, read on demand; empty when the slot holds no
    // whole number of frames.
    std::vector<PuppetAnimFrame> AnimLogic(int64_t slot) const;
};

// Reads a puppet file. A broken file structure gives no puppet; otherwise
// the puppet comes with the first reading failure, if any.
Result<std::shared_ptr<const Puppet>> ReadPuppet(Bytes data);

} // namespace vk
