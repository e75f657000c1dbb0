// The one factory opens the store the settings name: the SQLite file in the program folder, made when
// missing and opened for reading only when asked; a PostgreSQL store is refused, and nothing is made.
#include "settings/StoreConnection.h"
#include "store/Store.h"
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
        OpeningCase{"PostgreSQLNotYet", StoreBackend::PostgreSQL, "host=db1 dbname=vrq", false,
                    StoreAccess::ReadWrite, "This build cannot open a PostgreSQL store yet", false},
        OpeningCase{"PostgreSQLNotYetLeavesTheFileAlone", StoreBackend::PostgreSQL, "host=db1", true,
                    StoreAccess::ReadWrite, "This build cannot open a PostgreSQL store yet", true},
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

} // namespace
