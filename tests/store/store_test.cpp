#include "store/schema.hpp"
#include "store/station_year.hpp"
#include "store_fixture.hpp"
#include "support/station_files.hpp"

#include <algorithm>
#include <fstream>
#include <thread>

namespace tarnelo {
namespace {

using store::Location;
using store::Store;
using testing::kLi;
using testing::kZhang;
using testing::madeBytes;
using testing::readFile;
using testing::StoreOnEngine;
using testing::writeFile;

class Stores : public StoreOnEngine {};

TEST_P(Stores, KeepEveryRevisionWithItsAuthorAndShowTheBureauItsTables) {
    Store store = made();
    const std::string first = madeBytes("7");
    const std::string second = madeBytes("7", 1.3);
    ASSERT_EQ(store.save("qsq-07", first, 0, kZhang).value, 1);
    ASSERT_EQ(store.save("qsq-07", second, 1, kLi).value, 2);

    store::Result<store::StoredGauging> latest = store.read("qsq-07");
    ASSERT_TRUE(latest) << latest.problem.message;
    EXPECT_EQ(latest.value->bytes, second);
    EXPECT_EQ(latest.value->entry.stationName, "青石桥");
    EXPECT_EQ(latest.value->entry.stationCode, "TN000001");
    EXPECT_EQ(latest.value->entry.year, 2024);
    EXPECT_EQ(latest.value->entry.number, "7");
    EXPECT_EQ(latest.value->entry.status, "已计算");
    EXPECT_FALSE(latest.value->entry.discharge.empty());
    EXPECT_EQ(store.read("qsq-07", 1).value->bytes, first);
    // Named by station (its code or name), year and 施测号数.
    EXPECT_EQ(store.read("青石桥/2024/7").value->bytes, second);
    EXPECT_EQ(store.read("TN000001/2024/7").value->bytes, second);
    EXPECT_FALSE(store.read("青石桥/2023/7"));

    store::Result<std::vector<store::Revision>> history = store.history("qsq-07");
    ASSERT_EQ(history.value->size(), 2U);
    EXPECT_EQ((*history.value)[0].savedBy, "zhang");
    EXPECT_EQ((*history.value)[0].machine, "station-pc");
    EXPECT_EQ((*history.value)[1].savedBy, "li");
    EXPECT_EQ((*history.value)[1].savedAt.size(), 19U);
    EXPECT_EQ((*history.value)[1].program, "Tarnelo 13.05");

    // A deletion is a revision of its own; the earlier ones stay readable.
    ASSERT_EQ(store.remove("qsq-07", 2, kLi).value, 3);
    EXPECT_TRUE(store.list().value->empty());
    store::Filter all;
    all.withDeleted = true;
    EXPECT_EQ(store.list(all).value->size(), 1U);
    EXPECT_EQ(store.read("qsq-07", 2).value->bytes, second);
    ASSERT_EQ(store.save("qsq-07", second, 3, kZhang).value, 4);

    // The national layout reads the latest revision with plain SQL.
    auto sql = engine();
    store::Rows rows;
    ASSERT_FALSE(
        sql->run("SELECT STCD, QOBNO, MSQBGTM, Q, XSTTA, BSGGZ, OBNONT FROM HY_OBQ_G", {}, &rows));
    ASSERT_EQ(rows.rows.size(), 1U);
    EXPECT_EQ(rows.at(0, 0).text, "TN000001");
    EXPECT_EQ(rows.at(0, 1).number(), 7);
    EXPECT_EQ(rows.at(0, 2).text.substr(0, 16), "2024-07-08 08:30");
    EXPECT_FALSE(rows.at(0, 3).null);
    ASSERT_FALSE(sql->run("SELECT STCD, STNM FROM HY_STSC_A", {}, &rows));
    EXPECT_EQ(rows.rows.back()[1].text, "青石桥");
    // A bureau gives the station its own code.
    EXPECT_TRUE(store.setStationCode("青石桥", "60101000").message.empty());
    EXPECT_EQ(store.read("60101000/2024/7").value->entry.stationCode, "60101000");
    EXPECT_FALSE(store.setStationCode("青石桥", "60 10").message.empty());
    EXPECT_FALSE(store.setStationCode("青石桥", "TN000009").message.empty());
    // A second station gets the next provisional code on both engines (no number wasted by the
    // saves of the first).
    ASSERT_TRUE(store.save("other", madeBytes("2", 1.0, "白沙"), 0, kZhang));
    EXPECT_EQ(store.read("other").value->entry.stationCode, "TN000002");
    // Nothing was ever erased: four revisions of the first gauging, one of them a deletion.
    ASSERT_FALSE(sql->run("SELECT count(*), sum(deleted) FROM revision WHERE gauging_id = (SELECT "
                          "id FROM gauging WHERE name = 'qsq-07')",
                          {}, &rows));
    EXPECT_EQ(rows.at(rows.rows.size() - 1, 0).number(), 4);
    EXPECT_EQ(rows.at(rows.rows.size() - 1, 1).number(), 1);
}

TEST_P(Stores, RefuseNamesNoFileCanCarry) {
    Store store = made();
    for (const std::string name :
         {"a/b", "con", "COM3.x", "LPT1", "bad\xff", " lead", "dot.", "", "..", "tab\tname"}) {
        EXPECT_FALSE(store.save(name, madeBytes("1"), 0, kZhang)) << name;
    }
    ASSERT_TRUE(store.save("G1", madeBytes("1"), 0, kZhang));
    // One file where names ignore case (Windows): refused, naming the other.
    store::Result<int> alike = store.save("g1", madeBytes("2"), 0, kZhang);
    ASSERT_FALSE(alike);
    EXPECT_NE(alike.problem.message.find("“G1”"), std::string::npos) << alike.problem.message;
    EXPECT_TRUE(store.save("中文 名称-1", madeBytes("3"), 0, kZhang));
}

TEST_P(Stores, RefuseASaveOverANewerRevisionNamingItsAuthor) {
    made().save("g1", madeBytes("1"), 0, kZhang);
    Store first = opened();
    Store second = opened();
    const int read = first.read("g1").value->revision.number;
    ASSERT_EQ(second.read("g1").value->revision.number, read);
    ASSERT_TRUE(second.save("g1", madeBytes("1", 1.1), read, kLi));

    store::Result<int> refused = first.save("g1", madeBytes("1", 1.2), read, kZhang);
    ASSERT_FALSE(refused);
    ASSERT_TRUE(refused.problem.newer);
    EXPECT_EQ(refused.problem.newer->savedBy, "li");
    EXPECT_EQ(refused.problem.newer->number, 2);
    EXPECT_NE(refused.problem.message.find("li（bureau-pc）"), std::string::npos)
        << refused.problem.message;
    // Saved as a revision of its own on top of the other: both are kept.
    ASSERT_EQ(first.save("g1", madeBytes("1", 1.2), 2, kZhang).value, 3);
    EXPECT_EQ(first.read("g1", 2).value->bytes, madeBytes("1", 1.1));
    // A new gauging of a name another has saved first is refused the same way.
    EXPECT_TRUE(first.save("g1", madeBytes("1"), 0, kZhang).problem.newer);
}

TEST_P(Stores, LoseNoUpdateWhenManyWritersSaveOneGaugingAtOnce) {
    made().save("busy", madeBytes("3"), 0, kZhang);
    constexpr int kWriters = 4;
    constexpr int kTries = 15;
    std::atomic<int> saved{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            Store mine = std::move(*Store::open(location()).value);
            const store::Author me{"writer" + std::to_string(w), "pc", "Tarnelo 13.05"};
            for (int t = 0; t < kTries; ++t) {
                const int read = mine.read("busy").value->revision.number;
                store::Result<int> done =
                    mine.save("busy", madeBytes("3", 1.0 + 0.01 * (w * kTries + t + 1)), read, me);
                if (done) {
                    ++saved;
                    EXPECT_EQ(*done.value, read + 1);
                } else {
                    EXPECT_TRUE(done.problem.newer) << done.problem.message;
                }
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    // Every save that was taken is a revision, each based on the one before it.
    Store store = opened();
    EXPECT_EQ(static_cast<int>(store.history("busy").value->size()), saved.load() + 1);
    EXPECT_GE(saved.load(), kTries);
}

TEST_P(Stores, ImportFileByFileAndExportTheSameBytes) {
    const auto in = folder_ / "in";
    std::filesystem::create_directories(in);
    for (int n = 1; n <= 12; ++n) {
        writeFile(in / ("shimen-" + std::to_string(n) + ".dat"), madeBytes(std::to_string(n)));
    }
    writeFile(in / "notes.dat", "这不是原始数据文件");
    writeFile(in / "bad:name.dat", madeBytes("13"));
    Store store = made();
    std::size_t calls = 0;
    store::ImportReport report =
        store.importFiles({in.string()}, kZhang, [&](std::size_t, std::size_t) { ++calls; });
    using Outcome = store::ImportReport::Item::Outcome;
    EXPECT_EQ(report.count(Outcome::Added), 12);
    EXPECT_EQ(report.count(Outcome::Refused), 2);
    EXPECT_EQ(calls, 14U);
    // Again: nothing new. A file that differs from the store's version never replaces it
    // unasked (an old copy must not undo a newer save): refused, naming who saved the store's.
    writeFile(in / "shimen-5.dat", madeBytes("5", 1.4));
    report = store.importFiles({in.string()}, kLi);
    EXPECT_EQ(report.count(Outcome::Unchanged), 11);
    const auto refused = std::find_if(report.items.begin(), report.items.end(),
                                      [](const auto& item) { return item.name == "shimen-5"; });
    ASSERT_EQ(refused->outcome, Outcome::Refused);
    ASSERT_TRUE(refused->held);
    EXPECT_EQ(refused->held->savedBy, "zhang");
    EXPECT_EQ(store.history("shimen-5").value->size(), 1U);
    report = store.importFiles({(in / "shimen-5.dat").string()}, kLi, {}, {}, true);
    EXPECT_EQ(report.count(Outcome::NewRevision), 1);
    EXPECT_EQ(store.history("shimen-5").value->size(), 2U);

    ASSERT_TRUE(store.remove("shimen-12", 1, kLi));
    const auto out = folder_ / "out" / "deeper";
    store::Filter filter;
    filter.year = 2024;
    ASSERT_EQ(store.exportTo(filter, out.string()).value, 11);
    for (int n = 1; n <= 11; ++n) {
        const std::string name = "shimen-" + std::to_string(n) + ".dat";
        EXPECT_EQ(readFile(out / name), readFile(in / name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(out / "shimen-12.dat"));
    // Without leave to replace, a different file of the same name stops the export whole.
    writeFile(out / "shimen-3.dat", "changed by hand");
    EXPECT_FALSE(store.exportTo(filter, out.string(), {}, false));
    EXPECT_EQ(readFile(out / "shimen-3.dat"), "changed by hand");

    // The year's table from the store is the table of the folder's files.
    std::filesystem::remove(in / "notes.dat");
    std::filesystem::remove(in / "bad:name.dat");
    std::filesystem::remove(in / "shimen-12.dat");
    store::Result<station::StationTable> fromStore = store::stationYearTable(store, {});
    ASSERT_TRUE(fromStore) << fromStore.problem.message;
    std::vector<station::TableProblem> listing;
    const station::StationTable fromFolder =
        station::readStationTable(station::gaugingFiles({in}, listing));
    ASSERT_EQ(fromStore.value->rows.size(), fromFolder.rows.size());
    for (std::size_t r = 0; r < fromFolder.rows.size(); ++r) {
        EXPECT_EQ(station::rowTexts(fromStore.value->rows[r]),
                  station::rowTexts(fromFolder.rows[r]));
        EXPECT_EQ(fromStore.value->rows[r].file.filename(), fromFolder.rows[r].file.filename());
    }
}

TEST_P(Stores, UpgradeOlderSchemasWholeAndOpenNewerOnesOnlyToRead) {
    made().save("g1", madeBytes("1"), 0, kZhang);
    auto sql = engine();
    // An upgrade that fails half-way leaves the store as it was.
    const std::array<store::SchemaStep, 2> failing{
        {{1, nullptr}, {2, [](const store::Dialect&) {
                            return std::string(
                                "CREATE TABLE added (x INTEGER); SELECT * FROM no_such_table;");
                        }}}};
    store::Problem failed = store::upgrade(*sql, 1, failing);
    EXPECT_NE(failed.message.find("保持原样"), std::string::npos) << failed.message;
    EXPECT_EQ(*store::storedVersion(*sql).value, 1);
    EXPECT_TRUE(sql->run("SELECT x FROM added"));
    const std::array<store::SchemaStep, 2> working{
        {{1, nullptr}, {2, [](const store::Dialect&) {
                            return std::string("CREATE TABLE added (x INTEGER);");
                        }}}};
    EXPECT_FALSE(store::upgrade(*sql, 1, working));
    EXPECT_EQ(*store::storedVersion(*sql).value, 2);
    // A store from a newer program: read, yes; write, no.
    ASSERT_FALSE(sql->run("UPDATE tarnelo_schema SET version = 99"));
    store::Result<Store> writing = Store::open(location());
    ASSERT_FALSE(writing);
    EXPECT_NE(writing.problem.message.find("更新版本"), std::string::npos);
    store::Result<Store> reading = Store::open(location(), Store::Access::ReadOnly);
    ASSERT_TRUE(reading) << reading.problem.message;
    EXPECT_EQ(reading.value->read("g1").value->bytes, madeBytes("1"));
    EXPECT_FALSE(reading.value->save("g1", madeBytes("1", 2), 1, kZhang));
}

INSTANTIATE_TEST_SUITE_P(Engines, Stores,
                         ::testing::Values(Location::Engine::SQLite, Location::Engine::PostgreSQL),
                         testing::engineName);

TEST(StoreLocation, TellsTheEngineAndNeverShowsAPassword) {
    EXPECT_EQ(store::locationOf("/home/zhang/石门.db").engine, Location::Engine::SQLite);
    const Location url =
        store::locationOf("postgresql://zhang:s3cret@db.bureau/hydro?sslmode=require&password=x");
    EXPECT_EQ(url.engine, Location::Engine::PostgreSQL);
    EXPECT_EQ(url.shown, "postgresql://zhang@db.bureau/hydro?sslmode=require");
    const Location words = store::locationOf("host=db password='a b' dbname=hydro");
    EXPECT_EQ(words.engine, Location::Engine::PostgreSQL);
    EXPECT_EQ(words.shown, "host=db dbname=hydro");
    EXPECT_EQ(store::locationOf("service=bureau").engine, Location::Engine::PostgreSQL);
    // Any libpq connection string, blanks around "=" and all; a file named like one is written
    // with its folder.
    const Location spaced = store::locationOf("user=li host = db.bureau password = s3cret");
    EXPECT_EQ(spaced.engine, Location::Engine::PostgreSQL);
    EXPECT_EQ(spaced.shown, "user=li host=db.bureau");
    EXPECT_EQ(store::locationOf("port=5433 host=db").engine, Location::Engine::PostgreSQL);
    EXPECT_EQ(store::locationOf("./a=b.db").engine, Location::Engine::SQLite);
    EXPECT_EQ(store::locationOf("石门 2024.db").engine, Location::Engine::SQLite);
    // One store however it is written: a file by any path to it, a server with or without the
    // password the user typed once.
    const auto here = std::filesystem::current_path();
    EXPECT_TRUE(store::sameLocation(store::locationOf("./s.db"),
                                    store::locationOf((here / "x" / ".." / "s.db").string())));
    EXPECT_FALSE(store::sameLocation(store::locationOf("s.db"), store::locationOf("t.db")));
    EXPECT_TRUE(store::sameLocation(store::locationOf("postgresql://li:pw@db/hydro"),
                                    store::locationOf("postgresql://li@db/hydro")));
    EXPECT_FALSE(store::sameLocation(store::locationOf("postgresql://li@db/hydro"),
                                     store::locationOf("postgresql://li@db/other")));
}

TEST(StoreSQLite, RefusesWhatIsNoStoreAndWritesNothingThere) {
    const auto folder = std::filesystem::temp_directory_path() / "tarnelo-store-notdb";
    std::filesystem::create_directories(folder);
    writeFile(folder / "notes.db", "just some text, long enough to be read as a header....");
    store::Result<Store> opened = Store::open(store::locationOf((folder / "notes.db").string()));
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.problem.message.find("不是"), std::string::npos) << opened.problem.message;
    EXPECT_FALSE(Store::init(store::locationOf((folder / "notes.db").string())));
    EXPECT_EQ(readFile(folder / "notes.db"),
              "just some text, long enough to be read as a header....");
    EXPECT_FALSE(Store::open(store::locationOf((folder / "missing.db").string())));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.db"));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace tarnelo
