// Restores arbitrary bytes into a session holding a cast, a shop's worth
// of globals and a running loop. The disc holds no set, so a save that
// reads back is refused before anything changes; its decoded actors,
// props, walks and theme then go through the restore steps one by one.
#include <cstddef>
#include <cstdint>

#include "game/engine/session.h"
#include "game/save/metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto s = engine::NewSession([](const std::string&) { return vk::Result<vk::Bytes>{}; }, nullptr);
    s->Interp.Globals.Set("score", script::Num(1));
    s->Scheduler->MakeLoop("prop", "lamp", "glow", 5);
    auto [restored, err] = s->LoadGame({data, size});
    if (restored || err || s->Interp.Globals.Get("score").Num() != 1) __builtin_trap();
    auto [game, perr] = save::Parse({data, size});
    if (perr) return 0;
    s->mountSavedDisc(game.Disk);
    s->ResetCast();
    s->RestoreActors(game.Actors);
    s->RestoreProps(game.Inventory);
    for (const save::SavedWalk& w : game.Walks) s->restoreWalk(w);
    (void)s->restoreTheme(game);
    return 0;
}
