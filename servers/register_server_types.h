#pragma once

// Registers the servers' classes with the class database.
void register_server_types();
