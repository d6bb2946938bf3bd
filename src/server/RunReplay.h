// RunReplay.h — the one place the server meets the game's verifier: a run link played
// again on a set of levels (platform/scripted/RunCheck.h verifyRun), and what that
// proves in the terms a leaderboard needs: whether the run plays the whole game from
// level 1 on exactly those levels, its time, its splits, the verifier's words.
//
// Called by the verifier pool's threads (VerifierPool.h) for every run and clear run a
// client sends; nothing else in the server reads a run link.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "world/LevelFile.h"

namespace quill::server {

struct RunReplay {
    enum class Outcome {
        Unreadable,   // not a whole run link, or longer than an hour (`words` says why)
        OtherLevels,  // made on levels that are not these
        NotVerified,  // the replay parts from what the run says (`words`: where)
        Verified,     // every split and the end met on the same frames with the same hashes
    } outcome = Outcome::Unreadable;
    bool wholeGame = false;  // verified, and it plays from level 1 through the ending
    long frames = 0;         // the run's time, as the timer gives it
    std::vector<std::int64_t> splits;  // the time at the end of each room played
    std::string words;       // the verdict in one sentence, for the client
    std::string link;        // the link as the server keeps it: the run written out again
    std::string assist;      // "" at full speed, else the assist the run was played with ("70 % speed")
};

// Plays `link` again on `levels` (the levels of the set it is sent to: a run that carries
// its own levels must carry exactly these).
// `shippedSha256` names the game's own levels, for the verifier's words.
RunReplay replayRun(std::string_view link, const LevelNumbers& levels, const std::string& shippedSha256);

}  // namespace quill::server
