#include "game/vk/set.h"

#include "game/vk/fields.h"

namespace vk {
namespace {

constexpr int64_t kSetVersion = 4;
constexpr int64_t kSetPaletteBytes = 2048;
constexpr int64_t kSetNameField = 15; // names stored in a field of 1 + 15 bytes

// Record sizes and start offsets of the set's tables. Every record loop is
// bounded by `table`, which admits only as many records as the data holds,
// and by the file's record budget, since many entries may name one table.
constexpr int64_t kSceneRecord = 42;
constexpr int64_t kViewsStart = 52, kViewRecord = 46;
constexpr int64_t kObjectsStart = 8, kObjectRecord = 36;
constexpr int64_t kSetFramesStart = 12, kSetFrameRecord = 60;
constexpr int64_t kTransitionsStart = 8, kTransitionRecord = 16;
constexpr int64_t kWaypointsStart = 82, kWaypointRecord = 24;
constexpr int64_t kStarsStart = 8, kStarRecord = 54;
constexpr int64_t kPointRecord = 8;

std::array<double, 3> readTriple(Reader& r) {
    std::array<double, 3> v{};
    for (double& x : v) x = r.F64();
    return v;
}

FrameRegister readFrameRegister(AssetReading& dec, int64_t slot) {
    Reader& r = dec.containerReader(slot);
    FrameRegister reg;
    const int64_t count = dec.table(r, I32At(r, 4), kSetFramesStart, kSetFrameRecord);
    reg.Destination = I32At(r, 8);
    reg.Frames.resize(count);
    for (int64_t k = 0; k < count; ++k) {
        FrameInfo& f = reg.Frames[k];
        r.Seek(kSetFramesStart + kSetFrameRecord * k);
        f.PosX = r.F64();
        f.PosZ = r.F64();
        f.PosY = r.F64();
        f.AxisX = r.F64();
        f.PosX16 = r.I16();
        f.PosZ16 = r.I16();
        f.PosY16 = r.I16();
        f.AxisX8 = r.I16();
        f.MotionInfo = r.I32();
        f.FrameContainerLoc = r.I32();
        f.FramePairID = r.I32();
        f.TransitionLog = r.I32();
        f.ViewID = r.I32();
    }
    return reg;
}

std::vector<ObjectEntry> readObjects(AssetReading& dec, int64_t slot) {
    // Slot 0 is the head container, never an object table: 0 means none.
    if (slot == 0) return {};
    Reader& r = dec.containerReader(slot);
    const int64_t count = dec.table(r, I32At(r, 0), kObjectsStart, kObjectRecord);
    std::vector<ObjectEntry> objects(count);
    for (int64_t k = 0; k < count; ++k) {
        ObjectEntry& o = objects[k];
        const int64_t rec = kObjectsStart + kObjectRecord * k;
        o.Record = rec;
        o.Rotation8 = I16At(r, rec + 4);
        o.StartRegionY = I16At(r, rec + 8);
        o.StartRegionX = I16At(r, rec + 10);
        o.EndRegionY = I16At(r, rec + 12);
        o.EndRegionX = I16At(r, rec + 14);
        o.LocationScript = I32At(r, rec + 16);
        o.Identifier = PStringAt(r, rec + 20, kSetNameField);
    }
    return objects;
}

void readViews(AssetReading& dec, Scene& scene) {
    Reader& r = dec.containerReader(scene.LocationViews);
    r.Seek(0);
    scene.SceneLocation = readTriple(r);
    const int64_t count = dec.table(r, I32At(r, 48), kViewsStart, kViewRecord);
    scene.Views.resize(count);
    for (int64_t j = 0; j < count; ++j) {
        SceneView& v = scene.Views[j];
        v.Record = kViewsStart + kViewRecord * j;
        r.Seek(v.Record);
        v.Rotation = r.F64();
        v.Rotation8 = r.I16();
        v.ViewPairType = r.I32();
        v.CameraHeight = r.F64();
        v.ViewID = r.I32();
        v.LocationObjects = r.I32();
        v.ViewName = r.PString(kSetNameField);
        v.Objects = readObjects(dec, v.LocationObjects);
    }
}

Scene readScene(AssetReading& dec, int64_t tableSlot, int64_t index) {
    Reader& r = dec.containerReader(tableSlot);
    Scene s;
    s.Index = index;
    s.Record = kSceneRecord * index;
    s.XAxisMap = I16At(r, s.Record + 4);
    s.ZAxisMap = I16At(r, s.Record + 6);
    s.YAxisMap = I16At(r, s.Record + 8);
    s.LocationViews = I32At(r, s.Record + 10);
    s.LocationScript = I32At(r, s.Record + 22);
    s.SceneName = PStringAt(r, s.Record + 26);
    const int64_t turn0 = I32At(r, s.Record + 14);
    const int64_t turn1 = I32At(r, s.Record + 18);
    readViews(dec, s);
    s.Turns[0] = readFrameRegister(dec, turn0);
    s.Turns[1] = readFrameRegister(dec, turn1);
    return s;
}

Transition readTransition(AssetReading& dec, Reader& table, int64_t rec) {
    Transition t;
    t.LocationTransitionInfo = I32At(table, rec);
    const int64_t run0 = table.I32();
    const int64_t run1 = table.I32();

    Reader& r = dec.containerReader(t.LocationTransitionInfo);
    t.ViewIDstart = I32At(r, 6);
    t.ViewIDend = I32At(r, 10);
    r.Seek(14);
    t.Start = readTriple(r);
    t.End = readTriple(r);
    t.TransitionName = PStringAt(r, 62, kSetNameField);
    const int64_t count = dec.table(r, I32At(r, 78), kWaypointsStart, kWaypointRecord);
    t.Waypoints.resize(count);
    r.Seek(kWaypointsStart);
    for (auto& w : t.Waypoints) w = readTriple(r);

    t.FrameRegisters[0] = readFrameRegister(dec, run0);
    t.FrameRegisters[1] = readFrameRegister(dec, run1);
    return t;
}

void readTransitions(AssetReading& dec, Set& set) {
    Reader& r = dec.containerReader(set.TransitionRegister);
    const int64_t count = dec.table(r, I32At(r, 4), kTransitionsStart, kTransitionRecord);
    set.Transitions.reserve(count);
    for (int64_t k = 0; k < count; ++k)
        set.Transitions.push_back(readTransition(dec, r, kTransitionsStart + kTransitionRecord * k));
}

Actor readStar(Reader& r, int64_t at, int64_t idLimit) {
    Actor a;
    a.Record = at;
    a.IDLimit = idLimit;
    r.Seek(at);
    a.Rotation8 = r.I16();
    a.PositionX = r.I16();
    a.PositionZ = r.I16();
    a.PositionY = r.I16();
    a.Identifier = r.PString();
    return a;
}

void readStars(AssetReading& dec, Set& set) {
    Reader& r = dec.containerReader(set.ActorRegister);
    const int64_t count = dec.table(r, I32At(r, 0), kStarsStart, kStarRecord);
    for (int64_t k = 0; k < count; ++k) {
        const int64_t rec = kStarsStart + kStarRecord * k;
        Actor first = readStar(r, rec + 4, 17);
        Actor second = readStar(r, rec + 30, 15);
        const int64_t route = I16At(r, rec + 28);
        const bool firstValid = ValidStarIdentifier(first.Identifier);
        const bool secondValid = ValidStarIdentifier(second.Identifier);
        const bool placed = second.PositionX != 0 || second.PositionZ != 0 || second.PositionY != 0;
        if (route != 0 && firstValid && secondValid)
            set.StarPaths.push_back(StarPath{first.Identifier, second.Identifier, route});
        set.Actors.push_back(std::move(first));
        if (secondValid && placed) set.Actors.push_back(std::move(second));
    }
}

// Reads the head fields; gives the number of scenes the scene table holds.
int64_t readHead(AssetReading& dec, Reader& r, Set& set) {
    set.MapLight = I32At(r, 24);
    set.MapDark = I32At(r, 28);
    set.MapHeight = I16At(r, 36);
    set.MapWidth = I16At(r, 38);
    set.SetDimensionsY = I16At(r, 44);
    set.SetDimensionsX = I16At(r, 46);
    set.TransitionRegister = I32At(r, 84);
    set.ActorRegister = I32At(r, 88);
    set.MainScript = I32At(r, 92);
    set.MainSceneRegister = I32At(r, 96);
    const int64_t count = I32At(r, 100);
    const int64_t sceneCount = dec.table(dec.containerReader(set.MainSceneRegister), count, 0, kSceneRecord);
    set.SetName = PStringAt(r, 112);
    set.ViewPortWidth = I16At(r, 132);
    set.ViewPortHeight = I16At(r, 134);
    set.ZLevelCount = I16At(r, 2554);
    set.ZFarMax = I16At(r, 2568);
    set.PaletteRaw = TakeAt(r, 242, kSetPaletteBytes);
    set.DefaultSceneName = PStringAt(r, 2574, kSetNameField);
    set.DefaultViewName = r.PString();
    return sceneCount;
}

} // namespace

bool ValidStarIdentifier(std::string_view id) {
    constexpr size_t kMaxLength = 20;
    if (id.empty() || id.size() > kMaxLength) return false;
    for (char c : id) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

Result<std::shared_ptr<const Set>> ReadSet(Bytes data) {
    auto [opened, err] = openAsset(std::move(data));
    if (err) return {nullptr, err};
    AssetReading dec{std::move(opened), {}};
    Reader& head = dec.containerReader(0);
    const int64_t version = VersionWord(dec.file());
    if (version != kSetVersion) return {nullptr, Errorf("unsupported SET version %d", version)};

    auto set = std::make_shared<Set>();
    set->File = dec.dec.file;
    set->Version = kSetVersion;
    const int64_t sceneCount = readHead(dec, head, *set);
    set->Scenes.reserve(sceneCount);
    for (int64_t i = 0; i < sceneCount; ++i) set->Scenes.push_back(readScene(dec, set->MainSceneRegister, i));
    readTransitions(dec, *set);
    readStars(dec, *set);
    return {std::move(set), dec.err()};
}

Result<std::vector<StarPathPoint>> ReadStarPath(const File& file, int64_t slot, int64_t version) {
    const Container* c = file.slot(slot);
    if (c == nullptr || c->Gap) return {};
    Reader r(c->Data);
    const bool v1 = version == 1;
    const int64_t start = v1 ? 16 : 20;
    const int64_t count = r.table(I32At(r, v1 ? 0 : 8), start, kPointRecord);
    std::vector<StarPathPoint> points(count);
    r.Seek(start);
    for (StarPathPoint& p : points) {
        p.X = r.I16();
        p.Z = r.I16();
        p.Y = r.I16();
        p.FromPrev = r.I16();
    }
    return {std::move(points), r.Err};
}

TurnResult Scene::TurnRing(int64_t viewID, int64_t direction) const {
    if (direction != 0 && direction != 1) return {viewID, {}};
    const std::vector<FrameInfo>& frames = Turns[direction].Frames;
    const size_t n = frames.size();
    size_t start = n;
    for (size_t i = 0; i < n; ++i) {
        if (frames[i].ViewID == viewID && frames[i].MotionInfo > 0) {
            start = i;
            break;
        }
    }
    if (start == n) return {viewID, {}};
    TurnResult out{viewID, {}};
    out.Frames.reserve(n);
    // At most one full round: the walk ends on the start frame at the latest.
    for (size_t j = 1; j <= n; ++j) {
        const FrameInfo& f = frames[(start + j) % n];
        out.Frames.push_back(f);
        if (f.ViewID >= 0 && f.MotionInfo > 0) {
            out.ViewID = f.ViewID;
            return out;
        }
    }
    return out;
}

} // namespace vk
