// Store.h — what the community server keeps: players (a name and the hash of their
// secret), level sets (five rooms named by the SHA-256 of their tidy text, published
// once; the shipped levels have one too), the runs the server verified (each kept once,
// by the SHA-256 of its link's text) and the plays counted. One set of SQL over either
// database (Database.h). Every write is one transaction, committed (and so durable)
// before the call returns (writes waiting at once share one commit: WriteQueue.h); every
// statement is prepared, every value a parameter.
//
// Called by the API (Api.h) for each request and by the server's admin command (--hide).
// Throws StoreError: Unavailable when the database is busy, locked, full or gone.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/Database.h"
#include "server/WriteQueue.h"

namespace quill::server {

struct Player {
    std::int64_t id = 0;
    std::string name;          // as its player wrote it
    std::string secretSha256;  // the SHA-256 of the secret the server gave them (Secrets.h)
};

struct LevelSet {
    std::int64_t id = 0;
    std::string sha256;      // of the levels' tidy text (record/Recorder.h levelsSha256)
    bool shipped = false;    // the game's own levels: never listed, addressed as "shipped"
    std::string title;
    std::int64_t makerId = 0;  // 0 for the shipped levels
    std::string maker;         // the maker's name now ("" for the shipped levels)
    std::string levelsLink;
    std::int64_t published = 0;  // Unix seconds
    bool hidden = false;
    std::int64_t plays = 0;       // visitors a day who opened it (Store::countPlay)
    std::int64_t finishes = 0;    // players with a run that finishes it (assisted or not)
    std::optional<std::int64_t> bestFrames;  // the fastest unassisted run's
    std::optional<std::int64_t> clearRunId;  // the run it was published with
};

struct RunEntry {
    std::int64_t id = 0;
    std::string linkSha256;  // of `link`: a run is kept once
    std::string link;        // the run link ("" in a leaderboard's rows)
    std::int64_t levelSetId = 0;
    std::int64_t playerId = 0;
    std::string player;  // the player's name now
    std::int64_t frames = 0;
    std::vector<std::int64_t> splits;  // the run's time at the end of each room
    std::string assist;  // "" for a run without an assist; else its words ("70% speed")
    std::int64_t sent = 0;  // Unix seconds
    bool hidden = false;
};

struct Standing {
    std::int64_t rank = 0;  // 1 for the fastest
    RunEntry run;           // the player's best
};

enum class LevelSort { New, Plays, Finishes, Fastest };

class Store {
public:
    // Makes the schema where it is missing (two processes starting at once make it once).
    explicit Store(std::unique_ptr<Database> db);
    ~Store();  // writes what is waiting to be written first
    Database& database() { return *db_; }

    // A new player; nothing when the name is taken (names are compared without case).
    std::optional<Player> addPlayer(const std::string& name, const std::string& secretSha256, std::int64_t now);
    // The player of a name, compared without case.
    std::optional<Player> player(const std::string& name);
    // False when another player has the name; the player's runs follow the new name.
    bool renamePlayer(std::int64_t playerId, const std::string& name);

    // The shipped levels' set, made the first time these levels are met.
    LevelSet shippedLevels(const std::string& sha256, const std::string& levelsLink, std::int64_t now);

    struct Publication {
        bool created = false;  // false: the same levels were published before (`set` is that one)
        LevelSet set;
    };
    // Publishes `set` (title, maker, link, SHA-256, time) with its clear run (a run of the
    // maker's on it, which becomes the set's first run), both or neither.
    Publication publish(const LevelSet& set, const RunEntry& clear);
    // A set by its number or its SHA-256, hidden ones too (the caller decides).
    std::optional<LevelSet> levelSet(std::int64_t id);
    std::optional<LevelSet> levelSetBySha(const std::string& sha256);
    // Published sets, not hidden, whose title holds `titleHas` (ASCII letters without
    // case), sorted; at most `limit` from `offset` on.
    std::vector<LevelSet> levelSets(LevelSort sort, const std::string& titleHas, int limit, int offset);

    struct Sent {
        bool created = false;  // false: the same link was sent before (`run` is that one)
        RunEntry run;
    };
    // Keeps a verified run (its level set's counts follow); `run.player` is its player's
    // name as the caller signed them in.
    Sent addRun(const RunEntry& run);
    // A run by its number, or by its link's SHA-256, hidden ones too, with its link.
    std::optional<RunEntry> run(std::int64_t id);
    std::optional<RunEntry> runByLinkSha(const std::string& linkSha256);
    // Each player's best run on a set among the runs with this assist ("" none), fastest
    // first (equal times: the earlier run first), not hidden.
    std::vector<Standing> leaderboard(std::int64_t levelSetId, const std::string& assist, int limit);
    // Where a player stands on a set's leaderboard (for `assist`): their best run and its
    // rank, or nothing when they have no run there.
    std::optional<Standing> standing(std::int64_t playerId, std::int64_t levelSetId, const std::string& assist);

    // Counts a play of a set by `visitor` (a hash, never an address) on `day` (days since
    // 1970) once; true when it was not counted yet.
    bool countPlay(std::int64_t levelSetId, const std::string& visitor, std::int64_t day);
    // A random text made with the schema, to hash visitors' addresses with.
    const std::string& visitorSalt() const { return salt_; }

    enum class Item { LevelSet, Run };
    // Hides an item from every list and fetch, or shows it again; false when there is no
    // such item. The counts of its level set follow.
    bool setHidden(Item item, std::int64_t id, bool hidden);

private:
    void makeSchema();
    // The set's counts from its players' bests.
    void recount(Connection& c, std::int64_t levelSetId);
    // Makes a run its player's best on a set (for its assist).
    void keepBest(Connection& c, std::int64_t levelSetId, const std::string& assist, std::int64_t playerId,
                  std::int64_t runId, std::int64_t frames);

    std::unique_ptr<Database> db_;
    std::unique_ptr<WriteQueue> writes_;  // (after db_: it stops first)
    std::string salt_;
    std::atomic<std::int64_t> prunedDay_{0};
};

// "820 1650 2410" and back.
std::string splitsText(const std::vector<std::int64_t>& splits);
std::vector<std::int64_t> splitsOf(const std::string& text);
// ASCII letters in lower case; other bytes as they are (how names and titles are compared).
std::string lowerAscii(std::string text);

}  // namespace quill::server
