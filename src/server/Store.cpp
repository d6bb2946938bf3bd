// Store.cpp — see Store.h. The SQL here runs unchanged on SQLite 3.35+ and PostgreSQL
// 11+ (ON CONFLICT, RETURNING, window functions); the schema's integer keys are the one
// word that differs (Dialect).
#include "server/Store.h"

#include <sstream>

#include "server/Secrets.h"

namespace quill::server {
namespace {

// The schema; @ID@ is the dialect's self-numbering key.
const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS players (
  id @ID@,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL UNIQUE,
  secret_sha256 TEXT NOT NULL,
  joined BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS level_sets (
  id @ID@,
  sha256 TEXT NOT NULL UNIQUE,
  shipped INTEGER NOT NULL DEFAULT 0,
  title TEXT NOT NULL,
  title_key TEXT NOT NULL,
  maker_id BIGINT REFERENCES players (id),
  levels_link TEXT NOT NULL,
  published BIGINT NOT NULL,
  hidden INTEGER NOT NULL DEFAULT 0,
  plays BIGINT NOT NULL DEFAULT 0,
  finishes BIGINT NOT NULL DEFAULT 0,
  best_frames BIGINT,
  clear_run_id BIGINT);
CREATE INDEX IF NOT EXISTS level_sets_listed ON level_sets (shipped, hidden, published);
CREATE TABLE IF NOT EXISTS runs (
  id @ID@,
  link_sha256 TEXT NOT NULL UNIQUE,
  link TEXT NOT NULL,
  level_set_id BIGINT NOT NULL REFERENCES level_sets (id),
  player_id BIGINT NOT NULL REFERENCES players (id),
  frames BIGINT NOT NULL,
  splits TEXT NOT NULL,
  assist TEXT NOT NULL DEFAULT '',
  sent BIGINT NOT NULL,
  hidden INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS runs_of_player ON runs (player_id, level_set_id, assist, hidden, frames, id);
CREATE TABLE IF NOT EXISTS bests (
  level_set_id BIGINT NOT NULL,
  assist TEXT NOT NULL,
  player_id BIGINT NOT NULL,
  run_id BIGINT NOT NULL,
  frames BIGINT NOT NULL,
  PRIMARY KEY (level_set_id, assist, player_id));
CREATE INDEX IF NOT EXISTS bests_board ON bests (level_set_id, assist, frames, run_id);
CREATE TABLE IF NOT EXISTS plays_seen (
  level_set_id BIGINT NOT NULL,
  visitor TEXT NOT NULL,
  day BIGINT NOT NULL,
  PRIMARY KEY (level_set_id, visitor, day));
CREATE INDEX IF NOT EXISTS plays_seen_day ON plays_seen (day);
)";

// The left join keeps a set that has no maker, such as the shipped one, whose maker_id is not
// filled in; an inner join would drop its row. The trailing space lets a WHERE clause be appended
// directly.
const char* const kSetColumns =
    "SELECT s.id, s.sha256, s.shipped, s.title, s.maker_id, COALESCE(p.name, ''), s.levels_link, s.published, "
    "s.hidden, s.plays, s.finishes, s.best_frames, s.clear_run_id FROM level_sets s "
    "LEFT JOIN players p ON p.id = s.maker_id ";

// Reads by position, so these indexes must keep step with the column order in kSetColumns: a
// column put in the middle there shifts each index after it here.
LevelSet setOf(const SqlRow& r) {
    LevelSet s;
    s.id = r.integer(0);
    s.sha256 = r.text(1);
    s.shipped = r.integer(2) != 0;
    s.title = r.text(3);
    s.makerId = r.integer(4);
    s.maker = r.text(5);
    s.levelsLink = r.text(6);
    s.published = r.integer(7);
    s.hidden = r.integer(8) != 0;
    s.plays = r.integer(9);
    s.finishes = r.integer(10);
    // Both columns may be null: best_frames while no unassisted run counts, and clear_run_id for
    // the shipped levels, which have no clear run. The optionals then stay empty, so a missing
    // time is not mistaken for 0 frames.
    if (!r.isNull(11)) s.bestFrames = r.integer(11);
    if (!r.isNull(12)) s.clearRunId = r.integer(12);
    return s;
}

// A run's columns after its id: the link's hash, the link (or '' in a leaderboard), ...
const char* const kRunColumns =
    "r.link_sha256, r.level_set_id, r.player_id, p.name, r.frames, r.splits, r.assist, r.sent, r.hidden";

// The select list must be the id, then the link if withLink is set, then kRunColumns. The running
// index absorbs the optional column: the hash is column 2 with the link and column 1 without it.
RunEntry runOf(const SqlRow& r, bool withLink) {
    RunEntry e;
    std::size_t i = 0;
    e.id = r.integer(i++);
    if (withLink) e.link = r.text(i++);
    e.linkSha256 = r.text(i++);
    e.levelSetId = r.integer(i++);
    e.playerId = r.integer(i++);
    e.player = r.text(i++);
    e.frames = r.integer(i++);
    e.splits = splitsOf(r.text(i++));
    e.assist = r.text(i++);
    e.sent = r.integer(i++);
    e.hidden = r.integer(i++) != 0;
    return e;
}

// `where` becomes part of the SQL text, so callers pass fixed clauses with one placeholder and
// bind the value. They filter on the id or on the unique link hash, so at most one row matches.
std::optional<RunEntry> runWhere(Connection& c, const std::string& where, const SqlValue& value) {
    const SqlRows rows = c.run(std::string("SELECT r.id, r.link, ") + kRunColumns +
                                   " FROM runs r JOIN players p ON p.id = r.player_id " + where,
                               {value});
    if (rows.empty()) return std::nullopt;
    return runOf(rows.front(), true);
}

std::optional<LevelSet> setWhere(Connection& c, const std::string& where, const SqlValue& value) {
    const SqlRows rows = c.run(kSetColumns + where, {value});
    if (rows.empty()) return std::nullopt;
    return setOf(rows.front());
}

// Inserts a run; its new number, or nothing when a run of the same link is kept already.
std::optional<std::int64_t> insertRun(Connection& c, const RunEntry& run, std::int64_t levelSetId) {
    // A skipped insert returns no row, which is how a duplicate link is told from a new run. The
    // set's number comes from the parameter, not from run.levelSetId, and hidden is left to its
    // default of 0.
    const SqlRows rows = c.run(
        "INSERT INTO runs (link_sha256, link, level_set_id, player_id, frames, splits, assist, sent) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (link_sha256) DO NOTHING RETURNING id",
        {run.linkSha256, run.link, levelSetId, run.playerId, run.frames, splitsText(run.splits), run.assist, run.sent});
    if (rows.empty()) return std::nullopt;
    return rows.front().integer(0);
}

// The LIKE pattern of "holds this text", with LIKE's own characters escaped.
std::string containsPattern(const std::string& text) {
    // Lowered first because it is matched against title_key, which is stored in lower case.
    // "50%_A" becomes "%50\%\_a%"; an empty text becomes "%%", which matches every title.
    std::string p = "%";
    for (const char c : lowerAscii(text)) {
        if (c == '%' || c == '_' || c == '\\') p += '\\';
        p += c;
    }
    return p + "%";
}

// How often stale "already counted today" rows are cleared: at most once a day.
constexpr std::int64_t kPlayDaysKept = 2;

}  // namespace

std::string splitsText(const std::vector<std::int64_t>& splits) {
    std::string text;
    // The separator goes before each number but the first, so {820, 1650} gives "820 1650" and an
    // empty list gives an empty text, which splitsOf turns back into an empty list.
    for (const std::int64_t s : splits) text += (text.empty() ? "" : " ") + std::to_string(s);
    return text;
}

std::vector<std::int64_t> splitsOf(const std::string& text) {
    std::vector<std::int64_t> splits;
    std::istringstream in(text);
    // Reading stops at the end of the text or at the first thing that is not a number; what was
    // read before that is kept.
    for (std::int64_t s; in >> s;) splits.push_back(s);
    return splits;
}

// Works on single bytes without the locale, so the multi-byte characters of UTF-8 pass through
// whole. "Ann" and "ANN" get the same key, while "É" and "é" stay different.
std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The schema is made on a connection of its own before the write queue exists, so no queued write
// can meet a missing table.
Store::Store(std::unique_ptr<Database> db) : db_(std::move(db)) {
    makeSchema();
    writes_ = std::make_unique<WriteQueue>(*db_);
}

Store::~Store() = default;

void Store::makeSchema() {
    std::string schema = kSchema;
    const std::string& id = db_->dialect().idColumn;
    // Each pass replaces the first marker still there, until none is left. The dialect's text must
    // not contain the marker itself, or the loop would not end.
    for (std::size_t at; (at = schema.find("@ID@")) != std::string::npos;) schema.replace(at, 4, id);
    auto c = db_->connect();
    WriteTransaction t(*c);
    // Taken inside the transaction and before the first CREATE, so that a second process starting
    // at the same time waits here and then finds the tables made.
    c->script(db_->dialect().schemaLock);
    c->script(schema);
    c->run("INSERT INTO meta (key, value) VALUES ('schema', '1') ON CONFLICT (key) DO NOTHING");
    // A new salt is drawn at every start but stored just the first time. That is why it is read
    // back below instead of using the drawn text: visitors' hashes must stay comparable across
    // restarts and between processes.
    c->run("INSERT INTO meta (key, value) VALUES ('visitor_salt', ?) ON CONFLICT (key) DO NOTHING", {randomText(24)});
    const SqlRows rows = c->run("SELECT value FROM meta WHERE key = 'visitor_salt'");
    t.commit();
    salt_ = rows.at(0).text(0);
}

std::optional<Player> Store::addPlayer(const std::string& name, const std::string& secretSha256, std::int64_t now) {
    // The unique name_key settles who gets a name, within the insert itself, so two sign-ups at
    // once cannot both pass a check made beforehand. The loser's insert returns no row.
    const SqlRows rows = writes_->run([&](Connection& c) {
        return c.run(
            "INSERT INTO players (name, name_key, secret_sha256, joined) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (name_key) DO NOTHING RETURNING id",
            {name, lowerAscii(name), secretSha256, now});
    });
    if (rows.empty()) return std::nullopt;
    return Player{rows.front().integer(0), name, secretSha256};
}

// Gives back the name as it was stored, not as it was asked for. Like the other lookups, it reads
// on its own connection and does not wait in the write queue.
std::optional<Player> Store::player(const std::string& name) {
    auto c = db_->connect();
    const SqlRows rows = c->run("SELECT id, name, secret_sha256 FROM players WHERE name_key = ?", {lowerAscii(name)});
    if (rows.empty()) return std::nullopt;
    return Player{rows.front().integer(0), rows.front().text(1), rows.front().text(2)};
}

bool Store::renamePlayer(std::int64_t playerId, const std::string& name) {
    // An UPDATE has no ON CONFLICT clause, so a taken name arrives as a StoreError of kind
    // Conflict, and other kinds go on to the caller. A player may change the case of their own
    // name: the key stays the same and belongs to the same row. Runs hold just the player's id, so
    // they need no change.
    try {
        writes_->run([&](Connection& c) {
            return c.run("UPDATE players SET name = ?, name_key = ? WHERE id = ?", {name, lowerAscii(name), playerId});
        });
        return true;
    } catch (const StoreError& e) {
        if (e.kind() == StoreError::Kind::Conflict) return false;
        throw;
    }
}

LevelSet Store::shippedLevels(const std::string& sha256, const std::string& levelsLink, std::int64_t now) {
    return writes_->run([&](Connection& c) {
        // Does nothing once the set is there, so the first link and time are kept. The read below
        // then finds a row in either case, which is what makes value() valid. The title_key is
        // written out by hand and must stay the lower-case form of the title.
        c.run("INSERT INTO level_sets (sha256, shipped, title, title_key, levels_link, published) "
              "VALUES (?, 1, 'The shipped levels', 'the shipped levels', ?, ?) ON CONFLICT (sha256) DO NOTHING",
              {sha256, levelsLink, now});
        return setWhere(c, "WHERE s.sha256 = ?", sha256).value();
    });
}

// The set and its clear run point at each other, so the set goes in first, then the run with the
// set's new id, and clear_run_id is filled in last. All of it is one job of the write queue.
Store::Publication Store::publish(const LevelSet& set, const RunEntry& clear) {
    return writes_->run([&](Connection& c) {
        const SqlRows rows = c.run(
            "INSERT INTO level_sets (sha256, title, title_key, maker_id, levels_link, published) "
            "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (sha256) DO NOTHING RETURNING id",
            {set.sha256, set.title, lowerAscii(set.title), set.makerId, set.levelsLink, set.published});
        // The same levels are there already: nothing is written, the clear run included, and the
        // caller gets the earlier set, even if it is hidden.
        if (rows.empty()) return Publication{false, setWhere(c, "WHERE s.sha256 = ?", set.sha256).value()};
        const std::int64_t id = rows.front().integer(0);
        // The clear run is a run of these new levels: no run of them can be kept already.
        const std::optional<std::int64_t> runId = insertRun(c, clear, id);
        // Throwing makes the write queue roll back to this job's savepoint, which also takes away
        // the set inserted above.
        if (!runId) throw StoreError(StoreError::Kind::Failed, "the clear run of new levels is kept already");
        c.run("UPDATE level_sets SET clear_run_id = ? WHERE id = ?", {*runId, id});
        keepBest(c, id, clear.assist, clear.playerId, *runId, clear.frames);
        // Gives finishes 1, and best_frames the clear run's time if it had no assist, or null if
        // it had one. The set is read again afterwards so that the result carries these counts and
        // the maker's name.
        recount(c, id);
        return Publication{true, setWhere(c, "WHERE s.id = ?", id).value()};
    });
}

std::optional<LevelSet> Store::levelSet(std::int64_t id) {
    auto c = db_->connect();
    return setWhere(*c, "WHERE s.id = ?", id);
}

std::optional<LevelSet> Store::levelSetBySha(const std::string& sha256) {
    auto c = db_->connect();
    return setWhere(*c, "WHERE s.sha256 = ?", sha256);
}

std::vector<LevelSet> Store::levelSets(LevelSort sort, const std::string& titleHas, int limit, int offset) {
    // One fixed statement for each order (the order is never text from a request).
    const char* order = "s.published DESC, s.id DESC";
    // Each order ends with the id, so sets that are equal in all else keep a fixed order and
    // paging by offset is not upset by ties.
    switch (sort) {
    case LevelSort::New: break;
    case LevelSort::Plays: order = "s.plays DESC, s.published DESC, s.id DESC"; break;
    case LevelSort::Finishes: order = "s.finishes DESC, s.published DESC, s.id DESC"; break;
    case LevelSort::Fastest:
        // SQLite sorts nulls first and PostgreSQL sorts them last; the leading CASE puts sets
        // without an unassisted time at the end on both.
        order = "CASE WHEN s.best_frames IS NULL THEN 1 ELSE 0 END, s.best_frames, s.published DESC, s.id DESC";
        break;
    }
    auto c = db_->connect();
    const SqlRows rows = c->run(std::string(kSetColumns) +
                                    "WHERE s.shipped = 0 AND s.hidden = 0 AND s.title_key LIKE ? ESCAPE '\\' "
                                    "ORDER BY " + order + " LIMIT ? OFFSET ?",
                                {containsPattern(titleHas), static_cast<std::int64_t>(limit),
                                 static_cast<std::int64_t>(offset)});
    std::vector<LevelSet> sets;
    for (const SqlRow& r : rows) sets.push_back(setOf(r));
    return sets;
}

Store::Sent Store::addRun(const RunEntry& run) {
    return writes_->run([&](Connection& c) {
        // The set's row first, locked: runs on one set from several processes (PostgreSQL)
        // are counted one after another. (Read, not updated: a row updated at every run
        // grows old versions faster than PostgreSQL clears them.)
        const SqlRows set = c.run("SELECT best_frames FROM level_sets WHERE id = ?" + db_->dialect().forUpdate,
                                  {run.levelSetId});
        if (set.empty()) throw StoreError(StoreError::Kind::Failed, "a run of a level set the store does not have");
        // The player's best runs on the set (one for each assist).
        const SqlRows bests = c.run("SELECT assist, frames FROM bests WHERE level_set_id = ? AND player_id = ?",
                                    {run.levelSetId, run.playerId});
        const bool newPlayer = bests.empty();
        const std::optional<std::int64_t> id = insertRun(c, run, run.levelSetId);
        // A link sent again leaves before any best or count is touched. The stored run is returned
        // as it is, so one that was hidden stays hidden.
        if (!id) return Sent{false, runWhere(c, "WHERE r.link_sha256 = ?", run.linkSha256).value()};
        // The key of bests allows one row for each assist, so at most one row here decides.
        // Against a best of 1650 frames, a run of 1649 takes its place and one of 1650 does not.
        bool theirBest = true;  // (an equal time does not take the place of the earlier run)
        for (const SqlRow& b : bests)
            if (b.text(0) == run.assist) theirBest = run.frames < b.integer(1);
        if (theirBest) keepBest(c, run.levelSetId, run.assist, run.playerId, *id, run.frames);
        // The counts follow without counting every run again, and only when they change.
        const bool record = run.assist.empty() && (set.front().isNull(0) || run.frames < set.front().integer(0));
        // The UPDATE writes best_frames in each case, so it starts from the present value. A new
        // player's assisted run on a set with a best of 2410 adds 1 to finishes and writes 2410
        // back.
        SqlValue fastest = set.front().isNull(0) ? SqlValue(nullptr) : SqlValue(set.front().integer(0));
        if (record) fastest = run.frames;
        if (newPlayer || record)
            c.run("UPDATE level_sets SET finishes = finishes + ?, best_frames = ? WHERE id = ?",
                  {static_cast<std::int64_t>(newPlayer ? 1 : 0), fastest, run.levelSetId});
        RunEntry kept = run;
        kept.id = *id;
        return Sent{true, kept};
    });
}

std::optional<RunEntry> Store::run(std::int64_t id) {
    auto c = db_->connect();
    return runWhere(*c, "WHERE r.id = ?", id);
}

std::optional<RunEntry> Store::runByLinkSha(const std::string& linkSha256) {
    auto c = db_->connect();
    return runWhere(*c, "WHERE r.link_sha256 = ?", linkSha256);
}

std::vector<Standing> Store::leaderboard(std::int64_t levelSetId, const std::string& assist, int limit) {
    auto c = db_->connect();
    // No test for hidden runs is needed, because setHidden takes them out of bests. The link is
    // not selected, hence runOf with false.
    const SqlRows rows = c->run(std::string("SELECT r.id, ") + kRunColumns +
                                    " FROM bests b JOIN runs r ON r.id = b.run_id JOIN players p ON p.id = r.player_id "
                                    "WHERE b.level_set_id = ? AND b.assist = ? ORDER BY b.frames, b.run_id LIMIT ?",
                                {levelSetId, assist, static_cast<std::int64_t>(limit)});
    std::vector<Standing> board;
    // The rank is the place in the list, so equal times do not share one: 820, 820 and 900 frames
    // rank 1, 2 and 3.
    for (const SqlRow& r : rows) board.push_back(Standing{static_cast<std::int64_t>(board.size()) + 1, runOf(r, false)});
    return board;
}

std::optional<Standing> Store::standing(std::int64_t playerId, std::int64_t levelSetId, const std::string& assist) {
    auto c = db_->connect();
    const SqlRows best = c->run(std::string("SELECT r.id, ") + kRunColumns +
                                    " FROM bests b JOIN runs r ON r.id = b.run_id JOIN players p ON p.id = r.player_id "
                                    "WHERE b.level_set_id = ? AND b.assist = ? AND b.player_id = ?",
                                {levelSetId, assist, playerId});
    if (best.empty()) return std::nullopt;
    Standing s{0, runOf(best.front(), false)};
    // Ahead of it: every other player's best that is faster, or as fast and earlier.
    const SqlRows ahead = c->run(
        "SELECT COUNT(*) FROM bests WHERE level_set_id = ? AND assist = ? AND (frames < ? OR (frames = ? AND run_id < ?))",
        {levelSetId, assist, s.run.frames, s.run.frames, s.run.id});
    s.rank = ahead.at(0).integer(0) + 1;
    return s;
}

bool Store::countPlay(std::int64_t levelSetId, const std::string& visitor, std::int64_t day) {
    // The exchange hands back the day stored before, so of several calls at once on a new day just
    // one prunes. The stored day starts at 0, so the first call after a start normally prunes too.
    const bool prune = prunedDay_.exchange(day) != day;
    return writes_->run([&](Connection& c) {
        const SqlRows rows = c.run(
            "INSERT INTO plays_seen (level_set_id, visitor, day) VALUES (?, ?, ?) ON CONFLICT DO NOTHING RETURNING day",
            {levelSetId, visitor, day});
        // The primary key lets a visitor in once for each set and day; plays goes up in the same
        // write as the new row, so the two cannot drift apart.
        if (!rows.empty()) c.run("UPDATE level_sets SET plays = plays + 1 WHERE id = ?", {levelSetId});
        // On day 20000 this deletes rows of day 19997 and earlier.
        if (prune) c.run("DELETE FROM plays_seen WHERE day < ?", {day - kPlayDaysKept});
        return !rows.empty();
    });
}

bool Store::setHidden(Item item, std::int64_t id, bool hidden) {
    return writes_->run([&](Connection& c) {
        const SqlValue flag = static_cast<std::int64_t>(hidden ? 1 : 0);
        // For a set just the flag changes; its runs, bests and counts stay, so showing it again
        // restores it whole. RETURNING gives a row if the id exists, even when the flag had that
        // value already.
        if (item == Item::LevelSet)
            return !c.run("UPDATE level_sets SET hidden = ? WHERE id = ? RETURNING id", {flag, id}).empty();
        const SqlRows rows =
            c.run("UPDATE runs SET hidden = ? WHERE id = ? RETURNING level_set_id, assist, player_id", {flag, id});
        if (rows.empty()) return false;
        // The player's best there is found again among the runs not hidden.
        const std::int64_t set = rows.front().integer(0), player = rows.front().integer(2);
        const std::string assist = rows.front().text(1);
        // Deleting and choosing again serves both hiding and showing. With runs 4 (1650 frames)
        // and 7 (1700), hiding 4 makes 7 the best, and showing it brings 4 back. If no visible run
        // is left, the insert adds nothing and the player leaves the board.
        c.run("DELETE FROM bests WHERE level_set_id = ? AND assist = ? AND player_id = ?", {set, assist, player});
        c.run("INSERT INTO bests (level_set_id, assist, player_id, run_id, frames) "
              "SELECT level_set_id, assist, player_id, id, frames FROM runs "
              "WHERE level_set_id = ? AND assist = ? AND player_id = ? AND hidden = 0 ORDER BY frames, id LIMIT 1",
              {set, assist, player});
        // A full recount, since hiding can lower finishes or make the best time slower, which
        // addRun's step-by-step update does not handle.
        recount(c, set);
        return true;
    });
}

void Store::recount(Connection& c, std::int64_t levelSetId) {
    // DISTINCT counts a player once even with bests under several assists. MIN over no rows is
    // null, so best_frames empties when the last unassisted best goes.
    c.run("UPDATE level_sets SET "
          "finishes = (SELECT COUNT(DISTINCT player_id) FROM bests WHERE level_set_id = ?), "
          "best_frames = (SELECT MIN(frames) FROM bests WHERE level_set_id = ? AND assist = '') "
          "WHERE id = ?",
          {levelSetId, levelSetId, levelSetId});
}

// Overwrites the present best without comparing times, so the caller must have decided that this
// run wins, as addRun does.
void Store::keepBest(Connection& c, std::int64_t levelSetId, const std::string& assist, std::int64_t playerId,
                     std::int64_t runId, std::int64_t frames) {
    c.run("INSERT INTO bests (level_set_id, assist, player_id, run_id, frames) VALUES (?, ?, ?, ?, ?) "
          "ON CONFLICT (level_set_id, assist, player_id) DO UPDATE SET run_id = excluded.run_id, frames = excluded.frames",
          {levelSetId, assist, playerId, runId, frames});
}

}  // namespace quill::server
