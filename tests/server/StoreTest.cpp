// StoreTest.cpp — the server's store, the same tests on SQLite and on PostgreSQL (a real
// server, started by tests/server/postgres.sh): players and names, publishing once,
// lists and their orders, leaderboards of each player's best, runs kept once, hidden
// items, counted plays, what survives a reopen, concurrent writers, and a locked SQLite.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

#include "ServerTestSupport.h"

namespace quill::server {
namespace {

using servertest::runEntry;
using servertest::TestDatabase;

class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        db_ = std::make_unique<TestDatabase>(GetParam());
        if (!db_->available()) GTEST_SKIP() << servertest::kNoPostgres;
        store_ = db_->store();
    }

    Player player(const std::string& name) { return store_->addPlayer(name, std::string(64, 'a'), 10).value(); }

    // A published set with `maker`'s clear run of `frames`.
    LevelSet publish(const std::string& title, const Player& maker, std::int64_t frames, std::int64_t when = 100) {
        LevelSet s;
        s.sha256 = sha256Hex(title);
        s.title = title;
        s.makerId = maker.id;
        s.levelsLink = "1link-" + title;
        s.published = when;
        const Store::Publication p = store_->publish(s, runEntry(0, maker.id, frames, "1clear-" + title, when));
        EXPECT_TRUE(p.created);
        return p.set;
    }

    std::vector<std::string> titles(LevelSort sort, const std::string& has = "", int limit = 10, int offset = 0) {
        std::vector<std::string> t;
        for (const LevelSet& s : store_->levelSets(sort, has, limit, offset)) t.push_back(s.title);
        return t;
    }

    std::vector<std::string> board(std::int64_t set, const std::string& assist = "") {
        std::vector<std::string> rows;
        for (const Standing& s : store_->leaderboard(set, assist, 100))
            rows.push_back(std::to_string(s.rank) + " " + s.run.player + " " + std::to_string(s.run.frames));
        return rows;
    }

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Store> store_;
};

TEST_P(StoreTest, NamesAreUniqueWithoutCaseAndARenameTakesTheRunsAlong) {
    const Player ada = player("Ada Lovelace");
    EXPECT_FALSE(store_->addPlayer("ADA lovelace", "x", 11)) << "a name that differs only in case is taken";
    EXPECT_EQ(store_->player("ada LOVELACE").value().id, ada.id);
    EXPECT_EQ(store_->player("ada LOVELACE").value().name, "Ada Lovelace");
    EXPECT_FALSE(store_->player("Ada"));

    const Player bob = player("bob");
    const LevelSet set = publish("Rooms", ada, 5000);
    store_->addRun(runEntry(set.id, bob.id, 4000, "1bob"));
    EXPECT_FALSE(store_->renamePlayer(bob.id, "ADA LOVELACE"));
    EXPECT_TRUE(store_->renamePlayer(ada.id, "Countess"));
    EXPECT_TRUE(store_->renamePlayer(bob.id, "Bob")) << "a player may change the case of their own name";
    EXPECT_EQ(board(set.id), (std::vector<std::string>{"1 Bob 4000", "2 Countess 5000"}));
    EXPECT_EQ(store_->levelSet(set.id)->maker, "Countess");
    EXPECT_TRUE(store_->addPlayer("Ada Lovelace", "x", 12)) << "the old name is free again";
}

TEST_P(StoreTest, LevelsArePublishedOnceWithTheirClearRunFirstOnTheirLeaderboard) {
    const Player maker = player("maker");
    const LevelSet set = publish("Five rooms", maker, 6000);
    EXPECT_EQ(set.finishes, 1);
    EXPECT_EQ(set.bestFrames, 6000);
    ASSERT_TRUE(set.clearRunId);
    EXPECT_EQ(store_->run(*set.clearRunId)->link, "1clear-Five rooms");
    EXPECT_EQ(board(set.id), (std::vector<std::string>{"1 maker 6000"}));

    LevelSet again = set;
    again.title = "The same rooms, another title";
    const Store::Publication second = store_->publish(again, runEntry(0, maker.id, 10, "1other-clear"));
    EXPECT_FALSE(second.created);
    EXPECT_EQ(second.set.id, set.id);
    EXPECT_EQ(second.set.title, "Five rooms");
    EXPECT_FALSE(store_->runByLinkSha(sha256Hex("1other-clear"))) << "nothing of a refused publication is kept";
    EXPECT_EQ(store_->levelSetBySha(set.sha256)->id, set.id);
}

TEST_P(StoreTest, TheShippedLevelsHaveASetMadeOnceAndNeverListed) {
    const LevelSet shipped = store_->shippedLevels(std::string(64, 'b'), "1shipped", 5);
    EXPECT_TRUE(shipped.shipped);
    EXPECT_EQ(store_->shippedLevels(std::string(64, 'b'), "1shipped", 6).id, shipped.id);
    publish("Listed", player("p"), 100);
    EXPECT_EQ(titles(LevelSort::New), (std::vector<std::string>{"Listed"}));
}

