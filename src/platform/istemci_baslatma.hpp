#pragma once
// Starting the game client the way this system runs it. On Windows that is an
// ordinary process start; on Linux a Windows client (a PE file) goes through
// Wine in a prefix of the launcher's own, anything else starts directly.
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "ortak/sonuc.hpp"
#include "platform/surec.hpp"

namespace norel::platform {

// Starts `istemci` with `argumanlar` (the arguments after the program's own
// name) in `calisma_klasoru`, and answers with the process that is the client
// itself, found and verified, which is not always the process first started.
// On failure: the system's text, or a text that says what is missing.
// `hazirlaniyor`, when given, is called before a start that first has to set
// up what runs the client (Wine's prefix on its first use), which takes a
// while; the caller tells the player. A wait for the client to show up
// (Wine's first set-up of its prefix may take minutes) ends within a moment
// when `durdurma` asks to stop; the process started goes on as a started
// client does.
ortak::Sonuc<Surec> istemci_baslat(const std::filesystem::path& istemci, const std::vector<std::string>& argumanlar,
                                   const std::filesystem::path& calisma_klasoru,
                                   const std::function<void()>& hazirlaniyor = {},
                                   const std::stop_token& durdurma = {});

}  // namespace norel::platform
