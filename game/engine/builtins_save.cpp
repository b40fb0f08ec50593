// The save built-ins: savegame and opengame keep their places in the
// built-in table, but the saved-game codec they hand the game to is not
// part of the runtime yet, so both fail plainly instead of pretending to
// have saved or loaded anything.
#include "game/engine/builtins.h"
#include "game/engine/session.h"

namespace engine {

void registerSaveBuiltins(builtinContext c) {
    for (const char* name : {"savegame", "opengame"}) {
        const std::string form = name;
        c.r(form, c.action([form](const BuiltinArgs&, script::Frame*) {
            return vk::Error::New(form + ": saved games are not available in this build");
        }));
    }
}

} // namespace engine