TEST_P(StoreTest, ListsSortAndSearchAndPage) {
    const Player p = player("p");
    const LevelSet a = publish("Alpha 100%", p, 900, 100);
    const LevelSet b = publish("beta_rooms", p, 500, 200);
    const LevelSet c = publish("Gamma", p, 700, 300);
    const LevelSet d = publish("Delta", p, 800, 400);
    store_->setHidden(Store::Item::LevelSet, d.id, true);
    for (int i = 0; i < 3; ++i) store_->addRun(runEntry(b.id, player("b" + std::to_string(i)).id, 600, "1b" + std::to_string(i)));
    store_->addRun(runEntry(a.id, player("a0").id, 950, "1a0"));
    store_->countPlay(a.id, "v1", 1);
    store_->countPlay(a.id, "v2", 1);
    store_->countPlay(c.id, "v1", 1);

    EXPECT_EQ(titles(LevelSort::New), (std::vector<std::string>{"Gamma", "beta_rooms", "Alpha 100%"}));
    EXPECT_EQ(titles(LevelSort::Plays), (std::vector<std::string>{"Alpha 100%", "Gamma", "beta_rooms"}));
    EXPECT_EQ(titles(LevelSort::Finishes), (std::vector<std::string>{"beta_rooms", "Alpha 100%", "Gamma"}));
    EXPECT_EQ(titles(LevelSort::Fastest), (std::vector<std::string>{"beta_rooms", "Gamma", "Alpha 100%"}));
    EXPECT_EQ(titles(LevelSort::New, "ALPHA"), (std::vector<std::string>{"Alpha 100%"})) << "without case";
    EXPECT_EQ(titles(LevelSort::New, "0%"), (std::vector<std::string>{"Alpha 100%"}));
    EXPECT_EQ(titles(LevelSort::New, "a_r"), (std::vector<std::string>{"beta_rooms"})) << "'_' is itself, not any";
    EXPECT_TRUE(titles(LevelSort::New, "%").size() == 1 && titles(LevelSort::New, "x%").empty());
    EXPECT_TRUE(titles(LevelSort::New, "Delta").empty()) << "a hidden set is not listed";
    EXPECT_EQ(titles(LevelSort::New, "", 1, 1), (std::vector<std::string>{"beta_rooms"}));
    EXPECT_EQ(store_->levelSet(b.id)->finishes, 4);
    EXPECT_EQ(store_->levelSet(b.id)->bestFrames, 500);
}

TEST_P(StoreTest, ALeaderboardShowsEachPlayersBestAndRanksEqualTimesByWhoWasFirst) {
    const Player ada = player("ada"), bob = player("bob"), cy = player("cy");
    const LevelSet set = publish("Board", ada, 5000);
    store_->addRun(runEntry(set.id, ada.id, 4500, "1ada2"));
    store_->addRun(runEntry(set.id, bob.id, 4800, "1bob1"));
    store_->addRun(runEntry(set.id, cy.id, 4500, "1cy1"));
    store_->addRun(runEntry(set.id, bob.id, 5200, "1bob2"));
    store_->addRun(runEntry(set.id, cy.id, 4000, "1cy-assisted", 1000, "70% speed"));
    EXPECT_EQ(board(set.id), (std::vector<std::string>{"1 ada 4500", "2 cy 4500", "3 bob 4800"}));
    EXPECT_EQ(board(set.id, "70% speed"), (std::vector<std::string>{"1 cy 4000"})) << "assisted runs stand apart";
    EXPECT_EQ(store_->levelSet(set.id)->bestFrames, 4500) << "the record is an unassisted run's";
    EXPECT_EQ(store_->levelSet(set.id)->finishes, 3);

    const std::optional<Standing> bob_ = store_->standing(bob.id, set.id, "");
    ASSERT_TRUE(bob_);
    EXPECT_EQ(bob_->rank, 3);
    EXPECT_EQ(bob_->run.frames, 4800);
    EXPECT_EQ(store_->standing(cy.id, set.id, "")->rank, 2);
    EXPECT_FALSE(store_->standing(player("dee").id, set.id, ""));
}

TEST_P(StoreTest, TheSameRunTextIsKeptOnce) {
    const Player ada = player("ada"), bob = player("bob");
    const LevelSet set = publish("Once", ada, 5000);
    const Store::Sent first = store_->addRun(runEntry(set.id, ada.id, 4000, "1same"));
    EXPECT_TRUE(first.created);
    const Store::Sent second = store_->addRun(runEntry(set.id, bob.id, 4000, "1same"));
    EXPECT_FALSE(second.created);
    EXPECT_EQ(second.run.id, first.run.id);
    EXPECT_EQ(second.run.player, "ada") << "the run stays its first sender's";
    EXPECT_EQ(board(set.id), (std::vector<std::string>{"1 ada 4000"}));
}

