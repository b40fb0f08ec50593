#pragma once

// The high-level multiplayer interface. Only the remote-call modes exist so
// far: script instances answer them for their methods and properties.

class MultiplayerAPI {
public:
    enum RPCMode {
        RPC_MODE_DISABLED = 0, // the method or property is not reachable remotely
        RPC_MODE_REMOTE = 1,
        RPC_MODE_MASTER = 2,
        RPC_MODE_PUPPET = 3,
        RPC_MODE_SLAVE = RPC_MODE_PUPPET,
        RPC_MODE_REMOTESYNC = 4,
        RPC_MODE_SYNC = RPC_MODE_REMOTESYNC,
        RPC_MODE_MASTERSYNC = 5,
        RPC_MODE_PUPPETSYNC = 6,
    };
};
