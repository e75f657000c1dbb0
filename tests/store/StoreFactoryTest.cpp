// The one factory opens the store the settings name: the SQLite file in the program folder, made when
// missing and opened for reading only when asked, or the PostgreSQL database the connection names, its
// tables made when missing (never when read only); with PostgreSQL no file is made.
#include "settings/StoreConnection.h"
#include "store/Store.h"
#include "support/StoreBackends.h"
#include "support/TestNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace vrq;
using namespace vrq::test;

namespace {

struct OpeningCase {
    const char* name;
    StoreBackend backend;
    const char* connection;
    bool fileThere; // the store file exists before the opening
    StoreAccess access;
    const char* failure; // part of the failure's message; empty: the store opens
    bool fileAfter;      // the store file exists after the opening
};

class StoreFactoryTest : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(StoreFactoryTest, OpensTheStoreTheSettingsName) {
    const OpeningCase& c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = QDir(folder.path()).filePath(QString::fromLatin1(kStoreFileName));
    if (c.fileThere) {
        const std::unique_ptr<Store> made = openStoreFile(file);
        ASSERT_TRUE(made);
        made->schema().dataConversions(); // the upgraded form, which has the Source column
        ASSERT_TRUE(made->calls().insertCall({.source = 0, .callNumber = 7}).ok());
    }
    Settings settings;
    settings.storeBackend = c.backend;
    settings.storeConnection = QString::fromLatin1(c.connection);
    const StoreLocation location = StoreLocation::fromSettings(settings, folder.path());

    Result opened;
    const std::unique_ptr<Store> store = openStore(location, c.access, &opened);

    const QString failure = QString::fromLatin1(c.failure);
    if (failure.isEmpty()) {
        ASSERT_TRUE(store) << opened.message.toStdString();
        EXPECT_TRUE(opened.ok());
        EXPECT_EQ(store->units().path(), file);
        // Every part works over the one connection.
        EXPECT_EQ(store->calls().findCall(0, 7).has_value(), c.fileThere);
        EXPECT_FALSE(store->schema().columnsOf(u"Calls"_s).isEmpty());
        EXPECT_EQ(store->units().writable().ok(), c.access == StoreAccess::ReadWrite);
    } else {
        EXPECT_FALSE(store);
        EXPECT_FALSE(opened.ok());
        EXPECT_TRUE(opened.message.contains(failure)) << opened.message.toStdString();
    }
    EXPECT_EQ(QFile::exists(file), c.fileAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Openings, StoreFactoryTest,
    ::testing::Values(
        OpeningCase{"SqliteMadeWhenMissing", StoreBackend::SQLite, "", false, StoreAccess::ReadWrite, "",
                    true},
        OpeningCase{"SqliteOpened", StoreBackend::SQLite, "", true, StoreAccess::ReadWrite, "", true},
        OpeningCase{"SqliteForReading", StoreBackend::SQLite, "", true, StoreAccess::ReadOnly, "", true},
        OpeningCase{"SqliteForReadingMissing", StoreBackend::SQLite, "", false, StoreAccess::ReadOnly,
                    "There is no call store at", false},
        OpeningCase{"PostgreSQLUnreachable", StoreBackend::PostgreSQL, "host=/nonexistent dbname=vrq", false,
                    StoreAccess::ReadWrite, "Database connection failed", false},
        OpeningCase{"PostgreSQLUnreachableLeavesTheFileAlone", StoreBackend::PostgreSQL, "host=/nonexistent",
                    true, StoreAccess::ReadWrite, "Database connection failed", true},
        OpeningCase{"PostgreSQLWithAPassword", StoreBackend::PostgreSQL, "host=db1 password=secret", false,
                    StoreAccess::ReadWrite, "password", false}),
    RowName());

TEST(StoreFactoryRefusalTest, APasswordInTheConnectionIsRefusedWithItsOwnMessage) {
    Settings settings;
    settings.storeBackend = StoreBackend::PostgreSQL;
    settings.storeConnection = u"postgresql://desk1:secret@db1/vrq"_s;
    Result opened;
    EXPECT_FALSE(
        openStore(StoreLocation::fromSettings(settings, u"/nonexistent"_s), StoreAccess::ReadWrite, &opened));
    EXPECT_EQ(opened.message, StoreConnection::passwordRefusal(settings.storeConnection));
}

// A database of the test server: read only finds no store in it until one has been opened to write,
// which makes the tables; each workstation sees only its own calls.
TEST(StoreFactoryPostgreSQLTest, OpensTheDatabaseTheSettingsNameAsTheirWorkstation) {
    VRQ_NEED_PG_SERVER();
    test::PgTestDatabase database;
    ASSERT_TRUE(database.created()) << database.error().toStdString();
    QTemporaryDir folder;
    Settings settings;
    settings.storeBackend = StoreBackend::PostgreSQL;
    settings.storeConnection = database.conninfo();
    settings.workstation = 7;
    const StoreLocation location = StoreLocation::fromSettings(settings, folder.path());

    Result opened;
    EXPECT_FALSE(openStore(location, StoreAccess::ReadOnly, &opened));
    EXPECT_TRUE(opened.message.contains(u"There is no call store"_s)) << opened.message.toStdString();

    const std::unique_ptr<Store> store = openStore(location, StoreAccess::ReadWrite, &opened);
    ASSERT_TRUE(store) << opened.message.toStdString();
    EXPECT_TRUE(store->units().path().contains(database.name()));
    EXPECT_TRUE(store->units().writable(WriteTrial::Write).ok());
    ASSERT_TRUE(store->calls().insertCall({.source = 0, .callNumber = 7}).ok());
    EXPECT_EQ(store->schema().columnsOf(u"Orders"_s),
              QStringList({u"Source"_s, u"CallNumber"_s, u"OrderSeqNumber"_s, u"Salesperson"_s, u"Customer"_s,
                           u"Route"_s, u"Message"_s, u"NumberOfItems"_s, u"ShipTo"_s}));
    EXPECT_EQ(store->schema().primaryKeyOf(u"Calls"_s), QStringList({u"Source"_s, u"CallNumber"_s}));
    EXPECT_EQ(store->schema().schemaVersion(), StoreSchema::kFinalSchemaVersion);

    const std::unique_ptr<Store> reading = openStore(location, StoreAccess::ReadOnly, &opened);
    ASSERT_TRUE(reading) << opened.message.toStdString();
    EXPECT_TRUE(reading->calls().findCall(0, 7).has_value());
    EXPECT_FALSE(reading->units().writable().ok());
    EXPECT_FALSE(reading->calls().insertCall({.source = 0, .callNumber = 8}).ok())
        << "read only writes nothing";

    settings.workstation = 8;
    const std::unique_ptr<Store> other =
        openStore(StoreLocation::fromSettings(settings, folder.path()), StoreAccess::ReadWrite, &opened);
    ASSERT_TRUE(other) << opened.message.toStdString();
    EXPECT_FALSE(other->calls().findCall(0, 7).has_value()) << "another workstation's call";
    EXPECT_TRUE(other->calls().insertCall({.source = 0, .callNumber = 7}).ok()) << "its own call 7";
    EXPECT_EQ(other->calls().allCalls().size(), 1u);
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(QString::fromLatin1(kStoreFileName))));
}

} // namespace
