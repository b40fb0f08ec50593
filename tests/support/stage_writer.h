#pragma once
// Builds the game's stage files for tests, in either layout (version 1, or
// the later one written as version 4) and either byte order. The head goes
// into slot 0; scripts, pictures and region lists go into the slots that
// add() gives, and flats name them by slot number.
//
//     StageWriter w;
//     int main = w.add(AssembleScript("code openstage() endcode"));
//     int hall = w.add(picture);
//     w.mainScript(main).flat({"Hall", -1, hall, w.add(StageRegions(4, {{0, 0, 9, 9, -1, "Door"}}))});
//     std::string file = w.build();
//
// Every number of a stage is little-endian whatever the file's byte order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/container_writer.h"

namespace orvik::test {

struct StageFlatPlan {
    std::string name;
    int64_t script = -1;                          // slot of the flat's script
    int64_t frame = -1;                           // slot of its picture
    int64_t regions = -1;                         // slot of its region list
    int64_t width = 0, height = 0, condition = 0; // the later layout only
};

struct StageRegionPlan {
    int64_t top = 0, left = 0, bottom = 0, right = 0;
    int64_t script = -1; // slot of the region's script
    std::string name;
};

// The data of a flat's region container for a stage version.
std::string StageRegions(int32_t version, const std::vector<StageRegionPlan>& regions);

class StageWriter {
public:
    explicit StageWriter(ByteOrder order = ByteOrder::Little, int32_t version = 4);

    // Any slot from 1 on; gives its number.
    int add(std::string_view data) { return w_.add(data); }
    StageWriter& mainScript(int64_t slot) {
        main_ = slot;
        return *this;
    }
    // 2048 bytes: 256 raw entries of 8 bytes.
    StageWriter& palette(std::string raw) {
        palette_ = std::move(raw);
        return *this;
    }
    StageWriter& refName(std::string name) {
        ref_ = std::move(name);
        return *this;
    }
    StageWriter& screen(int64_t width, int64_t height) {
        width_ = width;
        height_ = height;
        return *this;
    }
    StageWriter& flat(StageFlatPlan flat) {
        flats_.push_back(std::move(flat));
        return *this;
    }

    // The head alone (the data of slot 0).
    std::string head() const;
    std::string build();

private:
    ContainerWriter w_;
    int32_t version_;
    int64_t main_ = -1;
    std::string palette_ = std::string(2048, '\0');
    std::string ref_;
    int64_t width_ = 512, height_ = 384;
    std::vector<StageFlatPlan> flats_;
};

} // namespace orvik::test
