#pragma once
// The patch cache folder and its neighbours: the check that a folder about
// to be replaced is a patch cache, making missing parents, the private work
// folder, and removing trees without following links.
#include <string>

#include "game/vk/result.h"

namespace patches {

// The cache path in its plain form: "." and ".." resolved, no trailing "/".
std::string CleanCachePath(const std::string& target);

// Refuses a target whose replacement could erase anything but a patch
// cache: the root folder, and an existing path that is not a folder holding
// only regular files (a cache holds nothing else). An absent target passes.
vk::Error CheckReplaceable(const std::string& target);

// Makes `dir` and its missing ancestors, each new one for the owner only.
vk::Error MakeParents(const std::string& dir);

// Makes a new, owner-only ".patch-install-…" folder inside `parent`.
vk::Result<std::string> MakeWorkFolder(const std::string& parent);

// Removes a tree; links inside are removed, never followed.
void RemoveTree(const std::string& path);

} // namespace patches
