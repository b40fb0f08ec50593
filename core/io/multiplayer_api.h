#pragma once

// The high-level multiplayer interface. Only the remote-call modes exist so
// far: script instances answer them for their methods and properties.

class MultiplayerAPI {
public:
    enum RPCMode {
        RPC_MODE_DISABLED = 0, // the method or property is not reachable remotely
    };
};