TEST_P(StoreTest, AHiddenRunLeavesTheBoardAndTheCountsFollow) {
    const Player ada = player("ada"), bob = player("bob");
    const LevelSet set = publish("Hide", ada, 5000);
    const RunEntry fast = store_->addRun(runEntry(set.id, bob.id, 3000, "1fast")).run;
    store_->addRun(runEntry(set.id, bob.id, 4000, "1slow"));
    EXPECT_TRUE(store_->setHidden(Store::Item::Run, fast.id, true));
    EXPECT_EQ(board(set.id), (std::vector<std::string>{"1 bob 4000", "2 ada 5000"}));
    EXPECT_EQ(store_->levelSet(set.id)->bestFrames, 4000);
    EXPECT_TRUE(store_->run(fast.id)->hidden);
    EXPECT_TRUE(store_->setHidden(Store::Item::Run, fast.id, false));
    EXPECT_EQ(store_->levelSet(set.id)->bestFrames, 3000);
    EXPECT_FALSE(store_->setHidden(Store::Item::Run, 999999, true));
    EXPECT_FALSE(store_->setHidden(Store::Item::LevelSet, 999999, true));
}

TEST_P(StoreTest, APlayIsCountedOnceAVisitorADay) {
    const LevelSet set = publish("Plays", player("p"), 5000);
    EXPECT_TRUE(store_->countPlay(set.id, "visitor", 20000));
    EXPECT_FALSE(store_->countPlay(set.id, "visitor", 20000));
    EXPECT_TRUE(store_->countPlay(set.id, "another", 20000));
    EXPECT_TRUE(store_->countPlay(set.id, "visitor", 20001));
    EXPECT_TRUE(store_->countPlay(set.id, "visitor", 20005)) << "and the old days' marks are cleared";
    EXPECT_EQ(store_->levelSet(set.id)->plays, 4);
}

TEST_P(StoreTest, EverythingIsThereAgainAfterAReopen) {
    const Player ada = player("ada");
    const LevelSet set = publish("Kept", ada, 5000);
    store_->addRun(runEntry(set.id, player("bob").id, 4000, "1bob"));
    const std::vector<std::string> before = board(set.id);
    const std::string salt = store_->visitorSalt();
    store_.reset();
    store_ = db_->store();
    EXPECT_EQ(board(set.id), before);
    EXPECT_EQ(store_->visitorSalt(), salt);
    EXPECT_EQ(store_->player("ADA").value().secretSha256, std::string(64, 'a'));
    EXPECT_EQ(store_->levelSet(set.id)->title, "Kept");
}

TEST_P(StoreTest, WritersAtOnceLoseNothing) {
    const LevelSet set = publish("Busy", player("maker"), 9000);
    constexpr int kThreads = 4, kRuns = 15;
    std::vector<std::int64_t> players;
    for (int t = 0; t < kThreads; ++t) players.push_back(player("t" + std::to_string(t)).id);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRuns; ++i) {
                try {
                    store_->addRun(runEntry(set.id, players[static_cast<std::size_t>(t)], 1000 + i, "1r" + std::to_string(t) + "-" + std::to_string(i)));
                } catch (const StoreError&) {
                    ++failures;
                }
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(store_->levelSet(set.id)->finishes, kThreads + 1);
    EXPECT_EQ(store_->leaderboard(set.id, "", 100).size(), static_cast<std::size_t>(kThreads + 1));
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kRuns; ++i)
            EXPECT_TRUE(store_->runByLinkSha(sha256Hex("1r" + std::to_string(t) + "-" + std::to_string(i))));
}

TEST_P(StoreTest, SchemaIsMadeOnceByTwoStoresStartingTogether) {
    // (The first store already made it: a second and third on the same data find it.)
    std::unique_ptr<Store> a, b;
    std::thread t([&] { a = db_->store(); });
    b = db_->store();
    t.join();
    EXPECT_EQ(a->visitorSalt(), b->visitorSalt());
}

INSTANTIATE_TEST_SUITE_P(Databases, StoreTest, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& testCase) { return testCase.param; });

// SQLite alone: a database another process holds locked answers Unavailable (503)
// within its busy timeout, reads go on, and the write is not half done.
TEST(SqliteStoreTest, ALockedDatabaseIsUnavailableAndReadsGoOn) {
    TestDatabase db("SQLite");
    auto store = db.store();
    const Player p = store->addPlayer("reader", "x", 1).value();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((db.dataDir() + "/quillibrant.sqlite").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        store->addPlayer("writer", "x", 2);
        ADD_FAILURE() << "a write went through a lock another connection holds";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::Unavailable) << e.what();
    }
    EXPECT_EQ(store->player("reader").value().id, p.id) << "reads go on beside the lock (WAL)";
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(store->player("writer"));
    EXPECT_TRUE(store->addPlayer("writer", "x", 3));
}

TEST(PostgresParametersTest, QuestionMarksAreNumberedOutsideQuotes) {
    EXPECT_EQ(numberedParameters("SELECT ? , '?' , ?"), "SELECT $1 , '?' , $2");
    EXPECT_EQ(numberedParameters("a LIKE ? ESCAPE '\\' AND b = ?"), "a LIKE $1 ESCAPE '\\' AND b = $2");
}

}  // namespace
}  // namespace quill::server
